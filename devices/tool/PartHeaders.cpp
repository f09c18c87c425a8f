// Part headers: the #device line and the pin constants of each part.
#include "PartHeaders.h"

#include "IniFile.h"
#include "InterruptLists.h"

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace zul::devices {

namespace {

constexpr const char kPortLetters[] = "ABCDEFGHJK";
// The 14-bit and 12-bit compilers address ports A..E at 5..9; F..K would name PCLATH, INTCON, PIR1,
// PIR2 and a PIC18 address, so those letters give no pin constants there.
constexpr const char kSmallCorePortLetters[] = "ABCDE";

// The PORT register of a port letter as the compilers address it.
unsigned portAddress(const DEVICE_RECORD& part, char letter) {
    size_t index = std::string_view(kPortLetters).find(letter);
    if (part.isPic18()) return letter == 'K' ? 0xF7D : 0xF80 + static_cast<unsigned>(index);
    return 5 + static_cast<unsigned>(index);
}

// The interrupt constants of a PIC18 or 14-bit part: bits 8-15 the low byte of the enable bit's
// register (in the 0xF00 page on PIC18 parts), bits 0-7 its mask; GLOBAL enables the global and
// peripheral interrupts (INTCON); the edge constants of EXT_INT_EDGE. On a 14-bit part with an IOC
// register the port-A change interrupt carries the pins it enables in bits 16-23: every pin of the
// port.
std::string interruptConstants(const DEVICE_RECORD& part) {
    const unsigned intcon = part.isPic18() ? 0xF2 : 0x0B;
    const bool changePins = !part.isPic18() && part.get(device_field::HAS_IOC) != 0;
    char line[80];
    std::string text = "\n//////// Interrupts: (enable register & 0xFF) * 256 + enable mask\n";
    std::snprintf(line, sizeof line, "#define GLOBAL  0x%02XC0\n", intcon);
    text += line;
    const InterruptList* list = FindInterruptList(InterruptTableLetter(part.family()));
    const uint64_t sources = part.interruptSources();
    std::set<std::string> written;
    for (size_t k = 0; list != nullptr && k < list->entries.size() && k < kInterruptPositions; ++k) {
        const InterruptListEntry& entry = list->entries[k];
        const int position = static_cast<int>(k) + 1;
        if (position > kLastMatchablePosition || (sources >> position & 1) == 0 || entry.enableBit == 0 ||
            !written.insert(entry.name).second)
            continue;
        const uint16_t enable = InterruptBitOnPart(part.name(), entry.enableBit);
        unsigned value = ((enable / 8) & 0xFFu) << 8 | 1u << (enable % 8);
        if (changePins && std::string_view(entry.name) == "RA")
            value |= static_cast<unsigned>(part.portMask('A')) << 16;
        std::snprintf(line, sizeof line, "#define INT_%s  0x%X\n", entry.name, value);
        text += line;
    }
    text += "#define L_TO_H  0x40\n#define H_TO_L  0\n";
    return text;
}

struct Constant {
    const char* name;
    unsigned value;
};

std::string defines(const char* title, std::initializer_list<Constant> constants) {
    std::string text = std::string("\n//////// ") + title + "\n";
    for (const Constant& c : constants) {
        char line[80];
        std::snprintf(line, sizeof line, "#define %s  0x%X\n", c.name, c.value);
        text += line;
    }
    return text;
}

// The constants of the PIC18 timer, watchdog and CCP built-ins: bit patterns of T0CON, T1CON, T2CON,
// T3CON, T4CON, T5CON and CCPxCON as the data sheets give them. T0CON's TMR0ON (bit 7) is held inverted, so
// that a setting runs the timer unless RTCC_OFF is given; the 16-bit timers run in 16-bit read/write
// mode (RD16), which GET_TIMERx and SET_TIMERx rely on (low byte read first, high byte written first).
// clang-format off
std::string pic18TimerConstants(const DEVICE_RECORD& part) {
    std::string text = defines("Timer 0: SETUP_TIMER_0 (T0CON) and SETUP_COUNTERS",
                               {{"RTCC_INTERNAL", 0x00}, {"RTCC_EXT_L_TO_H", 0x20}, {"RTCC_EXT_H_TO_L", 0x30},
                                {"RTCC_DIV_1", 0x08}, {"RTCC_DIV_2", 0x00}, {"RTCC_DIV_4", 0x01}, {"RTCC_DIV_8", 0x02},
                                {"RTCC_DIV_16", 0x03}, {"RTCC_DIV_32", 0x04}, {"RTCC_DIV_64", 0x05},
                                {"RTCC_DIV_128", 0x06}, {"RTCC_DIV_256", 0x07}, {"RTCC_OFF", 0x80},
                                {"RTCC_8_BIT", 0x40}});
    text += defines("Watchdog: SETUP_WDT (WDTCON.SWDTEN)", {{"WDT_ON", 1}, {"WDT_OFF", 0}});
    // Timer 1 kind 2 (the K parts, the J parts): the clock source is TMR1CS1:0 in bits 7:6 (00 the
    // instruction clock, 10 the pin or the Timer 1 oscillator) and RD16 is bit 1; T3CON is laid out
    // the same on these parts.
    const bool twoBitClockSource = part.get(device_field::HAS_TIMER1) == 2;
    if (part.get(device_field::HAS_TIMER1) != 0)
        text += defines("Timer 1: SETUP_TIMER_1 (T1CON)",
                        {{"T1_DISABLED", 0x00}, {"T1_INTERNAL", twoBitClockSource ? 0x03u : 0x81u}, {"T1_EXTERNAL", 0x87},
                         {"T1_EXTERNAL_SYNC", 0x83}, {"T1_CLK_OUT", 0x08}, {"T1_DIV_BY_1", 0x00},
                         {"T1_DIV_BY_2", 0x10}, {"T1_DIV_BY_4", 0x20}, {"T1_DIV_BY_8", 0x30}});
    if (part.get(device_field::HAS_TIMER2) != 0)
        text += defines("Timer 2: SETUP_TIMER_2 (T2CON)",
                        {{"T2_DISABLED", 0x00}, {"T2_DIV_BY_1", 0x04}, {"T2_DIV_BY_4", 0x05}, {"T2_DIV_BY_16", 0x06}});
    if (part.get(device_field::HAS_TIMER3) != 0)
        text += defines("Timer 3: SETUP_TIMER_3 (T3CON)",
                        {{"T3_DISABLED", 0x00}, {"T3_INTERNAL", twoBitClockSource ? 0x03u : 0x81u}, {"T3_EXTERNAL", 0x87},
                         {"T3_EXTERNAL_SYNC", 0x83}, {"T3_DIV_BY_1", 0x00}, {"T3_DIV_BY_2", 0x10},
                         {"T3_DIV_BY_4", 0x20}, {"T3_DIV_BY_8", 0x30}});
    if (part.get(device_field::HAS_TIMER4) != 0)
        text += defines("Timer 4: SETUP_TIMER_4 (T4CON)",
                        {{"T4_DISABLED", 0x00}, {"T4_DIV_BY_1", 0x04}, {"T4_DIV_BY_4", 0x05}, {"T4_DIV_BY_16", 0x06}});
    // Timer 5 of the motor-control parts (T5CON at 0xFB7): TMR5ON, TMR5CS, T5SYNC inverted, T5PS1:T5PS0,
    // T5MOD (single shot), RESEN inverted (special-event reset off) and T5SEN (runs during sleep).
    if (part.get(device_field::has_timer5) != 0 && part.get(device_field::has_motorcon) != 0)
        text += defines("Timer 5: SETUP_TIMER_5 (T5CON)",
                        {{"T5_DISABLED", 0x00}, {"T5_INTERNAL", 0x01}, {"T5_EXTERNAL", 0x07},
                         {"T5_EXTERNAL_SYNC", 0x03}, {"T5_DIV_BY_1", 0x00}, {"T5_DIV_BY_2", 0x08},
                         {"T5_DIV_BY_4", 0x10}, {"T5_DIV_BY_8", 0x18}, {"T5_ONE_SHOT", 0x20},
                         {"T5_DISABLE_SE_RESET", 0x40}, {"T5_ENABLE_DURING_SLEEP", 0x80}});
    if (part.get(device_field::CCP_COUNT) != 0)
        text += defines("CCP: SETUP_CCPx (CCPxCON); CCP_USE_TIMER3 runs the unit from Timer 3",
                        {{"CCP_OFF", 0x00}, {"CCP_CAPTURE_FE", 0x04}, {"CCP_CAPTURE_RE", 0x05},
                         {"CCP_CAPTURE_DIV_4", 0x06}, {"CCP_CAPTURE_DIV_16", 0x07},
                         {"CCP_COMPARE_SET_ON_MATCH", 0x08}, {"CCP_COMPARE_CLR_ON_MATCH", 0x09},
                         {"CCP_COMPARE_INT", 0x0A}, {"CCP_COMPARE_RESET_TIMER", 0x0B}, {"CCP_PWM", 0x0C},
                         {"CCP_PWM_PLUS_1", 0x1C}, {"CCP_PWM_PLUS_2", 0x2C}, {"CCP_PWM_PLUS_3", 0x3C},
                         {"CCP_USE_TIMER3", 0x100}});
    return text;
}
// clang-format on

// Timer 0 through OPTION (OPTION_REG on the 14-bit core): clock source, edge, the prescaler's owner
// in bit 3 and its ratio in bits 2 to 0; the WDT_ times are the ratios of a prescaler given to the
// watchdog. Parts with a WDTCON take their watchdog constants from it instead.
// clang-format off
std::string optionTimerConstants(bool watchdogThroughOption) {
    std::string text = defines("Timer 0: SETUP_TIMER_0 and SETUP_COUNTERS (OPTION bits 0 to 5)",
                               {{"RTCC_INTERNAL", 0x00}, {"RTCC_EXT_L_TO_H", 0x20}, {"RTCC_EXT_H_TO_L", 0x30},
                                {"RTCC_DIV_1", 0x08}, {"RTCC_DIV_2", 0x00}, {"RTCC_DIV_4", 0x01}, {"RTCC_DIV_8", 0x02},
                                {"RTCC_DIV_16", 0x03}, {"RTCC_DIV_32", 0x04}, {"RTCC_DIV_64", 0x05},
                                {"RTCC_DIV_128", 0x06}, {"RTCC_DIV_256", 0x07}});
    if (watchdogThroughOption)
        text += defines("Watchdog: SETUP_WDT and SETUP_COUNTERS (the prescaler given to the watchdog)",
                        {{"WDT_18MS", 0x08}, {"WDT_36MS", 0x09}, {"WDT_72MS", 0x0A}, {"WDT_144MS", 0x0B},
                         {"WDT_288MS", 0x0C}, {"WDT_576MS", 0x0D}, {"WDT_1152MS", 0x0E}, {"WDT_2304MS", 0x0F}});
    return text;
}
// clang-format on

// The constants of the 14-bit timer, watchdog and CCP built-ins: Timer 0 and the watchdog through
// OPTION_REG, T1CON, T2CON and CCPxCON as the data sheets give them.
// clang-format off
std::string pic14TimerConstants(const DEVICE_RECORD& part) {
    std::string text = optionTimerConstants(part.get(device_field::has_wdtcon) == 0);
    if (part.get(device_field::has_wdtcon) != 0)
        text += defines("Watchdog: SETUP_WDT (WDTCON.SWDTEN; WDTPS in bits 1 and up)", {{"WDT_ON", 1}, {"WDT_OFF", 0}});
    // T1CON of Timer 1 kind 1: TMR1CS in bit 1, T1SYNC in bit 2 (set: not synchronized), T1OSCEN in
    // bit 3, T1CKPS1:0 in bits 5:4, TMR1ON in bit 0. Kind 2 (16F707, 16F72x, 12F752, 16F753): the
    // clock source is TMR1CS1:0 in bits 7:6 (00 Fosc/4, 10 the T1CKI pin or the Timer 1 oscillator),
    // the other bits as kind 1.
    if (part.get(device_field::HAS_TIMER1) == 2)
        text += defines("Timer 1: SETUP_TIMER_1 (T1CON)",
                        {{"T1_DISABLED", 0x00}, {"T1_INTERNAL", 0x01}, {"T1_EXTERNAL", 0x85},
                         {"T1_EXTERNAL_SYNC", 0x81}, {"T1_CLK_OUT", 0x08}, {"T1_DIV_BY_1", 0x00},
                         {"T1_DIV_BY_2", 0x10}, {"T1_DIV_BY_4", 0x20}, {"T1_DIV_BY_8", 0x30}});
    else if (part.get(device_field::HAS_TIMER1) != 0)
        text += defines("Timer 1: SETUP_TIMER_1 (T1CON)",
                        {{"T1_DISABLED", 0x00}, {"T1_INTERNAL", 0x05}, {"T1_EXTERNAL", 0x07},
                         {"T1_EXTERNAL_SYNC", 0x03}, {"T1_CLK_OUT", 0x08}, {"T1_DIV_BY_1", 0x00},
                         {"T1_DIV_BY_2", 0x10}, {"T1_DIV_BY_4", 0x20}, {"T1_DIV_BY_8", 0x30}});
    // The 16F707's T3CON: TMR3CS1:0 in bits 7:6 (00 Fosc/4, 10 the T3CKI pin), T3CKPS1:0 in bits
    // 5:4, T3SYNC in bit 2 (set: not synchronized) and TMR3ON in bit 0.
    if (part.get(device_field::HAS_TIMER3) != 0)
        text += defines("Timer 3: SETUP_TIMER_3 (T3CON)",
                        {{"T3_DISABLED", 0x00}, {"T3_INTERNAL", 0x01}, {"T3_EXTERNAL", 0x85},
                         {"T3_EXTERNAL_SYNC", 0x81}, {"T3_DIV_BY_1", 0x00}, {"T3_DIV_BY_2", 0x10},
                         {"T3_DIV_BY_4", 0x20}, {"T3_DIV_BY_8", 0x30}});
    if (part.get(device_field::HAS_TIMER2) != 0)
        text += defines("Timer 2: SETUP_TIMER_2 (T2CON)",
                        {{"T2_DISABLED", 0x00}, {"T2_DIV_BY_1", 0x04}, {"T2_DIV_BY_4", 0x05}, {"T2_DIV_BY_16", 0x06}});
    if (part.get(device_field::CCP_COUNT) != 0)
        text += defines("CCP: SETUP_CCPx (CCPxCON)",
                        {{"CCP_OFF", 0x00}, {"CCP_CAPTURE_FE", 0x04}, {"CCP_CAPTURE_RE", 0x05},
                         {"CCP_CAPTURE_DIV_4", 0x06}, {"CCP_CAPTURE_DIV_16", 0x07},
                         {"CCP_COMPARE_SET_ON_MATCH", 0x08}, {"CCP_COMPARE_CLR_ON_MATCH", 0x09},
                         {"CCP_COMPARE_INT", 0x0A}, {"CCP_COMPARE_RESET_TIMER", 0x0B}, {"CCP_PWM", 0x0C},
                         {"CCP_PWM_PLUS_1", 0x1C}, {"CCP_PWM_PLUS_2", 0x2C}, {"CCP_PWM_PLUS_3", 0x3C}});
    return text;
}
// clang-format on

void appendConstants(std::string& text, const char* title, std::initializer_list<Constant> constants) {
    text += defines(title, constants);
}

// The A/D port configurations of ADCON1's PCFG3:0 where PCFG k (k = first to top - 1) makes AN0 to
// AN(top - k) analog and PCFG top AN0 alone: on converters with ADCON2 of up to 13 channels k = 3
// to 14 (larger ones number their configurations otherwise: only all and none are named there).
void appendPcfgRangePorts(std::string& text, unsigned first, unsigned top, bool ranges = true) {
    text += "#define ALL_ANALOG                 0x0\n";
    for (unsigned k = first; ranges && k <= top; ++k) {
        char line[96];
        if (k < top)
            std::snprintf(line, sizeof line, "#define AN0_TO_AN%-17u 0x%X\n", top - k, k);
        else
            std::snprintf(line, sizeof line, "#define AN0                        0x%X\n", k);
        text += line;
    }
    text += "#define NO_ANALOGS                 0xF\n";
}

// The four references, VSS_VREF being the reference field's unit.
void appendReferences(std::string& text, uint32_t unit) {
    char line[192];
    std::snprintf(line, sizeof line,
                  "#define VSS_VDD                    0x0\n#define VSS_VREF                   0x%X\n"
                  "#define VREF_VDD                   0x%X\n#define VREF_VREF                  0x%X\n",
                  unit, 2 * unit, 3 * unit);
    text += line;
}

// The A/D port settings of a converter with one analog-select bit per pin: sANn is bit n.
void appendPinBitPorts(std::string& text, unsigned channels) {
    for (unsigned k = 0; k < channels; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "#define sAN%-23u 0x%X\n", k, 1u << k);
        text += line;
    }
    appendConstants(text, "A/D port settings", {{"ALL_ANALOG", (1u << channels) - 1}, {"NO_ANALOGS", 0x0}});
}

// The SETUP_ADC constants of a converter with ADCON2: the ADON bit of the constant, then ADCON2's
// ADCS2:0 (the clock) and ACQT2:0 (the acquisition time in TAD); the J parts have these bits in
// ADCON1.
void appendAdcon2Clocks(std::string& text, uint32_t adon, const char* clockRegister = "ADCON2") {
    const std::string title =
        std::string("A/D clock: SETUP_ADC (ADCON0 ADON, ") + clockRegister + " ADCS2:0), an ADC_TAD_MUL_ or'ed in";
    appendConstants(text, title.c_str(),
                    {{"ADC_OFF", 0x0},
                     {"ADC_CLOCK_DIV_2", adon},
                     {"ADC_CLOCK_DIV_8", adon | 1},
                     {"ADC_CLOCK_DIV_32", adon | 2},
                     {"ADC_CLOCK_INTERNAL", adon | 3},
                     {"ADC_CLOCK_DIV_4", adon | 4},
                     {"ADC_CLOCK_DIV_16", adon | 5},
                     {"ADC_CLOCK_DIV_64", adon | 6},
                     {"ADC_TAD_MUL_0", 0x0},
                     {"ADC_TAD_MUL_2", 0x08},
                     {"ADC_TAD_MUL_4", 0x10},
                     {"ADC_TAD_MUL_6", 0x18},
                     {"ADC_TAD_MUL_8", 0x20},
                     {"ADC_TAD_MUL_12", 0x28},
                     {"ADC_TAD_MUL_16", 0x30},
                     {"ADC_TAD_MUL_20", 0x38}});
}

// The SETUP_ADC constants of a converter with ADCS1:0 in ADCON0's bits 7:6 and ADON in bit 0.
void appendAdcon0Clocks(std::string& text) {
    appendConstants(text, "A/D clock: SETUP_ADC (ADCON0 ADCS1:0 and ADON)",
                    {{"ADC_OFF", 0x0},
                     {"ADC_CLOCK_DIV_2", 0x01},
                     {"ADC_CLOCK_DIV_8", 0x41},
                     {"ADC_CLOCK_DIV_32", 0x81},
                     {"ADC_CLOCK_INTERNAL", 0xC1}});
}

// The A/D built-ins' constants by the part's converter type, with the register bits of the
// family's data sheet ("10 Bit" converters have the same ADCON0/ADCON1 bits on both cores).
// clang-format off
std::string adcConstants(const DEVICE_RECORD& part) {
    std::string text;
    const uint8_t adKind = part.get(device_field::ad_kind) & 0x7F;
    if (adKind == 4) {
        // ADCON1 PCFG3:0 (the result justification follows #device ADC=).
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG3:0)",
                        {{"ALL_ANALOG", 0x0}, {"ALL_ANALOG_RA3_REF", 0x1}, {"AN0_TO_AN4", 0x2},
                         {"AN0_TO_AN4_RA3_REF", 0x3}, {"AN0_AN1_AN3", 0x4}, {"AN0_AN1_RA3_REF", 0x5},
                         {"NO_ANALOGS", 0x6}, {"ALL_ANALOG_RA3_RA2_REF", 0x8}, {"AN0_TO_AN5", 0x9},
                         {"AN0_TO_AN5_RA3_REF", 0xA}, {"AN0_TO_AN5_RA3_RA2_REF", 0xB},
                         {"AN0_TO_AN4_RA3_RA2_REF", 0xC}, {"AN0_AN1_RA3_RA2_REF", 0xD}, {"AN0", 0xE},
                         {"AN0_RA3_RA2_REF", 0xF}});
        // Bits 7:6 ADCON0 ADCS1:0, bit 8 ADCON1 ADCS2, bit 0 ADON.
        appendConstants(text, "A/D clock: SETUP_ADC (ADCON0 ADCS1:0 and ADON, ADCON1 ADCS2)",
                        {{"ADC_OFF", 0x0}, {"ADC_CLOCK_DIV_2", 0x01}, {"ADC_CLOCK_DIV_8", 0x41},
                         {"ADC_CLOCK_DIV_32", 0x81}, {"ADC_CLOCK_INTERNAL", 0xC1}, {"ADC_CLOCK_DIV_4", 0x101},
                         {"ADC_CLOCK_DIV_16", 0x141}, {"ADC_CLOCK_DIV_64", 0x181}});
    } else if (adKind == 1 && part.portMask('B') == 0) {
        // The 8-pin "8 Bit" converters (12C67x, 16C433): AN0-AN2 on GP0-GP2, AN3 on GP4, the
        // reference on GP1; ADCON1 PCFG2:0 (6 and 7 both all digital); ADCON0 as on the 16C7x.
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG2:0)",
                        {{"ALL_ANALOG", 0x0}, {"ALL_ANALOG_GP1_REF", 0x1}, {"AN0_AN1_AN2", 0x2},
                         {"AN0_AN2_GP1_REF", 0x3}, {"AN0_AN1", 0x4}, {"AN0_GP1_REF", 0x5}, {"NO_ANALOGS", 0x7}});
        appendAdcon0Clocks(text);
    } else if (adKind == 1) {
        // "8 Bit": ADCON1 PCFG2:0 (the "10 Bit" converters' first seven settings); ADCON0 ADCS1:0
        // (bits 7:6) and ADON.
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG2:0)",
                        {{"ALL_ANALOG", 0x0}, {"ALL_ANALOG_RA3_REF", 0x1}, {"AN0_TO_AN4", 0x2},
                         {"AN0_TO_AN4_RA3_REF", 0x3}, {"AN0_AN1_AN3", 0x4}, {"AN0_AN1_RA3_REF", 0x5},
                         {"NO_ANALOGS", 0x6}});
        appendAdcon0Clocks(text);
    } else if (adKind == 10) {
        // The 16C71x: ADCON1 PCFG1:0 (bank 1's 0x88), ADCON0 ADCS1:0 (bits 7:6) and ADON.
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG1:0)",
                        {{"ALL_ANALOG", 0x0}, {"ALL_ANALOG_RA3_REF", 0x1}, {"AN0_AN1", 0x2}, {"NO_ANALOGS", 0x3}});
        appendAdcon0Clocks(text);
    } else if (adKind == 11 || adKind == 13) {
        // "8 Pin Flash" (ANSEL ANS3:0 with ADCS2:0 in bits 6:4, ADCON0 VCFG in bit 6) and "676
        // type" (ANSEL one bit per channel, ADCON1 ADCS2:0 in bits 6:4): bit n makes ANn analog;
        // SETUP_ADC's bits 6:4 are ADCS2:0 and bit 0 turns the converter on.
        const unsigned channels = adKind == 11 ? 4 : 8;
        text += "\n//////// A/D ports: SETUP_ADC_PORTS (ANSEL, one bit per analog pin)\n";
        appendPinBitPorts(text, channels);
        if (adKind == 11)
            appendConstants(text, "A/D reference (ADCON0 VCFG), or'ed into a SETUP_ADC_PORTS value",
                            {{"VSS_VDD", 0x0}, {"VSS_VREF", 0x4000}});
        appendConstants(text, "A/D clock: SETUP_ADC (ADCS2:0 and ADON)",
                        {{"ADC_OFF", 0x0}, {"ADC_CLOCK_DIV_2", 0x01}, {"ADC_CLOCK_DIV_8", 0x11},
                         {"ADC_CLOCK_DIV_32", 0x21}, {"ADC_CLOCK_INTERNAL", 0x31}, {"ADC_CLOCK_DIV_4", 0x41},
                         {"ADC_CLOCK_DIV_16", 0x51}, {"ADC_CLOCK_DIV_64", 0x61}});
    } else if (adKind == 15) {
        // "F87/F88": ANSEL one bit per channel, ADCON1 VCFG1:VCFG0 (bits 13:12 of the value);
        // SETUP_ADC: ADCON0 ADCS1:0 (bits 7:6) and ADON, ADCON1 ADCS2 from bit 14.
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (ANSEL, one bit per analog pin), a reference or'ed in",
                        {{"sAN0", 0x1}, {"sAN1", 0x2}, {"sAN2", 0x4}, {"sAN3", 0x8}, {"sAN4", 0x10},
                         {"sAN5", 0x20}, {"sAN6", 0x40}, {"ALL_ANALOG", 0x7F}, {"NO_ANALOGS", 0x0},
                         {"VSS_VDD", 0x0}, {"VSS_VREF", 0x1000}, {"VREF_VDD", 0x2000}, {"VREF_VREF", 0x3000}});
        appendConstants(text, "A/D clock: SETUP_ADC (ADCON0 ADCS1:0 and ADON, ADCON1 ADCS2)",
                        {{"ADC_OFF", 0x0}, {"ADC_CLOCK_DIV_2", 0x01}, {"ADC_CLOCK_DIV_8", 0x41},
                         {"ADC_CLOCK_DIV_32", 0x81}, {"ADC_CLOCK_INTERNAL", 0xC1}, {"ADC_CLOCK_DIV_4", 0x4001},
                         {"ADC_CLOCK_DIV_16", 0x4041}, {"ADC_CLOCK_DIV_64", 0x4081}});
    } else if (adKind == 17) {
        // "7x7" (16F737/747/767/777): ADCON1 PCFG3:0, PCFG k making AN0 to AN(13 - k) analog (14
        // and 15 none), VCFG1:VCFG0 (bits 5:4) the references (VREF+ on AN3, VREF- on AN2);
        // SETUP_ADC: ADCON0 ADCS1:0 (bits 7:6) and ADON, ADCON1 ADCS2 from bit 8.
        text += "\n//////// A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG3:0), one of the references or'ed in\n";
        appendPcfgRangePorts(text, 1, 13);
        appendReferences(text, 0x10);  // VCFG1:VCFG0
        appendConstants(text, "A/D clock: SETUP_ADC (ADCON0 ADCS1:0 and ADON, ADCON1 ADCS2)",
                        {{"ADC_OFF", 0x0}, {"ADC_CLOCK_DIV_2", 0x01}, {"ADC_CLOCK_DIV_8", 0x41},
                         {"ADC_CLOCK_DIV_32", 0x81}, {"ADC_CLOCK_INTERNAL", 0xC1}, {"ADC_CLOCK_DIV_4", 0x101},
                         {"ADC_CLOCK_DIV_16", 0x141}, {"ADC_CLOCK_DIV_64", 0x181}});
    } else if (adKind == 12 && Pic18AnalogSelectOf(part).kind != AnalogSelectKind::None) {
        // Bit n: ANn analog (through its pin's analog-select bit); the bits from the reference
        // shift on: ADCON1's references.
        const Pic18AnalogSelect select = Pic18AnalogSelectOf(part);
        const char* registers = select.kind == AnalogSelectKind::PortAnsel ? "ANSELA-ANSELE"
                                : select.kind == AnalogSelectKind::Ancon   ? "ANCON registers"
                                : select.kind == AnalogSelectKind::AnconPcfg ? "ANCON0 and ANCON1 PCFG bits"
                                                                           : "ANSEL and ANSELH";
        text += std::string("\n//////// A/D ports: SETUP_ADC_PORTS (") + registers +
                ", one bit per analog pin), a reference or'ed in\n";
        uint32_t all = 0;
        for (unsigned k = 0; k < select.referenceShift; ++k) {
            if (!Pic18AnalogSelectBit(part, k))
                continue;
            char line[64];
            std::snprintf(line, sizeof line, "#define sAN%-23u 0x%X\n", k, 1u << k);
            text += line;
            all |= 1u << k;
        }
        appendConstants(text, "A/D port settings", {{"ALL_ANALOG", all}, {"NO_ANALOGS", 0x0}});
        if (select.references == AnalogReferenceBits::Vcfg)
            appendConstants(text, "A/D references (ADCON1 VCFG1:VCFG0)",
                            {{"VSS_VDD", 0x0}, {"VSS_VREF", 0x100000}, {"VREF_VDD", 0x200000}, {"VREF_VREF", 0x300000}});
        else if (select.references == AnalogReferenceBits::VcfgVncfg)
            appendConstants(text, "A/D references (ADCON1 VCFG1:VCFG0 and VNCFG)",
                            {{"VSS_VDD", 0x0}, {"VSS_VREF", 0x10u << select.referenceShift},
                             {"VREF_VDD", 0x08u << select.referenceShift}, {"VREF_VREF", 0x18u << select.referenceShift}});
        else if (select.references == AnalogReferenceBits::Adcon0Vcfg)
            appendConstants(text, "A/D references (ADCON0 VCFG1:VCFG0)",
                            {{"VSS_VDD", 0x0}, {"VSS_VREF", 0x40u << select.referenceShift},
                             {"VREF_VDD", 0x80u << select.referenceShift}, {"VREF_VREF", 0xC0u << select.referenceShift}});
        else
            appendConstants(text, "A/D references (ADCON1 PVCFG1:0 and NVCFG1:0)",
                            {{"VSS_VDD", 0x0}, {"VSS_VREF", 0x04u << select.referenceShift},
                             {"VREF_VDD", 0x01u << select.referenceShift}, {"VREF_VREF", 0x05u << select.referenceShift}});
        // bit 8: ADCON0 ADON
        appendAdcon2Clocks(text, 0x100, select.kind == AnalogSelectKind::AnconPcfg ? "ADCON1" : "ADCON2");
    } else if (adKind == 12) {
        text += "\n//////// A/D ports: SETUP_ADC_PORTS (ADCON1 PCFG3:0), one of the references or'ed in\n";
        appendPcfgRangePorts(text, 3, 14, part.get(device_field::ADC_CHANNELS) <= 13);
        appendReferences(text, 0x10);  // VCFG1:VCFG0
        appendAdcon2Clocks(text, 0x100);  // bit 8: ADCON0 ADON
    } else if (adKind == 14) {
        // Bit n: ANn analog (ADCON1 PCFGn clear); bits 15:14 ADCON0 VCFG1:VCFG0.
        appendConstants(text, "A/D ports: SETUP_ADC_PORTS (one bit per analog pin), one of the references or'ed in",
                        {{"sAN0", 0x1}, {"sAN1", 0x2}, {"sAN2", 0x4}, {"sAN3", 0x8}, {"sAN4", 0x10},
                         {"sAN5", 0x20}, {"sAN6", 0x40}, {"ALL_ANALOG", 0x7F}, {"NO_ANALOGS", 0x0},
                         {"VSS_VDD", 0x0}, {"VSS_VREF", 0x4000}, {"VREF_VDD", 0x8000}, {"VREF_VREF", 0xC000}});
        appendAdcon2Clocks(text, 0x80);  // bit 7: ADCON0 ADON
    }
    if (adKind != 0)
        appendConstants(text, "A/D reads: READ_ADC", {{"ADC_START_AND_READ", 7}, {"ADC_START_ONLY", 1}, {"ADC_READ_ONLY", 6}});
    return text;
}
// clang-format on

