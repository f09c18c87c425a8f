/*
 * Shows an SxWizardModel as seven tabbed pages and keeps the two in step. Controls write into the
 * model as they change, except the clock, which storeClock() fetches before the model is used. The
 * update methods go the other way: they set controls from the model, with signals blocked where
 * the new value would be written back. model_.record holds a value while a usable part is chosen,
 * and without it OK does nothing. RunSxProjectWizard() leads from loading the controls through the
 * file name and the dialog to the generated project.
 */
#include "SxWizardDialog.h"

#include "CodeWindow.h"
#include "FileDialogs.h"
#include "GroupedNumberEdit.h"
#include "InstallDirs.h"
#include "WizardPageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zul {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The range is set at once because a later setValue() is held to it: a number outside comes up as
// the nearest limit.
QSpinBox* spinBox(const QString& name, int low, int high) {
    auto* box = named(new QSpinBox, name);
    box->setRange(low, high);
    return box;
}

// Radio buttons of the captions in a button group (ids 0, 1, ...) laid out in `layout`.
QButtonGroup* radioGroup(QWidget* owner, QLayout* layout, const QStringList& captions, const QStringList& names = {}) {
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i]);
        // There may be fewer names than captions: the WDT group names the first of its nine
        // buttons and leaves the other eight without one.
        if (i < names.size()) button->setObjectName(names[i]);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

// Selects a button from the program. setChecked() raises toggled but not clicked, and the groups
// here are connected to idClicked, so their handlers do not run. An id without a button changes
// nothing, and the earlier choice stays.
void check(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

// Refills a pin list with the part's pin names, choosing `chosen`.
void fillPins(QComboBox* list, const std::vector<std::string>& pins, const std::string& chosen) {
    // `chosen` refers to the model field that this list writes whenever its text changes.
    // Unblocked, clear() would empty that field, and findText() below would look for an empty
    // name. A name the part lacks gives index -1, which leaves the list with no choice.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& pin : pins) list->addItem(Q(pin));
    list->setCurrentIndex(list->findText(Q(chosen)));
}

}  // namespace

// The names are more than captions: the constructor picks the page to build by them, pageChanged()
// the page to refresh, and pageCodeText() hands the tab's text to SxPageSection(). A name changed
// here must be changed there too. One order serves tabs and pages, so an index from the tab bar
// fits both.
const QStringList& SxWizardDialog::PageNames() {
    static const QStringList names = {"General",    "Communications", "Timers",  "Other",
                                      "Interrupts", "Drivers",        "I/O Pins"};
    return names;
}

// The model and the database are kept by reference and the handlers write into the model, so both
// must outlive the dialog. Construction leaves the part list empty; showModel() has to run before
// the dialog is used.
SxWizardDialog::SxWizardDialog(SxWizardModel& model, DeviceDatabase& database, QWidget* parent)
    : QDialog(parent), model_(model), database_(database) {
    setObjectName(QStringLiteral("fqevsxwiz"));
    setWindowTitle(QStringLiteral("New project"));
    // Held as functions in members, so the windows they open can be exchanged for something else
    // after construction.
    showCode = [this](const QString& text) { ShowCodeWindow(text, this); };
    inform = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Information"), text); };

    tabs_ = named(new QTabBar(this), QStringLiteral("TabSet"));
    pages_ = named(new QStackedWidget(this), QStringLiteral("Notebook"));
    for (const QString& name : PageNames()) {
        tabs_->addTab(name);
        QWidget* page = name == QLatin1String("General")          ? makeGeneralPage()
                        : name == QLatin1String("Communications") ? makeCommunicationsPage()
                        : name == QLatin1String("Timers")         ? makeTimersPage()
                        : name == QLatin1String("Other")          ? makeOtherPage()
                        : name == QLatin1String("Interrupts")     ? makeInterruptsPage()
                        : name == QLatin1String("Drivers")        ? makeDriversPage()
                                                                  : makeIoPinsPage();
        page->setObjectName(name);
        pages_->addWidget(page);
    }
    // Connected after the loop, because adding the first tab already changes the current index,
    // and pageChanged() needs the controls of finished pages.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // The page must come to the front first: timerBoxClick() skips a box that is not visible
        // within the dialog, and those on a page behind another are not.
        pages_->setCurrentIndex(index);
        pageChanged(index);
    });

    help_ = LayOutWizardFrame(
        *this, tabs_, pages_, "RzButton1",
        [this] {
            // The clock edit has no handler of its own, so without this the code would be built
            // from the clock as last stored.
            storeClock();
            showCode(pageCodeText());
        },
        [this] {
            if (showHelp_) showHelp_(QStringLiteral("ProjectWizard"));
        });
    resize(780, 560);
}

