// The agreement of a one-word core (12-bit, 14-bit) with gpdasm over every word its instructions can
// take, written once (OneWordCoreAgreement.cpp, compiled into each core's instruction-set test
// program) and instantiated by each core with its oracle. gpdasm runs once per image; then
//  - our listing text of each word, rewritten in gpdasm's notation, must equal gpdasm's text;
//  - each instruction gpdasm reads, rebuilt through our assembler table, must encode to its word.
#pragma once

#include "IsaChecks.h"

#include <gtest/gtest.h>

namespace zul::testing {

struct OneWordCoreAgreementCase {
    const char* name;                 // the core, in the test's name
    const OneWordCoreOracle* core;
    unsigned minimumEncoded;          // the words gpdasm reads as instructions, at least
};

class OneWordCoreAgreement : public ::testing::TestWithParam<OneWordCoreAgreementCase> {};

inline std::string agreementCaseName(const ::testing::TestParamInfo<OneWordCoreAgreementCase>& info)
{
    return info.param.name;
}

}  // namespace zul::testing
