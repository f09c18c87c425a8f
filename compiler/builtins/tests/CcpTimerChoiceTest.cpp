// SETUP_CCPx's choice of Timer1 or Timer3 in T3CON (T3CCP2 bit 6, T3CCP1 bit 3). gpsim reads these
// bits as 0, so the test follows the program's own instructions on T3CON from gpdasm's listing
// (MOVLW/MOVWF, ANDWF/IORWF into T3CON, CLRF, BSF, BCF and the skips BTFSC/BTFSS) and decodes the result as the data sheet
// does: 1x Timer3 for CCP1 and CCP2, 01 Timer3 for CCP2 only, 00 Timer1 for both. A unit's choice
// changes only what it needs; the other unit keeps its timer where the hardware allows.
#include "CompileRunner.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace zul::compiler::test {
namespace {

struct Choice {
    bool ccp1Timer3;
    bool ccp2Timer3;
    bool operator==(const Choice&) const = default;
};

Choice decode(unsigned t3con) {
    const bool t3ccp2 = (t3con >> 6 & 1) != 0;
    const bool t3ccp1 = (t3con >> 3 & 1) != 0;
    return {t3ccp2, t3ccp2 || t3ccp1};
}

// T3CON after the program's straight-line instructions on it (0xB1 in the access bank).
unsigned followT3con(const std::vector<zul::testing::DisassembledWord>& words) {
    unsigned t3con = 0;
    unsigned w = 0;
    bool skip = false;
    for (const zul::testing::DisassembledWord& word : words) {
        if (word.text.empty()) continue;  // the second word of a two-word instruction
        if (skip) {
            skip = false;
            continue;
        }
        std::istringstream in(word.text);
        std::string op, file, bit;
        in >> op >> file >> bit;
        const bool onT3con = file == "0xb1,";
        const unsigned n = bit.empty() ? 0 : static_cast<unsigned>(std::stoul(bit, nullptr, 16));
        if (op == "movlw")
            w = static_cast<unsigned>(std::stoul(file, nullptr, 16));
        else if (onT3con && op == "movwf")
            t3con = w;
        else if (onT3con && op == "andwf" && bit == "0x1,")
            t3con &= w;
        else if (onT3con && op == "iorwf" && bit == "0x1,")
            t3con |= w;
        else if (onT3con && op == "clrf")
            t3con = 0;
        else if (onT3con && op == "bsf")
            t3con |= 1u << n;
        else if (onT3con && op == "bcf")
            t3con &= ~(1u << n);
        else if (onT3con && op == "btfsc")
            skip = (t3con >> n & 1) == 0;
        else if (onT3con && op == "btfss")
            skip = (t3con >> n & 1) != 0;
    }
    return t3con;
}

// T3CON after `call` on the part, from the given value.
unsigned t3conAfter(const std::string& part, unsigned before, const std::string& call) {
    TempFolder folder;
    CompileRequest request;
    request.source =
        folder.write("prog.c", "#include <" + part + ".h>\n#byte T3CON = 0xFB1\nvoid main()\n{\n   T3CON = " +
                                   std::to_string(before) + ";\n   " + call + ";\n}\n");
    request.hexKind = 0;
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    std::string gputilsPart = "p" + part;
    std::transform(gputilsPart.begin(), gputilsPart.end(), gputilsPart.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return followT3con(zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), gputilsPart));
}

TEST(CcpTimerChoice, AUnitChangesOnlyWhatItsTimerNeeds) {
    struct Case {
        unsigned before;  // T3CON
        const char* call;
        Choice after;
    } cases[] = {
        {0x00, "setup_ccp2(CCP_CAPTURE_RE | CCP_USE_TIMER3)", {false, true}},
        {0x08, "setup_ccp1(CCP_PWM)", {false, true}},
        {0x08, "setup_ccp1(CCP_PWM | CCP_USE_TIMER3)", {true, true}},
        {0x40, "setup_ccp1(CCP_PWM)", {false, true}},
        {0x48, "setup_ccp1(CCP_COMPARE_INT)", {false, true}},
        {0x48, "setup_ccp2(CCP_COMPARE_INT)", {false, false}},
        {0x40, "setup_ccp2(CCP_CAPTURE_RE | CCP_USE_TIMER3)", {true, true}},
        {0x00, "setup_ccp1(CCP_CAPTURE_FE)", {false, false}},
    };
    for (const Case& c : cases) {
        const unsigned after = t3conAfter("18F452", c.before, c.call);
        EXPECT_EQ(decode(after), c.after) << "T3CON " << c.before << ", " << c.call << " leaves " << after;
    }
}

