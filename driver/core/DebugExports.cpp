// The DBG_* entries a debugger front end uses while a target is under control: data memory, program
// memory and data EEPROM, patches, breakpoints and their style, run, stop, step, reset and release,
// the target clock, the mirrored call stack and the user stream. Each passes its guards and works on
// the chip of the last detection; no exception leaves an entry.
#include "Chip.h"
#include "ExportGuard.h"
#include "IcdExceptions.h"
#include "Session.h"

#include <zul/debugger_api.h>

#include <cstdio>
#include <cstring>

using namespace zul::drv;

namespace {

// Kept as named texts because several entries report the same condition.
const char kNoTarget[] = "Could not detect target chip";
const char kNoDebug[] = "There is no support for debugging the current target chip";
const char kStackNoDebug[] = "The target chip does not support debugging";
// The deepest hardware stack (PIC18) is 31 return addresses; a stack buffer holds 32 entries.
constexpr int kStackEntries = 32;

// The link check before an operation: the unit answers its version within 200 ms.
void ping(Session& s) {
    try {
        // Uses a short timeout so that a dead link shows up before the real operation starts. The
        // wrapped exception is thrown outside trapped, so it passes to guarded without the entry's
        // own prefix.
        s.link.zul.GetFirmwareVersion(200);
    } catch (const EICDException& e) {
        throw EICDException("Communication failed " + e.Message());
    }
}

// The current chip as a PIC, and as a debug-capable one when asked; none with text set.
std::shared_ptr<TFPIC> currentPic(Session& s, std::string& text) {
    auto pic = s.chips.CurrentPic();
    if (!pic) text = kNoTarget;
    return pic;
}

// A missing chip and a chip without debugging give different texts; noDebug lets the stack and
// input entries use their own wording for the second case.
std::shared_ptr<TDebugCapable> currentDebug(Session& s, std::string& text, const char* noDebug = kNoDebug) {
    auto pic = currentPic(s, text);
    if (!pic) return nullptr;
    auto debug = AsDebugCapable(pic);
    if (!debug) text = noDebug;
    return debug;
}

// Runs body; an ICD exception becomes prefix + its message.
template <typename Body>
bool trapped(const char* prefix, std::string& text, Body&& body) {
    try {
        return body();
    } catch (const EICDException& e) {
        text = prefix + e.Message();
        return false;
    }
}

// The usual guard set. Entries that must work during a run, or without a connection, pass a
// smaller one.
constexpr unsigned kMemory = kBusy | kConnected | kType1;

// Shared by DBG_GO and DBG_GO1. It blocks until the target halts or the host stops it, and reads W
// only then, while the debugger can answer. Reason is 1 for a halt reported by the target and 0
// for a stop by the host.
uint8_t go(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen, bool userStream) {
    return guarded("DBG_GO", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        return trapped("Could not run program: ", text, [&] {
            uint32_t stop = 0;
            const bool halted = chip->Go(stop, userStream);
            Bytes wreg;
            chip->ReadWRegister(wreg);
            // The outputs are filled after both calls have succeeded, so a failure leaves the
            // caller's variables untouched. Each pointer may be null.
            if (pc) *pc = static_cast<int32_t>(stop);
            if (w) *w = wreg.empty() ? 0 : static_cast<uint8_t>(wreg[0]);
            if (reason) *reason = halted ? 1 : 0;
            return true;
        });
    });
}

}  // namespace

extern "C" {

uint8_t DBG_READ_RAM(uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_RAM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        return trapped("Could not read RAM: ", text, [&] {
            Bytes data;
            chip->ReadRam(address, count, data);
            // ReadRam returns exactly count bytes, padded with zeros, so the buffer must hold
            // count bytes and is filled completely.
            if (buffer) std::memcpy(buffer, data.data(), data.size());
            return true;
        });
    });
}

uint8_t DBG_WRITE_RAM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_WRITE_RAM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        return trapped("Could not write RAM: ", text, [&] {
            // A count of 0 succeeds even with null data, and returning here keeps WriteRam from
            // sending an empty request.
            if (count == 0) return true;
            if (!data) throw EICDException("No data to write");
            chip->WriteRam(StoredMem{address, Bytes(static_cast<const char*>(data), count)});
            return true;
        });
    });
}

uint8_t DBG_VALID_RAM(uint16_t address, uint16_t count, void* flags, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_VALID_RAM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        return trapped("Could not get valid RAM: ", text, [&] {
            // Flags holds Count entries, the first for Address.
            if (flags) chip->ValidRamMap(address, count, static_cast<uint8_t*>(flags));
            return true;
        });
    });
}

