/*
 * Opens the two driver libraries, looks up their entry points by name and keeps the active
 * library's as a table of function pointers. The order is load, then SelectDriver, which
 * disconnects the driver bound before and fills the table, then calls through the table;
 * UnloadDriverDlls ends it by disconnecting, closing both handles and emptying the table. A few
 * calls go round the table and look in one fixed library or in both, so they work whichever is
 * active. The driver calls back through a plain function without an object, which is why the
 * warning dialog is reached through file-level pointers.
 */
#include "DriverBinding.h"

#include "HexCommentInfo.h"
#include "InstallDirs.h"
#include "IniFile.h"
#include "Messages.h"
#include "TargetState.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace zul {

namespace {

// The binding whose warning dialog answers the driver's warnings (the one made last).
DriverBinding* g_warningHost = nullptr;
IWarningDialog* g_warningDialog = nullptr;

// The added ";" closes the last field, so "a;b" gives two fields and an empty row gives one empty
// field. The result therefore has at least one element, and GetOptionValue may read f[0]
// unchecked.
std::vector<std::string> SplitFields(const std::string& row) {
    std::vector<std::string> fields;
    std::string current;
    for (char c : row + ";") {
        if (c == ';') {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return fields;
}

}  // namespace

// Byte 0 is the length and the characters follow without a terminator: the bytes 3, 'a', 'b', 'c'
// give "abc". The text must not be null.
std::string FromShortString(const uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The target needs room for the length byte plus the text, 256 bytes at the longest. Text past 255
// characters is dropped without notice, so check file names with FitsDriverText first.
void ToShortString(const std::string& text, uint8_t* target) {
    const size_t n = std::min<size_t>(text.size(), 255);
    target[0] = static_cast<uint8_t>(n);
    std::memcpy(target + 1, text.data(), n);
}

bool FitsDriverText(const std::string& fileName) { return fileName.size() <= 255; }

std::string FileNameTooLongText(const std::string& fileName) {
    return "The file name " + fileName + " has " + std::to_string(fileName.size()) +
           " characters; the ICD driver takes at most 255. Nothing was done: use a shorter path.";
}

// installDir must end with a slash, because folder names are appended to it directly. Once
// debuggers/<name> exists it is final: a missing .so there does not lead back to the dll folder. A
// name that is not found is used as given, so the result is a path even when no such file exists
// and the load error can quote it.
std::string GetDebuggerDllPath(const std::string& name, const std::string& installDir) {
    if (auto debuggers = findEntryNoCase(installDir, "debuggers")) {
        const std::string folder = installDir + *debuggers + "/";
        if (auto own = findEntryNoCase(folder, name); own && std::filesystem::is_directory(folder + *own)) {
            const std::string dir = folder + *own + "/";
            return dir + findEntryNoCase(dir, name + ".so").value_or(name + ".so");
        }
    }
    const std::string dll = installDir + findEntryNoCase(installDir, "dll").value_or("dll") + "/";
    return dll + findEntryNoCase(dll, name + ".so").value_or(name + ".so");
}

std::string GetOptionValue(const std::vector<std::string>& rows, const std::string& name) {
    for (const std::string& row : rows) {
        const std::vector<std::string> f = SplitFields(row);
        // The first row with this name decides, even when it has fewer than four fields and so
        // gives an empty value. "Speed;x;y;5;help" asked for "speed" gives "5".
        if (equalsNoCase(f[0], name)) return f.size() > 3 ? f[3] : std::string();
    }
    return {};
}

DriverBinding::DriverBinding(std::string installDir, MessagePresenter& presenter, IWarningDialog* warnings)
    : installDir_(std::move(installDir)), presenter_(presenter), warnings_(warnings) {
    // The dialog is kept as a bare pointer and must live as long as this binding; null means that
    // warnings are answered without asking.
    g_warningHost = this;
    g_warningDialog = warnings;
}

DriverBinding::~DriverBinding() {
    for (void*& h : handles_) {
        if (h) dlclose(h);
        h = nullptr;
    }
    // Destroying an older binding must not take the dialog away from a newer one that has replaced
    // it here.
    if (g_warningHost == this) {
        g_warningHost = nullptr;
        g_warningDialog = nullptr;
    }
}

// The index must be 0 or 1. A loaded library is left as it is, while a failed load leaves the
// handle null, so a later call tries again.
bool DriverBinding::LoadDriverDll(int index) {
    if (handles_[index]) return true;
    // The path keeps its letter case: the file system tells names apart by it.
    const std::string path = TrimBlanks(GetDebuggerDllPath(kLibraryNames[index], installDir_));
    paths_[index] = path;
    // RTLD_NOW makes an unresolved function fail here, with a reason to report, instead of in the
    // middle of an operation. RTLD_LOCAL keeps the equally named DBG_* symbols of the two
    // libraries out of each other's symbol resolution.
    handles_[index] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handles_[index]) {
        loadErrors_[index].clear();
    } else {
        const char* reason = dlerror();
        loadErrors_[index] = reason ? reason : "unknown reason";
    }
    return handles_[index] != nullptr;
}

std::string DriverBinding::LoadFailure(int index) const {
    if (handles_[index] || loadErrors_[index].empty()) return {};
    std::string reason = loadErrors_[index];
    // The loader names the file itself when the file is what it could not open.
    if (reason.rfind(paths_[index] + ": ", 0) == 0) reason.erase(0, paths_[index].size() + 2);
    return std::string(index == 0 ? "The serial" : "The USB") + " driver library " + paths_[index] +
           " could not be loaded: " + reason;
}

// Both loads run before the results are combined; writing the calls directly into the || would
// skip the USB library whenever the serial one loads.
bool DriverBinding::LoadDriverDlls() {
    const bool serial = LoadDriverDll(0);
    const bool usb = LoadDriverDll(1);
    return serial || usb;
}

// Null stands both for a library that is not loaded and for an entry it lacks, so callers handle
// the two cases alike.
void* DriverBinding::Lookup(int index, const char* name) const {
    return handles_[index] ? dlsym(handles_[index], name) : nullptr;
}

void* DriverBinding::GetDriverProc(const char* name) {
    void* proc = Lookup(active_, name);
    if (!proc) throw EICDDLLError(std::string("Could not load function: ") + name);
    return proc;
}

bool DriverBinding::SelectDriver(int index) {
    // On the first selection nothing is bound yet, so there is nothing to disconnect. A driver
    // that refuses to disconnect stays active. Selecting the active index again disconnects and
    // binds anew.
    if (handles_[active_] && entries_.DBG_DISCONNECT) {
        uint8_t error[256] = {0};
        if (!entries_.DBG_DISCONNECT(error, 255)) return false;
    }
    if (index < 0 || index > 1 || !handles_[index]) return false;
    active_ = index;
    return BindDriverEntryPoints();
}

bool DriverBinding::BindDriverEntryPoints() {
    try {
// The pointer type comes from the declaration in the driver's API header and the symbol name from
// the same token, so the two cannot drift apart. One missing entry throws and fails the whole
// binding.
#define ZUL_ICD_BIND(name) entries_.name = reinterpret_cast<decltype(&::name)>(GetDriverProc(#name));
        ZUL_ICD_BOUND_ENTRIES(ZUL_ICD_BIND)
#undef ZUL_ICD_BIND
    } catch (const EICDDLLError& e) {
        presenter_.show(std::string(e.what()) + ". Make sure you are running the latest version.", "ICD Error",
                        MessageKind::Error, ButtonSet::Ok);
        return false;
    }
    uint8_t error[256] = {0};
    // A refused callback is reported, but the binding still counts as done.
    if (!entries_.DBG_SET_WARNING_CALLBACK(&DriverWarningCallback, error, 255))
        presenter_.show(FromShortString(error), "ICD Error", MessageKind::Error, ButtonSet::Ok);
    return true;
}

void DriverBinding::UnloadDriverDlls() {
    // The disconnect has to come before dlclose, while the driver's code is still mapped. Its
    // result is ignored because the libraries are closed either way.
    if (entries_.DBG_DISCONNECT && handles_[active_]) {
        uint8_t error[256] = {0};
        entries_.DBG_DISCONNECT(error, 255);
    }
    for (void*& h : handles_) {
        if (h) dlclose(h);
        h = nullptr;
    }
    // The bound pointers now point nowhere; clearing them keeps a late call from jumping there.
    entries_ = DbgEntries{};
}

bool DriverBinding::GetDriverOptions(std::vector<std::string>& rows) {
    if (!entries_.DBG_GET_OPTIONS) return false;
    // make_unique zeroes the table, so a slot the driver counts but does not fill reads as an
    // empty row.
    auto list = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    const bool ok = entries_.DBG_GET_OPTIONS(list.get(), &count);
    // The driver's count is not trusted beyond the table's size, and a negative count adds
    // nothing. Rows are appended even when the driver reports failure.
    for (int32_t i = 0; i < count && i < ZUL_DBG_OPTION_SLOTS; ++i) rows.push_back(FromShortString(list->slots[i]));
    return ok;
}

bool DriverBinding::GetUsbDeviceInfo(int32_t& count, TDbgUsbDeviceInfo* table) {
    count = 0;
    // Asks the USB library whichever driver is active, since this entry is not in the bound table.
    auto proc = reinterpret_cast<decltype(&::DBG_Get_Device_info)>(Lookup(1, "DBG_Get_Device_info"));
    if (!proc) return false;
    const bool ok = proc(&count, table);
    // A count outside 0 to 128 becomes 0, so a caller looping over the table gets no rows; the
    // driver's own result is still returned.
    if (count < 0 || count > 128) count = 0;
    return ok;
}

bool DriverBinding::DriverIsPortAvailable(int port) {
    // Port questions go to the serial library, even while the USB driver is active; without that
    // library the answer is false.
    auto proc = reinterpret_cast<decltype(&::DBG_IS_PORT_AVALIBLE)>(Lookup(0, "DBG_IS_PORT_AVALIBLE"));
    return proc && proc(port);
}

// Goes through both libraries, not just the active one, and skips one that is absent or lacks the
// entry. When neither has it, the result is true and errorText keeps its old content.
bool DriverBinding::CallLogs(const char* entry, std::string& errorText) {
    bool result = true;
    for (int i = 0; i < 2; ++i) {
        auto proc = reinterpret_cast<decltype(&::DBG_STARTLOG)>(Lookup(i, entry));
        if (!proc) continue;
        uint8_t error[256] = {0};
        result = proc(error, 255);
        errorText = FromShortString(error);
    }
    return result;
}

bool DriverBinding::StartDriverLogs(std::string& errorText) { return CallLogs("DBG_STARTLOG", errorText); }
bool DriverBinding::FinishDriverLogs(std::string& errorText) { return CallLogs("DBG_FINISHLOG", errorText); }

uint8_t DriverBinding::DriverWarningCallback(const uint8_t* text, const uint8_t* caption) {
    TTargetState& state = GetTargetState();
    // Answering 0 lets the operation go on, so with warnings switched off or no dialog the driver
    // continues unasked.
    if (!state.CpuFuseWarning || !g_warningDialog) return 0;
    bool showWarnings = true;
    const bool goOn =
        g_warningDialog->Ask(text ? FromShortString(text) : "", caption ? FromShortString(caption) : "", showWarnings);
    // The box's state is stored whatever the answer. Unticking it and choosing Continue returns 0
    // now, and later warnings return 0 without a dialog.
    state.SetCpuFuseWarning(showWarnings);
    return goOn ? 0 : 1;
}

}  // namespace zul
