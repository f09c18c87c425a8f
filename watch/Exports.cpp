// The ZULWATCH_* entries over one process-wide session: the loaded program's debug information.
// Every entry catches everything; texts go out cut to the caller's limit.
#include "DebugInfo.h"
#include "Evaluator.h"

#include "zul/watch_api.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace zul::watch {
namespace {

// The pointer is empty until a load succeeds, and every entry point reads this one session, so a
// load replaces the program for all of them.
struct Session {
    std::unique_ptr<DebugInfo> info;
};

// A function-local static is built on the first call, so the session exists whichever entry is
// called first.
Session& session() {
    static Session s;
    return s;
}

// At most limit - 1 characters and the NUL.
void put(char* buffer, uint32_t limit, const std::string& text) {
    // A limit of 0 has to leave here: limit - 1 is unsigned and would wrap to 0xFFFFFFFF.
    if (!buffer || limit == 0) return;
    // With limit 5, "{1, 2, 3, 250}" goes out as "{1, " with the NUL in buffer[4].
    const size_t n = std::min<size_t>(text.size(), limit - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// The pointer belongs to the session and dangles after the next load, so callers fetch it anew on
// each entry and don't keep it.
const DebugInfo* loaded() { return session().info.get(); }

// "file:line" of a record, the file without its folder; "?" for none and for a word of no line (a
// routine the compiler made).
std::string fileAndLine(const DebugInfo& info, const LineRecord* r) {
    if (!r || r->line == 0) return "?";
    std::string name = r->file < info.files.size() ? info.files[r->file] : "?";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name + ":" + std::to_string(r->line);
}

// The function of a frame: the one at the address (the PC), or the one of the call before a return
// address.
const Function* frameFunction(const DebugInfo& info, uint32_t address, bool isReturn) {
    // The word at a return address may already belong to the next line or function, so the record
    // before it decides; without such a record the address itself is looked up.
    const LineRecord* r = isReturn ? info.lineBefore(address) : nullptr;
    return info.functionAt(r ? r->address : address);
}

// A frame: the function at the address (the PC, or the call before a return address) and its line.
std::string frameLine(const DebugInfo& info, uint32_t address, bool isReturn, RamAccess ram, bool withValues) {
    const LineRecord* r = isReturn ? info.lineBefore(address) : info.lineAt(address);
    // A PC with no record of its own takes the one before it. For a return address that lookup has
    // already been made.
    if (!r && !isReturn) r = info.lineBefore(address);
    const Function* f = frameFunction(info, address, isReturn);
    std::string text = f ? f->name : "?";
    text += "(";
    // Without a function, or with id 0, the parentheses stay empty; id 0 would otherwise match
    // parameters whose parent is 0.
    if (f && f->id) {
        bool first = true;
        for (const auto& [id, e] : info.identifiers)
            if (e.kind == kind::Para && e.parent == f->id) {
                text += (first ? "" : ", ") + e.name;
                if (withValues) {
                    // Caught for each parameter, so one value that cannot be read shows as "q=?"
                    // and the rest of the frame and the stack still appear.
                    try {
                        text += "=" + FormatIdentifier(info, e, ram);
                    } catch (const std::exception&) {
                        text += "=?";
                    }
                }
                first = false;
            }
    }
    return text + ") " + fileAndLine(info, r);
}

uint16_t interpretStack(uint32_t pc, uint8_t depth, const uint32_t* returns, char* buffer, uint32_t limit,
                        RamAccess ram, bool withValues) {
    const DebugInfo* info = loaded();
    if (!info) {
        put(buffer, limit, "");
        return 0;
    }
    std::string text = frameLine(*info, pc, false, ram, withValues);
    // Outwards frame by frame: a function entered by GOTO goes back to its caller by a GOTO, which
    // leaves nothing on the hardware stack; a called one returns to the next return address (the
    // last one is the innermost; a return address points after its call).
    const Function* f = frameFunction(*info, pc, false);
    // Index of the newest return address not yet used. Depth 0 gives -1, so the array is never
    // read.
    int k = int(depth) - 1;
    // The bound ends the walk even if GOTO returns lead round in a circle, since those steps use
    // up no stack entry. With the PC's own frame the text holds at most 64 frames.
    for (int frames = 1; frames < 64; ++frames) {
        uint32_t to = 0;
        // The call itself fills in `to`, hence the empty branch. It must come before the stack: if
        // A was called and went on to B by GOTO, the one return address belongs to A, and using it
        // for B would drop A's frame.
        if (f && info->returnsByGoto(*f, to)) {
        } else if (k >= 0 && returns) {
            to = returns[k--];
        } else {
            break;
        }
        text += "\n" + frameLine(*info, to, true, ram, withValues);
        // The function must move outwards together with the text, because the next round asks how
        // this one returns. If none is found, the next round falls back to the stack.
        f = frameFunction(*info, to, true);
    }
    put(buffer, limit, text);
    return 1;
}

}  // namespace
}  // namespace zul::watch

using namespace zul::watch;

extern "C" {

uint16_t ZULWATCH_LOAD_COD(uint32_t kind, const char* fileName) {
    try {
        // The old program goes before the arguments are checked, so after any failed load nothing
        // is loaded, rather than the previous program.
        session().info.reset();
        if (kind != 2 || !fileName) return 0;
        session().info = std::make_unique<DebugInfo>(ReadCodDebugInfo(fileName));
        return 1;
    } catch (...) {
        session().info.reset();
        return 0;
    }
}

// Returns 1 when loaded, 2 for a null name or a file that cannot be interpreted, and low byte 5
// with the error number in the high byte when the file cannot be read.
uint16_t ZULWATCH_LOAD_COFF(const char* fileName) {
    try {
        session().info.reset();
        if (!fileName) return 2;
        int error = 0;
        try {
            // This read only obtains the error number; its contents are dropped and the loader is
            // given the name again. The inner try keeps a read failure apart from a format
            // failure, which ends in the outer catch.
            ReadWholeFile(fileName, &error);
        } catch (const DebugFileError&) {
            // Error 2 gives (2 << 8) | 5 = 0x0205. The cap at 127 keeps the result at or below
            // 0x7F05.
            return static_cast<uint16_t>((std::min(error, 127) << 8) | 5);
        }
        session().info = std::make_unique<DebugInfo>(ReadCoffDebugInfo(fileName));
        return 1;
    } catch (...) {
        session().info.reset();
        return 2;
    }
}

uint16_t ZULWATCH_GET_FILENAME(uint16_t file, char* buffer) {
    try {
        const DebugInfo* info = loaded();
        if (!info || file >= info->files.size()) return 0;
        // No size is passed in, so the caller's buffer must hold 301 bytes: 300 characters and the
        // NUL.
        put(buffer, 301, info->files[file]);
        return 1;
    } catch (...) {
        return 0;
    }
}

// Kind 8 lists the defines, kinds 1 and 2 the parameters and locals at the position followed by
// the globals, and kind 4 the globals alone. Any other kind succeeds with an empty text.
uint16_t ZULWATCH_GET_SYMBOL_LIST(int16_t file, uint16_t line, uint32_t kind, char* buffer, uint32_t size) {
    try {
        const DebugInfo* info = loaded();
        if (!info) {
            put(buffer, size, "");
            return 0;
        }
        std::string text;
        auto add = [&](const std::string& item) { text += (text.empty() ? "" : "\n") + item; };
        if (kind == 8) {
            for (const auto& [name, value] : info->defines) add("#define " + name + " " + value);
        } else if (kind == 1 || kind == 2 || kind == 4) {
            if (kind != 4 && file >= 0)
                if (const Function* f = info->functionAtLine(file, line); f && f->id) {
                    for (const auto& [id, e] : info->identifiers)
                        if (e.kind == kind::Para && e.parent == f->id && !e.name.empty())
                            add(e.name + " " + TypeName(*info, e));
                    // The low 14 bits of a scope hold the function's id: 0x4005 & 0x3FFF is 5.
                    // Scope 0xFFFF is excluded first, since masking would turn it into id 0x3FFF.
                    for (const auto& [id, e] : info->identifiers)
                        if (e.kind == kind::Var && e.scope != 0 && e.scope != 0xFFFF && (e.scope & 0x3FFF) == f->id &&
                            !e.name.empty())
                            add(e.name + " " + TypeName(*info, e));
                }
            for (const auto& [id, e] : info->identifiers)
                if (e.kind == kind::Var && e.scope == 0 && !e.name.empty() && e.name[0] != '@')
                    add(e.name + " " + TypeName(*info, e));
        }
        put(buffer, size, text);
        return 1;
    } catch (...) {
        put(buffer, size, "");
        return 0;
    }
}

// Shared by both evaluate entries. A failure returns 0 and puts its reason in the result buffer
// after "ERROR: ", so the caller has a text to show either way.
static uint16_t evaluate(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit,
                         RamAccess ram) {
    try {
        const DebugInfo* info = loaded();
        if (!info) throw EvaluationError("no program is loaded");
        // Checked before the call below, which builds a std::string from the pointer and must not
        // be given null.
        if (!expression) throw EvaluationError("empty expression");
        // A negative file means no position, which leaves only globals in scope.
        const Function* scope = file >= 0 ? info->functionAtLine(file, line) : nullptr;
        put(result, limit, Evaluate(*info, scope, expression, ram));
        return 1;
    } catch (const std::exception& e) {
        put(result, limit, std::string("ERROR: ") + e.what());
        return 0;
    } catch (...) {
        put(result, limit, "ERROR: internal error");
        return 0;
    }
}

uint16_t ZULWATCH_EVALUATE(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit) {
    return evaluate(file, line, expression, result, limit, {});
}

uint16_t ZULWATCH_EVALUATE2(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit,
                            uint32_t reserved, ZULWATCH_READ_RAM readRam, void* context) {
    return evaluate(file, line, expression, result, limit, {readRam, context});
}

uint16_t ZULWATCH_ADD_DEFINE(const char* text) {
    try {
        if (!text || !session().info) return 0;
        const std::string t(text);
        // "EXTRA (LIMIT+1)" splits at the first blank into name "EXTRA" and value "(LIMIT+1)".
        // Without a blank the whole text is the name and the value is empty; a leading blank
        // leaves no name and is refused.
        const size_t blank = t.find(' ');
        const std::string name = t.substr(0, blank);
        if (name.empty()) return 0;
        session().info->defines.emplace_back(name, blank == std::string::npos ? "" : t.substr(blank + 1));
        return 1;
    } catch (...) {
        return 0;
    }
}

uint16_t ZULWATCH_INTERPRET_STACK(uint32_t pc, uint8_t depth, const uint32_t* returns, char* buffer, uint32_t limit) {
    try {
        return interpretStack(pc, depth, returns, buffer, limit, {}, false);
    } catch (...) {
        put(buffer, limit, "");
        return 0;
    }
}

uint16_t ZULWATCH_INTERPRET_STACK2(uint32_t pc, uint8_t depth, const uint32_t* returns, char* buffer, uint32_t limit,
                                   ZULWATCH_READ_RAM readRam, void* context) {
    try {
        return interpretStack(pc, depth, returns, buffer, limit, {readRam, context}, true);
    } catch (...) {
        put(buffer, limit, "");
        return 0;
    }
}

uint16_t ZULWATCH_FIND_FUNCTION(uint32_t address, uint32_t* runOver, char* name, char* second) {
    try {
        // The sizes are fixed by the interface: `second` needs 46 bytes and is only ever emptied,
        // `name` needs 41 and gets at most 40 characters.
        put(second, 46, "");
        const DebugInfo* info = loaded();
        const Function* f = info ? info->functionAt(address) : nullptr;
        if (runOver) *runOver = f ? info->lastInstruction(*f) : 0;
        put(name, 41, f ? f->name : "");
        return f ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint16_t ZULWATCH_DEBUGGER_IO(uint32_t, void*) { return 0; }

// Mode 1 turns file and line into an address, mode 2 a listing line into an address, and mode 3 an
// address into whichever of file, line and listing line the caller gave pointers for. An unknown
// mode or a missing required pointer returns 0.
uint16_t ZULWATCH_FIND_LINE(uint32_t mode, uint16_t* file, uint16_t* line, uint16_t* listLine, uint32_t* address,
                            uint8_t*) {
    try {
        const DebugInfo* info = loaded();
        if (!info) return 0;
        if (mode == 1 && file && line && address) return info->addressOfLine(*file, *line, *address) ? 1 : 0;
        if (mode == 2 && listLine && address) return info->addressOfListLine(*listLine, *address) ? 1 : 0;
        if (mode == 3 && address) {
            const LineRecord* r = info->lineAt(*address);
            if (!r) return 0;
            if (file) *file = r->file;
            if (line) *line = r->line;
            if (listLine) *listLine = static_cast<uint16_t>(r->listLine);
            return 1;
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

uint16_t ZULWATCH_GET_FUNCTION_ADDR(const char* name, uint32_t* address) {
    try {
        const DebugInfo* info = loaded();
        // Set before anything can fail, so an unknown name leaves 0xFFFFFFFF and not 0, which is a
        // real program address.
        if (address) *address = 0xFFFFFFFFu;
        if (!info || !name) return 0;
        for (const Function& f : info->functions)
            if (f.name == name) {
                if (address) *address = f.start;
                return 1;
            }
        return 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
