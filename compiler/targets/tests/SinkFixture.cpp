// The word-core sink fixture: the two cores' data, listing text and gpasm source of an instruction list.
#include "SinkFixture.h"

#include "OpClasses.h"
#include "Pic12InsnSink.h"
#include "pic12/isa/Pic12InstructionSet.h"
#include "pic14/isa/Pic14InstructionSet.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zul::compiler::testing {

using isa::Dest;
using isa::Op;

namespace {
// Pads to two digits but doesn't cut: 3 gives 0x03, 0x110 gives 0x110. Sixteen chars hold the
// prefix, eight digits and the terminator.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// clang-format off
const char* mnemonic(Op op)
{
    switch (op) {
    case Op::AddWF: return "ADDWF"; case Op::AndWF: return "ANDWF";   case Op::ClrF: return "CLRF";
    case Op::ClrW: return "CLRW";   case Op::ComF: return "COMF";     case Op::DecF: return "DECF";
    case Op::DecFSZ: return "DECFSZ"; case Op::IncF: return "INCF";   case Op::IncFSZ: return "INCFSZ";
    case Op::IorWF: return "IORWF"; case Op::MovF: return "MOVF";     case Op::MovWF: return "MOVWF";
    case Op::Nop: return "NOP";     case Op::RLF: return "RLF";       case Op::RRF: return "RRF";
    case Op::SubWF: return "SUBWF"; case Op::SwapF: return "SWAPF";   case Op::XorWF: return "XORWF";
    case Op::BCF: return "BCF";     case Op::BSF: return "BSF";       case Op::BTFSC: return "BTFSC";
    case Op::BTFSS: return "BTFSS"; case Op::AndLW: return "ANDLW";   case Op::IorLW: return "IORLW";
    case Op::MovLW: return "MOVLW"; case Op::RetLW: return "RETLW";   case Op::XorLW: return "XORLW";
    case Op::AddLW: return "ADDLW"; case Op::SubLW: return "SUBLW";   case Op::Return: return "RETURN";
    case Op::RetFIE: return "RETFIE"; case Op::ClrWdt: return "CLRWDT";
    case Op::Call: case Op::CallLabel: return "CALL";
    case Op::Goto: case Op::GotoLabel: case Op::PagedGotoLabel: return "GOTO";
    // Reached by Op::EmptySlot among others, so a code the sink can't decode shows up as "?" in a
    // listing instead of stopping the test.
    default: return "?";
    }
}
// clang-format on

constexpr uint16_t kStatusCarry = 3 * 8 + 0;
constexpr uint16_t kStatusZero = 3 * 8 + 2;

// Renders the list; `gpasm` selects assembler operands (files within their bank, numbers for status
// and bank bits).
Lines render(const WordCore& core, const InstructionSink& sink, bool gpasm) {
    const InsnList& list = sink.list();
    // Labels are renumbered from 1 in the order the text first mentions them, as a place or as an
    // operand, so expected listings don't depend on the numbers CodeLabels gave out. A CALL at the
    // top makes its target L1 even when that label is placed last. emplace leaves a known label's
    // number alone.
    std::map<uint16_t, unsigned> renamed;
    auto label = [&](uint16_t number) {
        auto [it, added] = renamed.emplace(number, static_cast<unsigned>(renamed.size() + 1));
        return "L" + std::to_string(it->second);
    };
    // The listing keeps the full address, while gpasm text gets the offset in the bank: with banks
    // of 128, 0xA0 becomes 0x20. The bank bits must then be set by the instructions themselves.
    auto file = [&](unsigned address) { return hex(gpasm ? address % core.bankSize : address); };
    // Keys are bit addresses, file * 8 + bit, the same form bit instructions carry as operand:
    // STATUS is file 3, so its bit 2 is 26.
    const std::map<unsigned, std::string> bitNames = {{kStatusCarry, "STATUS,C"},
                                                      {kStatusZero, "STATUS,Z"},
                                                      {core.bankBit0, core.bankBit0Name},
                                                      {core.bankBit1, core.bankBit1Name}};
    Lines lines;
    // Entries count from 1. The extra round at count + 1 prints labels placed behind the last
    // instruction, and the break then keeps entry() from being asked for a slot past the end.
    for (uint32_t i = 1; i <= list.count() + 1; ++i) {
        for (const InsnList::LabelPlace& place : list.labels())
            if (place.index == i) lines.push_back(label(place.label) + ":");
        if (i > list.count()) break;
        const isa::InsnEntry& e = list.entry(i);
        const isa::OpForm form = sink.FormOf(e.code).value_or(isa::OpForm{Op::EmptySlot});
        std::string text = std::string(gpasm ? "\t" : "") + mnemonic(form.op);
        if (op_class::IsBitOperation(form.op)) {
            // Names are for the listing only. Other bits are split back into file and bit: 83
            // prints as 0x0A,3.
            if (auto it = bitNames.find(e.operand); it != bitNames.end() && !gpasm)
                text += " " + it->second;
            else
                text += " " + file(e.operand / 8) + "," + std::to_string(e.operand % 8);
        } else if (form.op == Op::GotoLabel || form.op == Op::CallLabel || form.op == Op::PagedGotoLabel) {
            text += " " + label(e.operand);
        } else if (op_class::HasDestination(form.op)) {
            text += " " + file(e.operand) + (form.dest == Dest::F ? ",F" : ",W");
        } else if (form.op == Op::ClrF || form.op == Op::MovWF) {
            text += " " + file(e.operand);
        } else if (form.op == Op::AndLW || form.op == Op::IorLW || form.op == Op::MovLW || form.op == Op::RetLW ||
                   form.op == Op::XorLW || form.op == Op::AddLW || form.op == Op::SubLW) {
            // Only the low byte is printed, so higher operand bits don't show in a comparison of
            // listings.
            text += " " + hex(e.operand & 0xFF);
        }
        lines.push_back(text);
    }
    return lines;
}

// Built on the first call and shared from then on. The core tables hold this function, not the
// set, so filling them constructs no instruction set.
const isa::InstructionSet& pic14InstructionSet() {
    static const pic14::Pic14InstructionSet isa;
    return isa;
}

const isa::InstructionSet& pic12InstructionSet() {
    static const pic12::Pic12InstructionSet isa;
    return isa;
}

const Pic16F877ARam kPic16F877ARam;
const Pic16F505Ram kPic16F505Ram;

// The banked window and the shared bytes adjoin: 0x20 + 0x50 = 0x70. Bank bits are bit addresses,
// and their names must match what render prints, since Expand puts the same strings into expected
// lines.
const WordCore kPic14Core = {
    .name = "Pic14",
    .processor = "p16f877a",
    .config = 0x3F3A,
    .bankSize = 128,
    .bankedRam = 0x20,
    .bankedBytes = 0x50,
    .sharedRam = 0x70,
    .bankBit0 = 3 * 8 + 5,
    .bankBit1 = 3 * 8 + 6,
    .bankBit0Name = "STATUS,RP0",
    .bankBit1Name = "STATUS,RP1",
    .returnOp = Op::Return,
    .addLiteralOp = Op::AddLW,
    .ram = kPic16F877ARam,
    .instructionSet = pic14InstructionSet,
    .makeSink = [](const isa::InstructionSet& isa,
                   CodeLabels& labels) { return std::make_unique<WordInsnSink>(isa, labels); },
    .sharedBankRam = true,
};

// Here the window fills the upper half of a 32-byte bank, 0x10 to 0x1F, with the shared bytes
// below it. XORLW takes the place of ADDLW, so a test emitting addLiteralOp has to write {ADDLW}
// in its expected lines.
const WordCore kPic12Core = {
    .name = "Pic12",
    .processor = "p16f505",
    .config = 0xFF4,
    .bankSize = 32,
    .bankedRam = 0x10,
    .bankedBytes = 0x10,
    .sharedRam = 0x08,
    .bankBit0 = 4 * 8 + 5,
    .bankBit1 = 4 * 8 + 6,
    .bankBit0Name = "FSR,5",
    .bankBit1Name = "FSR,6",
    .returnOp = Op::RetLW,
    .addLiteralOp = Op::XorLW,
    .ram = kPic16F505Ram,
    .instructionSet = pic12InstructionSet,
    .makeSink = [](const isa::InstructionSet& isa, CodeLabels& labels) -> std::unique_ptr<WordInsnSink> {
        // The declared return type turns the derived pointer into the base pointer that both
        // cores' makeSink hand out.
        return std::make_unique<Pic12InsnSink>(isa, labels);
    },
    .sharedBankRam = false,
};
}  // namespace

