// Checks the instruction-set tests of the cores share. Against gputils: a core's encoder and
// listing disassembler against gpdasm word for word, its words against what gpasm assembles, its
// register names against the part headers. Of the core itself: its code numbering.
//
// In: a core's instruction set, the part gputils reads, how our operands look in gpdasm's notation,
// the differences measured between the two with their reasons, tables of encoding cases.
// Out: what disagrees, as text (empty when all agrees), and the words and names gputils gives.
// The known-difference matching and the notation helpers serve the PIC18 check as well.
#pragma once

#include "Gputils.h"

#include "isa/CodeTable.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zul::testing {

// Where our text and gpdasm's differ in substance, with the reason. Everything else must agree.
struct KnownDifference {
    uint16_t first, last;  // range of (first) words
    const char* ours;      // our text, rewritten in gpdasm's notation ("*" = any, "abc*" = starts with abc)
    const char* theirs;    // gpdasm's text, the same patterns
    const char* why;
    // gpdasm's reading, rebuilt through our assembler table, encodes to word & encodedMask: the
    // words whose free bits gpdasm ignores come back in the one form the encoder writes.
    uint16_t encodedMask = 0xFFFF;
};

// The listed difference that explains `ours` against `theirs` at `word`, or null.
const KnownDifference* findKnownDifference(std::span<const KnownDifference> known, uint16_t word,
                                           const std::string& ours, const std::string& theirs);

// gpdasm's notation of a number: "0x" and `digits` lower-case digits.
std::string hexNumber(uint32_t value, int digits);
std::string lowerCase(std::string text);
std::string upperCase(std::string text);
// The comma-separated operands of an instruction text, without surrounding blanks.
std::vector<std::string> splitOperands(const std::string& text);
// gpdasm's text of a line, "undefined" for a word it prints as data ("dw ...").
std::string gpdasmText(const DisassembledWord& line);

// A core whose every instruction is one word, as gpdasm is asked to read it: every word from 0 to
// wordCount - 1, in images of imageWords words, each image placed from word address firstAddress
// (clear of the ID and configuration words gpdasm prints as data).
struct OneWordCoreOracle {
    const isa::InstructionSet& isa;
    std::string part;  // gpdasm's part name, "p16f877a"
    uint32_t wordCount;
    uint32_t imageWords;
    uint32_t firstAddress;
    int codeAddressDigits;  // digits gpdasm prints for CALL and GOTO targets
    // gpdasm's operand text of TRIS for the register digit our listing shows.
    std::string (*trisOperand)(unsigned digit);
    std::span<const KnownDifference> known;
};

struct AgreementReport {
    std::vector<std::string> unexplained;   // one line per disagreeing word
    std::set<const KnownDifference*> seen;  // the listed differences that occurred
    unsigned compared = 0;                  // words checked
};

// Runs gpdasm on the images; element w is gpdasm's line of word w. Throws ToolError when gpdasm fails.
std::vector<DisassembledWord> gpdasmEveryWord(const OneWordCoreOracle& core, const std::filesystem::path& folder);

// Our listing text of every word (plain numbers), rewritten in gpdasm's notation, against gpdasm's.
AgreementReport compareListing(const OneWordCoreOracle& core, const std::vector<DisassembledWord>& lines);

// Every instruction gpdasm reads, rebuilt as an image entry through our assembler table, encoded
// back to its word.
AgreementReport compareEncoding(const OneWordCoreOracle& core, const std::vector<DisassembledWord>& lines);

// What a report holds against agreement, one line each: the disagreeing words (the first 40 of
// them) and, when `everyDifferenceSeen`, the listed differences that no longer occur. Empty when
// the two agree.
std::string disagreements(const AgreementReport& report, std::span<const KnownDifference> known,
                          bool everyDifferenceSeen);

// An image entry, the word it encodes to, and the same instruction for gpasm (null where gpasm
// has none).
struct EncodingCase {
    uint8_t code;
    uint16_t operand;
    uint16_t flags;
    uint16_t word;
    const char* source;
};

isa::InsnEntry entryOf(const EncodingCase& c);
std::vector<isa::InsnEntry> entriesOf(std::span<const EncodingCase> cases);
std::vector<uint16_t> wordsOf(std::span<const EncodingCase> cases);

// gpasm's words for the cases that have a source and ours for them, from word 0 on. `header`
// selects the part ("  list p=16f877a").
struct AssembledWords {
    std::vector<uint16_t> gpasm, ours;
};
AssembledWords assembleCases(std::span<const EncodingCase> cases, const std::string& part, const std::string& header);

// Every word an instruction row encodes, with each value of its operand field, read back through
// rowOfWord and operandOfWord: the rows whose words come back as another row or another operand.
// TRIS names the ports 5 to 7; its words below them are other instructions.
std::string wordDecodingFaults(std::span<const isa::CodeRow> rows, const isa::WordLayout& layout);

// The codes 0 to codeCount - 1 that do not name one operation whose code is again theirs, and a
// code beyond them that names one; empty when the numbering is whole.
std::string numberingFaults(const isa::InstructionSet& isa, unsigned codeCount);

// A record the assembler table must hold: its number (from 1), code and operand kinds.
struct AsmRecordCase {
    const char* mnemonic;
    uint16_t record;
    uint8_t code;
    uint32_t firstKinds, secondKinds;
};

// The cases whose mnemonic the table does not find as the record they give; empty when all are.
std::string asmRecordFaults(std::span<const isa::AsmRecord> table, std::span<const AsmRecordCase> cases);

// Every name gputils' header of `part` ("p16f877a") gives a number with EQU, by that number.
std::map<uint16_t, std::set<std::string>> headerNames(const std::string& part);

}  // namespace zul::testing
