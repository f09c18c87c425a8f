// The output through zulc of the word-addressed cores (12-bit, +FB; 14-bit, +FM), checked alike on
// each: the tests are written once (WordCoreOutput.cpp) and each core's test program instantiates
// them with its own programs and expectations (Pic12OutputThroughZulcTest.cpp,
// Pic14OutputThroughZulcTest.cpp).
//   HexForms      the INHX8 and INHX16 files of a small program hold what gpasm writes for the same
//                 words (configuration and ID words included) and never an extended address record
//   Listing       every code line of the listing shows at its word address the mnemonic gpdasm reads
//   RegisterNames the symbolic listing names the registers of the part compiled for, and only those
//   Layout        words of the HEX image, runs of words somewhere in program memory, words nowhere
#pragma once

#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace zul::compiler::test {

// A test of zulc for one compiler option ("+FB", "+FM"): compiles into a folder of its own.
class ZulcCoreTest : public ::testing::Test {
protected:
    explicit ZulcCoreTest(std::string family = "+FM") : family_(std::move(family)) {}
    // Compiles the program with -D and the options; the base path of its output files. Expects success.
    std::string compile(const std::string& source, std::vector<std::string> options = {});
    // The same, the exit status of zulc given back instead of checked.
    std::string tryCompile(const std::string& source, std::vector<std::string> options, int& status);
    void setFamily(const std::string& family) { family_ = family; }
    TempFolder folder;

private:
    std::string family_;
};

// Every code line of the listing shows at its word address the mnemonic gpdasm reads there; the
// number of code lines and the last address listed.
std::pair<unsigned, uint32_t> expectListingAsGpdasmReads(const std::string& base,
                                                         const std::map<uint32_t, std::string>& gpdasm);

struct HexFormsCase {
    const char* name;
    std::string family;
    std::string gpsimPart;
    std::string source;     // with "#id 0x1234" and a table whose elements start 1, 2, 3, 4
    uint32_t programWords;  // the ID words follow program memory
    uint32_t configWord;
    std::vector<std::pair<uint32_t, uint16_t>> words;  // more words of the image (word address, word)
};

struct ListingCase {
    const char* name;
    std::string family;
    std::string gpsimPart;
    std::string source;
    unsigned minimumLines;      // code lines the listing shows at least
    uint32_t wordsRunUpTo = 0;  // not 0: the listed words run without gaps up to this word address
};

struct RegisterNamesCase {
    const char* part;
    std::string family;
    std::string source;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

struct LayoutCase {
    const char* name;
    std::string family;
    uint32_t programWords;  // where `sequence` and `absent` are looked for
    std::string source;
    std::vector<std::pair<uint32_t, uint16_t>> words;  // word address, word (0xFFFF: not written)
    std::vector<uint16_t> sequence;                    // words that follow each other somewhere
    std::vector<uint16_t> absent;                      // words found nowhere in program memory
};

template <typename Case>
class WordCoreOutput : public ZulcCoreTest, public ::testing::WithParamInterface<Case> {
protected:
    WordCoreOutput() { setFamily(this->GetParam().family); }
};

using HexForms = WordCoreOutput<HexFormsCase>;
using Listing = WordCoreOutput<ListingCase>;
using RegisterNames = WordCoreOutput<RegisterNamesCase>;
using Layout = WordCoreOutput<LayoutCase>;

// The name of a case in the test's name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    if constexpr (std::is_same_v<Case, RegisterNamesCase>)
        return info.param.part;
    else
        return info.param.name;
}

// How a failing test names its case.
inline void PrintTo(const HexFormsCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(const RegisterNamesCase& c, std::ostream* out) { *out << c.part; }
inline void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

}  // namespace zul::compiler::test
