// The windows around a compile: File Formats, Global Defines and the Output window's two lists.
#include "ErrorList.h"
#include "FileAssociations.h"
#include "FileFormatsDialog.h"
#include "FindResultsList.h"
#include "GlobalDefinesDialog.h"
#include "HelpTopics.h"
#include "IniFile.h"
#include "OutputWindow.h"
#include "ShellTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace zul;
using namespace zul::testing;

namespace {

// setItem hands the new item to the grid, which deletes the one it replaces. It also works for a
// cell that has no item yet, where item() would return null.
void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
    grid.setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

// Follows one dialog through defaults, edits, OK, a second showing and Cancel. The steps build on
// each other: the values stored by OK are those that Cancel must bring back at the end.
TEST_F(ShellTest, FileFormatsShowsTheDefaultsAndKeepsItsRules) {
    writeIni("");
    settings = std::make_unique<SettingsFile>(iniPath(), iniPath());
    const std::string data = folder.makeFolder("data");
    // The associations get a temporary data folder, so the desktop entry written by OK lands there
    // and not in the user's own data.
    FileAssociations associations(data, config, "/usr/local/bin/qev");
    FileFormatsDialog dialog(*settings, &associations, presenter);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Formats"));
    EXPECT_EQ(dialog.combo("debug_format")->currentText(), QStringLiteral("COFF"));
    EXPECT_EQ(dialog.combo("error_format")->currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(dialog.combo("object_format")->currentText(), QStringLiteral("8 Bit HEX"));
    EXPECT_EQ(dialog.combo("list_format")->currentText(), QStringLiteral("ZUL"));
    EXPECT_EQ(dialog.combo("noerrors")->currentText(), QStringLiteral("3 Secs"));
    EXPECT_EQ(dialog.combo("onerror")->currentText(), QStringLiteral("No"));
    EXPECT_TRUE(dialog.check("keepsta")->isChecked());
    EXPECT_TRUE(dialog.check("keeptre")->isChecked());
    EXPECT_FALSE(dialog.check("keepscratch")->isChecked());
    EXPECT_FALSE(dialog.check("errors_all")->isEnabled());

    dialog.show();
    // The mouse clicks and the grab below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveGrab(dialog, QStringLiteral("file-formats-compiler"));

    // "Multi-Lines" enables the two checks; clearing both checks both again.
    dialog.combo("error_format")->setCurrentIndex(2);
    EXPECT_TRUE(dialog.check("errors_all")->isEnabled());
    EXPECT_TRUE(dialog.check("errors_all")->isChecked() && dialog.check("warnings_all")->isChecked());
    // The click is aimed at the left end, where the indicator is. The default target is the
    // widget's centre, which can lie beyond a short label, where a check box ignores clicks.
    QTest::mouseClick(dialog.check("errors_all"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialog.check("errors_all")->isChecked());
    // errors_all is already off, so this click would leave neither set; that is the moment both
    // come back.
    QTest::mouseClick(dialog.check("warnings_all"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog.check("errors_all")->isChecked() && dialog.check("warnings_all")->isChecked());
    EXPECT_EQ(dialog.formats().get_error_format(), 0xC000u);

    // "10 Secs" with "As above".
    dialog.combo("noerrors")->setCurrentIndex(6);
    dialog.combo("onerror")->setCurrentIndex(1);
    EXPECT_EQ(dialog.formats().HoldValue(), 0xAE0);

    // The System tab: nothing associated yet; checking ".C" and OK make the IDE the default for C.
    dialog.tabs()->setCurrentIndex(1);
    // The reference stays good to the end of the test, since OK and Cancel only hide the dialog.
    QListWidget& list = *dialog.associationList();
    ASSERT_EQ(list.count(), 9);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral(".PJT (Project)"));
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.item(i)->checkState(), Qt::Unchecked);
    // Checking a row changes the list alone; the association is looked for only after OK.
    list.item(1)->setCheckState(Qt::Checked);
    QTest::qWait(20);
    SaveGrab(dialog, QStringLiteral("file-formats-system"));
    dialog.OKBtnClick();
    EXPECT_FALSE(dialog.isVisible());
    // A separate IniFile reads the file from disk, so these checks prove what was written and not
    // what the dialog remembers.
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("fileformats", "forcecoff"), "0");
    // The combos are stored by index: the error format was set to 2, the two hold times to 6 and
    // 1.
    EXPECT_EQ(ini.readString("fileformats", "error"), "2");
    EXPECT_EQ(ini.readString("fileformats", "stayupne"), "6");
    EXPECT_EQ(ini.readString("fileformats", "stayupoe"), "1");
    EXPECT_EQ(ini.readString("fileformats", "allwarnings"), "1");
    EXPECT_EQ(associations.States()[1], true);
    // The path that makeFolder returned already ends with a slash, so none is added here.
    EXPECT_TRUE(fileExists(data + "applications/zul-qev.desktop"));
    EXPECT_TRUE(presenter.messages.empty());

    // Shown again, the row reads checked; Cancel forgets the changes made since.
    dialog.show();
    EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
    dialog.combo("list_format")->setCurrentIndex(3);
    dialog.CancelBtnClick();
    // Both the control and the value behind it must go back to 0, while the hold times saved by OK
    // stay.
    EXPECT_EQ(dialog.combo("list_format")->currentIndex(), 0);
    EXPECT_EQ(dialog.formats().listFormat, 0);
    EXPECT_EQ(dialog.formats().HoldValue(), 0xAE0);
}

// Identifiers and values are typed into the grid, then read back as the compiler's define string,
// as a .def file and as ini keys. The three forms must agree on the cleaned names.
TEST_F(ShellTest, GlobalDefinesEditsLoadsAndSaves) {
    writeIni("[defines]\nD1=LED\nV1=PIN_B0\nD2=\nV2=\n");
    settings = std::make_unique<SettingsFile>(iniPath(), iniPath());
    // The lambda holds this string by reference, so it is declared before the dialog and outlives
    // it.
    std::string startFolder = folder.path();
    GlobalDefinesDialog dialog(*settings, dialogs, presenter, [&] { return startFolder; });
    QTableWidget& grid = *dialog.grid();
    ASSERT_EQ(grid.rowCount(), 9);
    ASSERT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("Identifier"));
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("LED"));
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("PIN_B0"));
    EXPECT_FALSE(dialog.enabledBox()->isChecked());
    // The first row is filled, yet the result is empty while "Enabled" is off.
    EXPECT_EQ(dialog.GetGlobalDefines(), "");

    SetCell(grid, 1, 0, QStringLiteral("my def"));
    SetCell(grid, 1, 1, QStringLiteral("1"));
    SetCell(grid, 3, 0, QStringLiteral("2X"));
    dialog.enabledBox()->setChecked(true);
    // The blank in "my def" is dropped, "2X" gets an underscore because a name cannot start with a
    // digit, and the empty row 2 is skipped. Each pair ends with a tab, the last one too.
    EXPECT_EQ(dialog.GetGlobalDefines(), "LED=PIN_B0\tmydef=1\t_2X=\t");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveGrab(dialog, QStringLiteral("global-defines"));

    // Save writes the .def lines, starting in the main file's folder.
    dialogs.saves.push_back(folder / "board.def");
    dialog.SaveClick();
    EXPECT_EQ(readFile(folder / "board.def"), "#define LED PIN_B0\n#define mydef 1\n#define _2X \n");

    // OK stores the rows; "Enabled" is not stored.
    dialog.OKClick();
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    // The gap at row 2 closes up: three filled rows take D1 to D3, and an empty fourth pair ends
    // the list. That is why D4 is empty although the fourth grid row holds "2X".
    EXPECT_EQ(ini.keys("defines"), (std::vector<std::string>{"D1", "V1", "D2", "V2", "D3", "V3", "D4", "V4"}));
    EXPECT_EQ(ini.readString("defines", "D2"), "mydef");
    EXPECT_EQ(ini.readString("defines", "D4"), "");
    EXPECT_FALSE(ini.sectionExists("enabled"));

    // Load fills the rows from the top and empties the rest; Clear empties them all.
    const std::string def = file("two.def", "#define A 1\n#DEFINE B 2\n#define C 3\n");
    dialogs.opens.push_back(OpenChoice{def, 1});
    dialog.LoadClick();
    // The upper-case "#DEFINE" line is not taken, so C moves up to the second row.
    EXPECT_EQ(dialog.GetGlobalDefines(), "A=1\tC=3\t");
    // An emptied cell keeps its item, with an empty text, so reading it here is valid.
    EXPECT_EQ(grid.item(2, 0)->text(), QString());
    dialog.ClearClick();
    EXPECT_EQ(dialog.GetGlobalDefines(), "");
    EXPECT_TRUE(presenter.messages.empty());
}

