// The emulated debugger unit: the ZUL firmware of a TVK unit as a byte-stream state machine, so every
// path of the driver runs without hardware. README.md in this folder is the protocol reference; the
// unit reads the protocol's command table (reply codes, the commands of each mode) and runs each
// command through a handler of its own, keyed by the command's code.
//
// In: bytes from the PC (with the rate the PC side sends at), the DTR line, the clock. Out: the bytes
// the unit sends, each stamped with the time it may be read and the rate it was sent at; a reader at
// another rate gets them corrupted, as a real UART would.
//
// The unit holds its own EEPROM, port levels and analog inputs, a target-chip slot (a part name and a
// device ID, read back through commands 0x41/0x44), plain memory maps for target ROM, data EEPROM
// and RAM, and a fault plan that tests set to make it misbehave in one chosen way.
#pragma once

#include "Clock.h"
#include "EmulatedTarget.h"
#include "GpsimTarget.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

namespace zul::emu {

using Bytes = std::string;

// What sits in the unit's target socket. An empty part name is an empty socket.
struct TargetSlot {
    std::string partName;
    uint16_t deviceId = 0;
    bool pic18 = false;  // the ID is read at 0x3FFFFE (PIC18 access) instead of 0x2006
};

// Ways the unit misbehaves. Counts are consumed as they are used; onlyCommand limits every frame and
// reply fault to frames of that command (0: any command).
struct FaultPlan {
    uint8_t onlyCommand = 0;
    bool silent = false;          // sends nothing at all, not even after a reset
    int ignoreFrames = 0;         // neither acknowledges nor runs the next n frames
    int nakFrames = 0;            // answers 0x05 to the next n frames
    int badXorReplies = 0;        // the next n reply frames sent (resends too) carry a wrong XOR
    int lenZeroReplies = 0;       // the next n replies are sent as 0x03 0x00 0x00
    int shortPayloadReplies = 0;  // the next n replies lose the last shortBy bytes of their payload
    int shortBy = 1;
    int wrongCodeReplies = 0;  // the next n replies carry wrongCode as CMD
    uint8_t wrongCode = 0x99;
    int wrongAddressReplies = 0;  // the next n ROM / EEPROM reads answer for the next address
    int dropReplyTail = 0;        // every reply frame sent loses its last n bytes
    int dropAfterAck = 0;         // the next n frames are acknowledged but get no reply
    int forceStatus = -1;         // 0 or 1: every target-status reply carries this status
    Bytes garbageAfterReset;      // sent before the start-up packet
    int refuseRate = 0;           // a rate command (0x11) for this rate gets 0xFF
    int cutModemLines = 0;        // 1: RTS does not reach port B and CTS stays off; 2: CTS stays on
};

class EmulatedUnit {
public:
    explicit EmulatedUnit(drv::Clock& clock);

    // --- the line, as the PC side's transport sees it ---
    void FromPc(const Bytes& bytes, int pcBaud);
    void SetDtr(bool on);  // off holds the unit in reset; the rising edge restarts it
    // The modem lines the unit's controller shares with its USB interface: RTS drives port B bit 4
    // (high while RTS is off; the outside level until RTS is first set), CTS follows port B bit 5 (on
    // while the pin is low).
    void SetRts(bool on) {
        if (faults.cutModemLines != 0) return;
        rts_ = on;
        if (on) mcMaySend_ = true;
    }
    bool Cts() const { return faults.cutModemLines == 0 ? (portLevel(1) & 0x20) == 0 : faults.cutModemLines == 2; }
    // Bytes due by now, taken in order; corrupted when the reader's rate differs from the sender's.
    Bytes TakeDue(int pcBaud);
    void DiscardDue();
    // Bytes the unit sends that become readable at dueMs on the clock (tests of split frames).
    void SendAt(const Bytes& bytes, uint64_t dueMs) {
        for (char c : bytes) out_.push_back({dueMs, baud, static_cast<uint8_t>(c)});
    }

    // --- settings a test or the emulator program makes ---
    uint8_t major = 1, minor = 0x25;
    uint8_t hardwareType = 0x40;             // TVK-U 20, 16F876A; also EEPROM byte 0
    bool needsReload = false;                // the start-up packet is 0xB1: the firmware must be reloaded
    uint8_t families = 3;                    // bit 0 PIC16, bit 1 PIC18 (reply of 0x1A)
    uint8_t maxPacketSize = 64;              // reply of 0x1B
    std::array<uint8_t, 3> inputLevels{};    // levels of the pins that are inputs
    std::array<uint8_t, 2> analog{0xBF, 0};  // analog inputs 0 (target supply / 0.026195 V) and 1
    TargetSlot target;
    // A modelled part in the socket (EmulatedTarget.h); when set it serves commands 0x41-0x46 in place
    // of the plain maps and the target slot.
    std::optional<EmulatedTarget> socket;
    int vppMode = 0;  // payload of the last 0x40: 0 (5 V) or 1 (3 V)
    FaultPlan faults;
    // The clock of the target program (what 0x66 reports and how many cycles run per millisecond).
    double targetMhz = 20.0;

