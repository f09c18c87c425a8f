/*
 * Builds the widgets of the two timer pages and keeps them in step with the shared WizardModel. A
 * user's change is stored in the model; where other controls or texts depend on it, the page's
 * update method then has the matching Update function work out a view and writes model and view
 * back into the widgets. The constructors only build and connect, so an update call has to follow
 * before the times and selections appear. Both pages keep a reference to the model, which must
 * outlive them.
 */
#include "WizardTimersPage.h"

#include "GroupedNumberEdit.h"
#include "WizardPageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace zul {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Radio buttons numbered 0.. in a group; the buttons are placed by the caller.
QButtonGroup* radios(QObject* owner, std::initializer_list<const char*> names, std::vector<QRadioButton*>& buttons) {
    // The group is a child of the owner and is deleted with it. It is no widget, so it only ties
    // the buttons together, while a layout decides where they appear.
    auto* group = new QButtonGroup(owner);
    // Lets a caller reuse one vector for several groups; the ids of each group start at 0 again.
    buttons.clear();
    for (const char* name : names) {
        auto* radio = named(new QRadioButton, name);
        // The id is given explicitly because the model stores it and the divisor tables are
        // indexed by it. Without it Qt would assign negative ids.
        group->addButton(radio, static_cast<int>(buttons.size()));
        buttons.push_back(radio);
    }
    return group;
}

// Selects a button without any signal from the group, for use while a page is refreshed. An id
// that has no button leaves the selection as it was.
void check(QButtonGroup* group, int id) {
    const QSignalBlocker quiet(group);
    if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

QSpinBox* spin(const char* name, int low, int high) {
    auto* box = named(new QSpinBox, name);
    box->setRange(low, high);
    return box;
}

// The Timer 2 / Timer 4 group: enable box, the three divisors, period and postscale with their times.
QGroupBox* periodTimerGroup(const char* title, const char* box, const char* resolution,
                            std::initializer_list<const char*> divisors, const char* period, const char* periodTime,
                            const char* postscale, const char* postscaleTime, QObject* owner, QCheckBox*& enabled,
                            QGroupBox*& resolutionBox, QButtonGroup*& divisorGroup, QSpinBox*& p, QSpinBox*& i,
                            QLabel*& pTime, QLabel*& iTime) {
    // The widgets are handed back through the reference parameters, so that the page can connect
    // them and fill them later. The three divisor buttons get no text here; the page's refresh
    // writes their captions.
    auto* group = new QGroupBox(QString::fromUtf8(title));
    enabled = named(new QCheckBox(QStringLiteral("Enabled")), box);
    resolutionBox = named(new QGroupBox(QStringLiteral("Resolution")), resolution);
    std::vector<QRadioButton*> buttons;
    divisorGroup = radios(owner, divisors, buttons);
    auto* resolutionLayout = new QVBoxLayout(resolutionBox);
    for (QRadioButton* b : buttons) resolutionLayout->addWidget(b);
    p = spin(period, 0, 255);
    // The lower limit 1 moves the new box from 0 to 1 at once. The page connects its signals only
    // after this function returns, so that jump is not stored in the model.
    i = spin(postscale, 1, 16);
    pTime = named(new QLabel, periodTime);
    iTime = named(new QLabel, postscaleTime);
    // Created without a parent; the grid and its widgets get theirs when the layout is added to
    // the group's layout below.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Overflow Period:")), 0, 0);
    grid->addWidget(p, 0, 1);
    grid->addWidget(pTime, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Interrupt Period:")), 1, 0);
    grid->addWidget(i, 1, 1);
    grid->addWidget(iTime, 1, 2);
    grid->setColumnMinimumWidth(2, 70);
    auto* layout = new QVBoxLayout(group);
    // Stands beside the resolution box, not in it: the refresh disables that box while the timer
    // is off, and this check box must stay usable to turn the timer on again.
    layout->addWidget(enabled);
    layout->addWidget(resolutionBox);
    layout->addLayout(grid);
    layout->addStretch();
    return group;
}

// The divisors 1, 2, 4, 8 of a 16-bit timer with their overflow labels under "Resolution"/"Overflow".
QGroupBox* sixteenBitDivisors(const char* name, std::initializer_list<const char*> buttons,
                              std::initializer_list<const char*> labels, QObject* owner, QButtonGroup*& group,
                              std::array<QLabel*, 4>& overflows) {
    // Needs four button names and four label names. The labels drive the loop and index both the
    // buttons and the four-element array, so a longer list would run past the end.
    auto* box = named(new QGroupBox, name);
    std::vector<QRadioButton*> radioButtons;
    group = radios(owner, buttons, radioButtons);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Resolution")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Overflow")), 0, 1);
    size_t row = 0;
    for (const char* label : labels) {
        overflows[row] = named(new QLabel, label);
        // Row 0 holds the two headings, hence the + 1.
        grid->addWidget(radioButtons[row], static_cast<int>(row) + 1, 0);
        grid->addWidget(overflows[row], static_cast<int>(row) + 1, 1);
        ++row;
    }
    grid->setColumnMinimumWidth(0, 110);
    grid->setColumnMinimumWidth(1, 70);
    return box;
}

}  // namespace