// The analog built-ins' constants of a PIC18 part, by its converter type, comparator type and
// oscillator-control type, with the register bits of the part family's data sheet.
void appendVrefConstants(std::string& text, const DEVICE_RECORD& part);

// The SETUP_COMPARATOR constants of the comparator kinds whose pins the data sheets give: bits 0-7
// CMCON (CM2:CM0, CIS), bits 8-15 the TRISA bits kept (outputs cleared), bits 16-23 the TRISA bits
// set (inputs).
void appendComparatorConstants(std::string& text, const DEVICE_RECORD& part) {
    const uint8_t comparator = part.get(device_field::has_cmcon);
    if (comparator == 4) {
        // "16F/18F" (16F87xA, 16F7x7, PIC18): C1 on A0 (-) and A3 (+), C2 on A1 and A2 (A1 and A3,
        // A3 the common reference, in modes 4 and 5), outputs on A4 and A5.
        appendConstants(text, "Comparators: SETUP_COMPARATOR (C1-, C1+, C2-, C2+)",
                        {{"NC_NC_NC_NC", 0x00FF07},
                         {"A0_A3_A1_A2", 0x0FFF02},
                         {"A0_A3_A1_A2_OUT_ON_A4_A5", 0x0FCF03},
                         {"A0_A3_NC_NC_OUT_ON_A4", 0x09EF01},
                         {"A0_A3_A1_A3", 0x0BFF04},
                         {"A0_A3_A1_A3_OUT_ON_A4_A5", 0x0BCF05},
                         {"A0_VR_A1_VR", 0x03FF06},
                         {"A3_VR_A2_VR", 0x0CFF0E},
                         {"CP1_INVERT", 0x10},
                         {"CP2_INVERT", 0x20}});
    } else if (comparator == 3) {
        // The 16F62x/648A: C1 on A0 (-) and A3 (+), C2 on A1 (-) and A2 (+), A2 the common
        // reference of modes 3 and 6, whose outputs are A3 and A4.
        appendConstants(text, "Comparators: SETUP_COMPARATOR (C1-, C1+, C2-, C2+)",
                        {{"NC_NC_NC_NC", 0x00FF07},
                         {"A0_A3_A1_A2", 0x0FFF04},
                         {"A0_A2_A1_A2", 0x07FF03},
                         {"A0_A2_A1_A2_OUT_ON_A3_A4", 0x07E706},
                         {"NC_NC_A1_A2", 0x06FF05},
                         {"A0_VR_A1_VR", 0x03FF02},
                         {"A3_VR_A2_VR", 0x0CFF0A},
                         {"CP1_INVERT", 0x10},
                         {"CP2_INVERT", 0x20}});
    }
}

