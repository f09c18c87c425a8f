/*
 * Lays out the main window and joins it to a TControlWindow in both directions: clicks and keys go
 * out through logic_, and the logic calls back through the view methods to change the widgets. The
 * widgets are made before SetLogic supplies the logic, so the handlers test logic_ when they fire
 * and do nothing while it is null. Buttons and panels sit in arrays indexed by their enums, which
 * lets one lambda wire the commands and one method enable or disable a control. Further windows
 * open through std::function hooks.
 */
#include "MainWindow.h"

#include "FileDialogs.h"
#include "HelpTopics.h"
#include "ProgramVersion.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef ZUL_FILE_VERSION
// The build may define the version itself; this fallback keeps the file compiling when it does
// not.
#define ZUL_FILE_VERSION ""
#endif

namespace zul {

// Captions and their patterns alternate, divided by bars. The compiler joins these literals with
// nothing in between, so each one that is followed by another must end in a bar.
const char* const kDownloadFilter =
    "COFF or HEX files (*.hex, *.cof, *.o, *.out)|*.hex;*.cof;*.o;*.out|COFF files (*.cof, *.o, *.out)|*.cof;*.o;*.out|"
    "Intel HEX files (*.hex)|*.hex|All Files|*.*";

IcdMainWindow::IcdMainWindow(FileDialogs& dialogs) : dialogs_(dialogs) {
    const std::string version = ZUL_FILE_VERSION;
    setWindowTitle(QString::fromStdString("ICD Control Program   V" +
                                          ProgramVersionText(version.empty() ? std::nullopt : std::optional(version))));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* layout = new QHBoxLayout;
    outer->addLayout(layout);

    picture_ = new QLabel(central);
    picture_->setObjectName("Image1");
    // The picture is stretched to this fixed size whatever its own size is, so positions on it are
    // counted in label pixels and not in pixels of the image file.
    picture_->setFixedSize(470, 260);
    picture_->setScaledContents(true);
    picture_->setFrameShape(QFrame::Panel);
    picture_->setFrameShadow(QFrame::Sunken);
    // With this policy Qt builds the right-click menu from the label's own actions, so adding the
    // action is enough.
    picture_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* configure = new QAction("&Configure...", picture_);
    picture_->addAction(configure);
    connect(configure, &QAction::triggered, this, [this] {
        if (onConfigurePicture) onConfigurePicture();
    });
    // QLabel has no signal for a double click; the filter lets eventFilter catch it.
    picture_->installEventFilter(this);
    // As a child of the picture this label lies on top of it, and its position counts from the
    // picture's top left corner. The fixed width below makes long text wrap and grow downwards.
    message_ = new QLabel(picture_);
    message_->setObjectName("fwlabel");
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFixedWidth(220);
    layout->addWidget(picture_);

    auto* column = new QVBoxLayout;
    // Files each new button under its enum value. The connections further down read these slots,
    // so a button has to be made before its on() call.
    auto button = [&](Control c, const char* text) {
        auto* b = new QPushButton(text, central);
        buttons_[c] = b;
        return b;
    };
    auto* download = button(DownloadButton, "Download To Target");
    recent_ = new QToolButton(central);
    recent_->setObjectName("SpeedButton1");
    recent_->setArrowType(Qt::DownArrow);
    recent_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(recent_);
    recent_->setMenu(menu);
    // The menu is filled anew each time it is about to open, so changes to the recent list need no
    // notice to this window.
    connect(menu, &QMenu::aboutToShow, this, &IcdMainWindow::FillRecentMenu);
    // Kept with the other buttons so that SetControlEnabled reaches it too. It has no on() call,
    // since its click opens the menu and the entries carry the commands.
    buttons_[RecentButton] = recent_;
    auto* row = new QHBoxLayout;
    row->addWidget(download, 1);
    row->addWidget(recent_);
    column->addLayout(row);
    column->addWidget(button(TestTargetButton, "Test Target"));
    column->addWidget(button(RunButton, "Run Program"));
    column->addWidget(button(UpdateFirmwareButton, "Update ICD Firmware"));
    column->addWidget(button(TestIcdButton, "Test ICD"));
    column->addWidget(button(ConfigurePortButton, "Configure Port"));
    column->addWidget(button(CheckCommButton, "Check COMM"));
    column->addWidget(button(HelpButton, "Help"));
    column->addWidget(button(AdvancedButton, "Advanced..."));
    column->addStretch(1);
    layout->addLayout(column);
    // The status line: what the last download did, on as many lines as its reason needs.
    statusLine_ = new QLabel(central);
    statusLine_->setObjectName("StatusLine");
    statusLine_->setFrameShape(QFrame::StyledPanel);
    statusLine_->setFrameShadow(QFrame::Sunken);
    statusLine_->setWordWrap(true);
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for one line of text, the frame on both sides and 4 pixels more, so the line keeps its
    // height while empty. With a line spacing of 16 and a frame of 1 that is 16 + 2 + 4 = 22.
    statusLine_->setMinimumHeight(statusLine_->fontMetrics().lineSpacing() + 2 * statusLine_->frameWidth() + 4);
    outer->addWidget(statusLine_);
    setCentralWidget(central);

    // Takes the command as a member pointer and looks up logic_ only at the click, so SetLogic may
    // come after this wiring.
    auto on = [this](Control c, void (TControlWindow::*command)()) {
        connect(buttons_[c], &QAbstractButton::clicked, this, [this, command] {
            if (logic_) (logic_->*command)();
        });
    };
    on(DownloadButton, &TControlWindow::DownloadCommand);
    on(TestTargetButton, &TControlWindow::TestTargetCommand);
    on(RunButton, &TControlWindow::RunCommand);
    on(UpdateFirmwareButton, &TControlWindow::UpdateFirmwareCommand);
    on(TestIcdButton, &TControlWindow::TestIcdCommand);
    on(ConfigurePortButton, &TControlWindow::ConfigurePortCommand);
    on(CheckCommButton, &TControlWindow::CheckCommCommand);
    on(HelpButton, &TControlWindow::HelpCommand);
    on(AdvancedButton, &TControlWindow::AdvancedCommand);

    // Keys go to KeyPressed and not through a button's click, so the enabled state of a button
    // does not hold them back here.
    auto key = [this](QKeySequence sequence, TControlWindow::Key k) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, k] {
            if (logic_) logic_->KeyPressed(k);
        });
    };
    key(QKeySequence(Qt::Key_F7), TControlWindow::Key::F7);
    key(QKeySequence(Qt::Key_F2), TControlWindow::Key::F2);
    key(QKeySequence(Qt::Key_F1), TControlWindow::Key::F1);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), TControlWindow::Key::ProductionTest);

    for (int p = 0; p < PanelCount; ++p) {
        panels_[p] = new QLabel(this);
        panels_[p]->setAlignment(Qt::AlignCenter);
        panels_[p]->setFixedWidth(kPanelWidths[p]);
        panels_[p]->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(panels_[p]);
    }
    // Reads the panel widths, so it must follow the loop that sets them.
    FitStatusBar();
}

