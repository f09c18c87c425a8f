// What the RAM, Data EE and Stack windows need of a debug session: its state, its messages, the
// driver's memory and stack calls and the watch library's stack and source-position answers.
//
// In: the window's requests. Out: the controller's state and error display, the driver calls (false
// with the driver's text; TRequestUnloadException when the driver is being unloaded) and the watch
// library's answers. ControllerTargetAccess answers them from a DebugController; the window tests use
// in-memory fakes.
#pragma once

#include "zul/watch_api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

class DebugController;

class DebugTargetAccess {
public:
    virtual ~DebugTargetAccess() = default;
    virtual int State() = 0;
    virtual void SetState(int state) = 0;
    virtual void ShowError(const std::string& text) = 0;
    virtual void SetBusyCursor(bool) {}

    virtual bool ValidRam(uint16_t start, uint16_t count, uint8_t* flags, std::string& error) = 0;
    virtual bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) = 0;
    virtual bool WriteRam(uint16_t address, uint8_t value, std::string& error) = 0;
    virtual bool ReadEeprom(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) = 0;
    virtual bool WriteEeprom(uint16_t address, uint8_t value, std::string& error) = 0;
    // The hardware stack: `returns` null asks only the depth.
    virtual bool ReadStack(int16_t& depth, uint32_t* returns, std::string& error) = 0;
    // The return addresses the call stack is made from, given the driver's (oldest first): the
    // session may know them better; `note` says why callers are missing when it cannot know them.
    virtual void CallReturns(std::vector<uint32_t>&, std::string& note) { note.clear(); }
    // The data EEPROM of the session's part in bytes (0: none).
    virtual int EepromSize() = 0;

    // The watch library: the call stack as text (false: not answered 1), a function's address, an
    // address's source position, and showing a source position in an editor.
    virtual bool InterpretStack(uint8_t depth, const uint32_t* returns, std::string& text, ZULWATCH_READ_RAM read,
                                void* object) = 0;
    virtual bool FunctionAddress(const std::string& name, uint32_t& address) = 0;
    virtual bool FindLine(uint32_t address, int& file, int& line, int& listLine) = 0;
    virtual void ShowSourcePosition(int file, int line, int listLine) = 0;
};

// The session of a DebugController. `eepromSize` answers the part's data EEPROM (0 when unset).
class ControllerTargetAccess : public DebugTargetAccess {
public:
    explicit ControllerTargetAccess(DebugController* controller = nullptr) : controller_(controller) {}
    void SetController(DebugController* controller) { controller_ = controller; }
    std::function<int()> eepromSize;
    std::function<void(bool)> busyCursor;

    int State() override;
    void SetState(int state) override;
    void ShowError(const std::string& text) override;
    void SetBusyCursor(bool busy) override {
        if (busyCursor) busyCursor(busy);
    }
    bool ValidRam(uint16_t start, uint16_t count, uint8_t* flags, std::string& error) override;
    bool ReadRam(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) override;
    bool WriteRam(uint16_t address, uint8_t value, std::string& error) override;
    bool ReadEeprom(uint16_t start, uint16_t count, uint8_t* bytes, std::string& error) override;
    bool WriteEeprom(uint16_t address, uint8_t value, std::string& error) override;
    bool ReadStack(int16_t& depth, uint32_t* returns, std::string& error) override;
    void CallReturns(std::vector<uint32_t>& returns, std::string& note) override;
    int EepromSize() override { return eepromSize ? eepromSize() : 0; }
    bool InterpretStack(uint8_t depth, const uint32_t* returns, std::string& text, ZULWATCH_READ_RAM read,
                        void* object) override;
    bool FunctionAddress(const std::string& name, uint32_t& address) override;
    bool FindLine(uint32_t address, int& file, int& line, int& listLine) override;
    void ShowSourcePosition(int file, int line, int listLine) override;

private:
    DebugController* controller_;
};

}  // namespace zul
