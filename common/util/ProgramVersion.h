// The version of a program as its windows show it.
//
// In: the program's file version text (the build's ZUL_FILE_VERSION, such as "3.190.0.0"). Out: the
// text up to, not including, its second "." ("3.190"); a text with fewer than two "." whole; "???"
// when the program carries no version at all.
#pragma once

#include <optional>
#include <string>

namespace zul {

std::string ProgramVersionText(const std::optional<std::string>& fileVersion);

}  // namespace zul
