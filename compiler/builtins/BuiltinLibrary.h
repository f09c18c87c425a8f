// The built-in function library as the front end sees it: #device registers the selected part's
// built-in functions, #use and #task hand their text here, and a call of a built-in reaches its
// generator through CallBuiltin.
//
// In: the #use text with every blank and tab removed ("fast_io(B)"), the #task text after its "(",
// the line index of the directive; for a call, the built-in's name number and its argument operands.
// Out: the library configured, or the call's items appended to the caller's expression record. A
// directive's problem is an Ecerror with an error-table code and a message; a call's problem comes
// back as the status, its text as the report's context.
//
// #use dynamic_memory without the compile's dynamic-memory handler answers internal error 36 naming
// itself, so that no directive is ever taken as done when nothing was configured. A name that is
// no library is error 88.
#pragma once

#include "BuiltinSet.h"
#include "BuiltinTables.h"
#include "Delays.h"
#include "ExprRecord.h"
#include "I2cBus.h"
#include "PortDirections.h"
#include "RtosKernel.h"
#include "SerialStreams.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

// A BuiltinHandler (BuiltinSet.h) generates a built-in's items from its argument operands and leaves
// its value as the top item; problems are raised as Ecerror. extra is the entry's extra word.

// Argument-count bytes of a built-in: below 16 the exact count; 16 and above the most arguments in
// the high nibble and the least in the low one, or one of these special forms.
namespace builtin_count {
inline constexpr uint8_t StructMember = 250;      // a struct type and a member name
inline constexpr uint8_t Label = 251;             // a label or a constant table
inline constexpr uint8_t LastIsExpression = 252;  // one argument, then one taken as a whole expression
inline constexpr uint8_t Variable = 254;          // any number
inline constexpr uint8_t ShiftForm = 255;         // two arguments, then one taken as a whole expression
}  // namespace builtin_count

// The entries the table holds; registering one more is error 99.
inline constexpr size_t kBuiltinTableSize = 255;

// A built-in function of the selected part.
struct BuiltinEntry {
    uint16_t name = 0;  // user-name number
    uint8_t countByte = 0;
    std::string letters;  // one type letter per argument (at most 3); L: an assignable location,
                          // F: a function name (handed over as the function)
    uint16_t extra = 0;   // the handler's extra word
    BuiltinHandler handler = nullptr;
};

class BuiltinLibrary {
public:
    // The library over the compile's tables (their library left unset: the library's own copy
    // names the library).
    explicit BuiltinLibrary(const BuiltinTables& tables)
        : tables_(tables),
          ports_(tables_.target, tables_.part, tables_.identifiers),
          serial_(tables_),
          i2c_(tables_),
          rtos_(tables_) {
        tables_.library = this;
    }
    BuiltinLibrary(const BuiltinLibrary&) = delete;
    BuiltinLibrary& operator=(const BuiltinLibrary&) = delete;

    // The tables the generators are handed.
    const BuiltinTables& tables() const { return tables_; }

    // After each part selection: empties the built-in function table and every #use state, then
    // registers the part's built-in functions and appends the start-up settings they need.
    void RegisterBuiltins(uint16_t lineIndex);
    // Appends an entry (the name lower-cased); Ecerror 99 once the table is full.
    void AddBuiltinEx(BuiltinHandler handler, const std::string& name, uint8_t countByte, uint16_t extra,
                      const std::string& letters);
    void AddBuiltin(BuiltinHandler handler, const std::string& name, uint8_t countByte, const std::string& letters) {
        AddBuiltinEx(handler, name, countByte, 0, letters);
    }
    // Adds an entry whose name is already a user name (tests' own built-ins).
    void RegisterBuiltin(BuiltinEntry entry);
    bool IsBuiltinId(uint16_t name) const { return find(name) != nullptr; }
    bool IsBuiltinHandlerRegistered(BuiltinHandler handler) const;
    // The handler the selected part's table holds for a built-in (lower-case name); null when the
    // name is not registered or has no generator in this build.
    BuiltinHandler HandlerNamed(const std::string& name) const;
    const std::vector<BuiltinEntry>& entries() const { return builtins_; }
    // The argument-count byte and the type letters of a built-in; status 9 for another name.
    uint8_t GetBuiltinTypeLetters(uint16_t name, std::string& letters, uint8_t& status) const;
    // Runs the built-in's handler on the arguments. An Ecerror becomes the status and its text the
    // report's context; any other exception status 36 with "Built in call fail, " and the name.
    void CallBuiltin(EXPR_RECORD& record, uint16_t name, std::span<const OPERAND_RECORD> arguments, uint8_t& status);
    // The items the start of the program runs for the selected part's built-ins (comparators off).
    EXPR_RECORD StartupSettings() const;
    // Appends register := value to the start-up settings.
    void AppendStartupAssign(uint16_t address, int32_t value);
    // The line index of the #device line that registered the built-ins.
    uint16_t RegistrationLine() const { return registrationLine_; }

