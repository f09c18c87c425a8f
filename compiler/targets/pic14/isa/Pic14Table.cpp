// The 14-bit-core code numbering and assembler table. A file operation with a W/F choice has two
// codes: the W form (odd), and one below it the F form (even).
//
// CLRW is encoded 0x0103, the form gpasm writes: the data sheets leave the low seven bits of
// 00 0001 0xxx xxxx free, but gpsim executes 0x0100 as an invalid word. The free bits of CLRW, NOP,
// MOVLW, RETLW, ADDLW and SUBLW are in their rows: a word read back decodes whatever they hold.
#include "Pic14Table.h"

#include <array>

namespace zul::pic14 {
namespace {

using isa::Dest;
using isa::Op;
using Field = isa::OperandField;

// clang-format off
constexpr std::array<isa::CodeRow, kCodeCount> kCodes{{
    {0, Op::AddWF, Dest::F, 0x0780, Field::File},   {1, Op::AddWF, Dest::W, 0x0700, Field::File},
    {2, Op::AndWF, Dest::F, 0x0580, Field::File},   {3, Op::AndWF, Dest::W, 0x0500, Field::File},
    {4, Op::ClrF, Dest::W, 0x0180, Field::File},    {5, Op::ClrW, Dest::W, 0x0103, Field::None, 0x007F},
    {6, Op::ComF, Dest::F, 0x0980, Field::File},    {7, Op::ComF, Dest::W, 0x0900, Field::File},
    {8, Op::DecF, Dest::F, 0x0380, Field::File},    {9, Op::DecF, Dest::W, 0x0300, Field::File},
    {10, Op::DecFSZ, Dest::F, 0x0B80, Field::File}, {11, Op::DecFSZ, Dest::W, 0x0B00, Field::File},
    {12, Op::IncF, Dest::F, 0x0A80, Field::File},   {13, Op::IncF, Dest::W, 0x0A00, Field::File},
    {14, Op::IncFSZ, Dest::F, 0x0F80, Field::File}, {15, Op::IncFSZ, Dest::W, 0x0F00, Field::File},
    {16, Op::IorWF, Dest::F, 0x0480, Field::File},  {17, Op::IorWF, Dest::W, 0x0400, Field::File},
    {18, Op::MovF, Dest::F, 0x0880, Field::File},   {19, Op::MovF, Dest::W, 0x0800, Field::File},
    {20, Op::MovWF, Dest::W, 0x0080, Field::File},  {21, Op::Nop, Dest::W, 0x0000, Field::None, 0x0060},
    {22, Op::RLF, Dest::F, 0x0D80, Field::File},    {23, Op::RLF, Dest::W, 0x0D00, Field::File},
    {24, Op::RRF, Dest::F, 0x0C80, Field::File},    {25, Op::RRF, Dest::W, 0x0C00, Field::File},
    {26, Op::SubWF, Dest::F, 0x0280, Field::File},  {27, Op::SubWF, Dest::W, 0x0200, Field::File},
    {28, Op::SwapF, Dest::F, 0x0E80, Field::File},  {29, Op::SwapF, Dest::W, 0x0E00, Field::File},
    {30, Op::XorWF, Dest::F, 0x0680, Field::File},  {31, Op::XorWF, Dest::W, 0x0600, Field::File},
    {32, Op::BCF, Dest::W, 0x1000, Field::Bit},     {33, Op::BSF, Dest::W, 0x1400, Field::Bit},
    {34, Op::BTFSC, Dest::W, 0x1800, Field::Bit},   {35, Op::BTFSS, Dest::W, 0x1C00, Field::Bit},
    {36, Op::AndLW, Dest::W, 0x3900, Field::Literal},
    {37, Op::Call, Dest::W, 0x2000, Field::CallAddress},
    {38, Op::CallLabel, Dest::W, 0x2000, Field::None},
    {39, Op::ClrWdt, Dest::W, 0x0064, Field::None},
    {40, Op::Goto, Dest::W, 0x2800, Field::GotoAddress},
    {41, Op::GotoLabel, Dest::W, 0x2800, Field::None},
    {42, Op::IorLW, Dest::W, 0x3800, Field::Literal},
    {43, Op::MovLW, Dest::W, 0x3000, Field::Literal, 0x0300},
    {44, Op::Option, Dest::W, 0x0062, Field::None},
    {45, Op::RetLW, Dest::W, 0x3400, Field::Literal, 0x0300},
    {46, Op::Sleep, Dest::W, 0x0063, Field::None},
    {47, Op::Tris, Dest::W, 0x0060, Field::TrisNumber},
    {48, Op::XorLW, Dest::W, 0x3A00, Field::Literal},
    {49, Op::PagedGotoLabel, Dest::W, 0x2800, Field::None},  // GOTO label after page-select placeholders
    {50, Op::MovPHW, Dest::W, 0x3FFF, Field::None},          // MOVLW of a label's high address bits
    {51, Op::MovPLW, Dest::W, 0x3FFF, Field::None},          // MOVLW of a label's low address byte
    {52, Op::AddLW, Dest::W, 0x3E00, Field::Literal, 0x0100},
    {53, Op::RetFIE, Dest::W, 0x0009, Field::None},
    {54, Op::Return, Dest::W, 0x0008, Field::None},
    {55, Op::SubLW, Dest::W, 0x3C00, Field::Literal, 0x0100},
    {56, Op::DataWord, Dest::W, 0x0000, Field::Word},
    {57, Op::EmptySlot, Dest::W, 0x3FFF, Field::None},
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
    {"MOVPLW", 51, CodeAddress, 0},       {"ADDLW", 52, Literal, 0},
    {"RETFIE", 53, 0, 0},                 {"RETURN", 54, 0, 0},
    {"SUBLW", 55, Literal, 0},
}};
// clang-format on

}  // namespace

std::span<const isa::CodeRow> codeTable() { return kCodes; }

std::span<const isa::AsmRecord> assemblerTable() { return kAsmTable; }

}  // namespace zul::pic14