    // --- the debug side: the socket part's program run by gpsim after 0x52 ---
    // The simulated target of the last 0x52; none before, and for parts gpsim does not model.
    GpsimTarget* Simulated() const { return sim_.get(); }
    // The last signal-state block (0x14): port A, B, C directions, then their data.
    const std::array<uint8_t, 6>& SignalStates() const { return signalBlock_; }
    // Runs a running target for the time passed since the last call (TakeDue calls it).
    void Advance();
    // The bytes on the wire after a release before the PC's next command reaches the unit (the
    // acknowledge and a short command frame).
    static constexpr int kReleaseWireBytes = 8;
    // Whether the unit has a handler for a command code (others are answered with CMD 0xFF).
    static bool RunsCommand(uint8_t cmd);

    // --- what the unit holds and saw ---
    std::array<uint8_t, 256> eeprom{};
    std::map<uint32_t, uint8_t> rom, dataEeprom, ram;
    std::vector<Bytes> framesRun;  // every accepted frame: CMD and payload
    int baud = 19200;
    int resets = 0;
    bool vppOn = false;
    uint8_t romAccess = 0;
    bool debugMode = false, bootMode = false, running = false;
    // The firmware image the boot loader received since the last 0x31: each 0x32 block as it came
    // (its address, then its data).
    std::vector<std::pair<uint32_t, Bytes>> firmwareBlocks;

    // MC (ICD-1) firmware in place of the ZUL firmware: "U" is answered "u" at 19200 and 57600 baud;
    // commands are "$", four hexadecimal digits and CR, answered with a word (high byte first). The
    // echo commands (0x6300, 0x6308, 0x6356, 0x6365, 0x7001, 0x7005, 0x7006) echo; 0x7000, 0x7020 and
    // the address commands (0x2000 | a: target, 0x4000 | a: unit memory) answer their own word; 0x7F00
    // answers mcVersion. After 0x7005 (program) or 0x7006 (data EEPROM) and an address, 0x8000 | w
    // writes the target and answers w (data: byte b answered 0x3F00 + b); after 0x4000 | a, every word
    // below 0x4000 is a word of the unit's own memory, echoed. No start-up packet.
    // The MC firmware sends each byte only while the PC holds RTS low, and after each byte it waits for
    // RTS to go high before the next: bytes the PC does not ask for that way stay in the unit.
    bool mcFirmware = false;
    // The line carries RTS to the unit (a pseudo-terminal does not: the MC firmware then sends at once).
    bool rtsWired = true;
    uint16_t mcVersion = 0x0205;
    std::map<uint32_t, uint16_t> mcTargetProgram, mcUnitMemory;
    std::map<uint32_t, uint8_t> mcTargetData;
    std::vector<uint16_t> mcCommands;  // every command word received
    bool mcImageWritten = false;       // a unit-memory write ended: the next start runs the ZUL boot loader
    uint32_t pc = 0;

private:
    enum class Rx { Idle, Len, Body, Xor, Stream };
    struct Out {
        uint64_t due;
        int baud;
        uint8_t byte;
        bool paced = false;  // an MC firmware byte: it leaves only on the RTS handshake
    };
    void restart();
    void send(const Bytes& bytes);
    void sendReply(uint8_t cmd, const Bytes& payload);
    void transmitLastReply();
    void frameComplete();
    // Runs an accepted frame through the handler of its command (the unit's mode permitting).
    void run(uint8_t cmd, const Bytes& p);
    // Replies with the command's reply code (the protocol's table), with "done", with CMD 0xFF.
    void reply(uint8_t cmd, const Bytes& payload);
    void done();
    void refuse();
    uint32_t addressMaybeWrong(uint32_t address);
    bool romReadHead(const Bytes& p, Bytes& head);
    bool eepromReadHead(const Bytes& p, Bytes& head);
    Bytes plainEeprom(uint32_t address, uint8_t count) const;

