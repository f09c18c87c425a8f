/*
 * Builds the snapshot settings dialog and its comment dialog, and copies settings between the
 * widgets and logic_.options. The tables below drive both the building and the copying: each entry
 * pairs a widget's object name with a SnapshotOptions member, and the widgets are found again by
 * that name. LoadControls fills the widgets from the options and StoreControls writes them back,
 * so whatever needs the user's current entries must store first. Now and Close both store before
 * the dialog ends, and a loaded profile goes into the options first and then to the widgets.
 */
#include "SnapshotDialog.h"

#include "FileDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zul {

namespace {

// Caption and pattern are separated by a bar; the Load and Save dialogs share this filter.
const char* const kProfileFilter = "Snapshot Profiles|*.sna";

// One check box: `name` is its object name, by which check() finds it later, and `field` is the
// option it shows. A name must be unique among the check boxes, or two entries would read and
// write the same widget.
struct Box {
    const char* name;
    const char* caption;
    bool SnapshotOptions::*field;
};

// The "What" check boxes in the order they stand, two columns; ram and romrange carry ranges.
const Box kWhat[] = {
    {"status", "Time, project, PC, W and status", &SnapshotOptions::status},
    {"watches", "Watches", &SnapshotOptions::watches},
    {"breaks", "Breaks", &SnapshotOptions::breaks},
    {"ram", "RAM -", &SnapshotOptions::ram},
    {"rompc", "ROM - PC location only", &SnapshotOptions::rompc},
    {"rompcpm6", "ROM - PC +/-6 locations", &SnapshotOptions::rompcpm6},
    {"romrange", "ROM -", &SnapshotOptions::romrange},
    {"lastc", "Last C line executed", &SnapshotOptions::lastc},
    {"nextc", "Next C line to execute", &SnapshotOptions::nextc},
    {"perifs", "Peripherals", &SnapshotOptions::perifs},
    {"eeprom", "Data EEPROM", &SnapshotOptions::eeprom},
    {"stack", "Stack", &SnapshotOptions::stack},
    {"eval", "Eval result", &SnapshotOptions::eval},
    {"monitorall", "Monitor - All", &SnapshotOptions::monitorall},
    {"monitornew", "Monitor - New lines only", &SnapshotOptions::monitornew},
    {"logall", "Log - All", &SnapshotOptions::logall},
    {"lognew", "Log - New lines only", &SnapshotOptions::lognew},
    {"errors", "Error messages", &SnapshotOptions::errors},
    {"config", "Configuration", &SnapshotOptions::config},
};
// These boxes are built in their own group but loaded and stored by the same kind of loop as
// kWhat.
const Box kWhen[] = {
    {"whenbreak", "After every break", &SnapshotOptions::whenbreak},
    {"whenstep", "After each single step", &SnapshotOptions::whenstep},
};

// One hex edit field and the 16-bit option behind it. The name must equal one given to rangeRow in
// the constructor, since LoadControls and StoreControls use the found field without a null check.
struct Range {
    const char* name;
    uint16_t SnapshotOptions::*field;
};
const Range kRanges[] = {
    {"ramstart", &SnapshotOptions::ramstart},
    {"ramend", &SnapshotOptions::ramend},
    {"romstart", &SnapshotOptions::romstart},
    {"romend", &SnapshotOptions::romend},
};

// No leading zeros are added: 0x7F shows as "7F" and 0 as "0". StoreControls parses the same form
// back in base 16.
QString HexText(uint16_t value) { return QString::number(value, 16).toUpper(); }

// Adds a slash only where one is needed: "a" and "b" give "a/b", "a/" and "b" also give "a/b", and
// an empty folder gives just the name.
std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// --- Comments --------------------------------------------------------------------------------------

Tfqevnotes::Tfqevnotes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fqevnotes"));
    setWindowTitle(QStringLiteral("Comments"));
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    layout->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clear empties the memo but leaves the dialog open, unlike the other two buttons.
    connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
    resize(360, 220);
}

