// Every record of the built devices.dat opened in its dialog and saved unchanged leaves the file
// byte for byte as it was; an edit of PIC18F452 changes only its fields in devtool's dump and
// reaches the compiler.
#include "DevforgeTestSupport.h"
#include "EditDeviceDialog.h"
#include "FakeDialogs.h"
#include "FakePresenter.h"
#include "IcdInformationDialog.h"
#include "MemoryDeviceDialog.h"
#include "NumericEdit.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace zul;
using namespace zul::testing;

namespace {

namespace fs = std::filesystem;

// Two end-to-end tests, each over its own copy of the staged database in a temporary folder. The
// first opens and saves the records through the dialog of their kind and compares the whole file
// with what it was. The second changes one part through its dialog and then judges the file from
// outside, by devtool's text dump and by compiling against it. The helpers below run those
// programs through the shell and read their output and folder trees into memory. The dialogs are
// driven by direct calls and are not shown; what they report is collected by the fake presenter.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command; its exit status, and what it printed in `output`.
int RunShell(const std::string& command, std::string* output = nullptr) {
    // The process id keeps test programs that run side by side apart. Calls within one process
    // share the name, so they must follow one another.
    const std::string file = fs::temp_directory_path() / ("devforge-run-" + std::to_string(getpid()) + ".txt");
    // The redirection is appended to the end, so in "cd x && y" it covers y. Standard error is
    // joined after standard output is redirected, which puts both in the file.
    const int status = std::system((command + " >" + Quoted(file) + " 2>&1").c_str());
    if (output) *output = readFile(file);
    fs::remove(file);
    // std::system returns a wait status, not an exit code. A shell ended by a signal gives -1,
    // which cannot pass for an expected 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file of a folder tree by its path below the folder.
std::map<std::string, std::string> Files(const fs::path& folder) {
    // The map sorts by path, so a list of changed files built from it has a fixed order whatever
    // order the folder is walked in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends, so a text with a final newline gives the same lines as one
    // without.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(DevforgeRoundTrip, EveryRecordOpenedAndSavedUnchangedLeavesTheFileByteIdentical) {
    TempFolder folder;
    const std::string path = folder / "devices.dat";
    fs::copy_file(BuiltDeviceFile(), path);
    {
        // The built database has no memory device: one is added so that its dialog is run too.
        DeviceDatabase database(path);
        DEVICE_RECORD chip = PartRecord("24LC256", FamilyMemory);
        chip.setMaxCodeSize(32768);
        chip.setPdfFile("21203M");
        database.AddRecord(chip);
    }
    // Taken after the chip was added, so the comparison below measures the dialogs' saves alone.
    const std::string original = readFile(path);

    FakePresenter presenter;
    FakeDialogs files;
    EditDeviceDialog parts(path, presenter, files);
    IcdInformationDialog styles(path, presenter, files);
    MemoryDeviceDialog memories(path, presenter);
    DeviceDatabase database(path);
    // The names are collected before the first save, so the file is not rewritten while it is
    // being walked.
    std::vector<std::string> partNames, memoryNames, styleNames;
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            (r.family() == FamilyMemory ? memoryNames : partNames).push_back(r.name());
            return true;
        },
        0xFF);
    database.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& r) {
        styleNames.push_back(r.name());
        return true;
    });
    // Exact counts make sure that the loops below have records to run on; with empty lists they
    // would pass without a save.
    ASSERT_EQ(partNames.size(), 514u);
    ASSERT_EQ(styleNames.size(), 3u);
    ASSERT_EQ(memoryNames.size(), 1u);

    for (const std::string& name : partNames) {
        ASSERT_TRUE(parts.Open(name)) << name;
        ASSERT_TRUE(parts.Save()) << name << ": " << presenter.messages.back();
    }
    for (const std::string& name : styleNames) {
        ASSERT_TRUE(styles.Open(name)) << name;
        ASSERT_TRUE(styles.Save()) << name;
    }
    for (const std::string& name : memoryNames) {
        ASSERT_TRUE(memories.Open(name)) << name;
        ASSERT_TRUE(memories.Save()) << name;
    }
    EXPECT_TRUE(presenter.messages.empty());
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two binary files.
    EXPECT_TRUE(readFile(path) == original) << "the saves changed the file";

    std::string report;
    EXPECT_EQ(RunShell(Quoted(ZUL_DEVTOOL) + " check " + Quoted(path), &report), 0) << report;
}

