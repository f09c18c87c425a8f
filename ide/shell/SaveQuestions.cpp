/*
 * Turns message box answers into save decisions, one file at a time, and gathers them before the
 * caller acts.
 */
#include "SaveQuestions.h"

#include "Messages.h"

namespace zul {

SaveChoice AskSaveChanges(MessagePresenter& presenter, const std::string& fileName) {
    switch (XMessageBox(presenter, "Save changes to " + fileName, "Confirm", kButtonYes | kButtonNo)) {
    case uint8_t(MessageAnswer::Yes):
        return SaveChoice::Save;
    case uint8_t(MessageAnswer::No):
        return SaveChoice::Discard;
    default:
        return SaveChoice::CallOff;
    }
}

std::optional<std::vector<bool>> AskSaveChangesOfAll(MessagePresenter& presenter,
                                                     const std::vector<std::string>& fileNames) {
    std::vector<bool> save;
    for (const std::string& name : fileNames) {
        const SaveChoice choice = AskSaveChanges(presenter, name);
        // Answers already given are dropped too, so no partial list reaches the caller. An empty
        // file list is different: it returns an empty vector, not nullopt.
        if (choice == SaveChoice::CallOff) return std::nullopt;
        save.push_back(choice == SaveChoice::Save);
    }
    return save;
}

}  // namespace zul
