// The debugger front end in the IDE's real main window under the offscreen platform, over the
// in-process fake driver and watch library: the current-line and breakpoint markers reach the source
// editor, a double click in the editor's margin toggles a breakpoint during a session (and selects the
// line outside one), a download with verification errors shows the verification window, and a
// snapshot to the printer is printed through the Print File dialog.
#include "ConfigureLogic.h"
#include "DbgForm.h"
#include "DebugController.h"
#include "DebugFormLog.h"
#include "DebugFormPeripherals.h"
#include "DebugLayout.h"
#include "FakeLibraries.h"
#include "IniFile.h"
#include "PrintFileDialog.h"
#include "PrintTarget.h"
#include "QtDebugger.h"
#include "SnapshotDialog.h"
#include "ShellTestSupport.h"
#include "VerificationWindow.h"

#include <algorithm>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace zul;
using namespace zul::testing;

namespace {

const char kSource[] = "void main() {\n   int8 x;\n   x = 1;\n   x = 2;\n}\n";

class ShellWiringTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake::D().Reset();
        fake::W().Reset();
        debugger.AdjustSeams = [](DebugSeams& s) {
            s.hexTarget = [](const std::string&, std::string& t) {
                t = "PIC18F452";
                return true;
            };
            s.coffTarget = [](const std::string&) { return std::string("PIC18F452"); };
            s.partRecord = [](const std::string&, int& family, std::vector<uint8_t>&) {
                family = 3;
                return true;
            };
            s.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f, fake::DriverResolver()); };
            s.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f, fake::WatchResolver()); };
        };
    }
    void TearDown() override {
        if (debugger.controller() && debugger.controller()->IsDebugging()) {
            debugger.StopSession(true, {});
            debugger.controller()->StopTimerTick();
        }
        ShellTest::TearDown();
    }

    // The main window with main.c open as the main file; the fake library is the chosen debugger.
    MainWindow& openSource() {
        writeIni(kFontSettings);
        source = file("proj/main.c", kSource);
        file("proj/main.hex", ":00000001FF\n");  // the program the session downloads, for the ROM window
        fake::W().files = {source};
        fake::W().lines = {{0, 0, 1, 1}, {0x10, 0, 3, 3}, {0x14, 0, 4, 4}};
        MainWindow& w = start(&debugger);
        IniFile ini(iniPath());
        ini.load();
        debugger.configureLogic().SetDebuggers({"fake.so"}, {"TVK-USB"}, ini);
        form = w.findChild<TDbgForm*>();
        if (form) form->ShowBoxes = false;
        EXPECT_GE(w.OpenFileByType(Q(source), false), 0);
        w.SetMainFile(Q(source));
        editor = w.notebook()->ActiveEditor();
        return w;
    }

    // A double click in the editor's margin beside line `line`.
    void doubleClickMargin(int line) {
        const QPoint inText = editor->cursorRect(editor->cursorAt({line, 1})).center();
        const QPoint inEditor(2, editor->viewport()->mapTo(editor, inText).y());
        QWidget* gutter = editor->childAt(inEditor);
        ASSERT_NE(gutter, nullptr);
        ASSERT_NE(gutter, editor->viewport());
        QTest::mouseDClick(gutter, Qt::LeftButton, {}, gutter->mapFrom(editor, inEditor));
    }

    QtDebugger debugger;
    std::string source;
    TDbgForm* form = nullptr;
    SyntaxEditor* editor = nullptr;
};

