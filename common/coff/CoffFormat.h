// The records of a COFF file in its first version (file magic 0x1234): file, optional and section
// headers, relocation and line-number entries, 18-byte symbol and auxiliary entries, and the
// records of the maker's extension.
//
// In: raw little-endian bytes. Out: the records with named fields, and the same records appended
// to a byte string as the file holds them. The reader (TCoff) and the compiler's .cof writer share
// these layouts.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace zul::coff {

inline constexpr uint16_t kCoffMagic = 0x1234;
inline constexpr uint16_t kExtensionMagic = 0x9179;
// The sizes are those of the records in the file, to be used for stepping and bounds checks. They
// are not sizeof of the structs below, which the compiler may pad.
inline constexpr size_t kFileHeaderSize = 20;
inline constexpr size_t kOptionalHeaderSize = 16;
// 8 name bytes, six 32-bit fields, two 16-bit counts and the 32-bit flags: 8 + 24 + 4 + 4 = 40.
inline constexpr size_t kSectionHeaderSize = 40;
inline constexpr size_t kRelocationSize = 12;
inline constexpr size_t kLineNumberSize = 16;
inline constexpr size_t kSymbolSize = 18;
// A 16-bit magic and six 32-bit fields: 2 + 24 = 26.
inline constexpr size_t kExtensionHeaderSize = 26;
inline constexpr size_t kListLineSize = 8;
// 4 + 1 + 4 bytes with no padding, so every second record starts at an odd distance from the
// first.
inline constexpr size_t kFunctionInfoSize = 9;

// Section flags.
namespace section_flag {
// Each flag is a single bit of s_flags, so they can be combined and are tested with a mask.
inline constexpr uint32_t Code = 0x20;
inline constexpr uint32_t InitializedData = 0x40;
inline constexpr uint32_t UninitializedData = 0x80;
inline constexpr uint32_t RomData = 0x100;
inline constexpr uint32_t Absolute = 0x1000;
inline constexpr uint32_t Shared = 0x2000;
inline constexpr uint32_t Overlay = 0x4000;
}  // namespace section_flag

// Storage classes the system reads or writes.
namespace storage_class {
// Values of the n_sclass byte of a symbol. They are plain numbers and not bits, so compare them
// for equality.
inline constexpr uint8_t Auto = 1;
inline constexpr uint8_t External = 2;
inline constexpr uint8_t Static = 3;
inline constexpr uint8_t Label = 6;
inline constexpr uint8_t MemberOfStruct = 8;
inline constexpr uint8_t StructTag = 10;
inline constexpr uint8_t MemberOfUnion = 11;
inline constexpr uint8_t UnionTag = 12;
inline constexpr uint8_t EnumTag = 15;
inline constexpr uint8_t MemberOfEnum = 16;
inline constexpr uint8_t Field = 18;
inline constexpr uint8_t Block = 100;
inline constexpr uint8_t Function = 101;
inline constexpr uint8_t EndOfStruct = 102;
inline constexpr uint8_t File = 103;
inline constexpr uint8_t EndOfFile = 107;
inline constexpr uint8_t List = 108;
inline constexpr uint8_t Section = 109;
inline constexpr uint8_t Define = 201;
}  // namespace storage_class

// Entry kinds of the symbol table: 0 a symbol, the others auxiliary entries by what they describe.
namespace entry_kind {
// A kind is not stored in the file; the reader works it out from the symbol that the auxiliary
// entry follows. The numbers matter only in memory.
inline constexpr uint8_t Symbol = 0;
inline constexpr uint8_t File = 1;
inline constexpr uint8_t Section = 2;
inline constexpr uint8_t Tag = 3;
inline constexpr uint8_t EndOfStruct = 4;
inline constexpr uint8_t Function = 5;
inline constexpr uint8_t Array = 6;
inline constexpr uint8_t EndOfBlock = 7;
inline constexpr uint8_t BeginOfBlock = 8;
inline constexpr uint8_t Variable = 9;
inline constexpr uint8_t BitField = 10;
inline constexpr uint8_t FixedPoint = 11;
// An auxiliary entry for which no layout was found. The dump shows it as "Error Aux Entry".
inline constexpr uint8_t Unclassified = 255;
}  // namespace entry_kind

