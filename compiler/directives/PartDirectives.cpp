// The part and hardware directives: #device, #fuses, #id, #use and #task.
//
// In: the rest of the directive line, macros replaced. Out: the part selected and its options set
// (through the part model), the fuse and ID words set, the built-in library configured; or errors
// 18 (device locked, or a second part), 19 (unknown part, or a part of another build's family with
// "  -- Try " and the product that compiles it), 113 (an option before the part), 91 (an option
// nobody knows), warning 146 (a debugger option for a part without debugger support), 97 and 43 from
// the fuse and ID lists, 40 (#task without "("), and the library's own codes.
#include "BuiltinLibrary.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "Preprocessor.h"
#include "ProgramMemory.h"
#include "Scanner.h"
#include "SelectedPart.h"

#include "AsciiCase.h"

#include <sstream>

namespace zul::compiler {

void Directives::HandleDeviceDirective() {
    std::string text = ReadDirectiveText(true);
    if (tables_.part.IsDeviceLocked()) {
        reportDirective(code::CannotChangeDevice);
    } else {
        text += debuggerSuffix_;
        debuggerSuffix_.clear();
        std::istringstream words(zul::UpperCaseAscii(text));
        std::string word;
        // A part name that is not known ends the line: the error is fatal, and what follows it is
        // not looked up again word by word.
        while (words >> word) {
            if (word.find('=') != std::string::npos)
                applyDeviceOption(word);
            else if (!applyDeviceName(word))
                break;
        }
        tables_.scanner.SetLookAhead(token::Nothing);
    }
    applyForcedFuses();
}

void Directives::applyDeviceOption(const std::string& word) {
    SelectedPart& part = tables_.part;
    if (!part.IsDeviceSelected()) return reportDirective(code::DeviceRequired);
    if ((word == "ICD=TRUE" || word == "ICD=1") && !part.PartHasIcd()) return reportDirective(code::NoIcdCapability);
    bool accepted = false;
    try {
        accepted = part.ParseDeviceOptions(word);
    } catch (const Ecerror& error) {
        // A debugger option whose debugger record is missing from the database.
        tables_.diagnostics.SetErrorContext(error.what());
        return reportDirective(error.code());
    }
    if (!accepted) return reportDirective(code::ExtraCharacters);
    // The program-memory images follow the options (the debugger option can shorten the memory).
    if (tables_.diagnostics.GetDiagnosticCount(1) == 0) tables_.programMemory.InitCodeImages();
}

bool Directives::applyDeviceName(const std::string& word) {
    Diagnostics& diagnostics = tables_.diagnostics;
    SelectedPart& part = tables_.part;
    if (part.IsDeviceSelected()) {
        reportDirective(code::CannotChangeDevice);
        return true;
    }
    if (!part.SelectDevice(word)) {
        diagnostics.SetErrorContext("\"" + word + "\"");
        reportDirective(code::UnknownDeviceType);
        return false;
    }
    if (part.CoreType() != part.CompilerFamily()) {
        // The IDE reads this hint to switch compilers.
        diagnostics.SetErrorContext("  -- Try " + FamilyProductName(part.CoreType()));
        reportDirective(code::UnknownDeviceType);
        return false;
    }
    if (diagnostics.GetDiagnosticCount(1) != 0) return true;
    tables_.programMemory.InitCodeImages();
    tables_.configurationWords.InitFuseWords();
    tables_.builtins.RegisterBuiltins(tables_.scanner.CurrentLineIndex());
    tables_.preprocessor.SetDeviceText(std::to_string(part.DeviceNumber()));
    return true;
}

// In debugger mode the debugger's forced fuses are applied as a #fuses list.
void Directives::applyForcedFuses() {
    const SelectedPart& part = tables_.part;
    if (!part.IcdMode()) return;
    std::string forced = part.IcdForcedFusesText();
    if (!forced.empty() && forced.front() == ',') forced.erase(0, 1);
    uint8_t status = code::NoErrors;
    tables_.configurationWords.ParseFusesDirective(forced, status);
    if (status != code::NoErrors) reportDirective(status);
}

void Directives::HandleFusesDirective() {
    const SelectedPart& part = tables_.part;
    std::string text = ReadDirectiveText(true);
    if (part.IcdMode()) text += part.IcdForcedFusesText();
    uint8_t status = code::NoErrors;
    tables_.configurationWords.ParseFusesDirective(text, status);
    if (status != code::NoErrors) reportDirective(status);
}

void Directives::HandleIdDirective() {
    uint8_t status = code::NoErrors;
    tables_.configurationWords.ParseIdDirective(ReadDirectiveText(true), status);
    if (status != code::NoErrors) reportDirective(status);
}

static std::string withoutBlanks(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ' ' && c != '\t') result += c;
    return result;
}

// A library call: an Ecerror gives its code, with its message as the error name; any other failure
// is internal error 36 with the context.
void Directives::callLibrary(const std::function<void()>& call, const char* context) {
    Diagnostics& diagnostics = tables_.diagnostics;
    uint8_t status = code::NoErrors;
    try {
        call();
    } catch (const Ecerror& error) {
        status = error.code();
        diagnostics.SetErrorName(error.what());
    } catch (const std::exception&) {
        status = code::InternalError;
        diagnostics.SetErrorContext(context);
    }
    if (status != code::NoErrors) reportDirective(status);
}

void Directives::HandleUseDirective() {
    tables_.part.LockDevice();
    const std::string text = withoutBlanks(ReadDirectiveText(true));
    const uint16_t line = tables_.scanner.CurrentLineIndex();
    callLibrary([&] { tables_.builtins.ParseUseDirective(text, line); }, "PPUSE");
}

void Directives::HandleTaskDirective() {
    tables_.part.LockDevice();
    const std::string text = withoutBlanks(ReadDirectiveText(true));
    if (text.empty() || text.front() != '(') return reportDirective(code::ExpectingOpenParen);
    callLibrary([&] { tables_.builtins.ParseTaskDirective(text.substr(1)); }, "PPTASK");
}

}  // namespace zul::compiler
