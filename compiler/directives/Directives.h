// The directive dispatcher, the directive-line reader and the directives that change compile
// settings.
//
// In: the characters after a "#" that the scanner met. Out: the directive carried out at once —
// preprocessor directives, #include, the part and hardware directives (#device, #fuses, #id, #use,
// #task), #hexcomment and #serialize, the linking directives (#import, #export, #build) and the
// compile-control directives (#case, #opt, #list, #nolist, #zero_ram, #error, #ignore_warnings,
// #type, #priority, #line) — or a token that the top-level parser handles (#rom, #org, #bit,
// #int_xxx, #asm ...). Every directive that is carried out at once reads its whole line, so nothing
// of it reaches the parser.
#pragma once

#include "BuildControl.h"
#include "DirectiveHandler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul::compiler {

class BuiltinLibrary;
class ConfigurationWords;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ObjectImport;
class Preprocessor;
class ProgramMemory;
class Scanner;
class SelectedPart;
class SourceReader;
class Target;
class UserNames;

// The tables the directives read and change.
struct DirectiveTables {
    const Target& target;
    Diagnostics& diagnostics;
    SourceReader& reader;
    Scanner& scanner;
    Preprocessor& preprocessor;
    UserNames& userNames;
    SelectedPart& part;
    InterruptSources& interrupts;
    ConfigurationWords& configurationWords;
    BuiltinLibrary& builtins;
    ProgramMemory& programMemory;
    IdentifierTable& identifiers;
    BUILD_CONTROL_RECORD& buildControl;
};

class Directives final : public DirectiveHandler {
public:
    explicit Directives(const DirectiveTables& tables) : tables_(tables) {}

    // Compile set-up. The debugger suffix (" ICD=1" or empty) is added to the first #device line;
    // the optimization level is COMPILE's until #opt changes it.
    void Reset(const std::string& debuggerSuffix, uint16_t optimizationLevel);
    // What #import(FILE=..., COFF) hands its object to, made by the compile beside the session;
    // without one, #import is a linker function this compile does not have.
    void setObjectImport(ObjectImport& import) { objectImport_ = &import; }

    bool ParseDirective() override;
    std::string ReadDirectiveText(bool replaceMacros, char stopAt = 0) override;

    // The settings the directives change, read by later stages.
    uint16_t optimizationLevel() const { return optimizationLevel_; }
    // True once #opt set the level in this compile.
    bool optimizationLevelSet() const { return optimizationLevelSet_; }
    bool ZeroRamRequested() const { return zeroRam_; }
    // "&" of anything gives a pointer to a byte, until #type &!=*INT.
    bool addressOfGivesBytePointer() const { return addressOfBytePointer_; }
    // Five bytes: case-sensitive (0 or 1), the data pointer size in bits, the type codes of short,
    // int and long.
    std::string GetTypeSettingsCode() const;
    // The #hexcomment and #serialize entries in directive order, for the HEX file.
    const std::vector<std::string>& hexComments() const { return hexComments_; }

private:
    void dispatch(const std::string& name);
    void reportDirective(uint8_t code);
    void ignoreRestOfLine() { ReadDirectiveText(false); }

    // #include (IncludeDirective.cpp).
    void HandleIncludeDirective();

    // Compile control (CompileControlDirectives.cpp).
    void HandleCaseDirective();
    void HandleOptDirective();
    void HandleListDirective(bool on);
    void HandleErrorDirective();
    void HandleIgnoreWarningsDirective();
    void HandleTypeDirective();
    void HandlePriorityDirective();
    void HandleInterruptDirective(const std::string& name);
    void HandleCdebugDirective(const std::string& name);

    // Part and hardware (PartDirectives.cpp).
    void HandleDeviceDirective();
    void applyDeviceOption(const std::string& word);
    // False when the name is no part this build compiles (error 19 reported).
    bool applyDeviceName(const std::string& word);
    void applyForcedFuses();
    void HandleFusesDirective();
    void HandleIdDirective();
    void HandleUseDirective();
    void HandleTaskDirective();
    void callLibrary(const std::function<void()>& call, const char* context);

    // Serial numbers and HEX comments (SerialDirectives.cpp).
    void HandleHexcommentDirective();
    void HandleSerializeDirective();

    // Linking (LinkingDirectives.cpp).
    void HandleImportDirective();
    void HandleExportDirective();
    void HandleBuildDirective();
    bool readLinkerItems(std::vector<std::string>& items, bool closeParenFirst, bool& closed);

    DirectiveTables tables_;
    ObjectImport* objectImport_ = nullptr;
    std::string debuggerSuffix_;
    uint16_t optimizationLevel_ = 5;
    bool optimizationLevelSet_ = false;
    bool zeroRam_ = false;
    bool addressOfBytePointer_ = true;
    std::vector<std::string> hexComments_;
};

}  // namespace zul::compiler
