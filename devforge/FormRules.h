// Rules the record dialogs of the editor share.
//
// In: typed texts and numbers, the problems a dialog found. Out: the data-sheet name as stored, the
// text of a number out of its range, and the message that says why a record was not saved.
#pragma once

#include <string>
#include <vector>

namespace zul {

// A typed data-sheet name: a name ending in a dot and three characters ("18F452.pdf") is stored
// without those four characters; any other text is stored as typed.
std::string StoredPdfName(const std::string& text);

// Adds a problem when the typed data-sheet name is stored longer than the record's 32 characters.
void CheckPdfName(const std::string& typed, std::vector<std::string>& problems);

// "<what> <value> is outside 0 to <max>."
std::string OutOfRange(const std::string& what, long long value, long long max);

// What a command says when the record it looks up by name is not in the device file.
std::string RecordNotFoundText(const std::string& name, const std::string& deviceFile);

// "<name> is not saved:" and one line per problem.
std::string NotSavedText(const std::string& name, const std::vector<std::string>& problems);

}  // namespace zul
