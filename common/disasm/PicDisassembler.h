// One program word of a 14-bit or PIC18 core as a line of assembler text, for the debugger's ROM window
// and the debugger driver's dump of COFF code sections.
//
// In: the core letter ('M' 14-bit, 'H' PIC18), the word's word address, the word, and for PIC18 the word
// that follows it. Out: a short text (at most 15 characters); numbers in upper-case hex, bit numbers in
// decimal. Decoding keeps no state: the second word of MOVFF, CALL, GOTO and LFSR is the caller's
// `following` word, so two calls never join words that do not belong together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zul::debugger {

// How a PIC18 CALL or GOTO shows its target byte address: `Full` with four hex digits, five from 0x10000
// (the ROM window); `Within64K` the address modulo 0x10000 in exactly four digits (the driver's dump).
enum class LongTarget { Full, Within64K };

// 'M': the 14-bit decoder; 'H': the PIC18 decoder; any other letter: empty text.
// 14-bit: a word above 0x3FFF gives empty text.
// PIC18: the first word of a two-word instruction gives the whole instruction when `following` is
// given and has 1111 in its top four bits, "???" when it is given and has not, and empty text when it
// is not given (the caller then asks again with it). A word with top nibble 1111 is read alone: "???",
// or "NOP(FFFF)" for 0xFFFF. 0x0001 and 0x0002 give empty text.
std::string DisassembleWord(char coreLetter, int32_t address, uint16_t word,
                            std::optional<uint16_t> following = std::nullopt,
                            LongTarget longTargetForm = LongTarget::Full);

// Whether a PIC18 word is the first word of a two-word instruction (MOVFF, CALL, GOTO, LFSR).
bool IsPic18FirstOfTwoWords(uint16_t word);

}  // namespace zul::debugger
