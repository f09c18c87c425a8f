/*
 * Sends and receives frames between the PC and the unit, with their acknowledges, time-outs and
 * log entries. A command is SendPacketWait, which returns on the unit's acknowledge, then
 * ReceiveExpected, which builds on ReceivePacket; PollFrame serves a running target and returns at
 * once when no byte is there. Reads with a time-out go through ReadPortBytes, which runs the
 * host's idle procedure and adds what it takes to the receive history. Sending and receiving clear
 * that history as they begin, so the text MakeNoRsp builds quotes only the latest step.
 */
#include "LinkLayer.h"

#include "IcdExceptions.h"

#include <algorithm>

namespace zul::drv {

namespace {
using protocol::kAck;
using protocol::kCommandStart;
using protocol::kDone;
using protocol::kNak;
using protocol::kReplyStart;
using protocol::kStream;

// Each byte is followed by a space so that two lists can simply be joined; MakeNoRsp trims the
// last one.
std::string hexList(const Bytes& bytes) {
    std::string s;
    for (char c : bytes) s += Hex2(static_cast<uint8_t>(c), true) + " ";
    return s;
}
}  // namespace

// Turns a missing transport into an exception, so callers use the reference unchecked. AwaitInput
// and MakeNoRsp test the pointer themselves and so also work without a transport.
ByteTransport& ZulLink::transport() {
    if (!transport_) throw EICDException("No communication has been established");
    return *transport_;
}

void ZulLink::write(const Bytes& bytes) { transport().WriteBytes(bytes); }

// The idle procedure runs on each pass of about 1 ms. With ms 0 it does not run at all, and the
// result is always true.
bool ZulLink::WaitMs(uint32_t ms) {
    const uint64_t start = clock_.nowMs();
    while (clock_.nowMs() - start < ms) {
        app_.Idle();
        clock_.sleepMs(1);
    }
    return true;
}

// All or nothing: the result holds count bytes or is empty, and after a time-out the bytes that
// did arrive stay in the transport. The test comes before the clock check, so even a time-out of 0
// picks up bytes already there.
Bytes ZulLink::ReadPortBytes(ByteTransport& t, size_t count, uint32_t timeoutMs) {
    const uint64_t start = clock_.nowMs();
    do {
        app_.Idle();
        if (t.BytesAvailable(count) >= count) {
            Bytes b = t.ReadBytes(count);
            AddRxHistory(b);
            // The hint shrinks with each read: after ExpectBytes(7), taking the one-byte
            // acknowledge leaves 6 for the reply. The test stops the unsigned value from wrapping
            // when more arrives than was announced.
            expected_ = expected_ > b.size() ? expected_ - b.size() : 0;
            return b;
        }
        // Blocked on the device until bytes arrive, in slices that keep the host's idle procedure going.
        const uint64_t elapsed = clock_.nowMs() - start;
        // The test keeps the unsigned subtraction below from wrapping. With a time-out of 50 and
        // 45 ms gone, the wait is 5 ms instead of a full slice.
        if (elapsed < timeoutMs)
            t.WaitForData(std::max(count, expected_),
                          static_cast<uint32_t>(std::min<uint64_t>(timeoutMs - elapsed, kIdleSliceMs)));
        clock_.poll();
    } while (clock_.nowMs() - start < timeoutMs);
    return {};
}

void ZulLink::AwaitInput(uint32_t ms) {
    if (transport_ && transport_->WaitForData(1, ms))
        clock_.poll();
    else
        clock_.sleepMs(1);
}

Bytes ZulLink::ReadBytesTimeout(size_t count, uint32_t timeoutMs) {
    return ReadPortBytes(transport(), count, timeoutMs);
}

// Returns only on an acknowledge and throws EICDZULNoAck otherwise. Each read may itself last
// timeoutMs, so a stray byte that arrives late can stretch the call to nearly twice that time; a
// read that stays empty ends it at once.
void ZulLink::SendPacketWait(const ZULPacket& packet, uint32_t timeoutMs) {
    ClearRxHistory();
    const uint64_t start = clock_.nowMs();
    const Bytes frame = protocol::FrameOf(kCommandStart, packet);
    log_.LogSent(frame);
    write(frame);
    do {
        app_.Idle();
        Bytes b = ReadBytesTimeout(1, timeoutMs);
        if (b.empty()) break;
        log_.LogReceived(b);
        if (static_cast<uint8_t>(b[0]) == kAck) return;
        // Anything else costs a pause: a unit that refuses every frame stays within the time-out.
        clock_.sleepMs(1);
        // Only a refusal repeats the frame. Other bytes, such as remains of an earlier reply, are
        // skipped while the wait for the acknowledge goes on.
        if (static_cast<uint8_t>(b[0]) == kNak) {
            log_.LogSent(frame);
            write(frame);
        }
    } while (clock_.nowMs() - start < timeoutMs);
    log_.LogText("ERROR: No ACK ");
    // Data starts with LEN, so the command is its second byte; a packet too short to have one is
    // reported as command 0.
    const uint8_t cmd = packet.Data.size() >= 2 ? static_cast<uint8_t>(packet.Data[1]) : 0;
    if (cmd == protocol::kGetFirmwareVersion) throw EICDZULNoAck("Check ICD power");
    throw EICDZULNoAck("Did not ack message " + Hex2(cmd));
}

// True means packet holds a checked frame or the "done" packet. False leaves packet untouched when
// no first byte came or the tenth bad frame was refused; when the first byte opens no known frame,
// false comes with the bytes read in packet.Data. ReadStartupPacket tells silence from garbage by
// this, so callers should pass in an empty packet.
bool ZulLink::ReceivePacket(ZULPacket& packet, uint32_t timeoutMs) {
    ClearRxHistory();
    int tries = 10;
    Bytes taken;  // every byte read in this call, for the unreadable-bytes answer
    for (;;) {
        Bytes logText;
        Bytes first = ReadBytesTimeout(1, timeoutMs);
        if (first.empty()) return false;
        taken += first;
        logText += first;
        const uint8_t start = static_cast<uint8_t>(first[0]);
        if (start == kReplyStart || start == kCommandStart) {
            bool complete = false;
            Bytes len = ReadBytesTimeout(1, timeoutMs);
            logText += len;
            // A frame with LEN 0 has no CMD: it is as bad as one with a wrong checksum.
            if (!len.empty() && len[0] != 0) {
                Bytes body = ReadBytesTimeout(static_cast<uint8_t>(len[0]), timeoutMs);
                logText += body;
                if (!body.empty()) {
                    Bytes xorByte = ReadBytesTimeout(1, timeoutMs);
                    logText += xorByte;
                    if (!xorByte.empty()) {
                        ZULPacket p;
                        // LEN goes back in front of the body because the checksum covers it too.
                        p.Data = len + body;
                        p.Checksum = static_cast<uint8_t>(xorByte[0]);
                        if (PacketChecksum(p) == p.Checksum) {
                            log_.LogReceived(logText);
                            write(Bytes(1, kAck));
                            log_.LogSent(Bytes(1, kAck));
                            packet = p;
                            return true;
                        }
                        complete = true;
                    }
                }
            }
            (void)complete;
            // The rest of a damaged frame must be gone before the refusal asks for a new copy;
            // otherwise its leftover bytes would be taken for the start of the next frame.
            WaitMs(100);
            ByteTransport& t = transport();
            while (t.DataAvailable()) {
                Bytes b = t.ReadBytes(t.BytesAvailable(1));
                AddRxHistory(b);
                logText += b;
            }
            log_.LogReceived(logText);
            write(Bytes(1, kNak));
            log_.LogSent(Bytes(1, kNak));
            if (--tries > 0) continue;
            return false;
        }
        // This byte has no LEN, no checksum and gets no acknowledge. Dressing it up as a packet
        // lets ReceiveExpected compare its command like that of a framed reply.
        if (start == kDone) {
            log_.LogReceived(first);
            BuildPacket(packet, kDone, {});  // LEN 1, CMD 07
            return true;
        }
        // The first byte opens no known frame, so there is nothing to ask for again: what is
        // waiting is drained and handed to the caller without a refusal.
        ByteTransport& t = transport();
        while (t.DataAvailable()) {
            Bytes b = t.ReadBytes(t.BytesAvailable(1));
            AddRxHistory(b);
            taken += b;
            logText += b;
        }
        log_.LogReceived(logText);
        packet.Data = taken;
        return false;
    }
}

// After true, firstByte tells the two forms of packet apart. For a stream frame, Data holds just
// the code byte, or the push code, the stream mark and a value, with neither LEN nor checksum. On
// a time-out before the first byte, firstByte keeps its old value.
bool ZulLink::ReceivePacketOrStream(ZULPacket& packet, uint8_t& firstByte, uint32_t timeoutMs) {
    ClearRxHistory();
    const uint64_t start = clock_.nowMs();
    ByteTransport& t = transport();
    Bytes streamBytes;
    bool result = false;
    do {
        app_.Idle();
        if (t.BytesAvailable(1) >= 1) {
            // Peeking leaves the byte in the transport, since ReceivePacket reads the start byte
            // itself.
            firstByte = t.PeekByte(1);
            if (firstByte != kStream) {
                result = ReceivePacket(packet, timeoutMs);
                break;
            }
            streamBytes += ReadBytesTimeout(1, timeoutMs);
            Bytes code = ReadBytesTimeout(1, timeoutMs);
            streamBytes += code;
            if (code.empty()) break;
            const uint8_t c = static_cast<uint8_t>(code[0]);
            if (c == protocol::kStreamPush) {
                Bytes mark = ReadBytesTimeout(1, timeoutMs);
                streamBytes += mark;
                if (mark.empty() || static_cast<uint8_t>(mark[0]) != kStream) break;
                Bytes value = ReadBytesTimeout(1, timeoutMs);
                streamBytes += value;
                if (value.empty()) break;
                packet.Data = Bytes{static_cast<char>(protocol::kStreamPush), static_cast<char>(kStream)} + value;
            } else {
                packet.Data = code;
            }
            result = true;
            break;
        }
        AwaitInput(kIdleSliceMs);
    } while (clock_.nowMs() - start < timeoutMs);
    log_.LogReceived(streamBytes);
    return result;
}

ZulLink::Poll ZulLink::PollFrame(ZULPacket& packet, uint32_t byteTimeoutMs) {
    ClearRxHistory();
    app_.Idle();
    ByteTransport& t = transport();
    if (t.BytesAvailable(1) < 1) return Poll::Nothing;
    Bytes taken = ReadBytesTimeout(1, byteTimeoutMs);
    if (taken.empty()) return Poll::Nothing;
    const uint8_t start = static_cast<uint8_t>(taken[0]);
    // Collects each byte in taken, so that the log shows a frame that breaks off as far as it was
    // read.
    auto more = [&](size_t n) {
        Bytes b = ReadBytesTimeout(n, byteTimeoutMs);
        taken += b;
        return b;
    };
    auto bad = [&] {
        log_.LogReceived(taken);
        write(Bytes(1, kNak));
        log_.LogSent(Bytes(1, kNak));
        return Poll::Bad;
    };
    if (start == kStream) {
        Bytes code = more(1);
        if (code.empty()) return bad();
        if (static_cast<uint8_t>(code[0]) == protocol::kStreamPush) {
            Bytes mark = more(1);
            if (mark.empty() || static_cast<uint8_t>(mark[0]) != kStream) return bad();
            Bytes value = more(1);
            if (value.empty()) return bad();
            packet.Data = Bytes{static_cast<char>(protocol::kStreamPush), static_cast<char>(kStream)} + value;
        } else {
            packet.Data = code;
        }
        log_.LogReceived(taken);
        return Poll::Stream;
    }
    if (start == kDone) {
        log_.LogReceived(taken);
        BuildPacket(packet, kDone, {});
        return Poll::Packet;
    }
    if (start != kReplyStart && start != kCommandStart) {
        log_.LogReceived(taken);
        return Poll::Bad;  // a stray byte: dropped alone
    }
    Bytes len = more(1);
    if (len.empty() || len[0] == 0) return bad();
    // LEN counts CMD and payload but not the XOR: LEN 3 means three bytes here and one more after
    // them.
    Bytes body = more(static_cast<uint8_t>(len[0]));
    if (body.empty()) return bad();
    Bytes xorByte = more(1);
    if (xorByte.empty()) return bad();
    ZULPacket p;
    p.Data = len + body;
    p.Checksum = static_cast<uint8_t>(xorByte[0]);
    if (PacketChecksum(p) != p.Checksum) return bad();
    log_.LogReceived(taken);
    write(Bytes(1, kAck));
    log_.LogSent(Bytes(1, kAck));
    packet = p;
    return Poll::Packet;
}

// The wrong-mode reply is tested before the comparison, so that it raises its own exception type
// instead of counting as just another unexpected command.
void ZulLink::ReceiveExpected(uint8_t expected, uint32_t timeoutMs, ZULPacket& packet) {
    if (!ReceivePacket(packet, timeoutMs)) throw MakeNoRsp("No response from the ICD");
    uint8_t cmd;
    Bytes payload;
    ParsePacket(packet, cmd, payload);
    if (cmd == protocol::kReplyWrongMode) throw EICDZULBadCommand("Unit in wrong mode or command not supported");
    if (cmd != expected) {
        log_.LogText("ERROR: Expect " + Hex2(expected, true) + "  Got " + Hex2(cmd, true));
        throw EICDZULDifferentCommand("An unexpected response " + Hex2(cmd) + ", Need " + Hex2(expected));
    }
}

// Any valid packet is accepted except the request to reload the firmware. Ten damaged frames in a
// row also leave Data empty and so are reported as no response.
void ZulLink::ReadStartupPacket() {
    ZULPacket packet;
    if (!ReceivePacket(packet, 1000)) {
        if (packet.Data.empty()) throw MakeNoRsp("No response from the ICD.");
        throw EICDZULBadRsp("Bad response from the ICD.");
    }
    uint8_t cmd;
    Bytes payload;
    ParsePacket(packet, cmd, payload);
    if (cmd == protocol::kReplyReloadFirmware) throw EICDZULFirmwareNeedsReloading("The ZUL firmware needs reloading");
}

void ZulLink::SendUserStreamByte(uint8_t b) {
    const Bytes bytes{static_cast<char>(kStream), static_cast<char>(b)};
    log_.LogSent(bytes);
    write(bytes);
}

void ZulLink::SendRawByte(uint8_t b) {
    const Bytes bytes(1, static_cast<char>(b));
    log_.LogSent(bytes);
    write(bytes);
}

void ZulLink::ResetIcdLink() {
    // Replaces the whole sequence below, rate and purges included, and is tried before transport()
    // so that it can also run while no transport is set.
    if (resetProcedure) return resetProcedure();
    ByteTransport& t = transport();
    t.SetBaudRate(19200);
    t.PurgeOutput();
    t.PurgeInput();
    WaitMs(100);
    t.SetDTR(false);
    WaitMs(100);
    t.SetDTR(true);
}

// Waits 100 ms for late bytes, then empties both the history and the transport into the text.
EICDZULNoRsp ZulLink::MakeNoRsp(const std::string& message) {
    WaitMs(100);
    Bytes drained;
    bool cut = false;
    if (transport_) {
        while (transport_->DataAvailable()) {
            // The limit ends the loop even if the unit never stops sending. The dots appear only
            // when more bytes wait behind the 201 taken.
            if (drained.size() == 201) {
                cut = true;
                break;
            }
            drained += transport_->ReadBytes(1);
        }
    }
    std::string text = hexList(TakeRxHistory()) + hexList(drained) + (cut ? "..." : "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return EICDZULNoRsp(text.empty() ? message : message + " Data in buffer: " + text);
}

}  // namespace zul::drv
