// The PIC18 code numbering and assembler table. A file operation with a W/F choice has two codes:
// the W form, and one below it the F form.
#include "Pic18Table.h"

#include "isa/CodeTable.h"

#include <array>

namespace zul::pic18 {
namespace {

using isa::Dest;
using isa::Op;

// Row k describes code k.
constexpr std::array<isa::CodeRow, kCodeCount> kCodes{{
    {0, Op::AddWF, Dest::F, 0x2600},         {1, Op::AddWF, Dest::W, 0x2400},
    {2, Op::AddWFC, Dest::F, 0x2200},        {3, Op::AddWFC, Dest::W, 0x2000},
    {4, Op::AndWF, Dest::F, 0x1600},         {5, Op::AndWF, Dest::W, 0x1400},
    {6, Op::ClrF, Dest::W, 0x6A00},          {7, Op::ComF, Dest::F, 0x1E00},
    {8, Op::ComF, Dest::W, 0x1C00},          {9, Op::CpFSEq, Dest::W, 0x6200},
    {10, Op::CpFSGt, Dest::W, 0x6400},       {11, Op::CpFSLt, Dest::W, 0x6000},
    {12, Op::DecF, Dest::F, 0x0600},         {13, Op::DecF, Dest::W, 0x0400},
    {14, Op::DecFSZ, Dest::F, 0x2E00},       {15, Op::DecFSZ, Dest::W, 0x2C00},
    {16, Op::DcFSNZ, Dest::F, 0x4E00},       {17, Op::DcFSNZ, Dest::W, 0x4C00},
    {18, Op::IncF, Dest::F, 0x2A00},         {19, Op::IncF, Dest::W, 0x2800},
    {20, Op::IncFSZ, Dest::F, 0x3E00},       {21, Op::IncFSZ, Dest::W, 0x3C00},
    {22, Op::InFSNZ, Dest::F, 0x4A00},       {23, Op::InFSNZ, Dest::W, 0x4800},
    {24, Op::IorWF, Dest::F, 0x1200},        {25, Op::IorWF, Dest::W, 0x1000},
    {26, Op::MovF, Dest::F, 0x5200},         {27, Op::MovF, Dest::W, 0x5000},
    {28, Op::MovFF, Dest::W, 0xC000},        {29, Op::MovWF, Dest::W, 0x6E00},
    {30, Op::MulWF, Dest::W, 0x0200},        {31, Op::NegF, Dest::W, 0x6C00},
    {32, Op::Nop, Dest::W, 0x0000},          {33, Op::RLCF, Dest::F, 0x3600},
    {34, Op::RLCF, Dest::W, 0x3400},         {35, Op::RLNCF, Dest::F, 0x4600},
    {36, Op::RLNCF, Dest::W, 0x4400},        {37, Op::RRCF, Dest::F, 0x3200},
    {38, Op::RRCF, Dest::W, 0x3000},         {39, Op::RRNCF, Dest::F, 0x4200},
    {40, Op::RRNCF, Dest::W, 0x4000},        {41, Op::SetF, Dest::W, 0x6800},
    {42, Op::SubFWB, Dest::F, 0x5600},       {43, Op::SubFWB, Dest::W, 0x5400},
    {44, Op::SubWF, Dest::F, 0x5E00},        {45, Op::SubWF, Dest::W, 0x5C00},
    {46, Op::SubWFB, Dest::F, 0x5A00},       {47, Op::SubWFB, Dest::W, 0x5800},
    {48, Op::SwapF, Dest::F, 0x3A00},        {49, Op::SwapF, Dest::W, 0x3800},
    {50, Op::TstFSZ, Dest::W, 0x6600},       {51, Op::XorWF, Dest::F, 0x1A00},
    {52, Op::XorWF, Dest::W, 0x1800},        {53, Op::BCF, Dest::W, 0x9000},
    {54, Op::BSF, Dest::W, 0x8000},          {55, Op::BTFSC, Dest::W, 0xB000},
    {56, Op::BTFSS, Dest::W, 0xA000},        {57, Op::BTG, Dest::W, 0x7000},
    {58, Op::AddLW, Dest::W, 0x0F00},        {59, Op::AndLW, Dest::W, 0x0B00},
    {60, Op::BC, Dest::W, 0xE200},           {61, Op::BN, Dest::W, 0xE600},
    {62, Op::BNC, Dest::W, 0xE300},          {63, Op::BNN, Dest::W, 0xE700},
    {64, Op::BNOV, Dest::W, 0xE500},         {65, Op::BNZ, Dest::W, 0xE100},
    {66, Op::BOV, Dest::W, 0xE400},          {67, Op::BRA, Dest::W, 0xD000},
    {68, Op::RCall, Dest::W, 0xD800},        {69, Op::BZ, Dest::W, 0xE000},
    {70, Op::Call, Dest::W, 0xEC00},         {71, Op::ClrWdt, Dest::W, 0x0004},
    {72, Op::DAW, Dest::W, 0x0007},          {73, Op::Goto, Dest::W, 0xEF00},
    {74, Op::IorLW, Dest::W, 0x0900},        {75, Op::MovLB, Dest::W, 0x0100},
    {76, Op::MovLW, Dest::W, 0x0E00},        {77, Op::MulLW, Dest::W, 0x0D00},
    {78, Op::Pop, Dest::W, 0x0006},          {79, Op::Push, Dest::W, 0x0005},
    {80, Op::Reset, Dest::W, 0x00FF},        {81, Op::RetFIE, Dest::W, 0x0010},
    {82, Op::RetFIEFast, Dest::W, 0x0011},   {83, Op::RetLW, Dest::W, 0x0C00},
    {84, Op::Return, Dest::W, 0x0012},       {85, Op::ReturnFast, Dest::W, 0x0013},
    {86, Op::Sleep, Dest::W, 0x0003},        {87, Op::SubLW, Dest::W, 0x0800},
    {88, Op::TblRd, Dest::W, 0x0008},        {89, Op::TblRdPostInc, Dest::W, 0x0009},
    {90, Op::TblRdPostDec, Dest::W, 0x000A}, {91, Op::TblRdPreInc, Dest::W, 0x000B},
    {92, Op::TblWt, Dest::W, 0x000C},        {93, Op::TblWtPostInc, Dest::W, 0x000D},
    {94, Op::TblWtPostDec, Dest::W, 0x000E}, {95, Op::TblWtPreInc, Dest::W, 0x000F},
    {96, Op::XorLW, Dest::W, 0x0A00},        {97, Op::RelJumpLabel, Dest::W, 0xEF00},
    {98, Op::MovPHW, Dest::W, 0x0D00},       {99, Op::MovPLW, Dest::W, 0x0D00},
    {100, Op::ClrW, Dest::W, 0x6AE8},        {101, Op::CallLabel, Dest::W, 0xEC00},
    {102, Op::JumpLabel, Dest::W, 0xEF00},   {103, Op::LFSR, Dest::W, 0xEE00},
    {104, Op::SecondWord, Dest::W, 0xF000},  {105, Op::CallFast, Dest::W, 0xED00},
    {106, Op::GotoLabel, Dest::W, 0xEF00},   {107, Op::DataWord, Dest::W, 0x0000},
    {108, Op::DataLabel, Dest::W, 0x0000},   {109, Op::Trap, Dest::W, 0x00E0},
    {110, Op::TRet, Dest::W, 0x00E1},        {111, Op::FNop, Dest::W, 0xFFFF},
    {112, Op::MovPUW, Dest::W, 0x0D00},      {113, Op::EmptySlot, Dest::W, 0x0000},
}};

// Checked at compile time, so a row inserted or dropped in the middle stops the build instead of
// shifting the codes after it. The check sees kCodes alone. The same numbers are written out again
// in kAsmTable, in the Code constants and in isTwoWordCode, so a change of numbering has to be
// carried to those by hand.
static_assert(isa::rowsFollowCodes(kCodes), "row k of the code table must describe code k");

using namespace isa::OperandKind;

// clang-format off
constexpr std::array<isa::AsmRecord, 79> kAsmTable{{
    {"ADDWF", 1, File, DestinationSet},    {"ADDWFC", 3, File, DestinationSet},
    {"ANDWF", 5, File, DestinationSet},    {"CLRF", 6, File, 0},
    {"COMF", 8, File, DestinationSet},     {"CPFSEQ", 9, File, 0},
    {"CPFSGT", 10, File, 0},               {"CPFSLT", 11, File, 0},
    {"DECF", 13, File, DestinationSet},    {"DECFSZ", 15, File, DestinationSet},
    {"DECFSNZ", 17, File, DestinationSet}, {"DCFSNZ", 17, File, DestinationSet},
    {"INCF", 19, File, DestinationSet},    {"INCFSZ", 21, File, DestinationSet},
    {"INCFSNZ", 23, File, DestinationSet}, {"INFSNZ", 23, File, DestinationSet},
    {"IORWF", 25, File, DestinationSet},   {"MOVF", 27, File, DestinationSet},
    {"MOVFF", 28, File, File},             {"MOVWF", 29, File, 0},
    {"MULWF", 30, File, 0},                {"NEGF", 31, File, 0},
    {"NOP", 32, 0, 0},                     {"RRCF", 38, File, DestinationSet},
    {"RLCF", 34, File, DestinationSet},    {"RRNCF", 40, File, DestinationSet},
    {"RLNCF", 36, File, DestinationSet},   {"SETF", 41, File, 0},
    {"SUBWF", 45, File, DestinationSet},   {"SUBFWB", 43, File, DestinationSet},
    {"SUBWFB", 47, File, DestinationSet},  {"SWAPF", 49, File, DestinationSet},
    {"TSTFSZ", 50, File, 0},               {"XORWF", 52, File, DestinationSet},
    {"BCF", 53, BitAddress, 0},            {"BSF", 54, BitAddress, 0},
    {"BTFSC", 55, BitAddress, 0},          {"BTFSS", 56, BitAddress, 0},
    {"BTG", 57, BitAddress, 0},            {"ADDLW", 58, Literal, 0},
    {"ANDLW", 59, Literal, 0},             {"BC", 60, CodeAddress, 0},
    {"BN", 61, CodeAddress, 0},            {"BNC", 62, CodeAddress, 0},
    {"BNN", 63, CodeAddress, 0},           {"BNOV", 64, CodeAddress, 0},
    {"BNZ", 65, CodeAddress, 0},           {"BOV", 66, CodeAddress, 0},
    {"BRA", 67, CodeAddress, 0},           {"RCALL", 68, CodeAddress, 0},
    {"BZ", 69, CodeAddress, 0},            {"CALL", 101, CodeAddress, 0},
    {"CLRWDT", 71, 0, 0},                  {"DAW", 72, 0, 0},
    {"GOTO", 106, CodeAddress, 0},         {"IORLW", 74, Literal, 0},
    {"MOVLB", 75, Literal, 0},             {"MOVLW", 76, Literal, 0},
    {"MULLW", 77, Literal, 0},             {"RETFIE", 81, FastFlag, 0},
    {"RETLW", 83, Literal, 0},             {"RETURN", 84, FastFlag, 0},
    {"SLEEP", 86, 0, 0},                   {"SUBLW", 87, Literal, 0},
    {"POP", 78, 0, 0},                     {"PUSH", 79, 0, 0},
    {"RESET", 80, 0, 0},                   {"TBLRD", 88, TablePointerMode, 0},
    {"TBLWT", 92, TablePointerMode, 0},    {"XORLW", 96, Literal, 0},
    {"CLRW", 100, 0, 0},                   {"TRAP", 109, 0, 0},
    {"TRET", 110, 0, 0},                   {"MOVPHW", 98, CodeAddress, 0},
    {"MOVPLW", 99, CodeAddress, 0},        {"MOVPUW", 112, CodeAddress, 0},
    {"LFSR", 103, Literal, Literal},       {"FNOP", 111, 0, 0},
    {"DATA", 108, CodeAddress, 0},
}};
// clang-format on

}  // namespace

// The encoder picks the operand shape from the top four bits of this word and then ORs the operand
// in: code 29 gives 0x6E00, and address 0xF8A with a split of 0x7F adds 0x8A, making 0x6E8A. Reset
// (0x00FF) and ClrW (0x6AE8) already hold their complete word, which is why the encoder clears
// their operand first. A base word does not identify a code: 73, 97, 102 and 106 share 0xEF00.
uint16_t baseWord(uint8_t code) { return isa::codeRow(kCodes, code, "PIC18").base; }

// Works from the code and not from the base word, so codes with equal words stay distinct: 73 is
// Goto and 106 is GotoLabel, though both encode from 0xEF00.
std::optional<isa::OpForm> operationOfCode(uint8_t code) { return isa::operationOfCode(kCodes, code); }

// The key is the pair of operation and destination, and each pair stands in one row of kCodes; a
// new row must keep it so, or the answer would be ambiguous. AddWF with Dest::F is code 0, with
// Dest::W code 1. Operations without a W/F choice are entered under Dest::W, even ClrF, which
// writes a file register, so there is no row for ClrF with Dest::F.
std::optional<uint8_t> codeOfOperation(Op op, Dest dest) { return isa::codeOfOperation(kCodes, op, dest); }

// encodeInstruction relies on this to decide whether to emit a second word, so the list must match
// the groups for which encodeFirstWord plans one: base words 0xC000, 0xEC00, 0xED00, 0xEE00 and
// 0xEF00. A code left out would lose its second word; a one-word code added here would, unless a
// raw entry follows, be trailed by a stray 0x0000.
bool isTwoWordCode(uint8_t code) {
    switch (code) {
    // MOVFF is the one code here whose second word is encoded from the next entry as an
    // instruction of its own; without a next entry it becomes 0xF000, which is destination 0.
    case 28:
    case 70:
    // The 20-bit word address is split over both words: operand 0x2345 with a low nibble of 1 in
    // the next entry gives 0xEF45 and 0xF123. The calls are split the same way.
    case 73:
    // Despite its name this is no relative branch: its base word is 0xEF00, so it takes an
    // absolute address and two words.
    case 97:
    case 101:
    case 102:
    // LFSR carries everything in its own operand: 0x1234 (FSR 1, literal 0x234) gives 0xEE12 and
    // 0xF034.
    case 103:
    case 105:
    case 106:
        return true;
    // SecondWord (104) belongs here, since it is the second half of a pair and is itself one word.
    // Codes beyond the numbering also end here without an exception, unlike in baseWord.
    default:
        return false;
    }
}

// A view of the static table, valid for the whole run. A record's position is not its code: record
// 0 is ADDWF with code 1, the W form. Two mnemonics may share a code, as DECFSNZ and DCFSNZ do
// with 17, and some codes have no record, such as 82 (RetFIEFast), because RETFIE is listed once
// under 81 with a FastFlag operand.
std::span<const isa::AsmRecord> assemblerTable() { return kAsmTable; }

}  // namespace zul::pic18
