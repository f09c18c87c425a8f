/*
 * Collects the parameters of a disassembly in a modal form and runs the disassembler when DASM is
 * pressed. The radio buttons are not kept as members: they are created with object names, and
 * option() looks them up again wherever a choice is set or read. A run takes its state straight
 * from the widgets, so nothing has to be kept in step with them. Success accepts the dialog, and
 * ShowDisassemblerDialog then reads the output name from it.
 */
#include "DisassemblerDialog.h"

#include "Dspic24Disassembler.h"
#include "ImageDisassembler.h"
#include "Messages.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// A group of radio buttons, each named as the dialog's controls are.
QGroupBox* radioGroup(QWidget* owner, const QString& title,
                      std::initializer_list<std::pair<const char*, const char*>> buttons) {
    auto* group = new QGroupBox(title, owner);
    auto* layout = new QVBoxLayout(group);
    for (const auto& [name, caption] : buttons) {
        // Qt makes radio buttons with the same parent exclusive, so using the box as parent keeps
        // a choice in one group from clearing another group.
        auto* button = new QRadioButton(QString::fromUtf8(caption), group);
        button->setObjectName(QLatin1String(name));
        layout->addWidget(button);
    }
    return group;
}

}  // namespace

DisassemblerDialog::DisassemblerDialog(MessagePresenter& presenter, std::function<void(const QString& topic)> showHelp,
                                       QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setObjectName(QStringLiteral("fqevdasm"));
    setWindowTitle(QStringLiteral("Disassembly Parameters"));
    auto* layout = new QGridLayout(this);

    infile_ = new QLineEdit(this);
    infile_->setObjectName(QStringLiteral("infile"));
    infile_->setMinimumWidth(300);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Button1"));
    browse->setFixedWidth(32);
    filename_ = new QLineEdit(this);
    filename_->setObjectName(QStringLiteral("filename"));
    layout->addWidget(new QLabel(QStringLiteral("Input file:"), this), 0, 0);
    layout->addWidget(infile_, 0, 1);
    layout->addWidget(browse, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Output file:"), this), 1, 0);
    layout->addWidget(filename_, 1, 1, 1, 2);

    auto* groups = new QGridLayout;
    groups->addWidget(
        radioGroup(this, QStringLiteral("Disassemble as"),
                   {{"opcode12", "12 Bit opcode"}, {"opcode14", "14 Bit opcode"}, {"opcode24", "24 bit opcode"}}),
        0, 0);
    groups->addWidget(radioGroup(this, QStringLiteral("Label format"),
                                 {{"labeladdr", "Addresses"}, {"labelc", "C Label"}, {"labelmc", "MC ASM Label"}}),
                      0, 1);
    groups->addWidget(
        radioGroup(this, QStringLiteral("Input file"), {{"filehex", "HEX file"}, {"filebin", "Binary file"}}), 1, 0);
    groups->addWidget(
        radioGroup(this, QStringLiteral("Numeric Format"),
                   {{"numbersimple", "Simple (12)"}, {"numberasm", "ASM (12H)"}, {"numberc", "C (0x12)"}}),
        1, 1);
    layout->addLayout(groups, 2, 0, 1, 3);
    // Only these two groups get an initial choice. The opcode and input groups start with nothing
    // checked, which BitBtn3Click reads as the 12-bit core and as input that is not HEX.
    option("labelc")->setChecked(true);
    option("numberc")->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted signal is not connected, so this role alone does not close the dialog;
    // BitBtn3Click decides that after the run.
    dasm_ = buttons->addButton(QStringLiteral("DASM"), QDialogButtonBox::AcceptRole);
    dasm_->setObjectName(QStringLiteral("BitBtn3"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("BitBtn1"));
    // Calling an empty std::function throws, so without a handler the button is hidden and cannot
    // be clicked.
    help->setVisible(bool(showHelp));
    layout->addWidget(buttons, 3, 0, 1, 3);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, QString(), infile_->text(),
                                                          QStringLiteral("Hex files (*.hex);;All files (*)"));
        // A cancelled file dialog returns an empty name, and the text already entered stays.
        if (!name.isEmpty()) infile_->setText(name);
    });
    connect(option("opcode24"), &QRadioButton::clicked, this, &DisassemblerDialog::opcode24Click);
    connect(dasm_, &QPushButton::clicked, this, &DisassemblerDialog::BitBtn3Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [showHelp] { showHelp(QStringLiteral("Disassemble")); });
}

// Searches all descendants, since the buttons are children of the group boxes. An unknown name
// gives null, and the callers here dereference the result directly, so their names must match
// those given in the constructor.
QRadioButton* DisassemblerDialog::option(const char* name) const {
    return findChild<QRadioButton*>(QLatin1String(name));
}

void DisassemblerDialog::showEvent(QShowEvent* event) {
    // Runs at each show, so an output name set before the dialog appears is overwritten.
    filename_->setText(QStringLiteral("asmoutput.c"));
    QDialog::showEvent(event);
}

void DisassemblerDialog::opcode24Click() {
    // In each group the supported choice is checked first; exclusivity then clears its siblings,
    // so no disabled button stays checked.
    option("filehex")->setChecked(true);
    option("filebin")->setEnabled(false);
    option("labeladdr")->setChecked(true);
    option("labelc")->setEnabled(false);
    option("labelmc")->setEnabled(false);
    option("numberc")->setChecked(true);
    option("numberasm")->setEnabled(false);
    option("numbersimple")->setEnabled(false);
}

void DisassemblerDialog::BitBtn3Click() {
    const std::string input = infile_->text().toStdString(), output = filename_->text().toStdString();
    std::string error;
    bool done;
    if (option("opcode24")->isChecked()) {
        done = Disassemble24BitHexFile(input, output, &error);
    } else {
        DisassemblyOptions options;
        options.core14 = option("opcode14")->isChecked();
        options.hexInput = option("filehex")->isChecked();
        // The buttons become an enum value: neither gives 0 (Addresses), labelc gives 1, labelmc
        // gives 2. The numbers below follow the same scheme with ASM as 1 and C as 2, so the
        // enumerators must keep that order.
        options.format.labels =
            LabelStyle(int(option("labelc")->isChecked()) + 2 * int(option("labelmc")->isChecked()));
        options.format.numbers =
            NumberFormat(int(option("numberasm")->isChecked()) + 2 * int(option("numberc")->isChecked()));
        done = DisassembleImageFile(input, output, options, &error);
    }
    if (!done) {
        // Returning without accept() leaves the dialog open with its entries, so the user can
        // correct them and run again.
        ShowErrorMessage(presenter_, error);
        return;
    }
    accept();
}

QString ShowDisassemblerDialog(QWidget* parent, MessagePresenter& presenter,
                               std::function<void(const QString& topic)> showHelp) {
    DisassemblerDialog dialog(presenter, std::move(showHelp), parent);
    // The dialog object outlives exec(), so its line edit can still be read here.
    return dialog.exec() == QDialog::Accepted ? dialog.filename()->text() : QString();
}

}  // namespace zul