QWidget* SxWizardDialog::makeGeneralPage() {
    auto* page = new QWidget;
    device_ = named(new QComboBox, QStringLiteral("NP_DEVICE"));
    // update_general_page() also refills the pin lists of the Communications page, which do not
    // exist yet. That is no trouble here: the device list is still empty, and nothing changes its
    // index before the pages are finished.
    connect(device_, &QComboBox::currentIndexChanged, this, [this] { update_general_page(); });
    clock_ = named(new GroupedNumberEdit, QStringLiteral("np_clock"));
    osc_ = named(new QGroupBox(QStringLiteral("Oscilator")), QStringLiteral("osc"));
    oscLayout_ = new QVBoxLayout(osc_);
    oscButtons_ = new QButtonGroup(this);
    connect(oscButtons_, &QButtonGroup::idClicked, this, [this](int item) {  // oscClick
        ChooseSxOscillator(model_, item);
        // The edit has to follow at once, or the next storeClock() would put its old number back
        // over the model's clock.
        clock_->setValue(static_cast<double>(model_.clock));
    });
    enable16_ = checkBox(QStringLiteral("enable16"), QStringLiteral("Use 5 bit pointers for limited RAM and best ROM"));
    connect(enable16_, &QCheckBox::toggled, this, [this](bool on) { model_.enable16 = on; });
    delayWdt_ = checkBox(QStringLiteral("delaywdt"), QStringLiteral("Restart WDT during calls to DELAY"));
    connect(delayWdt_, &QCheckBox::toggled, this, [this](bool on) { model_.delayWdt = on; });
    mainName_ = named(new QLabel, QStringLiteral("MAIN_NAME"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), device_);
    form->addRow(QStringLiteral("Oscilator Frequency:"), clock_);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(enable16_);
    left->addWidget(delayWdt_);
    left->addStretch();
    left->addWidget(mainName_);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(osc_);
    return page;
}

QWidget* SxWizardDialog::makeCommunicationsPage() {
    auto* page = new QWidget;
    auto* rs232Box = new QGroupBox;
    auto* rs232Form = new QFormLayout(rs232Box);
    rs232_ = checkBox(QStringLiteral("NP_RS232"), QStringLiteral("Use RS-232"));
    baud_ = spinBox(QStringLiteral("np_rs232_b"), 0, 300000);
    parity_ = named(new QComboBox, QStringLiteral("NP_rs232p"));
    parity_->addItems({QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")});
    xmit_ = named(new QComboBox, QStringLiteral("np_rs232_x"));
    rcv_ = named(new QComboBox, QStringLiteral("np_rs232_r"));
    rs232Form->addRow(rs232_);
    // Label and field go into `controls` together, so both grey out when the check box is off. The
    // check box itself is added outside this helper and stays usable to switch the group on again.
    const auto row = [](QFormLayout* form, const char* caption, QWidget* field, std::vector<QWidget*>& controls) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        form->addRow(label, field);
        controls.insert(controls.end(), {label, field});
    };
    row(rs232Form, "Baud rate:", baud_, rs232Controls_);
    row(rs232Form, "Parity:", parity_, rs232Controls_);
    row(rs232Form, "Transmit:", xmit_, rs232Controls_);
    row(rs232Form, "Receive:", rcv_, rs232Controls_);

    auto* i2cBox = new QGroupBox;
    auto* i2cForm = new QFormLayout(i2cBox);
    i2c_ = checkBox(QStringLiteral("NP_I2C"), QStringLiteral("Use I2C"));
    sda_ = named(new QComboBox, QStringLiteral("np_I2C_sda"));
    scl_ = named(new QComboBox, QStringLiteral("np_I2C_scl"));
    i2cForm->addRow(i2c_);
    row(i2cForm, "SDA:", sda_, i2cControls_);
    row(i2cForm, "SCL:", scl_, i2cControls_);

    connect(rs232_, &QCheckBox::toggled, this, [this](bool on) {
        // Stored first, since update_communications_page() reads the model and not the check box.
        model_.rs232 = on;
        update_communications_page();
    });
    connect(i2c_, &QCheckBox::toggled, this, [this](bool on) {
        model_.i2c = on;
        update_communications_page();
    });
    connect(baud_, &QSpinBox::valueChanged, this, [this](int baud) { model_.baud = baud; });
    // An index of -1, no item chosen, is stored as 0, which is None.
    connect(parity_, &QComboBox::currentIndexChanged, this, [this](int item) { model_.parity = std::max(item, 0); });
    // The handler keeps a reference to the model's string, so one helper serves all four lists.
    // What is stored is the pin's name and not its position, so the choice can be found again when
    // the list is refilled in another order.
    const auto pin = [this](QComboBox* list, std::string& field) {
        connect(list, &QComboBox::currentTextChanged, this,
                [&field](const QString& text) { field = text.toStdString(); });
    };
    pin(xmit_, model_.xmit);
    pin(rcv_, model_.rcv);
    pin(sda_, model_.sda);
    pin(scl_, model_.scl);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(rs232Box, 1, Qt::AlignTop);
    layout->addWidget(i2cBox, 1, Qt::AlignTop);
    return page;
}

void SxWizardDialog::update_communications_page() {
    for (QWidget* control : rs232Controls_) control->setEnabled(model_.rs232);
    for (QWidget* control : i2cControls_) control->setEnabled(model_.i2c);
}

QWidget* SxWizardDialog::makeTimersPage() {
    auto* page = new QWidget;
    auto* outer = named(new QGroupBox(QStringLiteral("RTCC/WDT")), QStringLiteral("rtccwdt"));
    auto* wdtBox = new QGroupBox(QStringLiteral("WDT"));
    auto* wdtLayout = new QVBoxLayout(wdtBox);
    // The button's id is the value of model_.wdt. 0 is "Not used", and an id n from 1 to 8 stands
    // for 18 ms * 2^(n-1), so 4 is 144 ms and 8 is 2304 ms.
    QStringList wdtCaptions = {QStringLiteral("Not used")};
    for (const char* caption : {"18 ms", "36 ms", "72 ms", "144 ms", "288 ms", "576 ms", "1152 ms", "2304 ms"})
        wdtCaptions.append(QString::fromUtf8(caption));
    wdt_ = radioGroup(this, wdtLayout, wdtCaptions, {QStringLiteral("NOWDT")});
    connect(wdt_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.wdt = id;
        update_timers_page();
    });

    auto* t0Box = new QGroupBox(QStringLiteral("Timer 0 (RTCC)"));
    frequency0_ = spinBox(QStringLiteral("frequency0"), 0, 100000000);
    connect(frequency0_, &QSpinBox::valueChanged, this, [this](int hz) {
        // The number is taken from the field with the external source alone; otherwise the change
        // is dropped and the model keeps its figure.
        if (!model_.t0External) return;
        model_.frequency0 = hz;
        update_timers_page();
    });
    overflow0_ = named(new QLabel, QStringLiteral("overflow0"));
    auto* sourceLayout = new QHBoxLayout;
    t0Source_ = radioGroup(this, sourceLayout, {QStringLiteral("Internal"), QStringLiteral("External")},
                           {QStringLiteral("t0int"), QStringLiteral("t0ext")});
    connect(t0Source_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.t0External = id == 1;
        update_timers_page();
    });
    auto* resolutionBox = new QGroupBox(QStringLiteral("Resolution"));
    auto* resolutionLayout = new QVBoxLayout(resolutionBox);
    QStringList names;
    // The names run res1, res2, res4 up to res256, while the id stored as t0Resolution is the
    // exponent, 0 to 8. The buttons have no text until update_timers_page() writes it.
    for (int i = 0; i < 9; ++i) names.append(QStringLiteral("res%1").arg(1 << i));
    resolution_ = radioGroup(this, resolutionLayout, QStringList(9, QString()), names);
    connect(resolution_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.t0Resolution = id;
        update_timers_page();
    });
    auto* t0Form = new QFormLayout;
    t0Form->addRow(QStringLiteral("Frequency:"), frequency0_);
    t0Form->addRow(QStringLiteral("Overflow:"), overflow0_);
    auto* t0Layout = new QVBoxLayout(t0Box);
    t0Layout->addLayout(t0Form);
    t0Layout->addLayout(sourceLayout);
    t0Layout->addWidget(resolutionBox);

    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->addWidget(wdtBox, 0, Qt::AlignTop);
    outerLayout->addWidget(t0Box, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(outer);
    return page;
}

