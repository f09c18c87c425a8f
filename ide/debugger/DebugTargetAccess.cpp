/*
 * Passes the debug windows' requests on to the controller, the driver or the watch library. Each
 * call fetches the proxy it needs afresh from the controller, so a controller that is replaced or
 * set to null takes effect at the next call. Without one, state reads as 0, commands do nothing
 * and the queries that can fail answer false.
 */
#include "DebugTargetAccess.h"

#include "DebugController.h"

#include <algorithm>
#include <vector>

namespace zul {

namespace {
// A driver call that fails without leaving a text still gives a non-empty message, a single space.
std::string TextOf(const uint8_t* err) {
    const std::string text = ShortToString(err);
    return text.empty() ? std::string(" ") : text;
}
}  // namespace

int ControllerTargetAccess::State() { return controller_ ? controller_->State() : 0; }

void ControllerTargetAccess::SetState(int state) {
    if (controller_) controller_->SetState(state);
}

void ControllerTargetAccess::ShowError(const std::string& text) {
    if (controller_) controller_->ShowError(text);
}

// clang-format off
#define ZUL_DRIVER_CALL(call)                                            \
    TDbgProxy* driver = controller_ ? controller_->GetDriverProxy() : nullptr; \
    if (!driver) {                                                       \
        error = "The debugger is not connected.";                        \
        return false;                                                    \
    }                                                                    \
    uint8_t err[256] = {};                                               \
    if (call) return true;                                               \
    error = TextOf(err);                                                 \
    return false;
// clang-format on

bool ControllerTargetAccess::ValidRam(uint16_t start, uint16_t count, uint8_t* flags, std::string& error) {
    // The macro is the whole body: it declares `driver` and `err`, which the argument names, and
    // evaluates that argument only once the driver is known to exist. On failure the text left in
    // `err` becomes `error`; on success `error` is left as it was.
    ZUL_DRIVER_CALL(driver->ValidRam(start, count, flags, err))
}

bool ControllerTargetAccess::ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) {
    ZUL_DRIVER_CALL(driver->ReadRam(start, count, bytes, err))
}

bool ControllerTargetAccess::WriteRam(uint16_t address, uint8_t value, std::string& error) {
    // The parameter's own copy serves as the one-byte buffer, hence the count of 1.
    ZUL_DRIVER_CALL(driver->WriteRam(address, 1, &value, err))
}

bool ControllerTargetAccess::ReadEeprom(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) {
    ZUL_DRIVER_CALL(driver->ReadEeprom(1, start, count, bytes, err))
}

bool ControllerTargetAccess::WriteEeprom(uint16_t address, uint8_t value, std::string& error) {
    ZUL_DRIVER_CALL(driver->WriteEeprom(1, address, 1, &value, err))
}

bool ControllerTargetAccess::ReadStack(int16_t& depth, uint32_t* returns, std::string& error) {
    ZUL_DRIVER_CALL(driver->ReadStack(depth, returns, err))
}

#undef ZUL_DRIVER_CALL

void ControllerTargetAccess::CallReturns(std::vector<uint32_t>& returns, std::string& note) {
    // Cleared first, so that without a controller the note is empty and `returns` stays as the
    // caller passed it.
    note.clear();
    if (controller_) controller_->CallReturns(returns, note);
}

bool ControllerTargetAccess::InterpretStack(uint8_t depth, const uint32_t* returns, std::string& text,
                                            ZULWATCH_READ_RAM read, void* object) {
    TWatchProxy* watch = controller_ ? controller_->GetWatchProxy() : nullptr;
    if (!watch) return false;
    // The buffer size matches the 4097 passed to the library. The last byte is forced to zero
    // after the call, so the conversion to a string ends inside the buffer even if the library
    // filled all of it.
    std::vector<char> buffer(4097, 0);
    const uint16_t answer = watch->Entries().ZULWATCH_INTERPRET_STACK2(static_cast<uint32_t>(controller_->PC()), depth,
                                                                       returns, buffer.data(), 4097, read, object);
    buffer.back() = 0;
    // Assigned whatever the answer was, so callers must go by the return value and not by whether
    // `text` is filled.
    text = buffer.data();
    return answer == 1;
}

bool ControllerTargetAccess::FunctionAddress(const std::string& name, uint32_t& address) {
    TWatchProxy* watch = controller_ ? controller_->GetWatchProxy() : nullptr;
    if (!watch) return false;
    // Preset to a value that counts as "no address": an answer of 1 that leaves it in place is
    // still reported as not found.
    address = 0xFFFFFFFF;
    return watch->Entries().ZULWATCH_GET_FUNCTION_ADDR(name.c_str(), &address) == 1 && address != 0xFFFFFFFF;
}

bool ControllerTargetAccess::FindLine(uint32_t address, int& file, int& line, int& listLine) {
    TWatchProxy* watch = controller_ ? controller_->GetWatchProxy() : nullptr;
    if (!watch) return false;
    // The library writes 16-bit values, so locals receive them; the caller's ints change only on
    // success and keep their old values after a failure.
    uint16_t f = 0, l = 0, ll = 0;
    uint8_t unused = 0;
    if (watch->Entries().ZULWATCH_FIND_LINE(3, &f, &l, &ll, &address, &unused) != 1) return false;
    file = f;
    line = l;
    listLine = ll;
    return true;
}

void ControllerTargetAccess::ShowSourcePosition(int file, int line, int listLine) {
    if (controller_) controller_->ShowSourcePosition(file, line, listLine);
}

}  // namespace zul