// Count is in program words of two bytes, so 8 words need a buffer of 16 bytes, while the address
// is passed on unscaled. The chip need not be debug-capable. Only mode 0 reads; another mode
// returns success and leaves the buffer as it was.
uint8_t DBG_READ_ROM(uint8_t mode, int32_t address, int32_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_ROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        if (mode != 0) return true;
        return trapped("Could not read ROM: ", text, [&] {
            Bytes data;
            chip->ReadProgramBytes(address, 2 * count, data);
            if (buffer) std::memcpy(buffer, data.data(), data.size());
            return true;
        });
    });
}

// The mirror of DBG_READ_ROM, with count in words: 8 words take 16 bytes from data. The count is
// tested before the pointer, so an empty write may come with null data.
uint8_t DBG_WRITE_ROM(uint8_t mode, int32_t address, int32_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_WRITE_ROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        if (mode != 0) return true;
        return trapped("Could not write ROM: ", text, [&] {
            if (count <= 0) return true;
            if (!data) throw EICDException("No data to write");
            chip->WriteProgramBytes(Progress{}, "",
                                    Bytes(static_cast<const char*>(data), static_cast<size_t>(2 * count)), address);
            return true;
        });
    });
}

// Mode 0 reads through the chip's ordinary data memory access and works for PICs without
// debugging. Another mode goes through ReadDebugEeprom and so needs a debug-capable chip. Count is
// in bytes in both.
uint8_t DBG_READ_EEPROM(uint8_t mode, uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_EEPROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        if (mode != 0) {
            auto debug = currentDebug(s, text);
            if (!debug) return false;
            return trapped("Could not read EEPROM: ", text, [&] {
                StoredMem block;
                debug->ReadDebugEeprom(address, count, block);
                // The reply can be shorter than count, and the copy is bounded by both sizes, so
                // it neither reads past the data nor writes past the buffer. Bytes that did not
                // arrive are left as the caller had them.
                if (buffer) std::memcpy(buffer, block.Data.data(), std::min<size_t>(block.Data.size(), count));
                return true;
            });
        }
        return trapped("Could not read EEPROM: ", text, [&] {
            Bytes data;
            chip->ReadDataBytes(address, count, data);
            if (buffer) std::memcpy(buffer, data.data(), std::min<size_t>(data.size(), count));
            return true;
        });
    });
}

uint8_t DBG_WRITE_EEPROM(uint8_t mode, uint16_t address, uint16_t count, const void* data, uint8_t* errMsg,
                         int32_t maxLen) {
    return guarded("DBG_WRITE_EEPROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        // Checked before the mode is looked at, because the copy below reads from data for both.
        // This is outside trapped, so the prefix is written out by hand.
        if (count > 0 && !data) {
            text = "Could not write EEPROM: No data to write";
            return false;
        }
        const Bytes bytes = count > 0 ? Bytes(static_cast<const char*>(data), count) : Bytes();
        if (mode != 0) {
            auto debug = currentDebug(s, text);
            if (!debug) return false;
            return trapped("Could not write EEPROM: ", text, [&] {
                // WriteDebugEeprom would send one empty request for an empty block, so a count of
                // 0 ends here as a success.
                if (!bytes.empty()) debug->WriteDebugEeprom(StoredMem{address, bytes});
                return true;
            });
        }
        return trapped("Could not write EEPROM: ", text, [&] {
            if (!bytes.empty()) chip->WriteDataBytes(Progress{}, "", bytes, address);
            return true;
        });
    });
}

// Registers a patch with the chip through SetProgramPatch and does not write the target itself.
// Count is in bytes here, not in words as in DBG_READ_ROM. A zero count or null data is accepted
// and sets no patch.
uint8_t DBG_MODIFY_ROM(int32_t address, int32_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_MODIFY_ROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        return trapped("Could not modify ROM: ", text, [&] {
            if (count > 0 && data)
                chip->SetProgramPatch(address, Bytes(static_cast<const char*>(data), static_cast<size_t>(count)));
            return true;
        });
    });
}

// The data EEPROM counterpart of DBG_MODIFY_ROM, with the same rule: nothing to patch is a
// success, not an error.
uint8_t DBG_MODIFY_EEPROM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_MODIFY_EEPROM", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentPic(s, text);
        if (!chip) return false;
        return trapped("Could not modify EEPROM: ", text, [&] {
            if (count > 0 && data) chip->SetDataPatch(address, Bytes(static_cast<const char*>(data), count));
            return true;
        });
    });
}

