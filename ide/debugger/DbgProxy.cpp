/*
 * Loads a debugger driver from a shared library, binds its entry points by name and wraps them in
 * methods that use C++ strings and exceptions. Text crosses the border as a length byte followed
 * by up to 255 characters. Most calls run through Counted, which tracks calls in progress and
 * throws once unloading is requested; calls that need the target go through UnitCall, which also
 * recognises a lost link. RequestUnload must have returned true before a proxy in use is
 * destroyed. The download progress state is shared by the whole process.
 */
#include "DbgProxy.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace zul {

namespace {

// Shared by every proxy of the process.
bool g_progressAllowed = false;
// Global because DownloadProgressGate is handed to the driver as a plain function pointer and has
// no parameter that would lead back to a proxy.
HostProgress g_hostProgress;

// The array reference keeps the size in the type, so sizeof gives 256 and not a pointer's size.
// "abc" becomes 3, 'a', 'b', 'c' and then zeros, so no stale stack bytes reach the driver.
void CopyToBuffer(const std::string& text, uint8_t (&buffer)[256]) {
    std::memset(buffer, 0, sizeof buffer);
    StringToShort(text, buffer);
}

// A file name the driver's 255 characters would cut is refused, never handed on cut: the cut name
// may be another file. The reason goes to the error text when there is one.
bool NameFits(const std::string& name, uint8_t* err) {
    // 255 characters still fit behind the length byte; 256 are refused.
    if (name.size() <= 255) return true;
    // The name stands last in the message because StringToShort cuts at 255, so the length and the
    // reason survive and only the end of the name is lost.
    if (err)
        StringToShort("The file name has " + std::to_string(name.size()) +
                          " characters, more than the 255 the ICD driver takes: " + name,
                      err);
    return false;
}

}  // namespace

// Decides by the driver's wording alone whether a failure means the link is gone. The match is
// exact, including case and the prefixes' trailing spaces; a text not listed here is treated as an
// ordinary failure of the one operation.
bool IsLinkFailure(const std::string& driverText) {
    // The driver's link check before an operation, and DBG_RESET's bringing the link back.
    static const char* const kPrefixes[] = {"Communication failed ", "Could not enter debug mode: "};
    // Anywhere in the text, behind the operation's own prefix: the link layer's failures (no
    // acknowledge, no reply), a device or line that is gone, a serial port that takes or purges
    // nothing, and no transport at all.
    static const char* const kParts[] = {"No response from the ICD",
                                         "Did not ack message",
                                         "Check ICD power",
                                         "Connection Lost",
                                         "Could not output to",
                                         "Could not purge buffers",
                                         "No communication has been established"};
    // rfind from position 0 can match only at the very start, unlike the search through the whole
    // text below.
    for (const char* prefix : kPrefixes)
        if (driverText.rfind(prefix, 0) == 0) return true;
    for (const char* part : kParts)
        if (driverText.find(part) != std::string::npos) return true;
    return false;
}

