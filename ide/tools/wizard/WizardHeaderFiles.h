// The wizard's Header Files page as data: the standard headers to include, ZERO_RAM and dynamic
// memory, and the page's generator.
#pragma once

#include "WizardSection.h"

#include <set>
#include <string>
#include <vector>

namespace zul {

// The page's boxes in page order: object name and caption.
struct HeaderFileBox {
    const char* name;
    const char* caption;
};
const std::vector<HeaderFileBox>& HeaderFileBoxes();

struct HeaderFileChoices {
    std::set<std::string> checked;  // captions of the checked boxes ("math.h", "ZERO_RAM", ...)
    bool isChecked(const std::string& caption) const { return checked.count(caption) != 0; }
    // "stdlibm.h" is offered only with "Dynamic memory".
    bool stdlibmOffered() const { return isChecked("Dynamic memory"); }
};

// Section 1: "#USE DYNAMIC_MEMORY"; section 2: the include lines in a fixed order, "#ZERO_RAM" and
// stdlibm.h last. Every line starts with two blanks.
std::string HeaderFilesSection(const HeaderFileChoices& choices, WizardSection section);

}  // namespace zul
