// Message boxes of the GUI programs: the presenter behind XMessageBox and ShowErrorMessage.
//
// In: a text, a caption, the kind of message, the button set and, when the caller names one, the
// default button. Out: a modal QMessageBox (a QInputDialog for a line of text) over the parent window,
// and the answer the user chose.
#pragma once

#include "Messages.h"

class QWidget;

namespace zul {

class QtMessagePresenter : public MessagePresenter {
public:
    explicit QtMessagePresenter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageAnswer show(const std::string& text, const std::string& caption, MessageKind kind,
                       ButtonSet buttons) override;
    MessageAnswer showWithDefault(const std::string& text, const std::string& caption, MessageKind kind,
                                  ButtonSet buttons, MessageAnswer defaultAnswer) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt) override;

private:
    QWidget* parent_;
};

}  // namespace zul
