/*
 * Lists compiler messages as plain text rows and takes the user from a row to its source position
 * or its help. Nothing is parsed when a row is added; the text is read again when the row is used.
 * Opening files, showing positions and showing help go through the navigator's callbacks, each
 * tested before it is called.
 */
#include "ErrorList.h"

#include "OutputLines.h"

#include <QCoreApplication>
#include <QMenu>

namespace zul {

ErrorList::ErrorList(const OutputNavigator& navigator, QWidget* parent) : QListWidget(parent), navigator_(navigator) {
    setObjectName(QStringLiteral("ErrorList"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenuErrorList"));
    QAction* find = popup_->addAction(QStringLiteral("Find Source Line"));
    find->setObjectName(QStringLiteral("findsourceline1"));
    connect(find, &QAction::triggered, this, [this] {
        // Without this check, GotoMessage would select the first row when none is current.
        if (currentRow() >= 0) GotoMessage();
    });
    QAction* help = popup_->addAction(QStringLiteral("Help on this message"));
    help->setObjectName(QStringLiteral("Helponthismessage1"));
    connect(help, &QAction::triggered, this, &ErrorList::Helponthismessage1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(viewport()->mapToGlobal(at)); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { GotoMessage(); });
}

void ErrorList::AddMessage(const QString& line) { addItem(line); }

// The remembered first error goes with the rows, so its columns can't be applied to a later list.
void ErrorList::ClearMessages() {
    clear();
    firstError_.reset();
}

void ErrorList::setFirstError(const SourcePosition& position) { firstError_ = position; }

void ErrorList::GotoMessage() {
    if (count() == 0) return;
    if (currentRow() < 0) setCurrentRow(0);
    auto position = ErrorLinePosition(currentItem()->text());
    if (!position) return;
    // The forms without columns: the first error's columns are known from the compile.
    if (position->firstColumn < 0 && firstError_ && firstError_->file == position->file &&
        firstError_->line == position->line) {
        position->firstColumn = firstError_->firstColumn;
        position->lastColumn = firstError_->lastColumn;
    }
    // A missing callback counts as a failed open: page stays -1 and no position is shown.
    const int page = navigator_.openFile ? navigator_.openFile(position->file) : -1;
    if (page >= 0 && navigator_.showSourcePosition)
        navigator_.showSourcePosition(page, position->line, position->firstColumn, position->lastColumn,
                                      ColumnCount::Compiler, ErrorMessageName(position->message));
    QCoreApplication::processEvents();
}

void ErrorList::Helponthismessage1Click() {
    if (currentRow() < 0) return;
    if (const auto number = MessageHelpNumber(currentItem()->text()); number && navigator_.showMessageHelp)
        navigator_.showMessageHelp(*number);
}

}  // namespace zul
