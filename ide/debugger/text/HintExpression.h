// The expression a value hint shows for the mouse pointer resting on a source line.
//
// In: the line's text (only its first 255 characters are read) and the 0-based index of the character
// under the pointer. Out: the expression to evaluate, or empty text when there is none.
//  - On "(" or ")": the bracketed text up to the matching bracket, brackets included, nesting counted.
//  - Elsewhere: the dotted name ending at the pointer, with the index groups of its parts ("s.b[2]"
//    on the "]"); on "[" the index from there to the next "]" is added as well.
// An unmatched bracket, a name beginning with "." and a position beyond the line give empty text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zul::debugger {

std::string ExtractHintExpression(std::string_view line, std::size_t column);

}  // namespace zul::debugger
