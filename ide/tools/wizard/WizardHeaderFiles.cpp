/*
 * Turns the ticked boxes of the page into preprocessor lines, with the caption as the key: the box
 * table, the checked set and the generator must spell it alike, or the box yields no text.
 */
#include "WizardHeaderFiles.h"

namespace zul {

const std::vector<HeaderFileBox>& HeaderFileBoxes() {
    static const std::vector<HeaderFileBox> boxes = {
        {"np_assert", "assert.h"},  {"np_ctype", "ctype.h"},          {"np_errno", "errno.h"},
        {"np_float", "float.h"},    {"np_limits", "limits.h"},        {"np_locale", "locale.h"},
        {"np_math", "math.h"},      {"np_s7600", "s7600.h"},          {"np_jmp", "setjmp.h"},
        {"np_smtp", "smtp.h"},      {"np_def", "stddef.h"},           {"np_lib", "stdlib.h"},
        {"np_libm", "stdlibm.h"},   {"np_string", "string.h"},        {"np_stdio", "stdio.h"},
        {"np_zeroram", "ZERO_RAM"}, {"np_dynamem", "Dynamic memory"},
    };
    return boxes;
}

// With "Dynamic memory" and "stdlibm.h" both checked, the Header section gets "  #USE
// DYNAMIC_MEMORY" and BeforeMain gets "  #include <stdlibm.h>".
std::string HeaderFilesSection(const HeaderFileChoices& choices, WizardSection section) {
    std::string text;
    if (section == WizardSection::Header) {
        if (choices.isChecked("Dynamic memory")) text += "  #USE DYNAMIC_MEMORY\r\n";
    } else if (section == WizardSection::BeforeMain) {
        // "smtp.h" has no header of its own to include.
        for (const char* header : {"assert.h", "ctype.h", "errno.h", "float.h", "limits.h", "locale.h", "math.h",
                                   "s7600.h", "setjmp.h", "stdio.h", "stddef.h", "stdlib.h", "string.h"})
            if (choices.isChecked(header)) text += std::string("  #include <") + header + ">\r\n";
        if (choices.isChecked("ZERO_RAM")) text += "  #ZERO_RAM\r\n";
        // A tick left on "stdlibm.h" after "Dynamic memory" was cleared is ignored here, so the
        // set needs no tidying first.
        if (choices.stdlibmOffered() && choices.isChecked("stdlibm.h")) text += "  #include <stdlibm.h>\r\n";
    }
    return text;
}

}  // namespace zul
