// The 14-bit encoder and listing disassembler against gpdasm, over every 14-bit word.
//
// Two HEX images of 8,192 words each hold the words 0x0000..0x1FFF and 0x2000..0x3FFF at word
// addresses 0..0x1FFF (gpdasm prints 0x2000..0x2003 and 0x2007, the ID and configuration words, as
// data). gpdasm runs once per image; then our listing and our encoder must agree with it word for
// word (OneWordCoreChecks.h): this file gives the core's oracle and the differences measured
// between the two, with their reasons.
#include "pic14/isa/Pic14InstructionSet.h"

#include "IsaChecks.h"
#include "OneWordCoreChecks.h"

#include <gtest/gtest.h>

namespace zul::pic14 {
namespace {

using testing::KnownDifference;
using testing::OneWordCoreAgreement;

const KnownDifference kKnownDifferences[] = {
    {0x0020, 0x0060, "undefined", "nop",
     "gpdasm reads 0x0020, 0x0040 and 0x0060 as NOP, whose bits 6-5 the data sheets leave free; the "
     "encoder writes NOP as 0x0000 and the listing names only that word",
     0x0000},
    {0x0061, 0x0061, "undefined", "halt", "gpdasm names 0x0061 HALT, which this core does not have"},
    {0x0100, 0x017F, "clrw", "undefined",
     "the listing names every word 0x0100..0x017F CLRW, whose bits 6-0 the data sheets leave free; "
     "gpdasm reads only 0x0103, the form gpasm writes and the encoder writes"},
    {0x3100, 0x33FF, "undefined", "movlw *",
     "MOVLW with its free bits 9-8 set: the listing names only the form the encoder writes", 0x30FF},
    {0x3500, 0x37FF, "undefined", "retlw *",
     "RETLW with its free bits 9-8 set: the listing names only the form the encoder writes", 0x34FF},
    {0x3D00, 0x3DFF, "undefined", "sublw *",
     "SUBLW with its free bit 8 set: the listing names only the form the encoder writes", 0x3CFF},
    {0x3F00, 0x3FFF, "undefined", "addlw *",
     "ADDLW with its free bit 8 set: the listing names only the form the encoder writes", 0x3EFF},
};

// gpdasm shows TRIS with its 7-bit file field: TRIS 6 is "tris 0x66".
std::string trisOperand(unsigned digit) { return testing::hexNumber(0x60 + digit, 2); }

const Pic14InstructionSet kAgreementIsa;
const testing::OneWordCoreOracle kAgreementOracle{kAgreementIsa, "p16f877a",       0x4000, 0x2000, 0, 4,
                                                  trisOperand,   kKnownDifferences};

INSTANTIATE_TEST_SUITE_P(Pic14, OneWordCoreAgreement,
                         ::testing::Values(testing::OneWordCoreAgreementCase{"p16f877a", &kAgreementOracle, 15000}),
                         testing::coreCaseName<testing::OneWordCoreAgreementCase>);

}  // namespace
}  // namespace zul::pic14
