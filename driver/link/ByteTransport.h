// The byte stream between the driver and the debugger unit: what the link layer uses of the USB
// transport and of the COM port, and nothing more.
//
// In: bytes to write, line and rate settings. Out: bytes the unit sent, in arrival order, through a
// receive buffer that can be looked at without taking from it.
//
// A back end records a failed device call in lastErrorText() and returns normally; only the link
// layer's own time-outs turn a dead link into an error. Settings made while closed are remembered
// and applied at the next open. The driver calls every operation on the host's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul::drv {

// A byte string: one char per byte.
using Bytes = std::string;

// One unit the back end can open (the USB build lists D2XX devices; a COM port lists one).
struct TransportDevice {
    std::string description;
    std::string serial;
    int32_t index = 0;
};

class ByteTransport {
public:
    virtual ~ByteTransport() = default;

    // --- opening ---
    virtual std::vector<TransportDevice> ListDevices() = 0;
    virtual bool OpenByIndex(int32_t index) = 0;  // applies every remembered setting on success
    virtual void Close() = 0;
    // Closes the device and opens the same one again, applying every remembered setting; false when it
    // does not open. Back ends that open anything but index 0 override it.
    virtual bool Reopen() {
        Close();
        return OpenByIndex(0);
    }
    virtual bool IsOpen() const = 0;
    virtual std::string LastErrorText() const = 0;

    // --- reading (nothing while closed) ---
    // Refills the receive buffer from the device when it holds fewer than n bytes; the buffered count.
    virtual size_t BytesAvailable(size_t n) = 0;
    bool DataAvailable() { return BytesAvailable(1) > 0; }
    // Takes min(n, buffered) bytes from the front of the receive buffer.
    virtual Bytes ReadBytes(size_t n) = 0;
    // The n-th buffered byte (1-based) without taking it; 0 when fewer than n are buffered.
    virtual uint8_t PeekByte(size_t n) = 0;
    // Blocks, without using the processor meanwhile, until count bytes are there (buffered or waiting
    // in the device), the device hangs up, or timeoutMs have passed; it may end sooner, and the caller
    // looks again. False, at once, from a back end that cannot wait (the waiting loops then pass the
    // time themselves).
    virtual bool WaitForData(size_t /*count*/, uint32_t /*timeoutMs*/) { return false; }

    // --- writing and purging ---
    virtual void WriteBytes(const Bytes& bytes) = 0;
    void WriteByte(uint8_t b) { WriteBytes(Bytes(1, static_cast<char>(b))); }
    virtual void PurgeInput() = 0;   // the device's receive side and the receive buffer
    virtual void PurgeOutput() = 0;  // the device's transmit side

    // --- lines and rate ---
    virtual void SetBaudRate(int32_t baud) = 0;
    virtual int32_t BaudRate() const = 0;
    virtual void SetDTR(bool on) = 0;
    virtual void SetRTS(bool on) = 0;
    virtual bool GetCTS() = 0;

    // The Settings text of the establishment, kept for the host; the transport does not read it.
    std::string settingsText;
    // Called after the back end has reopened a lost device, with whether the reopen worked.
    std::function<void(bool)> reconnectCallback;
};

}  // namespace zul::drv