    void ParseUseDirective(const std::string& text, uint16_t lineIndex);
    // What #use dynamic_memory does: the start-up code's declaration of the dynamic-memory head
    // (set by the start-up code at each compile's set-up).
    void SetDynamicMemoryHandler(std::function<void()> handler) { dynamicMemory_ = std::move(handler); }
    // Empty text: forgets the #use rtos state (compile set-up).
    void ParseUseRtos(const std::string& text) { rtos_.ParseUseRtos(text); }
    void ParseTaskDirective(const std::string& text) { rtos_.ParseTaskDirective(text); }
    // The function (its user-name number) of real-time task n, counted from 1; 0 for none.
    uint16_t GetTaskFunctionId(uint16_t n) const { return rtos_.TaskFunction(n); }
    // A #task waiting for its function takes the function whose body starts (0: the body ended).
    void AttachTaskFunction(uint16_t name) { rtos_.AttachTaskFunction(name); }
    // The "Task Schedule:" section of the .sym file (nothing without #use rtos).
    void WriteTaskSchedule(std::ostream& out) const { rtos_.WriteTaskSchedule(out); }
    RtosKernel& rtos() { return rtos_; }
    // The stream the debugger talks through (a DEBUGGER stream): the code address + 1 of its put
    // routine, then of its get routine, 32 bits each, low byte first; both 0 without such a stream,
    // and an address 0 for a routine that was not placed.
    std::string GetDebugStreamAddresses() const;

    // The #use rs232 streams.
    int32_t StreamCount() const { return serial_.count(); }
    SerialStreams& serial() { return serial_; }
    const SerialStreams& serial() const { return serial_; }
    // The put routine of the stream (0: none, or no such stream).
    uint16_t StreamPutRoutine(uint8_t stream) const {
        return stream >= 1 && stream <= serial_.count() ? serial_.stream(stream).putRoutine : 0;
    }
    uint16_t StdoutPutRoutine() const { return StreamPutRoutine(serial_.stdoutStream()); }

    // The #use i2c bus in force.
    I2cBus& i2c() { return i2c_; }
    const I2cBus& i2c() const { return i2c_; }

    // Each port's I/O mode and the direction emitters.
    PortDirections& ports() { return ports_; }
    // The #use delay clock and routines in force.
    DelaySettings& delays() { return delays_; }

    // A routine of the program keeps an address in the second pointer register (FSR1) across its
    // calls of the output routine (printf's %f and %e): no procedure may use FSR1 on its own.
    void NoteSecondPointerKeptAcrossCalls() { secondPointerKept_ = true; }
    bool SecondPointerKeptAcrossCalls() const { return secondPointerKept_; }

private:
    const BuiltinEntry* find(uint16_t name) const;
    void registerPartBuiltins();
    void emitStartupSettings();

    BuiltinTables tables_;
    std::vector<BuiltinEntry> builtins_;
    uint16_t registrationLine_ = 0;
    std::function<void()> dynamicMemory_;
    EXPR_RECORD startupSettings_;
    PortDirections ports_;
    SerialStreams serial_;
    I2cBus i2c_;
    DelaySettings delays_;
    RtosKernel rtos_;
    bool secondPointerKept_ = false;
};

}  // namespace zul::compiler
