/*
 * Expands "%" macros in one pass over a template line.
 */
#include "TemplateLine.h"

namespace zul {

std::string ExpandTemplateLine(const std::string& line, const TemplateMacros& macros) {
    std::string expanded;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            expanded += line[i];
            continue;
        }
        if (i + 1 < line.size()) {
            expanded += macros(line[i + 1]).value_or("");
            // Steps over the letter, so in "%%n" the second "%" is the macro letter and "n" is
            // plain text.
            ++i;
        }
    }
    return expanded;
}

}  // namespace zul
