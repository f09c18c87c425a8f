/*
 * Runs the new-project wizard from asking for the project's name through the tabbed dialog to
 * generating the files. The pages share one WizardModel; the clock and three check boxes of the
 * General page reach it only through storeControls, which therefore runs before their values are
 * needed. showModel loads the controls at the start of a run, partChanged loads the chosen part
 * and refreshes what depends on it, and pageChanged refreshes a page when its tab is opened.
 * RunProjectWizard calls these steps in order.
 */
#include "WizardDialog.h"

#include "CodeWindow.h"
#include "FileDialogs.h"
#include "FuseFrame.h"
#include "GroupedNumberEdit.h"
#include "InstallDirs.h"
#include "WizardAnalogPage.h"
#include "WizardCommsPage.h"
#include "WizardOtherPage.h"
#include "WizardPageControls.h"
#include "WizardSpiLcdPage.h"
#include "WizardTimersPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zul {

// Adds the button row and the outer layout to a wizard dialog. The Help button starts hidden and
// is returned so that the caller can show it once there is help to offer. The dialog is the
// context of the connections, so the callbacks are no longer called once it is destroyed.
QPushButton* LayOutWizardFrame(QDialog& dialog, QTabBar* tabs, QStackedWidget* pages, const char* viewName,
                               std::function<void()> viewCode, std::function<void()> help) {
    auto* view = named(new QPushButton(QStringLiteral("View Code  Generated from this tab <<<<<<<")), viewName);
    QObject::connect(view, &QPushButton::clicked, &dialog, std::move(viewCode));
    auto* ok = named(new QPushButton(QStringLiteral("OK")), "OKBtn");
    ok->setDefault(true);
    // accept is virtual, so the click runs the dialog's own override, which can refuse to close.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), "CancelBtn");
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* helpButton = named(new QPushButton(QStringLiteral("Help")), "HelpBtn");
    helpButton->hide();
    QObject::connect(helpButton, &QPushButton::clicked, &dialog, std::move(help));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(view);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    return helpButton;
}

const QStringList& WizardDialog::PageNames() {
    // These names are the tab captions, the pages' object names and the keys compared in the
    // constructor and in pageChanged; pageCodeText also passes them to PageSection. Renaming one
    // means changing those comparisons too.
    static const QStringList names = {"General", "Communications", "SPI and LCD", "Timers",   "QOITimers",   "Analog",
                                      "Other",   "Interrupts",     "Drivers",     "I/O Pins", "Header Files"};
    return names;
}

WizardDialog::WizardDialog(WizardModel& model, DeviceDatabase& database, QWidget* parent)
    : QDialog(parent), model_(model), database_(database) {
    setObjectName(QStringLiteral("fqevwizard"));
    setWindowTitle(QStringLiteral("New project"));
    showCode = [this](const QString& text) { ShowCodeWindow(text, this); };
    inform = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Information"), text); };

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabSet"));
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Notebook"));

    // Tab and page are added in the same step, so a tab's index is also its page's index. A name
    // without a branch below gets an empty widget.
    for (const QString& name : PageNames()) {
        tabs_->addTab(name);
        QWidget* page = name == QLatin1String("General")          ? makeGeneralPage()
                        : name == QLatin1String("Interrupts")     ? makeInterruptsPage()
                        : name == QLatin1String("Header Files")   ? makeHeaderFilesPage()
                        : name == QLatin1String("Drivers")        ? makeDriversPage()
                        : name == QLatin1String("I/O Pins")       ? makeIoPinsPage()
                        : name == QLatin1String("Communications") ? (commsPage_ = new CommunicationsPage(model_))
                        : name == QLatin1String("Other")          ? (otherPage_ = new OtherPage(model_))
                        : name == QLatin1String("Analog")         ? (analogPage_ = new AnalogPage(model_))
                        : name == QLatin1String("SPI and LCD")    ? (spiLcdPage_ = new SpiLcdPage(model_))
                        : name == QLatin1String("Timers")         ? (timersPage_ = new TimersPage(model_))
                        : name == QLatin1String("QOITimers")      ? (qoiTimersPage_ = new QoiTimersPage(model_))
                                                                  : new QWidget;
        page->setObjectName(name);
        pages_->addWidget(page);
    }
    // Connected after the loop because adding the first tab already changes the current tab, and
    // pageChanged uses pages that would not exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        pages_->setCurrentIndex(index);
        pageChanged(index);
    });
    // partChanged reaches into several pages, so it is connected once they have all been created.
    connect(device_, &QComboBox::currentIndexChanged, this, [this] { partChanged(); });
    connect(braces_, &QButtonGroup::idClicked, this, [this](int id) { model_.sameLineBraces = id != 0; });

    help_ = LayOutWizardFrame(
        *this, tabs_, pages_, "np_view",
        [this] {
            // The General page may hold newer values than the model, and the code text is built
            // from the model alone.
            storeControls();
            showCode(pageCodeText());
        },
        [this] {
            if (showHelp_) showHelp_(QStringLiteral("ProjectWizard"));
        });
    resize(960, 520);  // room for all eleven tabs
}

