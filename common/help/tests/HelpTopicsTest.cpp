/*
 * Tests the path from a help request to the URL the opener receives, and to the message shown when
 * nothing opens. Most cases build a help folder in a TempFolder, call SetHelpFile and compare what
 * Recorder or RecordingPresenter collected. The desktop opener runs against fake xdg-open scripts
 * put first on PATH, and the last test reads the generated pages in the staging folder.
 */
#include "HelpTopics.h"
#include "Messages.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace zul;
using namespace zul::testing;

namespace {

// Keeps message texts in the order shown and answers Ok at once, so no test waits for a user.
class RecordingPresenter : public MessagePresenter {
public:
    MessageAnswer show(const std::string& text, const std::string&, MessageKind, ButtonSet) override {
        messages.push_back(text);
        return MessageAnswer::Ok;
    }
    std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
    std::vector<std::string> messages;
};

struct Recorder {
    UrlOpener opener() {
        // The lambda holds a pointer to this Recorder, so the Recorder has to outlive the
        // HelpTopics that uses its opener; the tests declare it first.
        return [this](const QUrl& url) {
            // Stored in encoded form, so the comparisons see the escapes as well as the path.
            urls.push_back(url.toEncoded().toStdString());
            return true;
        };
    }
    std::vector<std::string> urls;
};

}  // namespace

TEST(HelpTopics, RequestsBecomeUrlsOfTheHelpFolder) {
    TempFolder folder;
    folder.makeFolder("mivc/zulc");
    Recorder recorder;
    HelpTopics help(folder / "mivc/", recorder.opener());
    help.SetHelpFile("zulc");
    ASSERT_TRUE(help.HtmlHelpOn());
    const std::string base = "file://" + folder / "mivc/zulc/";

    help.ShowMessageHelp(1023);
    help.ShowMessageHelp(1203);
    help.ShowMessageHelp(1300);
    // 1199 gives 199, the last number that still goes to the error page; the next one, 200, would
    // go to the warnings.
    help.ShowMessageHelp(1199);
    help.ShowHelpTopic("BuiltInFunctions");
    help.ShowHelpContents();
    help.ShowHelpIndex();
    // Comparing the whole list checks the order too, and that each request opened exactly one URL.
    EXPECT_EQ(recorder.urls, (std::vector<std::string>{
                                 base + "Error_Messages/Errors.htm#E23",
                                 base + "Warnings/Warnings.htm#W203",
                                 base + "Warnings/Warnings.htm#W300",
                                 base + "Error_Messages/Errors.htm#E199",
                                 base + "BuiltInFunctions.htm",
                                 base + "index.htm",
                                 base + "keywords.htm",
                             }));
}

TEST(HelpTopics, PathsOfAnyLengthAndCharactersBecomeValidFileUrls) {
    TempFolder folder;
    // The folder name holds a space, '#' and '%', characters that would cut or corrupt a URL if
    // they went in unescaped.
    const std::string deep = folder.makeFolder(std::string(200, 'd') + "/My Help #1 100%");
    // makeFolder is given names relative to the temporary folder, so that prefix is cut off deep
    // again.
    folder.makeFolder(deep.substr(folder.path().size()) + "zulc");
    Recorder recorder;
    HelpTopics help(deep, recorder.opener());
    help.SetHelpFile("zulc");
    ASSERT_TRUE(help.HtmlHelpOn());
    // No such page is created: HelpTopics checks the folder, not the page, so the request still
    // reaches the opener.
    const std::string topic(300, 't');
    help.ShowHelpTopic(topic);
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(recorder.urls[0],
              "file://" + folder.path() + std::string(200, 'd') + "/My%20Help%20%231%20100%25/zulc/" + topic + ".htm");
    // Decoding the URL has to give back the exact path, which shows that the escaping lost
    // nothing.
    EXPECT_EQ(QUrl(QString::fromStdString(recorder.urls[0])).toLocalFile().toStdString(),
              deep + "zulc/" + topic + ".htm");
}

TEST(HelpTopics, AMissingHelpFolderIsReportedAndNothingOpens) {
    TempFolder folder;
    Recorder recorder;
    RecordingPresenter presenter;
    HelpTopics help(folder.path(), recorder.opener(), &presenter);
    // No "qow" folder was made, so the flag stays false and both requests below end at the
    // presenter.
    help.SetHelpFile("qow");
    EXPECT_FALSE(help.HtmlHelpOn());
    help.ShowHelpTopic("Editor");
    help.ShowMessageHelp(1023);
    EXPECT_TRUE(recorder.urls.empty());
    // Two requests give two messages: the report is repeated for every request, not just the
    // first.
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[0], "The help files are not installed: " + folder.path() + "qow/");
}

