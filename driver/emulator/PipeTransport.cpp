/*
 * Moves bytes between the driver and the unit through rx_, which BytesAvailable fills and reading,
 * purging and closing empty. The baud rate and DTR level outlive a close, so the next open applies
 * the last DTR set.
 */
#include "PipeTransport.h"

namespace zul::emu {

std::vector<drv::TransportDevice> PipeTransport::ListDevices() {
    if (listNothing) return {};
    return {{"ZUL TVK-U emulated unit", "EMU00001", deviceIndex}};
}

bool PipeTransport::Reopen() {
    Close();
    return OpenByIndex(deviceIndex);
}

bool PipeTransport::OpenByIndex(int32_t index) {
    if (failOpen || index != deviceIndex) {
        lastError_ = "Unable to open";
        return false;
    }
    open_ = true;
    ++opens;
    unit_.SetDtr(dtr_);
    return true;
}

void PipeTransport::Close() {
    if (!open_) return;
    open_ = false;
    ++closes;
    rx_.clear();
}

size_t PipeTransport::BytesAvailable(size_t n) {
    if (!open_) return 0;
    // Asks the unit only when rx_ holds fewer than n bytes; nothing waits here, so the count
    // returned can be below n or above it.
    if (rx_.size() < n) rx_ += unit_.TakeDue(baud_);
    return rx_.size();
}

drv::Bytes PipeTransport::ReadBytes(size_t n) {
    if (!open_) return {};
    BytesAvailable(n);
    drv::Bytes taken = rx_.substr(0, std::min(n, rx_.size()));
    rx_.erase(0, taken.size());
    return taken;
}

uint8_t PipeTransport::PeekByte(size_t n) {
    if (!open_ || n == 0) return 0;
    BytesAvailable(n);
    // n counts from 1: with two bytes held, 2 gives rx_[1] and 3 gives 0, just like a real zero
    // byte.
    return n <= rx_.size() ? static_cast<uint8_t>(rx_[n - 1]) : 0;
}

void PipeTransport::WriteBytes(const drv::Bytes& bytes) {
    if (!open_) return;
    written += bytes;
    unit_.FromPc(bytes, baud_);
}

void PipeTransport::PurgeInput() {
    if (!open_) return;
    rx_.clear();
    unit_.DiscardDue();
}

void PipeTransport::SetDTR(bool on) {
    dtr_ = on;
    if (open_) unit_.SetDtr(on);
}

}  // namespace zul::emu
