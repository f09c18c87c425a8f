/*
 * Puts a drop-down list above a read-only text pane and fills both from the logic object. A pick
 * in the list and a Refresh both end in Choose, which offers an index to the logic, sets the list
 * to what the logic then holds as selected, and rewrites the text only if the logic took the
 * index. At the session's start the logic goes first, because the list is refilled from its
 * sections.
 */
#include "DebugFormPeripherals.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zul {

TDebugFormPeripherals::TDebugFormPeripherals(DebugController* controller, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Peripherals"), controller, parent) {
    setObjectName(QStringLiteral("TDebugFormPeripherals"));
    showsTargetValues_ = true;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    selection_ = new QComboBox(body);
    selection_->setObjectName(QStringLiteral("prselection"));
    selection_->setEnabled(false);
    text_ = new QPlainTextEdit(body);
    text_->setObjectName(QStringLiteral("periphtext"));
    text_->setReadOnly(true);
    text_->setUndoRedoEnabled(false);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(selection_);
    layout->addWidget(text_);
    setWidget(body);
    connect(selection_, &QComboBox::activated, this, [this](int index) { Choose(index); });
    SetControlsEnabled(false);  // on from the session's start to its end
}

void TDebugFormPeripherals::ShowSelection() {
    const QSignalBlocker block(selection_);
    selection_->setCurrentIndex(logic_.Selected());
}

bool TDebugFormPeripherals::SessionStarted() {
    logic_.SessionStarted();
    {
        // Adding the first item to an empty combo box makes it current, so ShowSelection has to
        // follow the fill to restore the logic's own index.
        const QSignalBlocker block(selection_);
        selection_->clear();
        for (const auto& section : logic_.Sections()) selection_->addItem(QString::fromStdString(section.caption));
    }
    ShowSelection();
    return TDebugDockForm::SessionStarted();
}

void TDebugFormPeripherals::Choose(int index) {
    const bool chosen = logic_.Choose(index);
    // This runs even for a refused index, so the list never keeps showing an entry the logic did
    // not take.
    ShowSelection();
    if (!chosen) return;
    QString text;
    for (const std::string& line : logic_.Lines()) text += QString::fromStdString(line) + QStringLiteral("\n");
    text_->setUpdatesEnabled(false);
    text_->setPlainText(text);
    text_->setUpdatesEnabled(true);
    text_->moveCursor(QTextCursor::Start);
}

void TDebugFormPeripherals::Refresh() { Choose(logic_.Selected()); }

bool TDebugFormPeripherals::LoadSettings(IniFile& ini) {
    logic_.LoadSettings(ini);
    ShowSelection();
    return true;
}

}  // namespace zul