// Without a program for the page (no web browser) the user is told where the help file is.
TEST(HelpTopics, APageNoProgramCanShowIsReportedWithItsPath) {
    TempFolder folder;
    folder.makeFolder("mivc/zulc");
    RecordingPresenter presenter;
    // This opener refuses every URL, as if no program could be started.
    HelpTopics help(
        folder / "mivc/", [](const QUrl&) { return false; }, &presenter);
    help.SetHelpFile("zulc");
    help.ShowHelpContents();
    help.ShowMessageHelp(1023);
    // The second path ends at Errors.htm without #E23, because the message names the file and not
    // the place in it.
    EXPECT_EQ(presenter.messages,
              (std::vector<std::string>{"No web browser could be started to show the help.\nThe help file is " +
                                            folder / "mivc/zulc/index.htm",
                                        "No web browser could be started to show the help.\nThe help file is " +
                                            folder / "mivc/zulc/Error_Messages/Errors.htm"}));
}

// The desktop's opener, xdg-open, tells by its exit status that it found no program; one that is still
// running has started the program and waits for it.
TEST(HelpTopics, TheDesktopOpenerFailsWhenXdgOpenFindsNoProgram) {
    TempFolder folder;
    const std::string bin = folder.makeFolder("bin");
    const QByteArray path = qgetenv("PATH");
    // Putting the folder first makes the fake script win over an installed xdg-open; the old PATH
    // is put back at the end.
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    // Each script writes its argument to a file beside itself, then ends with a failure, ends with
    // success, or keeps running. The sleep of 3 seconds outlasts the opener's wait of one second,
    // so that case takes the still-running path.
    const struct {
        const char* script;
        bool opened;
    } cases[] = {
        {"#!/bin/sh\necho \"$1\" > \"$0.arg\"\nexit 3\n", false},  // no program for the file
        {"#!/bin/sh\necho \"$1\" > \"$0.arg\"\nexit 0\n", true},
        {"#!/bin/sh\necho \"$1\" > \"$0.arg\"\nexec sleep 3 >/dev/null 2>&1\n",
         true},  // the browser runs in front of it
    };
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(folder / "my help/index.htm"));
    for (const auto& c : cases) {
        const std::string opener = folder.writeFile("bin/xdg-open", c.script);
        // The script must be executable, or the search for xdg-open would pass over it.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        // Removes the previous case's record, so the text read below must come from this run.
        std::filesystem::remove(opener + ".arg");
        EXPECT_EQ(OpenUrlWithDesktop(page), c.opened) << c.script;
        // The space arrives as %20, which shows the script got the encoded URL; the newline comes
        // from echo.
        EXPECT_EQ(readFile(opener + ".arg"), "file://" + folder / "my%20help/index.htm\n");
    }
    qputenv("PATH", path);
}

// Works on the pages already generated under ZUL_STAGE_DIR, so the help has to be staged before
// this test runs.
TEST(HelpTopics, TheStagedHelpHoldsTheTopicsAndAPagePerCompilerMessage) {
    const std::string help = std::string(ZUL_STAGE_DIR) + "/mivc/zulc/";
    for (const char* topic :
         {"index", "keywords", "Invoking_the_Command_Line_Compiler", "Editor", "BuiltInFunctions", "PreProcessor",
          "DataDefinition", "Operators", "Statements", "ProjectWizard", "Disassemble"})
        EXPECT_TRUE(fileExists(help + topic + ".htm")) << topic;
    const std::string errors = readFile(help + "Error_Messages/Errors.htm");
    const std::string warnings = readFile(help + "Warnings/Warnings.htm");
    // The expected text spans the anchor, the heading and the first message, so it also checks
    // that the message stands under its own number.
    EXPECT_NE(errors.find("id=\"E23\"><a name=\"E23\"></a>Error 23</dt>\n<dd>Can not change device type this far "
                          "into the code</dd>"),
              std::string::npos);
    EXPECT_NE(errors.find("<dd>Linker Error: Cannot open file '<i>text</i>'.</dd>"), std::string::npos);
    EXPECT_NE(warnings.find("id=\"W203\"><a name=\"W203\"></a>Warning 203</dt>\n<dd>Condition always TRUE</dd>"),
              std::string::npos);
    EXPECT_NE(warnings.find("id=\"W300\""), std::string::npos);
    // Neither page may hold an anchor of the other kind, since ShowMessageHelp picks the page by
    // number alone.
    EXPECT_EQ(errors.find("id=\"W"), std::string::npos);
    EXPECT_EQ(warnings.find("id=\"E"), std::string::npos);
}