// Stores the clock first, because the view is computed from the model, then sets the controls from
// the model as UpdateSxTimersPage() leaves it. check() can be used freely here, as the groups
// listen for clicks and not for changes made by the program.
void SxWizardDialog::update_timers_page() {
    storeClock();
    const SxTimersView view = UpdateSxTimersPage(model_);
    check(wdt_, model_.wdt);
    check(t0Source_, model_.t0External ? 1 : 0);
    {
        // With an external source, an unblocked setValue() would call the frequency handler, which
        // calls this method again. It would also store the limited number: a model value of
        // 120000000 shows as 100000000 but is to stay 120000000.
        const QSignalBlocker quiet(frequency0_);
        frequency0_->setValue(static_cast<int>(std::min<long>(model_.frequency0, 100000000)));
    }
    frequency0_->setEnabled(view.frequencyEnabled);
    for (int i = 0; i < 9; ++i) {
        QAbstractButton* button = resolution_->button(i);
        button->setText(Q(view.resolution[static_cast<size_t>(i)]));
        button->setEnabled(view.resolutionEnabled[static_cast<size_t>(i)]);
    }
    check(resolution_, model_.t0Resolution);
    overflow0_->setText(Q(view.overflow0));
}

QWidget* SxWizardDialog::makeOtherPage() {
    auto* page = new QWidget;
    auto* features = new QGroupBox(QStringLiteral("Other Features"));
    auto* compa = named(new QWidget, QStringLiteral("compa"));
    auto* compaLayout = new QHBoxLayout(compa);
    compaLayout->addWidget(new QLabel(QStringLiteral("Comparator:")));
    // These are object names, not texts; what the labels show comes from SxComparatorLabels() in
    // update_other_page().
    const char* labelNames[] = {"c1x", "c1y", "c1z"};
    for (size_t i = 0; i < 3; ++i) {
        comparatorLabels_[i] = named(new QLabel, QString::fromUtf8(labelNames[i]));
        comparatorLabels_[i]->setFrameShape(QFrame::Panel);
        comparatorLabels_[i]->setMinimumWidth(50);
        compaLayout->addWidget(comparatorLabels_[i]);
    }
    auto* spin = named(new QWidget, QStringLiteral("SpinButton1"));
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    // Two arrow buttons act as one spin control. They share a handler, and `up`, captured by
    // value, tells it which way SxComparatorStep() is to go.
    for (const bool up : {true, false}) {
        auto* button = named(new QToolButton, up ? QStringLiteral("SpinButton1Up") : QStringLiteral("SpinButton1Down"));
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(22, 13);
        connect(button, &QToolButton::clicked, this, [this, up] {
            model_.comparator = SxComparatorStep(model_.comparator, up);
            update_other_page();
        });
        spinLayout->addWidget(button);
    }
    compaLayout->addWidget(spin);
    compaLayout->addStretch();

    auto* timersLayout = new QHBoxLayout;
    timersLayout->addWidget(makeTimerGroup(1));
    timersLayout->addWidget(makeTimerGroup(2));
    auto* featuresLayout = new QVBoxLayout(features);
    featuresLayout->addWidget(compa);
    featuresLayout->addLayout(timersLayout, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(features);
    return page;
}

// `number` counts from 1 and the arrays from 0. The handlers hold a reference to the timer inside
// model_.timers, so that element must stay at its address as long as the dialog lives. They store
// one field and then, but for the output box, call timerBoxClick(), because one choice can change
// which other controls are shown.
QGroupBox* SxWizardDialog::makeTimerGroup(int number) {
    TimerGroup& g = timers_[static_cast<size_t>(number - 1)];
    SxTimer& timer = model_.timers[static_cast<size_t>(number - 1)];
    const QString prefix = QStringLiteral("t%1").arg(number);
    g.box = named(new QGroupBox(QStringLiteral("Timer %1").arg(number)), prefix + QStringLiteral("_box"));
    // Hidden until update_other_page() finds that the part has timers. While the box is hidden
    // timerBoxClick() does nothing.
    g.box->hide();

    auto* modeBox = new QGroupBox(QStringLiteral("Mode"));
    auto* modeLayout = new QHBoxLayout(modeBox);
    g.mode =
        radioGroup(this, modeLayout, {QStringLiteral("Timer"), QStringLiteral("PWM"), QStringLiteral("Capt/Comp")},
                   {prefix + QStringLiteral("timer"), prefix + QStringLiteral("pwm"), prefix + QStringLiteral("cc")});
    g.source = new QGroupBox(QStringLiteral("Source"));
    g.prescaler = named(new QComboBox, prefix + QStringLiteral("prescaler"));
    // The position in the list is the exponent of the divisor: 0 divides by 1, 3 by 8 and 7 by
    // 128.
    g.prescaler->addItems({QStringLiteral("None"), QStringLiteral("/ 2"), QStringLiteral("/ 4"), QStringLiteral("/ 8"),
                           QStringLiteral("/ 16"), QStringLiteral("/ 32"), QStringLiteral("/ 64"),
                           QStringLiteral("/ 128")});
    g.external = checkBox(prefix + QStringLiteral("external"), QStringLiteral("External"));
    auto* sourceLayout = new QHBoxLayout(g.source);
    sourceLayout->addWidget(g.prescaler);
    sourceLayout->addWidget(g.external);
    g.compare = new QGroupBox(QStringLiteral("Compare Value"));
    g.compare1 = spinBox(prefix + QStringLiteral("compare1"), 0, 65535);
    g.compare2 = spinBox(prefix + QStringLiteral("compare2"), 0, 65535);
    auto* compareLayout = new QHBoxLayout(g.compare);
    compareLayout->addWidget(g.compare1);
    compareLayout->addWidget(g.compare2);
    g.output = checkBox(prefix + QStringLiteral("output"), QStringLiteral("Output "));
    g.edge = new QGroupBox(QStringLiteral("Edge"));
    auto* edgeLayout = new QHBoxLayout(g.edge);
    g.edgeButtons = radioGroup(this, edgeLayout, {QStringLiteral("Falling"), QStringLiteral("Rising")},
                               {prefix + QStringLiteral("falling"), prefix + QStringLiteral("rising")});
    g.goal = new QGroupBox(QStringLiteral("Goal"));
    g.frequency = spinBox(prefix + QStringLiteral("freq"), 1, 100000000);
    g.duty = spinBox(prefix + QStringLiteral("duty"), 0, 100);
    auto* goalLayout = new QFormLayout(g.goal);
    goalLayout->addRow(QStringLiteral("Freq:"), g.frequency);
    goalLayout->addRow(QStringLiteral("Duty:"), g.duty);

    auto* layout = new QVBoxLayout(g.box);
    layout->addWidget(modeBox);
    layout->addWidget(g.source);
    layout->addWidget(g.compare);
    layout->addWidget(g.output);
    layout->addWidget(g.edge);
    layout->addWidget(g.goal);
    for (size_t i = 0; i < 3; ++i) {
        g.descriptions[i] = named(new QLabel, prefix + QStringLiteral("desc%1").arg(i + 1));
        layout->addWidget(g.descriptions[i]);
    }
    layout->addStretch();

    const auto refresh = [this, number] { timerBoxClick(number); };
    connect(g.mode, &QButtonGroup::idClicked, this, [&timer, refresh](int id) {
        timer.mode = id;
        refresh();
    });
    connect(g.edgeButtons, &QButtonGroup::idClicked, this, [&timer, refresh](int id) {
        timer.edge = id;
        refresh();
    });
    connect(g.prescaler, &QComboBox::currentIndexChanged, this, [&timer, refresh](int item) {
        timer.prescaler = std::max(item, 0);
        refresh();
    });
    connect(g.external, &QCheckBox::toggled, this, [&timer, refresh](bool on) {
        timer.external = on;
        refresh();
    });
    // Stores the choice and leaves the rest of the group as it is, where the handlers around it
    // describe the timer afresh.
    connect(g.output, &QCheckBox::toggled, this, [&timer](bool on) { timer.output = on; });
    connect(g.compare1, &QSpinBox::valueChanged, this, [&timer, refresh](int value) {
        timer.compare1 = value;
        refresh();
    });
    connect(g.compare2, &QSpinBox::valueChanged, this, [&timer, refresh](int value) {
        timer.compare2 = value;
        refresh();
    });
    connect(g.frequency, &QSpinBox::valueChanged, this, [&timer, refresh](int value) {
        timer.goalFrequency = value;
        refresh();
    });
    connect(g.duty, &QSpinBox::valueChanged, this, [&timer, refresh](int value) {
        timer.goalDuty = value;
        refresh();
    });
    return g.box;
}

// Brings one timer's controls and descriptions into line with the model. describing_ stops a
// handler set off from in here from coming back in. The visibility test skips a timer the part
// lacks and a page that is not in front; it asks about the dialog's inside alone, not whether the
// dialog is on screen.
void SxWizardDialog::timerBoxClick(int number) {
    TimerGroup& g = timers_[static_cast<size_t>(number - 1)];
    if (describing_ || !g.box->isVisibleTo(this)) return;
    describing_ = true;
    storeClock();
    SxTimer& timer = model_.timers[static_cast<size_t>(number - 1)];
    const SxTimerView view = DescribeSxTimer(timer, number, model_.clock);
    {
        // The spin boxes hold values to their ranges, and unblocked a limited value would go into
        // the model: a goal frequency of 0 shows as 1 and would be stored as 1. The button groups
        // need no block, as check() raises no click, and the output handler would store the value
        // it was just given.
        const QSignalBlocker quiet[] = {QSignalBlocker(g.prescaler), QSignalBlocker(g.external),
                                        QSignalBlocker(g.compare1),  QSignalBlocker(g.compare2),
                                        QSignalBlocker(g.frequency), QSignalBlocker(g.duty)};
        check(g.mode, timer.mode);
        check(g.edgeButtons, timer.edge);
        g.prescaler->setCurrentIndex(timer.prescaler);
        g.external->setChecked(timer.external);
        g.output->setChecked(timer.output);
        g.compare1->setValue(static_cast<int>(timer.compare1));
        g.compare2->setValue(static_cast<int>(timer.compare2));
        g.frequency->setValue(static_cast<int>(timer.goalFrequency));
        g.duty->setValue(timer.goalDuty);
    }
    g.source->setVisible(view.sourceShown);
    g.prescaler->setVisible(view.prescalerShown);
    g.external->setVisible(view.externalShown);
    g.edge->setVisible(view.edgeShown);
    g.compare->setVisible(view.compareShown);
    g.output->setVisible(view.outputShown);
    g.goal->setVisible(view.goalShown);
    for (size_t i = 0; i < 3; ++i) g.descriptions[i]->setText(Q(view.descriptions[i]));
    // Must be reached on the way out: a return added above it would leave the timer groups deaf to
    // later changes.
    describing_ = false;
}

void SxWizardDialog::update_other_page() {
    const bool shown = SxHasTimers(model_);
    for (int number = 1; number <= 2; ++number) {
        // Made visible before timerBoxClick(), which ignores a hidden box. In the other order a
        // box just brought up would keep the texts of its last description.
        timers_[static_cast<size_t>(number - 1)].box->setVisible(shown);
        timerBoxClick(number);
    }
    const std::array<std::string, 3> labels = SxComparatorLabels(model_.comparator);
    for (size_t i = 0; i < 3; ++i) comparatorLabels_[i]->setText(Q(labels[i]));
}

QWidget* SxWizardDialog::makeInterruptsPage() {
    auto* page = new QWidget;
    auto* rbBox = new QGroupBox;
    auto* rbLayout = new QGridLayout(rbBox);
    intrb_ = checkBox(QStringLiteral("intrb"), QStringLiteral("One ISR for any of the following:"));
    connect(intrb_, &QCheckBox::toggled, this, [this](bool on) { model_.anyRb = on; });
    rbLayout->addWidget(intrb_, 0, 0, 1, 2);
    for (int bit = 0; bit < 8; ++bit) {
        // References to the array slots, so the assignments below fill the members that
        // showModel() later reads.
        QCheckBox*& box = intrb_bits_[static_cast<size_t>(bit)];
        QCheckBox*& falling = intrb_falling_[static_cast<size_t>(bit)];
        box = checkBox(QStringLiteral("intrb%1").arg(bit), QStringLiteral("External interrupt on B%1").arg(bit));
        falling = checkBox(QStringLiteral("intrb%1f").arg(bit), QStringLiteral("Falling Edge"));
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) { model_.rb[static_cast<size_t>(bit)] = on; });
        connect(falling, &QCheckBox::toggled, this,
                [this, bit](bool on) { model_.rbFalling[static_cast<size_t>(bit)] = on; });
        rbLayout->addWidget(box, bit + 1, 0);
        rbLayout->addWidget(falling, bit + 1, 1);
    }
    // Row 0 has the common check box and rows 1 to 8 the bits, so the two hint lines go into rows
    // 9 and 10.
    rbLayout->addWidget(new QLabel(QStringLiteral("If falling edge is not checked")), 9, 0, 1, 2);
    rbLayout->addWidget(new QLabel(QStringLiteral("interrupt is on rising edge.")), 10, 0, 1, 2);

    auto* others = new QVBoxLayout;
    intrtcc_ = checkBox(QStringLiteral("intrtcc"), QStringLiteral("Timer0 (RTCC) Overflow"));
    connect(intrtcc_, &QCheckBox::toggled, this, [this](bool on) { model_.rtcc = on; });
    others->addWidget(intrtcc_);
    for (int t = 0; t < 2; ++t) {
        const QString number = QString::number(t + 1);
        const QString names[] = {QStringLiteral("intt") + number,
                                 QStringLiteral("intt") + number + QStringLiteral("capt"),
                                 QStringLiteral("intt") + number + QStringLiteral("comp")};
        const QString captions[] = {QStringLiteral("Timer %1 Overflow").arg(number),
                                    QStringLiteral("Timer %1 Capture").arg(number),
                                    QStringLiteral("Timer %1 Compare").arg(number)};
        // k means overflow, capture and compare in this order for the names, the captions and
        // model_.timerInterrupts alike. With t = 1 and k = 2 the box is intt2comp, "Timer 2
        // Compare". An order changed in one place would store the wrong interrupt.
        for (size_t k = 0; k < 3; ++k) {
            QCheckBox* box = checkBox(names[k], captions[k]);
            timerInterrupts_[static_cast<size_t>(t)][k] = box;
            connect(box, &QCheckBox::toggled, this,
                    [this, t, k](bool on) { model_.timerInterrupts[static_cast<size_t>(t)][k] = on; });
            others->addWidget(box);
        }
    }
    others->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(rbBox, 0, Qt::AlignTop);
    layout->addLayout(others, 1);
    return page;
}

