// What a page of the tab notebook shows, as a set of bits: an editor page reads 1, 5, 17 or 21, a
// viewer page 6 or 14, anything else (no such page) 0.
#pragma once

#include <cstdint>

namespace zul {

using PageKinds = uint8_t;

enum PageKind : PageKinds {
    pkEditor = 1,     // a syntax editor
    pkViewer = 2,     // a file viewer
    pkReadOnly = 4,   // a read-only editor; always set for a viewer
    pkHexView = 8,    // a viewer in hexadecimal mode
    pkDiffView = 16,  // an editor showing a file comparison
};

}  // namespace zul