// Depending on the break style this only lists the address or also writes a break word into
// program memory, so it can take link time and fail like a write.
uint8_t DBG_SET_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_SET_BREAK", kBusy | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        const int max = chip->MaxBreakpoints();
        // A limit of -1 means unlimited. The limit is tested before the duplicate check, so once
        // the list is full, repeating an address that is already set reports the limit. With a
        // maximum of 1, the second call is refused.
        if (max != -1 && static_cast<int>(chip->Breakpoints.Count()) >= max) {
            text = "The target chip does not support more than " + std::to_string(max) + " breakpoints";
            return false;
        }
        if (!chip->AddBreakpoint(static_cast<uint32_t>(address))) {
            char hex[16];
            // Eight hex digits with leading zeros, so 0x1A2 prints as 000001a2; with the
            // terminator that fits the 16 characters.
            std::snprintf(hex, sizeof hex, "%.8x", static_cast<unsigned>(address));
            text = std::string("Could not add breakpoint address: ") + hex + " it is already set";
            return false;
        }
        return true;
    });
}

uint8_t DBG_CLEAR_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_CLEAR_BREAK", kBusy | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        // An address of -1 removes all breakpoints. The style goes to 0 first because that writes
        // the original words back; Clear alone would drop the saved words and leave break words in
        // the program. If the style was 1, the target is also reset and stays in style 0.
        if (address == -1) {
            chip->SetBreakStyle(0);
            chip->Breakpoints.Clear();
            return true;
        }
        // Restores the original word when this breakpoint was written into program memory, then
        // drops it from the list. An address that is not in the list is an error here, unlike with
        // -1.
        if (!chip->RemoveBreakpoint(static_cast<uint32_t>(address))) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%.8X", static_cast<unsigned>(address));
            text = std::string("Could not remove, breakpoint address: ") + hex + " was not set";
            return false;
        }
        return true;
    });
}

// The unnamed byte parameter is accepted and ignored. W is read after the step, so pc and w both
// describe the state the step left behind.
uint8_t DBG_STEP(int32_t* pc, uint8_t* w, uint8_t, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_STEP", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        ping(s);
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        return trapped("Could not single step: ", text, [&] {
            const uint32_t next = chip->Step();
            Bytes wreg;
            chip->ReadWRegister(wreg);
            if (pc) *pc = static_cast<int32_t>(next);
            if (w) *w = wreg.empty() ? 0 : static_cast<uint8_t>(wreg[0]);
            return true;
        });
    });
}

// Zero runs without the user stream, any other value with it; the flag reaches Go, which then
// handles the start and the stop of the run differently.
uint8_t DBG_GO1(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen, uint8_t userStream) {
    return go(pc, w, reason, errMsg, maxLen, userStream != 0);
}

// The same run as DBG_GO1 with the stream switched on.
uint8_t DBG_GO(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen) {
    return go(pc, w, reason, errMsg, maxLen, true);
}

// Meant to be called while DBG_GO is still running, so kBusy is left out and there is no ping: the
// link belongs to that run. This only makes the request; the loop in Go halts the target, and
// DBG_GO then returns with reason 0.
uint8_t DBG_STOP(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_STOP", kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        auto chip = currentDebug(s, text);
        if (!chip) return false;
        chip->RequestStop();
        return true;
    });
}

uint8_t DBG_RESET(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_RESET", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        // The link is recovered in a try block of its own, so that a failure here is told apart
        // from a target that does not start. No ping comes first, since the link may be the thing
        // that needs recovering.
        try {
            s.establishment.RecoverIcdLink();
        } catch (const EICDException& e) {
            text = "Could not enter debug mode: " + e.Message();
            return false;
        }
        try {
            std::string detection;
            // The target is detected again, and the reset goes to the chip this returns, not to
            // one looked up earlier.
            auto chip = s.establishment.DetectTargetChip(true, detection);
            if (!chip) {
                text = kNoTarget;
                return false;
            }
            auto debug = AsDebugCapable(chip);
            if (!debug) {
                text = kNoDebug;
                return false;
            }
            debug->ResetTarget();
            return true;
        } catch (const EICDException& e) {
            text = "Could not start target: " + e.Message();
            // Written without the debug executive: the target cannot halt, whatever its clock does.
            auto chip = s.chips.CurrentChip();
            // The NODEBUG advice is given only if the current chip has the same part name as the
            // one written without the debugger. For a different part the cause is unknown, and the
            // general hint about oscillator and MCLR is used.
            if (!s.state.WrittenWithDebugOff.empty() && chip && chip->PartName() == s.state.WrittenWithDebugOff)
                text += ". The program's configuration has the debug fuse off (NODEBUG), so it was written "
                        "without the debugger: compile it with #device ICD=TRUE (or #fuses DEBUG) and load it again.";
            else
                text += " Check the target oscillator and MCLR.";
            return false;
        }
    });
}

uint8_t DBG_RUN(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_RUN", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        return trapped("Could not release reset: ", text, [&] {
            s.establishment.RecoverIcdLink();
            std::string ignored;
            // Detection must succeed before reset is released. Throwing, instead of setting text,
            // gives the message the same "Could not release reset" prefix as the other failures.
            if (!s.establishment.DetectTargetChip(false, ignored)) throw EICDException(kNoTarget);
            s.link.zul.ReleaseReset();
            return true;
        });
    });
}

