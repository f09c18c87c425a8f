// A small D2XX-like device library under the USB transport: the calls TD2Comm makes of one device.
//
// In: device indices, serial numbers or descriptions, bytes and line settings. Out: D2XX status
// numbers (0 ok, 1 invalid handle, 2 device not found, 3 device not opened, 4 I/O error, 5 resources,
// 6 invalid parameter) and, for a failure, the back end's own text.
//
// Two back ends: libftdi1 (units with vendor 0x0403 and product 0xF9D0 or 0xF9D1; no other device is
// ever opened, FtdiD2xx.cpp) and the emulator socket to `zulunit --usb PATH` (transport/socket/), which
// the USB build chooses when ZULICD_USB_EMULATOR=PATH is set.
#pragma once

#include "ByteTransport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class D2xx {
public:
    virtual ~D2xx() = default;

    // The attached units, in device-index order.
    virtual int ListDevices(std::vector<TransportDevice>& units) = 0;
    virtual int OpenByIndex(int index) = 0;
    virtual int OpenBySerial(const std::string& serial) = 0;
    virtual int OpenByDescription(const std::string& description) = 0;
    virtual int Close() = 0;

    virtual int QueueStatus(size_t& waiting) = 0;
    virtual int Read(Bytes& into, size_t most) = 0;
    virtual int Write(const Bytes& bytes) = 0;
    virtual int Status() = 0;
    virtual int Purge(bool receive, bool transmit) = 0;
    virtual int SetBaudRate(int baud) = 0;
    virtual int SetDtr(bool on) = 0;
    virtual int SetRts(bool on) = 0;
    virtual int ModemStatus(uint8_t& status) = 0;  // bit 4 CTS, bit 5 DSR
    // Blocks until count bytes wait to be read or timeoutMs pass, and tells how many wait; false, at
    // once, when the back end cannot wait (its reads then pace the polling loops themselves).
    virtual bool Await(size_t /*count*/, uint32_t /*timeoutMs*/, size_t& waiting) {
        waiting = 0;
        return false;
    }

    // The back end's own text of the last failure (libftdi's error string); may be empty.
    virtual std::string ErrorText() const = 0;
};

// "Sucessful", "Invalid Handle.", ... "ERROR CODE n".
std::string D2xxStatusText(int status);

std::unique_ptr<D2xx> MakeFtdiD2xx();

}  // namespace zul::drv
