// The DBG_* entries of the driver core: the guard sequence of each entry, then one call into the
// session. No exception leaves an entry: every failure becomes False and a text.
//
// The entries whose work belongs to the chip model, the programming operations, the firmware update
// and the transports are defined with that work; the header declares all 61.
#include "CommandUtil.h"
#include "DriverBuild.h"
#include "IcdExceptions.h"
#include "ExportGuard.h"
#include "LibrarySession.h"

#include <zul/debugger_api.h>

#include <cstdio>
#include <cstring>

using namespace zul::drv;

namespace {

// The precision sets a minimum number of digits, padded with zeros, and never cuts a longer value:
// hex(0x1234, 8) gives "00001234" and hex(0x12345, 4) gives "12345".
std::string hex(unsigned v, int digits) {
    char t[16];
    std::snprintf(t, sizeof t, "%.*X", digits, v);
    return t;
}

}  // namespace

extern "C" {

// With no answer and no error buffer to report through, a failure to create the session is
// swallowed and the caller's buffer stays as it was.
void DBG_NAME(uint8_t* name) {
    try {
        WriteShortString(name, CurrentSession().flavour.name, 255);
    } catch (...) {}
}

void DBG_DLL_VERSION(uint8_t* version) { WriteShortString(version, "0.01", 255); }

// Only reads BusyFlag and does not go through guarded, so asking never claims the session or gets
// refused as busy.
uint8_t DBG_LOCK(void) {
    try {
        return CurrentSession().state.BusyFlag;
    } catch (...) {
        return 0;
    }
}

// Asks for no guard, so the device file can be named before a link is open. The path is read
// inside the body, where guarded turns an exception into 0.
uint8_t DBG_SET_DIRECTORY(const uint8_t* deviceFile) {
    return guarded("DBG_SET_DIRECTORY", 0, nullptr, 0, [&](Session& s, std::string&) {
        s.devices.SetDeviceFile(ReadShortString(deviceFile));
        return true;
    });
}

// The busy guard keeps the callback from being replaced while another guarded entry is still at
// work.
uint8_t DBG_SET_WARNING_CALLBACK(TDbgWarningProc callback, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_SET_WARNING_CALLBACK", kBusy, errMsg, maxLen, [&](Session& s, std::string&) {
        s.host.warning = callback;
        return true;
    });
}

// Logging needs neither a link nor the busy flag, so it can be switched on around a connection
// attempt; a refusal by Start leaves its reason in text.
uint8_t DBG_STARTLOG(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_STARTLOG", 0, errMsg, maxLen,
                   [&](Session& s, std::string& text) { return s.log.Start(s.LogPath(), text); });
}

uint8_t DBG_FINISHLOG(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_FINISHLOG", 0, errMsg, maxLen,
                   [&](Session& s, std::string& text) { return s.log.Finish(text); });
}

// Does the reset alone. Entries that need the session's rate afterwards, such as
// DBG_GET_DEVICE_ID, call RecoverIcdLink before their own commands.
uint8_t DBG_ICD_RESET(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_ICD_RESET", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string&) {
        s.link.layer.ResetIcdLink();
        return true;
    });
}

// Without a transport the answer is 1 before the busy guard is tried, so a repeated disconnect
// succeeds even while the session is busy. The body tests the transport again because the first
// test was made without holding the busy flag.
uint8_t DBG_DISCONNECT(uint8_t* errMsg, int32_t maxLen) {
    try {
        if (!CurrentSession().link.Transport()) return 1;
    } catch (...) {
        return 0;
    }
    return guarded("DBG_DISCONNECT", kBusy, errMsg, maxLen,
                   [&](Session& s, std::string& text) { return !s.link.Transport() || s.build->Disconnect(s, text); });
}

// The settings are stored before the guard runs, so SavedSettings holds the new text even when the
// call is refused as busy. Establish may leave a text on success too; guarded writes it to errMsg
// while the answer stays 1.
uint8_t DBG_ESTABLISH_COMMUNICATION(const uint8_t* settings, uint8_t* errMsg, int32_t maxLen) {
    std::string saved = ReadShortString(settings);
    try {
        CurrentSession().state.SavedSettings = saved;
    } catch (...) {}
    return guarded("DBG_ESTABLISH_COMMUNICATION", kBusy, errMsg, maxLen,
                   [&](Session& s, std::string& text) { return s.build->Establish(s, saved, text); });
}

// Runs without the busy guard. On each path that answers 0, count is left untouched, so the caller
// may use it only after a 1.
uint8_t DBG_GET_OPTIONS(TDbgOptionList* options, int32_t* count) {
    try {
        Session& s = CurrentSession();
        if (!options || !count) return 0;
        std::vector<std::string> lines;
        try {
            if (!s.build->Options(s, lines)) return 0;
        } catch (const std::exception&) {
            return 0;
        }
        // Lines beyond ZUL_DBG_OPTION_SLOTS are dropped, and count reports the slots filled, not
        // the lines the build offered.
        int32_t n = 0;
        for (const std::string& line : lines)
            if (n < ZUL_DBG_OPTION_SLOTS) WriteShortString(options->slots[n++], line, 255);
        *count = n;
        return 1;
    } catch (...) {
        return 0;
    }
}