TEST_F(ShellWiringTest, MarkersReachTheEditorAndTheMarginDoubleClickTogglesABreakpointOnlyInASession) {
    MainWindow& w = openSource();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(form, nullptr);

    // No session: the double click selects the line and sets no breakpoint.
    doubleClickMargin(3);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("   x = 1;\u2029"));
    EXPECT_FALSE(editor->codeFlags().IsFlagged(3));
    EXPECT_EQ(editor->GetCurrentLine(), 0);

    debugger.StartSession();
    ASSERT_EQ(debugger.controller()->State(), 3)
        << (debugger.controller()->ErrorList().empty() ? "" : debugger.controller()->ErrorList().back());
    EXPECT_TRUE(debugger.IsDebugging());
    EXPECT_EQ(editor->GetCurrentLine(), 1) << "the reset PC's line";

    doubleClickMargin(3);
    EXPECT_TRUE(editor->codeFlags().IsFlagged(3));
    EXPECT_EQ(fake::D().armed, (std::set<int32_t>{0x10}));
    QCoreApplication::processEvents();
    SaveGrab(w, QStringLiteral("qev-debug-markers"));
    // The Debug window's run bar shows every button at the window's usual width, none behind "»".
    auto* bar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_FALSE(more && more->isVisible()) << "the run bar is cut at a width of " << form->width();
    for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        EXPECT_EQ(a->toolTip(), a->text());
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
    }
    // Only the Debug window's current page shows: the Monitor page does not lie under Configure.
    QTabWidget* pages = form->pages();
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->widget(i)->isVisibleTo(form), i == pages->currentIndex())
            << i << " tab shown " << pages->isTabVisible(i) << " form " << form->isVisible();
    pages->setCurrentIndex(1);
    EXPECT_TRUE(pages->widget(1)->isVisibleTo(form));
    EXPECT_FALSE(pages->widget(0)->isVisibleTo(form));
    pages->setCurrentIndex(0);
    SaveGrab(*editor, QStringLiteral("qev-debug-markers-editor"));

    // Run to the breakpoint: the current-line marker follows the PC.
    debugger.Run();
    EXPECT_EQ(debugger.controller()->PC(), 0x10);
    EXPECT_EQ(editor->GetCurrentLine(), 3);
    QCoreApplication::processEvents();
    SaveGrab(*editor, QStringLiteral("qev-debug-at-breakpoint-editor"));

    doubleClickMargin(3);
    EXPECT_FALSE(editor->codeFlags().IsFlagged(3));
    EXPECT_TRUE(fake::D().armed.empty());
    EXPECT_TRUE(debugger.controller()->ErrorList().empty()) << debugger.controller()->ErrorList().front();

    // The session ends: the double click selects the line again.
    debugger.StopSession(true, {});
    debugger.controller()->StopTimerTick();
    ASSERT_FALSE(debugger.IsDebugging());
    doubleClickMargin(4);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("   x = 2;\u2029"));
    EXPECT_FALSE(editor->codeFlags().IsFlagged(4));
}

// The Configure window opened before the first session (to choose the debugger and its port) does not
// stand for the session windows: the session shows them as the settings say (every one without a
// "DebugVisibility" section), and Configure stays open.
TEST_F(ShellWiringTest, ConfigureBeforeTheFirstSessionLeavesTheSessionWindowsToComeBack) {
    MainWindow& w = openSource();
    ASSERT_NE(form, nullptr);
    // The Debug window's own Windows menu (the main menu's entry makes the same call).
    auto* configure = form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugConfigure"));
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(configure->isEnabled());
    configure->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->IsDebugWindowVisible(DebugController::Configure));
    EXPECT_FALSE(form->IsDebugWindowVisible(DebugController::Ram));

    debugger.StartSession();
    ASSERT_EQ(debugger.controller()->State(), 3)
        << (debugger.controller()->ErrorList().empty() ? "" : debugger.controller()->ErrorList().back());
    QCoreApplication::processEvents();
    for (int i = 0; i < DebugController::WindowCount; ++i)
        EXPECT_TRUE(form->IsDebugWindowVisible(i)) << DebugWindowClassName(i);
    SaveGrab(w, QStringLiteral("qev-debug-after-configure"));
}

TEST_F(ShellWiringTest, ADownloadWithVerificationErrorsShowsTheVerificationWindow) {
    openSource();
    ASSERT_NE(form, nullptr);
    fake::D().verification = "000004\t0E05\t0E07\n000006\t6E01\t6E02\n";
    std::vector<std::vector<QString>> rows;
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<VerificationWindow*>(QApplication::activeModalWidget());
        if (!window) return;
        poll.stop();
        shown = true;
        EXPECT_EQ(window->parentWidget(), form);
        for (int i = 0; i < window->ProgramList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window->ProgramList()->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2)});
        }
        EXPECT_EQ(window->Pages()->currentIndex(), 0);
        SaveGrab(*window, QStringLiteral("qev-debug-verification"));
        window->accept();
    });
    poll.start();
    debugger.StartSession();
    poll.stop();
    ASSERT_TRUE(shown) << "no verification window";
    const std::vector<std::vector<QString>> expected = {{"000004", "0E05", "0E07"}, {"000006", "6E01", "6E02"}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(debugger.controller()->State(), 1) << "the session does not go on after a failed verification";
}

}  // namespace

