// The copy built-ins the 14-bit and 12-bit cores share: strcpy, memcpy and memset through FSR and
// INDF, and the load of FSR from a pointer.
#pragma once

#include "BuiltinSet.h"

namespace zul::compiler {

// FSR := a pointer (IRP with it under 16-bit pointers).
void WordPointFsrAt(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& pointer);
void WordStrcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t extra);
void WordMemcpyHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t extra);
void WordMemsetHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t extra);

}  // namespace zul::compiler
