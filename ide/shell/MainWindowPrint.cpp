// The main window's File > Print command: the Print File dialog for the active page.
#include "MainWindow.h"

#include "EditorPropertiesDialog.h"
#include "FileViewer.h"
#include "Messages.h"
#include "PrintTarget.h"
#include "QevNotebook.h"
#include "SyntaxEditor.h"

#include <QPageSetupDialog>
#include <QTextBlock>

namespace zul {

// Each call builds the environment anew from printSetup_, so a job sees the printer and the editor
// settings as they stand when it starts.
PrintEnvironment MainWindow::printEnvironment() const {
    PrintEnvironment environment = printSetup_;
    environment.settings = env_.settings;
    environment.presenter = env_.presenter;
    // A print job goes to the printer and paper of Printer Setup.
    if (std::shared_ptr<PrintTarget> chosen = setupPrinter_) {
        // The previous opener is copied out first, because the assignment below replaces that
        // member and the new function still has to call the old one.
        const auto open = environment.openPrinter;
        environment.openPrinter = [open, chosen] {
            std::unique_ptr<PrintTarget> target = open ? open() : PrintTarget::SystemPrinter();
            // A null target is handed on untouched, so the caller still learns that no printer
            // could be opened.
            if (target) target->takeSetupOf(*chosen);
            return target;
        };
    }
    // The functions keep the plain pointer and ask the dialog when they are called, so the dialog
    // has to outlive the environment.
    if (EditorPropertiesDialog* properties = editorProperties_) {
        environment.editorFont = [properties] { return properties->GetEditorFont(); };
        environment.colorPairs = [properties] { return properties->GetColorPairs(); };
    }
    return environment;
}

void MainWindow::Print1Click() {
    const int tabSize = editorProperties_ ? editorProperties_->GetTabSize() : editorOptions().tabSize;
    if (SyntaxEditor* editor = notebook_->ActiveEditor()) {
        PrintEditorFile(printEnvironment(), QString(), QString(), tabSize, editor, this);
    } else if (FileViewer* viewer = notebook_->ActiveViewer()) {
        ViewerText text;
        text.fileName = viewer->fileName();
        text.tabSize = tabSize;
        // The viewer counts its lines from 1, hence the inclusive upper bound.
        for (int line = 1; line <= viewer->lineCount(); ++line) text.lines << viewer->lineText(line);
        const QTextCursor cursor = viewer->textCursor();
        if (cursor.hasSelection()) {
            const QTextDocument* document = viewer->document();
            text.selection = PrintedLines{document->findBlock(cursor.selectionStart()).blockNumber() + 1,
                                          document->findBlock(cursor.selectionEnd()).blockNumber() + 1};
        }
        PrintViewerFile(printEnvironment(), text, this);
    }
}

void MainWindow::SetupPrinter1Click() {
    // The target is created on the first use and then kept, so the dialog comes up again with the
    // earlier choices and printEnvironment() can copy them into later jobs.
    if (!setupPrinter_) {
        std::unique_ptr<PrintTarget> target =
            printSetup_.openPrinter ? printSetup_.openPrinter() : PrintTarget::SystemPrinter();
        if (!target) {
            ShowErrorMessage(*env_.presenter, "No printer is installed");
            return;
        }
        setupPrinter_ = std::move(target);
    }
    // The dialog works directly on the kept printer, which is why its result needs no copying back
    // here.
    QPageSetupDialog dialog(&setupPrinter_->printer(), this);
    if (printSetup_.runDialog)
        printSetup_.runDialog(dialog);
    else
        dialog.exec();
}

}  // namespace zul
