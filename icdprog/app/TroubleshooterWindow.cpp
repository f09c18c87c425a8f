/*
 * Shows the serial tests and acts as the view their logic writes to: buttons call the logic, which
 * answers through AddResult, SetControlsEnabled and Flash. Showing and hiding are paired through
 * parked_, so that Hidden reaches the logic only after Shown was due. Both ways of closing ask the
 * logic first.
 */
#include "TroubleshooterWindow.h"

#include "FileDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace zul {

TroubleshooterWindow::TroubleshooterWindow(QWidget* parent, FileDialogs& dialogs, Tcommdiagwnd::LowLevel ll)
    : QDialog(parent), dialogs_(dialogs), logic_(std::move(ll), *this) {
    setWindowTitle("ICD Serial Tests");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Port Number"), 0, 0);
    port_ = new QSpinBox(this);
    port_->setRange(1, 99);
    port_->setValue(1);
    grid->addWidget(port_, 0, 1);
    results_ = new QPlainTextEdit(this);
    results_->setReadOnly(true);
    results_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(results_, 1, 0, 1, 2);
    auto* tests = new QGroupBox("Tests", this);
    auto* column = new QVBoxLayout(tests);
    auto* portTest = new QPushButton("Port", tests);
    auto* reset = new QPushButton("Reset", tests);
    auto* baud = new QPushButton("Baud Rate", tests);
    column->addWidget(portTest);
    column->addWidget(reset);
    column->addWidget(baud);
    column->addStretch(1);
    grid->addWidget(tests, 1, 2);
    auto* save = new QPushButton("Save Results", this);
    grid->addWidget(save, 2, 2);
    connect(portTest, &QPushButton::clicked, this, [this] { logic_.PortTest(); });
    connect(reset, &QPushButton::clicked, this, [this] { logic_.ResetTest(); });
    connect(baud, &QPushButton::clicked, this, [this] { logic_.BaudRateTest(); });
    connect(save, &QPushButton::clicked, this, [this] {
        // Without a chosen file nothing is written; an existing file is replaced, not appended to.
        const auto file = dialogs_.askSaveFile("Text files|*.txt", 1, "", "results.txt");
        if (!file) return;
        QFile out(QString::fromStdString(*file));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream(&out) << results_->toPlainText() << "\n";
        }
    });
}

void TroubleshooterWindow::ClearResults() { results_->clear(); }
void TroubleshooterWindow::AddResult(const std::string& line) {
    results_->appendPlainText(QString::fromStdString(line));
}
bool TroubleshooterWindow::ResultsEmpty() const { return results_->toPlainText().isEmpty(); }
int TroubleshooterWindow::PortNumber() const { return port_->value(); }

void TroubleshooterWindow::SetControlsEnabled(bool enabled) {
    // Group boxes are skipped because disabling one would disable its children as well. The result
    // box and its inner parts, such as the scroll bars, stay usable so that the output can be read
    // during a test.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != results_ && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w) && !results_->isAncestorOf(w))
            w->setEnabled(enabled);
}

void TroubleshooterWindow::Flash() {
    QPalette palette = results_->palette();
    palette.setColor(QPalette::Text, Qt::red);
    results_->setPalette(palette);
    // A nested event loop holds the caller for half a second while the window goes on painting, so
    // other events, clicks included, may be handled before this returns.
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    // The colour comes from the application's palette, not from the box, so a Flash started inside
    // another one cannot leave the text red.
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
    results_->setPalette(palette);
}

QPushButton* TroubleshooterWindow::Button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// The first test runs once the window is on the screen: the driver processes window events while it
// works, and doing so inside the show left a first-shown window at a blank 100 x 30.
void TroubleshooterWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        // The window may be hidden again before the timer fires, and a quick hide and show queues
        // two timers; the second finds parked_ set and does nothing.
        if (!isVisible() || parked_) return;
        // Set before the call, as a hide handled while Shown still runs must find it and call
        // Hidden.
        parked_ = true;
        logic_.Shown();
    });
}

void TroubleshooterWindow::hideEvent(QHideEvent* event) {
    // A window hidden before its timer fired was never parked, so there is nothing to undo.
    if (parked_) logic_.Hidden();
    parked_ = false;
    QDialog::hideEvent(event);
}

void TroubleshooterWindow::closeEvent(QCloseEvent* event) {
    if (!logic_.CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches a dialog through reject without a close event, so the refusal in closeEvent alone
// would not stop it during a test.
void TroubleshooterWindow::reject() {
    if (!logic_.CanClose()) return;
    QDialog::reject();
}

}  // namespace zul
