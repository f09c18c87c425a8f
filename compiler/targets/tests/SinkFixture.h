// Test fixture of the word cores' instruction sink and peephole pass, on either core: a sink over the
// core's instruction set (the 12-bit core's own sink, with four banks of RAM and 5-bit pointers), the
// list as text ("BSF STATUS,RP0" or "BSF FSR,5", "MOVWF 0xA0", "DECFSZ 0x20,F", "GOTO L1", "L1:";
// labels renamed L1, L2 ... in order of first appearance) and the list as gpasm source for gpsim runs.
//
// A case is written once for both cores: it names general RAM by bank and byte (At), the bytes
// every bank reaches by their number (Shared), and its expected lines with the placeholders Expand
// replaces.
#pragma once

#include "CodeLabels.h"
#include "WordInsnSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zul::compiler::testing {

using Lines = std::vector<std::string>;

// The RAM map of PIC16F877A: general RAM at 0x20..0x7F, 0xA0..0xEF, 0x110..0x16F, 0x190..0x1EF.
class Pic16F877ARam : public isa::DataMemoryMap {
public:
    bool isGeneralRamByte(uint16_t address) const override;
};

// The RAM map of PIC16F505: general RAM at 0x08..0x1F (0x08..0x0F in every bank), 0x30..0x3F,
// 0x50..0x5F and 0x70..0x7F.
class Pic16F505Ram : public isa::DataMemoryMap {
public:
    bool isGeneralRamByte(uint16_t address) const override;
};

// One word core as the tests see it, on a part of four banks.
struct WordCore {
    const char* name;       // "Pic14", "Pic12"
    const char* processor;  // the part for gpasm and gpsim
    unsigned config;        // its configuration word: no watchdog
    uint16_t bankSize;      // bytes of a bank: 128, 32
    uint16_t bankedRam;     // the first general RAM byte of a bank that no other bank reaches
    uint16_t bankedBytes;   // how many follow it in each bank
    uint16_t sharedRam;     // the first general RAM byte every bank reaches (14-bit: with shared RAM)
    uint16_t bankBit0;      // bit addresses of the bank bits: STATUS.RP0/RP1, FSR bits 5/6
    uint16_t bankBit1;
    const char* bankBit0Name;
    const char* bankBit1Name;
    isa::Op returnOp;      // RETURN; the 12-bit core has only RETLW
    isa::Op addLiteralOp;  // ADDLW; XORLW where a case only needs W used by a literal operation
    const isa::DataMemoryMap& ram;
    const isa::InstructionSet& (*instructionSet)();
    std::unique_ptr<WordInsnSink> (*makeSink)(const isa::InstructionSet&, CodeLabels&);
    bool sharedBankRam;  // the sink is told that the part has RAM shared by all banks

    uint16_t At(uint16_t bank, uint16_t byte) const {
        return static_cast<uint16_t>(bank * bankSize + bankedRam + byte);
    }
    uint16_t Shared(uint16_t byte) const { return static_cast<uint16_t>(sharedRam + byte); }
    // The line with its placeholders replaced: {RP0} and {RP1} by the bank bits ("STATUS,RP0",
    // "FSR,5"), {ADDLW} by addLiteralOp's name, [b:k] by the address At(b, k) and [s:k] by Shared(k)
    // (k in hexadecimal).
    std::string Expand(const std::string& line) const;
    Lines Expand(const Lines& lines) const;
};

const WordCore& Pic14Core();
const WordCore& Pic12Core();
// Both cores, for INSTANTIATE_TEST_SUITE_P, and the name of a case's core.
std::vector<const WordCore*> WordCores();
std::string WordCoreName(const ::testing::TestParamInfo<const WordCore*>& info);

struct SinkFixture {
    explicit SinkFixture(const WordCore& core = Pic14Core());

    Lines Listing() const;
    // The list as gpasm source for the core's part: labels, instructions with the low bits of file
    // operands.
    std::string AsmSource() const;

    const WordCore& core;
    CodeLabels labels;
    std::unique_ptr<WordInsnSink> sinkOwned;
    WordInsnSink& sink;
};

}  // namespace zul::compiler::testing