// Greys the boxes out and leaves their ticks and the model's choices alone, so they are there
// again when a part with timers is chosen.
void SxWizardDialog::update_interrupts_page() {
    const bool timers = SxHasTimers(model_);
    for (const auto& boxes : timerInterrupts_)
        for (QCheckBox* box : boxes) box->setEnabled(timers);
}

QWidget* SxWizardDialog::makeDriversPage() {
    return checkListPage(this, QStringLiteral("Standard Drivers"), QStringLiteral("driverlist"), drivers_,
                         model_.drivers);
}

QWidget* SxWizardDialog::makeIoPinsPage() {
    auto* page = new QWidget;
    pinTable_ = named(new QTableWidget(0, 4), QStringLiteral("pintable"));
    pinTable_->setHorizontalHeaderLabels(
        {QStringLiteral("Pins"), QStringLiteral("I/O Type"), QStringLiteral("PU"), QStringLiteral("Identifiers")});
    pinTable_->verticalHeader()->hide();
    pinTable_->horizontalHeader()->setStretchLastSection(true);
    pinTable_->setColumnWidth(0, 50);
    pinTable_->setColumnWidth(1, 120);
    pinTable_->setColumnWidth(2, 36);
    // itemChanged reports a change to an item in whichever column, so the column decides what is
    // stored. The I/O type is missing here because its cell holds a combo box, not an item, and
    // has a handler of its own. A row beyond the model's is ignored.
    connect(pinTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const size_t row = static_cast<size_t>(item->row());
        if (row >= model_.pins.rows.size()) return;
        if (item->column() == 2) model_.pullUps[row] = item->checkState() == Qt::Checked;
        // The model takes the first 150 characters; the cell goes on showing the whole text until
        // the table is filled again.
        if (item->column() == 3) model_.pins.rows[row].identifiers = item->text().left(150).toStdString();
    });
    auto* side = new QVBoxLayout;
    for (const char* hint :
         {"List multiple identifiers", "by separating with commas", "", "PU checked enables", "pullup resister."})
        side->addWidget(new QLabel(QString::fromUtf8(hint)));
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(pinTable_, 1);
    layout->addLayout(side);
    return page;
}

