/*
 * Keeps registry-style values as entries of one settings section, with the whole registry path as
 * the entry name. Reading and writing build that name through the same function, so a value is
 * found again under the name it was stored with.
 */
#include "Registry.h"

namespace zul {

namespace {
const char kSection[] = "Registry";
const char kMachine[] = "HKEY_LOCAL_MACHINE";
const char kOwnKey[] = "Software\\ZUL, Inc\\QEV";
}  // namespace

std::string RegistryEntryName(const std::string& root, const std::string& keyPath, const std::string& valueName) {
    // The parts are joined as given: a key path ending in "\" yields a doubled one and so a
    // different entry.
    return root + "\\" + keyPath + "\\" + valueName;
}

std::string ReadRegistryString(const IniFile& settings, const std::string& root, const std::string& keyPath,
                               const std::string& valueName) {
    return settings.readString(kSection, RegistryEntryName(root, keyPath, valueName));
}

void WriteRegistryString(IniFile& settings, const std::string& root, const std::string& keyPath,
                         const std::string& valueName, const std::string& value) {
    settings.writeString(kSection, RegistryEntryName(root, keyPath, valueName), value);
}

std::string ReadMplabProgram(const IniFile& settings) {
    return ReadRegistryString(settings, kMachine, kOwnKey, "MPLAB");
}

void WriteMplabProgram(IniFile& settings, const std::string& program) {
    WriteRegistryString(settings, kMachine, kOwnKey, "MPLAB", program);
}

}  // namespace zul
