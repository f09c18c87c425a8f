// Part headers: the #device line and the pin constants of each part.
#include "PartHeaders.h"

#include "IniFile.h"
#include "InterruptLists.h"

#include <cstdio>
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