// Reading byte by byte makes the result independent of the host's byte order and of alignment: the
// bytes 34 12 give 0x1234. The caller must have checked that the bytes are there.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t* p) {
    // The bytes are widened to uint32_t before the shift; as an int, a top byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void SetU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void SetU32(uint8_t* p, uint32_t v) {
    // The low byte goes first: 17 is written as 11 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Appending one char at a time keeps zero bytes, which a C string would end at.
inline void AppendU8(std::string& out, uint8_t v) { out += static_cast<char>(v); }
inline void AppendU16(std::string& out, uint16_t v) {
    AppendU8(out, static_cast<uint8_t>(v));
    AppendU8(out, static_cast<uint8_t>(v >> 8));
}
inline void AppendU32(std::string& out, uint32_t v) {
    AppendU16(out, static_cast<uint16_t>(v));
    AppendU16(out, static_cast<uint16_t>(v >> 16));
}

using NameField = std::array<uint8_t, 8>;

// Decode fills the struct by position, so the members must stay in the order of the file. Swapping
// two of the same width would still compile and put their values in the wrong fields.
struct coff_filehdr {
    uint16_t f_magic = 0;
    uint16_t f_nscns = 0;
    uint32_t f_timdat = 0;
    uint32_t f_symptr = 0;
    uint32_t f_nsyms = 0;
    uint16_t f_opthdr = 0;
    uint16_t f_flags = 0;

    // Reads 20 bytes from p without a check of its own; the same holds for the other Decode
    // functions, each for the size of its record. The caller makes the bounds check.
    static coff_filehdr Decode(const uint8_t* p) {
        return {GetU16(p), GetU16(p + 2), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12), GetU16(p + 16), GetU16(p + 18)};
    }
    // Must write the fields in the order and widths that Decode reads, or a file written here
    // won't read back.
    void AppendTo(std::string& out) const {
        AppendU16(out, f_magic);
        AppendU16(out, f_nscns);
        AppendU32(out, f_timdat);
        AppendU32(out, f_symptr);
        AppendU32(out, f_nsyms);
        AppendU16(out, f_opthdr);
        AppendU16(out, f_flags);
    }
};

// Filled by position like the file header: 2 + 2 + 4 + 4 + 4 = 16 bytes.
struct coff_opthdr {
    uint16_t magic = 0;
    uint16_t vstamp = 0;
    uint32_t proc_type = 0;
    uint32_t rom_width_bits = 0;
    uint32_t ram_width_bits = 0;

    static coff_opthdr Decode(const uint8_t* p) {
        return {GetU16(p), GetU16(p + 2), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12)};
    }
    void AppendTo(std::string& out) const {
        AppendU16(out, magic);
        AppendU16(out, vstamp);
        AppendU32(out, proc_type);
        AppendU32(out, rom_width_bits);
        AppendU32(out, ram_width_bits);
    }
};

struct coff_scnhdr {
    // Either the name itself or a reference into the string table, in the form that EncodeName
    // makes. It is copied as raw bytes and resolved only on request.
    NameField s_name{};
    uint32_t s_paddr = 0;
    uint32_t s_vaddr = 0;
    uint32_t s_size = 0;
    uint32_t s_scnptr = 0;
    uint32_t s_relptr = 0;
    uint32_t s_lnnoptr = 0;
    // The counts have 16 bits, so a section can name at most 65535 relocations and as many line
    // numbers.
    uint16_t s_nreloc = 0;
    uint16_t s_nlnno = 0;
    uint32_t s_flags = 0;