// families is a bit mask: 2 asks for the PIC16 ID, 4 for the PIC18 ID, and 6 for both in one
// powered session. With neither bit set the target is still powered, and the answer is 1 with an
// empty text.
uint8_t DBG_GET_DEVICE_ID(uint8_t families, uint8_t* idText, int32_t idMax, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_GET_DEVICE_ID", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       try {
                           s.establishment.RecoverIcdLink();
                           PowerTarget(s.link.zul, true);
                           // The wait has to stand between switching the power on and the first
                           // ROM read, so that the voltage has settled by then.
                           s.link.layer.WaitMs(kProgrammingVoltageSettleMs);
                           unsigned pic16 = 0, pic18 = 0;
                           memdata m;
                           if (families & 2) {
                               s.link.zul.SetTargetRomAccess(0);
                               s.link.zul.ReadTargetRom(0x2006, 2, m);
                               // The low byte comes first: 0x34 followed by 0x12 gives 0x1234. The
                               // casts through uint8_t stop a byte of 0x80 or more from being
                               // sign-extended into the upper bits.
                               pic16 = static_cast<uint8_t>(m.Data[0]) | static_cast<uint8_t>(m.Data[1]) << 8;
                           }
                           if (families & 4) {
                               s.link.zul.SetTargetRomAccess(7);
                               s.link.zul.ReadTargetRom(0x3FFFFE, 2, m);
                               pic18 = static_cast<uint8_t>(m.Data[0]) | static_cast<uint8_t>(m.Data[1]) << 8;
                           }
                           s.link.zul.ProgVoltageOff();
                           // For families 6 and IDs 0x1234 and 0x5678 the text is two lines,
                           // "PIC16=1234" and "PIC18=00005678", each ended by CR LF.
                           std::string lines;
                           if (families & 2) lines += "PIC16=" + hex(pic16, 4) + "\r\n";
                           if (families & 4) lines += "PIC18=" + hex(pic18, 8) + "\r\n";
                           WriteShortString(idText, lines, idMax);
                           return true;
                       } catch (const EICDException& e) {
                           text = e.Message();
                           return false;
                       }
                   });
}

// The type test is in the body instead of using kType1, because firmware type 0 must answer 1 with
// an empty name, which the guard would refuse. Types other than 0 and 1 get the same text the
// guard gives.
uint8_t DBG_GET_TARGET_NAME(uint8_t* name, int32_t nameMax, uint8_t keepVoltage, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_GET_TARGET_NAME", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string& text) {
        if (s.link.FirmwareType == 0) {
            WriteShortString(name, "", nameMax);
            return true;
        }
        if (s.link.FirmwareType != 1) {
            text = kWrongType;
            return false;
        }
        try {
            s.establishment.RecoverIcdLink();
            std::string detection;
            std::shared_ptr<TVirtualChip> chip = s.establishment.DetectTargetChip(keepVoltage != 0, detection);
            if (chip) {
                WriteShortString(name, chip->PartName(), nameMax);
                return true;
            }
            // The name is cleared so that the caller does not keep an older one, and the reason
            // held in detection gives way to one fixed text.
            WriteShortString(name, "", nameMax);
            text = "Could not detect target chip";
            return false;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

uint8_t DBG_TEST_TARGET(uint8_t* partName, int32_t nameMax, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_TEST_TARGET", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            s.establishment.RecoverIcdLink();
            // Detection writes straight into text, so its own reason reaches the caller when no
            // part is forced.
            std::shared_ptr<TVirtualChip> chip = s.establishment.DetectTargetChip(false, text);
            if (chip) {
                // The name is written before the comparison: on a mismatch the caller gets 0 but
                // still learns which part was found.
                WriteShortString(partName, chip->PartName(), nameMax);
                if (!s.state.ForcedPartName.empty() && s.state.ForcedPartName != chip->Record().name()) {
                    text = "The ICD's advanced options has selected a different chip thanthe one detected. A " +
                           chip->PartName() + " was detected";
                    return false;
                }
                return true;
            }
            // With a part forced, a failed detection is reported as missing debug support,
            // replacing the reason detection gave.
            if (!s.state.ForcedPartName.empty()) text = kNoDebugSupport;
            return false;
        } catch (const EICDException& e) {
            text = "Could not test target: " + e.Message();
            return false;
        }
    });
}

// An empty name cancels the forcing and returns at once, without detection.
uint8_t DBG_FORCE_CHIP(const uint8_t* partName, uint8_t* errMsg, int32_t maxLen) {
    const std::string wanted = ReadShortString(partName);
    return guarded("DBG_FORCE_CHIP_ID", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       const std::string old = s.state.ForcedPartName;
                       // The new name must be in the state before detection runs, since
                       // DetectTargetChip takes the forced part from there; when no chip model
                       // results, the old name is put back.
                       s.state.ForcedPartName = wanted;
                       if (wanted.empty()) return true;
                       std::string detection;
                       if (!s.establishment.DetectTargetChip(false, detection)) {
                           s.state.ForcedPartName = old;
                           text = kNoDebugSupport;
                           return false;
                       }
                       return true;
                   });
}

}  // extern "C"
