/*
 * Replays one input as the unit's answers to a series of driver calls. The transport hands its
 * script out through a receive buffer, the link and the command set consume it, and bytes that one
 * call leaves over are met by the next. Time comes from a virtual clock, so a wait on an empty
 * buffer costs no real time. The rounds stop once the script is used up, or after four.
 */
#include "ReceiveFuzz.h"

#include "ApplicationInfo.h"
#include "DebugLog.h"
#include "IcdExceptions.h"
#include "LinkLayer.h"
#include "ZulCommands.h"

#include <functional>

namespace zul::drv {

namespace {

// A unit that says exactly the bytes of the input. The first byte chooses the pace: bit 0 clear, all
// bytes are there at once; set, each write of the driver lets the next (second byte % 16 + 1) bytes out.
class ScriptTransport final : public ByteTransport {
public:
    ScriptTransport(const uint8_t* data, size_t size) {
        if (size > 0) {
            chunked_ = data[0] & 1;
            // The pace byte stays part of the script: for the input 01 12 the chunk is 18 % 16 + 1
            // = 3 bytes, and 0x12 is still the first byte sent.
            chunk_ = size > 1 ? data[1] % 16 + 1 : 1;
            script_.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
        }
        // The first portion is there before any write, so a receive that sends nothing beforehand
        // still finds data.
        release(chunked_ ? chunk_ : script_.size());
    }
    std::vector<TransportDevice> ListDevices() override { return {}; }
    bool OpenByIndex(int32_t) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    std::string LastErrorText() const override { return {}; }
    size_t BytesAvailable(size_t) override { return rx_.size(); }
    Bytes ReadBytes(size_t n) override {
        Bytes b = rx_.substr(0, std::min(n, rx_.size()));
        rx_.erase(0, b.size());
        return b;
    }
    uint8_t PeekByte(size_t n) override { return n >= 1 && n <= rx_.size() ? static_cast<uint8_t>(rx_[n - 1]) : 0; }
    void WriteBytes(const Bytes&) override {
        if (chunked_) release(chunk_);
    }
    // Drops only the bytes already released; the rest of the script still comes out with later
    // writes.
    void PurgeInput() override { rx_.clear(); }
    void PurgeOutput() override {}
    void SetBaudRate(int32_t baud) override { baud_ = baud; }
    int32_t BaudRate() const override { return baud_; }
    void SetDTR(bool) override {}
    void SetRTS(bool) override {}
    bool GetCTS() override { return true; }
    bool exhausted() const { return next_ >= script_.size() && rx_.empty(); }

private:
    void release(size_t n) {
        // next_ never passes the end of the script, so the subtraction cannot wrap and the last
        // portion is just shorter.
        n = std::min(n, script_.size() - next_);
        rx_ += script_.substr(next_, n);
        next_ += n;
    }
    Bytes script_, rx_;
    size_t next_ = 0, chunk_ = 1;
    bool chunked_ = false;
    int32_t baud_ = 19200;
};

}  // namespace

int ReceiveFuzzOne(const uint8_t* data, size_t size) {
    VirtualClock clock;
    TApplicationInfo app;
    TDebugLog log(clock);
    std::string error;
    log.Start("/dev/null", error);  // every frame goes through the decoder too
    ZulLink link(clock, app, log);
    ScriptTransport transport(data, size);
    link.SetTransport(&transport);
    uint8_t firmwareType = 1;
    ZulCommands zul(link, firmwareType);

    const std::function<void()> operations[] = {
        [&] { link.ReadStartupPacket(); },
        [&] {
            ZULPacket p;
            uint8_t first = 0;
            link.ReceivePacketOrStream(p, first, 0);
            uint8_t cmd;
            Bytes payload;
            ParsePacket(p, cmd, payload);
        },
        [&] { zul.GetFirmwareVersion(500); },
        [&] {
            memdata m;
            zul.ReadTargetRom(0x2006, 2, m);
        },
        [&] {
            memdata m;
            zul.ReadTargetEeprom(0x10, 8, m);
        },
        [&] {
            memdata m;
            zul.DebuggerReadRam(0x20, 16, m);
        },
        [&] {
            memdata m;
            zul.ReadIcdEeprom(0, 4, m);
        },
        [&] { zul.ResetIntoDebugger(); },
        [&] { zul.HaltTarget(); },
        [&] { zul.ReportSignalStates(); },
        [&] { zul.GetTargetSpeed(); },
        [&] { zul.TestRs232Link(1000); },
        [&] { zul.GetSupportedFamily(); },
        [&] { zul.GetMaxPacketSize(); },
        [&] { zul.ChangeBaudRate(250000, 1000); },
        [&] { zul.FinishFirmwareReload(); },
    };
    // With too few writes, part of a chunked script is never released, so the round count bounds
    // the loop. The script is checked only between rounds.
    for (int round = 0; round < 4 && !transport.exhausted(); ++round) {
        for (const auto& op : operations) {
            // An EICDException is an accepted end of a call, and the next operation carries on
            // from there; another exception type leaves the function.
            try {
                op();
            } catch (const EICDException&) {}
        }
    }
    log.Finish(error);
    return 0;
}

}  // namespace zul::drv
