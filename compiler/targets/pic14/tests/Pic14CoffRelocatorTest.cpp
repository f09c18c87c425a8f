// The 14-bit-core relocator of imported COFF objects against gplink.
#include "GplinkObjects.h"
#include "Pic14CoffRelocator.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// BANKSEL, PAGESEL, CALL, GOTO and literal fields of gpasm objects for the 16F877A (four banks,
// four pages) and 16F84A (two banks, one page): the words gplink writes with the same sections at
// the same addresses.
TEST(Pic14CoffRelocator, WritesTheWordsGplinkWrites) {
    EXPECT_EQ(test::expectRelocatorWritesGplinkWords(Pic14CoffRelocator()), 2u);
}

}  // namespace
}  // namespace zul::compiler
