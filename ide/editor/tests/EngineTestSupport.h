// Test helper: comment regions as one line of text, so a failed comparison shows them.
#pragma once

#include "CommentRegions.h"

#include <string>
#include <vector>

namespace zul::testing {

inline std::string RegionsText(const std::vector<CommentRegion>& regions) {
    std::string s;
    for (const auto& r : regions)
        s += "{" + std::to_string(r.startLine) + "," + std::to_string(r.startCol) + "," + std::to_string(r.endLine) +
             "," + std::to_string(r.endCol) + "}";
    return s;
}

}  // namespace zul::testing