// The length comes from the first byte, so no terminator is needed and zero bytes inside the text
// are kept. Null gives an empty string.
std::string ShortToString(const uint8_t* text) {
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// The target needs room for the length byte plus the text, up to 256 bytes. Longer text is cut:
// 300 characters are stored as length 255 and the first 255. No terminator is written.
void StringToShort(const std::string& text, uint8_t* target) {
    const size_t n = std::min<size_t>(text.size(), 255);
    target[0] = static_cast<uint8_t>(n);
    std::memcpy(target + 1, text.data(), n);
}

// The driver calls this during a download. It answers 0 without asking the host once RequestUnload
// has withdrawn the permission, and 1 when progress is allowed but no host handler is set.
uint8_t DownloadProgressGate(int32_t percent, uint8_t cancelEnabled, const uint8_t* text) {
    const std::string copy = ShortToString(text);
    if (!g_progressAllowed) return 0;
    if (g_hostProgress) return g_hostProgress(percent, cancelEnabled, copy);
    return 1;
}

bool DownloadProgressAllowed() { return g_progressAllowed; }

void* LoadAndBind(const std::string& fileName, const std::string& notLoaded,
                  const std::function<void(const std::function<void*(const char* name)>&)>& bind) {
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a session;
    // RTLD_LOCAL keeps one driver's symbols from being used to resolve another library's.
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw DebuggerLibraryError(notLoaded);
    try {
        bind([handle](const char* name) { return dlsym(handle, name); });
    } catch (...) {
        // The caller never receives the handle when binding throws, so it has to be closed here.
        dlclose(handle);
        throw;
    }
    return handle;
}

// If binding fails the constructor throws and the destructor does not run; LoadAndBind has closed
// the library by then. fileName_ is set first because Bind puts it in its error text.
TDbgProxy::TDbgProxy(const std::string& fileName) : fileName_(fileName) {
    handle_ =
        LoadAndBind(fileName, "Couldn't load the debugging library. The file \"" + fileName + "\" couldn't be found.",
                    [this](const Resolver& resolve) { Bind(resolve); });
}

// Binds to the functions a given resolver supplies and opens no library, so the destructor has
// none to close.
TDbgProxy::TDbgProxy(const std::string& fileName, const Resolver& resolve) : fileName_(fileName) { Bind(resolve); }

// After dlclose the bound pointers lead nowhere, so no driver call may still be on the stack.
TDbgProxy::~TDbgProxy() {
    if (handle_) dlclose(handle_);
}

void TDbgProxy::Bind(const Resolver& resolve) {
    // Takes the pointer type from the field itself. The macro uses one name for both the symbol
    // and the field, so the two must be spelled alike. The first missing function ends the binding
    // with an exception.
    auto bindOne = [&](const char* name, auto& field) {
        void* address = resolve(name);
        if (!address)
            throw DebuggerLibraryError("The file \"" + fileName_ +
                                       "\" doesn't seem to be a valid ZUL debugging library. " + "The function " +
                                       name + " coudln't be found");
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(address);
    };
#define ZUL_IDE_DBG_BIND(name) bindOne(#name, e_.name);
    ZUL_IDE_DBG_ENTRIES(ZUL_IDE_DBG_BIND)
#undef ZUL_IDE_DBG_BIND
}

void TDbgProxy::BeginCall() {
    // Thrown before the count goes up, so a refused call leaves it balanced.
    if (unloadRequested_) throw TRequestUnloadException();
    ++callsInProgress_;
}

void TDbgProxy::EndCall() {
    // Lowered before the throw, so that RequestUnload can see zero afterwards. A call during which
    // unloading was requested ends in the exception and its result is dropped.
    --callsInProgress_;
    if (unloadRequested_) throw TRequestUnloadException();
}

template <typename F>
auto TDbgProxy::Counted(F&& call) {
    BeginCall();
    auto result = call();
    EndCall();
    return result;
}

// Runs a driver call that needs the target. A failure whose text reads as a lost link becomes
// TLinkLostException; other failures return false with the reason in err. With a null err there is
// no text to judge, so the result is just false.
template <typename F>
bool TDbgProxy::UnitCall(uint8_t* err, F&& call) {
    // Once the link is lost the driver is not asked again until EstablishCommunication succeeds.
    // If unloading was requested too, that exception takes precedence and comes from BeginCall.
    if (linkLost_ && !unloadRequested_) throw TLinkLostException();
    const bool ok = Counted(std::forward<F>(call)) != 0;
    if (!ok && err && IsLinkFailure(ShortToString(err))) LoseLink(err);
    return ok;
}

void TDbgProxy::LoseLink(const uint8_t* err) {
    // A call that began before the loss was found (DBG_GO1, while a nested call found it) fails too:
    // one notice for one loss.
    const bool first = !linkLost_;
    // Set before the handler runs, so a call made from the handler fails at once and gives no
    // second notice.
    linkLost_ = true;
    const std::string text = ShortToString(err);
    const auto notify = OnLinkLost;  // a copy: the handler may free this proxy
    if (first && notify) notify(text);
    // No member may be touched after the handler has run, since the proxy may be gone; the throw
    // uses none.
    throw TLinkLostException();
}

// Returns true once the proxy may be freed; on false the caller asks again later. With Go1 running
// the count is 1: Stop raises it to 2 and back to 1, so the answer is false. When Go1 returns,
// EndCall brings it to 0 and throws, and the next request gives true.
bool TDbgProxy::RequestUnload() {
    if (!unloadRequested_) {
        g_progressAllowed = false;
        if (goRunning_) {
            uint8_t err[256] = {};
            // Has to come before unloadRequested_ is set, because Stop is itself a counted call
            // and would be refused.
            Stop(err);
            goRunning_ = false;
        }
        unloadRequested_ = true;
    }
    return callsInProgress_ == 0;
}

bool TDbgProxy::GetOptions(std::vector<std::string>& rows) {
    auto list = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    Counted([&] { return e_.DBG_GET_OPTIONS(list.get(), &count); });
    // Bounded by the slots as well as by the driver's count, so a larger count cannot read past
    // the list. Rows are appended to what the caller's vector already holds.
    for (int32_t i = 0; i < count && i < ZUL_DBG_OPTION_SLOTS; ++i) rows.push_back(ShortToString(list->slots[i]));
    return true;
}

bool TDbgProxy::EstablishCommunication(const std::string& settingsPath, uint8_t* err) {
    if (!NameFits(settingsPath, err)) return false;
    uint8_t copy[256];
    CopyToBuffer(settingsPath, copy);
    // Counted and not UnitCall, because this is the call that must work while the link is lost;
    // its success is what clears the flag. The 255 is the room for characters in err, which needs
    // one more byte for the length.
    const bool ok = Counted([&] { return e_.DBG_ESTABLISH_COMMUNICATION(copy, err, 255); }) != 0;
    if (ok) linkLost_ = false;
    return ok;
}

bool TDbgProxy::DownloadToTarget(const std::string& file, HostProgress progress, uint8_t* err) {
    if (!NameFits(file, err)) return false;
    uint8_t copy[256];
    CopyToBuffer(file, copy);
    // Permission and handler are set before the driver starts, as the gate reads both on each
    // callback. They stay set after the download, until the next one or, for the permission,
    // RequestUnload.
    g_progressAllowed = true;
    g_hostProgress = std::move(progress);
    uint8_t flag = 1;
    return UnitCall(err, [&] { return e_.DBG_DOWNLOAD_TO_TARGET(copy, &flag, DownloadProgressGate, err, 255); });
}

bool TDbgProxy::Reset(uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_RESET(err, 255); });
}