std::string pic18AnalogConstants(const DEVICE_RECORD& part) {
    std::string text = adcConstants(part);
    appendComparatorConstants(text, part);
    appendVrefConstants(text, part);
    return text;
}

// The comparator reference's constants: CVRCON (VRCON on the 14-bit parts) has the same bits on
// both cores.
void appendVrefConstants(std::string& text, const DEVICE_RECORD& part) {
    if (part.get(device_field::has_vref) != 0) {
        // CVRCON: CVREN with CVRR clear, the range from a quarter of the supply in 32nds
        // (1.25 V to 3.59 V at 5 V); with CVRR set, 0 V up in 24ths (0 V to 3.13 V); CVROE.
        appendConstants(text, "Comparator reference: SETUP_VREF (or'ed with a step 0-15)",
                        {{"VREF_LOW", 0x80}, {"VREF_HIGH", 0xA0}, {"VREF_A2", 0x40}});
    }
}

std::string oscillatorConstants(const DEVICE_RECORD& part);

// SPI and parallel slave port constants: SSPCON (SSPCON1) and SSPSTAT, and the port's mode bit,
// are the same on both cores.
std::string serialPortConstants(const DEVICE_RECORD& part) {
    std::string text;
    if (part.get(device_field::HAS_SPI) != 0) {
        // SSPCON1 SSPEN, SSPM3:0, CKP (bit 4); bits 15:8 SSPSTAT, bit 14 CKE for an idle-low clock
        // (SETUP_SPI inverts it for an idle-high one): the edge on which data in is sampled.
        appendConstants(text, "SPI: SETUP_SPI",
                        {{"SPI_MASTER", 0x20},
                         {"SPI_SLAVE", 0x24},
                         {"SPI_SS_DISABLED", 0x1},
                         {"SPI_L_TO_H", 0x4000},
                         {"SPI_H_TO_L", 0x10},
                         {"SPI_CLK_DIV_4", 0x0},
                         {"SPI_CLK_DIV_16", 0x1},
                         {"SPI_CLK_DIV_64", 0x2},
                         {"SPI_CLK_T2", 0x3}});
    }
    if (part.get(device_field::HAS_PSP) != 0)
        appendConstants(text, "Parallel slave port: SETUP_PSP", {{"PSP_ENABLED", 0x1}, {"PSP_DISABLED", 0x0}});
    return text;
}

