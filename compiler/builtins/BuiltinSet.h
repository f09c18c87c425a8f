// A core's built-in set: how the built-in table of the shared library differs on one core.
//
// In: nothing. Out: the names the core does not register (or the only names it registers), and the
// rows whose handler (and extra word) the core replaces. A replacement without a handler is a
// built-in whose generator this core does not have yet: calling it is internal error 36 naming it,
// never the other core's sequence.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zul::compiler {

struct BuiltinTables;

using BuiltinHandler = void (*)(const BuiltinTables& tables, EXPR_RECORD& record,
                                std::span<const OPERAND_RECORD> arguments, uint16_t extra);

struct BuiltinVariant {
    std::string_view name;   // upper case, as in the registration table
    BuiltinHandler handler;  // null: not available on this core yet
    uint16_t extra;          // the extra word the core's handler receives
};

struct BuiltinSet {
    std::span<const std::string_view> omitted;
    std::span<const BuiltinVariant> variants;
    std::span<const std::string_view> only{};  // not empty: no other name is registered
};

}  // namespace zul::compiler
