// The COFF reader on files laid out byte by byte: the dump of its edge cases, the tables it
// refuses (a lying file never makes it read outside the file or allocate what the file does not
// hold), names and strings, and the part lookup through the caller's database.
#include "Coff.h"
#include "CoffExt.h"
#include "CoffTestFile.h"

#include "DeviceDatabase.h"
#include "TempFolder.h"
#include "TinyDeviceFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::coff {
namespace {

using testing::TestCoff;
using testing::TestSection;

// Each test gets its own fixture and so its own folder. A test lays out a file in memory, writes
// it to that folder and opens it through the reader, so the whole path from disk to dump is
// covered.
class CoffReader : public ::testing::Test {
protected:
    std::string write(const TestCoff& file, const std::string& name = "t.o") {
        return temp.writeFile(name, file.Bytes());
    }
    // The name is the same each time, so a later call in a test replaces the earlier file.
    std::string writeBytes(const std::string& bytes) { return temp.writeFile("t.o", bytes); }
    std::string dump(const TCoff& coff) {
        std::ostringstream out;
        coff.Dump(out);
        return out.str();
    }
    // The message of the TCoffError that opening the bytes raises; empty when none.
    std::string openError(const std::string& bytes) {
        const std::string path = writeBytes(bytes);
        TCoff coff;
        try {
            coff.Open(path);
        } catch (const TCoffError& e) {
            // A refused file must leave the object unloaded, whichever table was at fault. Every
            // expected error in the tests below passes through this check.
            EXPECT_FALSE(coff.loaded());
            // Cuts off "Coff file '<path>'", which differs from run to run. The expected texts
            // therefore begin with a space.
            return std::string(e.what()).substr(("Coff file '" + path + "'").size());
        }
        return {};
    }

