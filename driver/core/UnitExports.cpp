// The DBG_* entries that look after the unit itself rather than the target: its self-test, the target
// supply, the families its firmware programs, the oscillator calibration of the small flash parts, the
// revision byte, the reload of its own firmware and the launch of the set-up program.
#include "Chip.h"
#include "ExportGuard.h"
#include "FileLoaders.h"
#include "HexFile.h"
#include "IcdExceptions.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Session.h"

#include <zul/debugger_api.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program; runAndWait hands it to posix_spawn so that the
// child gets the driver's own environment.
extern char** environ;

using namespace zul::drv;

namespace {

// The lambda takes unsigned char because toupper is undefined for negative values, which a byte
// above 0x7F gives where char is signed.
std::string upper(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
    return t;
}

std::string lower(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
}

// A text of nothing but blanks gives an empty string; the early return keeps npos out of substr.
std::string trim(const std::string& t) {
    const size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

std::string fileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The calibration program of a part for Mode 0; empty for every other part.
std::string calibrationProgram(const std::string& part) {
    if (part == "PIC12F675" || part == "PIC12F629") return "zuldbgpic12f629_675-calib.hex";
    if (part == "PIC16F630" || part == "PIC16F676") return "zuldbgpic16f630_676-calib.hex";
    return {};
}

// Where a calibration program is: the utilities folder of the installation the host program runs
// from, else the folder of the device database the session reads (the same utilities folder when the
// host gave it through DBG_SET_DIRECTORY, and the only one when the host runs outside an installation).
std::string calibrationProgramPath(Session& s, const std::string& name) {
    const std::string installed = zul::GetUtilsDir() + name;
    if (std::filesystem::exists(installed)) return installed;
    const std::string& database = s.devices.deviceFile();
    const size_t slash = database.find_last_of('/');
    // A database name without a folder leaves nothing to search. When neither place has the file
    // the installed path is returned, so the result is non-empty even for a file that does not
    // exist.
    if (slash == std::string::npos) return installed;
    const std::string beside = database.substr(0, slash + 1) + name;
    return std::filesystem::exists(beside) ? beside : installed;
}

// Runs program (no shell) and waits for it, calling idle once a second; false with text when it could
// not be started.
bool runAndWait(Session& s, const std::string& program, std::string& text) {
    // A second thread blocks in waitpid so that this one stays free to call Idle. True means only
    // that the program was started and has ended; its exit status is not looked at.
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // posix_spawn takes the path as given, without a PATH search, and returns an error number
    // rather than setting errno.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        text = "Could not start the program";
        return false;
    }
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
        int status = 0;
        // A signal can interrupt waitpid before the child ends, so EINTR repeats the wait. Any
        // other result ends it and lets the loop below finish.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        ended = true;
    });
    while (!ended) {
        s.app.Idle();
        // 100 naps of 10 ms space the Idle calls about a second apart, while the end of the child
        // is noticed within about 10 ms.
        for (int i = 0; i < 100 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The watcher uses pid and ended by reference, so it must be joined before they go out of
    // scope; destroying a joinable std::thread would also terminate the process.
    watcher.join();
    return true;
}

}  // namespace

extern "C" {

// The version query only has to be answered, its text is dropped; the link test then sends a
// 64-byte pattern and compares the echo.
uint8_t DBG_TEST_ICD(uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_TEST_ICD", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            s.establishment.RecoverIcdLink();
            s.link.zul.GetFirmwareVersion(1000);
            s.link.zul.TestRs232Link(3000);
        } catch (const EICDException& e) {
            text = "ICD test failed: " + e.Message();
            return false;
        }
        return true;
    });
}

uint8_t DBG_READ_VDD(double* volts, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_READ_VDD", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            s.establishment.RecoverIcdLink();
            const Bytes states = s.link.zul.ReportSignalStates();
            // ReportSignalStates returns exactly five bytes or throws, so index 3 exists. The cast
            // keeps readings above 127 positive: 191 gives 191 * 0.026195, about 5.0 V.
            if (volts) *volts = static_cast<uint8_t>(states.at(3)) * 0.026195;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
        return true;
    });
}