// Creates the controls without values: showModel fills them, and partChanged builds the fuse list.
QWidget* WizardDialog::makeGeneralPage() {
    auto* general = new QWidget;
    auto* form = new QFormLayout;
    device_ = new QComboBox;
    device_->setObjectName(QStringLiteral("NP_DEVICE"));
    form->addRow(QStringLiteral("Device:"), device_);
    clock_ = new GroupedNumberEdit;
    clock_->setObjectName(QStringLiteral("np_clock"));
    form->addRow(QStringLiteral("Oscilator Frequency:"), clock_);
    const auto check = [](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption));
        box->setObjectName(QString::fromUtf8(name));
        return box;
    };
    icd_ = check("enableicd", "Enable Integrated Chip Debugging (ICD)");
    sixteenBit_ = check("enable16", "Use 16 bit pointers for Full RAM use");
    delayWdt_ = check("delaywdt", "Restart WDT during calls to DELAY");
    auto* fuses = new QGroupBox(QStringLiteral("Fuses"));
    fuses->setObjectName(QStringLiteral("FusesGroup"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    fuseFrame_ = new FuseFrame;
    scroll->setWidget(fuseFrame_);
    auto* fusesLayout = new QVBoxLayout(fuses);
    fusesLayout->addWidget(scroll);
    auto* style = new QGroupBox(QStringLiteral("Function Generation"));
    style->setObjectName(QStringLiteral("functiongenoptions"));
    braces_ = new QButtonGroup(this);
    auto* styleLayout = new QVBoxLayout(style);
    for (const char* caption : {"Opening brace on the following line", "Opening brace on the same line"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption));
        // The id is the number of buttons added so far: 0 for the following line and 1 for the
        // same line. The click handler's id != 0 and the lookup in showModel rely on this order.
        braces_->addButton(radio, braces_->buttons().size());
        styleLayout->addWidget(radio);
    }
    mainName_ = new QLabel;
    mainName_->setObjectName(QStringLiteral("MAIN_NAME"));
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    for (QWidget* w : std::initializer_list<QWidget*>{icd_, sixteenBit_, delayWdt_, style, mainName_})
        left->addWidget(w);
    left->addStretch();
    auto* layout = new QHBoxLayout(general);
    layout->addLayout(left);
    layout->addWidget(fuses, 1);
    return general;
}

QWidget* WizardDialog::makeInterruptsPage() {
    return checkListPage(this, QStringLiteral("Interrupts"), QStringLiteral("intchecklist"), interrupts_,
                         model_.interrupts);
}

