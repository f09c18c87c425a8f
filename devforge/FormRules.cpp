// The shared rules of the record dialogs.
#include "FormRules.h"

#include "DeviceRecord.h"

namespace zul {

// The size test keeps the index from going below zero. The place of the dot decides, not the
// extension: "notes.txt" becomes "notes", "a.html" stays whole and ".pdf" becomes empty.
std::string StoredPdfName(const std::string& text) {
    if (text.size() > 3 && text[text.size() - 4] == '.') return text.substr(0, text.size() - 4);
    return text;
}

// Measures the name after shortening, so 32 characters plus ".pdf" still pass.
void CheckPdfName(const std::string& typed, std::vector<std::string>& problems) {
    const std::string stored = StoredPdfName(typed);
    if (stored.size() > kPdfFileCapacity)
        problems.push_back("The PDF file name \"" + stored + "\" is longer than 32 characters.");
}

// Compares nothing itself: the range test is left to the caller.
std::string OutOfRange(const std::string& what, long long value, long long max) {
    return what + " " + std::to_string(value) + " is outside 0 to " + std::to_string(max) + ".";
}

std::string RecordNotFoundText(const std::string& name, const std::string& deviceFile) {
    return name + " is not in " + deviceFile + " (the file changed since the list was read); nothing was changed.";
}

std::string NotSavedText(const std::string& name, const std::vector<std::string>& problems) {
    std::string text = name + " is not saved:";
    for (const std::string& p : problems) text += "\n" + p;
    return text;
}

}  // namespace zul
