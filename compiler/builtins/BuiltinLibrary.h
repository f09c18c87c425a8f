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

#include "ExprRecord.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

// Generates a built-in's items from its argument operands; the result is left as the top item.
using BuiltinHandler = std::function<void(EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                                          uint16_t extra, uint8_t& status)>;

// Argument-count bytes of a built-in: below 16 the exact count; 16 and above the most arguments in
// the high nibble and the least in the low one, or one of these special forms.
namespace builtin_count {
inline constexpr uint8_t StructMember = 250;     // a struct type and a member name
inline constexpr uint8_t Label = 251;            // a label or a constant table
inline constexpr uint8_t LastIsExpression = 252; // one argument, then one taken as a whole expression
inline constexpr uint8_t Variable = 254;         // any number
inline constexpr uint8_t ShiftForm = 255;        // two arguments, then one taken as a whole expression
}  // namespace builtin_count

// A built-in function of the selected part.
struct BuiltinEntry {
    uint16_t name = 0;          // user-name number
    uint8_t countByte = 0;
    std::string letters;        // one type letter per argument; L: read through a pointer
    uint16_t extra = 0;         // the handler's extra word
    BuiltinHandler handler;
};

class BuiltinLibrary {
public:
    // After each part selection: empties the built-in function table and every #use state, then
    // registers the part's built-in functions (none in this build yet).
    void RegisterBuiltins(uint16_t lineIndex);
    // Adds a built-in function to the table of the selected part.
    void RegisterBuiltin(BuiltinEntry entry);
    bool IsBuiltinId(uint16_t name) const { return find(name) != nullptr; }
    // The argument-count byte and the type letters of a built-in; status 9 for another name.
    uint8_t GetBuiltinTypeLetters(uint16_t name, std::string& letters, uint8_t& status) const;
    // Runs the built-in's handler on the arguments. The handler's exceptions pass through: the caller
    // reports them.
    void CallBuiltin(EXPR_RECORD& record, uint16_t name, std::span<const OPERAND_RECORD> arguments,
                     uint8_t& status) const;
    void ParseUseDirective(const std::string& text, uint16_t lineIndex);
    // Empty text: forgets the #use rtos state (compile set-up).
    void ParseUseRtos(const std::string& text);
    void ParseTaskDirective(const std::string& text);
    // The function (its user-name number) of real-time task n, counted from 1; 0 while the kernel
    // has no tasks, which is always so until the kernel is built.
    uint16_t GetTaskFunctionId(uint16_t n) const { return 0; }
    // A #task waiting for its function takes the function whose body starts (0: the body ended). No
    // task ever waits until the kernel is built.
    void AttachTaskFunction(uint16_t name) {}
    // The stream the debugger talks through: the code address + 1 of its put routine, then of its get
    // routine, 32 bits each, low byte first; both 0 without such a stream, which is always so until
    // the RS-232 library is built.
    std::string GetDebugStreamAddresses() const { return std::string(8, '\0'); }

private:
    const BuiltinEntry* find(uint16_t name) const;

    std::vector<BuiltinEntry> builtins_;
};

}  // namespace zul::compiler