// An empty memo gives no lines at all, where split would return one empty string. A trailing line
// break does yield a last empty line.
QStringList Tfqevnotes::Lines() const {
    const QString text = memo_->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// --- Snapshot ------------------------------------------------------------------------------------

Tfqevdbgsnap::Tfqevdbgsnap(SnapshotDialogLogic& logic, std::string profilesDir, QWidget* parent)
    : QDialog(parent),
      logic_(logic),
      profilesDir_(std::move(profilesDir)),
      ownDialogs_(std::make_unique<QtFileDialogs>(this)),
      dialogs_(ownDialogs_.get()) {
    // Widgets are created first, then the signals are connected, and only then are the options
    // loaded. The helpers find widgets by object name, so each name must be set before the first
    // check() or field() call that uses it.
    setObjectName(QStringLiteral("fqevdbgsnap"));
    setWindowTitle(QStringLiteral("Snapshot of debugger state"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    auto* whereBox = new QGroupBox(QStringLiteral("Where"), this);
    whereBox->setObjectName(QStringLiteral("where"));
    auto* whereLayout = new QVBoxLayout(whereBox);
    where_ = new QButtonGroup(this);
    const char* places[] = {"Printer", "Append to file", "Unique file", "Overwrite file"};
    // The loop index becomes the button's id, which is stored as options.where and compared with
    // SnapshotOptions::Printer. The order of `places` must therefore match those values.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(places[i]), whereBox);
        radio->setObjectName(QStringLiteral("where%1").arg(i));
        where_->addButton(radio, i);
        whereLayout->addWidget(radio);
    }
    auto* fileRow = new QHBoxLayout;
    snapfilename_ = new QLineEdit(whereBox);
    snapfilename_->setObjectName(QStringLiteral("snapfilename"));
    browseButton_ = new QPushButton(QStringLiteral("..."), whereBox);
    browseButton_->setObjectName(QStringLiteral("browseButton"));
    browseButton_->setFixedWidth(28);
    fileRow->addWidget(snapfilename_, 1);
    fileRow->addWidget(browseButton_);
    whereLayout->addLayout(fileRow);
    combutton_ = new QPushButton(QStringLiteral("Append comment"), whereBox);
    combutton_->setObjectName(QStringLiteral("combutton"));
    whereLayout->addWidget(combutton_);
    left->addWidget(whereBox);

    auto* whenBox = new QGroupBox(QStringLiteral("When"), this);
    auto* whenLayout = new QVBoxLayout(whenBox);
    for (const Box& b : kWhen) {
        auto* c = new QCheckBox(QString::fromLatin1(b.caption), whenBox);
        c->setObjectName(QString::fromLatin1(b.name));
        whenLayout->addWidget(c);
    }
    left->addWidget(whenBox);

    auto* profiles = new QGroupBox(QStringLiteral("Snapshot Profiles"), this);
    auto* profileLayout = new QVBoxLayout(profiles);
    profilelist_ = new QListWidget(profiles);
    profilelist_->setObjectName(QStringLiteral("profilelist"));
    profileLayout->addWidget(profilelist_, 1);
    auto* profileButtons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Load"), profiles);
    load->setObjectName(QStringLiteral("BitBtn2"));
    auto* save = new QPushButton(QStringLiteral("Save"), profiles);
    save->setObjectName(QStringLiteral("BitBtn4"));
    profileButtons->addWidget(load);
    profileButtons->addWidget(save);
    profileLayout->addLayout(profileButtons);
    left->addWidget(profiles, 1);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    auto* what = new QGroupBox(QStringLiteral("What"), this);
    auto* grid = new QGridLayout(what);
    grid->setVerticalSpacing(2);
    // One validator owned by the dialog serves all four range fields. Four hex digits at most keep
    // a value within 0xFFFF, so it fits the uint16_t options; an empty field is allowed too.
    const auto* hex = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), this);
    // Puts a check box and its two hex fields on one line and returns the widget holding them.
    // Adding the box to this layout moves it under `row`, but findChild searches all levels, so
    // check() still finds it.
    auto rangeRow = [&](QCheckBox* box, const char* from, const char* to) {
        auto* row = new QWidget(what);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(box);
        for (const char* name : {from, to}) {
            auto* edit = new QLineEdit(row);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setMaxLength(4);
            edit->setValidator(hex);
            edit->setFixedWidth(48);
            h->addWidget(edit);
            // `name` is compared as a pointer, which is enough to put the label after the first
            // field only.
            if (name == from) h->addWidget(new QLabel(QStringLiteral("to"), row));
        }
        h->addStretch(1);
        return row;
    };
    int n = 0;
    for (const Box& b : kWhat) {
        auto* c = new QCheckBox(QString::fromLatin1(b.caption), what);
        c->setObjectName(QString::fromLatin1(b.name));
        QWidget* cell = c;
        // The two boxes with ranges are recognised by their option member; the others go into the
        // grid as they are.
        if (b.field == &SnapshotOptions::ram) cell = rangeRow(c, "ramstart", "ramend");
        if (b.field == &SnapshotOptions::romrange) cell = rangeRow(c, "romstart", "romend");
        grid->addWidget(cell, n, 0);
        ++n;
    }
    right->addWidget(what);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* now = new QPushButton(QStringLiteral("Now"), this);
    now->setObjectName(QStringLiteral("BitBtn1"));
    now->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addStretch(1);
    buttons->addWidget(now);
    buttons->addWidget(close);
    right->addLayout(buttons);

    // A change of choice toggles two buttons, the old one off and the new one on. Acting only on
    // the second updates the file controls once, when the new id is already the checked one.
    connect(where_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) UpdateVisibility();
    });
    // "Last C line executed" can be chosen only while snapshots after single steps are on.
    // Disabling the box does not clear its tick, so StoreControls still keeps the value.
    connect(check("whenstep"), &QCheckBox::toggled, this, [this](bool on) { check("lastc")->setEnabled(on); });
    // A cancelled file dialog returns no name and leaves the typed one untouched.
    connect(browseButton_, &QPushButton::clicked, this, [this] {
        const auto name = dialogs_->askSaveFile("Text files|*.txt|All files|*.*", 1, std::string(),
                                                snapfilename_->text().toStdString());
        if (name) snapfilename_->setText(QString::fromStdString(*name));
    });
    connect(combutton_, &QPushButton::clicked, this, [this] { AppendComment(); });
    // The list is read again even after a cancel, so it also picks up files that changed in the
    // folder.
    connect(load, &QPushButton::clicked, this, [this] {
        if (const auto choice = dialogs_->askOpenFile(kProfileFilter, 1, profilesDir_)) LoadProfile(choice->path);
        RefreshProfiles();
    });
    // Refreshing after the save lets a new profile appear in the list at once.
    connect(save, &QPushButton::clicked, this, [this] {
        if (const auto name = dialogs_->askSaveFile(kProfileFilter, 1, profilesDir_, std::string())) SaveProfile(*name);
        RefreshProfiles();
    });
    // List entries carry no extension, so it is put back here: entry "x" in folder "p" loads
    // "p/x.sna".
    connect(profilelist_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LoadProfile(Joined(profilesDir_, item->text().toStdString() + ".sna")); });
    // The settings must be in logic_.options before done() ends the dialog, because the caller
    // acts on NowResult after that.
    connect(now, &QPushButton::clicked, this, [this] {
        StoreControls();
        done(NowResult);
    });
    // Close keeps the entries as well; it differs from Now only in the result it returns.
    connect(close, &QPushButton::clicked, this, [this] {
        StoreControls();
        reject();
    });
    LoadControls();
    RefreshProfiles();
}

