// The Tools commands through the main window: what each dialog's run opens, the COD dump page,
// and the external tools' actions.
#include "CompareFilesDialog.h"
#include "DisassemblerDialog.h"
#include "ProgrammerOptionsDialog.h"
#include "QevWindowsFixture.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace zul;
using namespace zul::testing;

namespace {

// Runs `fill` on the modal dialog the next command opens.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> fill) {
    // Has to be called before the command is triggered. The command blocks in its dialog's event
    // loop, and that loop runs this queued call while the dialog is the active modal widget.
    // `fill` is copied, since the call outlives this function.
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
    });
}

}  // namespace

TEST_F(ShellTest, DisassemblyOpensAsPlainText) {
    MainWindow& w = start();
    const std::string hex = file("p.hex", ":0400000085012828C4\n:00000001FF\n");
    whenShown<DisassemblerDialog>([&](DisassemblerDialog& d) {
        d.infile()->setText(Q(hex));
        d.filename()->setText(Q(folder / "p.asm"));
        d.option("opcode14")->setChecked(true);
        d.option("filehex")->setChecked(true);
        // The fields and options are set first, because the click starts the disassembly with what
        // they hold at that moment.
        d.dasmButton()->click();
    });
    w.action(QStringLiteral("Disassembler1"))->trigger();
    ASSERT_EQ(w.notebook()->count(), 1);
    EXPECT_EQ(w.notebook()->EditorAt(0)->editorType(), EditorType::TextEditor);
    // The output file itself is shown in the page, so the whole text can be compared, including
    // the label made for the jump target.
    EXPECT_EQ(w.notebook()->EditorAt(0)->toPlainText(), "0000: \n       CLRF   5\n       GOTO   L0028\n");
    SaveGrab(w, QStringLiteral("main-window-disassembly"));

    // A dialog that is called off must open nothing, so the page count stays at one.
    whenShown<DisassemblerDialog>([](DisassemblerDialog& d) { d.reject(); });
    w.action(QStringLiteral("Disassembler1"))->trigger();
    EXPECT_EQ(w.notebook()->count(), 1);
}

TEST_F(ShellTest, ComparisonOpensAsADiffViewAndIsReloaded) {
    MainWindow& w = start();
    const std::string one = file("a/one.c", "a\nb\n"), two = file("two.c", "a\nc\n");
    // Used twice with the same two paths; only the contents of two.c change in between.
    const auto compare = [&] {
        whenShown<CompareFilesDialog>([&](CompareFilesDialog& d) {
            d.file1()->setText(Q(one));
            d.file2()->setText(Q(two));
            d.compareButton()->click();
        });
        w.action(QStringLiteral("FileCompare1"))->trigger();
    };
    compare();
    ASSERT_EQ(w.notebook()->count(), 1);
    SyntaxEditor* page = w.notebook()->EditorAt(0);
    EXPECT_EQ(page->editorType(), EditorType::DiffFileViewer);
    // "compare.$$$" goes to the window's temporary folder, never beside the files compared
    const QString scratch = w.scratchFolder();
    // Checks that the folder lies below the system's temporary one; the slash keeps a neighbour
    // whose name merely begins the same from matching.
    EXPECT_TRUE(scratch.startsWith(QDir::tempPath() + QLatin1Char('/'))) << scratch.toStdString();
    EXPECT_EQ(page->fileName(), scratch + QStringLiteral("/compare.$$$"));
    EXPECT_FALSE(fileExists(folder / "a/compare.$$$"));
    // Only the end is compared, which leaves the heading of the listing open. A line of the first
    // file alone is marked D, one of the second alone I, and a common line has no mark.
    EXPECT_TRUE(page->toPlainText().endsWith(QStringLiteral("  a\nD <! b\nI !> c\n")));
    SaveGrab(w, QStringLiteral("main-window-compare"));

    // The files are now equal, so the page must lose its marks. The count of one shows that the
    // open page was reloaded and no second one added.
    file("two.c", "a\nb\n");
    compare();
    EXPECT_EQ(w.notebook()->count(), 1);
    EXPECT_TRUE(w.notebook()->EditorAt(0)->toPlainText().endsWith(QStringLiteral("  a\n  b\n")));
    EXPECT_TRUE(QFileInfo::exists(scratch + QStringLiteral("/compare.$$$")));
    properties.reset();
    window.reset();  // the temporary folder goes with the window
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

TEST_F(ShellTest, CodFilesOpenAsTheirDump) {
    MainWindow& w = start();
    // A block of 512 zero bytes with just the processor's name filled in: byte 453 holds the
    // length, 7, and the characters start at 454.
    std::string cod(512, '\0');
    cod[453] = 7;
    cod.replace(454, 7, "16F877A");
    const std::string path = file("prog.cod", cod);
    const int index = w.OpenFileByType(Q(path), false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(w.notebook()->tabText(index), "prog.cod");
    // Both flags are set: the dump is shown in an editor page that cannot be changed.
    EXPECT_EQ(w.notebook()->PageKind(index), pkEditor | pkReadOnly);
    EXPECT_TRUE(w.notebook()->EditorAt(index)->toPlainText().contains(QStringLiteral("Processor:    16F877A")));
    // the dump is written to the window's temporary folder, not beside the COD file
    const QString dump = w.notebook()->FileNameAt(index);
    EXPECT_TRUE(dump.startsWith(w.scratchFolder() + QLatin1Char('/')) && dump.endsWith(QStringLiteral("/prog.cod.txt")))
        << dump.toStdString();
    EXPECT_FALSE(fileExists(path + ".txt"));
    SaveGrab(w, QStringLiteral("main-window-cod-dump"));

    cod.replace(454, 7, "16F628A");
    file("prog.cod", cod);
    // Opening the same file again gives the same page, and the dump is made anew from the changed
    // file.
    EXPECT_EQ(w.OpenFileByType(Q(path), false), index);
    EXPECT_TRUE(w.notebook()->EditorAt(index)->toPlainText().contains(QStringLiteral("Processor:    16F628A")));

    // a COD file of the same name in another folder gets a page of its own
    cod.replace(454, 7, "12F675 ");
    const int second = w.OpenFileByType(Q(file("other/prog.cod", cod)), false);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, index);
    EXPECT_TRUE(w.notebook()->EditorAt(second)->toPlainText().contains(QStringLiteral("Processor:    12F675")));
    // Both dumps are called prog.cod.txt, so they need separate places; the first page keeping its
    // text shows that it was not overwritten.
    EXPECT_TRUE(w.notebook()->EditorAt(index)->toPlainText().contains(QStringLiteral("Processor:    16F628A")));
    // Leaves the first dump as the only page, which the count after the failed open relies on.
    w.doclosefile(second);

    // a COD file that cannot be read shows why and opens nothing
    EXPECT_EQ(w.doDebugFileOpen(Q(folder / "gone.cod")), -1);
    ASSERT_FALSE(presenter.messages.empty());
    EXPECT_NE(presenter.messages.back().find("gone.cod"), std::string::npos);
    EXPECT_EQ(w.notebook()->count(), 1);
    properties.reset();
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(dump));
}