// Creates the controls group by group and connects them last. Filling a combo box or setting a
// range emits signals, and with the connections at the end none of these reach the model.
TimersPage::TimersPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    TimerChoices& timers = model_.timers;
    std::vector<QRadioButton*> buttons;

    // Timer 0
    auto* timer0 = new QGroupBox(QStringLiteral("Timer 0 (RTCC)"));
    frequency0_ = named(new GroupedNumberEdit, "frequency0");
    auto* sourceBox = new QGroupBox(QStringLiteral("Source"));
    // The order of the names fixes the ids 0, 1 and 2 stored as t0Source, and the captions below
    // have to follow the same order.
    source_ = radios(this, {"t0int", "t0ext1", "t0ext2"}, buttons);
    auto* sourceLayout = new QVBoxLayout(sourceBox);
    const char* sourceCaptions[] = {"Internal", "ext_l_to_h", "ext_h_to_l"};
    for (size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setText(QString::fromUtf8(sourceCaptions[k]));
        sourceLayout->addWidget(buttons[k]);
    }
    t0ResBox_ = named(new QGroupBox(QStringLiteral("Resolution:")), "t0resbox");
    resolution_ =
        radios(this, {"res1", "res2", "res4", "res8", "res16", "res32", "res64", "res128", "res256"}, buttons);
    auto* resLayout = new QGridLayout(t0ResBox_);
    // Fills column by column, five to a column: res1 to res16 stand in the first, and res32 (k =
    // 5) starts the second at row 0.
    for (size_t k = 0; k < buttons.size(); ++k)
        resLayout->addWidget(buttons[k], static_cast<int>(k % 5), static_cast<int>(k / 5));
    rtccOff_ = named(new QCheckBox(QStringLiteral("Rtcc_Off")), "np_rtccoff");
    rtcc8Bit_ = named(new QCheckBox(QStringLiteral("Rtcc_8_Bit")), "np_rtcc8bit");
    overflow0_ = named(new QLabel, "overflow0");
    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(new QLabel(QStringLiteral("Frequency:")));
    frequencyRow->addWidget(frequency0_);
    auto* overflowRow = new QHBoxLayout;
    overflowRow->addWidget(new QLabel(QStringLiteral("Overflow:")));
    overflowRow->addWidget(overflow0_, 1);
    auto* t0Boxes = new QVBoxLayout;
    t0Boxes->addWidget(sourceBox);
    t0Boxes->addWidget(rtccOff_);
    t0Boxes->addWidget(rtcc8Bit_);
    t0Boxes->addStretch();
    auto* t0Row = new QHBoxLayout;
    t0Row->addLayout(t0Boxes);
    t0Row->addWidget(t0ResBox_, 1);
    auto* t0Layout = new QVBoxLayout(timer0);
    t0Layout->addLayout(frequencyRow);
    t0Layout->addLayout(t0Row);
    t0Layout->addLayout(overflowRow);

    // WDT
    auto* wdtGroup = new QGroupBox(QStringLiteral("WDT"));
    wdtBox_ = named(new QGroupBox(QStringLiteral("WDT Reset")), "wdtsbox");
    wdt_ = radios(this, {"wdt18", "wdt36", "wdt72", "wdt144", "wdt288", "wdt576", "wdt1152", "wdt2304"}, buttons);
    auto* wdtLayout = new QGridLayout(wdtBox_);
    // Four to a column: wdt288 (k = 4) goes to row 0 of the second column. The captions come from
    // kWdtButtons, which needs an entry for each of the eight buttons.
    for (size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setText(QString::fromUtf8(kWdtButtons[k]));
        wdtLayout->addWidget(buttons[k], static_cast<int>(k % 4), static_cast<int>(k / 4));
    }
    noWdt_ = named(new QCheckBox(QStringLiteral("Not used")), "nowdt");
    auto* wdtOuter = new QVBoxLayout(wdtGroup);
    wdtOuter->addWidget(wdtBox_);
    // Placed outside wdtBox_, because checking it disables that box and it must remain possible to
    // uncheck it.
    wdtOuter->addWidget(noWdt_);

    // Timer 1
    timer1_ = new QGroupBox(QStringLiteral("Timer 1"));
    t1Mode_ = named(new QComboBox, "t1mode");
    // The item index is the value stored as t1Mode, so the order of kTimer1Modes is part of the
    // model's meaning.
    for (const char* mode : kTimer1Modes) t1Mode_->addItem(QString::fromUtf8(mode));
    t1Group_ = sixteenBitDivisors("t1group", {"t1res1", "t1res2", "t1res4", "t1res8"},
                                  {"t1int1", "t1int2", "t1int4", "t1int8"}, this, t1Divisor_, t1Overflow_);
    t1ClockOut_ = named(new QCheckBox(QStringLiteral("Clock out for crystal")), "t1clockout");
    t1Sync_ = named(new QCheckBox(QStringLiteral("Sync Ext Clock to Osc")), "t1sync");
    auto* t1Layout = new QVBoxLayout(timer1_);
    t1Layout->addWidget(t1Mode_);
    t1Layout->addWidget(t1Group_);
    t1Layout->addWidget(t1ClockOut_);
    t1Layout->addWidget(t1Sync_);
    t1Layout->addStretch();

    // Timer 2
    timer2_ =
        periodTimerGroup("Timer 2", "t2enabled", "t2resolution", {"t2div1", "t2div4", "t2div16"}, "t2p", "t2ptime",
                         "t2i", "t2itime", this, t2Enabled_, t2Resolution_, t2Divisor_, t2p_, t2i_, t2pTime_, t2iTime_);

    auto* left = new QVBoxLayout;
    left->addWidget(timer0);
    left->addWidget(wdtGroup);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(timer1_, 2);
    layout->addWidget(timer2_, 2);

    // Every change goes to the model and shows the page again.
    const auto refresh = [this] { update_timers_page(); };
    store(this, source_, &QButtonGroup::idClicked, timers.t0Source, refresh);
    // Reacts when editing ends, not on each key, so a half-typed number is not stored and
    // reformatted. The captured name refers to model_.timers, not to a local object, and so stays
    // valid after the constructor returns.
    connect(frequency0_, &QLineEdit::editingFinished, this, [this, &timers] {
        // A negative entry becomes 0, which the period calculations treat as a rate of 1.
        timers.frequency0 = std::max(0L, static_cast<long>(frequency0_->value()));
        update_timers_page();
    });
    store(this, resolution_, &QButtonGroup::idClicked, model_.t0Resolution, refresh);
    store(this, rtccOff_, &QCheckBox::toggled, timers.rtccOff);
    store(this, rtcc8Bit_, &QCheckBox::toggled, timers.rtcc8Bit, refresh);
    store(this, wdt_, &QButtonGroup::idClicked, model_.wdtButton);
    store(this, noWdt_, &QCheckBox::toggled, model_.noWdt, refresh);
    store(this, t1Mode_, &QComboBox::currentIndexChanged, timers.t1Mode, refresh);
    store(this, t1Divisor_, &QButtonGroup::idClicked, timers.t1Divisor);
    store(this, t1ClockOut_, &QCheckBox::toggled, timers.t1ClockOut);
    store(this, t1Sync_, &QCheckBox::toggled, timers.t1Sync);
    store(this, t2Enabled_, &QCheckBox::toggled, timers.t2Enabled, refresh);
    store(this, t2Divisor_, &QButtonGroup::idClicked, timers.t2Divisor, refresh);
    store(this, t2p_, &QSpinBox::valueChanged, timers.t2Period, refresh);
    store(this, t2i_, &QSpinBox::valueChanged, timers.t2Postscale, refresh);
}

