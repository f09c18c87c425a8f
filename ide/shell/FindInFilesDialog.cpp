/*
 * Builds one dialog that serves two kinds of search and tells them apart by whether the scope box
 * is shown. The entry points set the boxes and the text; FindAllBtnClick then either runs a
 * FileSearch over the project, a folder or the include folders, or asks the main window for the
 * matches on the active page. Both ways fill the same results list, and the first row is then
 * followed to its source. The dialog is reused, so ShowFindInFiles and ShowFindInFile each set
 * again what the other changed.
 */
#include "FindInFilesDialog.h"

#include "FileSearch.h"
#include "FindResultsList.h"
#include "MainWindow.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "OutputWindow.h"
#include "ProjectCommands.h"
#include "ProjectFiles.h"
#include "QevNotebook.h"
#include "SyntaxEditor.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// Each button's id is its position in items, which ties checkedId to the Scope values and to the
// direction arithmetic, so the order of the captions matters. The group comes back through the
// reference and is owned by the box.
QGroupBox* radioGroup(const QString& title, const QStringList& items, QButtonGroup*& group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

void error(MessagePresenter& presenter, const std::string& text) {
    presenter.show(text, "Error", MessageKind::Error, ButtonSet::Ok);
}

}  // namespace

// The hooks set at the end capture this dialog, so they may be called only while it exists.
FindInFilesDialog::FindInFilesDialog(MainWindow& main, ProjectCommands& projects, MessagePresenter& presenter)
    : QDialog(&main), main_(main), projects_(projects), presenter_(presenter) {
    setObjectName(QStringLiteral("fqevfif"));
    auto* grid = grid_ = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Text to find:"), this), 0, 0);
    key_ = new QComboBox(this);
    key_->setObjectName(QStringLiteral("key"));
    key_->setEditable(true);
    // Enter must not add the typed text to the list by itself, since updateHistory decides the
    // entries and their order.
    key_->setInsertPolicy(QComboBox::NoInsert);
    key_->setMinimumWidth(240);
    grid->addWidget(key_, 0, 1);
    ignoreCase_ = new QCheckBox(QStringLiteral("Ignore Case"), this);
    ignoreCase_->setObjectName(QStringLiteral("ignorecase"));
    ignoreCase_->setChecked(true);
    grid->addWidget(ignoreCase_, 1, 0);
    searchInBox_ = radioGroup(
        QStringLiteral("Search all files in"),
        {QStringLiteral("Project"), QStringLiteral("Given directory"), QStringLiteral("Include directories")},
        searchIn_, this);
    searchInBox_->setObjectName(QStringLiteral("searchin"));
    searchIn_->button(kProject)->setChecked(true);
    searchDirBox_ = radioGroup(QStringLiteral("Direction from cursor"),
                               {QStringLiteral("Backward"), QStringLiteral("Entire File"), QStringLiteral("Forward")},
                               searchDir_, this);
    searchDirBox_->setObjectName(QStringLiteral("searchdir"));
    // Id 2 is Forward. The searches take checkedId() - 1, so Backward, Entire File and Forward
    // become -1, 0 and 1.
    searchDir_->button(2)->setChecked(true);
    grid->addWidget(searchInBox_, 2, 0, 1, 2);
    grid->addWidget(searchDirBox_, 3, 0, 1, 2);
    directoryBox_ = new QGroupBox(QStringLiteral("Given Directory Options"), this);
    auto* directoryGrid = new QGridLayout(directoryBox_);
    directoryGrid->addWidget(new QLabel(QStringLiteral("Mask:"), directoryBox_), 0, 0);
    theDirectory_ = new QLineEdit(QDir::homePath() + QLatin1Char('/'), directoryBox_);
    theDirectory_->setObjectName(QStringLiteral("thedirectory"));
    directoryGrid->addWidget(theDirectory_, 0, 1);
    auto* dirbut = new QPushButton(QStringLiteral("..."), directoryBox_);
    dirbut->setObjectName(QStringLiteral("dirbut"));
    // An auto-default button takes over Enter while it has the focus; this one leaves Enter to the
    // search buttons.
    dirbut->setAutoDefault(false);
    directoryGrid->addWidget(dirbut, 0, 2);
    includeSubdirs_ = new QCheckBox(QStringLiteral("Include subdirectories"), directoryBox_);
    includeSubdirs_->setObjectName(QStringLiteral("IncludeSubdirChk"));
    directoryGrid->addWidget(includeSubdirs_, 1, 0, 1, 3);
    grid->addWidget(directoryBox_, 4, 0, 1, 2);
    findBtn_ = new QPushButton(QStringLiteral("Find"), this);
    findBtn_->setObjectName(QStringLiteral("FindBtn"));
    findBtn_->setDefault(true);
    findAllBtn_ = new QPushButton(QStringLiteral("Find All"), this);
    findAllBtn_->setObjectName(QStringLiteral("FindAllBtn"));
    grid->addWidget(findBtn_, 0, 2);
    grid->addWidget(findAllBtn_, 1, 2);
    // Row 5 is empty and takes up any spare height, which keeps the rows above it together.
    grid->setRowStretch(5, 1);

    fillHistory();
    connect(searchIn_, &QButtonGroup::idClicked, this, [this] { applyHeightRule(); });
    connect(dirbut, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder"), theDirectory_->text());
        // A cancelled chooser gives an empty string, and the folder typed before is then kept.
        if (!folder.isEmpty()) theDirectory_->setText(folder);
    });
    connect(findBtn_, &QPushButton::clicked, this, &FindInFilesDialog::FindBtnClick);
    connect(findAllBtn_, &QPushButton::clicked, this, &FindInFilesDialog::FindAllBtnClick);

    main.hooks().showFindInFile = [this](const QString& word) { ShowFindInFile(word); };
    main.hooks().findWordInProject = [this](const QString& word) { FindWordInProject(word); };
    auto* action = new QAction(QStringLiteral("&Find text in project"), &main);
    action->setObjectName(QStringLiteral("Findtextinproject1"));
    connect(action, &QAction::triggered, this, [this] {
        // Has to come before the dialog is shown, because exec does not return until it closes.
        main_.SaveAll1Click();
        ShowFindInFiles();
    });
    main.registerAction(action);
    // Without a Project menu the action stays registered but is put in no menu here.
    if (QMenu* project = main.menuNamed(QStringLiteral("Project"))) project->addAction(action);
    applyHeightRule();
}

