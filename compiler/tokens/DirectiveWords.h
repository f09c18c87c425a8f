// The pieces of directive texts.
//
// In: a directive text. Out: its items (split at "," outside double quotes), the words of an item
// with the separator that ended each word, numbers, and the text without blanks or quotes around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul::compiler {

// The text split at every "," that is not inside double quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator);

struct DirectiveWord {
    std::string text;    // as written; a word in double quotes keeps its quotes
    char separator = 0;  // the last separator other than a blank after the word; 0 for none
};

// The words of an item: a word ends at a blank or one of the separators; the separators after it
// are passed over, the last one other than a blank being kept with the word.
std::vector<DirectiveWord> SplitWords(const std::string& item, const std::string& separators);

// A whole number: decimal, or hexadecimal after "0x" (either case), in 32 bits.
std::optional<uint32_t> DecimalOrHexNumber(const std::string& text);

// Leading and trailing blanks and tabs removed.
std::string TrimBlanks(const std::string& text);
// The text without its surrounding double quotes, when it has them.
std::string Unquoted(const std::string& text);

}  // namespace zul::compiler