// Lets UpdateSxIoPinsPage() settle the pins in the model, reports each identifier left without a
// pin, and then rebuilds the table. This happens whenever the page comes to the front, so what the
// user entered survives only because the cell handlers have already put it into the model.
void SxWizardDialog::update_iopins_page() {
    const std::vector<std::string> unplaced = UpdateSxIoPinsPage(model_);
    for (const std::string& identifier : unplaced)
        inform(QStringLiteral("Can not allocate all pins: no free pin for ") + Q(identifier));
    // setItem() raises itemChanged. Unblocked, the handler would write to the model while the
    // table is still being filled from it.
    const QSignalBlocker quiet(pinTable_);
    // The table owns its items and cell widgets. A smaller count deletes the surplus rows, and
    // setItem() and setCellWidget() delete what they replace, so nothing has to be cleared first.
    pinTable_->setRowCount(static_cast<int>(model_.pins.rows.size()));
    for (size_t i = 0; i < model_.pins.rows.size(); ++i) {
        const PinRow& pin = model_.pins.rows[i];
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(Q(pin.name));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        pinTable_->setItem(row, 0, name);
        auto* type = new QComboBox;
        for (const std::string& typeName : SxPinTypeNames()) type->addItem(Q(typeName));
        // Set before the connection, so showing the type does not store it.
        type->setCurrentIndex(pin.type);
        // The row is checked when the user chooses, not when the box is made, since the model may
        // have fewer rows by then.
        connect(type, &QComboBox::currentIndexChanged, this, [this, i](int chosen) {
            if (i < model_.pins.rows.size() && chosen >= 0) model_.pins.rows[i].type = chosen;
        });
        pinTable_->setCellWidget(row, 1, type);
        auto* pullUp = new QTableWidgetItem;
        pullUp->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // pullUps runs parallel to pins.rows and needs an entry for each row.
        pullUp->setCheckState(model_.pullUps[i] ? Qt::Checked : Qt::Unchecked);
        pinTable_->setItem(row, 2, pullUp);
        pinTable_->setItem(row, 3, new QTableWidgetItem(Q(pin.identifiers)));
    }
}

