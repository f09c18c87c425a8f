// The 12-bit-core relocator of imported COFF objects against gplink.
#include "GplinkObjects.h"
#include "Pic12CoffRelocator.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// BANKSEL, PAGESEL, CALL, GOTO and literal fields of gpasm objects for the 16F57 (four banks, four
// pages) and 12F509 (two banks, two pages): the words gplink writes with the same sections at the
// same addresses.
TEST(Pic12CoffRelocator, WritesTheWordsGplinkWrites) {
    EXPECT_EQ(test::expectRelocatorWritesGplinkWords(Pic12CoffRelocator()), 2u);
}

}  // namespace
}  // namespace zul::compiler
