// The text dump of a COFF file: headers, sections, symbols, strings and the extension.
#include "Coff.h"
#include "CoffExt.h"

#include <cstdio>

namespace zul::coff {

namespace {

// One byte becomes two upper-case digits: the precision pads, so 0x0E gives "0E" and not "E". The
// digits and the closing zero take 3 of the 4 chars.
std::string hex2(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", value);
    return text;
}

// The text of one symbol-table entry after "Index[n]= ".
std::string entryText(const TCoff& coff, const CoffSymbolEntry& e) {
    // The narrow integers promote to int on the way into std::to_string, so an n_sclass of 103
    // prints as "103" and not as a character, and an n_scnum of -2 keeps its sign.
    auto d = [](auto value) { return std::to_string(value); };
    // The kind alone decides how the 18 bytes are read, because the auxiliary layouts overlap: the
    // 16 bits at offset 6 are x_nlineno in a section entry but x_size in a tag entry. A new kind
    // needs its own case here, or it ends in the default text.
    switch (e.kind) {
    case entry_kind::Symbol:
        return "Symbol: n_name=" + coff.GetSymbolName(e.name()) + ", n_value=" + FormatHex8(e.n_value()) +
               ", n_scnum=" + d(e.n_scnum()) + ", n_type=" + FormatHex4(e.n_type()) + ", n_sclass=" + d(e.n_sclass()) +
               ", n_numaux=" + d(e.n_numaux());
    case entry_kind::File:
        return "Aux File: x_offset=" + d(e.u32(0)) + ", x_incline=" + d(e.u32(4));
    case entry_kind::Section:
        return "Aux Scn: x_scnlen=" + d(e.u32(0)) + ", x_nreloc=" + d(e.u16(4)) + ", x_nlineno=" + d(e.u16(6));
    case entry_kind::Tag:
        return "Aux Tag: x_size=" + d(e.u16(6)) + ", x_endndx=" + d(e.u32(12));
    case entry_kind::EndOfStruct:
        return "Aux Eos: x_tagndx=" + d(e.u32(0)) + ", x_size=" + d(e.u16(6));
    // A function's x_size is 32 bits wide at offset 4, unlike the 16 bits at offset 6 that the
    // tag, array and variable entries use.
    case entry_kind::Function:
        return "Aux Fcn: x_tagndx=" + d(e.u32(0)) + ", x_size=" + d(e.u32(4)) + ", x_lnnoptr=" + d(e.u32(8)) +
               ", x_endnds=" + d(e.u32(12));
    case entry_kind::Array: {
        std::string text = "Aux Arr: x_tagndx=" + d(e.u32(0)) + ", x_lnno=" + d(e.u16(4)) + ", x_size=" + d(e.u16(6));
        // The five dimensions are 16-bit values from offset 8 on: i = 0 reads bytes 8 and 9, i = 4
        // reads bytes 16 and 17, the last of the entry. A sixth would run past the array.
        for (int i = 0; i < 5; ++i) text += ", x_dimen[" + d(i) + "]=" + d(e.u16(8 + 2 * static_cast<size_t>(i)));
        return text;
    }
    case entry_kind::EndOfBlock:
        return "Aux Eobf: x_lnno=" + d(e.u16(4));
    case entry_kind::BeginOfBlock:
        return "Aux Bobf: x_lnno=" + d(e.u16(4)) + ", x_endndx=" + d(e.u32(12));
    case entry_kind::Variable:
        return "Aux Var: x_tagndx=" + d(e.u32(0)) + ", x_size=" + d(e.u16(6));
    case entry_kind::BitField:
        return "Aux Field: x_size=" + d(e.u16(6));
    case entry_kind::FixedPoint:
        return "Aux FixedPt: x_place=" + d(e.u16(0));
    // Unclassified (255) ends here, as does a kind with no case above. The dump goes on with the
    // next entry instead of stopping.
    default:
        return "Error Aux Entry";
    }
}

}  // namespace

void TCoffBase::Dump(std::ostream& out) const {
    // Nothing is printed before a file has been loaded, not even the title.
    if (!loaded_) return;
    const coff_filehdr& f = fileHeader_;
    out << "CoffFile (" << fileName_ << "):\n\n";
    out << "File Header:\n"
        << "f_magic=" << f.f_magic << "\n"
        << "f_nscns=" << f.f_nscns << "\n"
        << "f_timdat=" << f.f_timdat << "\n"
        << "f_symptr=" << FormatHex8(f.f_symptr) << "\n"
        << "f_nsyms=" << f.f_nsyms << "\n"
        << "f_opthdr=" << f.f_opthdr << "\n"
        << "f_flags=" << FormatHex4(f.f_flags) << "\n\n";
    const coff_opthdr& o = optionalHeader_;
    out << "Optional Header:\n"
        << "magic=" << o.magic << "\n"
        << "vstamp=" << o.vstamp << "\n"
        << "proc_type=" << FormatHex8(o.proc_type) << " [" << partName() << "]\n"
        << "rom_width_bits=" << o.rom_width_bits << "\n"
        << "ram_width_bits=" << o.ram_width_bits << "\n\n";
}

void TCoff::Dump(std::ostream& out) const {
    // The base class makes the same test, but its return ends only its own part. Without this one
    // an unloaded object would still print the "Size=" line.
    if (!loaded_) return;
    TCoffBase::Dump(out);
    for (const tSectionInfo& section : sections_) {
        const coff_scnhdr& h = section.header;
        out << "Section Header:\n"
            << "s_name=" << GetSymbolName(h.s_name) << "\n"
            << "s_paddr=" << FormatHex8(h.s_paddr) << "\n"
            << "s_vaddr=" << FormatHex8(h.s_vaddr) << "\n"
            << "s_size=" << FormatHex8(h.s_size) << "\n"
            << "s_scnptr=" << FormatHex8(h.s_scnptr) << "\n"
            << "s_relptr=" << FormatHex8(h.s_relptr) << "\n"
            << "s_lnnoptr=" << FormatHex8(h.s_lnnoptr) << "\n"
            << "s_nreloc=" << h.s_nreloc << "\n"
            << "s_nlnno=" << h.s_nlnno << "\n"
            << "s_flags=" << FormatHex8(h.s_flags) << "\n\n";
        // The blank line after the line numbers, and the one after the relocations, appears only
        // when there was at least one record, so an empty table leaves no trace in the text.
        for (const coff_lineno& l : section.lineNumbers)
            out << "Line Number: l_srcndx=" << l.l_srcndx << ", l_lnno=" << l.l_lnno
                << ", l_paddr=" << FormatHex8(l.l_paddr) << ", l_flags=" << FormatHex4(l.l_flags)
                << ", l_fcnndx=" << l.l_fcnndx << "\n";
        if (!section.lineNumbers.empty()) out << "\n";
        for (const coff_reloc& r : section.relocations)
            out << "Relocation: r_vaddr=" << FormatHex8(r.r_vaddr) << ", r_symndx=" << r.r_symndx
                << ", r_offset=" << r.r_offset << ", r_type=" << r.r_type << "\n";
        if (!section.relocations.empty()) out << "\n";
        // The loop runs over the bytes held in memory and not over s_size or s_scnptr. A section
        // with no data gets no "Raw Data:" title at all.
        if (!section.data.empty()) {
            out << "Raw Data:\n";
            for (size_t i = 0; i < section.data.size(); ++i) {
                out << hex2(section.data[i]);
                // A space closes each group of 4 bytes and a line break each row of 32, counted
                // from the section's start. Four bytes 12 00 FF 0E print as "1200FF0E " with the
                // space at the end; three bytes print with none.
                if ((i + 1) % 4 == 0) out << ' ';
                if ((i + 1) % 32 == 0) out << '\n';
            }
            out << "\n\n";
        }
        // Code is one bit among others in s_flags, hence the mask and not a comparison. The code
        // listing comes after the raw bytes of the same section.
        if (h.s_flags & section_flag::Code) DumpCode(out, h.s_paddr, h.s_size, section.data);
        out << "\n";
    }
    if (!symbols_.empty()) {
        out << "Symbol Table:\n";
        // Auxiliary entries count in n like symbols do, so the printed index is the one other
        // records use: a relocation with r_symndx=5 means the line "Index[5]=".
        for (size_t n = 0; n < symbols_.size(); ++n)
            out << "Index[" << n << "]= " << entryText(*this, symbols_[n]) << "\n";
        out << "\n";
    }
    if (!strings_.empty()) {
        out << "String Table:\n";
        // Offsets are those that name fields hold. They include the table's 4-byte length, so the
        // first string prints as Offset[4].
        for (const tStringEntry& s : strings_) out << "Offset[" << s.offset << "]= " << s.text << "\n";
        out << "\n";
    }
    if (extension_) extension_->Dump(out);
    out << "Size=" << fileSize_ << "\n";
}

void TCoffExt::Dump(std::ostream& out) const {
    out << "ZUL Extended COFF Information:\n" << std::string(35, '=') << "\n\n";
    // Without a .zulext symbol headerPosition is still -1, and the cast turns it into 0xFFFFFFFF
    // in the text.
    out << "Information extracted from the symbol table:\n"
        << "ZUL header offset=" << FormatHex8(static_cast<uint32_t>(headerPosition)) << "\n";
    // -1 means that no .zulptr symbol was taken; the line is then left out. The three widths below
    // have defaults instead and are printed in any case.
    if (pointerSize != -1) out << "Pointer Size=" << pointerSize << "\n";
    out << "Case State=" << (caseSensitive ? "TRUE" : "FALSE") << "\n"
        << "short Width=" << shortWidth << "\n"
        << "int Width=" << intWidth << "\n"
        << "long Width=" << longWidth << "\n\n";
    // The magic stays 0 until Read decodes a header, so a file that has only the special symbols
    // ends here, after the widths.
    if (header.f_magic != kExtensionMagic) return;
    out << "Header:\n"
        << "f_magic=" << FormatHex4(header.f_magic) << "\n"
        << "f_offslstfile=" << header.f_offslstfile << " [" << listingFile << "]\n"
        << "f_lstlnnoptr=" << FormatHex8(header.f_lstlnnoptr) << "\n"
        << "f_nlstlnno=" << header.f_nlstlnno << "\n"
        << "f_fninfoptr=" << FormatHex8(header.f_fninfoptr) << "\n"
        << "f_nfninfo=" << header.f_nfninfo << "\n"
        << "f_flags=" << FormatHex8(header.f_flags) << "\n\n";
    for (const coff_lstlineno& l : listLines)
        out << "List Line Number: l_lstlnno=" << l.l_lstlnno << ", l_paddr=" << FormatHex8(l.l_paddr) << "\n";
    if (!listLines.empty()) out << "\n";
    // Indexed by f_type, so the order must follow the function_type values 1 to 3. Slot 0 is empty
    // because 0 has no name.
    static const char* const kFlags[] = {"", "[F_INLINEDIN]", "[F_GOTOFROM]", "[F_ISR]"};
    for (size_t i = 0; i < functions.size(); ++i) {
        const coff_fninfo& f = functions[i];
        // The cast prints f_type as a number; as a uint8_t the stream would write it as a
        // character. The bound keeps the lookup inside the four names, and a type such as 7 prints
        // its number with no name after it.
        out << "Function[" << i << "]: f_symndx=" << f.f_symndx << ", f_type=" << unsigned(f.f_type) << " "
            << (f.f_type <= 3 ? kFlags[f.f_type] : "") << ", f_parentfn=" << f.f_parentfn << "\n";
    }
    if (!functions.empty()) out << "\n";
    out << "\n";
}

}  // namespace zul::coff
