/*
 * Plain functions that answer for the debugger library and the watch library from two scripted
 * states, g_driver and g_watch. A test sets the answers through D() and W(), gives a proxy the
 * look-up from DriverResolver or WatchResolver, and afterwards reads back what the entries
 * recorded. Both states live as long as the process, so a script and its records carry over into
 * the next test unless Reset() is called. Many entries are bare successes that record nothing and
 * leave their output arguments alone.
 */
#include "FakeLibraries.h"

// The option list's member "slots" is also Qt's keyword, whose headers a widget test reads first.
#pragma push_macro("slots")
#undef slots

namespace fake {

namespace {

Driver g_driver;
Watch g_watch;

// A null target is skipped, so an entry can pass on an error buffer its caller left out. No size
// goes along, so the room in the target is the caller's matter.
void Put(uint8_t* target, const std::string& text) {
    if (!target) return;
    zul::StringToShort(text, target);
}

// Returns the failure value itself, which lets an entry end in one expression: success flag ? 1 :
// Fail(e).
uint8_t Fail(uint8_t* err) {
    Put(err, g_driver.error);
    return 0;
}

// The text goes into the state's calls in order of arrival, before any failure is decided, so
// refused calls show up too. Changing a text changes what a test finds there.
#define CALL(name) g_driver.calls.push_back(name)
// An entry that talks to the unit, when the unit is gone.
#define GONE(err)                                                                                                      \
    if (!g_driver.gone.empty()) {                                                                                      \
        Put(err, g_driver.gone);                                                                                       \
        return 0;                                                                                                      \
    }

void F_DBG_NAME(uint8_t* n) { Put(n, "Fake"); }
void F_DBG_DLL_VERSION(uint8_t* v) { v[0] = 0; }
// There is no error buffer here, so a unit that is gone shows only as the result 0, with count and
// list untouched.
uint8_t F_DBG_GET_OPTIONS(TDbgOptionList* list, int32_t* count) {
    CALL("GET_OPTIONS");
    if (!g_driver.gone.empty()) return 0;
    *count = static_cast<int32_t>(g_driver.options.size());
    // Nothing caps the row count, so a test must not script more options than the list has slots.
    for (size_t i = 0; i < g_driver.options.size(); ++i) Put(list->slots[i], g_driver.options[i]);
    return 1;
}
// GONE is not used here because the text differs: a silent unit is reported in the driver's own
// words, not with the text in gone.
uint8_t F_DBG_ESTABLISH_COMMUNICATION(const uint8_t*, uint8_t* e, int32_t) {
    CALL("ESTABLISH");
    if (!g_driver.gone.empty()) {
        Put(e, "No response from icd");
        return 0;
    }
    // Emptied before establishOk is looked at, so a refused establishment loses the breakpoints as
    // well.
    g_driver.armed.clear();
    return g_driver.establishOk ? 1 : Fail(e);
}
// Progress is reported exactly once, before downloadOk decides the result, so a failing download
// reports it too, while a unit that is gone returns before it. The callback must not be null.
uint8_t F_DBG_DOWNLOAD_TO_TARGET(const uint8_t* file, uint8_t*, TDbgProgressProc p, uint8_t* e, int32_t) {
    CALL("DOWNLOAD " + zul::ShortToString(file));
    GONE(e)
    uint8_t text[256] = {};
    // The host's answer is only kept for the test; it does not cancel the download.
    g_driver.progressAnswers.push_back(p(50, 1, text));
    return g_driver.downloadOk ? 1 : Fail(e);
}
uint8_t F_DBG_RESET(uint8_t* e, int32_t) {
    CALL("RESET");
    GONE(e)
    return g_driver.resetOk ? 1 : Fail(e);
}
// Shared by the entries with this signature that DriverResolver lists by hand, such as DBG_HALT
// and DBG_RUN.
uint8_t F_Ok1(uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_UPDATE_FIRMWARE(const uint8_t*, TDbgProgressProc, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_TEST_TARGET(uint8_t*, int32_t, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_TEST_PRODUCTION(uint8_t, uint8_t, uint8_t*, int32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) {
    return 1;
}
uint8_t F_DBG_IS_PORT_AVALIBLE(int32_t) { return 1; }
uint8_t F_DBG_TEST_COMM(int32_t, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_READ_REVISION(uint8_t* r, uint8_t*, int32_t) {
    *r = 0x25;
    CALL("READ_REVISION");
    return 1;
}
uint8_t F_DBG_WRITE_REVISION(uint8_t, uint8_t*, int32_t) { return 1; }
// A unit that is gone wins over targetOk, and the two failures carry different texts: gone in the
// first case, error in the second.
uint8_t F_DBG_GET_TARGET_NAME(uint8_t* n, int32_t, uint8_t, uint8_t* e, int32_t) {
    CALL("GET_TARGET_NAME");
    GONE(e)
    if (!g_driver.targetOk) return Fail(e);
    Put(n, g_driver.targetName);
    return 1;
}
// The callback is dropped, so no target output ever reaches the host from here.
uint8_t F_DBG_SET_TARGET_OUTPUT(TDbgTargetOutputProc) {
    CALL("SET_TARGET_OUTPUT");
    return 1;
}
uint8_t F_DBG_SEND_TARGET_INPUT(uint8_t, uint8_t*, int32_t) {
    CALL("SEND_TARGET_INPUT");
    return 1;
}
uint8_t F_DBG_GO(int32_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) { return 1; }
// The PC goes in as the start and comes out as the stopping place. The reason is 1 for a stop at
// an armed address and 0 for a stop at haltPc.
uint8_t F_DBG_GO1(int32_t* pc, uint8_t*, uint8_t* reason, uint8_t* e, int32_t, uint8_t) {
    CALL("GO1");
    // Runs before the check for a lost unit and before the breakpoints are searched, so the hook
    // can set gone or change armed and this same run feels it.
    if (g_driver.duringGo) g_driver.duringGo();
    GONE(e)
    // The program runs forward and comes round again: the next armed address above the PC, else the lowest.
    auto next = g_driver.armed.upper_bound(*pc);
    // With 0x100 and 0x200 armed, a run from 0x100 stops at 0x200 and a run from 0x200 wraps to
    // 0x100. With 0x100 alone, a run from 0x100 comes back to 0x100.
    if (next == g_driver.armed.end()) next = g_driver.armed.begin();
    // Still at the end after the wrap means that nothing is armed.
    if (next != g_driver.armed.end()) {
        *pc = *next;
        *reason = 1;
    } else {
        *pc = g_driver.haltPc;
        *reason = 0;
    }
    return 1;
}
// Only counts the request. GO1 has its stopping place worked out by itself and does not look at
// stopCount.
uint8_t F_DBG_STOP(uint8_t*, int32_t) {
    CALL("STOP");
    ++g_driver.stopCount;
    return 1;
}
// The scripted step moves the PC by reference, two bytes on by default, and armed breakpoints play
// no part. Unlike duringGo, step is called without a test for emptiness, so it must stay callable.
uint8_t F_DBG_STEP(int32_t* pc, uint8_t*, uint8_t, uint8_t* e, int32_t) {
    CALL("STEP");
    GONE(e)
    g_driver.step(*pc);
    return 1;
}
// The address is recorded in decimal: 0x100 appears as "SET_BREAK 256". A refused address is not
// armed, and arming one twice leaves a single entry.
uint8_t F_DBG_SET_BREAK(int32_t a, uint8_t* e, int32_t) {
    CALL("SET_BREAK " + std::to_string(a));
    GONE(e)
    if (g_driver.refused.count(a)) return Fail(e);
    g_driver.armed.insert(a);
    return 1;
}
// An address of -1 clears the whole set. Clearing an address that is not armed succeeds as well.
uint8_t F_DBG_CLEAR_BREAK(int32_t a, uint8_t* e, int32_t) {
    CALL("CLEAR_BREAK " + std::to_string(a));
    GONE(e)
    if (a == -1)
        g_driver.armed.clear();
    else
        g_driver.armed.erase(a);
    return 1;
}
// The start address alone picks the fill value for the whole block: a read at 4092 gives ram4092
// in each byte, while one that starts at 4090 and runs across it gives zeros.
uint8_t F_DBG_READ_RAM(uint16_t address, uint16_t count, void* buffer, uint8_t* e, int32_t) {
    CALL("READ_RAM " + std::to_string(address));
    GONE(e)
    std::memset(buffer, address == 4092 ? g_driver.ram4092 : 0, count);
    return 1;
}
uint8_t F_DBG_VALID_RAM(uint16_t, uint16_t, void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_READ_ROM(uint8_t, int32_t, int32_t, void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_READ_EEPROM(uint8_t, uint16_t, uint16_t, void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_WRITE_RAM(uint16_t, uint16_t, const void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_WRITE_ROM(uint8_t, int32_t, int32_t, const void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_WRITE_EEPROM(uint8_t, uint16_t, uint16_t, const void*, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_READ_STACK(int16_t* c, void*, uint8_t*, int32_t) {
    *c = 0;
    return 1;
}
uint8_t F_DBG_LAUNCH_CONFIGURATION(const uint8_t*, TDbgLaunchResult*, uint8_t*, int32_t) {
    CALL("LAUNCH");
    return 1;
}
uint8_t F_DBG_SET_DIRECTORY(const uint8_t*) {
    CALL("SET_DIRECTORY");
    return 1;
}
uint8_t F_DBG_LOCK(void) { return 1; }
// The length is the full size, even when the buffer is null or smaller, so a caller can ask for
// the size first. With verifyCount 10 and a buffer of 4, four 'x' are written and the length is
// 10. A scripted report takes the place of verifyCount, and no terminator is added.
uint8_t F_DBG_GET_VERIFICATION_RESULTS(void* b, uint32_t size, uint32_t* length, uint8_t*) {
    CALL("VERIFICATION");
    const std::string& report = g_driver.verification;
    *length = report.empty() ? g_driver.verifyCount : static_cast<uint32_t>(report.size());
    if (b && size && report.empty()) std::memset(b, 'x', std::min(size, g_driver.verifyCount));
    if (b && size && !report.empty()) std::memcpy(b, report.data(), std::min<size_t>(size, report.size()));
    return 1;
}
uint8_t F_DBG_FORCE_CHIP(const uint8_t*, uint8_t*, int32_t) {
    CALL("FORCE_CHIP");
    return 1;
}
uint8_t F_DBG_SET_WARNING_CALLBACK(TDbgWarningProc, uint8_t*, int32_t) {
    CALL("SET_WARNING_CALLBACK");
    return 1;
}
// Kept as pairs in eraseCalls instead of calls, and recorded before eraseOk decides, so refused
// requests count too.
uint8_t F_DBG_SET_ERASE_MODE(uint8_t erase, uint8_t program, uint8_t* e, int32_t) {
    g_driver.eraseCalls.emplace_back(erase, program);
    return g_driver.eraseOk ? 1 : Fail(e);
}
uint8_t F_DBG_READ_VDD(double* v, uint8_t*, int32_t) {
    *v = g_driver.vdd;
    return 1;
}
uint8_t F_DBG_GET_SUPPORTED_TARGETS(uint8_t* f, uint8_t* r, uint8_t*, int32_t) {
    *f = 2;
    *r = 0;
    return 1;
}
uint8_t F_DBG_SET_BREAK_MODE(uint8_t, uint8_t*, int32_t) { return 1; }
uint8_t F_DBG_GET_CLOCK_SPEED(uint8_t, double* mhz, uint8_t* e, int32_t) {
    GONE(e)
    *mhz = g_driver.clock;
    return 1;
}

// Finds the line with the highest address not above the given one, in whatever order the lines are
// scripted. With lines at 0x100 and 0x110, 0x10A belongs to 0x100. Null means that no line starts
// at or below the address.
const Watch::Line* LineAt(uint32_t address) {
    const Watch::Line* best = nullptr;
    for (const Watch::Line& l : g_watch.lines)
        if (l.address <= address && (!best || l.address > best->address)) best = &l;
    return best;
}

uint16_t W_LOAD_COD(uint32_t, const char* f) {
    g_watch.calls.push_back(std::string("LOAD_COD ") + f);
    return g_watch.loadCod;
}
uint16_t W_LOAD_COFF(const char* f) {
    g_watch.calls.push_back(std::string("LOAD_COFF ") + f);
    return g_watch.loadCoff;
}
// Zero past the last file lets a caller list the names by counting up from 0.
uint16_t W_GET_FILENAME(uint16_t i, char* b) {
    if (i >= g_watch.files.size()) return 0;
    std::strcpy(b, g_watch.files[i].c_str());
    return 1;
}
uint16_t W_GET_SYMBOL_LIST(int16_t, uint16_t, uint32_t, char*, uint32_t) { return 1; }
uint16_t W_EVALUATE(int16_t, uint16_t, const char*, char*, uint32_t) { return 1; }
// The expression is ignored. A scripted text that begins with "ERROR" is still copied, but the
// result becomes 0.
uint16_t W_EVALUATE2(int16_t, uint16_t, const char*, char* r, uint32_t, uint32_t, ZULWATCH_READ_RAM, void*) {
    std::strcpy(r, g_watch.evaluated.c_str());
    return g_watch.evaluated.rfind("ERROR", 0) == 0 ? 0 : 1;
}
uint16_t W_ADD_DEFINE(const char*) { return 1; }
uint16_t W_INTERPRET_STACK(uint32_t, uint8_t, const uint32_t*, char*, uint32_t) { return 1; }
uint16_t W_INTERPRET_STACK2(uint32_t, uint8_t, const uint32_t*, char*, uint32_t, ZULWATCH_READ_RAM, void*) { return 1; }
// Both bounds are inclusive, and of overlapping functions the last one scripted wins. An address
// outside them all still returns 1, with empty names and a runOver of 0.
uint16_t W_FIND_FUNCTION(uint32_t address, uint32_t* runOver, char* name, char* second) {
    *runOver = 0;
    name[0] = second[0] = 0;
    for (const Watch::Function& f : g_watch.functions)
        if (address >= f.from && address <= f.to) {
            *runOver = f.runOver;
            std::strcpy(name, f.name.c_str());
        }
    return 1;
}
uint16_t W_DEBUGGER_IO(uint32_t, void*) { return 0; }
// The mode decides which arguments are input: 3 goes from an address to its file and lines, 1 from
// file and line to an address, 2 from a listing line to an address.
uint16_t W_FIND_LINE(uint32_t mode, uint16_t* file, uint16_t* line, uint16_t* listLine, uint32_t* address, uint8_t*) {
    if (mode == 3) {
        const Watch::Line* l = LineAt(*address);
        if (!l) return 0;
        *file = l->file;
        *line = l->line;
        *listLine = l->listLine;
        return 1;
    }
    // Unlike the address look-up, this needs an exact match, and the first fitting line in script
    // order wins.
    for (const Watch::Line& l : g_watch.lines)
        if ((mode == 1 && l.file == *file && l.line == *line) || (mode == 2 && l.listLine == *listLine)) {
            *address = l.address;
            return 1;
        }
    return 0;
}
uint16_t W_GET_FUNCTION_ADDR(const char*, uint32_t* a) {
    *a = 0xFFFFFFFF;
    return 0;
}

}  // namespace

// Reset() assigns into this same object, so a reference held by a test stays valid across it.
Driver& D() { return g_driver; }
Watch& W() { return g_watch; }

zul::TDbgProxy::Resolver DriverResolver(std::set<std::string> missing) {
    // The casts drop the signatures, so the compiler cannot check them here: each function must
    // match the type through which the proxy calls it.
    static const std::map<std::string, void*> table = {
#define ENTRY(name) {#name, reinterpret_cast<void*>(&F_##name)},
        ENTRY(DBG_NAME) ENTRY(DBG_DLL_VERSION) ENTRY(DBG_GET_OPTIONS) ENTRY(DBG_ESTABLISH_COMMUNICATION)
            ENTRY(DBG_DOWNLOAD_TO_TARGET) ENTRY(DBG_RESET) ENTRY(DBG_UPDATE_FIRMWARE) ENTRY(DBG_TEST_TARGET)
                ENTRY(DBG_TEST_PRODUCTION) ENTRY(DBG_IS_PORT_AVALIBLE) ENTRY(DBG_TEST_COMM) ENTRY(DBG_READ_REVISION)
                    ENTRY(DBG_WRITE_REVISION) ENTRY(DBG_GET_TARGET_NAME) ENTRY(DBG_SET_TARGET_OUTPUT)
                        ENTRY(DBG_SEND_TARGET_INPUT) ENTRY(DBG_GO) ENTRY(DBG_GO1) ENTRY(DBG_STOP) ENTRY(DBG_STEP)
                            ENTRY(DBG_SET_BREAK) ENTRY(DBG_CLEAR_BREAK) ENTRY(DBG_READ_RAM) ENTRY(DBG_VALID_RAM)
                                ENTRY(DBG_READ_ROM) ENTRY(DBG_READ_EEPROM) ENTRY(DBG_WRITE_RAM) ENTRY(DBG_WRITE_ROM)
                                    ENTRY(DBG_WRITE_EEPROM) ENTRY(DBG_READ_STACK) ENTRY(DBG_LAUNCH_CONFIGURATION)
                                        ENTRY(DBG_SET_DIRECTORY) ENTRY(DBG_LOCK) ENTRY(DBG_GET_VERIFICATION_RESULTS)
                                            ENTRY(DBG_FORCE_CHIP) ENTRY(DBG_SET_WARNING_CALLBACK)
                                                ENTRY(DBG_SET_ERASE_MODE) ENTRY(DBG_READ_VDD)
                                                    ENTRY(DBG_GET_SUPPORTED_TARGETS) ENTRY(DBG_SET_BREAK_MODE)
                                                        ENTRY(DBG_GET_CLOCK_SPEED)
#undef ENTRY
                                                            {"DBG_TEST_ICD", reinterpret_cast<void*>(&F_Ok1)},
        {"DBG_HALT", reinterpret_cast<void*>(&F_Ok1)},
        {"DBG_RUN", reinterpret_cast<void*>(&F_Ok1)},
        {"DBG_STARTLOG", reinterpret_cast<void*>(&F_Ok1)},
        {"DBG_FINISHLOG", reinterpret_cast<void*>(&F_Ok1)},
    };
    // Names in missing get null just like unknown ones, which lets a test play a library without
    // those entries. Each resolver has its own copy of the set, while the table is shared.
    return [missing](const char* name) -> void* {
        if (missing.count(name)) return nullptr;
        auto it = table.find(name);
        return it == table.end() ? nullptr : it->second;
    };
}

// The keys carry the library's prefix, the functions do not: ENTRY(FIND_LINE) binds
// "ZULWATCH_FIND_LINE" to W_FIND_LINE.
zul::TWatchProxy::Resolver WatchResolver(std::set<std::string> missing) {
    static const std::map<std::string, void*> table = {
#define ENTRY(name) {"ZULWATCH_" #name, reinterpret_cast<void*>(&W_##name)},
        ENTRY(LOAD_COD) ENTRY(LOAD_COFF) ENTRY(GET_FILENAME) ENTRY(GET_SYMBOL_LIST) ENTRY(EVALUATE) ENTRY(EVALUATE2)
            ENTRY(ADD_DEFINE) ENTRY(INTERPRET_STACK) ENTRY(INTERPRET_STACK2) ENTRY(FIND_FUNCTION) ENTRY(DEBUGGER_IO)
                ENTRY(FIND_LINE) ENTRY(GET_FUNCTION_ADDR)
#undef ENTRY
    };
    return [missing](const char* name) -> void* {
        if (missing.count(name)) return nullptr;
        auto it = table.find(name);
        return it == table.end() ? nullptr : it->second;
    };
}

}  // namespace fake

#pragma pop_macro("slots")
