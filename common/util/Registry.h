// Registry values, kept in the [Registry] section of qev.ini.
//
// In: a root ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"), a key path with "\" between its parts and a
// value name. Out: the entry "<root>\<key path>\<value name>" of the [Registry] section, read from or
// written to a settings file.
#pragma once

#include "IniFile.h"

#include <string>

namespace zul {

std::string RegistryEntryName(const std::string& root, const std::string& keyPath, const std::string& valueName);
std::string ReadRegistryString(const IniFile& settings, const std::string& root, const std::string& keyPath,
                               const std::string& valueName);
void WriteRegistryString(IniFile& settings, const std::string& root, const std::string& keyPath,
                         const std::string& valueName, const std::string& value);

// The MPLAB program `zulc +SETUP` found, which the IDE's MPLAB tool reads; empty before any set-up.
std::string ReadMplabProgram(const IniFile& settings);
void WriteMplabProgram(IniFile& settings, const std::string& program);

}  // namespace zul
