// Template lines with "%" macros: the project templates of the compiler and of the IDE.
//
// In: a template line and the caller's macro table (a letter to its text, nothing for a letter the
// table does not know). Out: the line with every "%" and the character after it replaced, in one
// pass from the left: a replacement is never scanned again (so a value holding "%" cannot make the
// expansion run on), an unknown letter disappears with its "%", and a "%" that ends the line
// disappears. Lines have no length limit.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zul {

using TemplateMacros = std::function<std::optional<std::string>(char letter)>;

std::string ExpandTemplateLine(const std::string& line, const TemplateMacros& macros);

}  // namespace zul