    // Holds the files that a test writes; the tests take their paths from it.
    zul::testing::TempFolder temp;
};

// One small object: a code section with a line number and a relocation, a data section without
// file data, symbols with every kind of first auxiliary entry the rules give, a second auxiliary
// entry, a long name, and an extension without list lines.
TestCoff smallObject() {
    TestCoff f;
    TestSection code;
    // The braces set 5 of the 8 bytes and the other 3 become zero, which ends the inline name.
    NameField text{'.', 'c', 'o', 'd', 'e'};
    code.header.s_name = text;
    code.header.s_paddr = code.header.s_vaddr = 0x10;
    code.header.s_flags = section_flag::Code;
    // The length is given because the second byte is zero; without it the string would end after
    // one character.
    code.data = std::string("\x12\x00\xFF\x0E", 4);
    code.lines = {{.l_srcndx = 0, .l_lnno = 7, .l_paddr = 0x10, .l_flags = 0, .l_fcnndx = 0}};
    // The offset of -1 checks that the reader keeps the sign, and index 5 is the symbol with the
    // long name.
    code.relocations = {{.r_vaddr = 2, .r_symndx = 5, .r_offset = -1, .r_type = 4}};
    TestSection data;
    data.header.s_name = NameField{'.', 'u', 'd', 'a', 't', 'a'};
    // A size but no data: the section has nothing in the file, and the reader supplies 3 zero
    // bytes.
    data.header.s_size = 3;
    data.header.s_flags = section_flag::UninitializedData;
    f.sections = {code, data};
    using E = TestCoff;
    // The kind is left at its default, since the file holds only the 18 bytes. Finding the kind is
    // the reader's task.
    CoffSymbolEntry fileAux;
    fileAux.setU32(0, 4);
    fileAux.setU32(4, 2);
    CoffSymbolEntry arrayAux;
    // Offset 6 is the array's x_size, offsets 8 and 10 its first two dimensions: a size of 4 and 2
    // by 2 elements.
    arrayAux.setU16(6, 4);
    arrayAux.setU16(8, 2);
    arrayAux.setU16(10, 2);
    // The indexes count auxiliary entries too, which makes 10 entries: .file at 0, matrix at 2
    // with two auxiliary entries, the long name at 5, .bf at 6 and the two special symbols at 8
    // and 9. The name .zulcase fills all 8 bytes with no closing zero, and the reader must still
    // find its end.
    f.symbols = {
        E::Symbol(".file", 0, -2, 0, storage_class::File, 1),
        fileAux,
        E::Symbol("matrix", 0x20, 2, 0x38, storage_class::External, 2),
        arrayAux,
        CoffSymbolEntry{},
        E::LongSymbol(8, 0x10, 1, storage_class::External),
        E::Symbol(".bf", 0x10, 1, 0, storage_class::Function, 1),
        CoffSymbolEntry{},
        E::Symbol(".zulptr", 16, -2, 0, 0, 0),
        E::Symbol(".zulcase", 1, -2, 0, 0, 0),
    };
    // With the 4-byte length before it, "a.c" is at offset 4 and "longname" at 8. The 13 bytes end
    // at 17, where the next added string goes.
    f.strings = std::string("a.c\0longname\0", 13);
    return f;
}

TEST_F(CoffReader, DumpsEveryTableOfASmallObject) {
    const std::string path = write(smallObject());
    TCoff coff;
    const uint32_t position = coff.Open(path);
    // Open answers the position after the last thing it read, here the end of the string table and
    // so of the file.
    EXPECT_EQ(position, coff.fileSize());
    // The pointers in the text follow from the layout: 20 + 16 bytes of headers and two section
    // headers of 40 end at 116 = 0x74, where the code's 4 bytes start; the relocation is at 0x78,
    // the line number at 0x84 and the symbols at 0x94. Any change to smallObject moves these
    // numbers.
    EXPECT_EQ(
        dump(coff),
        "CoffFile (" + path +
            "):\n\n"
            "File Header:\nf_magic=4660\nf_nscns=2\nf_timdat=0\nf_symptr=0x00000094\nf_nsyms=10\n"
            "f_opthdr=16\nf_flags=0x0000\n\n"
            "Optional Header:\nmagic=7032\nvstamp=12688\nproc_type=0x0000452F [Unknown Device]\n"
            "rom_width_bits=8\nram_width_bits=8\n\n"
            "Section Header:\ns_name=.code\ns_paddr=0x00000010\ns_vaddr=0x00000010\n"
            "s_size=0x00000004\ns_scnptr=0x00000074\ns_relptr=0x00000078\ns_lnnoptr=0x00000084\n"
            "s_nreloc=1\ns_nlnno=1\ns_flags=0x00000020\n\n"
            "Line Number: l_srcndx=0, l_lnno=7, l_paddr=0x00000010, l_flags=0x0000, l_fcnndx=0\n\n"
            "Relocation: r_vaddr=0x00000002, r_symndx=5, r_offset=-1, r_type=4\n\n"
            "Raw Data:\n1200FF0E \n\n\n"
            "Section Header:\ns_name=.udata\ns_paddr=0x00000000\ns_vaddr=0x00000000\n"
            "s_size=0x00000003\ns_scnptr=0x00000000\ns_relptr=0x00000000\ns_lnnoptr=0x00000000\n"
            "s_nreloc=0\ns_nlnno=0\ns_flags=0x00000080\n\n"
            "Raw Data:\n000000\n\n\n"
            "Symbol Table:\n"
            "Index[0]= Symbol: n_name=.file, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=103, n_numaux=1\n"
            "Index[1]= Aux File: x_offset=4, x_incline=2\n"
            "Index[2]= Symbol: n_name=matrix, n_value=0x00000020, n_scnum=2, n_type=0x0038, n_sclass=2, n_numaux=2\n"
            "Index[3]= Aux Arr: x_tagndx=0, x_lnno=0, x_size=4, x_dimen[0]=2, x_dimen[1]=2, x_dimen[2]=0, "
            "x_dimen[3]=0, x_dimen[4]=0\n"
            "Index[4]= Error Aux Entry\n"
            "Index[5]= Symbol: n_name=longname, n_value=0x00000010, n_scnum=1, n_type=0x0000, n_sclass=2, n_numaux=0\n"
            "Index[6]= Symbol: n_name=.bf, n_value=0x00000010, n_scnum=1, n_type=0x0000, n_sclass=101, n_numaux=1\n"
            "Index[7]= Aux Bobf: x_lnno=0, x_endndx=0\n"
            "Index[8]= Symbol: n_name=.zulptr, n_value=0x00000010, n_scnum=-2, n_type=0x0000, n_sclass=0, n_numaux=0\n"
            "Index[9]= Symbol: n_name=.zulcase, n_value=0x00000001, n_scnum=-2, n_type=0x0000, n_sclass=0, "
            "n_numaux=0\n\n"
            "String Table:\nOffset[4]= a.c\nOffset[8]= longname\n\n"
            "ZUL Extended COFF Information:\n===================================\n\n"
            "Information extracted from the symbol table:\nZUL header offset=0xFFFFFFFF\nPointer Size=16\n"
            "Case State=TRUE\nshort Width=1\nint Width=8\nlong Width=16\n\n"
            "Size=" +
            std::to_string(coff.fileSize()) + "\n");
}

TEST_F(CoffReader, FirstAuxiliaryKindFollowsTheSymbol) {
    struct Case {
        const char* name;
        uint16_t type;
        uint8_t sclass;
        uint8_t kind;
    };
    // Each row is a symbol's name, type and storage class with the kind expected for the entry
    // after it. The .ef, .bb and .eos rows carry the names that go with their classes.
    const Case cases[] = {
        {"f", 0x20, storage_class::External, entry_kind::Function},
        {"s", 0, storage_class::StructTag, entry_kind::Tag},
        {".eos", 0, storage_class::EndOfStruct, entry_kind::EndOfStruct},
        {"b", 0, storage_class::Field, entry_kind::BitField},
        {".ef", 0, storage_class::Function, entry_kind::EndOfBlock},
        {".bb", 0, storage_class::Block, entry_kind::BeginOfBlock},
        {"v", 8, storage_class::External, entry_kind::Variable},
        {".text", 0, storage_class::Section, entry_kind::Section},
        {"x", 3, storage_class::External, entry_kind::FixedPoint},
        {"p", 0x10, storage_class::External, entry_kind::Unclassified},
        {"a", 0x3C0, storage_class::External, entry_kind::Array},  // array as the second derived type
    };
    TestCoff f;
    // The file is then only headers, symbols and strings; the kinds don't depend on a device or on
    // sections.
    f.file.f_opthdr = 0;
    for (const Case& c : cases) {
        f.symbols.push_back(TestCoff::Symbol(c.name, 0, 0, c.type, c.sclass, 1));
        // The auxiliary entry is all zeros, so the kind can come only from the symbol before it.
        f.symbols.emplace_back();
    }
    TCoff coff;
    coff.Open(write(f));
    // Symbols and auxiliary entries alternate: row i has its symbol at 2 * i and its auxiliary
    // entry at 2 * i + 1.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(coff.GetSymbol(static_cast<uint32_t>(2 * i + 1)).kind, cases[i].kind) << cases[i].name;
    // None of the names is a special symbol, so no extension is made.
    EXPECT_FALSE(coff.HasExtension());
}

TEST_F(CoffReader, WithoutOptionalHeaderSectionsFollowTheFileHeader) {
    TestCoff f = smallObject();
    // A size of 0 says that there is no optional header, and the section headers must then be
    // looked for at 20 and not at 36.
    f.file.f_opthdr = 0;
    TCoff coff;
    coff.Open(write(f));
    ASSERT_EQ(coff.SectionCount(), 2u);
    EXPECT_EQ(coff.GetSymbolName(coff.GetSection(0).header.s_name), ".code");
    // The fields of the absent header stay at their defaults.
    EXPECT_EQ(coff.optionalHeader().proc_type, 0u);

    // The base class reads the headers only, so its position is the 20 bytes of the file header.
    TCoffBase headers;
    EXPECT_EQ(headers.Open(write(f)), 20u);
}

TEST_F(CoffReader, EmptyTables) {
    TestCoff f;
    f.strings = std::string("one\0\0two\0", 9);  // an empty string ends the table
    TCoff coff;
    coff.Open(write(f));
    EXPECT_EQ(coff.SectionCount(), 0u);
    EXPECT_EQ(coff.SymbolCount(), 0u);
    // "two" behind the empty string is not counted.
    ASSERT_EQ(coff.StringCount(), 1u);
    EXPECT_EQ(coff.GetStringAt(4), "one");
    // "one" and its zero take the offsets 4 to 7, so the new string goes to 8, the place of the
    // empty one.
    EXPECT_EQ(coff.AddString("three"), 8u);

    // A string without a closing zero is not taken. The same object is opened again, so this also
    // shows that the strings of the first file are gone; the first new one gets offset 4, just
    // behind the length.
    f.strings = "unterminated";
    coff.Open(write(f));
    EXPECT_EQ(coff.StringCount(), 0u);
    EXPECT_EQ(coff.AddString("first"), 4u);
}

TEST_F(CoffReader, NamesInlineUpToSevenCharacters) {
    TCoff coff;
    coff.Open(write(smallObject()));
    NameField field;
    // Seven characters are the most that stay inline, with one zero left to end them.
    coff.SetSymbolName(field, "seven77");
    EXPECT_EQ(field, (NameField{'s', 'e', 'v', 'e', 'n', '7', '7', 0}));
    coff.SetSymbolName(field, "eight888");
    EXPECT_EQ(GetU32(field.data()), 0u);
    // smallObject's strings end at 4 + 13 = 17, and eight characters already go to the string
    // table.
    EXPECT_EQ(GetU32(field.data() + 4), 17u);
    EXPECT_EQ(coff.GetSymbolName(field), "eight888");
    // Only the start of a string is a valid reference. Offset 9 is one past the start at 8, and
    // the reader refuses it instead of answering "ongname".
    EXPECT_THROW(coff.GetStringAt(9), TCoffError);  // inside "longname"
    // Indexes start at 0, so 10 entries end at 9 and two sections end at 1; these are the first
    // numbers out of range.
    EXPECT_THROW(coff.GetSymbol(10), TCoffError);
    EXPECT_THROW(coff.GetSection(2), TCoffError);
    try {
        coff.GetSection(7);
    } catch (const TCoffError& e) {
        // The message gives the index that was asked for, without the file's name.
        EXPECT_STREQ(e.what(), "Error: Section #7 is out of range");
    }
}

TEST_F(CoffReader, ExtensionReadsItsRecords) {
    TestCoff f = smallObject();
    // The tail comes after the strings, so its position is the present size plus the symbol that
    // is added further down. It has to be computed before the tail and that symbol are in place.
    const uint32_t start = static_cast<uint32_t>(f.Bytes().size() + kSymbolSize);  // with .zulext
    coff_ext_header h{.f_magic = kExtensionMagic, .f_offslstfile = 4, .f_nlstlnno = 1, .f_nfninfo = 2};
    h.f_lstlnnoptr = start + kExtensionHeaderSize;
    // One list line of 8 bytes lies between the 26-byte header and the function records.
    h.f_fninfoptr = h.f_lstlnnoptr + 8;
    h.AppendTo(f.tail);
    AppendU32(f.tail, 12);
    AppendU32(f.tail, 0x10);
    // Nine bytes a record: symbol 5 with type 3, then symbol 6 with type 1, both with parent 0.
    // The lengths are given because of the zeros.
    f.tail += std::string("\x05\x00\x00\x00\x03\x00\x00\x00\x00", 9);
    f.tail += std::string("\x06\x00\x00\x00\x01\x00\x00\x00\x00", 9);
    f.symbols.push_back(TestCoff::Symbol(".zulext", start, -2, 0, 0, 0));
    TCoff coff;
    coff.Open(write(f));
    const std::string text = dump(coff);
    // String offset 4 is "a.c", so the name in brackets proves that the extension looked it up in
    // the owner's table.
    EXPECT_NE(text.find("f_offslstfile=4 [a.c]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("List Line Number: l_lstlnno=12, l_paddr=0x00000010\n\n"), std::string::npos);
    EXPECT_NE(text.find("Function[0]: f_symndx=5, f_type=3 [F_ISR], f_parentfn=0\n"
                        "Function[1]: f_symndx=6, f_type=1 [F_INLINEDIN], f_parentfn=0\n\n\n"),
              std::string::npos);

    // Flag 1: no listing name and no list lines, the function records all the same.
    f.tail[22] = 1;
    // Byte 22 of the tail is the low byte of the header's f_flags. The list line is still in the
    // file, but it must not be read.
    coff.Open(write(f));
    ASSERT_TRUE(coff.HasExtension());
    EXPECT_EQ(coff.Extension()->listingFile, "");
    EXPECT_TRUE(coff.Extension()->listLines.empty());
    EXPECT_EQ(coff.Extension()->functions.size(), 2u);
}

// Every table the file header or a section header points at, cut short or counted past the file.
TEST_F(CoffReader, RefusesTablesOutsideTheFile) {
    // Each case changes one field of a good file or cuts it short, so the message shows which
    // check caught it. The last case opens the unchanged bytes, to prove that the refusals come
    // from the changes.
    const std::string good = smallObject().Bytes();
    auto patched = [&](size_t offset, uint32_t value, int width = 4) {
        std::string bytes = good;
        auto* p = reinterpret_cast<uint8_t*>(bytes.data()) + offset;
        // The width must match the field: four bytes written over a 16-bit count would also change
        // the field behind it.
        width == 4 ? SetU32(p, value) : SetU16(p, static_cast<uint16_t>(value));
        return bytes;
    };
    // 20 + 16 bytes of headers put the first section header at 36, and its 40 bytes put the second
    // at 76. Added to these, 16 is s_size, 20 s_scnptr, 24 s_relptr, 28 s_lnnoptr, 32 s_nreloc and
    // 34 s_nlnno.
    const size_t code = 36, udata = 76;  // section headers
    EXPECT_EQ(openError(good.substr(0, 19)), " couldn't read file header.");
    EXPECT_EQ(openError(patched(0, 0x1240, 2)), " does not appear to be a valid COFF file.");
    EXPECT_EQ(openError(good.substr(0, 30)), " could not read optional file header.");
    // The string table starts behind the symbols, so a wrong f_nsyms shows up there first. In 32
    // bits 0xFFFFFFFF * 18 + 148 would wrap to 130, a place inside the file; the sum needs 64
    // bits.
    EXPECT_EQ(openError(patched(12, 0xFFFFFFFF)), " could not read string table length.");
    // The same for f_symptr: 0xFFFFFFF0 + 180 would wrap to 164.
    EXPECT_EQ(openError(patched(8, 0xFFFFFFF0)), " could not read string table length.");
    EXPECT_EQ(openError(good.substr(0, good.size() - 1)), " could not read string table.");
    // 13 bytes of strings and the 4-byte length make 17, so this changes the length field itself.
    EXPECT_EQ(openError(patched(good.size() - 17, 0x7FFFFFFF)), " could not read string table.");
    EXPECT_EQ(openError(patched(2, 0xFFFF, 2)), " could not read section headers.");
    // f_opthdr decides where the section headers start, so a huge value makes those fail and not
    // the optional header.
    EXPECT_EQ(openError(patched(16, 0xFFF0, 2)), " could not read section headers.");
    EXPECT_EQ(openError(patched(code + 16, 0xFFFFFFFF)), " could not read raw data.");
    EXPECT_EQ(openError(patched(code + 20, 0xFFFFFFF0)), " could not read raw data.");
    EXPECT_EQ(openError(patched(udata + 16, 0xFFFFFFFF)), " could not read raw data.");  // zeros, not allocated
    // 65535 line numbers of 16 bytes are about a megabyte, far more than the file holds.
    EXPECT_EQ(openError(patched(code + 34, 0xFFFF, 2)), " could not read line numbers.");
    EXPECT_EQ(openError(patched(code + 28, 0xFFFFFFFF)), " could not read line numbers.");
    EXPECT_EQ(openError(patched(code + 32, 0xFFFF, 2)), " could not read relocation entries.");
    EXPECT_EQ(openError(patched(code + 24, 0x80000000)), " could not read relocation entries.");
    EXPECT_EQ(openError(good), "");
}

TEST_F(CoffReader, RefusesABrokenExtension) {
    TestCoff f = smallObject();
    // The position just behind the file once .zulext is added. The header is placed there only
    // later, so the first attempt finds nothing at that position.
    const uint32_t end = static_cast<uint32_t>(f.Bytes().size() + 18);
    f.symbols.push_back(TestCoff::Symbol(".zulext", end, -2, 0, 0, 0));
    // Two faults wait in this header: 1000 list lines of 8 bytes that the file lacks, and a
    // function table that starts 20 bytes into the 26-byte header. The steps below uncover them
    // one after the other.
    coff_ext_header h{.f_magic = kExtensionMagic,
                      .f_offslstfile = 4,
                      .f_lstlnnoptr = end,
                      .f_nlstlnno = 1000,
                      .f_fninfoptr = end + 20,
                      .f_nfninfo = 0};
    EXPECT_EQ(openError(f.Bytes()), " couldn't read ZUL Extended file header.");
    h.AppendTo(f.tail);
    EXPECT_EQ(openError(f.Bytes()), " couldn't read ZUL Extended list line information.");
    // Byte 2 is the low byte of f_offslstfile, and 5 lies inside "a.c". The list lines are still
    // wrong, but the name is looked up before they are checked, so its error comes first.
    f.tail[2] = 5;  // the listing name inside a string
    EXPECT_EQ(openError(f.Bytes()), " found a wrong reference to the string table.");
    f.tail[2] = 4;
    // Flag 1 skips the name and the list lines, which lets Read reach the functions.
    f.tail[22] = 1;
    // Byte 18 is the low byte of f_nfninfo. One record of 9 bytes at 20 ends at 29, past the
    // tail's 26 bytes.
    f.tail[18] = 1;
    EXPECT_EQ(openError(f.Bytes()), " couldn't read ZUL function information.");
    // Changes the magic. It is compared before the flags are looked at, so the bad function table
    // no longer matters.
    f.tail[0] = 0;
    EXPECT_EQ(openError(f.Bytes()), " doesn't appear to be a valid ZUL Extended COFF.");
}

TEST_F(CoffReader, AuxiliaryCountStopsAtTheEndOfTheTable) {
    TestCoff f;
    // The symbol claims 200 auxiliary entries, but only one follows. The reader must classify that
    // one and stop at the table's end.
    f.symbols = {TestCoff::Symbol("x", 0, 0, 0, storage_class::File, 200), CoffSymbolEntry{}};
    TCoff coff;
    coff.Open(write(f));
    ASSERT_EQ(coff.SymbolCount(), 2u);
    EXPECT_EQ(coff.GetSymbol(1).kind, entry_kind::File);
}

TEST_F(CoffReader, FindsThePartInTheCallersDatabase) {
    // The first device has the processor type that smallObject's optional header holds; the second
    // serves for the change of type below.
    const std::string database = temp.writeFile(
        "devices.dat", zul::testing::tinyDeviceFile({{"PIC18F452", 3, 0x452F}, {"PIC16F877A", 1, 0x877A}}));
    zul::DeviceDatabase devices(database);
    TCoff coff(&devices);
    coff.Open(write(smallObject()));
    EXPECT_TRUE(coff.partFound());
    EXPECT_NE(dump(coff).find("proc_type=0x0000452F [PIC18F452]\n"), std::string::npos);
    // The low 16 bits are those of the second device, so a comparison of 16 bits only would find
    // it.
    coff.SetProcessorType(0x1877A);  // all 32 bits compare
    EXPECT_FALSE(coff.partFound());
    // A failed lookup clears partFound but leaves the last record in place, so callers have to ask
    // partFound before they use it.
    EXPECT_EQ(coff.partRecord().name(), "PIC18F452");  // kept
    coff.SetProcessorType(0x877A);
    EXPECT_EQ(coff.partName(), "PIC16F877A");
    // The lookups went through the database that was handed in, and it still names the file it was
    // made with.
    EXPECT_EQ(devices.deviceFile(), database);

    // A database whose file doesn't exist must not keep the COFF file from opening; only the part
    // stays unknown.
    zul::DeviceDatabase missing(temp / "none.dat");
    TCoff unknown(&missing);
    unknown.Open(write(smallObject()));
    EXPECT_FALSE(unknown.partFound());
}

TEST_F(CoffReader, AFileThatCannotBeOpenedIsAnInputOutputError) {
    TCoff coff;
    // A missing file has an error type of its own, so a caller can tell it from a file with wrong
    // contents.
    EXPECT_THROW(coff.Open(temp / "missing.o"), CoffFileError);
    EXPECT_FALSE(coff.loaded());
    std::ostringstream out;
    coff.Dump(out);
    // Dump on an object that holds no file writes nothing at all.
    EXPECT_EQ(out.str(), "");
}

TEST(CoffFormatHex, UpperCaseDigits) {
    // Small values are padded to the full width: 255 has two digits and gets two zeros before
    // them.
    EXPECT_EQ(FormatHex4(255), "0x00FF");
    // The largest 32-bit value prints as unsigned, not as -1.
    EXPECT_EQ(FormatHex8(0xFFFFFFFF), "0xFFFFFFFF");
}

}  // namespace
}  // namespace zul::coff

namespace zul::coff {
namespace {

// Truncated and mutated files: opening either succeeds or raises the reader's own errors, and a
// dump of what opened never crashes. ZUL_COFF_FUZZ_ROUNDS runs more rounds (bench/run-coff-fuzz.sh).
TEST_F(CoffReader, TruncatedAndMutatedFilesNeverCrash) {
    const std::string good = smallObject().Bytes();
    const char* rounds = std::getenv("ZUL_COFF_FUZZ_ROUNDS");
    // 300 rounds unless the variable names another number; std::stoul throws on text that isn't
    // one.
    const unsigned count = rounds ? static_cast<unsigned>(std::stoul(rounds)) : 300;
    // A fixed start value gives the same files on each run, so a failure can be repeated. It must
    // not be 0, because shifts and exclusive-ors would then give 0 for ever.
    uint64_t seed = 0x2545F4914F6CDD1DULL;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    auto tryOpen = [&](const std::string& bytes) {
        const std::string path = writeBytes(bytes);
        TCoff coff;
        try {
            coff.Open(path);
            std::ostringstream out;
            // Dumping matters as much as opening: it follows the indexes, offsets and sizes that
            // Open has accepted.
            coff.Dump(out);
        } catch (const TCoffError&) {}
    };
    // Every shorter length is tried, from the empty file to one byte less than the whole, so each
    // table is cut at each of its bytes.
    for (size_t length = 0; length < good.size(); ++length) tryOpen(good.substr(0, length));
    for (unsigned round = 0; round < count; ++round) {
        std::string bytes = good;
        // One to eight bytes change in a round. The same place can be hit twice, and a byte may
        // get the value it had.
        const unsigned changes = 1 + next() % 8;
        for (unsigned c = 0; c < changes; ++c) {
            const size_t at = next() % bytes.size();
            // Bytes of counts and positions become large or small more often than by chance.
            const uint64_t kind = next() % 4;
            // Of the four kinds, one writes 0xFF, one writes 0 and the other two a random byte. A
            // further number is drawn only for those two.
            bytes[at] = kind == 0 ? '\xFF' : kind == 1 ? '\0' : static_cast<char>(next());
        }
        tryOpen(bytes);
    }
}

}  // namespace
}  // namespace zul::coff
