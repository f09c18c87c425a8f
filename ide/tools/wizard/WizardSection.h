// Where a generator's text goes in the new project's files.
#pragma once

#include <string>

namespace zul {

// Section 1 the header after its first line, 2 the source before main, 3 the body of main.
enum class WizardSection { Header = 1, BeforeMain = 2, InMain = 3 };

// A generator text as output lines: every CR LF-ended piece is one line; a last piece without a line
// end gets one.
std::string WizardTextLines(const std::string& text);

}  // namespace zul