    static coff_scnhdr Decode(const uint8_t* p) {
        coff_scnhdr h;
        std::memcpy(h.s_name.data(), p, 8);
        h.s_paddr = GetU32(p + 8);
        h.s_vaddr = GetU32(p + 12);
        h.s_size = GetU32(p + 16);
        h.s_scnptr = GetU32(p + 20);
        h.s_relptr = GetU32(p + 24);
        h.s_lnnoptr = GetU32(p + 28);
        h.s_nreloc = GetU16(p + 32);
        h.s_nlnno = GetU16(p + 34);
        h.s_flags = GetU32(p + 36);
        return h;
    }
    void AppendTo(std::string& out) const {
        out.append(reinterpret_cast<const char*>(s_name.data()), 8);
        // The list is in file order, offsets 8 to 28; changing the order changes the format.
        for (uint32_t v : {s_paddr, s_vaddr, s_size, s_scnptr, s_relptr, s_lnnoptr}) AppendU32(out, v);
        AppendU16(out, s_nreloc);
        AppendU16(out, s_nlnno);
        AppendU32(out, s_flags);
    }
};

struct coff_reloc {
    uint32_t r_vaddr = 0;
    uint32_t r_symndx = 0;
    // Signed, unlike its neighbours: the bytes FF FF are -1, which is why Decode casts the 16
    // bits.
    int16_t r_offset = 0;
    uint16_t r_type = 0;

    static coff_reloc Decode(const uint8_t* p) {
        return {GetU32(p), GetU32(p + 4), static_cast<int16_t>(GetU16(p + 8)), GetU16(p + 10)};
    }
};

struct coff_lineno {
    uint32_t l_srcndx = 0;
    uint16_t l_lnno = 0;
    uint32_t l_paddr = 0;
    uint16_t l_flags = 0;
    uint32_t l_fcnndx = 0;

    // The 16-bit l_lnno pushes l_paddr to offset 6 and the fields behind it to 10 and 12. A struct
    // in memory would normally have padding there, so the record can't simply be copied over it.
    static coff_lineno Decode(const uint8_t* p) {
        return {GetU32(p), GetU16(p + 4), GetU32(p + 6), GetU16(p + 10), GetU32(p + 12)};
    }
    void AppendTo(std::string& out) const {
        AppendU32(out, l_srcndx);
        AppendU16(out, l_lnno);
        AppendU32(out, l_paddr);
        AppendU16(out, l_flags);
        AppendU32(out, l_fcnndx);
    }
};

// One 18-byte symbol-table entry with the kind the reader gave it; fields are read and written by
// their offset within the 18 bytes.
struct CoffSymbolEntry {
    // Kept beside the 18 bytes and not among them. A new entry counts as a symbol until the reader
    // gives it another kind.
    uint8_t kind = entry_kind::Symbol;
    std::array<uint8_t, kSymbolSize> bytes{};

    // The offset is not checked: 16 is the last valid one for 16 bits and 14 the last for 32 bits.
    uint16_t u16(size_t offset) const { return GetU16(bytes.data() + offset); }
    uint32_t u32(size_t offset) const { return GetU32(bytes.data() + offset); }
    void setU16(size_t offset, uint16_t v) { SetU16(bytes.data() + offset, v); }
    void setU32(size_t offset, uint32_t v) { SetU32(bytes.data() + offset, v); }

    // The fields of a symbol (kind 0).
    NameField name() const {
        NameField n;
        std::memcpy(n.data(), bytes.data(), 8);
        return n;
    }
    void setName(const NameField& n) { std::memcpy(bytes.data(), n.data(), 8); }
    uint32_t n_value() const { return u32(8); }
    void set_n_value(uint32_t v) { setU32(8, v); }
    // The section number is signed: the stored 0xFFFE reads as -2.
    int16_t n_scnum() const { return static_cast<int16_t>(u16(12)); }
    void set_n_scnum(int16_t v) { setU16(12, static_cast<uint16_t>(v)); }
    uint16_t n_type() const { return u16(14); }
    void set_n_type(uint16_t v) { setU16(14, v); }
    uint8_t n_sclass() const { return bytes[16]; }
    void set_n_sclass(uint8_t v) { bytes[16] = v; }
    // How many auxiliary entries claim to follow this symbol. The count comes from the file, so a
    // loop over it must also stop at the end of the table.
    uint8_t n_numaux() const { return bytes[17]; }
    void set_n_numaux(uint8_t v) { bytes[17] = v; }
};

