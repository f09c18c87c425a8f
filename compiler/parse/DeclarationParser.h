// The declaration parser: C declarations into identifier-table entries.
//
// In: the scanner's tokens (one of look-ahead) from the first token of a type, a declarator list, an
// initializer or a function's parameter list; the attributes the top-level and statement parsers
// found (storage class, qualifiers); constant expressions through the expression parser. Out: the
// identifiers (types, struct and union tags and members, enumeration constants, variables,
// parameters and their dimension entries), the initial values of variables (through the start-up
// routine), the constant tables of const arrays, and a status byte (147 = no error).
//
// Every routine does nothing once the status is not 147; the caller reports it.
#pragma once

#include "Types.h"

#include <cstdint>

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class DataMemory;
class Diagnostics;
class IdentifierTable;
class Scanner;
class SelectedPart;
class SourceReader;
class StartupCode;
class Target;
class UserNames;

// The tables the declaration parser reads and fills: the tokens and their source, the names, the
// part (its pointer and memory facts), the identifiers and types it declares, the data memory of
// located variables, the labels of constant tables and the built-in library, which compiles a constant
// table into its routine.
struct DeclarationTables {
    const Target& target;
    Diagnostics& diagnostics;
    SourceReader& reader;
    Scanner& scanner;
    UserNames& userNames;
    SelectedPart& part;
    BuiltinLibrary& builtins;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    CodeLabels& labels;
};

// The constant expressions that declarations read: array dimensions, enumeration values, bit-field
// widths and initial values. The expression parser answers them.
class ConstantExpressionParser {
public:
    virtual ~ConstantExpressionParser() = default;
    virtual int32_t ParseConstExpr(uint8_t& status) = 0;
    // A constant, or the address of a variable (isAddress set; the result its id, offset its byte
    // offset).
    virtual int32_t ParseConstOrAddressExpr(bool& isAddress, int16_t& offset, uint8_t& status) = 0;
    // A constant in the target's float layout.
    virtual uint32_t ParseFloatConstExpr(uint8_t& status) = 0;
};

// The classes of ParseDeclarationList and ParseDeclarator.
namespace declaration_class {
inline constexpr uint8_t Object = 0;
inline constexpr uint8_t StructMember = 2;
inline constexpr uint8_t UnionMember = 3;
inline constexpr uint8_t Parameter = 4;
}  // namespace declaration_class

inline constexpr uint16_t kNoPreReadName = 0xFFFF;
// At most this many dimensions per declarator.
inline constexpr unsigned kMaxDimensions = 5;

class DeclarationParser {
public:
    // The start-up routine takes the initial values of static variables.
    DeclarationParser(const DeclarationTables& tables, StartupCode& startup);

    void setConstantExpressions(ConstantExpressionParser* parser) { constants_ = parser; }

    uint16_t ParseTypeSpecifier(uint8_t& status, bool forward, bool& tag, bool& isChar);
    uint16_t ParseStructOrUnion(uint8_t& status, uint8_t kind, uint32_t attributes);
    uint16_t ParseEnum(uint8_t& status);
    void ParseDeclarationList(uint32_t attributes, uint16_t type, uint8_t& status, bool typedefFlag, uint16_t parent,
                              uint16_t name, uint32_t& bitOffset, uint8_t declarationClass);
    void ParseDeclarator(uint8_t& status, uint16_t type, uint32_t attributes, uint16_t& id, bool bit, bool typedefFlag,
                         uint16_t parent, uint16_t name, uint8_t declarationClass);
    void ParseInitializer(uint16_t id, uint8_t& status);
    void ParseInitializerValue(const TypeDescription& description, uint32_t position, unsigned level, uint8_t& status);
    void DeclareFunctionHeader(uint16_t name, uint16_t type, uint32_t attributes, uint8_t& status);
    void CheckParameterAgainstPrototype(uint8_t& status, uint16_t type, uint32_t attributes, uint16_t& id,
                                        uint16_t function, unsigned n);
    void ParseOldStyleParameters(uint8_t& status, uint16_t function);

    // The struct or union whose members are being read, 0 when none.
    uint16_t structBeingDeclared() const { return struct_; }

private:
    // Token helpers: take the look-ahead token; a failing token sets the status.
    uint8_t take(uint8_t& status);
    uint8_t take(uint8_t& status, uint32_t& value);
    uint8_t peek() const;
    // The user-name number of the look-ahead identifier.
    uint16_t peekName() const;
    // Takes the look-ahead when it is of this kind.
    bool accept(uint8_t kind, uint8_t& status);
    // Takes a token that must be of this kind; another sets the status to the error.
    bool expect(uint8_t kind, uint8_t error, uint8_t& status);
    // After an element of a list: true when "," follows, false at the end token; any other token
    // sets the status to the error.
    bool nextInList(uint8_t endKind, uint8_t error, uint8_t& status);
    int32_t constant(uint8_t& status);

    void parseMemberLines(uint16_t tag, bool isUnion, uint8_t& status);
    // Reads "[" constant "]" ... after a declarator; returns the number of dimensions.
    unsigned parseDimensions(uint16_t id, uint32_t elementBits, bool reference, uint8_t& status);
    void placeMember(uint16_t id, bool isUnion, uint32_t& bitOffset, uint8_t& status);
    void openArrayToPointer(uint16_t id);
    // A static variable without initializer starts at zero.
    void zeroInitialize(uint16_t id);
    void setBits(uint16_t id, uint32_t bits);
    uint16_t nthParameter(uint16_t function, unsigned n) const;
    void parseOldStyleDimensions(uint16_t parameter, uint8_t& status);
    void parseStringInitializer(uint32_t position, uint16_t dimension, uint8_t& status);
    void parseScalarInitializer(const TypeDescription& description, uint32_t position, uint32_t elementBits,
                                uint8_t& status);
    void parseStructInitializer(const TypeDescription& description, uint32_t position, uint8_t& status);
    void buildConstantTable(uint16_t id, uint8_t& status);

    const DeclarationTables tables_;
    StartupCode& startup_;
    IdentifierTable& ids_;
    ConstantExpressionParser* constants_ = nullptr;
    uint16_t struct_ = 0;           // the struct or union being declared
    uint32_t structSize_ = 0;       // the largest member offset reached in it
    bool functionIsBank1_ = false;  // the function being declared has attribute bit 12
    unsigned nesting_ = 0;          // structure definitions inside structure definitions now
};

}  // namespace zul::compiler
