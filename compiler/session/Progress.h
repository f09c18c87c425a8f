// The progress callback of COMPILE.
//
// In: the caller's callback and the protocol word (0x2143 switches the progress reports on). Out:
// (show, text, code) calls on the compiling thread. Some codes go out on every compile, the others
// only while progress reports are on.
#pragma once

#include "zul/compiler_api.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

namespace progress {
inline constexpr uint32_t Blank = 0;
inline constexpr uint32_t Compiling = 10;
inline constexpr uint32_t SourceFolder = 11;
inline constexpr uint32_t Summary = 20;
inline constexpr uint32_t End = 21;
inline constexpr uint32_t Linking = 70;
inline constexpr uint32_t CompilingFile = 75;
inline constexpr uint32_t WritingHex = 80;
inline constexpr uint32_t WritingSymbols = 90;
inline constexpr uint32_t WritingTree = 91;
inline constexpr uint32_t WritingStatistics = 92;
inline constexpr uint32_t WritingListing = 93;
inline constexpr uint32_t KeepingIntermediate = 95;
inline constexpr uint32_t WritingProject = 96;
inline constexpr uint32_t WritingMap = 97;
inline constexpr uint32_t WritingCod = 98;
inline constexpr uint32_t WritingCoff = 99;
inline constexpr uint32_t MemoryHeading = 100;
inline constexpr uint32_t RomUsage = 101;
inline constexpr uint32_t RamUsage = 102;
inline constexpr uint32_t SourceLines = 213;
}  // namespace progress

inline constexpr uint32_t kShowLine = 1;
inline constexpr uint32_t kShowNothing = 0;
inline constexpr uint32_t kShowHeading = 2;

class Progress {
public:
    Progress(TCompileStatusProc callback, uint16_t protocolWord)
        : callback_(callback), on_(protocolWord == ZUL_PROGRESS_PROTOCOL) {}

    bool reportsOn() const { return on_; }
    // Sent on every compile.
    void send(uint32_t show, const std::string& text, uint32_t code) const {
        if (callback_) callback_(show, text.c_str(), code);
    }
    // Sent only while progress reports are on.
    void sendWhenOn(uint32_t show, const std::string& text, uint32_t code) const {
        if (on_) send(show, text, code);
    }
    // A notification without text (code 213), only while progress reports are on.
    void notifyWhenOn(uint32_t code) const {
        if (on_ && callback_) callback_(kShowNothing, nullptr, code);
    }

private:
    TCompileStatusProc callback_;
    bool on_;
};

}  // namespace zul::compiler
