// The PIC18 encoder and listing disassembler against gpdasm, over every 16-bit word.
//
// One HEX image holds all 65,536 words, each at an even slot followed by a second word 0xFxxx, so
// the first words of MOVFF, CALL, GOTO and LFSR are read as complete instructions. The words are
// rotated so that the relative branches sit where their targets stay inside the 18F452's program
// memory (gpdasm prints a branch out of memory as data). gpdasm runs once; then
//  - our listing text of each word, rewritten in gpdasm's notation, must equal gpdasm's text;
//  - each instruction gpdasm reads is rebuilt as image entries (mnemonic through our assembler
//    table, operands as the emitters give them) and our encoder must give back the same words.
#include "pic18/isa/Pic18Disassembler.h"
#include "pic18/isa/Pic18Encoder.h"
#include "pic18/isa/Pic18InstructionSet.h"
#include "pic18/isa/Pic18Table.h"

#include "Gputils.h"
#include "HexFile.h"
#include "isa/AsmTable.h"
#include "IsaChecks.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <set>

namespace zul::pic18 {
namespace {

using testing::DisassembledWord;
using testing::gpdasmText;
using testing::hexNumber;
using testing::KnownDifference;
using testing::lowerCase;
using testing::splitOperands;

constexpr uint16_t kSplit = 0x7F;  // the 18F452's access bank ends at 0x7F
// Word 0xCD00 lands in slot 0. The relative branches, 0xD000 to 0xE7FF, fill slots 0x600 to
// 0x35FE, so even the farthest BRA back (0xD400 in slot 0xE00, 1024 words) ends at 0xA01, and no
// branch leaves the range 0 to 0x3FFF.
constexpr uint32_t kRotation = 0x3300;
constexpr uint32_t kWordCount = 0x10000;

// One-to-one, since adding a constant modulo 0x10000 only rotates the words. Doubling leaves the
// odd slots free for the second words; 0xD000 goes to slot 0x600 and its partner to 0x601.
uint32_t slotOf(uint16_t w) { return 2 * ((w + kRotation) % kWordCount); }

// Second words keep CALL and GOTO targets inside program memory (below word 0x4000) and use only the
// bits each instruction reads, so the encoder can give them back exactly.
uint16_t secondWordFor(uint16_t w) {
    // The first mask takes in both forms of CALL, 0xECxx and 0xEDxx.
    bool callOrGoto = (w & 0xFE00) == 0xEC00 || (w & 0xFF00) == 0xEF00;
    // Six bits are enough for the limit: the second word supplies the target from bit 8 up, so the
    // highest target is 0x3FFF. For 0xEC05 the product leaves 1, the second word is 0xF001 and the
    // target is word 0x0105.
    if (callOrGoto) return 0xF000 | ((w * 13u) & 0x3F);
    if ((w & 0xFF00) == 0xEE00) return 0xF000 | ((w * 7u) & 0xFF);
    // The multiplier makes the second word change with the first, so a reader that picks up the
    // wrong neighbour is noticed. For 0xC001 it gives 0xFA3D, a MOVFF destination of 0xA3D.
    return 0xF000 | ((w * 0x9E3u + 0x5A) & 0xFFF);
}

// An entry gives the first and last word it covers, our text in gpdasm's notation, gpdasm's text,
// and the reason. The listing test wants each entry to be met at least once, so one that no longer
// applies has to be removed.
const KnownDifference kKnownDifferences[] = {
    {0x0001, 0x0001, "undefined", "halt",
     "gpdasm names 0x0001 HALT, an instruction of later cores; the compiler's table has no such "
     "instruction and lists it as ???"},
    {0xFFFF, 0xFFFF, "nop(ffff)", "undefined",
     "the listing names the filler word 0xFFFF (placed after TBLRD on parts with that erratum) NOP(FFFF); "
     "gpdasm shows a lone second word as data"},
    {0xEE40, 0xEEFF, "lfsr *", "undefined",
     "the listing reads LFSR's FSR number from bits 5-4 only and ignores bits 7-6, which gpdasm "
     "requires to be zero; the encoder never sets them"},
};

// Gives null when no entry explains the pair of texts, which the tests then report as a mismatch.
const KnownDifference* knownDifference(uint16_t w, const std::string& ours, const std::string& theirs) {
    return testing::findKnownDifference(kKnownDifferences, w, ours, theirs);
}

// These sets choose the operand layout by mnemonic. Here gpdasm prints f, d, a; the next set has
// f, a and the bit instructions have f, b, a. An instruction left out of its set falls through to
// the literal form at the end of the rewriting.
const std::set<std::string> kFileDest{"iorwf",  "andwf",  "xorwf", "comf",   "addwfc", "addwf", "incf",
                                      "decfsz", "rrcf",   "rlcf",  "swapf",  "incfsz", "rrncf", "rlncf",
                                      "infsnz", "dcfsnz", "movf",  "subfwb", "subwfb", "subwf", "decf"};
const std::set<std::string> kFileNoDest{"cpfslt", "cpfseq", "cpfsgt", "tstfsz", "setf",
                                        "clrf",   "negf",   "movwf",  "mulwf"};
const std::set<std::string> kBit{"btg", "bsf", "bcf", "btfss", "btfsc"};
const std::set<std::string> kBranch{"bra", "rcall", "bz", "bnz", "bc", "bnc", "bov", "bnov", "bn", "bnn"};

// Our file operand "x20" (bank-selected), "20" or "F8A" (access bank) with an optional ".bit".
struct FileOperand {
    unsigned f = 0, access = 0, bit = 0;
};
FileOperand parseFileOperand(std::string token) {
    FileOperand op;
    size_t dot = token.find('.');
    // The bit suffix is cut off before the address is read: "x20.3" gives bit 3, then the "x"
    // gives a = 1, and "20" remains as f.
    if (dot != std::string::npos) {
        op.bit = std::stoul(token.substr(dot + 1));
        token.erase(dot);
    }
    if (!token.empty() && token[0] == 'x') {
        op.access = 1;
        token.erase(0, 1);
    }
    // gpdasm shows only the eight bits held in the word, so the bank part of an access address
    // goes: "F8A" becomes 0x8A with a = 0.
    op.f = std::stoul(token, nullptr, 16) & 0xFF;
    return op;
}

// Our listing text in gpdasm's notation; "undefined" for "???".
std::string rewriteInGpdasmNotation(std::string ours) {
    while (!ours.empty() && ours.back() == ' ') ours.pop_back();
    // These two texts do not follow the pattern of a mnemonic with operands, so they are settled
    // before the text is split.
    if (ours == "???") return "undefined";
    if (ours == "NOP(FFFF)") return "nop(ffff)";
    size_t blank = ours.find(' ');
    std::string mnemonic = lowerCase(ours.substr(0, blank));
    std::vector<std::string> ops =
        blank == std::string::npos ? std::vector<std::string>{} : splitOperands(ours.substr(blank));
    if (ops.empty()) return mnemonic;
    if (kFileDest.count(mnemonic)) {
        FileOperand f = parseFileOperand(ops[0]);
        // The comparison yields 1 for the ",F" form and 0 for ",W", which is the d bit. "ADDWF
        // x20,F" comes out with f = 0x20, d = 1, a = 1.
        return mnemonic + " " + hexNumber(f.f, 2) + ", " + hexNumber(ops[1] == "F", 1) + ", " + hexNumber(f.access, 1);
    }
    if (kFileNoDest.count(mnemonic)) {
        FileOperand f = parseFileOperand(ops[0]);
        return mnemonic + " " + hexNumber(f.f, 2) + ", " + hexNumber(f.access, 1);
    }
    if (kBit.count(mnemonic)) {
        FileOperand f = parseFileOperand(ops[0]);
        return mnemonic + " " + hexNumber(f.f, 2) + ", " + hexNumber(f.bit, 1) + ", " + hexNumber(f.access, 1);
    }
    if (kBranch.count(mnemonic) || mnemonic == "goto")
        return mnemonic + " " + hexNumber(std::stoul(ops[0], nullptr, 16), 6);
    // Our listing marks a fast call by a second operand, whatever its text; gpdasm prints a 0 or 1
    // in both cases.
    if (mnemonic == "call")
        return mnemonic + " " + hexNumber(std::stoul(ops[0], nullptr, 16), 6) + ", " + hexNumber(ops.size() > 1, 1);
    if (mnemonic == "movff")
        return mnemonic + " " + hexNumber(std::stoul(ops[0], nullptr, 16), 3) + ", " +
               hexNumber(std::stoul(ops[1], nullptr, 16), 3);
    // Skips the three letters in front of the FSR number.
    if (mnemonic == "lfsr")
        return mnemonic + " " + hexNumber(std::stoul(ops[0].substr(3), nullptr, 16), 1) + ", " +
               hexNumber(std::stoul(ops[1], nullptr, 16), 3);
    if (mnemonic == "movlb" || mnemonic == "retfie" || mnemonic == "return")
        return mnemonic + " " + hexNumber(std::stoul(ops[0], nullptr, 16), 1);
    return mnemonic + " " + hexNumber(std::stoul(ops[0], nullptr, 16), 2);  // literal instructions
}

// A failed number conversion becomes a text that matches nothing in gpdasm's output. The word is
// then reported like any other mismatch and the loop goes on to the remaining words.
std::string inGpdasmNotation(const std::string& ours) {
    try {
        return rewriteInGpdasmNotation(ours);
    } catch (const std::exception&) {  // operands of a form no instruction has
        return "unreadable: " + ours;
    }
}

// The image entries of an instruction as gpdasm reads it: the mnemonic through our assembler
// table, file operands as data addresses, bit operands as bit addresses, code operands as word
// addresses. Nothing for text the table has no record for.
std::optional<std::pair<isa::InsnEntry, isa::InsnEntry>> entriesOf(const std::string& text) {
    Pic18InstructionSet pic18;
    size_t blank = text.find(' ');
    std::string mnemonic = text.substr(0, blank);
    std::vector<unsigned> ops;
    if (blank != std::string::npos)
        for (const std::string& token : splitOperands(text.substr(blank)))
            ops.push_back(std::stoul(token, nullptr, 16));

    std::string tableMode;
    // gpdasm glues the table pointer mode to the mnemonic, but the assembler table has one record
    // for all four modes. "tblwt+*" is split into "tblwt" and "+*" so that the lookup can succeed.
    if (size_t star = mnemonic.find_first_of("*+"); star != std::string::npos) {
        tableMode = mnemonic.substr(star);
        mnemonic.erase(star);
    }
    uint16_t n = isa::findMnemonic(assemblerTable(), testing::upperCase(mnemonic));
    if (n == isa::kNoAsmRecord) return std::nullopt;
    const isa::AsmRecord& record = isa::asmRecord(assemblerTable(), n);

    isa::InsnEntry first, second;
    second.code = Code::SecondWord;
    first.code = record.code;
    // Turns f and the a bit back into an address that the encoder maps to the same two values:
    // 0x8A with a = 1 becomes 0x18A, with a = 0 it becomes 0xF8A, and 0x20 with a = 0 stays 0x20.
    // Bank 1 stands for all banks, as the encoder drops the bank number.
    auto dataAddress = [](unsigned f, unsigned access) -> uint16_t {
        if (access) return static_cast<uint16_t>(0x100 | f);
        return static_cast<uint16_t>(f <= kSplit ? f : 0xF00 | f);
    };
    // The four modes have consecutive codes from the record's own: TBLRD is 88, so "*+" gives 89
    // and "+*" gives 91. The order of these branches matters: call, goto, movff and lfsr must be
    // caught by name before the general operand kinds, which their records also carry.
    if (record.firstKinds & isa::OperandKind::TablePointerMode) {
        first.code += tableMode == "*" ? 0 : tableMode == "*+" ? 1 : tableMode == "*-" ? 2 : 3;
    } else if (record.firstKinds & isa::OperandKind::FastFlag) {
        // The fast form is one code above the plain one: RETFIE is 81, and a flag of 1 gives 82.
        first.code += ops.at(0);
    } else if (mnemonic == "call" || mnemonic == "goto") {
        uint32_t target = ops.at(0) / 2;
        isa::Op op = mnemonic == "goto" ? isa::Op::Goto : ops.at(1) ? isa::Op::CallFast : isa::Op::Call;
        // The records of CALL and GOTO name the label forms (101 and 106), so the code is taken
        // from the symbolic operation instead. The word target is then shared out: 0x12345 puts
        // 0x2345 in the first entry and 1 in the second.
        first.code = *pic18.code(op);
        first.operand = static_cast<uint16_t>(target & 0xFFFF);
        second.operand = static_cast<uint16_t>(target >> 16);
    } else if (mnemonic == "movff") {
        first.operand = static_cast<uint16_t>(ops.at(0));
        second.operand = static_cast<uint16_t>(ops.at(1));
    } else if (mnemonic == "lfsr") {
        // The FSR number sits above the 12-bit address: FSR 2 with 0xABC becomes 0x2ABC.
        first.operand = static_cast<uint16_t>(ops.at(0) * 0x1000 + ops.at(1));
    } else if (record.firstKinds & isa::OperandKind::CodeAddress) {
        first.operand = static_cast<uint16_t>(ops.at(0) / 2);
    } else if (record.firstKinds & isa::OperandKind::BitAddress) {
        // gpdasm's order is f, b, a. The largest result, 0xFFF * 8 + 7 = 0x7FFF, still fits the
        // operand.
        first.operand = static_cast<uint16_t>(dataAddress(ops.at(0), ops.at(2)) * 8 + ops.at(1));
    } else if (record.firstKinds & isa::OperandKind::File) {
        bool hasDestination = record.secondKinds & isa::OperandKind::Destination;
        if (hasDestination && ops.at(1) == 1) first.code -= 1;  // the ",F" form
        // The a bit is the last operand with or without a destination, so taking the last one
        // serves both layouts.
        first.operand = dataAddress(ops.at(0), ops.back());
    } else if (record.firstKinds & isa::OperandKind::Literal) {
        first.operand = static_cast<uint16_t>(ops.at(0));
    }
    return std::make_pair(first, second);
}

// The image and gpdasm's reading of it are made once and shared by all the tests here, which only
// read them. Both are indexed by slot, so one slot number leads to the word, its partner and the
// printed line.
class GpdasmAgreementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<uint16_t> image(2 * kWordCount);
        for (uint32_t w = 0; w < kWordCount; ++w) {
            image[slotOf(w)] = static_cast<uint16_t>(w);
            image[slotOf(w) + 1] = secondWordFor(static_cast<uint16_t>(w));
        }
        folder_ = new testing::ScratchFolder;
        std::filesystem::path hexPath = folder_->path() / "allwords.hex";
        // The image is 0x20000 words, or 256 KB, which is beyond 16-bit addresses and needs the
        // 32-bit HEX form.
        testing::writeInhx32(hexPath, testing::imageOfWords(image));
        lines_ = new std::vector<DisassembledWord>(testing::disassembleWithGpdasm(hexPath, "p18f452"));
        // Moved only now, since the HEX writer above still needs the local copy.
        image_ = new std::vector<uint16_t>(std::move(image));
    }
    static void TearDownTestSuite() {
        delete lines_;
        delete image_;
        delete folder_;
    }