TEST_F(ShellTest, ExternalToolActionsFollowTheProgrammerOptions) {
    // The name in section debugger2 becomes the text of tool2action. In the command, %H is
    // replaced by the HEX file that belongs to the open source.
    writeIni("[debugger1]\nname=\n[debugger2]\nname=Scope\ncommand={" + folder / "bin/scope" + "{ %H\n");
    const std::string program = file("bin/scope", "");
    MainWindow& w = make();
    // The main window is minimised while a user tool starts.
    struct StateRecorder : RecordingLauncher {
        bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override {
            // `window` is set only after construction, so a start without it is recorded as not
            // minimised.
            mainMinimised.push_back(window && window->isMinimized());
            return RecordingLauncher::startDetached(program, arguments);
        }
        QWidget* window = nullptr;
        std::vector<bool> mainMinimised;
    } launcher;
    launcher.window = &w;
    ExternalToolContext context;
    context.presenter = &presenter;
    context.launcher = &launcher;
    context.settings = settings.get();
    ProgrammerOptionsDialog options(context, install + "icd/", &w);
    // The options have to be known before FormShow, after which the actions are expected to show
    // the tools' names.
    w.setProgrammerOptions(&options);
    w.FormShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    EXPECT_FALSE(w.action(QStringLiteral("tool1action"))->isVisible());
    QAction* scope = w.action(QStringLiteral("tool2action"));
    EXPECT_TRUE(scope->isVisible());
    EXPECT_EQ(scope->text(), "Scope");
    EXPECT_EQ(w.action(QStringLiteral("ActionToolsProgramChip"))->text(), "ICD");
    EXPECT_EQ(w.action(QStringLiteral("ActionToolsProgramChip"))->toolTip(), "ICD");
    EXPECT_EQ(w.action(QStringLiteral("ActionToolsProgramChip2"))->text(), "WARP-13");
    const QMenu* tools = w.menuNamed(QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(scope));

    // without an open file the tool starts without arguments; with one it gets the HEX file
    scope->trigger();
    const std::string prog = file("prog.c", "void main(void) {}\n");
    w.OpenFileByType(Q(prog), false);
    // The changed page is saved before the tool starts, and stays open.
    SyntaxEditor* editor = w.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    // The caret goes to the end so that the typed text follows the last line, as the file check
    // below expects.
    editor->moveCursor(TextCursor::End);
    QTest::keyClicks(editor, "// x");
    scope->trigger();
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_TRUE(launcher.started[0].arguments.empty());
    // The name is derived from the open source, prog.c giving prog.hex in the same folder. That
    // file does not exist here, so the launch does not depend on it.
    EXPECT_EQ(launcher.started[1].arguments, std::vector<std::string>{folder / "prog.hex"});
    EXPECT_EQ(readFile(prog), "void main(void) {}\n// x");
    EXPECT_EQ(w.notebook()->ActiveEditor(), editor);
    EXPECT_FALSE(editor->document()->isModified());
    EXPECT_EQ(launcher.mainMinimised, (std::vector<bool>{true, true}));
    // After the tool has started the window returns to the maximized state it had before, not to
    // its normal size.
    EXPECT_TRUE(w.isMaximized());
}