// Writes the whole page from the model. UpdateTimersPage comes first because it may change the
// choices themselves, such as the internal frequency or the watchdog button, and the widgets have
// to show the values after that.
void TimersPage::update_timers_page() {
    TimerChoices& timers = model_.timers;
    // Null while the model has no part; the page then shows Timers 1 and 2 and the Rtcc boxes
    // disabled.
    const DEVICE_RECORD* record = model_.record ? &*model_.record : nullptr;
    const TimersView view =
        UpdateTimersPage(timers, model_.noWdt, model_.wdtButton, model_.t0Resolution, record, model_.clock);

    // The signals of these widgets also fire when code changes them. Unblocked, a setChecked or
    // setValue below would store its value and start this method again from within itself. The
    // blockers are kept in the vector so that they last until the method returns. The button
    // groups are not listed: check() blocks them itself, and idClicked comes only from clicks.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QObject* o : std::initializer_list<QObject*>{rtccOff_, rtcc8Bit_, t1ClockOut_, t1Sync_, t2Enabled_, noWdt_,
                                                      t1Mode_, t2p_, t2i_})
        quiet.push_back(std::make_unique<QSignalBlocker>(o));

    rtccOff_->setEnabled(view.rtccBoxesEnabled);
    rtcc8Bit_->setEnabled(view.rtccBoxesEnabled);
    rtccOff_->setChecked(timers.rtccOff);
    rtcc8Bit_->setChecked(timers.rtcc8Bit);
    check(source_, timers.t0Source);
    // With the internal source this shows clock / 4, as just worked out, and the field is
    // disabled; with an external one it shows the stored entry.
    frequency0_->setValue(static_cast<double>(timers.frequency0));
    frequency0_->setEnabled(view.frequencyEnabled);
    timer1_->setEnabled(view.timer1Enabled);
    timer2_->setEnabled(view.timer2Enabled);
    noWdt_->setChecked(model_.noWdt);
    wdtBox_->setEnabled(view.wdtEnabled);
    t0ResBox_->setEnabled(view.t0ResolutionEnabled);
    check(wdt_, model_.wdtButton);
    check(resolution_, model_.t0Resolution);
    // The captions are the times of one count, so they change with the frequency. The ids 0..8 all
    // exist because the constructor made nine buttons.
    for (int k = 0; k < 9; ++k) resolution_->button(k)->setText(text(view.resolution[static_cast<size_t>(k)]));
    overflow0_->setText(text(view.overflow0));

    t1Mode_->setCurrentIndex(timers.t1Mode);
    check(t1Divisor_, timers.t1Divisor);
    for (int k = 0; k < 4; ++k) {
        // In external mode these read "Divide by 1" to "Divide by 8" and the overflow labels are
        // empty.
        t1Divisor_->button(k)->setText(text(view.t1Divisors[static_cast<size_t>(k)]));
        t1Overflow_[static_cast<size_t>(k)]->setText(text(view.t1Overflows[static_cast<size_t>(k)]));
    }
    // Outside external mode the refresh has already cleared both choices, so the boxes lose their
    // check marks here.
    t1ClockOut_->setChecked(timers.t1ClockOut);
    t1Sync_->setChecked(timers.t1Sync);
    t1Group_->setEnabled(view.t1BoxesEnabled);
    t1ClockOut_->setEnabled(view.t1BoxesEnabled);
    t1Sync_->setEnabled(view.t1BoxesEnabled);

    t2Enabled_->setChecked(timers.t2Enabled);
    check(t2Divisor_, timers.t2Divisor);
    // Depends on the divisor ids 0..2 given in periodTimerGroup; button() returns null for an id
    // that is not in the group.
    for (int k = 0; k < 3; ++k) t2Divisor_->button(k)->setText(text(view.t2Divisors[static_cast<size_t>(k)]));
    t2Resolution_->setEnabled(view.t2ControlsEnabled);
    t2p_->setEnabled(view.t2ControlsEnabled);
    t2i_->setEnabled(view.t2ControlsEnabled);
    t2p_->setValue(timers.t2Period);
    t2i_->setValue(timers.t2Postscale);
    t2pTime_->setText(text(view.t2Overflow));
    t2iTime_->setText(text(view.t2Interrupt));
}