TEST(DevforgeRoundTrip, AnEditOfPic18F452ChangesOnlyItsFieldsAndReachesTheCompiler) {
    // An install tree for the staged zulc with the database the editor changes.
    TempFolder tree;
    const std::string stage = std::string(ZUL_STAGE_DIR) + "/";
    tree.makeFolder("zulc");
    tree.makeFolder("dll");
    tree.makeFolder("mivc");
    tree.makeFolder("utils");
    // copy_file carries the permission bits over, so the copied compiler can still be executed.
    fs::copy_file(stage + "zulc/zulc", tree / "zulc/zulc");
    fs::copy_file(stage + "dll/qoi.so", tree / "dll/qoi.so");
    fs::copy_file(stage + "mivc/default.pjt", tree / "mivc/default.pjt");
    const std::string path = tree / "utils/devices.dat";
    fs::copy_file(BuiltDeviceFile(), path);

    FakePresenter presenter;
    FakeDialogs files;
    EditDeviceDialog dialog(path, presenter, files);
    ASSERT_TRUE(dialog.Open("PIC18F452"));
    dialog.maxCodeSizeField()->setValue(64);
    QTableWidget* slotTable = dialog.slotTable();
    int hs = 0;
    while (slotTable->item(hs, 0)->text() != QStringLiteral("HS")) ++hs;
    // Only the keyword's text changes. The numbers beside it must survive, as the expected fuse
    // line shows: "1 0x0700 0x0200" on both sides.
    slotTable->item(hs, 0)->setText(QStringLiteral("HS_FAST"));
    ASSERT_TRUE(dialog.Save()) << presenter.messages.back();

    // devtool's dump of both files: PIC18F452's size and fuse lines and one new keyword differ.
    ASSERT_EQ(RunShell(Quoted(ZUL_DEVTOOL) + " dump " + Quoted(BuiltDeviceFile()) + " " + Quoted(tree / "before")), 0);
    ASSERT_EQ(RunShell(Quoted(ZUL_DEVTOOL) + " dump " + Quoted(path) + " " + Quoted(tree / "after")), 0);
    std::map<std::string, std::string> before = Files(tree / "before"), after = Files(tree / "after");
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changedFiles;
    // A file missing from the second dump reads as empty text through operator[] and so counts as
    // changed; the equal sizes above rule out an extra one.
    for (const auto& [file, text] : before)
        if (after[file] != text) changedFiles.push_back(file);
    EXPECT_EQ(changedFiles, (std::vector<std::string>{"keywords.txt", "parts/PIC18F452.part"}));
    // The new keyword goes to the end and HS stays in the list, so the keywords before it keep
    // their positions.
    EXPECT_EQ(after["keywords.txt"], before["keywords.txt"] + "HS_FAST\n");
    const std::vector<std::string> was = Lines(before["parts/PIC18F452.part"]),
                                   is = Lines(after["parts/PIC18F452.part"]);
    ASSERT_EQ(was.size(), is.size());
    std::vector<std::string> differences;
    for (size_t k = 0; k < was.size(); ++k)
        if (was[k] != is[k]) differences.push_back(was[k] + " -> " + is[k]);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0], "MAX_CODE_SIZE = 16384 -> MAX_CODE_SIZE = 64");
    EXPECT_EQ(differences[1], "fuse = HS 1 0x0700 0x0200 -> fuse = HS_FAST 1 0x0700 0x0200");

    // zulc reads the new values: the new keyword is a fuse, and a program past 64 words is too large.
    std::string program = "#device PIC18F452\n#fuses HS_FAST,NOWDT\n#byte PORTB = 0xF81\nvoid main() {\n";
    // Eighty port writes of at least one instruction word each cannot fit into the 64 words set
    // above.
    for (int k = 0; k < 80; ++k) program += "   PORTB = " + std::to_string(k) + ";\n";
    const std::string small =
        tree.writeFile("src/small.c", "#device PIC18F452\n#fuses HS_FAST,NOWDT\nvoid main() {}\n");
    const std::string large = tree.writeFile("src/large.c", program + "}\n");
    // The configuration folder is moved into the temporary tree, which keeps the settings of the
    // user running the test out of the result.
    const std::string zulc = "cd " + Quoted(tree / "src") + " && XDG_CONFIG_HOME=" + Quoted(tree.path()) + " " +
                             Quoted(tree / "zulc/zulc") + " +FH ";
    std::string output;
    // With /dev/null as input, a read from the console ends at once instead of holding up the
    // test.
    EXPECT_EQ(RunShell(zulc + "small.c </dev/null", &output), 0) << output;
    EXPECT_EQ(RunShell(zulc + "large.c </dev/null", &output), 1) << output;
    // Exit status 1 alone does not tell one error from another, so the text has to name the
    // reason.
    EXPECT_NE(output.find("Out of ROM"), std::string::npos) << output;

    // The same source must now fail, which shows that the compiler took the fuse from the edited
    // database.
    fs::copy_file(BuiltDeviceFile(), path, fs::copy_options::overwrite_existing);  // no HS_FAST there
    EXPECT_EQ(RunShell(zulc + "small.c </dev/null", &output), 1) << output;
}
