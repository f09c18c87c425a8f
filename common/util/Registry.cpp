#include "Registry.h"

namespace zul {

namespace {
const char kSection[] = "Registry";
}

std::string RegistryEntryName(const std::string& root, const std::string& keyPath, const std::string& valueName) {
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

}  // namespace zul