void IcdMainWindow::FitStatusBar() {
    // Starting widths of 110, 90, 90, 200 and 140 make 630, and with the 40 extra the window
    // cannot be made narrower than 670. SetPanel calls this again whenever a panel changes width.
    int total = 40;
    for (const QLabel* panel : panels_) total += panel->width();
    setMinimumWidth(total);
}

void IcdMainWindow::FillRecentMenu() {
    QMenu* menu = recent_->menu();
    // The menu owns the actions added below, so clearing it deletes them along with their
    // connections.
    menu->clear();
    if (!logic_) return;
    const TMRUList& list = logic_->Recent();
    for (size_t i = 0; i < list.Count(); ++i) {
        // The entry's number is its key; the file's name shows whole, every "&" in it as itself.
        QString caption = QString::fromStdString(list.Item(i));
        caption.replace("&", "&&");
        QAction* action = menu->addAction(QStringLiteral("&%1  ").arg(i + 1) + caption);
        // The action keeps the position in the list, not the name. That position counts from 0
        // while the caption counts from 1, so the entry shown as 1 runs RecentFileCommand(0).
        connect(action, &QAction::triggered, this, [this, i] {
            if (logic_) logic_->RecentFileCommand(i);
        });
    }
}

void IcdMainWindow::BringToFront() {
    // show() and raise() alone would leave a minimized window minimized.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void IcdMainWindow::SetControlEnabled(Control control, bool enabled) { buttons_[control]->setEnabled(enabled); }

void IcdMainWindow::SetPanel(Panel panel, const std::string& text) {
    QLabel* label = panels_[panel];
    label->setText(QString::fromStdString(text));
    label->setToolTip(QString::fromStdString(text));
    // The panel's own width, or wider when the text in this font needs more.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 8;
    const int width = std::max(kPanelWidths[panel], needed);
    if (width != label->width()) {
        label->setFixedWidth(width);
        FitStatusBar();
    }
}

void IcdMainWindow::SetRunCaption(const std::string& text) {
    buttons_[RunButton]->setText(QString::fromStdString(text));
}

void IcdMainWindow::SetStatusLine(const std::string& text, bool failed) {
    statusLine_->setText(QString::fromStdString(text));
    QPalette palette = statusLine_->palette();
    // The normal colour is taken from the application's palette and not from the label, whose own
    // may still be red from an earlier failure.
    palette.setColor(QPalette::WindowText,
                     failed ? QColor(Qt::red).darker(130) : QApplication::palette().color(QPalette::WindowText));
    statusLine_->setPalette(palette);
}

// A file that cannot be loaded gives a null pixmap, which leaves the picture area empty.
void IcdMainWindow::ShowPicture(const std::string& file) { picture_->setPixmap(QPixmap(QString::fromStdString(file))); }

void IcdMainWindow::SetTargetMessage(const std::string& text, bool visible, int x, int y) {
    message_->setText(QString::fromStdString(text));
    // Comes after the new text, so that the height fits the wrapped lines.
    message_->adjustSize();
    message_->move(x, y);
    message_->setVisible(visible);
}

std::optional<std::string> IcdMainWindow::AskDownloadFile(const std::string& folder) {
    // The title is set beforehand because askOpenFile has no parameter for it here.
    dialogs_.setNextTitle("Download To Target");
    const auto choice = dialogs_.askOpenFile(kDownloadFilter, 1, folder);
    if (!choice) return std::nullopt;
    return choice->path;
}

void IcdMainWindow::ShowAdvancedWindow() {
    if (onAdvanced) onAdvanced();
}

void IcdMainWindow::ShowProductionTest() {
    if (onProductionTest) onProductionTest();
}

void IcdMainWindow::OpenHelp(const std::string& compilerDir) {
    if (onHelp) onHelp(compilerDir);
}

// close() leads to closeEvent, so a close asked for by the logic also passes the CanClose test.
void IcdMainWindow::CloseWindow() { close(); }

void IcdMainWindow::closeEvent(QCloseEvent* event) {
    // A refusal must ignore the event, which keeps the window open, and must return before Close
    // is called on the logic. With no logic set the window simply closes.
    if (logic_ && !logic_->CanClose()) {
        event->ignore();
        return;
    }
    if (logic_) logic_->Close();
    event->accept();
}

bool IcdMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonDblClick) {
        if (onConfigurePicture) onConfigurePicture();
        // True ends the handling of the double click here; other events take the normal path
        // through the base class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace zul
