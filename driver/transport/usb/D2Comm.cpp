/*
 * Drives one device through the D2xx interface and keeps the bytes it delivers in a receive
 * buffer. The open calls store their mode and target, so that check can open the same device again
 * after a bad status; open then empties the buffer and sends the remembered line settings. Reads
 * pass through checkBeforeRead and refill, while writes, purges and line changes call check first.
 * Both paths can throw EtvkUException when the device stays lost.
 */
#include "D2Comm.h"

#include "IcdExceptions.h"

#include <algorithm>
#include <chrono>

namespace zul::drv {

std::string D2xxStatusText(int status) {
    switch (status) {
    case 0:
        return "Sucessful";
    case 1:
        return "Invalid Handle.";
    case 2:
        return "Device Not Found.";
    case 3:
        return "Device Not Opened.";
    case 4:
        return "General IO Error.";
    case 5:
        return "Insufficient Resources.";
    case 6:
        return "Invalid Parameter.";
    default:
        return "ERROR CODE " + std::to_string(status);
    }
}

// The back end's own text is preferred as the last error, while the log line carries both: "Unable
// to set DTR: General IO Error." followed by that text. A success leaves lastError_ as it was, so
// it can describe an older failure.
bool TD2Comm::record(int status, const std::string& text) {
    if (status == 0) return true;
    lastStatus_ = status;
    const std::string own = d_->ErrorText();
    lastError_ = own.empty() ? text : own;
    if (errorLog) errorLog(text + ": " + D2xxStatusText(status) + (own.empty() ? "" : " " + own));
    return false;
}

std::vector<TransportDevice> TD2Comm::ListDevices() {
    std::vector<TransportDevice> units;
    if (!record(d_->ListDevices(units), "Unable to list devices")) return {};
    return units;
}

bool TD2Comm::open(Mode mode) {
    int status = 0;
    switch (mode) {
    case Mode::Index:
        status = d_->OpenByIndex(index_);
        break;
    case Mode::Serial:
        status = d_->OpenBySerial(deviceText_);
        break;
    case Mode::Description:
        status = d_->OpenByDescription(deviceText_);
        break;
    }
    open_ = record(status, mode == Mode::Description ? "Unable to open " : "Unable to open");
    if (open_) {
        rx_.clear();
        waiting_ = 0;
        applySettings();
    }
    return open_;
}

bool TD2Comm::OpenByIndex(int32_t index) {
    mode_ = Mode::Index;
    index_ = index;
    return open(mode_);
}

bool TD2Comm::OpenBySerial(const std::string& serial) {
    mode_ = Mode::Serial;
    deviceText_ = serial;
    return open(mode_);
}

bool TD2Comm::OpenByDescription(const std::string& description) {
    mode_ = Mode::Description;
    deviceText_ = description;
    return open(mode_);
}

bool TD2Comm::Reopen() {
    Close();
    return open(mode_);
}

void TD2Comm::Close() {
    if (!open_) return;
    if (record(d_->Close(), "Unable to close port")) {
        open_ = false;
        rx_.clear();
        waiting_ = 0;
    }
}

// Runs after each successful open. A baud rate of 0 or an unset flag means nothing was asked for,
// so that line is left alone. Failures are recorded but do not undo the open.
void TD2Comm::applySettings() {
    if (baud_ > 0) record(d_->SetBaudRate(baud_), "Unable to set baud rate");
    if (dtrSet_) record(d_->SetDtr(dtr_), "Unable to set DTR");
    if (rtsSet_) record(d_->SetRts(rts_), "Unable to set RTS");
}

void TD2Comm::check() {
    if (!open_) return;
    lastReadCheck_ = std::chrono::steady_clock::now();
    const int status = d_->Status();
    // Statuses 1 to 4 count as a lost device; 5 and 6 let the caller's operation go on.
    if (status == 0 || status > 4) return;
    // The reconnect callback may use methods that come back into check. With checking_ set, a bad
    // status there skips the reopen and throws, which ends the recursion.
    if (!checking_) {
        checking_ = true;
        d_->Close();
        open_ = false;
        rx_.clear();
        waiting_ = 0;
        const bool reopened = open(mode_);
        try {
            if (reconnectCallback)
                reconnectCallback(reopened);
            else if (!reopened)
                open(mode_);
        } catch (...) {
            // Without this reset a throwing callback would leave checking_ set, and later losses
            // would no longer be reopened.
            checking_ = false;
            throw;
        }
        checking_ = false;
        if (open_ && d_->Status() == 0) return;
    }
    lastError_ = "Connection Lost";
    if (errorLog) errorLog("Connection Lost");
    throw EtvkUException("Connection Lost");
}

bool TD2Comm::WaitForData(size_t count, uint32_t timeoutMs) {
    if (!open_) return false;
    if (rx_.size() >= count) return true;
    // Just the shortfall is waited for: with count 10 and 4 bytes in rx_, the back end waits for
    // 6.
    return d_->Await(count - rx_.size(), timeoutMs, waiting_);
}

void TD2Comm::refill() {
    // What a wait just found waiting is read without asking the queue again.
    size_t waiting = waiting_;
    waiting_ = 0;
    if (waiting == 0 && !record(d_->QueueStatus(waiting), "FT_GetQueueStatus Failed")) return;
    size_t taken = 0;
    // Chunks of at most 65,533 bytes until what the queue held is taken (or a bound is reached); bytes
    // that arrive meanwhile wait for the next refill.
    while (waiting > 0 && taken < kRefillLimit) {
        Bytes chunk;
        const size_t most = std::min<size_t>(waiting, 65533);
        if (!record(d_->Read(chunk, most), "Unable to read from HW")) return;
        if (chunk.empty()) break;
        rx_ += chunk;
        taken += chunk.size();
        // A short chunk, or a queue of at most 65,533 bytes, ends the loop. With 70,000 waiting,
        // 65,533 are read and the queue is asked again, which finds the other 4,467 and whatever
        // has arrived since.
        if (chunk.size() < most || waiting <= most) break;
        if (!record(d_->QueueStatus(waiting), "FT_GetQueueStatus Failed")) return;
    }
}

void TD2Comm::checkBeforeRead() {
    // A read that only looks for bytes checks the device at most every kReadCheckMs: a lost device is
    // still noticed at once by a write and within that time by a wait, and a wait for a reply does not
    // ask the device's status for every byte.
    if (std::chrono::steady_clock::now() - lastReadCheck_ < std::chrono::milliseconds(kReadCheckMs)) return;
    check();
}

size_t TD2Comm::BytesAvailable(size_t n) {
    if (!open_) return rx_.size();
    if (rx_.size() < n) {
        checkBeforeRead();
        refill();
    }
    return rx_.size();
}

Bytes TD2Comm::ReadBytes(size_t n) {
    if (!open_) return {};
    checkBeforeRead();
    if (rx_.size() < n) refill();
    Bytes taken = rx_.substr(0, std::min(n, rx_.size()));
    rx_.erase(0, taken.size());
    return taken;
}

// n counts from 1, so PeekByte(1) is the byte ReadBytes would take next. The result 0 can be a
// real zero byte or no byte at all; BytesAvailable tells them apart.
uint8_t TD2Comm::PeekByte(size_t n) {
    if (!open_ || n == 0) return 0;
    if (rx_.size() < n) {
        checkBeforeRead();
        refill();
    }
    return n <= rx_.size() ? static_cast<uint8_t>(rx_[n - 1]) : 0;
}

void TD2Comm::WriteBytes(const Bytes& bytes) {
    if (!open_) return;
    check();
    record(d_->Write(bytes), "Unable to write to device");
}

void TD2Comm::PurgeInput() {
    if (!open_) return;
    check();
    rx_.clear();
    waiting_ = 0;
    record(d_->Purge(true, false), "Unable to purge buffer");
}

void TD2Comm::PurgeOutput() {
    if (!open_) return;
    check();
    record(d_->Purge(false, true), "Unable to purge buffer");
}

void TD2Comm::SetBaudRate(int32_t baud) {
    // Stored before check, so a reopen inside it already applies the new rate.
    baud_ = baud;
    if (!open_) return;
    check();
    record(d_->SetBaudRate(baud), "Unable to set baud rate");
}

void TD2Comm::SetDTR(bool on) {
    if (!open_) {
        dtr_ = on;
        dtrSet_ = true;
        return;
    }
    check();
    // While open, the level is remembered once the device accepts it, so a reopen inside check
    // still applies the previous one.
    if (record(d_->SetDtr(on), "Unable to set DTR")) {
        dtr_ = on;
        dtrSet_ = true;
    }
}

void TD2Comm::SetRTS(bool on) {
    if (!open_) {
        rts_ = on;
        rtsSet_ = true;
        return;
    }
    check();
    if (record(d_->SetRts(on), "Unable to set RTS")) {
        rts_ = on;
        rtsSet_ = true;
    }
}

bool TD2Comm::GetCTS() {
    if (!open_) return false;
    uint8_t status = 0;
    if (!record(d_->ModemStatus(status), "Error when getting modem status")) return false;
    return (status & 0x10) != 0;
}

}  // namespace zul::drv
