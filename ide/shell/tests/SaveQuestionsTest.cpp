// The save questions before pages close: Yes saves, No discards, a box closed or escaped calls the
// whole command off before any later question.
#include "FakePresenter.h"
#include "SaveQuestions.h"

#include <gtest/gtest.h>

using namespace zul;
using zul::testing::FakePresenter;

// Only Yes and No lead to a decision; the other answers, even Ok, must neither save nor discard.
TEST(SaveQuestions, YesSavesNoDiscardsAnythingElseCallsTheCommandOff) {
    const struct {
        MessageAnswer answer;
        SaveChoice choice;
    } cases[] = {
        {MessageAnswer::Yes, SaveChoice::Save},         {MessageAnswer::No, SaveChoice::Discard},
        {FakePresenter::kEscaped, SaveChoice::CallOff}, {MessageAnswer::Cancel, SaveChoice::CallOff},
        {MessageAnswer::Ok, SaveChoice::CallOff},
    };
    for (const auto& c : cases) {
        // A fresh presenter for each case keeps its messages to this one question, as the exact
        // comparison below needs.
        FakePresenter presenter;
        presenter.answers = {c.answer};
        EXPECT_EQ(AskSaveChanges(presenter, "/w/e.c"), c.choice) << int(c.answer);
        EXPECT_EQ(presenter.messages, std::vector<std::string>{"Confirm: Save changes to /w/e.c"});
    }
}

TEST(SaveQuestions, EveryFileIsAskedInOrderUntilAQuestionIsCalledOff) {
    const std::vector<std::string> files = {"a.c", "b.c", "c.c"};
    // In the second case the escape answers b.c, so c.c is not asked and the last Yes stays
    // unused: asked is 2, and the Yes for a.c is not returned either.
    const struct {
        std::deque<MessageAnswer> answers;
        std::optional<std::vector<bool>> result;
        size_t asked;
    } cases[] = {
        {{MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes}, std::vector<bool>{true, false, true}, 3},
        {{MessageAnswer::Yes, FakePresenter::kEscaped, MessageAnswer::Yes}, std::nullopt, 2},
        {{FakePresenter::kEscaped}, std::nullopt, 1},
        {{MessageAnswer::No, MessageAnswer::No, FakePresenter::kEscaped}, std::nullopt, 3},
    };
    for (const auto& c : cases) {
        FakePresenter presenter;
        presenter.answers = c.answers;
        EXPECT_EQ(AskSaveChangesOfAll(presenter, files), c.result);
        // The sizes must match before the loop indexes messages, so a mismatch ends the test here.
        ASSERT_EQ(presenter.messages.size(), c.asked);
        for (size_t i = 0; i < c.asked; ++i) EXPECT_EQ(presenter.messages[i], "Confirm: Save changes to " + files[i]);
    }
    // With no files the result is an empty vector, not nullopt, because nothing was called off.
    FakePresenter quiet;
    EXPECT_EQ(AskSaveChangesOfAll(quiet, {}), std::vector<bool>{});
    EXPECT_TRUE(quiet.messages.empty());
}