// Each message form the Output window knows is followed to its place in one small source file. The
// tabs in that file matter, because the compiler's columns and the find columns count them
// differently.
TEST_F(ShellTest, TheOutputListsLeadToTheSourceAndToHelp) {
    writeIni(kFontSettings);
    const std::string main = file("src/main.c", "#device PIC18F452\n"
                                                "\tint8\tcount;\n"
                                                "void main() {\n"
                                                "\tcount =\t\tnosuch + 1;\n"
                                                "}\n");
    MainWindow& w = start();
    std::vector<std::string> urls;
    // The opener records the address and reports success, so no browser starts.
    HelpTopics help(std::string(ZUL_STAGE_DIR) + "/mivc/", [&](const QUrl& url) {
        urls.push_back(url.toString().toStdString());
        return true;
    });
    help.SetHelpFile("zulc");
    // The hook refers to the local help object, so it must not be called after this test ends.
    w.hooks().showMessageHelp = [&](int number) { help.ShowMessageHelp(number); };
    OutputWindow& output = *w.outputForm();
    ErrorList& errors = *output.errorList();

    // An empty list: nothing happens.
    errors.GotoMessage();
    EXPECT_EQ(w.notebook()->count(), 0);

    // The compiler counts from 0 and counts no tab: columns 7 to 12 of line 4 are "nosuch".
    errors.AddMessage(Q("*** Error 12 \"" + main + "\" Line 4(7,13): Undefined identifier   nosuch"));
    errors.AddMessage(Q(">>> Warning 203 \"" + main + "\" Line 3(1,5): Condition always TRUE"));
    errors.AddMessage(Q("*** \"" + main + "\" Line 2: Error #23: Can not change device type this far into the code"));
    errors.AddMessage(Q("Error[12]   " + main + " 4 : Undefined identifier"));
    errors.AddMessage(Q("Error[12]   " + main + " 4 : Undefined identifier   nosuch"));
    errors.AddMessage(QStringLiteral("      2 Errors,  1 Warnings."));
    errors.GotoMessage();  // item 0
    SyntaxEditor* editor = w.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->fileName(), Q(main));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("nosuch"));

    errors.setCurrentRow(2);  // the old form selects the whole line
    errors.GotoMessage();
    // This form gives a line but no columns, so there is nothing narrower to select.
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("\tint8\tcount;"));
    EXPECT_EQ(editor->topLine(), 1);

    errors.setCurrentRow(3);  // the MPLAB form ("Standard") leads to its line
    // Moving the caret away drops the earlier selection, so the next check can pass only if
    // GotoMessage selects anew.
    editor->setCaretPosition({1, 1});
    errors.GotoMessage();
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("\tcount =\t\tnosuch + 1;"));
    errors.setCurrentRow(4);  // and to the name its message ends with
    editor->setCaretPosition({1, 1});
    errors.GotoMessage();
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("nosuch"));

    // Help on this message: errors only.
    errors.setCurrentRow(0);
    // The first request goes through the menu entry, the next two call its handler directly. Row 1
    // is the warning and must add no address, which leaves two for three requests.
    errors.popupMenu()->actions().at(1)->trigger();
    errors.setCurrentRow(1);
    errors.Helponthismessage1Click();
    errors.setCurrentRow(2);
    errors.Helponthismessage1Click();
    const std::string pages = "file://" + std::string(ZUL_STAGE_DIR) + "/mivc/zulc/";
    EXPECT_EQ(urls, (std::vector<std::string>{pages + "Error_Messages/Errors.htm#E12",
                                              pages + "Error_Messages/Errors.htm#E23"}));

    // A find result counts a tab as one column and shows it as three blanks.
    FindResultsList& finds = *output.findList();
    // Here columns count from 1 and each tab is one: the leading tab is 1, "count" 2 to 6, the
    // blank 7, the equals sign 8, two tabs 9 and 10, "nosuch" 11 to 16. The full path is passed
    // apart, as the text names only "main.c".
    finds.AddResult(QStringLiteral("... \"main.c\" Line 4(11,17): \tcount =\t\tnosuch + 1;"), Q(main));
    EXPECT_EQ(finds.item(0)->text(), QStringLiteral("... \"main.c\" Line 4(11,17):    count =      nosuch + 1;"));
    EXPECT_EQ(finds.ResultCount(), 1);
    output.SelectTab(OutputWindow::kFindTab);
    EXPECT_EQ(output.tabSet()->currentIndex(), 1);
    EXPECT_TRUE(finds.isVisible());
    EXPECT_FALSE(errors.isVisible());
    editor->setCaretPosition({1, 1});
    // The columns still refer to the file's text, not to the widened text on show, so the jump
    // must land on the name all the same.
    finds.GotoResult();
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("nosuch"));
    QTest::qWait(20);
    SaveGrab(*w.outputWindow(), QStringLiteral("output-window-find"));
    // The other direction: changing the tab itself must switch the lists as SelectTab does.
    output.tabSet()->setCurrentIndex(0);
    EXPECT_TRUE(errors.isVisible());
    errors.setCurrentRow(0);
    QTest::qWait(20);
    SaveGrab(*w.outputWindow(), QStringLiteral("output-window-compiler"));
    finds.ClearResults();
    EXPECT_EQ(finds.ResultCount(), 0);
    // The file names are kept beside the rows and must go with them, or later results would be
    // paired with old files.
    EXPECT_TRUE(finds.fileNames().isEmpty());
}
