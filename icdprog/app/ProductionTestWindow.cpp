/*
 * Shows the production test dialog and acts as the view of the logic_ object it holds. Button
 * clicks call the logic, which answers through the Set methods and reads the spin box through
 * RevisionNumber. The first revision read waits for the event loop after the dialog is shown.
 */
#include "ProductionTestWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace zul {

// logic_ receives this dialog before the widgets exist, so the view methods can work only once the
// body below has made them.
ProductionTestWindow::ProductionTestWindow(QWidget* parent, const DbgEntries& dbg)
    : QDialog(parent), logic_(dbg, *this) {
    setWindowTitle("Production Test");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Make sure th ICD is connected to the PC and a test fixture"), 0, 0, 1, 4);
    grid->addWidget(new QLabel("Revision Number"), 1, 0);
    revision_ = new QSpinBox(this);
    // The spin box clamps to this range: SetRevisionNumber(40) would show 31, and RevisionNumber
    // returns 0 to 31.
    revision_->setRange(0, 31);
    grid->addWidget(revision_, 1, 1);
    auto* get = new QPushButton("Get", this);
    auto* set = new QPushButton("Set", this);
    grid->addWidget(get, 1, 2);
    grid->addWidget(set, 1, 3);
    grid->addWidget(new QLabel("Current ICD Type:"), 2, 0);
    kind_ = new QLabel(this);
    QPalette red = kind_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    kind_->setPalette(red);
    grid->addWidget(kind_, 2, 1, 1, 3);
    auto* group = new QGroupBox("Test Results", this);
    results_ = new QPlainTextEdit(group);
    results_->setReadOnly(true);
    (new QVBoxLayout(group))->addWidget(results_);
    grid->addWidget(group, 3, 0, 1, 4);
    auto* test = new QPushButton("Test", this);
    test->setDefault(true);
    auto* done = new QPushButton("Done", this);
    grid->addWidget(test, 4, 2);
    grid->addWidget(done, 4, 3);
    connect(test, &QPushButton::clicked, this, [this] { logic_.Test(); });
    connect(get, &QPushButton::clicked, this, [this] { logic_.ReadRevision(); });
    connect(set, &QPushButton::clicked, this, [this] { logic_.WriteRevision(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

// The revision is read once the window is on the screen: the driver processes window events while it
// waits for the unit, and doing so inside the show left a first-shown window at a blank 100 x 30.
void ProductionTestWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been hidden again before the timer fires, and then the unit is not
        // read. Passing this as the context drops the call if the dialog is destroyed first.
        if (isVisible()) logic_.ReadRevision();
    });
}

void ProductionTestWindow::SetMemo(const std::string& text) { results_->setPlainText(QString::fromStdString(text)); }
void ProductionTestWindow::SetRevisionNumber(int number) { revision_->setValue(number); }
int ProductionTestWindow::RevisionNumber() const { return revision_->value(); }
void ProductionTestWindow::SetKind(const std::string& text) { kind_->setText(QString::fromStdString(text)); }

void ProductionTestWindow::SetControlsEnabled(bool enabled) {
    // The search also reaches nested widgets. The group box is left out because disabling it would
    // disable the results inside it, which stay readable and scrollable during a test.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != results_ && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w)) w->setEnabled(enabled);
}

// Finds a button by its exact caption, so changing a caption in the constructor makes a lookup by
// the old one return null.
QPushButton* ProductionTestWindow::Button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

}  // namespace zul
