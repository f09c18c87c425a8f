// What the copy built-ins of every core share (STRCPY, MEMCPY, MEMSET and structure assignment):
// the argument checks, the operands as pointers, a string constant's table, and the byte counter of
// a copy loop; each core gives its CopyForms.
//
// In: the built-in tables, the record being built and the built-in's operands. Out: items on the
// record; an Ecerror for an operand the copy refuses.
#pragma once

#include "BuiltinSupport.h"
#include "ExprRecord.h"

#include <cstdint>
#include <span>

namespace zul::compiler {

struct BuiltinTables;

// An operand given directly (a variable's address or a constant address), and its byte k.
bool IsDirectCopyOperand(const OPERAND_RECORD& operand);
OPERAND_RECORD DirectCopyByte(const OPERAND_RECORD& operand, int32_t k);
// Ecerror 41 for a string constant where a place is needed.
void CheckNotString(const OPERAND_RECORD& operand);

// A string constant's table and where the copy starts in it.
struct TableSource {
    uint32_t table = 0;
    bool large = false;  // more than 256 elements: a 16-bit start index
    bool known = true;   // the start index is a constant
    int32_t start = 0;
    OPERAND_RECORD index;  // the run-time start index when not known
};
TableSource TableSourceOf(const BuiltinTables& tables, const EXPR_RECORD& record, const OPERAND_RECORD& string);
// CALL of the table's routine "@const<n>", which answers in W the element W names.
void PushTableCall(const BuiltinTables& tables, EXPR_RECORD& record, uint32_t table);

// How a core copies: a string up to its zero and a counted block, each from RAM or from a string
// constant's table. The destination and a RAM source arrive as pointer values.
struct CopyForms {
    void (*stringFromRam)(const BuiltinTables&, EXPR_RECORD&, const OPERAND_RECORD& destination,
                          const OPERAND_RECORD& source);
    void (*stringFromTable)(const BuiltinTables&, EXPR_RECORD&, const OPERAND_RECORD& destination,
                            const TableSource& source);
    void (*blockFromRam)(const BuiltinTables&, EXPR_RECORD&, const OPERAND_RECORD& destination,
                         const OPERAND_RECORD& source, const OPERAND_RECORD& count);
    void (*blockFromTable)(const BuiltinTables&, EXPR_RECORD&, const OPERAND_RECORD& destination,
                           const TableSource& source, const OPERAND_RECORD& count);
    // MEMSET's loop: the value is a constant or S1; the count is not a constant 0.
    void (*fill)(const BuiltinTables&, EXPR_RECORD&, const OPERAND_RECORD& destination, const OPERAND_RECORD& value,
                 const OPERAND_RECORD& count);
};
// STRCPY(destination, source) and MEMCPY(destination, source, count): the arguments checked (error
// 41 for a string constant as destination or count), then the core's form.
void CompileStrcpy(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms);
void CompileMemcpy(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms);
// MEMSET(destination, value, count): error 41 for a constant destination or a string constant; a
// count of 0 fills nothing; a value that is no constant is kept in S1.
void CompileMemset(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   const CopyForms& forms);

}  // namespace zul::compiler