// Storing the clock first carries a number typed on the General page over to the page that opens.
// An index out of range, such as -1, gives an empty name and no branch matches. General and
// Drivers have no branch, as showModel() and the device list keep them filled.
void SxWizardDialog::pageChanged(int index) {
    storeClock();
    const QString name = PageNames().value(index);
    if (name == QLatin1String("Communications"))
        update_communications_page();
    else if (name == QLatin1String("Timers"))
        update_timers_page();
    else if (name == QLatin1String("Other"))
        update_other_page();
    else if (name == QLatin1String("Interrupts"))
        update_interrupts_page();
    else if (name == QLatin1String("I/O Pins"))
        update_iopins_page();
}

void SxWizardDialog::setHelp(std::function<void(const QString& topic)> showHelp) {
    showHelp_ = std::move(showHelp);
    // Asks the member, because the parameter has been moved from. An empty function hides the Help
    // button.
    help_->setVisible(static_cast<bool>(showHelp_));
}

// Replaces the buttons by those of the current part. buttons() returns a list of its own, so
// taking buttons out of the group does not disturb the loop. The new ids count from 0 again and
// are places in model_.oscillators, the number a click passes to ChooseSxOscillator().
void SxWizardDialog::fillOscillators() {
    for (QAbstractButton* button : oscButtons_->buttons()) {
        oscButtons_->removeButton(button);
        delete button;
    }
    for (size_t i = 0; i < model_.oscillators.size(); ++i) {
        auto* button = new QRadioButton(Q(model_.oscillators[i].caption));
        oscButtons_->addButton(button, static_cast<int>(i));
        oscLayout_->addWidget(button);
    }
    check(oscButtons_, model_.oscillator);
}