uint8_t DBG_GET_SUPPORTED_TARGETS(uint8_t* families, uint8_t* raw, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_GET_SUPPORTED_TARGETS", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            s.establishment.RecoverIcdLink();
            const uint8_t r = s.link.zul.GetSupportedFamily();
            uint8_t f = 0;
            // The unit's low three bits are moved to the host's family bits: r = 5 gives 0x02 |
            // 0x10 = 0x12. Other bits are lost in families but still visible in raw.
            if (r & 1) f |= 0x02;
            if (r & 2) f |= 0x04;
            if (r & 4) f |= 0x10;
            if (raw) *raw = r;
            if (families) *families = f;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
        return true;
    });
}

// Mode 0 downloads the part's calibration program from a file, mode 1 uses the debug executive.
// Both then measure through Calibrate, store the resulting word at address 1023 and read it back.
uint8_t DBG_CALIBRATE_TARGET(uint16_t* calWord, double* mhz, uint8_t* errMsg, int32_t maxLen, uint8_t mode) {
    return guarded("DBG_CALIBRATE_TARGET", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            s.establishment.RecoverIcdLink();
            std::string detectText;
            // The cast gives null both when nothing was detected and when the chip found is not a
            // TFPIC, so one test covers the two cases.
            auto chip = std::dynamic_pointer_cast<TFPIC>(s.establishment.DetectTargetChip(true, detectText));
            if (!chip) {
                text = "Could not detect target";
                return false;
            }
            std::string program;
            if (mode == 0) {
                const std::string name = calibrationProgram(chip->PartName());
                if (!name.empty()) program = calibrationProgramPath(s, name);
            }
            auto debug = AsDebugCapable(chip);
            // Tested before the programming steps below, because both modes need debug for the
            // measurement.
            if (!debug) throw EICDException("Cannot calibrate target that does not support debugging");
            // The erases on the way clear the part's factory band-gap bits (12-13 of the configuration
            // word) with the rest; they are read first and carried into each calibration configuration.
            Bytes factory;
            chip->ReadProgramBytes(0x2007, 2, factory);
            // A short read gives 0x3000, which lets both bits of the image through unchanged.
            // Otherwise the low byte comes first: C4 11 is 0x11C4, which leaves 0x1000.
            const unsigned factoryBits =
                factory.size() < 2
                    ? 0x3000
                    : (static_cast<uint8_t>(factory[0]) | static_cast<uint8_t>(factory[1]) << 8) & 0x3000;
            // Edits ConfigImage in place, so it has to run once the image is prepared and before
            // WriteConfig sends it. An image of fewer than two bytes is left alone.
            auto keepFactoryBits = [&] {
                if (chip->ConfigImage.Data.size() < 2) return;
                const unsigned image = static_cast<uint8_t>(chip->ConfigImage.Data[0]) |
                                       static_cast<uint8_t>(chip->ConfigImage.Data[1]) << 8;
                // The mask can clear bits 12 and 13 but not set them. With factoryBits 0x1000 the
                // mask is 0x1FFF, so an image of 0x31C4 becomes 0x11C4, stored as C4 11.
                const unsigned kept = image & (factoryBits | 0x0FFF);
                chip->ConfigImage.Data[0] = static_cast<char>(kept & 0xFF);
                chip->ConfigImage.Data[1] = static_cast<char>(kept >> 8);
            };
            if (mode != 1) {
                // program is still empty for a part without a calibration file and for modes above
                // 1, so these end here with the format error.
                std::shared_ptr<IFileLoader> loader = program.empty() ? nullptr : GetFileLoader().FindLoader(program);
                if (!loader) {
                    text = "Invalid file format. This format is not supported.";
                    return false;
                }
                // The loader found serves only to make a fresh instance, and that instance is the
                // one given the file name.
                std::shared_ptr<IFileLoader> own = loader->NewInstance();
                own->SetFileName(program);
                chip->LoadFile(own.get(), text);
                // A load failure is recognised by the text alone, which then goes back to the host
                // as the error.
                if (!text.empty()) return false;
                chip->MaskConfigWord();
                chip->KeepFactoryConfigBits();
                chip->ProgramAll(Progress{}, false, false);
                chip->WriteConfig();
                if (s.verification.HasProgramErrors() || s.verification.HasDataErrors()) {
                    text = "There were verification errors when downloading the calibration program.";
                    return false;
                }
                // Takes the part out of programming: voltage off first, then the reset released.
                // ReleaseReset throws unless the unit reports the reset as released.
                chip->EnterProgramMode();
                s.link.zul.ProgVoltageOff();
                s.link.zul.ReleaseReset();
            } else {
                // The calibration configuration is set before the program is prepared, and the
                // factory bits are put back into the image just before the download and
                // WriteConfig use it.
                debug->SetCalibrationConfig();
                chip->KeepFactoryConfigBits();
                debug->PrepareCalibrationProgram();
                keepFactoryBits();
                debug->DownloadDebugExecutive(Progress{}, false, 100, 0, 100, 0, false);
                chip->WriteConfig();
                debug->ResetTarget();
            }
            uint16_t word = 0;
            double clock = 0;
            debug->Calibrate(word, clock);
            // The image is prepared afresh after the measurement, so the factory bits have to be
            // masked in again before the last WriteConfig.
            debug->PrepareCalibrationProgram();
            keepFactoryBits();
            // Low byte first, the order in which the read-back below is put together: 0x3480 goes
            // out as 80 34.
            const Bytes bytes{static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
            chip->WriteProgramBytes(Progress{}, "", bytes, 1023);
            Bytes back;
            chip->ReadProgramBytes(1023, 2, back);
            chip->WriteConfig();
            // Both results are handed over before the comparison, so the host has them even when
            // the entry returns False for a mismatch.
            if (calWord) *calWord = word;
            if (mhz) *mhz = clock;
            const uint16_t read =
                back.size() < 2
                    ? 0xFFFF
                    : static_cast<uint16_t>(static_cast<uint8_t>(back[0]) | static_cast<uint8_t>(back[1]) << 8);
            // The size is tested as well because a short read stands as 0xFFFF, which would pass
            // for a match if the word itself were 0xFFFF.
            if (back.size() < 2 || read != word) {
                text = "Calibration value was not written correctly";
                return false;
            }
            return true;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

// Writes one byte at address 0 of the unit's EEPROM. A first failure is not reported; the link is
// reset and the write tried once more, and only that second failure reaches the host.
uint8_t DBG_WRITE_REVISION(uint8_t revision, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_WRITE_REVISION", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       const memdata m{0, Bytes(1, static_cast<char>(revision)), 0};
                       try {
                           s.link.zul.WriteIcdEeprom(m);
                           return true;
                       } catch (const EICDException&) {}
                       try {
                           // The order counts: the startup packet that follows the reset is read
                           // before the next command is sent, and the rate is raised only after
                           // the write.
                           s.link.layer.ResetIcdLink();
                           s.link.layer.ReadStartupPacket();
                           s.link.zul.WriteIcdEeprom(m);
                           // Every reset-based recovery brings the link back to the session's rate.
                           s.link.zul.ChangeBaudRate(s.state.PcBaudRate, 500);
                       } catch (const EICDException& e) {
                           text = "Could not write the revision number: " + e.Message();
                           return false;
                       }
                       return true;
                   });
}

// With FirmwareType 0 a commented firmware file takes three steps through nested exports: load
// booload.hex, establish communication again, then call this entry again with the original file.
// In the other cases the file is programmed directly.
uint8_t DBG_UPDATE_FIRMWARE(const uint8_t* fileName, TDbgProgressProc progressProc, uint8_t* errMsg, int32_t maxLen) {
    const std::string file = ReadShortString(fileName);
    return guarded("DBG_UPDATE_FIRMWARE", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            if (s.link.FirmwareType == 0) {
                s.link.mc.ResetIcd();
                // The name test ends the nesting: the inner call for booload.hex fails it and goes
                // straight on to programming.
                if (THEXLoader::HasTrailingComment(file) && lower(fileNamePart(file)) != "booload.hex") {
                    // A maker's firmware file: the boot loader first, over the MC protocol; the unit then
                    // runs it and takes the file over the ZUL road.
                    TDbgShortString boot{}, settings{}, err{};
                    WriteShortString(boot, s.app.ExeFolder() + "booload.hex", 255);
                    // The nested export is guarded by kBusy too, so the flag is given up for its
                    // run. It is taken back right after, before the result is looked at, so the
                    // error returns hold it as well.
                    s.ClearBusy();
                    const bool loaded = DBG_UPDATE_FIRMWARE(boot, progressProc, err, 255) != 0;
                    s.SetBusy("DBG_UPDATE_FIRMWARE");
                    if (!loaded) {
                        text = ReadShortString(err);
                        return false;
                    }
                    WriteShortString(settings, s.state.SavedSettings, 255);
                    s.ClearBusy();
                    // Establishing again lets the session find out what the unit runs now, using
                    // the settings text of the last establishment.
                    const bool established = DBG_ESTABLISH_COMMUNICATION(settings, err, 255) != 0;
                    s.SetBusy("DBG_UPDATE_FIRMWARE");
                    if (!established) {
                        text = ReadShortString(err);
                        return false;
                    }
                    s.ClearBusy();
                    const bool updated = DBG_UPDATE_FIRMWARE(fileName, progressProc, err, 255) != 0;
                    s.SetBusy("DBG_UPDATE_FIRMWARE");
                    if (!updated) text = ReadShortString(err);
                    return updated;
                }
            } else {
                s.establishment.RecoverIcdLink();
            }
            // FirmwareType is read only here, after the reset or recovery above. A null chip
            // passes the cast as null, skips the image check and is refused below.
            auto chip = s.chips.GetIcdChip(s.link.FirmwareType);
            auto zulIcd = std::dynamic_pointer_cast<TFZULICD>(chip);
            if (zulIcd) {
                std::ifstream in(file, std::ios::binary);
                if (!in) {
                    text = "Could not open file: " + file;
                    return false;
                }
                std::string line, last;
                while (std::getline(in, line))
                    if (!trim(line).empty()) last = trim(line);
                // last holds the final non-blank line, where a trailing comment stands; blank
                // lines and a closing carriage return do not disturb it. The search ignores case,
                // so "pic18" counts too.
                zulIcd->SetPic18Image(upper(last).find("PIC18") != std::string::npos);
            }
            if (!chip) {
                text = "The current device does not support this operation";
                return false;
            }
            std::string information;
            // Either sign of failure is enough: a false result, or a text left behind despite a
            // true one. The general message is used only when the loader gave none.
            if (!chip->LoadHexFile(file, information, text) || !text.empty()) {
                if (text.empty()) text = "Could not open file: " + file;
                return false;
            }
            // The write loop cuts the image into 64-byte blocks at the unit's addresses.
            const bool cancel = lower(fileNamePart(file)) != "booload.hex";
            // Both flags are false for booload.hex, whatever the case of its name, and true for
            // other files.
            chip->ProgramAll(Progress{progressProc}, cancel, cancel);
            return true;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

// The guard flags are 0, so neither a free busy flag nor a connected unit is asked for. The call
// lasts until the set-up program has ended.
uint8_t DBG_LAUNCH_CONFIGURATION(const uint8_t* directory, TDbgLaunchResult* settings, uint8_t* errMsg,
                                 int32_t maxLen) {
    const std::string folder = ReadShortString(directory);
    return guarded("DBG_LAUNCH_CONFIGURATION", 0, errMsg, maxLen, [&](Session& s, std::string& text) {
        const bool hadTransport = static_cast<bool>(s.link.Transport());
        // The port is closed so that the set-up program can open it, and reopened once that
        // program has ended.
        if (hadTransport) s.link.Transport()->Close();
        const std::string program = folder + "/icd";
        std::string why;
        if (!runAndWait(s, program, why)) {
            text = "Could not run " + program + ": " + why;
            return false;
        }
        if (hadTransport && !s.link.Transport()->Reopen()) {
            text = "Error reopening the port: " + s.link.Transport()->LastErrorText();
            return false;
        }
        // Read only after the program has ended, so that its changes are picked up. A missing Baud
        // or Port key falls back to 19200 and 1.
        zul::IniFile ini(folder + "/tvks.ini");
        ini.load();
        if (settings) {
            settings->Baud = static_cast<int32_t>(ini.readInteger("CONNECTION", "Baud", 19200));
            settings->Port = static_cast<int32_t>(ini.readInteger("CONNECTION", "Port", 1));
        }
        return true;
    });
}

}  // extern "C"