// Works without detecting a chip: holding reset needs only a working link to the unit.
uint8_t DBG_HALT(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_HALT", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        return trapped("Could not hold reset: ", text, [&] {
            s.establishment.RecoverIcdLink();
            s.link.zul.HoldReset();
            return true;
        });
    });
}

uint8_t DBG_SET_BREAK_MODE(uint8_t mode, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_SET_BREAK_MODE", kMemory, errMsg, maxLen, [&](Session& s, std::string& text) {
        // The empty prefix passes an ICD message on unchanged.
        return trapped("", text, [&] {
            s.chips.SetBreakStyle(mode);  // the current chip's too, with its list
            // Only mode 1 patches program memory, so the image is copied for that mode alone. A
            // chip without debugging is skipped and the call still succeeds.
            if (auto debug = AsDebugCapable(s.chips.CurrentChip()); debug && mode == 1) debug->CopyProgramImage();
            return true;
        });
    });
}

uint8_t DBG_GET_CLOCK_SPEED(uint8_t mode, double* mhz, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_GET_CLOCK_SPEED", kBusy, errMsg, maxLen, [&](Session& s, std::string& text) {
        // The guards here do not include kConnected, so the missing connection is checked by hand,
        // before the recovery that needs it.
        if (!s.link.Transport()) {
            text = kNotConnected;
            return false;
        }
        return trapped("", text, [&] {
            const char* cannot = "Cannot calculate the clock speed for a target that does not support debugging";
            s.establishment.RecoverIcdLink();
            std::shared_ptr<TDebugCapable> debug;
            // A non-zero mode prepares the target from scratch: detect, download the executive,
            // then reset into it, in this order because the reset needs the executive in place.
            // Mode 0 measures the current chip as it stands, which leaves its program memory
            // alone.
            if (mode != 0) {
                std::string detection;
                auto chip = s.establishment.DetectTargetChip(true, detection);
                if (!chip) {
                    text = "Could not detect target";
                    return false;
                }
                debug = AsDebugCapable(chip);
                if (!debug) {
                    text = cannot;
                    return false;
                }
                debug->DownloadDebugExecutive(Progress{}, false, 100, 0, 100, 0, false);
                debug->ResetTarget();
            } else {
                debug = AsDebugCapable(s.chips.CurrentChip());
                if (!debug) {
                    text = cannot;
                    return false;
                }
            }
            const double value = debug->MeasureClock();
            // Reached only with a valid reading: a zero count from the unit throws in
            // ClockFromCount, so mhz is not overwritten on failure.
            if (mhz) *mhz = value;
            return true;
        });
    });
}

// Callable during a run, hence no kBusy. The answer is the mirror built from the stream's push and
// pop frames, so it covers what the run has reported so far and does not read the target's stack.
uint8_t DBG_READ_STACK(int16_t* count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_STACK", kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        auto chip = currentDebug(s, text, kStackNoDebug);
        if (!chip) return false;
        return trapped("Could not read target stack: ", text, [&] {
            // While a run is in progress the mirror is answered as it stands: the link is the run's.
            if (!chip->Running) ping(s);
            const std::vector<uint32_t> stack = chip->ReadStack();
            // The copy is capped at 32 entries of 4 bytes, so a buffer of 128 bytes is enough
            // however far the mirror has grown. Count receives the number of entries copied, not
            // the size of the mirror.
            const size_t n = std::min<size_t>(stack.size(), kStackEntries);
            if (count) *count = static_cast<int16_t>(n);
            if (buffer && n > 0) std::memcpy(buffer, stack.data(), n * sizeof(uint32_t));
            return true;
        });
    });
}

// Hands one byte to the chip for a program that asks for input, without touching the link itself.
// There is no kBusy, because the run that waits for the byte is still inside DBG_GO.
uint8_t DBG_SEND_TARGET_INPUT(uint8_t value, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_SEND_TARGET_INPUT", kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        auto chip = currentDebug(s, text, kStackNoDebug);
        if (!chip) return false;
        chip->AddInput(value);
        return true;
    });
}

uint8_t DBG_SET_TARGET_OUTPUT(TDbgTargetOutputProc callback) {
    return guarded("DBG_SET_TARGET_OUTPUT", kType1, nullptr, 0, [&](Session& s, std::string&) {
        // Stored before the chip is looked up, so the callback is kept even when the call returns
        // 0 for want of a chip. There is no error buffer here, so that result comes without a
        // text.
        s.host.targetOutput = callback;
        auto chip = s.chips.CurrentChip();
        if (!chip) return false;
        // A chip without debugging has no stream to connect, and the call still counts as a
        // success.
        if (auto debug = AsDebugCapable(chip)) debug->SetOutputCallback(callback);
        return true;
    });
}

}  // extern "C"
