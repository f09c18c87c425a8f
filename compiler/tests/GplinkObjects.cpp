// The objects of each core and gplink's words for them.
#include "GplinkObjects.h"

#include "ToolRun.h"

#include "Coff.h"
#include "CoffExt.h"
#include "CoffRelocator.h"
#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <map>

namespace zul::compiler::test {

using coff::TCoff;

// The path is joined without a separator, so stageDirectory() has to end in one.
std::string devicesDat() { return stageDirectory() + "utils/devices.dat"; }

namespace {

// A 14-bit or 12-bit object: "fn" with the instructions of `body` and one byte "var".
std::string wordCoreSource(const std::string& part, const std::string& body) {
    // `body` is pasted in as it stands: each of its lines needs its own indent and a final
    // newline, or the closing "end" would run on into the last instruction. udata and code carry
    // no names here, so the sections get the default names .udata and .code, which the linker
    // scripts below place.
    return "        list p=" + part + "\n        global  fn, var\n        udata\nvar     res 1\n        code\nfn:\n" +
           body + "        end\n";
}

// Most scripts put .code beyond the first page and .udata beyond the first bank, so that page and
// bank selection has bits to patch: the 16f877a's code goes to 0x1000-0x17FF and its "var" to
// 0x190-0x1EF. An object added here must yield at least four relocations, the minimum
// expectWordsOfOneObject accepts.
const std::vector<GplinkObject> kObjects = {
    {"18f452", "PIC18F452", 2,
     "        list p=18f452\n"
     "        #include <p18f452.inc>\n"
     "        global  bump, total\n"
     "        udata\n"
     "total   res 2\n"
     "        udata_acs\n"
     "fast    res 1\n"
     "        code\n"
     "bump:\n"
     "        banksel total\n"
     "        incf    total, f, BANKED\n"
     "        movff   total, total+1\n"
     "        lfsr    0, total\n"
     "        movlw   LOW(bump)\n"
     "        movlw   HIGH(bump)\n"
     "        movlw   UPPER(bump)\n"
     "        movwf   fast\n"
     "        movwf   total\n"
     "        call    bump\n"
     "        goto    bump\n"
     "        rcall   helper\n"
     "        bra     done\n"
     "helper:\n"
     "        bz      done\n"
     "        incf    total+1, f, BANKED\n"
     "        return\n"
     "done:\n"
     "        movlb   0\n"
     "        return\n"
     "        end\n",
     "CODEPAGE NAME=low START=0x0 END=0x3FF\n"
     "CODEPAGE NAME=high START=0x400 END=0x7FFF\n"
     "ACCESSBANK NAME=acs START=0x0 END=0x7F\n"
     "DATABANK NAME=gpr1 START=0x100 END=0x1FF\n"
     "ACCESSBANK NAME=sfr START=0xF80 END=0xFFF PROTECTED\n"
     "SECTION NAME=.code ROM=high\n"
     "SECTION NAME=.udata RAM=gpr1\n"
     "SECTION NAME=.udata_acs RAM=acs\n"},
    {"16f877a", "PIC16F877A", 1,
     wordCoreSource("16f877a", "        banksel var\n        incf    var, f\n        pagesel fn\n        call    fn\n"
                               "        goto    fn\n        movlw   HIGH(fn)\n        movlw   LOW(fn)\n"
                               "        bankisel var\n        return\n"),
     "CODEPAGE NAME=page0 START=0x0 END=0x7FF\nCODEPAGE NAME=page2 START=0x1000 END=0x17FF\n"
     "DATABANK NAME=gpr3 START=0x190 END=0x1EF\nSECTION NAME=.code ROM=page2\nSECTION NAME=.udata RAM=gpr3\n"},
    {"16f84a", "PIC16F84A", 1,
     wordCoreSource("16f84a", "        banksel var\n        incf    var, f\n        call    fn\n        goto    fn\n"
                              "        return\n"),
     "CODEPAGE NAME=page0 START=0x0 END=0x3FF\nDATABANK NAME=gpr0 START=0x0C END=0x4F\n"
     "SECTION NAME=.code ROM=page0\nSECTION NAME=.udata RAM=gpr0\n"},
    {"16f57", "PIC16F57", 1,
     wordCoreSource("16f57", "        banksel var\n        incf    var, f\n        pagesel fn\n        call    fn\n"
                             "        goto    fn\n        movlw   LOW(fn)\n        retlw   0\n"),
     "CODEPAGE NAME=page0 START=0x0 END=0x1FF\nCODEPAGE NAME=page3 START=0x600 END=0x7FF\n"
     "DATABANK NAME=gpr3 START=0x70 END=0x7F\nSECTION NAME=.code ROM=page3\nSECTION NAME=.udata RAM=gpr3\n"},
    {"12f509", "PIC12F509", 1,
     wordCoreSource("12f509", "        banksel var\n        incf    var, f\n        pagesel fn\n        call    fn\n"
                              "        goto    fn\n        retlw   0\n"),
     "CODEPAGE NAME=page0 START=0x0 END=0x1FF\nCODEPAGE NAME=page1 START=0x200 END=0x3FF\n"
     "DATABANK NAME=gpr1 START=0x30 END=0x3F\nSECTION NAME=.code ROM=page1\nSECTION NAME=.udata RAM=gpr1\n"},
};

}  // namespace

// The vector is filled during static initialization, so call this from running tests and not from
// another file's static initializer.
const std::vector<GplinkObject>& gplinkObjects() { return kObjects; }

// A failed ASSERT returns from this function alone, so a caller that goes on to use the object
// must wrap the call in ASSERT_NO_FATAL_FAILURE.
void assembleObject(const TempFolder& folder, const std::string& name, const std::string& source) {
    testing::writeTextFile(folder.file(name + ".asm"), source);
    // gpasm runs inside the folder, so the relative name finds the source just written and the
    // object lands beside it.
    const testing::ToolRun gpasm =
        testing::runTool({"gpasm", "-c", "-C", name + ".asm"}, folder.path(), std::chrono::seconds(60));
    ASSERT_EQ(gpasm.exitStatus, 0) << gpasm.output;
}

void assembleAndLink(const TempFolder& folder, const GplinkObject& object) {
    // Stops here when assembly failed; otherwise gplink would report a missing obj.o and hide the
    // real cause.
    ASSERT_NO_FATAL_FAILURE(assembleObject(folder, "obj", object.source));
    testing::writeTextFile(folder.file("script.lkr"), object.script);
    const testing::ToolRun gplink = testing::runTool({"gplink", "-c", "-s", "script.lkr", "-o", "linked.hex", "obj.o"},
                                                     folder.path(), std::chrono::seconds(60));
    ASSERT_EQ(gplink.exitStatus, 0) << gplink.output;
}

namespace {

// Replays gplink's work: takes the addresses gplink chose from linked.cof, patches the sections of
// the unlinked obj.o in memory through the relocator, and compares the bytes with the linked
// sections.
void expectWordsOfOneObject(const CoffRelocator& relocator, const DEVICE_RECORD& record, const GplinkObject& object) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(assembleAndLink(folder, object));
    const CoffPartFacts part = relocator.PartFacts(record);
    TCoff obj, linked;
    obj.Open(folder.file("obj.o"));
    linked.Open(folder.file("linked.cof"));
    // emplace keeps the first value of a repeated name, and a relocation against a name that is
    // absent here makes at() throw.
    std::map<std::string, uint32_t> values;
    for (uint32_t i = 0; i < linked.SymbolCount(); ++i)
        if (linked.GetSymbol(i).kind == coff::entry_kind::Symbol)
            values.emplace(linked.GetSymbolName(linked.GetSymbol(i).name()), linked.GetSymbol(i).n_value());
    unsigned relocated = 0;
    for (uint32_t n = 0; n < obj.SectionCount(); ++n) {
        coff::tSectionInfo& s = obj.GetSection(n);
        if (s.relocations.empty()) continue;
        const std::string name = obj.GetSymbolName(s.header.s_name);
        const coff::tSectionInfo* target = nullptr;
        // Sections are paired by name, as their indexes in the two files need not agree.
        for (uint32_t m = 0; m < linked.SectionCount(); ++m)
            if (linked.GetSymbolName(linked.GetSection(m).header.s_name) == name) target = &linked.GetSection(m);
        ASSERT_NE(target, nullptr) << name;
        for (const coff::coff_reloc& r : s.relocations) {
            const std::string symbol = obj.GetSymbolName(obj.GetSymbol(r.r_symndx).name());
            uint16_t w = coff::GetU16(&s.data[r.r_vaddr]);
            // A one-word instruction may end the section, so the second word is read only if four
            // bytes remain: in 18 bytes of data, a relocation at 14 reads the word at 16, while
            // one at 16 gets 0.
            uint16_t w2 = r.r_vaddr + 4 <= s.data.size() ? coff::GetU16(&s.data[r.r_vaddr + 2]) : 0;
            // The symbol's linked address plus the relocation's offset is the target: 0x100 with
            // offset 1 gives 0x101. The section address comes from the linked file, the place from
            // the object.
            const CoffRelocationSite site{.type = r.r_type,
                                          .value = int64_t(values.at(symbol)) + r.r_offset,
                                          .offset = r.r_offset,
                                          .sectionAddress = target->header.s_paddr,
                                          .sectionSize = s.header.s_size,
                                          .place = r.r_vaddr};
            const RelocationOutcome outcome = relocator.Apply(part, site, w, w2);
            ASSERT_EQ(outcome.result, RelocationResult::Done) << "type " << r.r_type;
            // Patched words go back into the section at once, so a later relocation of the same
            // word builds on this one. The second word is stored only when the relocator reports
            // it, since at the end of a section there is no room for it.
            coff::SetU16(&s.data[r.r_vaddr], w);
            if (outcome.secondWord) coff::SetU16(&s.data[r.r_vaddr + 2], w2);
            ++relocated;
        }
        // Comparing the whole section also catches a change to a word that should have stayed as
        // it was.
        EXPECT_EQ(s.data, target->data) << name;
    }
    // Without a minimum, an object whose relocations were not read would pass with nothing
    // patched.
    EXPECT_GE(relocated, 4u);
}

}  // namespace

unsigned expectRelocatorWritesGplinkWords(const CoffRelocator& relocator) {
    DeviceDatabase database(devicesDat());
    unsigned checked = 0;
    for (const GplinkObject& object : gplinkObjects()) {
        DEVICE_RECORD record;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return no value and this
        // function answers a count.
        EXPECT_TRUE(database.FindDeviceRecord(object.partName, record)) << object.partName;
        if (!relocator.Relocates(record)) continue;
        SCOPED_TRACE(object.part);
        expectWordsOfOneObject(relocator, record, object);
        // Counts the objects tried, whether or not their words matched; a caller can compare the
        // count with what it expects, as a relocator that takes none of the parts would otherwise
        // pass unnoticed.
        ++checked;
    }
    return checked;
}

}  // namespace zul::compiler::test
