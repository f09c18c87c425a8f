// The "Save changes to ..." questions asked before pages with unsaved changes close.
//
// In: the message presenter and the files of the changed pages, in page order. Out: for each page
// whether its changes are saved or thrown away; or nothing at all when a question was closed or left
// with Escape without Yes or No: that calls the whole command off, and the caller then saves nothing
// and closes nothing. Every question is asked before anything is saved or closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;

enum class SaveChoice { Save, Discard, CallOff };

// The question for one file: Yes saves, No discards, anything else calls the command off.
SaveChoice AskSaveChanges(MessagePresenter& presenter, const std::string& fileName);

// The questions for the files in order: per file true to save, false to discard; nullopt at the
// first question called off (the files after it are not asked).
std::optional<std::vector<bool>> AskSaveChangesOfAll(MessagePresenter& presenter,
                                                     const std::vector<std::string>& fileNames);

}  // namespace zul
