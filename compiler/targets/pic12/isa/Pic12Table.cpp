// The 12-bit-core code numbering and assembler table. A file operation with a W/F choice has two
// codes: the W form (odd), and one below it the F form (even).
//
// An empty slot encodes as 0xFFF, the erased word: 0x3FF would be INCFSZ 0x1F,F, an instruction
// that changes RAM, in any image that writes its empty slots.
#include "Pic12Table.h"

#include <array>

namespace zul::pic12 {
namespace {

using isa::Dest;
using isa::Op;
using Field = isa::OperandField;

// clang-format off
constexpr std::array<isa::CodeRow, kCodeCount> kCodes{{
    {0, Op::AddWF, Dest::F, 0x1E0, Field::File},   {1, Op::AddWF, Dest::W, 0x1C0, Field::File},
    {2, Op::AndWF, Dest::F, 0x160, Field::File},   {3, Op::AndWF, Dest::W, 0x140, Field::File},
    {4, Op::ClrF, Dest::W, 0x060, Field::File},    {5, Op::ClrW, Dest::W, 0x040, Field::None},
    {6, Op::ComF, Dest::F, 0x260, Field::File},    {7, Op::ComF, Dest::W, 0x240, Field::File},
    {8, Op::DecF, Dest::F, 0x0E0, Field::File},    {9, Op::DecF, Dest::W, 0x0C0, Field::File},
    {10, Op::DecFSZ, Dest::F, 0x2E0, Field::File}, {11, Op::DecFSZ, Dest::W, 0x2C0, Field::File},
    {12, Op::IncF, Dest::F, 0x2A0, Field::File},   {13, Op::IncF, Dest::W, 0x280, Field::File},
    {14, Op::IncFSZ, Dest::F, 0x3E0, Field::File}, {15, Op::IncFSZ, Dest::W, 0x3C0, Field::File},
    {16, Op::IorWF, Dest::F, 0x120, Field::File},  {17, Op::IorWF, Dest::W, 0x100, Field::File},
    {18, Op::MovF, Dest::F, 0x220, Field::File},   {19, Op::MovF, Dest::W, 0x200, Field::File},
    {20, Op::MovWF, Dest::W, 0x020, Field::File},  {21, Op::Nop, Dest::W, 0x000, Field::None},
    {22, Op::RLF, Dest::F, 0x360, Field::File},    {23, Op::RLF, Dest::W, 0x340, Field::File},
    {24, Op::RRF, Dest::F, 0x320, Field::File},    {25, Op::RRF, Dest::W, 0x300, Field::File},
    {26, Op::SubWF, Dest::F, 0x0A0, Field::File},  {27, Op::SubWF, Dest::W, 0x080, Field::File},
    {28, Op::SwapF, Dest::F, 0x3A0, Field::File},  {29, Op::SwapF, Dest::W, 0x380, Field::File},
    {30, Op::XorWF, Dest::F, 0x1A0, Field::File},  {31, Op::XorWF, Dest::W, 0x180, Field::File},
    {32, Op::BCF, Dest::W, 0x400, Field::Bit},     {33, Op::BSF, Dest::W, 0x500, Field::Bit},
    {34, Op::BTFSC, Dest::W, 0x600, Field::Bit},   {35, Op::BTFSS, Dest::W, 0x700, Field::Bit},
    {36, Op::AndLW, Dest::W, 0xE00, Field::Literal},
    {37, Op::Call, Dest::W, 0x900, Field::CallAddress},
    {38, Op::CallLabel, Dest::W, 0x900, Field::None},
    {39, Op::ClrWdt, Dest::W, 0x004, Field::None},
    {40, Op::Goto, Dest::W, 0xA00, Field::GotoAddress},
    {41, Op::GotoLabel, Dest::W, 0xA00, Field::None},
    {42, Op::IorLW, Dest::W, 0xD00, Field::Literal},
    {43, Op::MovLW, Dest::W, 0xC00, Field::Literal},
    {44, Op::Option, Dest::W, 0x002, Field::None},
    {45, Op::RetLW, Dest::W, 0x800, Field::Literal},
    {46, Op::Sleep, Dest::W, 0x003, Field::None},
    {47, Op::Tris, Dest::W, 0x000, Field::TrisNumber},
    {48, Op::XorLW, Dest::W, 0xF00, Field::Literal},
    {49, Op::PagedGotoLabel, Dest::W, 0xA00, Field::None},  // GOTO label after page-select placeholders
    {50, Op::MovPHW, Dest::W, 0x3FF, Field::None},          // MOVLW of a label's high address bits
    {51, Op::MovPLW, Dest::W, 0x3FF, Field::None},          // MOVLW of a label's low address byte
    {52, Op::DataWord, Dest::W, 0x000, Field::Word},
    {53, Op::EmptySlot, Dest::W, 0xFFF, Field::None},
}};
// clang-format on
static_assert(isa::rowsFollowCodes(kCodes), "row k of the code table must describe code k");

using namespace isa::OperandKind;

// clang-format off
constexpr std::array<isa::AsmRecord, 39> kAsmTable{{
    {"ADDWF", 1, File, DestinationSet},   {"ANDWF", 3, File, DestinationSet},
    {"CLRF", 4, File, 0},                 {"CLRW", 5, 0, 0},
    {"COMF", 7, File, DestinationSet},    {"DECF", 9, File, DestinationSet},
    {"DECFSZ", 11, File, DestinationSet}, {"INCF", 13, File, DestinationSet},
    {"INCFSZ", 15, File, DestinationSet}, {"IORWF", 17, File, DestinationSet},
    {"MOVF", 19, File, DestinationSet},   {"MOVWF", 20, File, 0},
    {"NOP", 21, 0, 0},                    {"CLRWDT", 39, 0, 0},
    {"SWAPF", 29, File, DestinationSet},  {"RRF", 25, File, DestinationSet},
    {"RLF", 23, File, DestinationSet},    {"SUBWF", 27, File, DestinationSet},
    {"XORWF", 31, File, DestinationSet},  {"BCF", 32, BitAddress, 0},
    {"BSF", 33, BitAddress, 0},           {"BTFSC", 34, BitAddress, 0},
    {"BTFSS", 35, BitAddress, 0},         {"ANDLW", 36, Literal, 0},
    {"CALL", 38, CodeAddress, 0},         {"GOTO", 41, CodeAddress, 0},
    {"IORLW", 42, Literal, 0},            {"MOVLW", 43, Literal, 0},
    {"OPTION", 44, 0, 0},                 {"RETLW", 45, Literal, 0},
    {"SLEEP", 46, 0, 0},                  {"TRIS", 47, Literal, 0},
    {"XORLW", 48, Literal, 0},            {"MOVPHW", 50, CodeAddress, 0},
    {"MOVPLW", 51, CodeAddress, 0},       {"@", 21, 0, 0},
    {"@", 21, 0, 0},                      {"@", 21, 0, 0},
    {"@", 21, 0, 0},
}};
// clang-format on

}  // namespace

// The span views a constexpr array of static storage, so it stays valid for the whole run and
// callers neither copy nor free it. GetCodeWord and the Pic12InstructionSet constructor both take
// their rows from here, which keeps the encoder and the instruction set on one numbering. A word
// is a row's base ORed with its operand field: code 13 (INCF to W) on file 5 gives 0x280 | 0x05 =
// 0x285, and code 12 (to F) gives 0x2A5. Code 33 (BSF) with operand 29, file 3 bit 5, gives 0x500
// | 0x03 | 5 << 5 = 0x5A3.
std::span<const isa::CodeRow> codeTable() { return kCodes; }

// The second field of each record is a code of kCodes, not the record's own position: CLRWDT
// stands right after NOP yet carries 39. The static_assert checks kCodes alone, so renumbering a
// code there means changing the matching records here too. Records with DestinationSet hold the
// odd W code, and the F form is that code less one: ADDWF holds 1 (base 0x1C0), and code 0 (base
// 0x1E0) writes the file. CALL and GOTO hold the label forms 38 and 41 rather than 37 and 40,
// whose rows take an address field. The "@" records carry 21, the code of NOP.
std::span<const isa::AsmRecord> assemblerTable() { return kAsmTable; }

}  // namespace zul::pic12
