// The 12-bit encoder and listing disassembler against gpdasm, over every 12-bit word.
//
// One HEX image holds the words 0x000..0xFFF at word addresses 0x1000..0x1FFF (at 0x400..0x403
// and 0xFFF gpdasm prints the ID and configuration words of the 12F509 as data). gpdasm runs once;
// then our listing and our encoder must agree with it word for word (OneWordCoreChecks.h): this
// file gives the core's oracle and the differences measured between the two, with their reasons.
#include "pic12/isa/Pic12InstructionSet.h"

#include "IsaChecks.h"
#include "OneWordCoreChecks.h"

#include <gtest/gtest.h>

namespace zul::pic12 {
namespace {

using testing::KnownDifference;
using testing::OneWordCoreAgreement;

const KnownDifference kKnownDifferences[] = {
    {0x001, 0x001, "undefined", "tris 0x1",
     "gpdasm reads 0x001 as TRIS 1; TRIS takes a port register (5 to 7) and the listing names only those"},
};

std::string trisOperand(unsigned digit) { return testing::hexNumber(digit, 1); }

const Pic12InstructionSet kAgreementIsa;
const testing::OneWordCoreOracle kAgreementOracle{kAgreementIsa, "p12f509", 0x1000,      0x1000,
                                                  0x1000,        3,         trisOperand, kKnownDifferences};

INSTANTIATE_TEST_SUITE_P(Pic12, OneWordCoreAgreement,
                         ::testing::Values(testing::OneWordCoreAgreementCase{"p12f509", &kAgreementOracle, 4000}),
                         testing::coreCaseName<testing::OneWordCoreAgreementCase>);

}  // namespace
}  // namespace zul::pic12
