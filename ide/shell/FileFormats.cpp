/*
 * Turns the stored compile choices into indexes that fit the combo boxes, and those indexes into
 * the numbers for the compiler and the status window. Load checks each index and then applies the
 * error-option rule, while Save writes the fields as they stand.
 */
#include "FileFormats.h"

#include "IniFile.h"

namespace zul {

namespace {

const char kSection[] = "fileformats";

// The array is passed only so that N can be deduced. The test is made on the long, before the
// narrowing to int, so a huge value cannot wrap into the range. The fallback itself may lie
// outside it, as the -1 in Load does.
template <size_t N>
int indexOr(long value, const std::array<const char*, N>&, int fallback) {
    return value >= 0 && value < long(N) ? int(value) : fallback;
}

}  // namespace

const std::array<const char*, 5> FileFormats::kDebugChoices = {"None", "Standard .COD", "ATD .MAP", "Expanded .COD",
                                                               "COFF"};
const std::array<const char*, 4> FileFormats::kListChoices = {"ZUL", "Microchip", "Old Microchip", "Symbolic"};
const std::array<const char*, 3> FileFormats::kObjectChoices = {"8 Bit HEX", "16 Bit HEX", "Binary"};
const std::array<const char*, 3> FileFormats::kErrorChoices = {"Original", "Standard", "Multi-Lines"};
const std::array<const char*, 9> FileFormats::kNoErrorsChoices = {"No",     "1 Sec",   "2 Secs",  "3 Secs", "4 Secs",
                                                                  "5 Secs", "10 Secs", "15 Secs", "Hold Up"};
const std::array<const char*, 2> FileFormats::kOnErrorChoices = {"No", "As above"};

void FileFormats::Load(const IniFile& s) {
    // A missing "forcecoff" counts as true, and "debug" is then not read at all. Once Save has
    // written false, the stored "debug" counts.
    forceCoffRead = s.readBool(kSection, "forcecoff", true);
    debugFormat =
        forceCoffRead ? kDebugCoff : indexOr(s.readInteger(kSection, "debug", kDebugCoff), kDebugChoices, kDebugCoff);
    errorFormat = indexOr(s.readInteger(kSection, "error", 1), kErrorChoices, 1);
    objectFormat = indexOr(s.readInteger(kSection, "object", 0), kObjectChoices, 0);
    listFormat = indexOr(s.readInteger(kSection, "list", 0), kListChoices, 0);
    keepScratch = s.readBool(kSection, "scratch", false);
    keepSta = s.readBool(kSection, "sta", true);
    keepTre = s.readBool(kSection, "tre", true);
    errorsAll = s.readBool(kSection, "allerrors", false);
    warningsAll = s.readBool(kSection, "allwarnings", false);
    // Must follow the reading of both flags: a file with "error" 2 and neither flag set comes out
    // with both on, and one with "error" 1 loses any flag it had.
    ErrorOptionChange();
    // A missing and an out-of-range value both give -1 and so lead to the older key.
    const int stayUp = indexOr(s.readInteger(kSection, "stayupne", -1), kNoErrorsChoices, -1);
    if (stayUp < 0) {
        // Older settings: "stayup" held the window up, else three seconds.
        noErrors = s.readBool(kSection, "stayup", false) ? 8 : 3;
        onError = 0;
    } else {
        noErrors = stayUp;
        onError = indexOr(s.readInteger(kSection, "stayupoe", 0), kOnErrorChoices, 0);
    }
}

void FileFormats::Save(IniFile& s) const {
    if (forceCoffRead) s.writeBool(kSection, "forcecoff", false);
    s.writeInteger(kSection, "debug", debugFormat);
    s.writeInteger(kSection, "error", errorFormat);
    s.writeInteger(kSection, "object", objectFormat);
    s.writeInteger(kSection, "list", listFormat);
    s.writeBool(kSection, "scratch", keepScratch);
    s.writeBool(kSection, "sta", keepSta);
    s.writeBool(kSection, "tre", keepTre);
    s.writeBool(kSection, "allerrors", errorsAll);
    s.writeBool(kSection, "allwarnings", warningsAll);
    s.writeInteger(kSection, "stayupne", noErrors);
    s.writeInteger(kSection, "stayupoe", onError);
}

void FileFormats::ErrorOptionChange() {
    if (errorFormat == kMultiLines) {
        // Clearing the last checked box therefore turns both on again.
        if (!errorsAll && !warningsAll) errorsAll = warningsAll = true;
    } else {
        errorsAll = warningsAll = false;
    }
}

uint32_t FileFormats::get_error_format() const {
    if (errorFormat != kMultiLines) return uint32_t(errorFormat);
    // Both flags together give 0xC000, warnings alone 0x4000.
    return (errorsAll ? 0x8000u : 0u) + (warningsAll ? 0x4000u : 0u);
}

uint16_t FileFormats::HoldValue() const {
    static constexpr std::array<uint16_t, 9> kHold = {0, 0x1A0, 0x2A0, 0x3A0, 0x4A0, 0x5A0, 0xAA0, 0xFA0, 0x80};
    // Bit 0x40 is clear in each table value, so the addition just sets it: "10 Secs" (index 6)
    // with "As above" is 0xAA0 + 0x40 = 0xAE0. An index out of range holds for three seconds.
    return uint16_t(kHold[size_t(indexOr(noErrors, kNoErrorsChoices, 3))] + (onError == 1 ? 0x40 : 0));
}

}  // namespace zul