// Takes over the part chosen in the list and refreshes what depends on it, on this page and on
// Communications. The record is cleared both when the update returns false and when it throws. The
// rest runs in either case, so the oscillators and pins shown are those the model then holds.
void SxWizardDialog::update_general_page() {
    model_.part = device_->currentText().toStdString();
    try {
        if (!UpdateSxGeneralPage(model_, database_)) model_.record.reset();
    } catch (const DeviceDatabaseError& e) {
        model_.record.reset();
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    }
    fillOscillators();
    const std::vector<std::string> pins = model_.pins.names();
    fillPins(xmit_, pins, model_.xmit);
    fillPins(rcv_, pins, model_.rcv);
    fillPins(sda_, pins, model_.sda);
    fillPins(scl_, pins, model_.scl);
    {
        const QSignalBlocker quiet(parity_);
        parity_->setCurrentIndex(model_.parity);
    }
    // Found by its object name, so the frame with the buttons must have been laid out. accept()
    // tests the same record once more, as it can be called without the button.
    findChild<QPushButton*>(QStringLiteral("OKBtn"))->setEnabled(model_.record.has_value());
}

// Loads the controls from the model. The Timer 0 frequency, the Timer 1 and 2 groups and the pin
// table are left out: their update methods fill them when the tab is opened.
void SxWizardDialog::showModel() {
    tabs_->setCurrentIndex(0);
    // Set beside the tab, because the tab bar raises no signal when it stands at 0 already.
    pages_->setCurrentIndex(0);
    {
        // Adding the first item to an empty list selects it. Unblocked, that would run
        // update_general_page() and overwrite model_.part with the first part's name before
        // findText() below looks for the wanted one.
        const QSignalBlocker quiet(device_);
        device_->clear();
        for (const std::string& name : model_.partNames) device_->addItem(Q(name));
        device_->setCurrentIndex(device_->findText(Q(model_.part)));
    }
    clock_->setValue(static_cast<double>(model_.clock));
    enable16_->setChecked(model_.enable16);
    delayWdt_->setChecked(model_.delayWdt);
    rs232_->setChecked(model_.rs232);
    baud_->setValue(static_cast<int>(model_.baud));
    i2c_->setChecked(model_.i2c);
    check(wdt_, model_.wdt);
    check(t0Source_, model_.t0External ? 1 : 0);
    check(resolution_, model_.t0Resolution);
    intrb_->setChecked(model_.anyRb);
    intrtcc_->setChecked(model_.rtcc);
    for (size_t bit = 0; bit < 8; ++bit) {
        intrb_bits_[bit]->setChecked(model_.rb[bit]);
        intrb_falling_[bit]->setChecked(model_.rbFalling[bit]);
    }
    for (size_t t = 0; t < 2; ++t)
        for (size_t k = 0; k < 3; ++k) timerInterrupts_[t][k]->setChecked(model_.timerInterrupts[t][k]);
    fillCheckList(drivers_, model_.drivers, &WizardDriver::caption);
    update_general_page();
    // Called outright because toggled is raised on a change alone: an RS-232 box that was off and
    // stays off would leave its fields enabled.
    update_communications_page();
}

