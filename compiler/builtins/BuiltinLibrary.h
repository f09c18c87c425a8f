// The built-in function library as the directives see it: #use and #task hand their text here, and
// #device registers the selected part's built-in functions.
//
// In: the #use text with every blank and tab removed ("delay(clock=20000000)"), the #task text after
// its "(", and the line index of the directive. Out: the library configured, or an Ecerror with an
// error-table code and a message, which the directive reports with the message as the error name.
//
// The libraries themselves (delays, RS-232, I2C, the I/O modes, the real-time kernel, dynamic memory)
// are not in this build yet: each of them answers with internal error 36 naming itself, so that no
// directive is ever taken as done when nothing was configured. A name that is no library is error 88.
#pragma once

#include <cstdint>
#include <string>

namespace zul::compiler {

class BuiltinLibrary {
public:
    // After each part selection: empties the built-in function table and every #use state, then
    // registers the part's built-in functions (none in this build yet).
    void RegisterBuiltins(uint16_t lineIndex);
    void ParseUseDirective(const std::string& text, uint16_t lineIndex);
    // Empty text: forgets the #use rtos state (compile set-up).
    void ParseUseRtos(const std::string& text);
    void ParseTaskDirective(const std::string& text);
    // The function (its user-name number) of real-time task n, counted from 1; 0 while the kernel
    // has no tasks, which is always so until the kernel is built.
    uint16_t GetTaskFunctionId(uint16_t n) const { return 0; }
};

}  // namespace zul::compiler