// Works like the Timers page: build first, connect last, and leave the captions to the first
// update. Both pages share model_.timers, each with its own fields in it, apart from the Timer 0
// frequency read here for the times.
QoiTimersPage::QoiTimersPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    TimerChoices& timers = model_.timers;
    auto* outer = new QGroupBox(QStringLiteral("QOI Timers"));
    timer3_ = new QGroupBox(QStringLiteral("Timer3"));
    t3Mode_ = named(new QComboBox, "t3_mode");
    // The item index is stored as t3Mode; from index 2 on the clock is external.
    for (const char* mode : kTimer3Modes) t3Mode_->addItem(QString::fromUtf8(mode));
    t3ResBox_ = sixteenBitDivisors("t3resbox", {"t3res1", "t3res2", "t3res3", "t3res4"},
                                   {"t3int1", "t3int2", "t3int3", "t3int4"}, this, t3Divisor_, t3Overflow_);
    auto* t3Layout = new QVBoxLayout(timer3_);
    t3Layout->addWidget(t3Mode_);
    t3Layout->addWidget(t3ResBox_);
    t3Layout->addStretch();
    timer4_ =
        periodTimerGroup("Timer 4", "t4enabled", "t4resolution", {"t4div1", "t4div4", "t4div16"}, "t4p", "t4ptime",
                         "t4i", "t4itime", this, t4Enabled_, t4Resolution_, t4Divisor_, t4p_, t4i_, t4pTime_, t4iTime_);
    auto* inner = new QHBoxLayout(outer);
    inner->addWidget(timer3_);
    inner->addWidget(timer4_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);
    layout->addStretch();

    const auto refresh = [this] { update_qoitimers_page(); };
    store(this, t3Mode_, &QComboBox::currentIndexChanged, timers.t3Mode, refresh);
    // Stored without a refresh, since all four divisors show their times at once and none depends
    // on the selected one.
    store(this, t3Divisor_, &QButtonGroup::idClicked, timers.t3Divisor);
    store(this, t4Enabled_, &QCheckBox::toggled, timers.t4Enabled, refresh);
    store(this, t4Divisor_, &QButtonGroup::idClicked, timers.t4Divisor, refresh);
    store(this, t4p_, &QSpinBox::valueChanged, timers.t4Period, refresh);
    store(this, t4i_, &QSpinBox::valueChanged, timers.t4Postscale, refresh);
}

