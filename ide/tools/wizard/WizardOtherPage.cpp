/*
 * Builds the page's widgets in the constructor and keeps them in step with the wizard model's
 * `other` choices in both directions. A user's change is written straight into the model; a change
 * to a CCP control then runs update_other_page(), which computes a view from the model and sets
 * the controls and the visible boxes from it. The show... methods copy model values into widgets
 * with signals blocked, so that showing a value does not count as a user's change. The constructor
 * shows no model values itself, so update_other_page() has to run before the page reflects the
 * model.
 */
#include "WizardOtherPage.h"

#include "EnterNumber.h"
#include "WizardPageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zul {

namespace {

// A titled group holding one control.
QGroupBox* titled(const char* title, QWidget* control) {
    auto* group = new QGroupBox(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(group);
    // Adding the control makes the group its parent, so whoever takes the group owns both.
    layout->addWidget(control);
    return group;
}

}  // namespace

// The connections made here hold references to fields of model_, so the model must outlive the
// page and keep its `other` member in place.
OtherPage::OtherPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // The click handler reads this member at the time of the click, so a function assigned after
    // construction replaces the prompt.
    enterNumber = [this](const QString& prompt) { return EnterNumber(prompt, this); };
    OtherChoices& c = model_.other;
    unit_ = named(new QComboBox, "ccpx");
    mode_ = comboList("ccp1mode", kCcpModes);
    edge_ = comboList("ccp1edge", kCcpEdges);
    input_ = comboList("ccp1input", kCcpInputs);
    match_ = comboList("ccp1match", kCcpMatches);
    pwm_ = named(new QListWidget, "ccp1pwm");
    more_ = named(new QPushButton(QStringLiteral("More Options")), "ccp1new");
    ccpBox_ = named(new QGroupBox(QStringLiteral("CCPX Settings")), "ccp1box");
    edgeBox_ = titled("Edge", edge_);
    inputBox_ = titled("Input", input_);
    matchBox_ = titled("On Match", match_);
    pwmBox_ = new QGroupBox(QStringLiteral("Options"));
    auto* pwmLayout = new QVBoxLayout(pwmBox_);
    pwmLayout->addWidget(pwm_);
    pwmLayout->addWidget(more_, 0, Qt::AlignLeft);
    auto* modes = new QHBoxLayout;
    modes->addWidget(titled("Mode", mode_));
    modes->addWidget(edgeBox_);
    modes->addWidget(inputBox_);
    modes->addWidget(matchBox_);
    modes->addStretch();
    auto* ccpLayout = new QVBoxLayout(ccpBox_);
    ccpLayout->addLayout(modes);
    ccpLayout->addWidget(pwmBox_);
    static const char* const kExplanations[] = {"ccp1l1", "ccp1l2", "ccp1l3"};
    // The labels stay empty here; update_other_page() fills them from the three explanation texts
    // of the view.
    for (size_t i = 0; i < 3; ++i) ccpLayout->addWidget(explanation_[i] = named(new QLabel, kExplanations[i]));
    ccpLayout->addStretch();
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("CCPX")));
    unitRow->addWidget(unit_);
    unitRow->addStretch();

    comparator_ = named(new QGroupBox(QStringLiteral("Comparator")), "compa");
    auto* comparatorGrid = new QGridLayout(comparator_);
    static const char* const kLabelNames[] = {"c1x", "c1y", "c1z", "c2x", "c2y", "c2z"};
    static const char* const kRowCaptions[] = {"+", "-", "Out"};
    for (int side = 0; side < 2; ++side) {
        comparatorGrid->addWidget(new QLabel(side == 0 ? QStringLiteral("C1") : QStringLiteral("C2")), 0, side + 1);
        for (int row = 0; row < 3; ++row) {
            if (side == 0) comparatorGrid->addWidget(new QLabel(QString::fromUtf8(kRowCaptions[row])), row + 1, 0);
            // The labels run down C1 and then C2, the order in which showComparator() reads a
            // mode's labels. For C2 and "-" this gives 1 * 3 + 1 = 4, the label "c2y", placed in
            // grid row 2, column 2.
            const size_t i = static_cast<size_t>(side * 3 + row);
            comparatorGrid->addWidget(comparatorLabels_[i] = named(new QLabel, kLabelNames[i]), row + 1, side + 1);
        }
    }
    spin_ = named(new QSpinBox, "np_spin");
    spin_->setRange(0, 9);
    // Stepping up from 9 goes on to 0 and stepping down from 0 to 9, so the modes can be cycled
    // through.
    spin_->setWrapping(true);
    comparatorGrid->addWidget(new QLabel(QStringLiteral("Mode")), 4, 0);
    comparatorGrid->addWidget(spin_, 4, 1);

    vrefBox_ = named(new QGroupBox(QStringLiteral("Vref")), "vref");
    // A button group is no widget and gets no parent from a layout, so it is given the page as its
    // owner.
    vref_ = new QButtonGroup(this);
    auto* vrefGrid = new QGridLayout(vrefBox_);
    vrefGrid->setVerticalSpacing(0);
    for (size_t i = 0; i < kVrefItems.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kVrefItems[i]));
        radio->setObjectName(QStringLiteral("vref_%1").arg(i));
        // The button's id is its index in kVrefItems. That id is what a click stores in the model
        // and what showPart() looks the button up by.
        vref_->addButton(radio, static_cast<int>(i));
        // "Off" above the high range (first column) and the low range (second column).
        const int column = i == 0 ? 0 : (i <= 16 ? 0 : 1);
        // Items 1 to 16 take rows 1 to 16. Item 17 gives (17 - 1) % 16 + 1 = 1 and so starts the
        // second column beside item 1.
        const int row = i == 0 ? 0 : static_cast<int>((i - 1) % 16) + 1;
        vrefGrid->addWidget(radio, row, column);
    }
    vrefToRa2_ = named(new QCheckBox(QStringLiteral("Vref --> RA2")), "vrefra2");

    auto* side = new QVBoxLayout;
    side->addWidget(comparator_);
    side->addWidget(vrefToRa2_);
    side->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(unitRow);
    left->addWidget(ccpBox_, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(side, 1);
    columns->addWidget(vrefBox_);
    auto* outer = new QGroupBox(QStringLiteral("Other"));
    // The widgets placed in the nested layouts get their parent here, when the outermost layout is
    // set on a widget.
    outer->setLayout(columns);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);

    const auto refresh = [this] { update_other_page(); };
    // The signals are connected after the lists are filled: the first item added moves a combo box
    // from index -1 to 0 and emits currentIndexChanged, which would overwrite the model's choice
    // with 0.
    store(this, unit_, &QComboBox::currentIndexChanged, c.ccp, refresh);
    store(this, mode_, &QComboBox::currentIndexChanged, c.ccpMode, refresh);
    store(this, edge_, &QComboBox::currentIndexChanged, c.ccpEdge, refresh);
    store(this, input_, &QComboBox::currentIndexChanged, c.ccpInput, refresh);
    store(this, match_, &QComboBox::currentIndexChanged, c.ccpMatch, refresh);
    // itemClicked comes from the user's clicks and not from setCurrentRow(), so showing the list
    // does not choose an option again.
    connect(pwm_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChoosePwmOption(model_.other, model_.timers, pwm_->row(item)); });
    connect(more_, &QPushButton::clicked, this, [this] {
        FillPwmOptions(model_.other, static_cast<long>(enterNumber(QStringLiteral("Frequency in HZ:"))), model_.clock);
        showPwmOptions();
    });
    // Just the comparator part is shown again, as the mode changes nothing but the six labels.
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        model_.other.comparatorMode = value;
        showComparator();
    });
    // No refresh is passed here or for the check box: the clicked control already shows the new
    // value.
    store(this, vref_, &QButtonGroup::idClicked, c.vref);
    store(this, vrefToRa2_, &QCheckBox::toggled, c.vrefToRa2);
}

