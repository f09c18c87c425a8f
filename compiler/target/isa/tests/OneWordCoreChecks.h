// The instruction-set tests the one-word cores (12-bit, 14-bit) share, written once
// (OneWordCoreChecks.cpp, compiled into each core's instruction-set test program) and instantiated
// by each core with its own cases:
//   OneWordCoreAgreement  with gpdasm over every word the core's instructions can take: gpdasm runs
//                         once per image; then our listing text of each word, rewritten in gpdasm's
//                         notation, must equal gpdasm's text, and each instruction gpdasm reads,
//                         rebuilt through our assembler table, must encode to its word
//   OneWordCoreEncoding   the encoder's word for each case (operand fields by code, raw and data
//                         words, the empty slot), the same through the instruction-set seam, and
//                         the words gpasm assembles for the cases that have a source
#pragma once

#include "IsaChecks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>

namespace zul::testing {

struct OneWordCoreAgreementCase {
    const char* name;  // the core, in the test's name
    const OneWordCoreOracle* core;
    unsigned minimumEncoded;  // the words gpdasm reads as instructions, at least
};

class OneWordCoreAgreement : public ::testing::TestWithParam<OneWordCoreAgreementCase> {};

struct OneWordCoreEncodingCase {
    const char* name;  // the core, in the test's name
    std::span<const EncodingCase> cases;
    uint16_t (*encode)(const isa::InsnEntry& entry);  // the core's encoder
    uint8_t firstUnknownCode;                         // the encoder refuses it (std::out_of_range)
    const isa::InstructionSet* isa;
    std::string gpasmPart;    // "p16f877a"
    std::string gpasmHeader;  // "  list p=16f877a"
};

class OneWordCoreEncoding : public ::testing::TestWithParam<OneWordCoreEncodingCase> {};

template <typename Case>
std::string coreCaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// How a failing test names its case: the core.
inline void PrintTo(const OneWordCoreAgreementCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(const OneWordCoreEncodingCase& c, std::ostream* out) { *out << c.name; }

}  // namespace zul::testing