// The analog, serial-port and restart constants of a 14-bit part.
std::string pic14PeripheralConstants(const DEVICE_RECORD& part) {
    std::string text;
    appendComparatorConstants(text, part);
    appendVrefConstants(text, part);
    text += serialPortConstants(part);
    // RESTART_CAUSE: STATUS TO (bit 4) and PD (bit 3), PCON POR (bit 1) on the parts with PCON
    // (those with a power-on reset flag); without it a power-up and an MCLR reset look the same.
    if (part.get(device_field::HAS_POR) != 0)
        appendConstants(text, "Restart cause: RESTART_CAUSE",
                        {{"NORMAL_POWER_UP", 0x18},
                         {"MCLR_FROM_RUN", 0x1A},
                         {"WDT_TIMEOUT", 0x0A},
                         {"WDT_FROM_SLEEP", 0x02},
                         {"MCLR_FROM_SLEEP", 0x12}});
    else
        appendConstants(
            text, "Restart cause: RESTART_CAUSE",
            {{"NORMAL_POWER_UP", 0x18}, {"WDT_TIMEOUT", 0x08}, {"WDT_FROM_SLEEP", 0x00}, {"MCLR_FROM_SLEEP", 0x10}});
    return text;
}

// The SETUP_OSCILLATOR constants by the part's oscillator-control type: OSCCON's bits are the same
// on both cores.
std::string oscillatorConstants(const DEVICE_RECORD& part) {
    std::string text;
    const uint8_t osc = part.get(device_field::osccon);
    if (osc == 1) {
        appendConstants(text, "Oscillator: SETUP_OSCILLATOR (OSCCON SCS)", {{"OSC_NORMAL", 0x0}, {"OSC_TIMER1", 0x1}});
    } else if (osc >= 2 && osc <= 5) {
        // OSCCON IRCF2:0 (bits 6:4), SCS1:0 (bits 1:0), IDLEN (bit 7).
        appendConstants(text, "Oscillator: SETUP_OSCILLATOR (OSCCON IRCF2:0, SCS1:0)",
                        {{"OSC_31KHZ", 0x00},
                         {"OSC_125KHZ", 0x10},
                         {"OSC_250KHZ", 0x20},
                         {"OSC_500KHZ", 0x30},
                         {"OSC_1MHZ", 0x40},
                         {"OSC_2MHZ", 0x50},
                         {"OSC_4MHZ", 0x60},
                         {"OSC_8MHZ", 0x70}});
        if (osc != 2)
            appendConstants(text, "Oscillator source", {{"OSC_NORMAL", 0x0}, {"OSC_TIMER1", 0x1}, {"OSC_INTRC", 0x2}});
        if (osc == 5) appendConstants(text, "Sleep enters idle mode", {{"OSC_IDLE_MODE", 0x80}});
    }
    return text;
}

}  // namespace

