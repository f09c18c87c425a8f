// An identifier as the debug files describe it: its entry with the program-memory address of what
// lies in program memory.
//
// In: the identifier table and the placed program. Out: a copy of an identifier's entry in which a
// function's LOCATION is the word address of its entry in program memory (where the symbol map shows
// it) and a constant's LOCATION the word address of the first data word of its table routine
// ("@const" + the constant's id); either is 0xFFFF when nothing was placed. The ".cod" writer reads
// every identifier from 17 on through it.
#pragma once

#include "IdentifierTable.h"

#include <cstdint>

namespace zul::compiler {

class LinkedProgram;

// False for an id past the table.
bool GetIdRomInfo(const LinkedProgram& linked, uint16_t id, ID_ENTRY& entry);
// The id of the table routine "@const<n>" of constant identifier n; 0 when it has none.
uint16_t ConstTableRoutineOf(const LinkedProgram& linked, uint16_t n);
// Where the link placed table routine `table`: the word address of its first data word and its last
// byte; false when it was not placed.
bool FindPlacedConstTable(const LinkedProgram& linked, uint16_t table, uint32_t& firstDataWord, uint8_t& lastByte);

}  // namespace zul::compiler
