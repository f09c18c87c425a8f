// The tools' dialogs as real windows offscreen: their controls, their runs and their failures,
// with grabs saved for a person to look at.
#include "CalibrationDialog.h"
#include "CompareFilesDialog.h"
#include "DataSheetDialog.h"
#include "DisassemblerDialog.h"
#include "ProgrammerOptionsDialog.h"
#include "QtProgramLauncher.h"

#include "FakePresenter.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "TempFolder.h"
#include "TinyDeviceFile.h"
#include "WidgetGrabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zul {
namespace {

using testing::FakePresenter;
using testing::readFile;
using testing::SaveGrab;
using testing::TempFolder;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The wait is needed because a window becomes exposed only once events have been handled, and
// grabs and clicks follow at once. ASSERT_TRUE leaves this helper alone: on a timeout the failure
// is recorded, yet the calling test goes on with its next line.
void show(QDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

TEST(ToolDialogs, DisassemblerRunsTheChosenCore) {
    TempFolder folder;
    FakePresenter presenter;
    // The data record puts the bytes 85 01 28 28 at address 0. Read low byte first they are the
    // words 0x0185 and 0x2828, which as 14-bit instructions are CLRF 5 and GOTO 0x28, the two
    // lines expected in out.c.
    const std::string hex = folder.writeFile("p.hex", ":020000040000FA\n:0400000085012828C4\n:00000001FF\n");
    DisassemblerDialog dialog(presenter, nullptr);
    show(dialog);
    EXPECT_EQ(dialog.filename()->text(), "asmoutput.c");
    EXPECT_TRUE(dialog.option("labelc")->isChecked());
    EXPECT_TRUE(dialog.option("numberc")->isChecked());
    EXPECT_FALSE(dialog.option("opcode12")->isChecked() || dialog.option("opcode14")->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isVisible());  // no help in this build
    dialog.infile()->setText(Q(hex));
    dialog.filename()->setText(Q(folder / "out.c"));
    dialog.option("opcode14")->setChecked(true);
    dialog.option("filehex")->setChecked(true);
    dialog.option("labeladdr")->setChecked(true);
    SaveGrab(dialog, QStringLiteral("disassembler"));
    QTest::mouseClick(dialog.dasmButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(folder / "out.c"), "0000: 0185  CLRF   5\n0001: 2828  GOTO   0028\n");
}

TEST(ToolDialogs, Disassembler24BitForcesItsChoicesAndFailuresKeepTheDialog) {
    TempFolder folder;
    FakePresenter presenter;
    DisassemblerDialog dialog(presenter, nullptr);
    show(dialog);
    // A click sent to the button raises clicked as well as toggled, where setChecked raises
    // toggled alone, so the forced choices are reached as a user would reach them.
    QTest::mouseClick(dialog.option("opcode24"), Qt::LeftButton);
    EXPECT_TRUE(dialog.option("filehex")->isChecked());
    EXPECT_FALSE(dialog.option("filebin")->isEnabled());
    EXPECT_TRUE(dialog.option("labeladdr")->isChecked());
    EXPECT_FALSE(dialog.option("labelc")->isEnabled() || dialog.option("labelmc")->isEnabled());
    EXPECT_FALSE(dialog.option("numberasm")->isEnabled() || dialog.option("numbersimple")->isEnabled());
    SaveGrab(dialog, QStringLiteral("disassembler-24bit"));

    // none.hex is not written, so the run fails at its input. The second run below changes the
    // input name alone and relies on the output name and the 24-bit choice still standing.
    dialog.infile()->setText(Q(folder / "none.hex"));
    dialog.filename()->setText(Q(folder / "out.c"));
    QTest::mouseClick(dialog.dasmButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // ASSERT rather than EXPECT, as messages[0] would be read out of range had nothing been
    // reported.
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_NE(presenter.messages[0].find("none.hex"), std::string::npos);

    // A file with just the end record holds no program bytes, and the listing then shows FFFFFF at
    // address 0. The 23 characters compared are the 21 of the first line, its line break and the
    // first digit of the next line, which shows that the listing goes on.
    dialog.infile()->setText(Q(folder.writeFile("d.hex", ":00000001FF\n")));
    QTest::mouseClick(dialog.dasmButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(folder / "out.c").substr(0, 23), "00000   FFFFFF   NOPR\n0");
}

TEST(ToolDialogs, CalibrationExtraction) {
    TempFolder folder;
    FakePresenter presenter;
    CalibrationDialog dialog(presenter);
    show(dialog);
    EXPECT_TRUE(dialog.groupButton(CalibrationGroup::Words512)->isChecked());
    // Byte address 0x07FE is word 0x07FE / 2 = 0x3FF, the last of 1024 words, hence the Words1024
    // choice below. The bytes 80 34, low byte first, give the value 0x3480.
    dialog.inputfile()->setText(Q(folder.writeFile("part.hex", ":0207FE00803474\n:00000001FF\n")));
    dialog.outfile()->setText(Q(folder / "part.h"));
    dialog.groupButton(CalibrationGroup::Words1024)->setChecked(true);
    SaveGrab(dialog, QStringLiteral("calibration"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(folder / "part.h"), "#rom 0x3ff={0x3480}\n");

    CalibrationDialog missing(presenter);
    show(missing);
    missing.inputfile()->setText(Q(folder / "none.hex"));
    missing.outfile()->setText(Q(folder / "none.h"));
    QTest::mouseClick(missing.okButton(), Qt::LeftButton);
    // Rejected is 0, which is also the result of a QDialog that has not been closed. The line says
    // that the failed run did not accept, not that the window has gone.
    EXPECT_EQ(missing.result(), QDialog::Rejected);
    EXPECT_EQ(presenter.messages.back(), "Error: Can not open input file");
}

TEST(ToolDialogs, CompareFiles) {
    TempFolder folder;
    FakePresenter presenter;
    CompareFilesDialog dialog(presenter, Q(folder / "scratch"));
    folder.writeFile("scratch/keep", "");
    show(dialog);
    EXPECT_TRUE(dialog.sourceType()->isChecked());
    EXPECT_TRUE(dialog.ignoreCase()->isChecked());
    EXPECT_FALSE(dialog.ignoreGroup()->isVisible());
    QTest::mouseClick(dialog.listingType(), Qt::LeftButton);
    EXPECT_TRUE(dialog.ignoreGroup()->isVisible());
    dialog.romcheck()->setChecked(true);
    dialog.file1()->setText(Q(folder.writeFile("a/one.lst", "ZUL listing\n0010:  GOTO   020\n")));
    dialog.file2()->setText(Q(folder.writeFile("b/two.lst", "ZUL listing\n0012:  GOTO   022\n")));
    SaveGrab(dialog, QStringLiteral("compare-files"));
    QTest::mouseClick(dialog.sourceType(), Qt::LeftButton);
    EXPECT_FALSE(dialog.ignoreGroup()->isVisible());  // hidden, its choices still apply
    QTest::mouseClick(dialog.compareButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // the output goes to the folder the dialog was given, not beside the files compared
    EXPECT_EQ(dialog.outputFile(), Q(folder / "scratch/compare.$$$"));
    // The line comes out after two blanks, in the first file's wording: 0010 against 0012 and GOTO
    // 020 against 022 count as no difference while romcheck is set.
    EXPECT_NE(readFile(folder / "scratch/compare.$$$").find("\n  ZUL listing\n  0010:  GOTO   020\n"),
              std::string::npos);
    EXPECT_FALSE(testing::fileExists(folder / "a/compare.$$$"));

    CompareFilesDialog missing(presenter, Q(folder / "scratch"));
    show(missing);
    // The first file is still there from the run above, so the failure is down to the second name.
    missing.file1()->setText(Q(folder / "a/one.lst"));
    missing.file2()->setText(Q(folder / "none.lst"));
    QTest::mouseClick(missing.compareButton(), Qt::LeftButton);
    EXPECT_EQ(missing.result(), QDialog::Rejected);
    EXPECT_EQ(presenter.messages.back(), ": File not found");
}

// Gives each test a settings file with one tool in it and a context of plain pointers to the
// fixture's own members. The context is declared last and so destroyed first, and a dialog local
// to a test is gone before any of them.
class ProgrammerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stored form has { where the command has a double quote: {/opt/scope{ -x appears in
        // the dialog as "/opt/scope" -x. The section debugger2 is the dialog's tool 2.
        folder.writeFile("config/qev.ini", "[debugger2]\nname=Scope\ncommand={/opt/scope{ -x\n");
        settings = std::make_unique<SettingsFile>(folder / "config/qev.ini", folder / "config/qev.ini");
        context.presenter = &presenter;
        context.launcher = &launcher;
        context.settings = settings.get();
        context.settingsDir = folder / "config/";
    }
    TempFolder folder;
    FakePresenter presenter;
    QtProgramLauncher launcher;
    std::unique_ptr<SettingsFile> settings;
    ExternalToolContext context;
};

TEST_F(ProgrammerOptionsTest, EditsAreTheToolsAndOkWritesThem) {
    ProgrammerOptionsDialog dialog(context, "/opt/zul/icd/");
    std::array<ToolActionState, kExternalToolCount> states{};
    // Connected before RefreshToolActions(), whose signal gives states its first values. Later
    // signals overwrite them, so states holds the actions as last announced.
    QObject::connect(&dialog, &ProgrammerOptionsDialog::actionsChanged, [&](const auto& s) { states = s; });
    dialog.RefreshToolActions();
    EXPECT_EQ(dialog.nameEdit(2)->text(), "Scope");
    EXPECT_EQ(dialog.commandEdit(2)->text(), "\"/opt/scope\" -x");
    EXPECT_EQ(dialog.commandEdit(4)->text(), "\"/opt/zul/icd/icd\" \"-T%H\"");
    EXPECT_TRUE(states[2].visible);
    EXPECT_FALSE(states[3].visible);
    show(dialog);
    SaveGrab(dialog, QStringLiteral("programmer-options"));
    dialog.hide();

    // closed without OK: nothing written, the actions stay, the edits keep what was typed
    dialog.nameEdit(3)->setText(QStringLiteral("Probe"));
    // A timer of zero milliseconds fires when events are next handled, which is inside
    // EditProgrammerOptions() while the dialog is open. Called directly, reject would come before
    // the dialog runs, and nothing would end it.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.EditProgrammerOptions();
    EXPECT_FALSE(states[3].visible);
    EXPECT_EQ(readFile(folder / "config/qev.ini").find("Probe"), std::string::npos);
    EXPECT_EQ(dialog.tools()[3].name, "Probe");

    // Nothing is typed again: Probe is still in the edit from the rejected run, and OK now writes
    // it and brings up its action.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.EditProgrammerOptions();
    EXPECT_TRUE(states[3].visible);
    EXPECT_EQ(states[3].caption, "Probe");
    // Read back through a new IniFile, so the values come from the disk and not from the settings
    // object the dialog works with.
    IniFile written(folder / "config/qev.ini");
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("debugger3", "name"), "Probe");
    // The command that commandEdit(4) showed above, its four double quotes turned into {, the
    // reverse of how debugger2 was read.
    EXPECT_EQ(written.readString("prgmer2", "command"), "{/opt/zul/icd/icd{ {-T%H{");
}

// A stand-in program started the way the IDE starts a tool receives its arguments as words.
TEST_F(ProgrammerOptionsTest, TheProgramReceivesOneArgumentPerWord) {
    const std::string record = folder / "argv.txt";
    // Set before the program starts, since a child process takes over the environment as it is at
    // that moment.
    qputenv("ZUL_ARGV_FILE", QByteArray::fromStdString(record));
    ProgrammerOptionsDialog dialog(context, "/opt/zul/icd/");
    dialog.commandEdit(4)->setText(Q("\"" + std::string(ZUL_ARGV_RECORDER) + "\" \"-T%H\""));
    // The blank in "my project" matters: %H becomes the path of this file, and the quotes round
    // -T%H must keep it one argument. The recorder's output is expected as one line; a path split
    // at the blank would not give that.
    const std::string hex = folder.writeFile("my project/prog.hex", ":00000001FF\n");
    dialog.RunExternalTool(4, hex, folder / "my project/prog");
    // The program runs as a process of its own, so the test handles events until the record is
    // there, for 10000 ms at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing::fileExists(record); }, 10000));
    EXPECT_EQ(readFile(record), "-T" + hex + "\n");
    EXPECT_TRUE(presenter.messages.empty());

    // Without quotes the program name ends at its first blank, so the program looked for is the
    // path ending in "no", and that is what the message names.
    dialog.commandEdit(4)->setText(Q(folder / "no such program" + " -T%H"));
    dialog.RunExternalTool(4, hex, folder / "my project/prog");
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0], "Error: Cannot find program: " + folder / "no");
}

// Builds an installation in a temporary folder: a device file with two parts, a folder with two
// PDF files, and an openDocument that notes the path in `opened` and starts no viewer. A test may
// swap the presenter or openDocument before it makes its dialog.
class DataSheetDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string database = testing::tinyDeviceFile({{"PIC16F877", 1, 0x7F70}, {"PIC18F452", 3, 0x5545}});
        // Offset 2 * 1024 + 831 = 2879 takes the length, 6, and the six characters follow from
        // 2880. The next test meets this name as PIC16F877's sheet, 30292c.pdf.
        database[2 * 1024 + 831] = 6;
        database.replace(2 * 1024 + 832, 6, "30292c");
        environment.deviceDatabase = folder.writeFile("install/utils/devices.dat", database);
        environment.installDir = folder / "install/";
        // The folder is made but no qev.ini in it, so a test can tell from the file's existence
        // whether a setting was written.
        settings = std::make_unique<SettingsFile>(folder.makeFolder("config") + "qev.ini", folder / "config/qev.ini");
        environment.settings = settings.get();
        environment.presenter = &presenter;
        environment.openDocument = [this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        };
        // The path ends in "/", and the tests append file names to it directly.
        sheets = folder.makeFolder("install/Data Sheets");
        folder.writeFile("install/Data Sheets/pic-app.pdf", "");
        folder.writeFile("install/Data Sheets/39564c.pdf", "");
    }
    TempFolder folder;
    FakePresenter presenter;
    std::unique_ptr<SettingsFile> settings;
    DataSheetEnvironment environment;
    std::vector<std::string> opened;
    std::string sheets;
};

// Answers the "Not Found" box with Retry after putting the file in place, as a user would.
class PlacingPresenter : public FakePresenter {
public:
    MessageAnswer show(const std::string& text, const std::string& caption, MessageKind kind,
                       ButtonSet buttons) override {
        FakePresenter::show(text, caption, kind, buttons);
        // The temporary stream creates an empty file and closes it before the answer goes back, so
        // the retry finds it. With no file named the answer is Cancel; Retry would then bring the
        // same box up again without end.
        if (!file.empty()) std::ofstream{file};
        return buttons == ButtonSet::RetryCancel && !file.empty() ? MessageAnswer::Retry : MessageAnswer::Cancel;
    }
    std::string file;
};

TEST_F(DataSheetDialogTest, APartsDataSheetWaitsForRetry) {
    {
        DataSheetDialog dialog(environment, "");  // no project: the part numbered 0x5545
        EXPECT_EQ(dialog.target()->currentText(), "PIC18F452");
    }
    DataSheetDialog dialog(environment, folder.writeFile("p.pjt", "[PROJECT]\nProcessor=0x7F70\n"));
    show(dialog);
    EXPECT_EQ(dialog.path()->text(), Q(sheets));
    EXPECT_EQ(dialog.target()->currentText(), "PIC16F877");
    ASSERT_EQ(dialog.otherList()->count(), 1);  // names beginning with a digit are no other PDFs
    EXPECT_EQ(dialog.otherList()->item(0)->text(), "pic-app");
    SaveGrab(dialog, QStringLiteral("data-sheet"));

    // missing and cancelled: nothing opens
    QTest::mouseClick(dialog.viewPartButton(), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(presenter.messages.back(), ": Not Found: " + sheets + "30292c.pdf");

    // missing, put in place, Retry: it opens
    PlacingPresenter placing;
    placing.file = sheets + "30292c.pdf";
    // Changed before `again` is constructed, so that the new dialog asks the placing presenter.
    environment.presenter = &placing;
    DataSheetDialog again(environment, folder / "p.pjt");
    show(again);
    QTest::mouseClick(again.viewPartButton(), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // One box, not two: the look after Retry found the file.
    EXPECT_EQ(placing.messages.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{sheets + "30292c.pdf"});
    EXPECT_FALSE(testing::fileExists(folder / "config/qev.ini"));  // the folder did not change
}

TEST_F(DataSheetDialogTest, AnotherFolderIsStoredWhenViewing) {
    const std::string other = folder.makeFolder("pdf");
    folder.writeFile("pdf/errata.pdf", "");
    DataSheetDialog dialog(environment, "");
    show(dialog);
    // Setting the text must refill the list with no further click. The "/" has to be put back for
    // the file that is opened, while the setting keeps the folder as entered.
    dialog.path()->setText(Q(other.substr(0, other.size() - 1)));  // without its "/"
    ASSERT_EQ(dialog.otherList()->count(), 1);
    EXPECT_EQ(dialog.otherList()->item(0)->text(), "errata");
    QTest::mouseClick(dialog.viewOtherButton(), Qt::LeftButton);
    // Viewing another PDF closes the dialog with 6, where viewing the part's own sheet closes it
    // with Accepted.
    EXPECT_EQ(dialog.result(), 6);
    EXPECT_EQ(opened, std::vector<std::string>{other + "errata.pdf"});
    EXPECT_TRUE(presenter.messages.empty());
    IniFile written(folder / "config/qev.ini");
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("datasheets", "directory"), other.substr(0, other.size() - 1));
}

// Each way a View button cannot show a file ends in a box with the reason: no program for PDF files,
// an other PDF gone since the list was made, no other PDF at all.
TEST_F(DataSheetDialogTest, AFileThatCannotBeShownIsSaidInABox) {
    // This stays false, so an attempt to open a document fails. The first case alone gets that
    // far, hence opens is 1 there and 0 in the other two.
    bool viewer = false;
    environment.openDocument = [&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        return viewer;
    };
    struct Case {
        const char* what;
        std::function<void(DataSheetDialog&)> prepare;
        std::string message;
        size_t opens;
    };
    const Case cases[] = {
        {"no PDF viewer", [](DataSheetDialog&) {},
         "Error: No program could be started to show " + sheets +
             "pic-app.pdf. Install a PDF viewer (the desktop opens the file with it).",
         1},
        {"the file is gone", [&](DataSheetDialog&) { std::filesystem::remove(sheets + "pic-app.pdf"); },
         "Error: Not Found: " + sheets + "pic-app.pdf", 0},
        {"no other PDF", [&](DataSheetDialog& d) { d.path()->setText(Q(folder.makeFolder("empty"))); },
         "Error: There is no other PDF file in " + folder / "empty/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for every case, since the second one removes it.
        folder.writeFile("install/Data Sheets/pic-app.pdf", "");
        presenter.messages.clear();
        opened.clear();
        DataSheetDialog dialog(environment, "");
        show(dialog);
        // Run once the dialog has made its list, so that in the second case the removed file is
        // still listed when the button is clicked.
        c.prepare(dialog);
        QTest::mouseClick(dialog.viewOtherButton(), Qt::LeftButton);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0], c.message);
        EXPECT_EQ(opened.size(), c.opens);
    }
}

}  // namespace
}  // namespace zul
