// The driver's session: everything one loaded driver library keeps between calls of its DBG_*
// entries, and the work of establishing the link and detecting the target.
//
// In: a transport factory (the build's back end: USB, COM port, or the pipe to the emulated unit),
// the clock, devices.dat. Out: the session state the exports read and write; every failure inside is
// an EICDException (IcdExceptions.h) that the export turns into False and a text.
//
// One Session exists per loaded library (CurrentSession); tests install their own with a virtual
// clock and the pipe back end.
#pragma once

#include "ApplicationInfo.h"
#include "ByteTransport.h"
#include "ChipFactory.h"
#include "Clock.h"
#include "DebugLog.h"
#include "DeviceDatabase.h"
#include "DriverBuild.h"
#include "LinkLayer.h"
#include "McProtocol.h"
#include "VerificationResults.h"
#include "ZulCommands.h"

#include <zul/debugger_api.h>

#include <functional>
#include <memory>
#include <string>

namespace zul::drv {

// What differs between the two builds of the driver at this level.
struct DriverFlavour {
    std::string name = "TVK-USB";             // DBG_NAME
    std::string logFileName = "tvkUlog.txt";  // the communication log
};

struct TConnectionSettings {
    int32_t Port = 0;
    int32_t Baud = 0;
    uint8_t Flag = 0;
};

class Session {
public:
    using TransportFactory = std::function<std::unique_ptr<ByteTransport>()>;

    explicit Session(std::unique_ptr<Clock> clock, TransportFactory factory = {}, DriverFlavour flavour = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- session state ---
    std::unique_ptr<ByteTransport> Transport;
    uint8_t FirmwareType = 0;
    uint8_t BusyFlag = 0;
    std::string BusyCommand;
    std::string FirmwareText = "Unknown";
    std::string ProcessorText = "Unknown";
    int32_t PcBaudRate = 115200;
    TConnectionSettings ConnectionSettings;
    std::string SavedSettings;
    TDbgWarningProc WarningCallback = nullptr;
    TDbgTargetOutputProc TargetOutputCallback = nullptr;
    std::string ForcedPartName;
    // The part the last download wrote without the debug executive although debugging was asked
    // for, because the file's configuration has the debug fuse off; empty otherwise. A reset into
    // the debugger that then fails says so.
    std::string WrittenWithDebugOff;

    // --- the parts ---
    Clock& clock() { return *clock_; }
    TApplicationInfo app;
    TDebugLog log;
    ZulLink link;
    ZulCommands zul;
    McProtocol mc{*this};
    DeviceDatabase devices;
    TGetPic chips{devices};
    TVerificationResults verification;
    DriverFlavour flavour;
    TransportFactory transportFactory;
    // What the build does differently (DriverBuild.h): the USB build's unless another is installed.
    std::unique_ptr<DriverBuild> build;
    // The transport the low-level commands took out of use (op 0), until they give it back (op 1).
    std::unique_ptr<ByteTransport> ParkedTransport;
    // Makes t the session's transport (none: nullptr) and the link's.
    void UseTransport(std::unique_ptr<ByteTransport> t) {
        Transport = std::move(t);
        link.SetTransport(Transport.get());
    }

    // --- guards ---
    bool SetBusy(const std::string& name);
    void ClearBusy() { BusyFlag = 0; }
    std::string BusyText() const;

    // --- the communication log, in the per-user settings folder ---
    std::string LogPath() const;

    // --- establishing the link and detecting the target ---
    // DBG_ESTABLISH_COMMUNICATION after its busy guard; text: ErrMsg (also on success).
    bool EstablishCommunication(const std::string& settings, std::string& text);
    uint8_t ProbeIcdFirmware();
    bool EstablishZulSession(std::string& text);
    void RecoverIcdLink();
    std::shared_ptr<TVirtualChip> DetectTargetChip(bool keepVoltage, std::string& text);
    std::shared_ptr<TVirtualChip> CurrentChip() const { return chips.CurrentChip(); }
    // Programming voltage on: 3 V when flag is false or the target supply reads below 4 V, else 5 V.
    void PowerTarget(bool flag);
    // The wait after the programming voltage is switched on before the target is read. The part's own
    // entry timing is microseconds and the unit keeps it before it answers; this only lets the MCLR line
    // settle on a board (an RC of a pull-up and a capacitor).
    static constexpr uint32_t kProgrammingVoltageSettleMs = 50;
    double ReadTargetVdd();

    // Port text of the last device listing (DBG_GET_OPTIONS).
    std::string PortText;
    // Lists the transport's devices and opens the first (index 0 when none); remembers PortText.
    bool OpenFirstDevice();

private:
    std::unique_ptr<Clock> clock_;
};

// The session of the loaded library, created on first use with the steady clock.
Session& CurrentSession();
// Replaces the session (tests; the build's library start-up installs its transport factory).
void InstallSession(std::unique_ptr<Session> session);

// Writes text into a length-prefixed buffer, cut to min(maxLen, 255) characters; nothing when buffer
// is null. maxLen <= 0 writes an empty text.
void WriteShortString(uint8_t* buffer, const std::string& text, int32_t maxLen);
std::string ReadShortString(const uint8_t* buffer);

}  // namespace zul::drv
