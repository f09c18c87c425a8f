// The directive dispatcher and the directive-line reader.
//
// In: the characters after a "#" that the scanner met. Out: the directive carried out at once
// (#include, #device, #line so far), or a token that the top-level parser handles (#rom, #org, #bit,
// #inline ...). A directive whose handler is not built yet is reported as internal error 36 naming
// the directive, never skipped in silence.
#pragma once

#include <string>

namespace zul::compiler {

class CompileSession;

class Directives {
public:
    explicit Directives(CompileSession& session);

    // Compile set-up. The debugger suffix (" ICD=1" or empty) is added to the first #device line.
    void Reset(const std::string& debuggerSuffix);

    // Called by the scanner after "#". True when the look-ahead token is one the parser handles.
    bool ParseDirective();

    // The rest of a directive line, up to (not including) the line end or the end of input. Comments
    // are skipped, a backslash before the line end continues the line, trailing blanks are removed.
    // With the replace flag macros in the text are expanded.
    std::string ReadDirectiveText(bool replaceMacros);

private:
    void dispatch(const std::string& name);
    void HandleDeviceDirective();
    void applyDeviceOption(const std::string& word);
    void applyDeviceName(const std::string& word);
    void notBuiltYet(const std::string& name);

    CompileSession& session_;
    std::string debuggerSuffix_;
};

}  // namespace zul::compiler
