// The USB build's transport: one debugger unit through the D2XX-like layer (D2xx.h).
//
// In: the device to open (by index, serial number or description), bytes, line settings. Out: the
// unit's bytes through a receive buffer. Every setting is remembered while closed and applied again
// after each (re)open. Before each write, purge and line change, and before a read when the last check
// is older than kReadCheckMs, a status check reopens a lost device and calls the reconnect callback;
// when the device stays lost, "Connection Lost" becomes the last error, goes to the error log and the
// operation fails with it (EtvkUException). Waits block on the device (WaitForData).
#pragma once

#include "ByteTransport.h"
#include "D2xx.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zul::drv {

class TD2Comm final : public ByteTransport {
public:
    explicit TD2Comm(std::unique_ptr<D2xx> device) : d_(std::move(device)) {}
    ~TD2Comm() override { Close(); }

    std::vector<TransportDevice> ListDevices() override;
    bool OpenByIndex(int32_t index) override;
    bool OpenBySerial(const std::string& serial);
    bool OpenByDescription(const std::string& description);
    bool Reopen() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::string LastErrorText() const override { return lastError_; }

    size_t BytesAvailable(size_t n) override;
    Bytes ReadBytes(size_t n) override;
    uint8_t PeekByte(size_t n) override;
    bool WaitForData(size_t count, uint32_t timeoutMs) override;
    void WriteBytes(const Bytes& bytes) override;
    void PurgeInput() override;
    void PurgeOutput() override;

    void SetBaudRate(int32_t baud) override;
    int32_t BaudRate() const override { return baud_; }
    void SetDTR(bool on) override;
    void SetRTS(bool on) override;
    bool GetCTS() override;

    // Where failures are logged (the communication log); may be empty.
    std::function<void(const std::string&)> errorLog;
    // The most bytes one refill takes from the device (it reads in chunks of 65,533 until the queue is empty).
    static constexpr size_t kRefillLimit = 1 << 20;
    // Reads check the device's status at most this often (writes, purges and line changes every time).
    static constexpr int kReadCheckMs = 50;

private:
    enum class Mode { Index, Serial, Description };
    bool record(int status, const std::string& text);  // true when status is 0
    bool open(Mode mode);
    void applySettings();
    void check();
    void checkBeforeRead();
    void refill();

    std::unique_ptr<D2xx> d_;
    Mode mode_ = Mode::Index;
    int32_t index_ = 0;
    std::string deviceText_;
    int32_t baud_ = 0;
    bool dtr_ = false, rts_ = false, dtrSet_ = false, rtsSet_ = false;
    bool open_ = false;
    bool checking_ = false;
    Bytes rx_;
    size_t waiting_ = 0;  // what the last wait found waiting in the device, for the next refill
    std::chrono::steady_clock::time_point lastReadCheck_{};
    std::string lastError_;
    int lastStatus_ = 0;
};

}  // namespace zul::drv