// Bounds are inclusive. The shared bytes count only at 0x70 to 0x7F; their addresses in the other
// banks, such as 0xF0, are refused.
bool Pic16F877ARam::isGeneralRamByte(uint16_t address) const {
    return (address >= 0x20 && address <= 0x7F) || (address >= 0xA0 && address <= 0xEF) ||
           (address >= 0x110 && address <= 0x16F) || (address >= 0x190 && address <= 0x1EF);
}

// The first range joins the shared bytes 0x08 to 0x0F with bank 0's own 0x10 to 0x1F. In later
// banks only the upper half counts, so 0x30 is accepted and 0x28 is not.
bool Pic16F505Ram::isGeneralRamByte(uint16_t address) const {
    return (address >= 0x08 && address <= 0x1F) || (address >= 0x30 && address <= 0x3F) ||
           (address >= 0x50 && address <= 0x5F) || (address >= 0x70 && address <= 0x7F);
}

// Returns the same object on each call. Callers may tell cores apart by address, as pagedCore in
// the size optimizer's tests does.
const WordCore& Pic14Core() { return kPic14Core; }
const WordCore& Pic12Core() { return kPic12Core; }

std::vector<const WordCore*> WordCores() { return {&kPic14Core, &kPic12Core}; }

// Becomes part of a GoogleTest name, so a core's name may hold only letters, digits and
// underscores and must differ from the others.
std::string WordCoreName(const ::testing::TestParamInfo<const WordCore*>& info) { return info.param->name; }