// Only reads the choices, unlike the Timers page's update. With the internal source, frequency0
// follows a new clock only when the Timers page's update has run, so that one has to come first.
void QoiTimersPage::update_qoitimers_page() {
    const TimerChoices& timers = model_.timers;
    const DEVICE_RECORD* record = model_.record ? &*model_.record : nullptr;
    const QoiTimersView view = UpdateQoiTimersPage(timers, record, model_.clock);
    // Held until the method returns, for the same reason as on the Timers page: setting these four
    // widgets would otherwise store values and start another refresh.
    const QSignalBlocker quietMode(t3Mode_), quietBox(t4Enabled_), quietP(t4p_), quietI(t4i_);
    timer3_->setEnabled(view.timer3Enabled);
    t3Mode_->setCurrentIndex(timers.t3Mode);
    check(t3Divisor_, timers.t3Divisor);
    for (size_t k = 0; k < 4; ++k) {
        // On parts other than PIC18 these texts are empty, and the whole Timer 3 group is
        // disabled.
        t3Divisor_->button(static_cast<int>(k))->setText(text(view.t3Divisors[k]));
        t3Overflow_[k]->setText(text(view.t3Overflows[k]));
    }
    // Timer 4 is hidden, where Timer 3 is only disabled. Its widgets still exist and are filled
    // below, so they are up to date when a part with a Timer 4 is chosen and the page is updated.
    timer4_->setVisible(view.timer4Visible);
    t4Enabled_->setChecked(timers.t4Enabled);
    check(t4Divisor_, timers.t4Divisor);
    for (int k = 0; k < 3; ++k) t4Divisor_->button(k)->setText(text(view.t4Divisors[static_cast<size_t>(k)]));
    t4Resolution_->setEnabled(view.t4ControlsEnabled);
    t4p_->setEnabled(view.t4ControlsEnabled);
    t4i_->setEnabled(view.t4ControlsEnabled);
    t4p_->setValue(timers.t4Period);
    t4i_->setValue(timers.t4Postscale);
    // With a clock of 20000000, divisor 16, period 255 and postscale 16, the overflow takes 4096
    // counts, shown as "819 us", and the interrupt 65536 counts, shown as "13.1 ms".
    t4pTime_->setText(text(view.t4Overflow));
    t4iTime_->setText(text(view.t4Interrupt));
}

}  // namespace zul
