// The logic of the "Write One Word" window: one program-memory word written at an address and read
// back. In fast program mode a word that is not erased (0x3FFF) is written only after the user agreed.
//
// In: the two hexadecimal fields, the driver entries, the target state (program mode, status text),
// the messages and the advanced window's disable/enable. Out: the word written; the status text or
// the error.
#pragma once

#include "DriverBinding.h"

#include <functional>
#include <optional>
#include <string>

namespace zul {

class MessagePresenter;
class TTargetState;

// 1 to 6 hexadecimal digits after trimming blanks, any case; nullopt for anything else.
std::optional<uint32_t> ParseHexWord(const std::string& text);

class TWriteOne {
public:
    TWriteOne(const DbgEntries& dbg, TTargetState& state, MessagePresenter& presenter,
              std::function<void(bool)> enableAdvanced)
        : dbg_(dbg), state_(state), presenter_(presenter), enableAdvanced_(std::move(enableAdvanced)) {}
    // The Write button; `enableWrite` switches the button.
    void Write(const std::string& address, const std::string& value, const std::function<void(bool)>& enableWrite);

private:
    void WriteAndCheck(uint32_t address, uint32_t value);
    void Error(const std::string& text);
    const DbgEntries& dbg_;
    TTargetState& state_;
    MessagePresenter& presenter_;
    std::function<void(bool)> enableAdvanced_;
};

}  // namespace zul
