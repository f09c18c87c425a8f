// #device: selects the part and sets its options.
//
// In: the rest of the #device line. Out: the selected part, or errors 18 (device locked or a second
// part), 19 (unknown part, or a part of another build's family with the "-- Try" hint), 113 (an
// option before the part), 91 (an option word that names no option), warning 146 (a debugger option
// for a part without debugger support).
#include "frontend/CompileSession.h"
#include "frontend/Diagnostics.h"
#include "frontend/Directives.h"
#include "frontend/ErrorTable.h"
#include "frontend/Scanner.h"
#include "frontend/SelectedPart.h"

#include "AsciiCase.h"

#include <sstream>

namespace zul::compiler {

void Directives::HandleDeviceDirective()
{
    std::string text = ReadDirectiveText(true);
    session_.scanner().SetLookAhead(token::Nothing);
    if (session_.part().IsDeviceLocked()) {
        session_.diagnostics().ReportError(code::CannotChangeDevice, report::AtScannedToken);
        return;
    }
    text += debuggerSuffix_;
    debuggerSuffix_.clear();
    std::istringstream words(zul::UpperCaseAscii(text));
    std::string word;
    while (words >> word) {
        if (word.find('=') != std::string::npos)
            applyDeviceOption(word);
        else
            applyDeviceName(word);
    }
}

void Directives::applyDeviceOption(const std::string& word)
{
    Diagnostics& diagnostics = session_.diagnostics();
    const SelectedPart& part = session_.part();
    if (!part.IsDeviceSelected()) {
        diagnostics.ReportError(code::DeviceRequired, report::AtScannedToken);
        return;
    }
    if ((word == "ICD=TRUE" || word == "ICD=1") && !part.PartHasIcd()) {
        diagnostics.ReportError(code::NoIcdCapability, report::AtScannedToken);
        return;
    }
    if (!session_.part().ParseDeviceOptions(word))
        diagnostics.ReportError(code::ExtraCharacters, report::AtScannedToken);
}

void Directives::applyDeviceName(const std::string& word)
{
    Diagnostics& diagnostics = session_.diagnostics();
    SelectedPart& part = session_.part();
    if (part.IsDeviceSelected()) {
        diagnostics.ReportError(code::CannotChangeDevice, report::AtScannedToken);
        return;
    }
    if (!part.SelectDevice(word)) {
        diagnostics.SetErrorContext("\"" + word + "\"");
        diagnostics.ReportError(code::UnknownDeviceType, report::AtScannedToken);
        return;
    }
    if (part.CoreType() != part.CompilerFamily()) {
        diagnostics.SetErrorContext("  -- Try " + FamilyProductName(part.CoreType()));
        diagnostics.ReportError(code::UnknownDeviceType, report::AtScannedToken);
    }
}

}  // namespace zul::compiler
