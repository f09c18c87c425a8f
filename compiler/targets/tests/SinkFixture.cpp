// The 14-bit sink fixture: listing text and gpasm source of an instruction list.
#include "SinkFixture.h"

#include "OpClasses.h"

#include <cstdio>
#include <map>

namespace zul::compiler::testing {

using isa::Dest;
using isa::Op;

namespace {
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
    default: return "?";
    }
}
// clang-format on

// Renders the list; `gpasm` selects assembler operands (7-bit files, numbers for status bits).
Lines render(const InstructionSink& sink, bool gpasm) {
    const InsnList& list = sink.list();
    std::map<uint16_t, unsigned> renamed;
    auto label = [&](uint16_t number) {
        auto [it, added] = renamed.emplace(number, static_cast<unsigned>(renamed.size() + 1));
        return "L" + std::to_string(it->second);
    };
    auto file = [&](unsigned address) { return hex(gpasm ? address & 0x7F : address); };
    Lines lines;
    for (uint32_t i = 1; i <= list.count() + 1; ++i) {
        for (const InsnList::LabelPlace& place : list.labels())
            if (place.index == i) lines.push_back(label(place.label) + ":");
        if (i > list.count()) break;
        const isa::InsnEntry& e = list.entry(i);
        const isa::OpForm form = sink.FormOf(e.code).value_or(isa::OpForm{Op::EmptySlot});
        std::string text = std::string(gpasm ? "\t" : "") + mnemonic(form.op);
        if (op_class::IsBitOperation(form.op)) {
            static const std::map<unsigned, const char*> kStatusBits = {{24, "C"}, {26, "Z"}, {29, "RP0"}, {30, "RP1"}};
            if (auto it = kStatusBits.find(e.operand); it != kStatusBits.end() && !gpasm)
                text += std::string(" STATUS,") + it->second;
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
            text += " " + hex(e.operand & 0xFF);
        }
        lines.push_back(text);
    }
    return lines;
}
}  // namespace

bool Pic16F877ARam::isGeneralRamByte(uint16_t address) const {
    return (address >= 0x20 && address <= 0x7F) || (address >= 0xA0 && address <= 0xEF) ||
           (address >= 0x110 && address <= 0x16F) || (address >= 0x190 && address <= 0x1EF);
}

SinkFixture::SinkFixture() {
    sink.ClearInsnList();
    sink.SetSharedBankRam(true);
}

Lines SinkFixture::Listing() const { return render(sink, false); }

std::string SinkFixture::AsmSource() const {
    std::string text;
    for (const std::string& line : render(sink, true)) text += line + "\n";
    return text;
}

}  // namespace zul::compiler::testing