// The 18F1xK22 and 18F1xK50 have one CCP unit and T3CCP1 alone (bit 3: Timer3 when set); the 18F4xK22
// choose the timer in CCPTMRS, so their T3CON (bit 6 TMR3CS0, bit 3 T3SOSCEN) stays as it was.
TEST(CcpTimerChoice, PartsWithOneChoiceBitOrNoneInT3con) {
    struct Case {
        const char* part;
        unsigned before;
        const char* call;
        unsigned after;
    } cases[] = {
        {"18F14K22", 0x00, "setup_ccp1(CCP_PWM | CCP_USE_TIMER3)", 0x08},
        {"18F14K22", 0x48, "setup_ccp1(CCP_PWM)", 0x40},
        {"18F46K22", 0x48, "setup_ccp1(CCP_PWM)", 0x48},
        {"18F46K22", 0x40, "setup_ccp2(CCP_CAPTURE_RE)", 0x40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t3conAfter(c.part, c.before, c.call), c.after) << c.part << ": T3CON " << c.before << ", " << c.call;
}

CompileReply compilePowerPwm(TempFolder& folder, const std::string& body) {
    CompileRequest request;
    request.source = folder.write("prog.c", "#include <18F4431.h>\nlong d;\nint c;\nvoid main()\n{\n" + body + "\n}\n");
    request.hexKind = 0;
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    return CompilerLibrary("qoi").compile(request);
}

// A power-PWM duty is written while PWMCON1's update-disable bit is set, whatever the duty is: the
// module never takes a half-written duty.
TEST(PowerPwm, DutyWritesAreBracketedByTheUpdateDisableBit) {
    for (const char* duty : {"0x1234", "d", "c", "0"}) {
        TempFolder folder;
        const CompileReply reply = compilePowerPwm(folder, std::string("   set_power_pwm2_duty(") + duty + ");");
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        std::vector<std::string> onPwm;  // the instructions on PWMCON1 (0xF6E) and on PDC1 (0xF77, 0xF78)
        for (const zul::testing::DisassembledWord& word :
             zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f4431")) {
            for (const char* file : {" 0x6e,", " 0x77,", " 0x78,", " 0xf77", " 0xf78"})
                if (word.text.find(file) != std::string::npos)
                    onPwm.push_back(word.text.substr(0, word.text.find(' ')) + file);
        }
        ASSERT_GE(onPwm.size(), 3u) << duty;
        EXPECT_EQ(onPwm.front(), "bsf 0x6e,") << duty;
        EXPECT_EQ(onPwm.back(), "bcf 0x6e,") << duty;
    }
}

// Timer5 of the motor-control parts: the header's constants are T5CON's bits as the data sheet
// gives them (TMR5ON 0, TMR5CS 1, T5SYNC inverted 2, T5PS 4:3, T5MOD 5, RESEN inverted 6, T5SEN 7),
// SETUP_TIMER_5 writes T5CON (0xFB7), SET_TIMER5 writes TMR5H (0xF88) before TMR5L (0xF87) and
// GET_TIMER5 reads TMR5L first.
TEST(Timer5, WritesT5conAndReadsTmr5InOrder) {
    TempFolder folder;
    const CompileReply reply = compilePowerPwm(
        folder, "   setup_timer_5(T5_INTERNAL | T5_DIV_BY_4 | T5_ONE_SHOT);\n"
                "   setup_timer_5(T5_EXTERNAL | T5_DIV_BY_8 | T5_DISABLE_SE_RESET | T5_ENABLE_DURING_SLEEP);\n"
                "   setup_timer_5(T5_EXTERNAL_SYNC | T5_DIV_BY_2);\n"
                "   set_timer5(0x1234);\n   d = get_timer5();");
    ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
    std::vector<std::string> texts;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f4431"))
        if (!word.text.empty()) texts.push_back(word.text);
    auto at = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    const auto first = at("movlw 0x31");
    ASSERT_LT(first + 1, static_cast<long>(texts.size()));
    EXPECT_EQ(texts[first + 1], "movwf 0xb7, 0x0");
    EXPECT_EQ(texts[first + 2], "movlw 0xdf");
    EXPECT_EQ(texts[first + 3], "movwf 0xb7, 0x0");
    EXPECT_EQ(texts[first + 4], "movlw 0x0b");
    EXPECT_EQ(texts[first + 5], "movwf 0xb7, 0x0");
    EXPECT_EQ(texts[first + 6], "movlw 0x12");
    EXPECT_EQ(texts[first + 7], "movwf 0x88, 0x0");
    EXPECT_EQ(texts[first + 8], "movlw 0x34");
    EXPECT_EQ(texts[first + 9], "movwf 0x87, 0x0");
    EXPECT_EQ(texts[first + 10], "movf 0x87, 0x0, 0x0");
}

TEST(PowerPwm, ErrorsOfTheSetUpBuiltins) {
    struct Case {
        const char* body;
        uint16_t status;
        const char* context;
    } cases[] = {
        {"   setup_power_pwm_pins(1, 0, 0, 0);", 95, "Invalid PWM combination"},
        {"   setup_power_pwm_pins(c, 0, 0, 0);", 43, ""},
        {"   setup_power_pwm(c, 1, 0, 100, 0, 1, 0);", 43, ""},
        {"   set_power_pwm_override(1, c, 1);", 43, ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const CompileReply reply = compilePowerPwm(folder, c.body);
        EXPECT_EQ(reply.status, c.status) << c.body << "\n" << reply.firstErrorText;
        EXPECT_NE(reply.firstErrorText.find(c.context), std::string::npos) << c.body << "\n" << reply.firstErrorText;
    }
    TempFolder folder;
    ASSERT_EQ(compilePowerPwm(folder, "   setup_power_pwm_pins(2, 2, 0, 0);").status, 147);
    bool wrote0x30 = false;
    std::string last;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f4431")) {
        if (word.text.rfind("movwf 0x6e,", 0) == 0 && last == "movlw 0x30") wrote0x30 = true;
        if (!word.text.empty()) last = word.text;
    }
    EXPECT_TRUE(wrote0x30) << "PWMCON1 := 0x30";
}

}  // namespace
}  // namespace zul::compiler::test
