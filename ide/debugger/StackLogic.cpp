/*
 * Turns the target's return addresses into lines of text and leads from such a line back to source
 * code. Refresh reads the addresses, lets the session adjust them, has them interpreted and stores
 * the result through SplitLines. OpenFunction takes one of those lines, cuts out the name with
 * FunctionName and looks up its address and source position. FirstFramePosition works on frame
 * texts handed to it and does not touch the stored lines.
 */
#include "StackLogic.h"

#include "DbgProxy.h"
#include "RamLogic.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zul {

std::vector<std::string> StackLogic::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    char quote = 0;
    auto finish = [&] {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) lines.push_back(line.substr(first));
        line.clear();
    };
    // Inside quotes a line end is ordinary text, until the same quote character comes again.
    // Outside them CR LF finishes twice, and the second, empty line is dropped.
    for (const char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
            line += c;
        } else if (c == '\r' || c == '\n') {
            finish();
        } else {
            if (c == '"' || c == '\'') quote = c;
            line += c;
        }
    }
    finish();
    return lines;
}

// Stops at the first other character, so "main(x)" gives "main" and a line that begins with a
// bracket gives an empty name.
std::string StackLogic::FunctionName(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && (std::isalnum(static_cast<unsigned char>(line[n])) || line[n] == '_' || line[n] == '@'))
        ++n;
    return line.substr(0, n);
}

bool StackLogic::FirstFramePosition(const std::vector<std::string>& frames, const std::vector<std::string>& sourceFiles,
                                    int& file, int& line) {
    for (const std::string& frame : frames) {
        // What follows the frame's ") ": parameter values are not asked for, so none holds one.
        const size_t close = frame.find(") ");
        if (close == std::string::npos) continue;
        const std::string position = frame.substr(close + 2);
        const size_t colon = position.rfind(':');
        // Digits alone may follow the last colon.
        if (colon == std::string::npos || colon + 1 == position.size() ||
            position.find_first_not_of("0123456789", colon + 1) != std::string::npos)
            continue;
        const unsigned long number = std::stoul(position.substr(colon + 1));
        if (number == 0 || number > 0xFFFF) continue;
        const std::string name = position.substr(0, colon);
        for (size_t i = 0; i < sourceFiles.size(); ++i) {
            const std::string& path = sourceFiles[i];
            const size_t slash = path.find_last_of("/\\");
            if ((slash == std::string::npos ? path : path.substr(slash + 1)) != name) continue;
            file = static_cast<int>(i);
            line = static_cast<int>(number);
            return true;
        }
    }
    return false;
}

bool StackLogic::Refresh() {
    lines_.clear();
    try {
        int16_t depth = 0;
        std::string error;
        // The first read has no buffer and serves only to learn the depth that sizes it.
        if (!target_.ReadStack(depth, nullptr, error)) {
            target_.ShowError(error);
            return false;
        }
        depth = std::max<int16_t>(depth, 0);
        // The driver fills up to 32 entries whatever it was asked.
        std::vector<uint32_t> returns(std::max<size_t>(32, static_cast<size_t>(depth)), 0);
        if (!target_.ReadStack(depth, returns.data(), error)) {
            target_.ShowError(error);
            return false;
        }
        // The second read sets the depth anew, so it is held within the buffer.
        depth = std::clamp<int16_t>(depth, 0, static_cast<int16_t>(returns.size()));
        returns.resize(static_cast<size_t>(depth));
        std::string note;
        target_.CallReturns(returns, note);
        // The count is passed as a uint8_t; 256 entries would turn into 0.
        returns.resize(std::min<size_t>(returns.size(), 255));
        std::string text;
        if (ram_) ram_->BeginWatchReads();
        const bool ok = target_.InterpretStack(static_cast<uint8_t>(returns.size()), returns.data(), text,
                                               ram_ ? &RamLogic::ReadService : nullptr, ram_);
        if (ram_) ram_->EndWatchReads();
        // A failed interpretation shows as a single error line and still counts as a refresh,
        // unlike a failed driver read.
        if (!ok)
            lines_ = {kStackError};
        else
            lines_ = SplitLines(text);
        if (!note.empty()) lines_.push_back(note);
    } catch (const TRequestUnloadException&) {
        // The driver is going away: no message is shown and the lines stay empty.
        return false;
    }
    return true;
}

// Each lookup needs the result of the one before, and the editor is touched only after all have
// succeeded.
bool StackLogic::OpenFunction(const std::string& line) {
    const std::string name = FunctionName(line);
    uint32_t address = 0;
    if (name.empty() || !target_.FunctionAddress(name, address)) return false;
    int file = 0, sourceLine = 0, listLine = 0;
    if (!target_.FindLine(address, file, sourceLine, listLine)) return false;
    target_.ShowSourcePosition(file, sourceLine, listLine);
    return true;
}

}  // namespace zul
