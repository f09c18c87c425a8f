// The compile status window: what the compile status model shows, as a window.
//
// In: the rows of the CompileStatus model as they change (a new project line starts a compile and
// shows the window), the end of a compile with how long the window stays, keys, the tack and help
// buttons, the window's size and position in qev.ini ("compilestatus": width, top, left). Out: the
// rows at their places in a white window 435 to 1024 pixels wide and 300 high (project 48, lines 80
// and 112, counts 144, animation 160, ROM bar 176, RAM bar 216, the error panel at 176 in place of the
// bars), the tack button (hint "Click to hide window ASAP") and the help button (hint "Open ZUL C Help
// File") at the right edge; after the compile the window stays up held until a key, the tack button or
// the close box, or for the timed seconds; its size and position are written once it was resized.
// While the compiler runs, pending events are processed at each report, so the IDE stays live.
#pragma once

#include "CompileStatus.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QToolButton;

namespace zul {

class HelpTopics;
class SettingsFile;

class CompileStatusWindow : public QDialog, public CompileStatusObserver {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 435;
    static constexpr int kMaxWidth = 1024;
    static constexpr int kHeight = 300;

    // Observes `model` for its life; `help` may be null (no help button then).
    CompileStatusWindow(CompileStatus& model, SettingsFile& settings, HelpTopics* help, QWidget* parent = nullptr);
    ~CompileStatusWindow() override;

    void rowChanged(const CompileStatusState& state, StatusRow row) override;
    void processMessages() override;
    void finished(const CompileStatusState& state, const HoldDecision& hold) override;

    bool held() const { return held_; }
    QTimer& timer() { return timer_; }
    QToolButton* tackButton() const { return tack_; }
    QToolButton* helpButton() const { return helpButton_; }
    QString rowText(const char* name) const;
    bool rowShown(const char* name) const;
    // Writes width, top and left to "compilestatus" once the window was resized.
    void SaveStatusWindowPos();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Animation;

    // Shows the window modally until it is dismissed (and the timer, when running, ends).
    void holdUp();
    void layoutRows();
    void applyLayout(const CompileStatusState& state);

    CompileStatus& model_;
    SettingsFile& settings_;
    HelpTopics* help_;
    QLabel *line1_, *line2_, *line3_, *line7_;
    QWidget *romRow_, *ramRow_, *errorPanel_;
    QProgressBar *rom_, *ram_;
    QLabel *error1_, *error2_;
    Animation* animation_;
    QToolButton *tack_, *helpButton_ = nullptr;
    QTimer timer_;
    bool held_ = false;
    bool moved_ = false;
};

}  // namespace zul
