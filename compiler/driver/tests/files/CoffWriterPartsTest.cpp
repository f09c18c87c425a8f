// Parts of the .cof writer that no compile of this build reaches at their edges: the function index
// over nested and enclosing code ranges, and the section numbers of symbols when a section header
// is moved last (the 14-bit core's ID locations).
#include "CoffGenerator.h"
#include "FuncPrio.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

uint16_t idAt(const TFuncPrio& index, uint32_t address) {
    const FuncRange* range = index.FindByAddress(address);
    return range ? range->id : 0;
}

// Ranges added in any order nest: one inside another is its child, one around siblings takes them
// in (on both sides of the sibling the search lands on). An address answers the innermost range.
TEST(CoffFunctionIndex, NestedAndEnclosingRanges) {
    TFuncPrio index;
    index.Add({.id = 1, .start = 10, .end = 20});
    index.Add({.id = 2, .start = 30, .end = 40});
    index.Add({.id = 3, .start = 50, .end = 60});
    index.Add({.id = 4, .start = 32, .end = 34});  // inside 2
    index.Add({.id = 5, .start = 5, .end = 70});   // around 1, 2 and 3; the search lands on 2
    index.Add({.id = 6, .start = 0, .end = 100});  // around everything
    index.Add({.id = 7, .start = 200, .end = 210});
    index.Add({.id = 1, .start = 150, .end = 160});  // a second range of function 1

    const std::pair<uint32_t, uint16_t> expected[] = {{15, 1},  {33, 4},  {38, 2},  {45, 5},  {55, 3},  {80, 6}, {0, 6},
                                                      {100, 6}, {155, 1}, {205, 7}, {170, 0}, {300, 0}, {7, 5}};
    for (const auto& [address, id] : expected) EXPECT_EQ(idAt(index, address), id) << address;

    const std::vector<FuncRange*> ranges = index.FindById(1);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0]->start, 10u);
    EXPECT_EQ(ranges[1]->start, 150u);
    EXPECT_TRUE(index.FindById(9).empty());
}

// Sections 1 to 4, the second moved last: 1 stays, 2 becomes 4, 3 and 4 move down; special section
// numbers and auxiliary entries are untouched.
TEST(CoffSectionMovedLast, SymbolsFollowTheHeaderOrder) {
    std::vector<coff::CoffSymbolEntry> symbols;
    for (int16_t n : {1, 2, 3, 4, -2, 0}) symbols.push_back(coff::MakeSymbolEntry({}, 0, n, 0, 2, 0));
    symbols[1].set_n_numaux(1);
    coff::CoffSymbolEntry aux;
    aux.kind = coff::entry_kind::Function;
    aux.setU16(12, 2);  // looks like section 2, but is not a symbol
    symbols.insert(symbols.begin() + 2, aux);

    RenumberSectionMovedLast(symbols, 2, 4);
    std::vector<int16_t> numbers;
    for (const coff::CoffSymbolEntry& e : symbols) numbers.push_back(e.n_scnum());
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 4, 2, 2, 3, -2, 0}));
}

}  // namespace
}  // namespace zul::compiler