    // The index is not checked, which is why each test first asserts that there are as many lines
    // as words.
    static const DisassembledWord& lineAt(uint32_t slot) { return (*lines_)[slot]; }

    static testing::ScratchFolder* folder_;
    static std::vector<DisassembledWord>* lines_;
    static std::vector<uint16_t>* image_;
};

testing::ScratchFolder* GpdasmAgreementTest::folder_ = nullptr;
std::vector<DisassembledWord>* GpdasmAgreementTest::lines_ = nullptr;
std::vector<uint16_t>* GpdasmAgreementTest::image_ = nullptr;

// Establishes what the other two tests build on: line n describes slot n. The assertions are fatal
// because one lost line would shift all those after it and flood the output.
TEST_F(GpdasmAgreementTest, GpdasmReadsEveryWordOfTheImage) {
    ASSERT_EQ(lines_->size(), image_->size());
    for (uint32_t slot = 0; slot < image_->size(); ++slot) {
        ASSERT_EQ(lineAt(slot).byteAddress, slot * 2);
        ASSERT_EQ(lineAt(slot).word, (*image_)[slot]);
    }
}

TEST_F(GpdasmAgreementTest, ListingTextAgreesWithGpdasmForEveryWord) {
    ASSERT_EQ(lines_->size(), image_->size());
    isa::ListingContext plain;
    plain.accessBankSplit = kSplit;
    std::vector<std::string> unexplained;
    std::set<const KnownDifference*> seen;
    // The counter is wider than the word, as a 16-bit one would wrap to 0 before reaching 0x10000.
    for (uint32_t w = 0; w < kWordCount; ++w) {
        uint32_t slot = slotOf(static_cast<uint16_t>(w));
        isa::ListedWord words[2] = {{(*image_)[slot], {}}, {(*image_)[slot + 1], {}}};
        isa::Disassembly listed = disassembleInstruction(words, slot, plain);
        std::string ours = inGpdasmNotation(listed.text);
        std::string theirs = gpdasmText(lineAt(slot));
        // gpdasm prints a two-word instruction on the line of its first word and leaves the next
        // line's text empty. The lengths are compared as well as the texts, so taking one word too
        // few is caught even when the texts match.
        bool gpdasmTookBoth = !theirs.empty() && lineAt(slot + 1).text.empty();
        if (ours == theirs && (listed.words == 2) == gpdasmTookBoth) continue;
        if (const KnownDifference* d = knownDifference(static_cast<uint16_t>(w), ours, theirs)) {
            seen.insert(d);
            continue;
        }
        unexplained.push_back(hexNumber(w, 4) + ": ours \"" + listed.text + "\" -> \"" + ours + "\", gpdasm \"" +
                              theirs + "\"");
    }
    // Prints at most 40 cases, while the count below covers them all.
    for (size_t i = 0; i < unexplained.size() && i < 40; ++i) ADD_FAILURE() << unexplained[i];
    EXPECT_EQ(unexplained.size(), 0u);
    for (const KnownDifference& d : kKnownDifferences)
        EXPECT_TRUE(seen.count(&d)) << "listed difference no longer occurs: " << d.why;
}

