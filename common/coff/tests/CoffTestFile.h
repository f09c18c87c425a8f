// Test helper: a COFF file laid out byte by byte, with the tables at positions the test may bend.
#pragma once

#include "CoffFormat.h"

#include <string>
#include <vector>

namespace zul::coff::testing {

struct TestSection {
    coff_scnhdr header;
    std::string data;
    std::vector<coff_lineno> lines;
    std::vector<coff_reloc> relocations;
};

struct TestCoff {
    coff_filehdr file{.f_magic = kCoffMagic, .f_opthdr = 16};
    coff_opthdr optional{
        .magic = 7032, .vstamp = 0x3190, .proc_type = 0x452F, .rom_width_bits = 8, .ram_width_bits = 8};
    std::vector<TestSection> sections;
    std::vector<CoffSymbolEntry> symbols;
    std::string strings;  // the strings after the length field, each ended by NUL
    std::string tail;     // bytes after the string table (an extension)

    // A symbol with an inline name (at most 8 characters).
    static CoffSymbolEntry Symbol(const std::string& name, uint32_t value, int16_t section, uint16_t type,
                                  uint8_t sclass, uint8_t numaux) {
        NameField field{};
        std::copy(name.begin(), name.end(), field.begin());
        return MakeSymbolEntry(field, value, section, type, sclass, numaux);
    }
    // A symbol whose name lies in the string table at the offset.
    static CoffSymbolEntry LongSymbol(uint32_t offset, uint32_t value, int16_t section, uint8_t sclass) {
        CoffSymbolEntry e = Symbol("", value, section, 0, sclass, 0);
        e.setU32(4, offset);
        return e;
    }

    // The file; every position is filled in from the layout unless the test set it already
    // (positions left 0 are computed).
    std::string Bytes() const {
        std::string out;
        coff_filehdr f = file;
        f.f_nscns = f.f_nscns ? f.f_nscns : static_cast<uint16_t>(sections.size());
        uint32_t p = kFileHeaderSize + f.f_opthdr + kSectionHeaderSize * static_cast<uint32_t>(sections.size());
        std::vector<coff_scnhdr> headers;
        for (const TestSection& s : sections) {
            coff_scnhdr h = s.header;
            if (!s.data.empty() && h.s_scnptr == 0) {
                h.s_scnptr = p;
                h.s_size = h.s_size ? h.s_size : static_cast<uint32_t>(s.data.size());
            }
            p += static_cast<uint32_t>(s.data.size());
            if (!s.relocations.empty() && h.s_relptr == 0) {
                h.s_relptr = p;
                h.s_nreloc = static_cast<uint16_t>(s.relocations.size());
            }
            p += kRelocationSize * static_cast<uint32_t>(s.relocations.size());
            if (!s.lines.empty() && h.s_lnnoptr == 0) {
                h.s_lnnoptr = p;
                h.s_nlnno = static_cast<uint16_t>(s.lines.size());
            }
            p += kLineNumberSize * static_cast<uint32_t>(s.lines.size());
            headers.push_back(h);
        }
        f.f_symptr = f.f_symptr ? f.f_symptr : p;
        f.f_nsyms = f.f_nsyms ? f.f_nsyms : static_cast<uint32_t>(symbols.size());
        f.AppendTo(out);
        if (f.f_opthdr == 16) optional.AppendTo(out);
        for (const coff_scnhdr& h : headers) h.AppendTo(out);
        for (const TestSection& s : sections) {
            out += s.data;
            for (const coff_reloc& r : s.relocations) {
                AppendU32(out, r.r_vaddr);
                AppendU32(out, r.r_symndx);
                AppendU16(out, static_cast<uint16_t>(r.r_offset));
                AppendU16(out, r.r_type);
            }
            for (const coff_lineno& l : s.lines) l.AppendTo(out);
        }
        for (const CoffSymbolEntry& e : symbols) out.append(reinterpret_cast<const char*>(e.bytes.data()), kSymbolSize);
        AppendU32(out, static_cast<uint32_t>(strings.size() + 4));
        out += strings;
        out += tail;
        return out;
    }
};

}  // namespace zul::coff::testing
