// Splitting directive texts into items and words.
#include "DirectiveWords.h"

#include <charconv>

namespace zul::compiler {

// Cuts the text of a directive into pieces by plain character scans. A text is first cut into
// items at a separator, and an item into words; quoted stretches stay whole and keep their quotes
// until Unquoted removes them. The functions share no state, and an unclosed quote protects
// everything up to the end. Empty items are kept, so "a,,b" gives three and an empty text gives
// one.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator) {
    std::vector<std::string> items(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted)
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

std::vector<DirectiveWord> SplitWords(const std::string& item, const std::string& separators) {
    std::vector<DirectiveWord> words;
    size_t i = item.find_first_not_of(" \t");
    while (i != std::string::npos && i < item.size()) {
        DirectiveWord word;
        if (item[i] == '"') {
            const size_t close = item.find('"', i + 1);
            const size_t end = close == std::string::npos ? item.size() : close + 1;
            word.text = item.substr(i, end - i);
            i = end;
        } else {
            const size_t end = item.find_first_of(" \t" + separators, i);
            word.text = item.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // An item that begins with a separator yields an empty word here; the loop below then
            // steps over that separator, so the scan still advances.
            i = end == std::string::npos ? item.size() : end;
        }
        // With "=" as separator, "a = b" gives "a" with '=' and "b" with 0.
        while (i < item.size() &&
               (item[i] == ' ' || item[i] == '\t' || separators.find(item[i]) != std::string::npos)) {
            if (item[i] != ' ' && item[i] != '\t') word.separator = item[i];
            ++i;
        }
        words.push_back(word);
    }
    return words;
}

std::optional<uint32_t> DecimalOrHexNumber(const std::string& text) {
    const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    uint32_t value = 0;
    auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    // The whole text must be digits: "0x", "12a", "-1" and 4294967296, which overflows, give no
    // value.
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return value;
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace zul::compiler