// The name field of a name: up to 7 characters inline, zero-padded; a longer one (8 characters
// included) is zero in its first 4 bytes and holds the string-table offset that addString(name)
// answers in the last 4.
template <typename AddString>
NameField EncodeName(const std::string& name, AddString&& addString) {
    // "seven77" fills 7 bytes and leaves the eighth zero. "eight888", added at offset 17, gives 00
    // 00 00 00 11 00 00 00 in hex. The zero first half tells the two forms apart, and an empty
    // name leaves all 8 bytes zero.
    NameField field{};
    if (name.size() <= 7)
        std::copy(name.begin(), name.end(), field.begin());
    else
        SetU32(field.data() + 4, addString(name));
    // addString is called only for a name of 8 or more characters, so short names take no room in
    // the string table.
    return field;
}

// The kind stays Symbol. The caller must append as many auxiliary entries as numaux says, since
// nothing here adds them.
inline CoffSymbolEntry MakeSymbolEntry(const NameField& name, uint32_t value, int16_t section, uint16_t type,
                                       uint8_t sclass, uint8_t numaux) {
    CoffSymbolEntry e;
    e.setName(name);
    e.set_n_value(value);
    e.set_n_scnum(section);
    e.set_n_type(type);
    e.set_n_sclass(sclass);
    e.set_n_numaux(numaux);
    return e;
}

struct coff_ext_header {
    uint16_t f_magic = 0;
    uint32_t f_offslstfile = 0;
    uint32_t f_lstlnnoptr = 0;
    uint32_t f_nlstlnno = 0;
    uint32_t f_fninfoptr = 0;
    uint32_t f_nfninfo = 0;
    uint32_t f_flags = 0;

    // The 2-byte magic shifts the 32-bit fields to the offsets 2, 6, 10, 14, 18 and 22, none of
    // them a multiple of 4. GetU32 reads them all the same, byte by byte.
    static coff_ext_header Decode(const uint8_t* p) {
        return {GetU16(p),      GetU32(p + 2),  GetU32(p + 6), GetU32(p + 10),
                GetU32(p + 14), GetU32(p + 18), GetU32(p + 22)};
    }
    void AppendTo(std::string& out) const {
        AppendU16(out, f_magic);
        for (uint32_t v : {f_offslstfile, f_lstlnnoptr, f_nlstlnno, f_fninfoptr, f_nfninfo, f_flags}) AppendU32(out, v);
    }
};

// Extension flags.
inline constexpr uint32_t kNoListLines = 1;
// The flags say what is absent, so flags of 0 mean that both parts are read. The other one,
// kNoListLines, covers the listing file's name as well as the list lines.
inline constexpr uint32_t kNoFunctionInfo = 2;

// Two 32-bit fields, the 8 bytes of kListLineSize.
struct coff_lstlineno {
    uint32_t l_lstlnno = 0;
    uint32_t l_paddr = 0;
};

// Function record types.
namespace function_type {
// The dump uses these values as indexes into its table of names, so a new type needs a new entry
// there and a wider bound.
inline constexpr uint8_t InlinedIn = 1;  // F_INLINEDIN
inline constexpr uint8_t GotoFrom = 2;   // F_GOTOFROM
inline constexpr uint8_t Isr = 3;        // F_ISR
}  // namespace function_type

// One byte sits between two 32-bit fields. In the file the record has 9 bytes, in memory usually
// 12, so step through a file with kFunctionInfoSize.
struct coff_fninfo {
    uint32_t f_symndx = 0;
    uint8_t f_type = 0;
    uint32_t f_parentfn = 0;
};

}  // namespace zul::coff
