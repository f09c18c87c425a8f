/*
 * Shows a hex grid or a message in its place, as DataEeLogic decides through OnHasEeprom. The grid
 * asks the logic for its shape, addresses and bytes through callbacks and hands edits back the
 * same way, while the logic calls OnRepaint to have the grid rebuilt. The Auto Read setting lives
 * in both the check box and the logic and is copied on each toggle, load and save.
 */
#include "DebugFormDataEE.h"

#include "DataEeLogic.h"
#include "DebugFormRAM.h"
#include "IniFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

// The logic keeps callbacks that hold this window, so it must not call them once the window is
// gone.
TDebugFormDataEE::TDebugFormDataEE(DebugController* controller, DataEeLogic& logic, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Data EE"), controller, parent), logic_(logic) {
    setObjectName(QStringLiteral("TDebugFormDataEE"));
    showsTargetValues_ = true;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    panel_ = new QWidget(body);
    panel_->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(panel_);
    bar->setContentsMargins(0, 0, 0, 0);
    refresh_ = new QToolButton(panel_);
    refresh_->setText(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("RzToolbarButton1"));
    autoRead_ = new QCheckBox(QStringLiteral("Auto Read"), panel_);
    autoRead_->setObjectName(QStringLiteral("CheckBoxAutoRead"));
    autoRead_->setChecked(true);
    bar->addWidget(refresh_);
    bar->addWidget(autoRead_);
    bar->addStretch();
    layout->addWidget(panel_);
    table_ = new HexGridTable(body);
    table_->setObjectName(QStringLiteral("eetable"));
    table_->columns = [this] { return logic_.shape.columns; };
    // RowCount is one more than the number of data rows: 17 gives 16. The headings have their own
    // callback.
    table_->dataRows = [this] { return logic_.RowCount() - 1; };
    table_->headings = [this] { return logic_.shape.Headings(); };
    table_->addressText = [this](int row) { return logic_.AddressText(row); };
    table_->visible = [](int) { return true; };
    table_->value = [this](int a) { return logic_.Value(a); };
    table_->changed = [this](int a) { return logic_.CellChanged(a); };
    // The last row may be only partly used. With 100 bytes in 16 columns, the seventh row holds
    // bytes 96 to 99 and its other 12 cells refuse edits.
    table_->canEdit = [this](int a) { return logic_.CanEdit() && a < logic_.Size(); };
    table_->edit = [this](int a, uint8_t v) { logic_.EditByte(a, v); };
    layout->addWidget(table_);
    memo_ = new QTextEdit(body);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setPlainText(QStringLiteral("\n\n") + QString::fromLatin1(DataEeLogic::kNoEeprom));
    // Alignment belongs to the paragraphs, so it is merged over the whole document, after
    // setPlainText has created them.
    QTextCursor all(memo_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    layout->addWidget(memo_);
    setWidget(body);
    logic_.OnRepaint = [this] { table_->Rebuild(); };
    logic_.OnHasEeprom = [this](bool on) { ShowGrid(on); };
    connect(refresh_, &QToolButton::clicked, this, [this] { logic_.ReadEeprom(true); });
    connect(autoRead_, &QCheckBox::toggled, this, [this](bool on) { logic_.autoRead = on; });
    // Has to follow the setting of the callbacks, so that anything the logic reports for an empty
    // EEPROM reaches the widgets.
    logic_.SetSize(0);
    SetControlsEnabled(false);  // on from the session's start to its end
}

// The grid and the message are never both switched on, and the toolbar goes with the grid.
void TDebugFormDataEE::ShowGrid(bool on) {
    panel_->setVisible(on);
    table_->setVisible(on);
    memo_->setVisible(!on);
}

void TDebugFormDataEE::Refresh() { logic_.Refresh(); }

// The base class prepares the window before the logic starts its session; the answer is the base's
// alone.
bool TDebugFormDataEE::SessionStarted() {
    const bool answer = TDebugDockForm::SessionStarted();
    logic_.SessionStarted();
    return answer;
}

// The logic reads the setting first and the check box follows it. The toggled signal this may
// raise only writes the same value back.
bool TDebugFormDataEE::LoadSettings(IniFile& ini) {
    logic_.LoadSettings(ini);
    autoRead_->setChecked(logic_.autoRead);
    return true;
}

bool TDebugFormDataEE::SaveSettings(IniFile& ini) {
    logic_.autoRead = autoRead_->isChecked();
    logic_.SaveSettings(ini);
    return true;
}

// The table is rebuilt only when the logic reports that the new width calls for it, which spares a
// rebuild on every small step of a resize.
void TDebugFormDataEE::resizeEvent(QResizeEvent* event) {
    TDebugDockForm::resizeEvent(event);
    if (logic_.shape.Resize(event->size().width())) table_->Rebuild();
}

std::vector<std::string> TDebugFormDataEE::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
