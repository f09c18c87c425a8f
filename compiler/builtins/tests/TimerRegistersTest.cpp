// The PIC18 timer, watchdog and CCP register table against gputils' header of every PIC18 part: each
// register where the header puts it (0 where it names none), the registers that follow one another
// where the built-ins expect them to, and the CCP timer-choice bits where the header's T3CON has them.
#include "GputilsHeaders.h"
#include "TimerRegisters.h"

#include <gtest/gtest.h>

#include <regex>

namespace zul::compiler::test {
namespace {

TEST(Pic18TimerRegisters, EveryPartHasTheHeadersOnes)
{
    const int parts = testing::forEachPartWithHeader(
        std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", FamilyPic18,
        [&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            const std::string part = record.name();
            auto named = [&](const std::string& name) -> uint16_t {
                const auto found = header.find(name);
                return found == header.end() || found->second < 0xF00 ? 0 : found->second;
            };
            const Pic18TimerRegisters& r = Pic18TimerRegistersOf(part);
            EXPECT_EQ(r.t2con, named("T2CON")) << part;
            EXPECT_EQ(r.t3con, named("T3CON")) << part;
            EXPECT_EQ(r.t4con, named("T4CON")) << part;
            EXPECT_EQ(r.pr4, named("PR4")) << part;
            EXPECT_EQ(r.tmr4, named("TMR4")) << part;
            EXPECT_EQ(r.wdtcon, named("WDTCON")) << part;
            if (r.t2con != 0) {
                EXPECT_EQ(named("PR2"), r.t2con + 1) << part;
                EXPECT_EQ(named("TMR2"), r.t2con + 2) << part;
            }
            if (r.t3con != 0) {
                EXPECT_EQ(named("TMR3L"), r.t3con + 1) << part;
                EXPECT_EQ(named("TMR3H"), r.t3con + 2) << part;
            }
            // A unit keeps the 18F452's address where the header has a CCP control register there.
            const uint16_t usual[5] = {0xFBD, 0xFBA, 0xFB7, 0xF73, 0xF70};
            for (int n = 1; n <= 5; ++n) {
                bool atUsual = false, lowAtUsual = false;
                for (const auto& [name, value] : header) {
                    if (value == usual[n - 1] && std::regex_match(name, std::regex("E?CCP[0-9]CON")))
                        atUsual = true;
                    if (value == usual[n - 1] + 1 && std::regex_match(name, std::regex("E?CCPR[0-9]L")))
                        lowAtUsual = true;
                }
                EXPECT_TRUE(!atUsual || lowAtUsual) << part << " CCP" << n;
                const std::string own = "CCP" + std::to_string(n) + "CON";
                const uint16_t expected = atUsual ? usual[n - 1] : named(own) ? named(own) : named("E" + own);
                EXPECT_EQ(r.ccpcon[n - 1], expected) << part << " CCP" << n;
                const std::string low = "CCPR" + std::to_string(n) + "L";
                const uint16_t expectedLow = atUsual ? usual[n - 1] + 1 : named(low) ? named(low) : named("E" + low);
                EXPECT_EQ(r.ccprl[n - 1], expectedLow) << part << " CCP" << n;
            }
            const auto bitOf = [&](const char* name) { return header.count(name) ? int{header.at(name)} : -1; };
            const int expectedBits = bitOf("T3CCP1") != 3 ? 0 : (bitOf("T3CCP2") == 6 || bitOf("T3ECCP1") == 6) ? 2 : 1;
            EXPECT_EQ(r.t3ccpBits, expectedBits) << part;
        });
    EXPECT_GT(parts, 250);
}

}  // namespace
}  // namespace zul::compiler::test