std::string partHeaderName(const DEVICE_RECORD& part) {
    std::string name = part.name();
    if (name.size() > 3 && name.compare(0, 3, "PIC") == 0) name = name.substr(3);
    return name + ".h";
}

std::string partHeaderText(const DEVICE_RECORD& part) {
    std::string text = "//////// Header for the " + part.name() + " ////////\n";
    text += "#device " + part.name() + "\n";
    text += "\n#define FALSE 0\n#define TRUE  1\n";
    text += "\n//////// Pins: the bit address of each pin (port address * 8 + bit)\n";
    for (const char* p = part.isPic18() ? kPortLetters : kSmallCorePortLetters; *p; ++p) {
        uint8_t mask = part.portMask(*p);
        for (int bit = 0; bit < 8; ++bit) {
            if (!(mask & (1 << bit))) continue;
            char line[64];
            std::snprintf(line, sizeof line, "#define PIN_%c%d  %u\n", *p, bit, portAddress(part, *p) * 8 + bit);
            text += line;
        }
    }
    if (part.family() == FamilyPic18 || part.family() == Family14Bit) text += interruptConstants(part);
    if (part.family() == Family12Bit) text += optionTimerConstants(true);
    if (part.isPic18()) {
        text += pic18TimerConstants(part);
        text += pic18AnalogConstants(part);
        text += serialPortConstants(part) + oscillatorConstants(part);
    } else if (part.family() == Family14Bit) {
        text += pic14TimerConstants(part);
        text += adcConstants(part);
        text += pic14PeripheralConstants(part);
        text += oscillatorConstants(part);
    }
    return text;
}

int writePartHeaders(const DeviceFileImage& image, const fs::path& folder) {
    fs::create_directories(folder);
    std::string ignored;
    int written = 0;
    for (size_t k = image.ReadKeywordList(ignored); k < image.recordCount(); ++k) {
        DEVICE_RECORD part(image.readRecord(k));
        if (part.nameBeginsWithAt() || !part.nameIsValid()) continue;
        DEVICE_FAMILY family = part.family();
        if (family != Family12Bit && family != Family14Bit && family != FamilyPic18) continue;
        std::string error;
        if (!writeFileAtomically((folder / partHeaderName(part)).string(), partHeaderText(part), &error))
            throw DeviceDatabaseError(error);
        ++written;
    }
    return written;
}

}  // namespace zul::devices
