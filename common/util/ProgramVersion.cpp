/*
 * Cuts a version text before its second dot, searching from just past the first, so adjacent dots
 * count separately: "3..1" gives "3.".
 */
#include "ProgramVersion.h"

namespace zul {

std::string ProgramVersionText(const std::optional<std::string>& fileVersion) {
    if (!fileVersion) return "???";
    const size_t first = fileVersion->find('.');
    if (first == std::string::npos) return *fileVersion;
    const size_t second = fileVersion->find('.', first + 1);
    return second == std::string::npos ? *fileVersion : fileVersion->substr(0, second);
}

}  // namespace zul
