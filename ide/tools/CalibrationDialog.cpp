/*
 * Builds and runs a modal form that collects a HEX file, a part group and an output name, then
 * hands them to ExtractCalibration. One table ties each group to its radio button, and both
 * directions of lookup go through it. The OK handler does the extraction itself and closes the
 * dialog with the outcome, which ShowCalibrationExtractDialog turns into a file name or an empty
 * text.
 */
#include "CalibrationDialog.h"

#include "Messages.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zul {

namespace {

// The name is the button's object name, by which groupButton finds it again, so it must be unique
// within the dialog.
struct GroupButton {
    CalibrationGroup group;
    const char* name;
    const char* caption;
};
constexpr GroupButton kGroups[] = {{CalibrationGroup::Words512, "IS512", "508,518"},
                                   {CalibrationGroup::Words1024, "IS1024", "505,509,519,671,673"},
                                   {CalibrationGroup::Words2048, "IS2048", "672,674"},
                                   {CalibrationGroup::Pic14000, "IS14000", "14000"}};

}  // namespace

// Fills the grid from top to bottom. The helpers share `row` and move it on themselves, so the
// order of the calls is the order on screen.
CalibrationDialog::CalibrationDialog(MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setObjectName(QStringLiteral("fqevgcal"));
    setWindowTitle(QStringLiteral("Extract Calibration Data"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    const auto label = [&](const char* text) {
        layout->addWidget(new QLabel(QString::fromUtf8(text), this), row++, 0, 1, 3);
    };
    // Sets the member passed in by reference and returns the Browse button, which is connected
    // further down. `row` moves on only with the third widget, because all three share one line.
    const auto fileRow = [&](QLineEdit*& edit, const char* name, const char* buttonName) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        auto* browse = new QPushButton(QStringLiteral("Browse"), this);
        browse->setObjectName(QLatin1String(buttonName));
        layout->addWidget(new QLabel(QStringLiteral("Filename:"), this), row, 0);
        layout->addWidget(edit, row, 1);
        layout->addWidget(browse, row++, 2);
        return browse;
    };
    label("Instructions:");
    label("1. Use a device programmer to read your windowed part");
    label("into a .HEX file.");
    QPushButton* browseInput = fileRow(inputfile_, "inputfile", "Button1");
    label("2. Select the device:");
    auto* groups = new QGroupBox(this);
    auto* groupLayout = new QHBoxLayout(groups);
    for (const GroupButton& g : kGroups) {
        // Having the same parent makes the radio buttons exclude one another, so no button group
        // is needed.
        auto* button = new QRadioButton(QLatin1String(g.caption), groups);
        button->setObjectName(QLatin1String(g.name));
        groupLayout->addWidget(button);
    }
    // Looks the button up by its object name, so it can only come after the loop that creates the
    // buttons. It also makes sure that a group is chosen from the start.
    groupButton(CalibrationGroup::Words512)->setChecked(true);
    layout->addWidget(groups, row++, 0, 1, 3);
    label("3. Pick a name for the include file this utility will create");
    label("with the constants.   Mark the part with this  name.");
    QPushButton* browseOutput = fileRow(outfile_, "outfile", "Button2");
    label("4. Add a #include line to your source files.  Change the ");
    label("filename before programming a chip to the chip name. ");
    label("Comment the include out for OTP parts.");

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(buttons, row, 0, 1, 3);

    connect(browseInput, &QPushButton::clicked, this, [this] {
        const QString name =
            QFileDialog::getOpenFileName(this, QStringLiteral("Input .HEX filename"), inputfile_->text(),
                                         QStringLiteral("HEX files (*.hex);;All files (*)"));
        // A cancelled file dialog returns an empty name; the text already in the field then stays.
        if (!name.isEmpty()) inputfile_->setText(name);
    });
    connect(browseOutput, &QPushButton::clicked, this, [this] {
        // The save dialog asks before replacing a file; its folder must exist.
        const QString name = QFileDialog::getSaveFileName(this, QString(), outfile_->text(),
                                                          QStringLiteral("Include file (*.h *.cal);;All files (*)"));
        if (!name.isEmpty()) outfile_->setText(name);
    });
    // OK leads to the handler and not straight to accept(), so the dialog stays open until the
    // extraction has run.
    connect(ok_, &QPushButton::clicked, this, &CalibrationDialog::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for a group that is not in the table; callers use the result unchecked, so a new
// group needs a row there.
QRadioButton* CalibrationDialog::groupButton(CalibrationGroup group) const {
    for (const GroupButton& g : kGroups)
        if (g.group == group) return findChild<QRadioButton*>(QLatin1String(g.name));
    return nullptr;
}

CalibrationGroup CalibrationDialog::group() const {
    for (const GroupButton& g : kGroups)
        if (groupButton(g.group)->isChecked()) return g.group;
    // Reached only if no button is checked; the answer is then the same group the constructor
    // preselects.
    return CalibrationGroup::Words512;
}

// Either outcome closes the dialog. After a failure the message comes first and reject() follows,
// so the caller sees the same result as after Cancel, and another try means opening the dialog
// again.
void CalibrationDialog::BitBtn1Click() {
    std::string error;
    if (!ExtractCalibration(inputfile_->text().toStdString(), outfile_->text().toStdString(), group(), &error)) {
        ShowErrorMessage(presenter_, error);
        reject();
        return;
    }
    accept();
}

QString ShowCalibrationExtractDialog(QWidget* parent, MessagePresenter& presenter) {
    CalibrationDialog dialog(presenter, parent);
    // The name is read from the field while the dialog still exists, and copied out as the return
    // value.
    return dialog.exec() == QDialog::Accepted ? dialog.outfile()->text() : QString();
}

}  // namespace zul