// The limits keep a zero or negative clock out of the model: 0 is stored as 1. The cast cuts off a
// fraction, so 4000000.7 becomes 4000000. The edit itself keeps showing what was entered.
void SxWizardDialog::storeClock() { model_.clock = std::clamp(static_cast<long>(clock_->value()), 1L, 999999999L); }

// Puts together what the current page adds to the header, before main and inside main. It reads
// the model as it is, so the caller stores the clock first.
QString SxWizardDialog::pageCodeText() const {
    const std::string page = tabs_->tabText(tabs_->currentIndex()).toStdString();
    return Q(ViewCodeText(SxPageSection(model_, page, WizardSection::Header),
                          SxPageSection(model_, page, WizardSection::BeforeMain),
                          SxPageSection(model_, page, WizardSection::InMain)));
}

// OK can follow straight on typing a clock, with no change of page between, so the clock is stored
// here too. The early returns come before QDialog::accept(), which leaves the dialog open with its
// entries when there is no part or the model has a problem.
void SxWizardDialog::accept() {
    storeClock();
    if (!model_.record) return;
    if (const std::string problem = SxWizardProblem(model_); !problem.empty()) {
        inform(Q(problem));
        return;
    }
    QDialog::accept();
}

SxProjectWizard::SxProjectWizard(const std::string& deviceDatabase, QWidget* parent) : database_(deviceDatabase) {
    // Read before the dialog is built, because makeDriversPage() is given this list in the
    // dialog's constructor. The driver file is looked for in the folder of the device file.
    model_.drivers = ReadDrivers(cutToFolder(deviceDatabase) + "drivers.dat");
    dialog_ = std::make_unique<SxWizardDialog>(model_, database_, parent);
    // May come after the dialog is made, since showModel() is what reads the part names. The
    // dialog refers to model_ and database_, so both have to stay in place while it exists.
    LoadSxParts(model_, database_);
}

// Returns nothing in three cases: the file question is cancelled, the dialog is not accepted, or
// generating fails, and the last is reported through showError first. `model` must be the one
// `dialog` was made with, as the user's choices reach the generator through it.
std::optional<WizardResult> RunSxProjectWizard(SxWizardDialog& dialog, SxWizardModel& model, FileDialogs& files,
                                               const std::string& folder,
                                               const std::function<void(const std::string&)>& showError) {
    dialog.showModel();
    const std::optional<std::string> chosen = files.askSaveFile("C Source Files|*.c|All files|*.*", 1, folder, "");
    if (!chosen) return std::nullopt;
    // The source and header names both come from the one chosen name. The label then shows the
    // source name that the project will be generated under.
    const SxFileNames names = SxWizardNames(*chosen);
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("MAIN_NAME"))) label->setText(Q(names.source));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::string error;
    if (!GenerateSxProject(model, names.source, &error)) {
        showError(error);
        return std::nullopt;
    }
    return WizardResult{names.source, names.header};
}

}  // namespace zul
