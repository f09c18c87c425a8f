// Reading the maker's extension of a COFF file.
#include "CoffExt.h"

#include "Coff.h"

namespace zul::coff {

// These names must match the branches of TakeSymbol: a name accepted only here would be dropped
// there without a word.
bool TCoffExt::IsSpecialSymbol(const std::string& name) {
    return name == ".zulptr" || name == ".zulext" || name == ".zulcase" || name == ".zul_short" || name == ".zul_int" ||
           name == ".zul_long";
}

// Only stores the value; the file is not touched. A repeated symbol overwrites the earlier value,
// and an unknown name changes nothing.
void TCoffExt::TakeSymbol(const std::string& name, uint32_t value) {
    if (name == ".zulptr")
        pointerSize = static_cast<int32_t>(value);
    else if (name == ".zulext")
        headerPosition = value;
    else if (name == ".zulcase")
        caseSensitive = value == 1;
    else if (name == ".zul_short")
        shortWidth = value;
    else if (name == ".zul_int")
        intWidth = value;
    else if (name == ".zul_long")
        longWidth = value;
}

// The special symbols must have been taken first, since headerPosition comes from .zulext. Records
// are appended to the vectors, so a second call on the same object would add them again.
void TCoffExt::Read(const std::string& bytes) {
    if (headerPosition == -1) return;
    const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::string name = "Coff file '" + owner_.fileName() + "'";
    // headerPosition is 64 bits wide so that a symbol value of 0xFFFFFFFF stays 4294967295 and is
    // refused here, instead of looking like the -1 of "no header".
    if (!InsideFile(static_cast<uint64_t>(headerPosition), kExtensionHeaderSize, bytes.size()))
        throw TCoffError(name + " couldn't read ZUL Extended file header.");
    header = coff_ext_header::Decode(file + headerPosition);
    if (header.f_magic != kExtensionMagic) throw TCoffError(name + " doesn't appear to be a valid ZUL Extended COFF.");
    if (!(header.f_flags & kNoListLines)) {
        // The name comes from the owner's string table, which therefore has to be loaded before
        // this runs.
        listingFile = owner_.GetStringAt(header.f_offslstfile);
        // The product is taken in 64 bits: 0x20000000 records of 8 bytes would be 0 in 32 bits and
        // pass. Checking the whole table first also keeps the loop from growing the vector on a
        // count that the file doesn't hold.
        if (!InsideFile(header.f_lstlnnoptr, kListLineSize * uint64_t(header.f_nlstlnno), bytes.size()))
            throw TCoffError(name + " couldn't read ZUL Extended list line information.");
        for (uint32_t i = 0; i < header.f_nlstlnno; ++i) {
            const uint8_t* p = file + header.f_lstlnnoptr + kListLineSize * i;
            listLines.push_back({GetU32(p), GetU32(p + 4)});
        }
    }
    if (!(header.f_flags & kNoFunctionInfo)) {
        if (!InsideFile(header.f_fninfoptr, kFunctionInfoSize * uint64_t(header.f_nfninfo), bytes.size()))
            throw TCoffError(name + " couldn't read ZUL function information.");
        for (uint32_t i = 0; i < header.f_nfninfo; ++i) {
            // Records are 9 bytes apart: the type is the single byte at 4, so the parent's index
            // starts at the odd offset 5.
            const uint8_t* p = file + header.f_fninfoptr + kFunctionInfoSize * i;
            functions.push_back({GetU32(p), p[4], GetU32(p + 5)});
        }
    }
}

}  // namespace zul::coff
