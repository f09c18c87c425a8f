// The DBG_* entries of the link: low-level commands, the link test, COM-port availability, the unit
// list and the unit's revision byte. Each is its guard sequence and one call, as in Exports.cpp.
#include "ComDiagnostics.h"
#include "DriverBuild.h"
#include "IcdExceptions.h"
#include "LowLevel.h"
#include "ExportGuard.h"
#include "LibrarySession.h"

#include <zul/debugger_api.h>

using namespace zul::drv;

namespace {

// The separator depends on the text gathered so far, so "A" and "B" give "A", CR LF, "B", with no
// break at the end; empty lines at the front add nothing.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\r\n") + l;
    return text;
}

}  // namespace

extern "C" {

// Only the busy guard applies here; a missing link is not refused before Execute is called.
uint8_t DBG_SEND_LL_COMMAND(int32_t opcode, const uint8_t* arguments, uint8_t* reply, int32_t replyMax, uint8_t* errMsg,
                            int32_t maxLen) {
    const std::string args = ReadShortString(arguments);
    return guarded("DBG_SEND_LL_COMMAND", kBusy, errMsg, maxLen, [&](Session& s, std::string& text) {
        std::string answer;
        bool answered = false;
        TLLProcessor processor(s);
        const bool ok = processor.Execute(opcode, args, answer, text);
        // Bit 7 of the opcode is ignored, so 0x85 counts as 5. For opcodes other than 5, 7 and 8
        // the reply buffer is left untouched even on success.
        answered = (opcode & 0x7F) == 5 || (opcode & 0x7F) == 7 || (opcode & 0x7F) == 8;
        if (ok && answered) WriteShortString(reply, answer, replyMax);
        return ok;
    });
}

uint8_t DBG_TEST_COMM(int32_t port, uint8_t* report, int32_t maxLen) {
    // The guards' texts and the test's lines all go to the report.
    return guarded("DBG_TEST_COMM", kBusy, report, maxLen, [&](Session& s, std::string& text) {
        if (!s.link.Transport()) {
            text = "No communication has been established";
            return false;
        }
        // Port -1 stands for the port in the session's connection settings.
        const int n = port == -1 ? s.state.ConnectionSettings.Port : port;
        bool allOk = false;
        // The text is filled whether or not the test passes, and guarded writes it to the report
        // in both cases; only the answer tells the result.
        text = joinLines(TComDiagnostics::Run(s, n, allOk));
        return allOk;
    });
}

uint8_t DBG_IS_PORT_AVALIBLE(int32_t port) {
    try {
        return CurrentSession().comPorts.Available(port) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Either pointer may be null, so a caller can ask for the count alone. When ListUnits refuses, the
// count is set to 0.
uint8_t DBG_Get_Device_info(int32_t* count, TDbgUsbDeviceInfo* devices) {
    try {
        Session& s = CurrentSession();
        std::vector<TransportDevice> units;
        if (!s.build->ListUnits(s, units)) {
            if (count) *count = 0;
            return 0;
        }
        // The callers provide room for 128 units.
        if (units.size() > 128) units.resize(128);
        // Taken after the cut, so it matches the entries written: 200 units found are reported as
        // 128.
        if (count) *count = static_cast<int32_t>(units.size());
        if (devices)
            for (size_t i = 0; i < units.size(); ++i) {
                WriteShortString(devices[i].Description, units[i].description, 254);
                WriteShortString(devices[i].Serial, units[i].serial, 254);
                devices[i].Index = units[i].index;
            }
        return 1;
    } catch (...) {
        return 0;
    }
}

// Two ways lead to the byte: a read over the recovered link or, when recovery raises, a read after
// a plain reset. The connection and type tests are made in the body, because firmware type 2 is
// accepted here as well and kType1 would refuse it.
uint8_t DBG_READ_REVISION(uint8_t* revision, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_REVISION", kBusy, errMsg, maxLen, [&](Session& s, std::string& text) {
        if (!s.link.Transport()) {
            text = "No communication has been established";
            return false;
        }
        if (s.link.FirmwareType != 1 && s.link.FirmwareType != 2) {
            text = "Current ICD type does not support this operation";
            return false;
        }
        memdata m;
        bool recovered = true;
        try {
            s.establishment.RecoverIcdLink();
        } catch (const EICDException&) {
            // A failed recovery is not yet an error, as the reset path below may still reach the
            // unit.
            recovered = false;
        }
        if (recovered) {
            try {
                s.link.zul.ReadIcdEeprom(0, 1, m);
            } catch (const EICDException& e) {
                // A byte that was never read is no revision: 255 would pass for a unit kind.
                text = "Could not read the revision number: " + e.Message();
                return false;
            }
        } else {
            try {
                // The order matters: the startup packet that follows the reset is taken first,
                // then the byte is read, and only then does the rate change. If the rate change
                // fails the answer is 0, although the byte has arrived.
                s.link.layer.ResetIcdLink();
                s.link.layer.ReadStartupPacket();
                s.link.zul.ReadIcdEeprom(0, 1, m);
                // Every reset-based recovery brings the link back to the session's rate.
                s.link.zul.ChangeBaudRate(s.state.PcBaudRate, 500);
            } catch (const EICDException& e) {
                text = "Could not read the revision number: " + e.Message();
                return false;
            }
        }
        // Both paths meet here. A read can succeed and still bring no bytes, and Data[0] needs at
        // least one.
        if (m.Data.empty()) {
            text = "Could not read the revision number: The ICD returned too little data";
            return false;
        }
        // A null revision is accepted; the call then only shows whether the byte can be read.
        if (revision) *revision = static_cast<uint8_t>(m.Data[0]);
        return true;
    });
}

}  // extern "C"
