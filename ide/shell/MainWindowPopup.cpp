// The editor pop-up menu and the recent lists of the File and Project menus.
#include "MainWindow.h"

#include "FileViewer.h"
#include "Messages.h"
#include "QevNotebook.h"
#include "SearchState.h"
#include "SyntaxEditor.h"
#include "TextSearch.h"
#include "WordAt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>

namespace zul {

// Prepares the pop-up for the current tab and caret: it sets the visibility of the items and
// stores the word and include file their handlers use. It must run before the menu is shown.
void MainWindow::PopupMenu1Popup(std::optional<QPoint> editorPoint) {
    const char* items[] = {"popup1", "popup2", "popup3", "popup4", "popup5", "popup6", "popup7", "popup8", "popup9"};
    const bool open = notebook_->count() > 0;
    for (const char* name : {"popupCut", "popupCopy", "popupPaste"}) action(QLatin1String(name))->setVisible(open);
    if (!open) {
        for (const char* name : items) action(QLatin1String(name))->setVisible(false);
        return;
    }
    SyntaxEditor* editor = notebook_->ActiveEditor();
    // Moves the caret to the clicked point, so the word looked up below is the one under the
    // mouse. An existing selection is left alone, or Cut and Copy would lose their text.
    if (editor && editorPoint && !editor->textCursor().hasSelection())
        editor->setTextCursor(editor->cursorForPosition(*editorPoint));

    const WordAtCaret atCaret = activeWordAtCaret();
    popupWord_ = atCaret.word ? atCaret.word->word : QString();
    const bool word = atCaret.word.has_value();
    // An empty caption keeps the current text, as popup9 needs.
    const auto show = [this](const char* name, bool visible, const QString& caption = {}) {
        QAction* a = action(QLatin1String(name));
        a->setVisible(visible);
        if (!caption.isEmpty()) a->setText(caption);
    };
    const QString quoted = QLatin1Char('"') + popupWord_ + QLatin1Char('"');
    show("popup1", word, QStringLiteral("Find next ") + quoted);
    show("popup2", word && hooks_.findWordInProject, QStringLiteral("Find ") + quoted + QStringLiteral(" in project"));
    show("popup3", word && hooks_.showHelpTopic, QStringLiteral("Help on ") + quoted);

    // Depends on the whole line, not on the word, so popup4 can appear when the caret is on no
    // word.
    const std::optional<QString> include = IncludeFileOf(atCaret.lineText);
    popupIncludeFile_ = include.value_or(QString());
    show("popup4", include.has_value(), QStringLiteral("Open \"") + popupIncludeFile_ + QLatin1Char('"'));

    show("popup5", true, QStringLiteral("Find next } or )"));
    show("popup6", bool(hooks_.showDataSheet), QStringLiteral("Data Sheet"));
    show("popup7", true, QStringLiteral("Make file project"));
    show("popup8", true, QStringLiteral("Close"));
    show("popup9", bool(hooks_.compile));
}

void MainWindow::popupFindNext() {
    search_.setLastFind();
    QAbstractScrollArea* box = activeTextBox();
    if (!box) return;
    // The search starts one character after the caret.
    if (SyntaxEditor* editor = notebook_->ActiveEditor()) {
        // Without the step forward, a caret at the start of the word would find that same
        // occurrence again.
        TextCursor caret = editor->textCursor();
        caret.clearSelection();
        caret.movePosition(TextCursor::NextCharacter);
        editor->setTextCursor(caret);
    } else if (FileViewer* viewer = notebook_->ActiveViewer()) {
        QTextCursor caret = viewer->textCursor();
        caret.clearSelection();
        caret.movePosition(QTextCursor::NextCharacter);
        viewer->setTextCursor(caret);
    }
    const bool found = searchActive(popupWord_, kSearchFind);
    // Focus returns to the text before any not-found message appears.
    box->setFocus();
    if (!found) showNotFound();
}

// --- Recent lists -----------------------------------------------------------------------------------------------

void MainWindow::FindReopenItems() {
    // Run this after createMenus. Until it has set the two pointers, AddRecentFile and
    // AddRecentProject do nothing.
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu()) continue;
        for (QAction* entry : top->menu()->actions()) {
            if (!entry->menu() || !entry->text().contains(QLatin1String("Reopen"))) continue;
            if (top->text().contains(QLatin1String("File")))
                fileReopen_ = entry->menu();
            else
                projectReopen_ = entry->menu();
        }
    }
}

void MainWindow::refreshRecentMenu(QMenu* menu, const RecentList& list, const char* actionPrefix) {
    if (!menu) return;
    // Clearing does not delete the pooled actions, because the window owns them.
    menu->clear();
    const std::vector<std::string> captions = list.menuCaptions();
    for (size_t i = 0; i < captions.size(); ++i) {
        // Caption i goes to pooled action i, so "MRUFile" and 0 give MRUFile0. The list must not
        // yield more captions than the RecentList::kCapacity actions created.
        QAction* a = action(QLatin1String(actionPrefix) + QString::number(i));
        a->setText(QString::fromStdString(captions[i]));
        menu->addAction(a);
    }
}

void MainWindow::AddRecentFile(const QString& name) {
    // Without the submenu the name is not recorded either, since the return comes before the add.
    if (!fileReopen_) return;
    recentFiles_.add(name.toStdString());
    refreshRecentMenu(fileReopen_, recentFiles_, "MRUFile");
}

void MainWindow::AddRecentProject(const QString& name) {
    if (!projectReopen_) return;
    recentProjects_.add(name.toStdString());
    // The whole menu is rebuilt, as one new name can shift the others.
    refreshRecentMenu(projectReopen_, recentProjects_, "MRUProj");
}

}  // namespace zul
