// The start-up routine "@cinit" and the initial values of variables.
//
// In: the initial image of each variable the declaration parser reads, the code that built-in
// generators and imported data sections add for the start of the program, the ever-used map and the
// interrupt save area of data-memory allocation, the part's RAM map, the interrupt handlers and the
// #zero_ram, #build and dynamic-memory settings. Out: intermediate items: the initialisation of the
// locals of a block (flushed by the statement parser), and after parsing the procedure "@cinit",
// which main runs first: the table-pointer upper byte, the interrupt priorities, the RAM clear, the
// free list of dynamic memory, the collected start-up code and the initial values of every file-level
// and static variable.
//
// The RAM clear goes over every free run of the part's RAM but the two bytes that count it; the save
// area's flag is set after the clear, and only when a save area exists. What is written in the core's
// own instructions (the first settings, the clear of a run, the flag) comes from the target's
// TargetSequences.
#pragma once

#include "ExprRecord.h"
#include "InitialImage.h"
#include "isa/InstructionSet.h"

#include <cstdint>

namespace zul::compiler {

class BuiltinLibrary;
class DataMemory;
class Diagnostics;
class Directives;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class Scanner;
class SelectedPart;
class Target;
class TargetSequences;
class Types;
class UserNames;

// The tables the start-up code reads and fills, and no other: the target's sequences and facts, the
// line being read (scanner), the names it declares, #zero_ram (directives), the part's RAM map, the
// interrupt handlers, the built-ins' start-up settings and their tables, the identifiers, types, data
// memory and procedures of the program.
struct StartupTables {
    const Target& target;
    Diagnostics& diagnostics;
    Scanner& scanner;
    UserNames& userNames;
    Directives& directives;
    SelectedPart& part;
    InterruptSources& interrupts;
    BuiltinLibrary& builtins;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    ProcedureStore& procedures;
};

class StartupCode {
public:
    explicit StartupCode(const StartupTables& tables);

    // Per compile: the identifier table, types and data memory emptied, the collecting records made
    // anew, dynamic memory unused, "_RETURN_" declared.
    void InitGlobalAllocation();

    // --- initial values ---

    InitialImage& image() { return image_; }
    // An open array gets its size from the image.
    void SizeOpenArrayFromInitializer(uint16_t id);
    // The moves of the variable's initial image: into the global record at file level, else into the
    // record of the block being parsed.
    void GenerateVariableInit(uint16_t id);
    void PushInitialByteMove(EXPR_RECORD& record, uint16_t id, int16_t offset, uint16_t type, const ImageEntry& entry);
    void AppendToGlobalExprRecord(const EXPR_RECORD& record);
    // The importer's callback: a byte of an imported data section's initial value.
    void AddImportedInitByte(uint16_t address, uint8_t value);
    // Stores the record's items in the open procedure, grouped by the source line of each move.
    void FlushGlobalExprRecord(EXPR_RECORD& record, int16_t defaultLine, uint8_t& status);
    void FlushPendingInitCode(int16_t defaultLine, uint8_t& status);

    // --- dynamic memory ---

    void DeclareDynamicHead();
    bool dynamicMemoryUsed() const { return dynamicMemory_; }
    void PushDynamicMemoryInit(EXPR_RECORD& record);

    // --- the routine ---

    void BuildCinitRoutine(int16_t line);

    const EXPR_RECORD& globalInitRecord() const { return globalInit_; }
    const EXPR_RECORD& localInitRecord() const { return localInit_; }
    const EXPR_RECORD& collectedStartupCode() const { return collected_; }

private:
    uint8_t code(isa::Op op, isa::Dest dest = isa::Dest::W) const;
    // What the core writes of the routine; internal error 36 in a build without it.
    const TargetSequences& targetSequences() const;
    void pushZeroRam(const TargetSequences& sequences, EXPR_RECORD& record);
    void pushLiteralToFile(EXPR_RECORD& record, uint8_t value, uint16_t file);
    void storeGroupedByLine(EXPR_RECORD& record, int16_t defaultLine, uint8_t& status, bool initialisations);

    const StartupTables tables_;
    InitialImage image_;
    EXPR_RECORD localInit_;
    EXPR_RECORD collected_;
    EXPR_RECORD globalInit_;
    bool dynamicMemory_ = false;
};

}  // namespace zul::compiler
