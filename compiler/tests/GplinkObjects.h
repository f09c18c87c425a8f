// gpasm objects of each core and gplink's relocation of them, the oracle of the relocators and of
// the COFF reader.
//
// In: a temporary folder, a gpasm object's source and gplink's linker script. Out: the v1 object
// (gpasm -c -C) and gplink's .cof of it; a relocator's words compared with gplink's.
#pragma once

#include "CompileRunner.h"

#include <string>
#include <vector>

namespace zul::compiler {

class CoffRelocator;

namespace test {

// A routine with a data section, in the forms a core's relocator patches.
struct GplinkObject {
    std::string part;      // gpasm's and gplink's name
    std::string partName;  // the database's
    unsigned unit;         // gpvo's address unit
    std::string source;
    std::string script;  // gplink's linker script: where the sections go
};

// PIC18F452, PIC16F877A, PIC16F84A, PIC16F57 and PIC12F509 objects.
const std::vector<GplinkObject>& gplinkObjects();

// Assembles the source as the v1 object "<name>.o" (gpasm -c -C).
void assembleObject(const TempFolder& folder, const std::string& name, const std::string& source);

// Assembles the object and links it (gplink -c): "obj.o" and "linked.cof".
void assembleAndLink(const TempFolder& folder, const GplinkObject& object);

// For each object of gplinkObjects() whose part the relocator relocates: applies each relocation of
// the object with the symbol values and section addresses gplink chose and expects gplink's words.
// Answers the number of objects checked.
unsigned expectRelocatorWritesGplinkWords(const CoffRelocator& relocator);

// The staged device database.
std::string devicesDat();

}  // namespace test
}  // namespace zul::compiler
