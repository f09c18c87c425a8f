// TCoffExt: the maker's extension of a COFF file: the type widths and the case flag carried by the
// special symbols (.zulptr, .zulcase, .zul_short, .zul_int, .zul_long, .zulext), the listing
// file's name, the list-line records and the function records.
//
// In: the values of the special symbols as TCoff meets them, then the file's bytes. Out: the
// extension header and records; a header or record outside the file is TCoffError.
#pragma once

#include "CoffFormat.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zul::coff {

class TCoff;

class TCoffExt {
public:
    explicit TCoffExt(const TCoff& owner) : owner_(owner) {}

    // .zulptr, .zulext, .zulcase, .zul_short, .zul_int or .zul_long.
    static bool IsSpecialSymbol(const std::string& name);
    // Takes the value of a special symbol.
    void TakeSymbol(const std::string& name, uint32_t value);
    // Reads the header and the records from the file's bytes; nothing without a .zulext symbol.
    void Read(const std::string& bytes);
    void Dump(std::ostream& out) const;

    int32_t pointerSize = -1;
    bool caseSensitive = false;
    uint32_t shortWidth = 1;
    uint32_t intWidth = 8;
    uint32_t longWidth = 16;
    int64_t headerPosition = -1;
    coff_ext_header header;
    std::string listingFile;
    std::vector<coff_lstlineno> listLines;
    std::vector<coff_fninfo> functions;

private:
    const TCoff& owner_;
};

}  // namespace zul::coff