// isVisibleTo tells whether the box would show once the dialog does, so the rule also works before
// exec, when isVisible is still false for the children. A hidden scope box hides the folder
// options too, whatever scope is checked.
void FindInFilesDialog::applyHeightRule() {
    directoryBox_->setVisible(searchInBox_->isVisibleTo(this) && searchIn_->checkedId() == kGivenDirectory);
    adjustSize();
}

// Sets the dialog up for many files and runs it modally. The text starts empty, while the checked
// scope and the case setting stay as they were.
void FindInFilesDialog::ShowFindInFiles() {
    setWindowTitle(QStringLiteral("Find in files"));
    fillHistory();
    key_->setEditText(QString());
    searchInBox_->show();
    searchDirBox_->hide();
    findBtn_->hide();
    grid_->addWidget(findAllBtn_, 0, 2);  // in the Find button's place
    findAllBtn_->setDefault(true);        // Enter in the text box runs it
    applyHeightRule();
    key_->setFocus();
    exec();
}

// Sets the dialog up for the active page, with the given text proposed, and runs it modally. The
// scope goes back to Project although its box is hidden, so a later search of many files starts
// from there.
void FindInFilesDialog::ShowFindInFile(const QString& text) {
    setWindowTitle(QStringLiteral("Find"));
    fillHistory();
    key_->setEditText(text);
    searchIn_->button(kProject)->setChecked(true);
    findBtn_->show();
    findBtn_->setDefault(true);
    findAllBtn_->setDefault(false);
    // A widget already in the grid is taken out of its old cell first, so this moves Find All back
    // below Find.
    grid_->addWidget(findAllBtn_, 1, 2);
    // Hiding this box is what sends FindAllBtnClick to the active page instead of to files.
    searchInBox_->hide();
    searchDirBox_->show();
    applyHeightRule();
    key_->setFocus();
    // With the text selected, the first key typed replaces it, while Enter searches for it as it
    // stands.
    key_->lineEdit()->selectAll();
    exec();
}

// Searches without opening the dialog. Showing the scope box is enough for isVisibleTo to hold
// even when the dialog is hidden, so FindAllBtnClick takes the branch for files with the project
// as scope.
void FindInFilesDialog::FindWordInProject(const QString& word) {
    key_->setEditText(word);
    ignoreCase_->setChecked(true);
    searchIn_->button(kProject)->setChecked(true);
    searchInBox_->show();
    searchDirBox_->show();
    FindAllBtnClick();
}