bool TDbgProxy::ReadRevision(uint8_t& revision, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_READ_REVISION(&revision, err, 255); });
}

bool TDbgProxy::GetTargetName(std::string& name, bool keepVoltage, uint8_t* err) {
    // Zeroed so that a driver that fails without writing gives an empty name and not stack
    // contents.
    uint8_t buffer[256] = {};
    const bool ok = UnitCall(err, [&] { return e_.DBG_GET_TARGET_NAME(buffer, 255, keepVoltage ? 1 : 0, err, 255); });
    name = ShortToString(buffer);
    return ok;
}

bool TDbgProxy::SetTargetOutput(TDbgTargetOutputProc proc) {
    return Counted([&] { return e_.DBG_SET_TARGET_OUTPUT(proc); }) != 0;
}

bool TDbgProxy::SendTargetInput(uint8_t value, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_SEND_TARGET_INPUT(value, err, 255); });
}

bool TDbgProxy::Go1(int32_t& pc, uint8_t& w, uint8_t& reason, bool userStream, uint8_t* err) {
    return UnitCall(err, [&] {
        // Set inside the call, after the unload and link checks, so a refused start leaves it off.
        // RequestUnload reads it to know that the target must be stopped.
        goRunning_ = true;
        const uint8_t ok = e_.DBG_GO1(&pc, &w, &reason, err, 255, userStream ? 1 : 0);
        goRunning_ = false;
        return ok;
    });
}

bool TDbgProxy::Stop(uint8_t* err) {
    // Without the link check, so a stop can be tried after a loss and its failure comes back as
    // false, not as a lost link.
    return Counted([&] { return e_.DBG_STOP(err, 255); }) != 0;
}

bool TDbgProxy::Step(int32_t& pc, uint8_t& w, uint8_t option, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_STEP(&pc, &w, option, err, 255); });
}

