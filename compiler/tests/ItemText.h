// Test helper: intermediate items as compact text.
//
// In: items (an expression record or a procedure's items) and the names to show for identifier ids
// and user-name numbers. Out: the item dump's lines with runs of blanks made one, joined by " | ";
// variables written as their names, labels renumbered L1, L2 ... in the order they appear, and a
// FUNCTION item's trailing "name/highest/id" written as "name/highest".
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zul::compiler::test {

struct ItemNames {
    std::function<std::string(uint16_t id)> identifier;    // empty text: the number is kept
    std::function<std::string(uint16_t number)> userName;  // may be empty
};

std::string CompactItems(const EXPR_RECORD& record, const ItemNames& names);

}  // namespace zul::compiler::test