// These lookups return null for an unknown name, and the callers here use the result directly. A
// renamed widget must be renamed in the tables and in the literal calls too.
QCheckBox* Tfqevdbgsnap::check(const char* name) const { return findChild<QCheckBox*>(QString::fromLatin1(name)); }
QLineEdit* Tfqevdbgsnap::field(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
QRadioButton* Tfqevdbgsnap::whereButton(int index) const { return qobject_cast<QRadioButton*>(where_->button(index)); }

// Overwrites every control with the stored options, so entries not yet passed through
// StoreControls are lost.
void Tfqevdbgsnap::LoadControls() {
    const SnapshotOptions& o = logic_.options;
    for (const Box& b : kWhat) check(b.name)->setChecked(o.*b.field);
    for (const Box& b : kWhen) check(b.name)->setChecked(o.*b.field);
    for (const Range& r : kRanges) field(r.name)->setText(HexText(o.*r.field));
    // A stored value without a matching button leaves the present choice as it is.
    if (QAbstractButton* button = where_->button(o.where)) button->setChecked(true);
    snapfilename_->setText(QString::fromStdString(o.fileName));
    // Set directly, as setChecked sends no toggled signal when the state stays the same;
    // UpdateVisibility is called below for the same reason.
    check("lastc")->setEnabled(o.whenstep);
    UpdateVisibility();
}

void Tfqevdbgsnap::StoreControls() {
    SnapshotOptions& o = logic_.options;
    for (const Box& b : kWhat) o.*b.field = check(b.name)->isChecked();
    for (const Box& b : kWhen) o.*b.field = check(b.name)->isChecked();
    // "1F" becomes 31; an empty field fails to parse and becomes 0, since toUInt returns 0 on
    // failure.
    for (const Range& r : kRanges) o.*r.field = static_cast<uint16_t>(field(r.name)->text().toUInt(nullptr, 16));
    // checkedId is -1 when no button is chosen, and appending to a file is then the default.
    o.where = where_->checkedId() >= 0 ? where_->checkedId() : SnapshotOptions::AppendToFile;
    o.fileName = snapfilename_->text().toStdString();
}

// The options can change while the dialog is hidden, so each showing starts from them again. The
// controls are filled before the base class handles the event.
void Tfqevdbgsnap::showEvent(QShowEvent* event) {
    LoadControls();
    QDialog::showEvent(event);
}

// The file name, the browse button and the comment button have a use only when the output goes to
// a file, so they are hidden for the printer.
void Tfqevdbgsnap::UpdateVisibility() {
    const bool file = where_->checkedId() != SnapshotOptions::Printer;
    snapfilename_->setVisible(file);
    browseButton_->setVisible(file);
    combutton_->setVisible(file);
}

void Tfqevdbgsnap::RefreshProfiles() {
    // Without clearing first, each refresh would add the names a second time.
    profilelist_->clear();
    for (const std::string& name : ListSnapshotProfiles(profilesDir_))
        profilelist_->addItem(QString::fromStdString(name));
}

// On failure the error is shown and the controls keep what the user entered; on success they are
// replaced by the profile's values.
void Tfqevdbgsnap::LoadProfile(const std::string& file) {
    std::string error;
    if (!logic_.options.LoadSnapshotProfile(file, &error)) return Error(error);
    LoadControls();
}

void Tfqevdbgsnap::SaveProfile(const std::string& file) {
    // The profile is written from the options, so what is on screen must be stored first. The
    // options keep these values even if writing the file then fails.
    StoreControls();
    std::string error;
    if (!logic_.options.SaveSnapshotProfile(file, &error)) Error(error);
}

// Asks for the text in a modal dialog and appends it to the file named in the edit field. That
// name is read from the widget, so it applies before StoreControls has run.
void Tfqevdbgsnap::AppendComment() {
    Tfqevnotes notes(this);
    // A RunNotes callback, when set, takes the place of the modal exec and decides by its result
    // whether the comment is accepted.
    const bool ok = RunNotes ? RunNotes(notes) : notes.exec() == QDialog::Accepted;
    if (!ok) return;
    std::vector<std::string> lines;
    for (const QString& line : notes.Lines()) lines.push_back(line.toStdString());
    std::string error;
    if (!AppendSnapshotComment(snapfilename_->text().toStdString(), lines, error)) Error(error);
}

// OnError, when set, receives the text instead of the message box, so no modal box waits for an
// answer.
void Tfqevdbgsnap::Error(const std::string& text) {
    if (OnError)
        OnError(text);
    else
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(text));
}

}  // namespace zul
