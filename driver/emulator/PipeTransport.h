// The in-process back end of ByteTransport: a pipe to an EmulatedUnit living in the same process.
//
// In: the driver's writes and line settings. Out: the unit's bytes when they are due on the clock.
// The pipe lists one device, index 0; writes reach the unit at once and the unit answers at once, so
// on a virtual clock a whole session runs in the time the driver's own waits take.
#pragma once

#include "ByteTransport.h"
#include "EmulatedUnit.h"

namespace zul::emu {

class PipeTransport final : public drv::ByteTransport {
public:
    explicit PipeTransport(EmulatedUnit& unit) : unit_(unit) {}

    std::vector<drv::TransportDevice> ListDevices() override;
    bool OpenByIndex(int32_t index) override;
    bool Reopen() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::string LastErrorText() const override { return lastError_; }

    size_t BytesAvailable(size_t n) override;
    drv::Bytes ReadBytes(size_t n) override;
    uint8_t PeekByte(size_t n) override;
    void WriteBytes(const drv::Bytes& bytes) override;
    void PurgeInput() override;
    void PurgeOutput() override {}
    void SetBaudRate(int32_t baud) override { baud_ = baud; }
    int32_t BaudRate() const override { return baud_; }
    void SetDTR(bool on) override;
    void SetRTS(bool on) override {
        rts_ = on;
        unit_.SetRts(on);
    }
    bool GetCTS() override { return open_ && unit_.Cts(); }

    // What tests look at: every byte written, and how often the pipe was opened and closed.
    drv::Bytes written;
    int opens = 0, closes = 0;
    bool failOpen = false;     // the next opens fail with "Unable to open"
    bool listNothing = false;  // ListDevices finds no unit (the pipe still opens on index 0)
    int32_t deviceIndex = 0;   // the index the pipe opens on (a COM port number in the serial build's tests)

private:
    EmulatedUnit& unit_;
    bool open_ = false;
    int32_t baud_ = 0;
    bool dtr_ = true, rts_ = true;
    drv::Bytes rx_;
    std::string lastError_;
};

}  // namespace zul::emu
