/*
 * Runs the link tests one after another and turns their outcomes into report lines. The tests hand
 * back text, where an empty string means success, so a failed test does not stop the next one. Run
 * holds the order: Park first, CleanUp after each test, Restore last. When the build tests on its
 * own ports, the session's transport is held in parked_ meanwhile and the tests work through the
 * same session link.
 */
#include "ComDiagnostics.h"

#include "DriverBuild.h"
#include "IcdExceptions.h"
#include "Session.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace zul::drv {

namespace {
// The class name of an exception, without its namespace ("EICDZULNoRsp").
std::string className(const std::exception& e) {
    // The demangler allocates the name with malloc, hence the free; if it fails, the raw type name
    // is used.
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(e).name();
    std::free(name);
    const size_t colon = text.rfind("::");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}
}  // namespace

void TComDiagnostics::Park() {
    if (s_.build->TestsOnOwnPorts()) {
        parked_ = s_.build->Park(s_);
        // Kept apart from parked_, so that Restore hands the transport back even when Park
        // returned a null one.
        parkedAny_ = true;
        s_.link.layer.WaitMs(100);
    } else if (s_.link.Transport()) {
        s_.link.layer.WaitMs(100);
    }
}

std::string TComDiagnostics::prepare(int n) {
    try {
        if (s_.build->TestsOnOwnPorts()) {
            // Drops the transport of an earlier test before the port is opened again.
            s_.link.UseTransport(nullptr);
            s_.build->OpenPort(s_, n, 19200);
            s_.link.layer.WaitMs(100);
            s_.link.Transport()->PurgeInput();
        } else {
            s_.link.layer.WaitMs(100);
            // Caught below, so it comes back as failure text like an error from opening the port.
            if (!s_.link.Transport()) throw EICDException("No communication has been established");
            s_.link.Transport()->PurgeInput();
        }
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void TComDiagnostics::CleanUp() {
    if (s_.build->TestsOnOwnPorts()) s_.link.UseTransport(nullptr);
    s_.link.layer.WaitMs(100);
}

std::string TComDiagnostics::PortTest(int n) {
    // Without own test ports, n matters only for this check; prepare then uses the session's
    // transport.
    if (!s_.comPorts.Available(n)) return "Port number: " + std::to_string(n) + " is not avalible";
    std::string failure = prepare(n);
    if (!failure.empty()) return "Could not open com port: " + std::to_string(n) + " " + failure;
    return {};
}

std::string TComDiagnostics::ResetTest(int n) {
    std::string failure = prepare(n);
    if (!failure.empty()) return failure;
    try {
        s_.link.layer.ResetIcdLink();
        s_.link.layer.ReadStartupPacket();
    } catch (const EICDException& e) {
        return e.Message();
    }
    return {};
}

std::string TComDiagnostics::PacketTest(int n) {
    std::string result = prepare(n);
    if (!result.empty()) return result;
    // A failed reset is swallowed, so the packet exchange is still tried.
    auto resetQuietly = [this] {
        try {
            s_.link.layer.ResetIcdLink();
            s_.link.layer.ReadStartupPacket();
        } catch (const EICDException&) {}
    };
    try {
        resetQuietly();
        s_.link.layer.WaitMs(1000);
        s_.link.Transport()->PurgeInput();
        ZULPacket version;
        BuildPacket(version, protocol::kGetFirmwareVersion, {});
        s_.link.layer.SendPacket(version);
        s_.link.layer.WaitMs(1000);
        Bytes arrived;
        while (s_.link.Transport()->DataAvailable())
            arrived += s_.link.Transport()->ReadBytes(s_.link.Transport()->BytesAvailable(1));
        ZULPacket reply;
        // The first byte received is not part of the packet: of 5 bytes, the last 4 are parsed.
        // The size check also keeps substr from throwing when nothing arrived.
        reply.Data = arrived.size() > 1 ? arrived.substr(1) : Bytes();
        uint8_t cmd;
        Bytes payload;
        ParsePacket(reply, cmd, payload);
        const uint8_t versionReply = protocol::CommandOf(protocol::kGetFirmwareVersion).reply;
        if (cmd != versionReply) result += "Response code was invalid. ";
        // A wrong response code does not end the test. The same request is repeated, this time
        // with the layer's own receive, and a failure there is appended to the text.
        resetQuietly();
        s_.link.layer.SendPacket(version);
        s_.link.layer.ReceiveExpected(versionReply, 200, reply);
    } catch (const EICDZULNoAck&) {
        result += "No Acknowledgment";
    } catch (const EICDException& e) {
        result += e.Message();
    }
    return result;
}

// Reports in two ways: the returned text says the link could not be recovered and no rate was
// tried, while rates that failed one by one go into failed and leave the text empty.
std::string TComDiagnostics::BaudTest(int n, std::vector<int>& failed) {
    std::string failure = prepare(n);
    if (!failure.empty()) return failure;
    try {
        s_.establishment.RecoverIcdLink();
    } catch (const EICDException& e) {
        return "COMM test failed: " + e.Message();
    }
    for (int rate : {9600, 19200, 38400, 57600, 115200}) {
        try {
            s_.link.zul.ChangeBaudRate(rate, 500);
            s_.link.zul.TestRs232Link(500);
        } catch (const EICDException&) {
            // Finds the unit again before the next rate is tried; an exception from this call is
            // not caught here and ends the whole run.
            s_.establishment.ProbeIcdFirmware();
            failed.push_back(rate);
        }
    }
    return {};
}

void TComDiagnostics::Restore() {
    try {
        if (s_.build->TestsOnOwnPorts()) {
            s_.link.UseTransport(nullptr);
            if (parkedAny_) s_.build->Restore(s_, std::move(parked_));
            // parked_ has been moved from, so a further call must not hand it over again.
            parkedAny_ = false;
        }
        if (s_.link.Transport()) {
            s_.establishment.RecoverIcdLink();
            // The baud test leaves a working link at its last rate: back to the session's.
            if (s_.link.Transport()->BaudRate() != s_.state.PcBaudRate)
                s_.link.zul.ChangeBaudRate(s_.state.PcBaudRate, 1000);
        }
    } catch (const std::exception& e) {
        // Only logged: Run has set allOk before it calls Restore, so the report does not change.
        s_.log.LogText("ERROR: the link was not restored after the link test: " + std::string(e.what()));
    }
}

std::vector<std::string> TComDiagnostics::Run(Session& s, int port, bool& allOk) {
    std::vector<std::string> lines;
    TComDiagnostics d(s);
    std::vector<int> failed;
    allOk = false;
    d.Park();
    try {
        auto line = [&](const std::string& title, const std::string& result) {
            lines.push_back(title + (result.empty() ? "ok" : result));
        };
        line("Port result: ", d.PortTest(port));
        d.CleanUp();
        line("Reset result: ", d.ResetTest(port));
        d.CleanUp();
        line("Packet result: ", d.PacketTest(port));
        d.CleanUp();
        const std::string baud = d.BaudTest(port, failed);
        d.CleanUp();
        // Both must be empty. With 57600 and 115200 in failed, the line reads "Baud result: Baud
        // rates that failed: 57600 115200".
        if (baud.empty() && failed.empty()) {
            lines.push_back("Baud result: ok for all rates");
        } else {
            std::string text = "Baud result: " + baud;
            if (!failed.empty()) {
                text += "Baud rates that failed:";
                for (int rate : failed) text += " " + std::to_string(rate);
            }
            lines.push_back(text);
        }
        allOk = true;
        // Relies on titles ending in ": ", so that "ok" follows directly; "Baud result: ok for all
        // rates" passes as well.
        for (const std::string& l : lines)
            if (l.find(": ok") == std::string::npos) allOk = false;
        d.Restore();
    } catch (const std::exception& e) {
        // The exception skipped the CleanUp after the test. Lines gathered so far stay in the
        // report.
        d.CleanUp();
        d.Restore();
        lines.push_back("Interrupted by exception: " + className(e));
        allOk = false;
    }
    return lines;
}

}  // namespace zul::drv