TEST_F(GpdasmAgreementTest, EncoderGivesBackEveryWordGpdasmReads) {
    ASSERT_EQ(lines_->size(), image_->size());
    std::vector<std::string> mismatches;
    unsigned encoded = 0;
    for (uint32_t w = 0; w < kWordCount; ++w) {
        uint32_t slot = slotOf(static_cast<uint16_t>(w));
        std::string theirs = gpdasmText(lineAt(slot));
        // There is nothing to rebuild when gpdasm sees no instruction.
        if (theirs == "undefined") continue;
        auto entries = entriesOf(theirs);
        if (!entries) {
            // A missing record is accepted only where the table of differences explains it, as it
            // does for HALT.
            if (!knownDifference(static_cast<uint16_t>(w), "undefined", theirs))
                mismatches.push_back(hexNumber(w, 4) + ": no table record for \"" + theirs + "\"");
            continue;
        }
        isa::CodeWords words = encodeInstruction(entries->first, &entries->second, slot, kSplit);
        ++encoded;
        // The second entry is passed for every word, but its word is compared only when the
        // encoder reports two.
        bool same = words.word[0] == w && (words.count == 1 || words.word[1] == (*image_)[slot + 1]);
        if (!same)
            mismatches.push_back(hexNumber(w, 4) + " " + hexNumber((*image_)[slot + 1], 4) + " \"" + theirs +
                                 "\": encoded " + hexNumber(words.word[0], 4) +
                                 (words.count == 2 ? " " + hexNumber(words.word[1], 4) : ""));
    }
    for (size_t i = 0; i < mismatches.size() && i < 40; ++i) ADD_FAILURE() << mismatches[i];
    EXPECT_EQ(mismatches.size(), 0u);
    // Keeps the test from passing with almost nothing compared, for example if gpdasm read nearly
    // every word as undefined.
    EXPECT_GT(encoded, 40000u);
}

}  // namespace
}  // namespace zul::pic18
