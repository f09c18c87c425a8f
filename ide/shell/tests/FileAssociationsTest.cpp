/*
 * Checks how a choice of file types becomes desktop settings, using data and config folders made
 * inside a temporary folder. States() reads mimeapps.list and gives one flag per entry of
 * g_QevFiles. Apply() takes the old and the new flags and writes the default lists, the desktop
 * entry and the MIME package. When the flags differ, it also calls the function given to the
 * constructor with the folder to rebuild. The steps of the long test build on each other, since
 * each Apply starts from the files the one before left behind.
 */
#include "FileAssociations.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

namespace {

// The flags follow the order of g_QevFiles, the form that States() returns and Apply() takes.
// Extensions are compared exactly, in capitals and without the dot, and one that is not in the
// table sets no flag.
std::vector<bool> rows(std::initializer_list<const char*> extensions) {
    std::vector<bool> states(g_QevFiles.size(), false);
    for (const char* e : extensions)
        for (size_t i = 0; i < g_QevFiles.size(); ++i)
            if (std::string(g_QevFiles[i].extension) == e) states[i] = true;
    return states;
}

}  // namespace

TEST(FileAssociations, TheRowsAndTheirTexts) {
    // This is an ASSERT because row 8 is read below, which would be past the end of a shorter
    // table.
    ASSERT_EQ(g_QevFiles.size(), 9u);
    EXPECT_EQ(FileAssociations::RowText(g_QevFiles[0]), ".PJT (Project)");
    EXPECT_EQ(FileAssociations::RowText(g_QevFiles[8]), ".HEX (Target Hex)");
    EXPECT_STREQ(g_QevFiles[1].mimeType, "text/x-csrc");
    EXPECT_STREQ(g_QevFiles[2].mimeType, "text/x-chdr");
}

TEST(FileAssociations, RegisteringMakesUsTheDefaultAndUnregisteringGivesItBack) {
    TempFolder folder;
    // Both paths come back ending in a slash, which joins such as config + "mimeapps.list" rely
    // on.
    const std::string data = folder.makeFolder("data"), config = folder.makeFolder("config");
    folder.writeFile("config/mimeapps.list",
                     "[Default Applications]\ntext/x-csrc=org.gnome.gedit.desktop\ntext/x-chdr=emacs.desktop;\n"
                     "\n[Added Associations]\ntext/x-csrc=org.gnome.gedit.desktop;\n");
    std::vector<std::string> rebuilt;
    FileAssociations associations(data, config, "/opt/zul c/qev",
                                  [&](const std::string& mime) { rebuilt.push_back(mime); });
    EXPECT_EQ(associations.States(), rows({}));

    // In the defaults our entry goes before gedit, because the first entry decides. In the added
    // associations it goes last. A type without a line, like the project's, gets a new one at the
    // end of each section.
    ASSERT_TRUE(associations.Apply(rows({}), rows({"C", "PJT"})));
    EXPECT_EQ(associations.States(), rows({"C", "PJT"}));
    EXPECT_EQ(readFile(config + "mimeapps.list"), "[Default Applications]\n"
                                                  "text/x-csrc=zul-qev.desktop;org.gnome.gedit.desktop;\n"
                                                  "text/x-chdr=emacs.desktop;\n"
                                                  "application/x-zul-pjt=zul-qev.desktop;\n"
                                                  "\n[Added Associations]\n"
                                                  "text/x-csrc=org.gnome.gedit.desktop;zul-qev.desktop;\n"
                                                  "application/x-zul-pjt=zul-qev.desktop;\n");
    // The desktop entry names the types of all nine rows, although only two are checked: it says
    // what the program can open, not what it is the default for.
    EXPECT_EQ(readFile(data + "applications/zul-qev.desktop"),
              "[Desktop Entry]\nType=Application\nName=QEV C Compiler IDE\n"
              "Comment=ZUL C development for PIC micro-controllers\nExec=\"/opt/zul c/qev\" %f\nTerminal=false\n"
              "Categories=Development;IDE;\n"
              "MimeType=application/x-zul-pjt;text/x-csrc;text/x-chdr;application/x-zul-lst;application/x-zul-sym;"
              "application/x-zul-tre;application/x-zul-cof;application/x-zul-cod;application/x-zul-hex;\n");
    const std::string package = readFile(data + "mime/packages/zul-qev.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-zul-pjt\">\n    <comment>ZUL Project</comment>\n"
                           "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.pjt\"/>\n"),
              std::string::npos);
    EXPECT_EQ(package.find("text/x-csrc"), std::string::npos);  // the C types are the desktop's own
    // One Apply gives one call, with the mime folder and not the packages folder below it.
    EXPECT_EQ(rebuilt, std::vector<std::string>{data + "mime/"});

    // Unchecking C removes only our entries: gedit is the default again, emacs never changed.
    ASSERT_TRUE(associations.Apply(rows({"C", "PJT"}), rows({"PJT"})));
    EXPECT_EQ(associations.States(), rows({"PJT"}));
    // The gedit line keeps the closing semicolon it gained in the first Apply, so the entries are
    // restored but not the exact original text.
    EXPECT_EQ(readFile(config + "mimeapps.list"), "[Default Applications]\n"
                                                  "text/x-csrc=org.gnome.gedit.desktop;\n"
                                                  "text/x-chdr=emacs.desktop;\n"
                                                  "application/x-zul-pjt=zul-qev.desktop;\n"
                                                  "\n[Added Associations]\n"
                                                  "text/x-csrc=org.gnome.gedit.desktop;\n"
                                                  "application/x-zul-pjt=zul-qev.desktop;\n");

    // Nothing changed: nothing written, nothing rebuilt.
    ASSERT_TRUE(associations.Apply(rows({"PJT"}), rows({"PJT"})));
    // The two calls come from the two Apply calls above that changed a row.
    EXPECT_EQ(rebuilt.size(), 2u);
}

TEST(FileAssociations, ADefaultOfAnotherProgramIsNotOurs) {
    TempFolder folder;
    const std::string data = folder.makeFolder("data"), config = folder.makeFolder("config");
    // Our entry is present but second, so vim is the default and the C row must read as off.
    folder.writeFile("config/mimeapps.list", "[Default Applications]\ntext/x-csrc=vim.desktop;zul-qev.desktop;\n");
    FileAssociations associations(data, config, "/usr/bin/qev");
    EXPECT_EQ(associations.States(), rows({}));
}

TEST(FileAssociations, TheProgramPathIsQuotedForTheExecKey) {
    EXPECT_EQ(DesktopExecArgument("/usr/bin/qev"), "/usr/bin/qev");
    EXPECT_EQ(DesktopExecArgument("/opt/a b/qev"), "\"/opt/a b/qev\"");
    // A percent sign starts a field code in an Exec key, so a literal one is doubled. It does not
    // call for quotes.
    EXPECT_EQ(DesktopExecArgument("/opt/100%/qev"), "/opt/100%%/qev");
    // Each of the dollar sign, the quote and the backquote ends up behind two backslashes in the
    // file: quoting adds one, and the escaping of string values doubles it.
    EXPECT_EQ(DesktopExecArgument("/opt/$x\"y/q`v"), "\"/opt/\\\\$x\\\\\"y/q\\\\`v\"");
    // The same two steps turn one backslash into two and then into four.
    EXPECT_EQ(DesktopExecArgument("/opt/a\\b/qev"), "\"/opt/a\\\\\\\\b/qev\"");
}
