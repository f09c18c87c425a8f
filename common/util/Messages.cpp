/*
 * Turns a button byte into a button set, and puts messages and questions on text streams.
 * XMessageBox and ShowErrorMessage work through whatever presenter they are given;
 * ConsolePresenter prints the text and, for a question, reads lines until one names a button of
 * the set. When no line can be read, it falls back to an answer that declines.
 */
#include "Messages.h"

#include <cctype>
#include <istream>
#include <ostream>

namespace zul {

ButtonSet ChooseButtonSet(uint8_t buttons) {
    // All bits of the mask must be set, so a larger set is tested before the smaller one it
    // contains: with OK tested first, 3 would give Ok instead of OkCancel.
    auto has = [buttons](uint8_t b) { return (buttons & b) == b; };
    if (has(kButtonOk | kButtonCancel)) return ButtonSet::OkCancel;
    if (has(kButtonOk)) return ButtonSet::Ok;
    if (has(kButtonYes | kButtonNo | kButtonCancel)) return ButtonSet::YesNoCancel;
    if (has(kButtonYes | kButtonNo)) return ButtonSet::YesNo;
    return ButtonSet::Ok;
}

uint8_t XMessageBox(MessagePresenter& presenter, const std::string& text, const std::string& caption, uint8_t buttons) {
    return static_cast<uint8_t>(presenter.show(text, caption, MessageKind::Plain, ChooseButtonSet(buttons)));
}

void ShowErrorMessage(MessagePresenter& presenter, const std::string& text) {
    presenter.show(text, "Error", MessageKind::Error, ButtonSet::Ok);
}

// Only references and a pointer are kept, so the streams must outlive the presenter.
ConsolePresenter::ConsolePresenter(std::ostream& output, std::ostream& errors, std::istream* input)
    : output_(output), errors_(errors), input_(input) {}

namespace {

const char* choicesOf(ButtonSet buttons) {
    switch (buttons) {
    case ButtonSet::Ok:
        return "";
    case ButtonSet::OkCancel:
        return " [ok/cancel]";
    case ButtonSet::YesNo:
        return " [yes/no]";
    case ButtonSet::YesNoCancel:
        return " [yes/no/cancel]";
    case ButtonSet::RetryCancel:
        return " [retry/cancel]";
    }
    return "";
}

MessageAnswer quietAnswer(ButtonSet buttons) {
    switch (buttons) {
    case ButtonSet::Ok:
        return MessageAnswer::Ok;
    case ButtonSet::YesNo:
        return MessageAnswer::No;
    case ButtonSet::OkCancel:
    case ButtonSet::YesNoCancel:
    case ButtonSet::RetryCancel:
        return MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

// The whole line must equal the word, apart from case: "yes " with a trailing space gives nullopt,
// and so does a button of another set, such as "y" for OkCancel.
std::optional<MessageAnswer> answerOf(std::string word, ButtonSet buttons) {
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char may hold.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool okSet = buttons == ButtonSet::Ok || buttons == ButtonSet::OkCancel;
    const bool yesSet = buttons == ButtonSet::YesNo || buttons == ButtonSet::YesNoCancel;
    const bool cancelSet = buttons != ButtonSet::Ok && buttons != ButtonSet::YesNo;
    if (okSet && (word == "o" || word == "ok")) return MessageAnswer::Ok;
    if (yesSet && (word == "y" || word == "yes")) return MessageAnswer::Yes;
    if (yesSet && (word == "n" || word == "no")) return MessageAnswer::No;
    if (cancelSet && (word == "c" || word == "cancel")) return MessageAnswer::Cancel;
    if (buttons == ButtonSet::RetryCancel && (word == "r" || word == "retry")) return MessageAnswer::Retry;
    return std::nullopt;
}

}  // namespace

MessageAnswer ConsolePresenter::show(const std::string& text, const std::string& caption, MessageKind kind,
                                     ButtonSet buttons) {
    std::ostream& out = kind == MessageKind::Error ? errors_ : output_;
    out << text;
    // A plain notice takes no line from the input, which stays there for the next question.
    if (buttons == ButtonSet::Ok) {
        out << "\n";
        out.flush();
        return MessageAnswer::Ok;
    }
    out << choicesOf(buttons) << " ";
    out.flush();
    std::string line;
    // An empty or unknown line repeats the choices but not the text.
    while (input_ && std::getline(*input_, line)) {
        if (auto answer = answerOf(line, buttons)) return *answer;
        out << choicesOf(buttons) << " ";
        out.flush();
    }
    out << "\n";
    return quietAnswer(buttons);
}

std::optional<std::string> ConsolePresenter::askText(const std::string& caption, const std::string& prompt) {
    output_ << prompt;
    output_.flush();
    std::string line;
    // An empty line is an answer and comes back as an empty string; nullopt means that no line
    // could be read.
    if (!input_ || !std::getline(*input_, line)) {
        output_ << "\n";
        return std::nullopt;
    }
    return line;
}

}  // namespace zul