void OtherPage::showPwmOptions() {
    // Clearing and refilling the list moves its current row; the blocker keeps those steps from
    // being reported.
    const QSignalBlocker quiet(pwm_);
    pwm_->clear();
    for (const std::string& option : model_.other.pwmOptions) pwm_->addItem(QString::fromStdString(option));
    // The rows follow pwmOptions, so the Timer 2 divisor choice serves directly as the row number.
    pwm_->setCurrentRow(model_.timers.t2Divisor);
}

void OtherPage::showComparator() {
    // The clamp keeps the table index within 0 to 9 even when the model holds another number; a
    // stored 12 shows the labels of mode 9.
    const ComparatorMode& mode = kComparatorModes[static_cast<size_t>(std::clamp(model_.other.comparatorMode, 0, 9))];
    for (size_t i = 0; i < 6; ++i) comparatorLabels_[i]->setText(QString::fromUtf8(mode.labels[i]));
    // Without the blocker a changed value would run the spin box's handler, which calls this
    // method again.
    const QSignalBlocker quiet(spin_);
    spin_->setValue(model_.other.comparatorMode);
}

void OtherPage::showPart() {
    // clear() and the first addItem() change the current index. Unblocked, they would store -1 and
    // then 0 in model_.other.ccp before it is read below, and each would start another refresh.
    const QSignalBlocker quiet(unit_);
    unit_->clear();
    for (const std::string& unit : model_.ccpList) unit_->addItem(QString::fromStdString(unit));
    unit_->setCurrentIndex(model_.other.ccp);
    ccpBox_->setEnabled(model_.ccpEnabled);
    unit_->setEnabled(model_.ccpEnabled);
    comparator_->setEnabled(model_.comparatorEnabled);
    vrefBox_->setEnabled(model_.vrefEnabled);
    vrefToRa2_->setEnabled(model_.vrefEnabled);
    showComparator();
    const QSignalBlocker quietVref(vref_), quietRa2(vrefToRa2_);
    // An id without a button gives nullptr, and the selection then stays as it was.
    if (QAbstractButton* item = vref_->button(model_.other.vref)) item->setChecked(true);
    vrefToRa2_->setChecked(model_.other.vrefToRa2);
}

void OtherPage::update_other_page() {
    OtherChoices& c = model_.other;
    // The record goes in as a pointer, null while the model holds none.
    const OtherView view = UpdateOtherPage(c, model_.timers, model_.clock, model_.record ? &*model_.record : nullptr);
    showPart();
    {
        // Each of these signals stores a value and calls this method again, so all four stay
        // blocked until every index is set.
        const QSignalBlocker q1(mode_), q2(edge_), q3(input_), q4(match_);
        mode_->setCurrentIndex(c.ccpMode);
        edge_->setCurrentIndex(c.ccpEdge);
        input_->setCurrentIndex(c.ccpInput);
        match_->setCurrentIndex(c.ccpMatch);
    }
    edgeBox_->setVisible(view.edgeAndInput);
    inputBox_->setVisible(view.edgeAndInput);
    matchBox_->setVisible(view.match);
    pwmBox_->setVisible(view.pwm);
    for (size_t i = 0; i < 3; ++i) explanation_[i]->setText(QString::fromStdString(view.explanation[i]));
    // The option list is refilled just when its box is shown; while hidden it may hold older
    // options.
    if (view.pwm) showPwmOptions();
}

}  // namespace zul
