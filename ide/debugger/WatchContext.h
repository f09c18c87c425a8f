// What the Watches, Eval and Break Log windows need of a debug session, and the target RAM the watch
// library reads and writes while it evaluates.
//
// In: the session (halted or not, the halted program's source position, the breakpoints), the watch
// library's entries, the driver's RAM read and write, the editor caret's source position. Out: value
// texts from ZULWATCH_EVALUATE2 and the RAM bytes an expression changed.
#pragma once

#include "WatchProxy.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zul {

class RamLogic;
ZULWATCH_READ_RAM ServiceRead();  // RamLogic::ReadService

// A breakpoint as the Break Log sees it: its source position and address, in the Breaks list's order.
struct WatchBreak {
    int file = -1;
    int line = 0;
    int32_t address = 0;
};

// Every member may be left empty: the windows then act as if there were no session.
struct WatchContext {
    std::function<bool()> isHalted;
    std::function<std::pair<int, int>()> position;  // the halted program's (file number, C line)
    std::function<const WatchEntries*()> library;   // null: no watch library loaded
    // The session's target-RAM read service (the RAM window's): when it answers, the watch library
    // reads target RAM through it; otherwise through readTarget, byte by byte remembered per evaluation.
    std::function<class RamLogic*()> ramService;
    std::function<bool(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error)> readTarget;
    std::function<bool(uint16_t address, uint8_t value, std::string& error)> writeTarget;
    std::function<void(const std::string& text)> showError;  // the session's error list
    std::function<std::vector<WatchBreak>()> breakpoints;
    // The editor caret as a session position; false (file -1, line 0) when the file is not the session's.
    std::function<bool(int& file, int& line)> caretPosition;

    bool Halted() const { return isHalted && isHalted(); }
    const WatchEntries* Library() const { return library ? library() : nullptr; }
};

// Target RAM for the watch library during one evaluation: the session's read service when there is
// one, else each byte is read from the target (readTarget) the first time the library asks for it;
// later reads see the library's own writes. After the evaluation Changes() lists the bytes whose value
// the library changed.
class WatchRamReads {
public:
    explicit WatchRamReads(const WatchContext& context) : context_(context) {}

    void Begin();  // forgets every byte of the previous evaluation
    // ZULWATCH_READ_RAM with this object as the context.
    static uint8_t Read(void* self, uint16_t start, uint16_t count, uint8_t** bytes);
    // (address, new value) in address order.
    std::vector<std::pair<uint16_t, uint8_t>> Changes() const;
    // One evaluation: `evaluate` gets the read function and its context (the read service's, with its
    // BeginWatchReads/EndWatchReads around the call, or this object's).
    template <typename Evaluate>
    auto Evaluation(Evaluate evaluate);
    // False: through the read service, the library's changes do not reach the RAM window's copy.
    bool keepChanges = true;

private:
    RamLogic* BeginService();
    void EndService(RamLogic* service);

    const WatchContext& context_;
    std::vector<std::pair<uint16_t, uint8_t>> serviceChanges_;
    bool serviceUsed_ = false;
    std::vector<uint8_t> current_ = std::vector<uint8_t>(0x10000), original_ = std::vector<uint8_t>(0x10000);
    std::vector<bool> known_ = std::vector<bool>(0x10000);
};

template <typename Evaluate>
auto WatchRamReads::Evaluation(Evaluate evaluate) {
    RamLogic* service = BeginService();
    struct End {
        WatchRamReads* self;
        RamLogic* service;
        ~End() { self->EndService(service); }
    } end{this, service};
    return service ? evaluate(ServiceRead(), static_cast<void*>(service))
                   : evaluate(&WatchRamReads::Read, static_cast<void*>(this));
}

// ZULWATCH_EVALUATE2 at (file, line) into a buffer of `size` bytes with `limit` as the limit; the text
// the library wrote (empty without a library). `answer` gets the library's answer (0 without one).
class DebugController;
// The context of a session run by `controller`; `caret` gives the active editor's file and line.
WatchContext MakeWatchContext(DebugController& controller, std::function<bool(std::string& file, int& line)> caret);

std::string EvaluateWatch(const WatchContext& context, WatchRamReads& reads, int file, int line,
                          const std::string& expression, size_t size, uint32_t limit, uint16_t& answer);

}  // namespace zul
