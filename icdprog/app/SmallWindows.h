// The small windows of icd: "Write One Word", "Configuration Fuses", the picture's "Configure" dialog
// and the warning dialog of the driver's warnings. Each hands its buttons to the logic (or to the
// target state) and owns nothing the logic needs.
#pragma once

#include "DriverBinding.h"
#include "WriteOneWord.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zul {

class MessagePresenter;
class TTargetState;

class WriteOneWindow : public QDialog {
    Q_OBJECT
public:
    WriteOneWindow(QWidget* parent, TWriteOne& logic);
    QLineEdit* Address() const { return address_; }
    QLineEdit* Value() const { return value_; }
    QPushButton* WriteButton() const { return write_; }

private:
    TWriteOne& logic_;
    QLineEdit* address_;
    QLineEdit* value_;
    QPushButton* write_;
};

class ConfigFusesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConfigFusesWindow(QWidget* parent);
    // Fills both memos and shows the window modally.
    void ShowConfiguration(const std::string& raw, const std::string& fuses);
    void Fill(const std::string& raw, const std::string& fuses);
    QPlainTextEdit* Raw() const { return raw_; }
    QPlainTextEdit* Fuses() const { return fuses_; }

private:
    QPlainTextEdit* raw_;
    QPlainTextEdit* fuses_;
};

// The picture and the target message of the main window; an Apply is undone by Cancel.
class ImageConfigureDialog : public QDialog {
    Q_OBJECT
public:
    ImageConfigureDialog(QWidget* parent, TTargetState& state, MessagePresenter& presenter);
    // Fills the fields from the state, shows the dialog modally and stores or restores.
    void Execute();
    void Fill();
    void Finish(bool ok);  // what closing does (the tests close without a loop)
    QLineEdit* Image() const { return image_; }
    QLineEdit* Text() const { return text_; }
    QSpinBox* X() const { return x_; }
    QSpinBox* Y() const { return y_; }
    QCheckBox* Visible() const { return visible_; }
    QPushButton* Button(const QString& caption) const;
    std::function<std::optional<std::string>()> onBrowse;

private:
    bool CheckImage();
    void Store(const std::string& image, bool visible, int x, int y, const std::string& text);
    TTargetState& state_;
    MessagePresenter& presenter_;
    QLineEdit* image_;
    QLineEdit* text_;
    QSpinBox* x_;
    QSpinBox* y_;
    QCheckBox* visible_;
    std::string oldImage_, oldText_;
    bool oldVisible_ = false;
    int oldX_ = 0, oldY_ = 0;
};

// The driver's warning: Continue or Stop, and "Show Warnings".
class WarningDialog : public QDialog, public IWarningDialog {
    Q_OBJECT
public:
    WarningDialog(QWidget* parent, MessagePresenter& presenter);
    bool Ask(const std::string& text, const std::string& caption, bool& showWarnings) override;
    void Fill(const std::string& text, const std::string& caption);
    QCheckBox* ShowWarnings() const { return show_; }

private:
    MessagePresenter& presenter_;
    QPlainTextEdit* memo_;
    QCheckBox* show_;
};

}  // namespace zul
