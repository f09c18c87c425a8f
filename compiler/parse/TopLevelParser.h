// The declaration level of the parser: the declarations and function definitions of the top-level
// loop and of the start of a block, typedef and typemod, and the placement directives (#bit, #byte,
// #locate, #rom, #fill_rom, #reserve, #org) and #cdebug.
//
// In: the look-ahead token of the top-level loop (or of a block's declarations). Out: identifiers
// declared through the declaration parser; for a function with a body, a procedure in the procedure
// store holding the items of its statements (through the statement parser), opened with the sizes of
// its locals and parameters and closed at its "}"; the tables the placement directives change (data
// memory, ROM data, program-memory segments). Errors come back in the status byte, which the caller
// reports.
#pragma once

#include "StatementParser.h"

#include <cstdint>

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class DataMemory;
class DebugLog;
class DeclarationParser;
class Diagnostics;
class ExpressionParser;
class IdentifierTable;
class ProcedureStore;
class RomData;
class Scanner;
class SegmentMap;
class SelectedPart;
class SourceReader;
class StartupCode;
class Target;
class Types;
class UserNames;
struct BUILD_CONTROL_RECORD;

// The tables the top-level parser reads and fills: the tokens and their source, the names, the part,
// the built-in library, the compiler-debug log (#cdebug), the identifiers and types it declares, the
// data memory, the labels and procedures of function bodies, and what the placement directives
// change (the segment map, ROM data and the #build record's memory range).
struct TopLevelTables {
    const Target& target;
    Diagnostics& diagnostics;
    SourceReader& reader;
    Scanner& scanner;
    UserNames& userNames;
    SelectedPart& part;
    BuiltinLibrary& builtins;
    DebugLog& debugLog;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    RomData& romData;
    BUILD_CONTROL_RECORD& buildControl;
};

class TopLevelParser {
public:
    // The statement parser of function bodies is made from statementTables.
    TopLevelParser(const TopLevelTables& tables, const StatementTables& statementTables, StartupCode& startup,
                   DeclarationParser& declarations, ExpressionParser& expressions);

    // The top-level loop: every construct up to the end of input; each error is reported and one
    // token skipped. The program is left in the tables the parser was given.
    void CompileTopLevel();

    // One declaration: variables, or a function (a prototype or a definition with its body).
    void ParseTopLevelDeclaration(uint8_t& status, bool typedefFlag = false);
    void ParseTypemodDeclaration(uint8_t& status);
    void ParseTypedefDeclaration(uint8_t& status);
    // The declarations and placement directives at the start of a block or a function body.
    void ParseDeclarations(uint8_t& status);
    // #cdebug + digit (the token is the look-ahead): the compiler-debug log and its dumps.
    void DebugDump(uint32_t selector, uint8_t& status);

    // Placement directives (PlacementDirectives.cpp); each is entered with its token as look-ahead.
    bool HandlePlacementDirective(uint8_t kind, uint8_t& status);
    void HandleLocateDirective(uint8_t& status);
    void HandleRomDirective(uint8_t& status);
    void HandleFillRomDirective(uint8_t& status);
    void HandleReserveDirective(uint8_t& status);
    void HandleOrgDirective(uint8_t& status);

    // The line index of the "{" of main (0 until main is defined).
    unsigned mainDefinitionLine() const { return mainLine_; }
    StatementParser& statements() { return statements_; }

private:
    void ParseFunctionDefinition(uint32_t attributes, uint16_t resultType, uint8_t& status, bool prototypeOnly,
                                 uint8_t interrupt, uint16_t name);
    void ParseFunctionBody(uint16_t name, uint8_t interrupt, bool nonVoid, uint8_t& status, int16_t braceLine,
                           uint16_t entryLabel);
    void parseFunctionPointer(uint32_t attributes, uint16_t type, uint8_t& status, bool typedefFlag);
    void callCinit(int16_t line, uint8_t& status);
    uint32_t readStorageClass(uint8_t& interrupt, uint8_t& status);
    void topLevelStep(uint8_t& status, bool& end);

    // #bit, #byte, #locate: the place after "=" (PlacementDirectives.cpp).
    struct Place;
    void readPlace(bool isBit, Place& place, uint8_t& status);
    void reserveRamRange(uint64_t first, uint64_t last, uint8_t& status);
    bool reachableByPointers(uint64_t first, uint64_t last, uint8_t& status);
    void claimRomWords(uint32_t first, uint32_t last, uint8_t& status);

    uint8_t peek() const;
    uint8_t take(uint8_t& status);
    uint8_t take(uint32_t& value, uint8_t& status);
    // Takes the look-ahead when it is of the kind; otherwise the error, reported at that token.
    bool expectToken(uint8_t kind, uint8_t error, uint8_t& status);

    const TopLevelTables tables_;
    StartupCode& startup_;
    DeclarationParser& declarations_;
    ExpressionParser& expressions_;
    StatementParser statements_;
    unsigned mainLine_ = 0;
    // A function body is being compiled: a function defined inside it is refused.
    bool inBody_ = false;
};

}  // namespace zul::compiler
