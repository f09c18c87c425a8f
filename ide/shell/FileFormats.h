// The compile settings of the File Formats dialog: which output files are kept, the formats of the
// debug, listing, HEX and error files, and how long the compile status window stays up.
//
// In: the "fileformats" section of qev.ini, and the user's choices. Out: the values the Compile command
// passes to the compiler (the getters), the hold value of the status window, and the keys written
// back. Every index outside its choices reads as the default, so a damaged settings file never passes
// a kind the compiler does not know.
//
// The error-option rule holds after every change: with "Multi-Lines" the two check boxes are enabled
// and at least one of them is checked (both when neither was); with "Original" or "Standard" both are
// unchecked and disabled.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zul {

class IniFile;

class FileFormats {
public:
    // Choices of the combo boxes, by index.
    static const std::array<const char*, 5> kDebugChoices;   // None ... COFF
    static const std::array<const char*, 4> kListChoices;    // ZUL ... Symbolic
    static const std::array<const char*, 3> kObjectChoices;  // 8 Bit HEX, 16 Bit HEX, Binary
    static const std::array<const char*, 3> kErrorChoices;   // Original, Standard, Multi-Lines
    static const std::array<const char*, 9> kNoErrorsChoices;
    static const std::array<const char*, 2> kOnErrorChoices;
    static constexpr int kMultiLines = 2;
    static constexpr int kDebugCoff = 4;

    // Reads "fileformats" (with "forcecoff" and the older "stayup").
    void Load(const IniFile& settings);
    // Writes the keys of OK: "forcecoff" = 0 when it was read as true, then the choices.
    void Save(IniFile& settings) const;

    // The error-option rule; run it after changing errorFormat, errorsAll or warningsAll.
    void ErrorOptionChange();
    bool errorChecksEnabled() const { return errorFormat == kMultiLines; }

    uint32_t get_debug_format() const { return uint32_t(debugFormat); }
    uint32_t get_list_format() const { return uint32_t(listFormat); }
    uint32_t get_object_format() const { return uint32_t(objectFormat); }
    // "Original" 0, "Standard" 1, "Multi-Lines" 0x8000 (all errors) + 0x4000 (warnings).
    uint32_t get_error_format() const;
    static std::string get_object_ext() { return "HEX"; }
    static std::string get_list_ext() { return "LST"; }
    // The hold flags of the status window: 0, 0x1A0 ... 0xFA0 (seconds in the high byte), 0x80 for
    // "Hold Up"; + 0x40 with "As above".
    uint16_t HoldValue() const;

    bool keepScratch = false;
    bool keepTre = true;
    bool keepSta = true;
    int debugFormat = kDebugCoff;
    int listFormat = 0;
    int objectFormat = 0;
    int errorFormat = 1;
    bool errorsAll = false;
    bool warningsAll = false;
    int noErrors = 3;
    int onError = 0;
    bool forceCoffRead = true;  // "forcecoff" as read: OK then writes it false
};

}  // namespace zul
