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
        unsigned value = ((entry.enableBit / 8) & 0xFFu) << 8 | 1u << (entry.enableBit % 8);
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
// T3CON, T4CON and CCPxCON as the data sheets give them. T0CON's TMR0ON (bit 7) is held inverted, so
// that a setting runs the timer unless RTCC_OFF is given; the 16-bit timers run in 16-bit read/write
// mode (RD16), which GET_TIMERx and SET_TIMERx rely on (low byte read first, high byte written first).
std::string pic18TimerConstants(const DEVICE_RECORD& part) {
    std::string text = defines("Timer 0: SETUP_TIMER_0 (T0CON) and SETUP_COUNTERS",
                               {{"RTCC_INTERNAL", 0x00}, {"RTCC_EXT_L_TO_H", 0x20}, {"RTCC_EXT_H_TO_L", 0x30},
                                {"RTCC_DIV_1", 0x08}, {"RTCC_DIV_2", 0x00}, {"RTCC_DIV_4", 0x01}, {"RTCC_DIV_8", 0x02},
                                {"RTCC_DIV_16", 0x03}, {"RTCC_DIV_32", 0x04}, {"RTCC_DIV_64", 0x05},
                                {"RTCC_DIV_128", 0x06}, {"RTCC_DIV_256", 0x07}, {"RTCC_OFF", 0x80},
                                {"RTCC_8_BIT", 0x40}});
    text += defines("Watchdog: SETUP_WDT (WDTCON.SWDTEN)", {{"WDT_ON", 1}, {"WDT_OFF", 0}});
    if (part.get(device_field::HAS_TIMER1) != 0)
        text += defines("Timer 1: SETUP_TIMER_1 (T1CON)",
                        {{"T1_DISABLED", 0x00}, {"T1_INTERNAL", 0x81}, {"T1_EXTERNAL", 0x87},
                         {"T1_EXTERNAL_SYNC", 0x83}, {"T1_CLK_OUT", 0x08}, {"T1_DIV_BY_1", 0x00},
                         {"T1_DIV_BY_2", 0x10}, {"T1_DIV_BY_4", 0x20}, {"T1_DIV_BY_8", 0x30}});
    if (part.get(device_field::HAS_TIMER2) != 0)
        text += defines("Timer 2: SETUP_TIMER_2 (T2CON)",
                        {{"T2_DISABLED", 0x00}, {"T2_DIV_BY_1", 0x04}, {"T2_DIV_BY_4", 0x05}, {"T2_DIV_BY_16", 0x06}});
    if (part.get(device_field::HAS_TIMER3) != 0)
        text += defines("Timer 3: SETUP_TIMER_3 (T3CON)",
                        {{"T3_DISABLED", 0x00}, {"T3_INTERNAL", 0x81}, {"T3_EXTERNAL", 0x87},
                         {"T3_EXTERNAL_SYNC", 0x83}, {"T3_DIV_BY_1", 0x00}, {"T3_DIV_BY_2", 0x10},
                         {"T3_DIV_BY_4", 0x20}, {"T3_DIV_BY_8", 0x30}});
    if (part.get(device_field::HAS_TIMER4) != 0)
        text += defines("Timer 4: SETUP_TIMER_4 (T4CON)",
                        {{"T4_DISABLED", 0x00}, {"T4_DIV_BY_1", 0x04}, {"T4_DIV_BY_4", 0x05}, {"T4_DIV_BY_16", 0x06}});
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

}  // namespace

std::string partHeaderName(const DEVICE_RECORD& part) {
    std::string name = part.name();
    if (name.size() > 3 && name.compare(0, 3, "PIC") == 0) name = name.substr(3);
    return name + ".h";
}

std::string partHeaderText(const DEVICE_RECORD& part) {
    std::string text = "//////// Header for the " + part.name() + " ////////\n";
    text += "#device " + part.name() + "\n";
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
    if (part.isPic18()) text += pic18TimerConstants(part);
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
