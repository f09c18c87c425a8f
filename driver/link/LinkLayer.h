// The ZUL link layer: checksummed packets to and from the debugger unit, their acknowledge and resend
// handshake, the "done" byte, user-stream frames, the waits every part of the driver uses, the
// receive history quoted in error texts, and the link reset.
//
// In: a ByteTransport, the clock, the host's idle procedure, the communication log. Out: packets,
// or one of the exceptions of IcdExceptions.h.
//
// Wire: PC -> unit 0x04 LEN CMD payload XOR (LEN = payload + 1, XOR over LEN, CMD, payload); the unit
// answers 0x06 (accepted) or 0x05 (send again); unit -> PC 0x03 or 0x04 LEN CMD payload XOR, answered
// the same way; a lone 0x07 is "done"; 0x08 opens a user-stream frame. The reference of the whole
// protocol is driver/emulator/README.md.
#pragma once

#include "ApplicationInfo.h"
#include "ByteTransport.h"
#include "Clock.h"
#include "DebugLog.h"
#include "IcdExceptions.h"
#include "ZulCommandTable.h"
#include "ZulFrames.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zul::drv {

// The frame codec and the rates are the protocol's (ZulFrames.h).
using protocol::BaudFromCode;
using protocol::BaudToCode;
using protocol::BuildPacket;
using protocol::PacketChecksum;
using protocol::ParsePacket;
using protocol::ZULPacket;

class ZulLink {
public:
    ZulLink(Clock& clock, TApplicationInfo& app, TDebugLog& log) : clock_(clock), app_(app), log_(log) {}

    void SetTransport(ByteTransport* transport) { transport_ = transport; }
    ByteTransport* Transport() const { return transport_; }
    Clock& clock() { return clock_; }
    TApplicationInfo& app() { return app_; }
    TDebugLog& log() { return log_; }

    // --- waiting and reading ---
    // The longest a wait for the unit blocks before the host's idle procedure runs again.
    static constexpr uint32_t kIdleSliceMs = 20;
    bool WaitMs(uint32_t ms);
    // One pass of a loop that waits for the unit: blocked on the device until bytes arrive or ms pass
    // (a back end that cannot wait: 1 ms of sleep).
    void AwaitInput(uint32_t ms);
    Bytes ReadPortBytes(ByteTransport& transport, size_t count, uint32_t timeoutMs);
    // How many bytes the unit is about to send (the acknowledge and a reply of known length): a wait
    // for the first of them may sleep until the rest can be there, so a reply costs one or two wakes
    // instead of one per byte. Only a hint: fewer bytes only end that one sleep early.
    void ExpectBytes(size_t count) { expected_ = count; }
    Bytes ReadBytesTimeout(size_t count, uint32_t timeoutMs);
    void ClearRxHistory() { rxHistory_.clear(); }
    void AddRxHistory(const Bytes& bytes) { rxHistory_ += bytes; }
    Bytes TakeRxHistory() {
        Bytes b;
        b.swap(rxHistory_);
        return b;
    }

    // --- packets ---
    void SendPacket(const ZULPacket& packet) { SendPacketWait(packet, 1000); }
    void SendPacketWait(const ZULPacket& packet, uint32_t timeoutMs);
    bool ReceivePacket(ZULPacket& packet, uint32_t timeoutMs);
    bool ReceivePacketOrStream(ZULPacket& packet, uint8_t& firstByte, uint32_t timeoutMs);
    void ReceiveExpected(uint8_t expectedCmd, uint32_t timeoutMs, ZULPacket& packet);
    // One frame of a running target, without waiting for its first byte; once a frame has begun its
    // other bytes are read with byteTimeoutMs. A bad frame is answered 05 and nothing behind it is
    // drained, so user-stream frames that follow it still arrive.
    enum class Poll { Nothing, Packet, Stream, Bad };
    Poll PollFrame(ZULPacket& packet, uint32_t byteTimeoutMs);
    void ReadStartupPacket();
    void SendUserStreamByte(uint8_t b);
    // One byte alone, outside any frame (0x02 interrupts a running target).
    void SendRawByte(uint8_t b);
    void ResetIcdLink();
    // The build's reset of the unit, when it is not the DTR pulse above (the serial build reopens the port).
    std::function<void()> resetProcedure;

    // An EICDZULNoRsp whose message quotes the receive history and what is still arriving.
    EICDZULNoRsp MakeNoRsp(const std::string& message);

private:
    ByteTransport& transport();
    void write(const Bytes& bytes);

    Clock& clock_;
    TApplicationInfo& app_;
    TDebugLog& log_;
    ByteTransport* transport_ = nullptr;
    Bytes rxHistory_;
    size_t expected_ = 0;
};

}  // namespace zul::drv
