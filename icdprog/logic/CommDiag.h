// The logic of the serial troubleshooter ("ICD Serial Tests"): the link to a unit tested step by step
// with the driver's low-level operations (park and restore the driver's transport, open and free a
// port, reset the unit, send a packet, read a reply) and every problem found as one result line.
//
// In: the low-level call (DBG_SEND_LL_COMMAND of the serial build), the port number and the view.
// Out: the result lines; the success text of a test only when it found no problem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zul {

class ICommDiagView {
public:
    virtual ~ICommDiagView() = default;
    virtual void ClearResults() = 0;
    virtual void AddResult(const std::string& line) = 0;
    virtual bool ResultsEmpty() const = 0;
    virtual void SetControlsEnabled(bool enabled) = 0;
    // The results drawn red for a moment (events go on), then black again.
    virtual void Flash() {}
    virtual int PortNumber() const = 0;
};

// The code of a rate in the unit's baud-rate command; 255 for a rate it does not know.
uint8_t BaudCode(int rate);

class Tcommdiagwnd {
public:
    // Operation, arguments, reply (out), error text (out) -> success.
    using LowLevel = std::function<bool(int32_t, const std::string&, std::string&, std::string&)>;
    Tcommdiagwnd(LowLevel ll, ICommDiagView& view) : ll_(std::move(ll)), view_(view) {}

    void Shown();
    void Hidden();
    void PortTest();
    void ResetTest();
    void BaudRateTest();
    bool CanClose() const { return !busy_; }
    bool Busy() const { return busy_; }

    void StartTest();
    void FinishTest(const std::string& success);
    void TestBaudRate(int rate);

private:
    bool Call(int32_t op, const std::string& args, std::string& reply, const std::string& prefix = {});
    std::string OpenArguments(int rate) const;
    LowLevel ll_;
    ICommDiagView& view_;
    bool busy_ = false;
};

}  // namespace zul
