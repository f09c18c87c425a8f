// Message boxes as a portable interface.
//
// In: a text, a caption and a button-set byte (1 OK, 2 Cancel, 4 No, 8 Yes). Out: the answer byte
// (0 OK, 1 Cancel, 2 No, 3 Yes, 4 anything else: a Yes/No box closed or escaped without an answer).
// The logic that turns the button byte into a button set and the answer into its byte lives here; a
// presenter shows the message (a dialog in the GUI programs, printed lines in the command-line
// programs).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace zul {

enum MessageButton : uint8_t { kButtonOk = 1, kButtonCancel = 2, kButtonNo = 4, kButtonYes = 8 };

// RetryCancel (which no button byte chooses) answers Retry or Cancel.
enum class ButtonSet { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// Other: the box was closed or escaped without one of its buttons where no button means "leave it"
// (a Yes/No question): the asking command is called off.
enum class MessageAnswer : uint8_t { Ok = 0, Cancel = 1, No = 2, Yes = 3, Other = 4, Retry = 5 };

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

// OK and Cancel -> OK/Cancel; else OK -> OK; else Yes, No and Cancel -> Yes/No/Cancel; else Yes and
// No -> Yes/No; anything else -> OK.
ButtonSet ChooseButtonSet(uint8_t buttons);

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual MessageAnswer show(const std::string& text, const std::string& caption, MessageKind kind,
                               ButtonSet buttons) = 0;
    // The same message with the button of `defaultAnswer` as the default one, the one Return presses:
    // for a question whose Yes does harm when pressed without reading. A presenter without a default
    // button (printed lines) shows it as show() does.
    virtual MessageAnswer showWithDefault(const std::string& text, const std::string& caption, MessageKind kind,
                                          ButtonSet buttons, MessageAnswer /*defaultAnswer*/) {
        return show(text, caption, kind, buttons);
    }
    // Asks for one line of text; nullopt when the user cancels.
    virtual std::optional<std::string> askText(const std::string& caption, const std::string& prompt) = 0;
};

// The message box with a portable button set; the answer byte.
uint8_t XMessageBox(MessagePresenter& presenter, const std::string& text, const std::string& caption, uint8_t buttons);
// An error box with one OK button.
void ShowErrorMessage(MessagePresenter& presenter, const std::string& text);

// Messages as printed lines: errors to `errors`, everything else to `output`. A question is answered
// from `input` when one is given (y/yes, n/no, c/cancel, o/ok, any case); without input, or at the end
// of input, it takes the answer that does nothing: Cancel, else No, else OK.
class ConsolePresenter : public MessagePresenter {
public:
    ConsolePresenter(std::ostream& output, std::ostream& errors, std::istream* input = nullptr);
    MessageAnswer show(const std::string& text, const std::string& caption, MessageKind kind,
                       ButtonSet buttons) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt) override;

private:
    std::ostream& output_;
    std::ostream& errors_;
    std::istream* input_;
};

}  // namespace zul