// Lets one expected listing serve both cores. "{ADDLW} 0x03" becomes "ADDLW 0x03" on Pic14 and
// "XORLW 0x03" on Pic12; text that matches no placeholder is copied character by character.
std::string WordCore::Expand(const std::string& line) const {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        if (line.compare(i, 5, "{RP0}") == 0) {
            out += bankBit0Name;
            i += 5;
        } else if (line.compare(i, 5, "{RP1}") == 0) {
            out += bankBit1Name;
            i += 5;
        } else if (line.compare(i, 7, "{ADDLW}") == 0) {
            out += mnemonic(addLiteralOp);
            i += 7;
        } else if (line[i] == '[') {
            // A bracket must be complete, as in [0:2] or [s:2]. The part before the colon is a
            // decimal bank, or s for shared RAM, and the part after it is a hex byte number:
            // [0:10] means byte 16. std::stoul throws if the bank is not a number.
            const size_t colon = line.find(':', i), end = line.find(']', i);
            const std::string where = line.substr(i + 1, colon - i - 1);
            const auto byte =
                static_cast<uint16_t>(std::strtoul(line.substr(colon + 1, end - colon - 1).c_str(), nullptr, 16));
            // Uses the same hex() as render, so an expanded address and a listed one are spelled
            // alike.
            out += hex(where == "s" ? Shared(byte) : At(static_cast<uint16_t>(std::stoul(where)), byte));
            i = end + 1;
        } else {
            out += line[i++];
        }
    }
    return out;
}

Lines WordCore::Expand(const Lines& lines) const {
    Lines out;
    for (const std::string& line : lines) out.push_back(Expand(line));
    return out;
}

// Members are initialised in the order the class declares them, whatever the order here: core has
// to come before sinkOwned, and sinkOwned before sink, which refers to the object it owns.
SinkFixture::SinkFixture(const WordCore& wordCore)
    : core(wordCore), sinkOwned(core.makeSink(core.instructionSet(), labels)), sink(*sinkOwned) {
    sink.ClearInsnList();
    // Set before a test emits anything, so that the sink works from the core's own setting
    // throughout.
    sink.SetSharedBankRam(core.sharedBankRam);
}

// Addresses stay complete here, which is the form Expand produces; tests compare the two line by
// line.
Lines SinkFixture::Listing() const { return render(core, sink, false); }

// Instructions start with a tab and labels in the first column, where gpasm expects them. Only
// instruction lines come out: the processor, configuration and END directives are left to the
// caller.
std::string SinkFixture::AsmSource() const {
    std::string text;
    for (const std::string& line : render(core, sink, true)) text += line + "\n";
    return text;
}

}  // namespace zul::compiler::testing