// The windows wired to each other in the IDE: the Peripherals window reads the RAM window's copy of the
// target RAM (one read per halt), and the Break Log follows the breakpoint list however it changes.
TEST_F(ShellWiringTest, PeripheralsReadTheRamWindowsCopyAndTheBreakLogFollowsTheBreakpoints) {
    openSource();
    ASSERT_NE(form, nullptr);
    auto* log = form->findChild<TDebugFormLog*>();
    auto* peripherals = form->findChild<TDebugFormPeripherals*>();
    ASSERT_NE(log, nullptr);
    ASSERT_NE(peripherals, nullptr);
    debugger.StartSession();
    ASSERT_EQ(debugger.controller()->State(), 3);
    EXPECT_FALSE(log->Logic().Enabled());

    auto ramReads = [] {
        return std::count_if(fake::D().calls.begin(), fake::D().calls.end(),
                             [](const std::string& c) { return c.rfind("READ_RAM", 0) == 0; });
    };
    fake::D().calls.clear();
    std::vector<uint8_t> ram;
    ASSERT_TRUE(peripherals->logic().readRam(ram));
    EXPECT_EQ(ram.size(), 4096u);
    ASSERT_TRUE(peripherals->logic().readRam(ram));
    EXPECT_EQ(ramReads(), 1) << "the RAM window's one read of the halt";

    // Breakpoints set and cleared past the editor (the Breaks window's way) reach the Break Log.
    ASSERT_GE(debugger.controller()->AddBreakAt(source, 3), 0);
    EXPECT_TRUE(log->Logic().Enabled());
    EXPECT_EQ(log->Logic().Maximum(), 1);
    ASSERT_GE(debugger.controller()->AddBreakAt(source, 4), 0);
    EXPECT_EQ(log->Logic().Maximum(), 2);
    debugger.controller()->DeleteAllBreaks();
    EXPECT_FALSE(log->Logic().Enabled());
    debugger.ToggleBreakAt(Q(source), 3);
    EXPECT_EQ(log->Logic().Maximum(), 1);

    // A few pages brought forward: each shows alone.
    const struct {
        DebugWindow window;
        const char* grab;
    } shown[] = {{DebugWindow::Ram, "qev-debug-ram"},
                 {DebugWindow::Breaks, "qev-debug-breaks"},
                 {DebugWindow::Peripherals, "qev-debug-peripherals"},
                 {DebugWindow::Log, "qev-debug-log"}};
    for (const auto& page : shown) {
        debugger.ShowDebugWindow(page.window);
        QCoreApplication::processEvents();
        QTabWidget* pages = form->pages();
        for (int i = 0; i < pages->count(); ++i)
            EXPECT_EQ(pages->widget(i)->isVisibleTo(form), i == pages->currentIndex()) << page.grab << " " << i;
        SaveGrab(*form, QString::fromLatin1(page.grab));
    }
}

// Debug > Snapshot with "Where" set to "Printer": the snapshot goes through the IDE's Print File
// dialog (here to a PDF file, as on a machine whose printer writes PDF) and the composed file is gone
// afterwards.
TEST_F(ShellWiringTest, ASnapshotToThePrinterIsPrintedThroughThePrintFileDialog) {
    MainWindow& w = openSource();
    ASSERT_NE(form, nullptr);
    const QString pdf = Q(folder / "snapshot.pdf");
    w.printSetup().openPrinter = [pdf] { return PrintTarget::PdfFile(pdf, 100); };
    QString printedTitle;
    w.printSetup().runDialog = [&](QDialog& dialog) {
        auto& print = static_cast<PrintFileDialog&>(dialog);
        print.FormShow();
        printedTitle = print.title();
        EXPECT_TRUE(QFile::exists(Q(folder / "qev-debug-snapshot.txt"))) << "the file is printed before it goes";
        print.btnOKClick();
        return dialog.result();
    };
    debugger.StartSession();
    ASSERT_EQ(debugger.controller()->State(), 3);

    // The dialog: "Printer", "Configuration" checked, then "Now".
    Tfqevdbgsnap* snap = w.findChild<Tfqevdbgsnap*>();
    ASSERT_NE(snap, nullptr);
    bool answered = false;
    QTimer::singleShot(0, snap, [&] {
        QRadioButton* printer = snap->whereButton(SnapshotOptions::Printer);
        QTest::mouseClick(printer, Qt::LeftButton, {}, QPoint(6, printer->height() / 2));
        EXPECT_TRUE(printer->isChecked());
        if (!snap->check("config")->isChecked()) snap->check("config")->click();
        answered = true;
        QTest::mouseClick(snap->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    debugger.Snapshot();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(printedTitle.contains(QStringLiteral("qev-debug-snapshot.txt"))) << printedTitle.toStdString();
    EXPECT_FALSE(QFile::exists(Q(folder / "qev-debug-snapshot.txt")));
    EXPECT_TRUE(form->action("ToolButtonSnapshot")->isEnabled());

    // The PDF holds the snapshot's text.
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("PC=0000, +W=00")))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("Debugger: TVK-USB +PIC18F452"))))
        << pages.toStdString();
    QFile::remove(QStringLiteral(ZUL_TEST_BINARY_DIR "/snapshot-printed.pdf"));
    QFile::copy(pdf, QStringLiteral(ZUL_TEST_BINARY_DIR "/snapshot-printed.pdf"));
}