QWidget* WizardDialog::makeHeaderFilesPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Header Files"));
    auto* grid = new QGridLayout(group);
    auto* outside = new QVBoxLayout;
    int n = 0;
    for (const HeaderFileBox& box : HeaderFileBoxes()) {
        auto* check = new QCheckBox(QString::fromUtf8(box.caption));
        check->setObjectName(QString::fromUtf8(box.name));
        // The handler needs its own copy of the caption, because it runs long after this loop has
        // ended.
        const std::string caption = box.caption;
        connect(check, &QCheckBox::toggled, this, [this, caption](bool on) {
            if (on)
                model_.headerFiles.checked.insert(caption);
            else
                model_.headerFiles.checked.erase(caption);
            // The offer of the np_libm box may change with this one, so its enabled state is
            // worked out again.
            if (caption == "Dynamic memory") update_headerfiles_page();
        });
        // These two boxes stand beside the group and do not advance n, so the grid gets no gaps.
        // The others fill columns of eight: n = 9 lands in row 1 of column 1.
        if (caption == "ZERO_RAM" || caption == "Dynamic memory") {
            outside->addWidget(check);
        } else {
            grid->addWidget(check, n % 8, n / 8);
            ++n;
        }
    }
    auto* column = new QVBoxLayout;
    column->addWidget(group);
    column->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(column);
    layout->addLayout(outside);
    layout->addStretch();
    outside->addStretch();
    update_headerfiles_page();
    return page;
}

QWidget* WizardDialog::makeDriversPage() {
    return checkListPage(this, QStringLiteral("Standard Drivers"), QStringLiteral("driverlist"), drivers_,
                         model_.drivers);
}

void WizardDialog::fillDriverList() { fillCheckList(drivers_, model_.drivers, &WizardDriver::caption); }

QWidget* WizardDialog::makeIoPinsPage() {
    auto* page = new QWidget;
    pinTable_ = new QTableWidget(0, 3);
    pinTable_->setObjectName(QStringLiteral("pintable"));
    pinTable_->setHorizontalHeaderLabels(
        {QStringLiteral("Pins"), QStringLiteral("I/O Type"), QStringLiteral("Identifiers")});
    pinTable_->verticalHeader()->hide();
    pinTable_->horizontalHeader()->setStretchLastSection(true);
    pinTable_->setColumnWidth(0, 60);
    pinTable_->setColumnWidth(1, 130);
    connect(pinTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const size_t row = static_cast<size_t>(item->row());
        // Only the identifiers are stored here; the I/O type column holds combo boxes with a
        // handler of their own. A row past the model's pins is ignored.
        if (item->column() != 2 || row >= model_.pins.rows.size()) return;
        // The model takes at most the first 150 characters of the cell.
        model_.pins.rows[row].identifiers = item->text().left(150).toStdString();
    });
    auto* pullups = new QCheckBox(QStringLiteral("Enable Pullups on port B"));
    pullups->setObjectName(QStringLiteral("pullups"));
    connect(pullups, &QCheckBox::toggled, this, [this](bool on) { model_.pullups = on; });
    auto* side = new QVBoxLayout;
    side->addWidget(pullups);
    side->addSpacing(20);
    side->addWidget(new QLabel(QStringLiteral("List multiple identifiers")));
    side->addWidget(new QLabel(QStringLiteral("by separating with commas")));
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(pinTable_, 1);
    layout->addLayout(side);
    return page;
}

// Lets the model code place the pins, then rebuilds the table from model_.pins.rows so that table
// row i is again pin i.
void WizardDialog::update_iopins_page() {
    const std::vector<std::string> unplaced = UpdateIoPinsPage(model_);
    // Each identifier left without a pin gets its own message, shown before the table is refilled.
    for (const std::string& identifier : unplaced)
        inform(QStringLiteral("Can not allocate all pins: no free pin for ") + QString::fromStdString(identifier));
    // Without the blocker, the setItem calls below would send itemChanged and write the texts back
    // into the model.
    const QSignalBlocker quiet(pinTable_);
    pinTable_->setRowCount(static_cast<int>(model_.pins.rows.size()));
    for (size_t i = 0; i < model_.pins.rows.size(); ++i) {
        const PinRow& pin = model_.pins.rows[i];
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(QString::fromStdString(pin.name));
        // The name identifies the pin and is not a choice, so its cell cannot be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        pinTable_->setItem(row, 0, name);
        auto* type = new QComboBox;
        for (const std::string& typeName : PinTypeNames()) type->addItem(QString::fromStdString(typeName));
        type->setCurrentIndex(pin.type);
        // Connected after setCurrentIndex, so showing the stored type does not go through SetType.
        // The captured row index holds until the next rebuild, which replaces this box.
        connect(type, &QComboBox::currentIndexChanged, this, [this, type, i](int chosen) {
            // "Analog" only for a pin that is "Not used"; a refused choice shows the pin's type again.
            if (!model_.pins.SetType(i, chosen)) {
                // Without the blocker, putting the old type back would call this handler again.
                const QSignalBlocker quietType(type);
                type->setCurrentIndex(model_.pins.rows[i].type);
            }
        });
        pinTable_->setCellWidget(row, 1, type);
        pinTable_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(pin.identifiers)));
    }
}