    // --- the handlers of the commands, by code (handlers()) ---
    using Handler = void (EmulatedUnit::*)(const Bytes& payload);
    static const std::map<uint8_t, Handler>& handlers();
    void onVersion(const Bytes& p);
    void onChangeBaudRate(const Bytes& p);
    void onLinkTest(const Bytes& p);
    void onSetSignalStates(const Bytes& p);
    void onReportSignalStates(const Bytes& p);
    void onWriteIcdEeprom(const Bytes& p);
    void onReadIcdEeprom(const Bytes& p);
    void onHardwareRevision(const Bytes& p);
    void onSupportedFamily(const Bytes& p);
    void onMaxPacketSize(const Bytes& p);
    void onStartFirmwareReload(const Bytes& p);
    void onWriteIcdRom(const Bytes& p);
    void onFinishFirmwareReload(const Bytes& p);
    void onProgVoltageOn(const Bytes& p);
    void onProgVoltageOff(const Bytes& p);
    void onSetTargetRomAccess(const Bytes& p);
    void onWriteTargetRom(const Bytes& p);
    void onEraseTarget(const Bytes& p);
    void onReadTargetRom(const Bytes& p);
    void onWriteTargetEeprom(const Bytes& p);
    void onReadTargetEeprom(const Bytes& p);
    void onHoldReset(const Bytes& p);
    void onReleaseReset(const Bytes& p);
    void onResetIntoDebugger(const Bytes& p);
    void onHaltTarget(const Bytes& p);
    void onContinueTarget(const Bytes& p);
    void onStepTarget(const Bytes& p);
    void onCheckDebugger(const Bytes& p);
    void onDebuggerReadRam(const Bytes& p);
    void onDebuggerWriteRam(const Bytes& p);
    void onDebuggerReadEeprom(const Bytes& p);
    void onDebuggerWriteEeprom(const Bytes& p);
    void onDebuggerWriteRom(const Bytes& p);
    void onDebuggerReadRom(const Bytes& p);
    void onGetTargetSpeed(const Bytes& p);
    void mcFromPc(uint8_t byte, int pcBaud);
    void mcCommand(uint16_t word);
    std::string mcLine_;
    enum class McMode { None, Program, Data, Unit } mcMode_ = McMode::None;
    uint16_t mcSelect_ = 0;  // 0x7005 or 0x7006: what the next address command starts
    uint32_t mcAddress_ = 0;
    bool faultApplies() const;
    Bytes readTargetRom(uint32_t address, uint8_t count);
    void targetStatus(uint8_t status);
    void loadSimulation();
    void haltSimulation();
    // Runs a running target for budget instruction cycles, or until it halts.
    void runCycles(uint64_t budget);
    void writeDebugRom(uint32_t address, const Bytes& data);
    uint16_t breakWord() const;
    bool calibrationProgramWritten() const;
    void sendStream(const Bytes& bytes);

    drv::Clock& clock_;
    std::deque<Out> out_;
    Rx rx_ = Rx::Idle;
    Bytes frame_;  // LEN, CMD, payload of the frame being received
    size_t need_ = 0;
    bool inReset_ = false;
    bool dtr_ = true;
    Bytes lastReply_;  // the last reply frame, for a resend after 0x05
    uint8_t currentCmd_ = 0;
    std::optional<bool> rts_;  // not driven until the PC first sets it
    bool mcMaySend_ = true;    // RTS went high since the MC firmware's last byte
    // The level of port i's pins: outputs as driven, inputs as the outside holds them.
    uint8_t portLevel(size_t i) const {
        uint8_t in = inputLevels[i];
        if (i == 1 && rts_) in = static_cast<uint8_t>(*rts_ ? in & ~0x10 : in | 0x10);
        return static_cast<uint8_t>((signalBlock_[3 + i] & ~signalBlock_[i]) | (in & signalBlock_[i]));
    }
    std::array<uint8_t, 6> signalBlock_{0xFF, 0xFF, 0xFF, 0, 0, 0};  // directions, then data

    std::unique_ptr<GpsimTarget> sim_;
    std::map<uint32_t, uint16_t> replaced_;  // flash break words: the word each one replaced
    uint32_t hardwareBreak_ = 0;             // the address of the last 0x54
    bool streamMode_ = false;                // a run with the user stream on (0x54 flag 1)
    bool firstStep_ = false;                 // the run's first instruction ignores a flash break under it
    bool calibrating_ = false;               // a calibration program runs: 0x60, 0x61 and 0x66 reach it
    uint64_t lastAdvanceMs_ = 0;
    size_t stackBytesReported_ = 0;  // bytes of return addresses the PC's mirror holds
    std::deque<uint8_t> userInput_;  // bytes the PC sent for the target program
    // The user stream: the DEBUGGER stream's 2400-baud software UART on RB3.
    void serviceUserStream();
    struct Uart {
        bool lastLevel = true;
        bool receiving = false;  // a byte the program sends, being decoded
        uint64_t start = 0;
        int bit = 0;
        uint8_t value = 0;
        bool driving = false;  // a byte for the program, being driven onto the pin
        uint64_t driveStart = 0;
        uint8_t driveValue = 0;
    } uart_;
};

}  // namespace zul::emu
