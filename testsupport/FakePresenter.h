// Test helper: a message presenter that records every message and answers questions from queues.
#pragma once

#include "Messages.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zul::testing {

// Records every message, and every question with its default button (Other: the presenter's own);
// questions take the queued answers, else the answer that does nothing.
class FakePresenter : public MessagePresenter {
public:
    // The answer of a box the user closed or left with Escape without choosing a button.
    static constexpr MessageAnswer kEscaped = MessageAnswer::Other;

    MessageAnswer show(const std::string& text, const std::string& caption, MessageKind kind,
                       ButtonSet buttons) override {
        return showWithDefault(text, caption, kind, buttons, MessageAnswer::Other);
    }
    MessageAnswer showWithDefault(const std::string& text, const std::string& caption, MessageKind, ButtonSet buttons,
                                  MessageAnswer defaultAnswer) override {
        messages.push_back(caption + ": " + text);
        if (buttons != ButtonSet::Ok) questions.emplace_back(caption + ": " + text, defaultAnswer);
        if (!answers.empty()) {
            const MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == ButtonSet::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt) override {
        messages.push_back(caption + ": " + prompt);
        if (texts.empty()) return std::nullopt;
        const std::optional<std::string> t = texts.front();
        texts.pop_front();
        return t;
    }
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, MessageAnswer>> questions;  // the message and its default button
    std::deque<MessageAnswer> answers;
    std::deque<std::optional<std::string>> texts;
};

}  // namespace zul::testing
