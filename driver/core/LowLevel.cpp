/*
 * Runs one numbered link operation per call on behalf of a host. Execute masks the opcode and
 * switches on it; LowLevelValue picks named values out of the argument lines and toInt converts
 * them. Failures inside the switch are thrown and meet in one catch, which turns them into text
 * and false. All lasting state is in the Session, so calls build on each other: op 1 gives back
 * what op 0 parked, and ops 5 to 10 need a transport to be in use.
 */
#include "LowLevel.h"

#include "DriverBuild.h"
#include "IcdExceptions.h"
#include "IniFile.h"
#include "Session.h"

#include <cctype>

namespace zul::drv {

namespace {

// A decimal value of an argument, or the conversion's message.
int toInt(const std::string& value, int fallbackWhenEmpty, bool emptyAllowed) {
    if (value.empty() && emptyAllowed) return fallbackWhenEmpty;
    // On an empty string value[0] is the terminating null, so i stays 0 and the size test below
    // rejects it.
    size_t i = value[0] == '-' || value[0] == '+' ? 1 : 0;
    // Nine digits at most, leading zeros included, keep std::stoi in range: 999999999 still fits a
    // 32-bit int.
    bool ok = i < value.size() && value.size() - i <= 9;
    for (size_t k = i; ok && k < value.size(); ++k) ok = std::isdigit(static_cast<unsigned char>(value[k])) != 0;
    if (!ok) throw EICDException("'" + value + "' is not a valid integer value");
    return std::stoi(value);
}

ByteTransport& needTransport(Session& s) {
    if (!s.link.Transport()) throw EICDException("No communication has been established");
    return *s.link.Transport();
}

}  // namespace

std::string LowLevelValue(const std::string& arguments, const std::string& name) {
    size_t pos = 0;
    while (pos <= arguments.size()) {
        size_t end = arguments.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = arguments.size();
        const std::string line = arguments.substr(pos, end - pos);
        const size_t eq = line.find('=');
        // The first matching line wins, and only its first '=' splits it; the value is not
        // trimmed.
        if (eq != std::string::npos && equalsNoCase(line.substr(0, eq), name)) return line.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

bool TLLProcessor::Execute(int32_t opcode, const std::string& arguments, std::string& reply, std::string& text) {
    Session& s = s_;
    // 0x85 becomes 5, and a negative opcode still lands in 0 to 127.
    const int op = opcode & 0x7F;
    if (op > 10) return false;
    try {
        switch (op) {
        case 0:
            if (s.ParkedTransport) throw EICDException("A port is already parked");
            s.ParkedTransport = s.build->Park(s);
            return true;
        case 1:
            if (!s.ParkedTransport) return true;  // nothing parked: the current transport stays
            s.link.UseTransport(nullptr);
            s.build->Restore(s, std::move(s.ParkedTransport));
            return true;
        case 2: {
            // Both numbers are converted before OpenPort, so a bad one leaves the port alone.
            const int port = toInt(LowLevelValue(arguments, "Port"), 0, !s.build->TestsOnOwnPorts());
            const int baud = toInt(LowLevelValue(arguments, "Baud"), 0, !s.build->TestsOnOwnPorts());
            s.build->OpenPort(s, port, baud);
            return true;
        }
        case 3:
            if (s.link.Transport()) s.link.Transport()->Close();
            s.link.UseTransport(nullptr);
            return true;
        case 4:
            if (!s.link.Transport()) {
                text = "Cannot reset: the port was not opened";
                return false;
            }
            s.link.layer.ResetIcdLink();
            s.link.layer.ReadStartupPacket();
            return true;
        case 5:
        case 6: {
            // The first byte becomes the command and the rest its data, so an empty string has no
            // frame.
            if (arguments.empty()) {
                text = "Internal error";
                return false;
            }
            const Bytes frame = protocol::CommandFrame(static_cast<uint8_t>(arguments[0]), arguments.substr(1));
            ByteTransport& t = needTransport(s);
            s.log.LogSent(frame);
            t.WriteBytes(frame);
            if (op == 5) {
                // A missing answer is no failure: reply stays empty and the operation returns
                // true.
                reply = s.link.layer.ReadBytesTimeout(1, 1000);
                if (!reply.empty()) s.log.LogReceived(reply);
            }
            return true;
        }
        case 7:
        case 8: {
            const int timeout = toInt(LowLevelValue(arguments, "TimeOut"), 500, true);
            const int maxChars = toInt(LowLevelValue(arguments, "MaxChars"), 0, true);
            needTransport(s);
            Bytes got;
            // The timeout applies to each byte, not to the whole read. The loop ends on the first
            // silent interval or once MaxChars bytes are in.
            for (;;) {
                Bytes b = s.link.layer.ReadBytesTimeout(1, static_cast<uint32_t>(std::max(timeout, 0)));
                if (b.empty()) break;
                got += b;
                if (op == 7) s.link.layer.WaitMs(100);
                if (maxChars != 0 && got.size() == static_cast<size_t>(maxChars)) break;
            }
            if (!got.empty()) s.log.LogReceived(got);
            if (op == 7) {
                s.log.LogSent(Bytes(1, protocol::kAck));
                s.link.Transport()->WriteBytes(Bytes(1, protocol::kAck));
            }
            // The log above has everything read; the host gets the first 255 bytes.
            reply = got.substr(0, 255);
            return true;
        }
        case 9:
            s.log.LogSent(Bytes(1, protocol::kAck));
            needTransport(s).WriteBytes(Bytes(1, protocol::kAck));
            return true;
        case 10:
            needTransport(s).PurgeInput();
            return true;
        }
    } catch (const std::exception& e) {
        text = e.what();
        return false;
    }
    return false;
}

}  // namespace zul::drv