// Clearing an editable combo box also empties its text, and the first item added to an empty one
// becomes current, so the typed text is saved before and put back after.
void FindInFilesDialog::fillHistory() {
    const QString text = key_->currentText();
    key_->clear();
    for (const std::string& entry : main_.findHistory()) key_->addItem(QString::fromStdString(entry));
    key_->setEditText(text);
}

// Changes the main window's own list in place, then rebuilds the drop-down from it; the typed text
// survives through fillHistory.
void FindInFilesDialog::updateHistory() {
    UpdateFindHistory(main_.findHistory(), key_->currentText().toStdString());
    fillHistory();
}

// The history is updated even when nothing matches. The box asks whether to ignore case and
// FindText takes the reverse, hence the negation.
void FindInFilesDialog::FindBtnClick() {
    updateHistory();
    if (main_.FindText(key_->currentText(), !ignoreCase_->isChecked(), searchDir_->checkedId() - 1)) {
        accept();
        return;
    }
    presenter_.show("String not found.", "Warning", MessageKind::Warning, ButtonSet::Ok);
}

// When there is no project file list nothing is searched, and the caller ends with no results.
void FindInFilesDialog::searchProject(FileSearch& search) {
    if (const auto files = projects_.projectFileList())
        for (const std::string& file : *files) search.SearchFile(QString::fromStdString(file));
}

// A missing folder is reported at once and does not stop the caller, so the remaining include
// folders are still searched.
void FindInFilesDialog::searchDirectory(FileSearch& search, const QString& folder, bool subfolders) {
    if (!search.SearchDirectory(folder, subfolders)) error(presenter_, "Directory not found: " + folder.toStdString());
}

void FindInFilesDialog::FindAllBtnClick() {
    // Override cursors are stacked, so a return added between here and restoreOverrideCursor would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FindResultsList* list = main_.outputForm()->findList();
    list->ClearResults();
    // Must come before the text is read below only in the sense that both use the edit line, which
    // the rebuild of the list leaves unchanged.
    updateHistory();
    const QString text = key_->currentText();
    const bool ignoreCase = ignoreCase_->isChecked();
    int found = 0;
    if (searchInBox_->isVisibleTo(this)) {
        QevNotebook* notebook = main_.notebook();
        // Files open in an editor are searched as the editor shows them.
        FileSearch search(text, ignoreCase, [notebook](const QString& path) -> std::optional<QString> {
            // Stays empty when no editor shows the file. If several pages show it, the last one's
            // text is used.
            std::optional<QString> text;
            for (int i = 0; i < notebook->count(); ++i)
                if (const SyntaxEditor* editor = notebook->EditorAt(i);
                    editor && SameFile(notebook->FileNameAt(i).toStdString(), path.toStdString()))
                    text = editor->toPlainText();
            return text;
        });
        switch (searchIn_->checkedId()) {
        case kProject:
            searchProject(search);
            break;
        case kGivenDirectory:
            searchDirectory(search, theDirectory_->text(), includeSubdirs_->isChecked());
            break;
        // Stands for kIncludeDirectories. Subfolders are searched here whatever the check box
        // says, as that box belongs to the given directory.
        default:
            for (const std::string& folder : SplitIncludeEntries(main_.state().includeList))
                searchDirectory(search, QString::fromStdString(folder), true);
        }
        for (const FileSearchResult& result : search.results()) list->AddResult(result.text, result.file);
        found = int(search.results().size());
        if (!search.unreadableFiles().isEmpty())
            error(presenter_,
                  "These files could not be read:\n" + search.unreadableFiles().join(QLatin1Char('\n')).toStdString());
    } else {
        // Ids 0 to 2 become -1 to 1 as in FindBtnClick, and each match is stored under the active
        // page's file name.
        for (const FindAllEntry& entry : main_.FindAllInFile(text, !ignoreCase, searchDir_->checkedId() - 1))
            list->AddResult(entry.text, main_.notebook()->ActiveFileName());
        found = list->ResultCount();
    }
    // Restored before the closing message can wait for the user.
    QApplication::restoreOverrideCursor();
    if (found == 0) {
        presenter_.show("String not found.", "Warning", MessageKind::Warning, ButtonSet::Ok);
    } else {
        // GotoResult follows the current row, so the first one is chosen beforehand.
        list->setCurrentRow(0);
        main_.ShowDockableForm(main_.outputWindow());
        main_.outputForm()->SelectTab(OutputWindow::kFindTab);
        list->GotoResult();
    }
    // Nothing found: the dialog stays, so the text can be changed and searched for again.
    if (isVisible() && found > 0) accept();
}

}  // namespace zul
