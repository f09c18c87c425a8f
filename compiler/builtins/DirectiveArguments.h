// The small scanner the #use parsers read their options with.
//
// In: the rest of a directive's text (blanks already removed), consumed from the front. Out: words
// (upper-cased), numbers, and times in units of 100 ns; a problem is raised as Ecerror 87 or 91 with
// the context the error report shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zul::compiler {

class IdentifierTable;
class UserNames;

// Moves characters from the front of text into the word, upper-cased, up to the first character of
// delimiters (case-sensitive); that delimiter is removed from text and returned. No value when the
// text ends first.
std::optional<char> ScanWordUntil(std::string& text, const std::string& delimiters, std::string& word);
// A decimal number, or hexadecimal written "0x" or "$"; no sign.
uint32_t ParseNumberArg(std::string& text, const std::string& delimiters);
// A time: a number with S, MS, US or NS; without a unit milliseconds. Units of 100 ns.
uint32_t ParseTimeArg(std::string& text);
// Error 91 when anything but blanks remains.
void CheckArgsConsumed(const std::string& text);
// A #use rs232 stream name becomes a named constant holding the stream number: the name is entered in
// the user names when new and declared in the identifier table.
void DefineStreamName(UserNames& names, IdentifierTable& identifiers, const std::string& name, uint16_t stream);

}  // namespace zul::compiler