// Brings a page up to date when its tab is opened. General and Drivers have no branch because
// showModel and partChanged load their controls.
void WizardDialog::pageChanged(int index) {
    const QString name = PageNames().value(index);
    if (name == QLatin1String("Interrupts")) {
        // A list that already has entries is left alone here; partChanged refills it for a new
        // part.
        if (interrupts_->count() == 0) update_interrupts_page();
    } else if (name == QLatin1String("Header Files")) {
        update_headerfiles_page();
    } else if (name == QLatin1String("I/O Pins")) {
        update_iopins_page();
    } else if (name == QLatin1String("Communications")) {
        commsPage_->update_communications_page();
    } else if (name == QLatin1String("SPI and LCD")) {
        spiLcdPage_->update_spilcd_page();
    } else if (name == QLatin1String("Timers")) {
        // The clock may have been edited since it was last stored, so it goes into the model
        // before the refresh. The same holds for the three later branches that call storeControls.
        storeControls();
        timersPage_->update_timers_page();
    } else if (name == QLatin1String("QOITimers")) {
        storeControls();
        qoiTimersPage_->update_qoitimers_page();
    } else if (name == QLatin1String("Analog")) {
        storeControls();
        analogPage_->update_analog_page();
    } else if (name == QLatin1String("Other")) {
        storeControls();
        otherPage_->update_other_page();
    }
}

void WizardDialog::update_interrupts_page() {
    fillCheckList(interrupts_, model_.interrupts, &InterruptChoice::description);
}

void WizardDialog::update_headerfiles_page() {
    // The lookup gives null while the dialog contains no box of that name, and then nothing
    // happens.
    if (auto* libm = findChild<QCheckBox*>(QStringLiteral("np_libm")))
        libm->setEnabled(model_.headerFiles.stdlibmOffered());
}

// Passing an empty function hides the Help button again.
void WizardDialog::setHelp(std::function<void(const QString& topic)> showHelp) {
    showHelp_ = std::move(showHelp);
    help_->setVisible(static_cast<bool>(showHelp_));
}

// Loads the controls from the model at the start of a run and returns to the first tab, so a
// dialog used again does not open where it was left. partChanged comes last because it reads the
// device list filled here.
void WizardDialog::showModel() {
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);
    {
        // Refilling must not trigger partChanged: the first name added would become current and
        // replace model_.part before findText looks it up.
        const QSignalBlocker quiet(device_);
        device_->clear();
        for (const std::string& name : model_.partNames) device_->addItem(QString::fromStdString(name));
        device_->setCurrentIndex(device_->findText(QString::fromStdString(model_.part)));
    }
    clock_->setValue(static_cast<double>(model_.clock));
    icd_->setChecked(model_.enableIcd);
    sixteenBit_->setChecked(model_.enable16);
    delayWdt_->setChecked(model_.delayWdt);
    // The ids 0 and 1 were given out in makeGeneralPage, so the button exists for both values.
    braces_->button(model_.sameLineBraces ? 1 : 0)->setChecked(true);
    fillDriverList();
    // Called directly because the blocked list sent no signal. If the stored part is not in the
    // list, nothing is selected and the part name becomes empty.
    partChanged();
}

