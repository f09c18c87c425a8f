// The View menu's output and debug files, and the editor settings applied to every page.
#include "MainWindow.h"

#include "DebuggerFrontEnd.h"
#include "EditorOptions.h"
#include "EditorPropertiesDialog.h"
#include "FileViewer.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "QevNotebook.h"
#include "QtColors.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

namespace zul {

namespace {

// Changes the typeface but keeps the point size the editor has now, so it has to run after the
// general font settings have been applied.
void useTerminalFont(SyntaxEditor& editor) {
    EditorFontSetting terminal;
    terminal.name = "Terminal";
    terminal.size = editor.font().pointSize();
    editor.setEditorFont(SyntaxEditor::EditorFont(terminal));
}

}  // namespace

int MainWindow::ShowListFile(const QString& path) {
    const int index = doopenreadonly(path, 'R');
    // The debugger is refreshed after the page has been opened, so that the listing is already
    // there when the current line and the break markers are updated.
    if (env_.debugger->IsDebugging()) {
        env_.debugger->UpdateCurrentLine(false);
        env_.debugger->RefreshBreakMarkers();
    }
    return index;
}

int MainWindow::ShowCallTree(const QString& path) {
    const int index = doopenreadonly(path, 'R');
    if (SyntaxEditor* editor = notebook_->EditorAt(index)) useTerminalFont(*editor);
    return index;
}

int MainWindow::ShowStatistics(const QString& path) { return doopenreadonly(path, 'R'); }

// Returns the page index, or -1 when there is no scratch folder or the dump could not be made. The
// user has then been told by scratchFolder() or by the dump hook, if one is set.
int MainWindow::doDebugFileOpen(const QString& path) {
    const QFileInfo cod(path);
    // The listing is looked for beside the COD file: /p/blink.cod and /p/blink both give
    // /p/blink.lst. A name ending in a dot takes the second branch, as appending would give two
    // dots. With /p/a.b.cod just the last suffix goes, giving /p/a.b.lst.
    const QString listing = cod.suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))
                                ? path + QStringLiteral(".lst")
                                : cod.path() + QLatin1Char('/') + cod.completeBaseName() + QStringLiteral(".lst");
    // The dump is only for showing: it goes to the scratch folder, not beside the COD file, in a folder
    // of its COD file's own (two COD files of one name in two folders get two dumps and two pages).
    const QString scratch = scratchFolder();
    if (scratch.isEmpty()) return -1;
    // The folder name is a hash of the absolute path, so opening the same COD file again leads to
    // the same dump path. The page search below depends on that.
    const QString folder = scratch + QStringLiteral("/cod-") + QString::number(qHash(cod.absoluteFilePath()), 16);
    QDir().mkpath(folder);
    const QString dump = folder + QLatin1Char('/') + cod.fileName() + QStringLiteral(".txt");
    if (!hooks_.dumpCodFile || !hooks_.dumpCodFile(path, listing, dump)) return -1;
    // The dump has just been rewritten, so a page that already shows it must be read again.
    if (const int open = FindPageByFile(dump); open >= 0) {
        reloadPage(open, dump);
        return open;
    }
    const int index = doopenreadonly(dump, 'R');
    // Shows the name of the COD file on the tab instead of that of the scratch text file.
    if (index >= 0) notebook_->SetPageCaption(index, cod.fileName());
    return index;
}

// Blocks until the dump program has ended, then opens its text. Returns -1 if the output file
// could not be created or the program did not start.
int MainWindow::doCoffDebugFileOpen(const QString& path) {
    // The COFF dump program writes its text to "<file>.txt"; it is started directly, never through a shell.
    const QString program = QString::fromStdString(env_.installDir + "zulcoff");
    const QString dump = path + QStringLiteral(".txt");
    // Override cursors are stacked, so this call needs exactly one restore. For that reason the
    // failures below store a message and fall through instead of returning.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    int index = -1;
    // Opening the file here checks that it can be written before the program is started, and
    // empties a dump left from an earlier run. It is closed again because the process opens it
    // itself for its output.
    QFile output(dump);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        message = QStringLiteral("Cannnot create the file ") + dump;
    } else {
        output.close();
        QProcess dumper;
        dumper.setProgram(program);
        dumper.setArguments({path});
        dumper.setStandardInputFile(QProcess::nullDevice());
        dumper.setStandardOutputFile(dump, QIODevice::Truncate);
        dumper.setStandardErrorFile(QProcess::nullDevice());
        dumper.start();
        // The value -1 switches off the time limit, here and in the wait for the end.
        if (!dumper.waitForStarted(-1)) {
            message = QStringLiteral("Cannot start the coff viewer tool: ") + program;
        } else {
            dumper.waitForFinished(-1);
            index = doopenreadonly(dump, 'R');
        }
    }
    QApplication::restoreOverrideCursor();
    // Shown after the wait cursor has been taken back, so the message box appears with the normal
    // one.
    if (!message.isEmpty()) env_.presenter->show(message.toStdString(), "", MessageKind::Plain, ButtonSet::Ok);
    return index;
}

// The properties dialog takes precedence when it exists, since it holds the options in use;
// otherwise they are read from the settings on each call.
EditorOptions MainWindow::editorOptions() const {
    if (editorProperties_) return editorProperties_->options();
    EditorOptions options;
    options.Load(env_.settings->read());
    return options;
}

void MainWindow::ApplyViewerColours(FileViewer& viewer) {
    const EditorOptions options = editorOptions();
    viewer.setFont(SyntaxEditor::EditorFont(options.font));
    // Element 0 supplies the normal text colours and element 1 those of the selection.
    const ColorPair text = options.colors.ElementColors(0);
    const ColorPair selection = options.colors.ElementColors(1);
    QPalette p = viewer.palette();
    // Setting all three groups keeps the colours the same when the window loses the focus or the
    // viewer is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, ToQColor(text.background));
        p.setColor(group, QPalette::Text, ToQColor(text.foreground));
        p.setColor(group, QPalette::Highlight, ToQColor(selection.background));
        p.setColor(group, QPalette::HighlightedText, ToQColor(selection.foreground));
    }
    viewer.setPalette(p);
}

void MainWindow::ApplyEditorSettings() {
    const EditorOptions options = editorOptions();
    for (int i = 0; i < notebook_->count(); ++i) {
        if (FileViewer* viewer = notebook_->ViewerAt(i)) {
            ApplyViewerColours(*viewer);
        } else if (SyntaxEditor* editor = notebook_->EditorAt(i)) {
            editor->ApplyEditorOptions(options);
            // Call tree pages are recognised by the extension in their tab text. Their font has to
            // be set again here, after the general options, or they would lose the Terminal font
            // that ShowCallTree() gave them.
            if (GetFileExtUpper(notebook_->tabText(i).toStdString()) == "TRE") useTerminalFont(*editor);
        }
    }
}

}  // namespace zul