bool TDbgProxy::SetBreak(int32_t address, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_SET_BREAK(address, err, 255); });
}

bool TDbgProxy::ClearBreak(int32_t address, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_CLEAR_BREAK(address, err, 255); });
}

bool TDbgProxy::ReadRam(uint16_t address, uint16_t count, void* buffer, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_READ_RAM(address, count, buffer, err, 255); });
}

bool TDbgProxy::ValidRam(uint16_t address, uint16_t count, void* flags, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_VALID_RAM(address, count, flags, err, 255); });
}

bool TDbgProxy::ReadEeprom(uint8_t mode, uint16_t address, uint16_t count, void* buffer, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_READ_EEPROM(mode, address, count, buffer, err, 255); });
}

bool TDbgProxy::WriteRam(uint16_t address, uint16_t count, const void* data, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_WRITE_RAM(address, count, data, err, 255); });
}

bool TDbgProxy::WriteEeprom(uint8_t mode, uint16_t address, uint16_t count, const void* data, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_WRITE_EEPROM(mode, address, count, data, err, 255); });
}

bool TDbgProxy::ReadStack(int16_t& count, void* buffer, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_READ_STACK(&count, buffer, err, 255); });
}

bool TDbgProxy::LaunchConfiguration(const std::string& folder, uint8_t* err) {
    if (!NameFits(folder, err)) return false;
    uint8_t copy[256];
    CopyToBuffer(folder, copy);
    TDbgLaunchResult result{};
    return Counted([&] { return e_.DBG_LAUNCH_CONFIGURATION(copy, &result, err, 255); }) != 0;
}

bool TDbgProxy::StartLog(uint8_t* err) {
    return Counted([&] { return e_.DBG_STARTLOG(err, 255); }) != 0;
}

bool TDbgProxy::SetDirectory(const std::string& deviceFile) {
    // There is no error buffer here, so a name that is too long shows only as false.
    if (!NameFits(deviceFile, nullptr)) return false;
    uint8_t copy[256];
    CopyToBuffer(deviceFile, copy);
    return Counted([&] { return e_.DBG_SET_DIRECTORY(copy); }) != 0;
}

bool TDbgProxy::GetVerificationResults(void* buffer, uint32_t size, uint32_t& length, uint8_t* text) {
    uint8_t copy[256];
    // text goes in and comes out and must be a full 256-byte buffer, because all of it is copied
    // both ways whatever its length byte says. It is copied back on failure too, but not when the
    // call ends in an exception.
    std::memcpy(copy, text, 256);
    const bool ok = Counted([&] { return e_.DBG_GET_VERIFICATION_RESULTS(buffer, size, &length, copy); }) != 0;
    std::memcpy(text, copy, 256);
    return ok;
}

bool TDbgProxy::ForceChip(const std::string& part, uint8_t* err) {
    uint8_t copy[256];
    CopyToBuffer(part, copy);
    return UnitCall(err, [&] { return e_.DBG_FORCE_CHIP(copy, err, 255); });
}

bool TDbgProxy::GetClockSpeed(double& mhz, uint8_t* err) {
    return UnitCall(err, [&] { return e_.DBG_GET_CLOCK_SPEED(0, &mhz, err, 255); });
}

bool TDbgProxy::SetWarningCallback(TDbgWarningProc proc, uint8_t* err) {
    // This call and the three after it go straight to the driver: they are not counted, so they do
    // not hold back an unload, and they throw for neither an unload request nor a lost link.
    return e_.DBG_SET_WARNING_CALLBACK(proc, err, 255) != 0;
}

bool TDbgProxy::SetEraseMode(uint8_t eraseMode, uint8_t programMode, uint8_t* err) {
    return e_.DBG_SET_ERASE_MODE(eraseMode, programMode, err, 255) != 0;
}

bool TDbgProxy::ReadVdd(double& volts, uint8_t* err) { return e_.DBG_READ_VDD(&volts, err, 255) != 0; }

bool TDbgProxy::GetSupportedTargets(uint8_t& families, uint8_t& raw, uint8_t* err) {
    return e_.DBG_GET_SUPPORTED_TARGETS(&families, &raw, err, 255) != 0;
}

}  // namespace zul