// Takes the chosen part into the model, loads its data and refreshes what depends on it. The
// record must be settled before the page calls, since refreshes such as the analog one read it.
void WizardDialog::partChanged() {
    model_.part = device_->currentText().toStdString();
    try {
        // A false result and a database error both end without a record, so data of the previous
        // part cannot linger. The pages are refreshed even then.
        if (!UpdateGeneralPage(model_, database_)) model_.record.reset();
    } catch (const DeviceDatabaseError& e) {
        model_.record.reset();
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    }
    fuseFrame_->rebuild(model_.fuses);
    // showChoices is used instead of the page's refresh, which would select the first RS-232 line
    // and write its text.
    commsPage_->showChoices();
    otherPage_->showPart();
    analogPage_->showPart();
    spiLcdPage_->update_spilcd_page();
    timersPage_->update_timers_page();
    qoiTimersPage_->update_qoitimers_page();
    update_interrupts_page();
    // Each box needs both the offer for this part and a loaded record; without a record, offers
    // left in the model do not count.
    icd_->setEnabled(model_.icdOffered && model_.record);
    sixteenBit_->setEnabled(model_.sixteenBitOffered && model_.record);
    // Without a record there is no part to generate for, so OK stays disabled until one loads.
    findChild<QPushButton*>(QStringLiteral("OKBtn"))->setEnabled(model_.record.has_value());
}

void WizardDialog::storeControls() {
    // The fraction is cut off and the result held between 1 and 100000000: 0 becomes 1, and
    // 250000000 becomes 100000000. The model thus never gets a clock of zero from this control.
    model_.clock = std::clamp(static_cast<long>(clock_->value()), 1L, 100000000L);
    model_.enableIcd = icd_->isChecked();
    model_.enable16 = sixteenBit_->isChecked();
    model_.delayWdt = delayWdt_->isChecked();
}

// Asks for the current tab's text in the three sections and joins them for display. It reads the
// model and not the controls, so storeControls has to run before it.
QString WizardDialog::pageCodeText() const {
    const std::string page = tabs_->tabText(tabs_->currentIndex()).toStdString();
    return QString::fromStdString(ViewCodeText(PageSection(model_, page, WizardSection::Header),
                                               PageSection(model_, page, WizardSection::BeforeMain),
                                               PageSection(model_, page, WizardSection::InMain)));
}

// The controls are stored before the dialog closes because the project is generated from the model
// after exec returns. Without a record the dialog simply stays open, even if accept is reached by
// a way other than the disabled button.
void WizardDialog::accept() {
    storeControls();
    if (!model_.record) return;
    QDialog::accept();
}

ProjectWizard::ProjectWizard(const std::string& deviceDatabase, bool sameLineBraces, QWidget* parent)
    : database_(deviceDatabase) {
    model_.sameLineBraces = sameLineBraces;
    // The drivers are loaded from the folder that holds the device database.
    LoadWizardDrivers(model_, cutToFolder(deviceDatabase));
    dialog_ = std::make_unique<WizardDialog>(model_, database_, parent);
    // The parts can be loaded after the dialog is built, because the device list is filled from
    // the model only in showModel.
    LoadWizardParts(model_, database_);
}

// The types the name dialog offers: the project's C source is named, or its project file.
const char* const kWizardNameFilter = "C Source Files|*.c|Project files|*.pjt|All files|*.*";

// Returns the names of the generated source and header, or nothing when either dialog is cancelled
// or generation fails. model must be the object the dialog was built on: the pages write their
// choices there, and GenerateProject reads them from it.
std::optional<WizardResult> RunProjectWizard(WizardDialog& dialog, WizardModel& model, FileDialogs& files,
                                             const std::string& folder, const std::string& compilerFolder,
                                             const std::string& includeList,
                                             const std::function<void(const std::string&)>& showError) {
    std::string error;
    // A failure here is reported but does not end the run.
    if (!LoadWizardDescriptions(model, compilerFolder, &error)) showError(error);
    // Must come before showModel, which copies the model's state into the controls.
    StartWizardRun(model);
    dialog.showModel();
    // The name is asked for before the wizard opens; cancelling ends the run with no project
    // generated.
    const std::optional<std::string> chosen = files.askSaveFile(kWizardNameFilter, 1, folder, "");
    if (!chosen) return std::nullopt;
    const WizardFileNames names = WizardNames(*chosen);
    // Shows the source name on the General page; without that label the run goes on all the same.
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("MAIN_NAME")))
        label->setText(QString::fromStdString(names.source));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Reached only after OK, with the controls stored and a part record present, as accept demands
    // both.
    if (!GenerateProject(model, names.source, compilerFolder, includeList, &error)) {
        showError(error);
        return std::nullopt;
    }
    return WizardResult{names.source, names.header};
}

}  // namespace zul
