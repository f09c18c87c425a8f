// The DBG_* entries that program, verify, erase and read the target as a device programmer, and the
// copy of the verification report. Each passes its guards, detects the target and drives the chip
// model; no exception leaves an entry.
#include "Chip.h"
#include "FuseInfo.h"
#include "FileLoaders.h"
#include "HexFile.h"
#include "CommandUtil.h"
#include "IcdExceptions.h"
#include "ExportGuard.h"
#include "Session.h"

#include <zul/debugger_api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace zul::drv;
namespace device_field = zul::device_field;

namespace {

// Used by detect when detection gave no text of its own; upload and checksum put it in place of
// whatever detect reported.
const char kNoChip[] = "Could not detect the target chip";
// Given when VerifyImage returns false.
const char kCanceled[] = "Canceled by the user";

// Recovers the link and detects the target; the chip as a PIC, or none with text set.
std::shared_ptr<TFPIC> detect(Session& s, bool keepVoltage, std::string& text) {
    // The link is recovered before the target is looked for. An EICDException from either step
    // passes to the calling entry, which turns it into its error text.
    s.establishment.RecoverIcdLink();
    std::shared_ptr<TVirtualChip> chip = s.establishment.DetectTargetChip(keepVoltage, text);
    // The cast gives null both for no chip and for a chip that is not a TFPIC, so callers have one
    // case to test.
    auto pic = std::dynamic_pointer_cast<TFPIC>(chip);
    if (!pic && text.empty()) text = kNoChip;
    return pic;
}

// The unsigned char parameter matters: toupper is undefined for the negative values a plain char
// can hold.
std::string upper(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
    return t;
}

// An exact match, case included.
bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Why no chip was found for a download of fileName.
std::string whyNoChip(Session& s, const std::string& fileName, bool& loadFailed) {
    // Becomes true only when a COFF file cannot be read. The download entry passes a dummy here
    // and uses just the text.
    loadFailed = false;
    std::string processor;
    // The upper-case copy makes ".cof" and ".COF" equal. Files with any other extension are
    // treated as hex files, whose trailing comment may name the processor.
    const std::string extension = upper(std::filesystem::path(fileName).extension().string());
    if (extension == ".COF" || extension == ".O" || extension == ".OUT") {
        if (!TCoffFileLoader::ProcessorName(fileName, &s.devices, processor)) {
            loadFailed = true;
            return "Error loading the COF file: " + fileName;
        }
    } else {
        THEXLoader::GetTrailingComment(fileName, processor);
    }
    if (!processor.empty()) {
        // Starts with both family bits set, so a unit that cannot answer the query is not blamed
        // for lacking a family. Bit 0 stands for PIC16 and bit 1 for PIC18: with families 1, a
        // file for a PIC18F452 gets the firmware message.
        uint8_t families = 3;
        try {
            families = s.link.zul.GetSupportedFamily();
        } catch (const EICDException&) {}
        const std::string name = upper(processor);
        const bool lacks = (name.find("PIC16") != std::string::npos && !(families & 1)) ||
                           (name.find("PIC18") != std::string::npos && !(families & 2));
        if (lacks) {
            // Leading blanks are skipped and five characters kept, so "  PIC18F452" is shown as
            // "PIC18".
            const size_t start = processor.find_first_not_of(' ');
            return "The ICD cannot detect the target.\n\rIt may be that the firmware of the connected ICD does not "
                   "support the \n\rtarget you are trying to program. Make sure you update to firmware that supports \n\r" +
                   processor.substr(start == std::string::npos ? 0 : start, 5) + " target chips.";
        }
    }
    return kNoChip;
}

// The file loader of fileName into the chip; false with text set when there is none or it fails.
bool loadFile(Session& s, TFPIC& chip, const std::string& fileName, std::string& text) {
    // The loader found here only tells the kind of file. The name is set on a fresh object below,
    // so the registered loader is not changed by a download.
    std::shared_ptr<IFileLoader> loader = GetFileLoader().FindLoader(fileName);
    if (!loader) {
        text = "Unrecognized file format for file: " + fileName;
        return false;
    }
    // The COFF reader looks the file's part up in the session's database.
    std::shared_ptr<IFileLoader> own = dynamic_cast<TCoffFileLoader*>(loader.get())
                                           ? std::make_shared<TCoffFileLoader>(&s.devices)
                                           : loader->NewInstance();
    own->SetFileName(fileName);
    // Success is judged by text alone, so callers must clear it before calling loadFile; anything
    // left over from detection would count as a failed load.
    chip.LoadFile(own.get(), text);
    return text.empty();
}

}  // namespace

extern "C" {

// Programs the file into the target. On entry a debugMode of 1 asks for a debug download, and on
// success it holds the mode really used; a null pointer counts as 0. The order is detect, load,
// adjust the image, program, add the executive, write the configuration, and last put back the
// calibration word.
uint8_t DBG_DOWNLOAD_TO_TARGET(const uint8_t* fileName, uint8_t* debugMode, TDbgProgressProc progressProc,
                               uint8_t* errMsg, int32_t maxLen) {
    const std::string file = ReadShortString(fileName);
    return guarded("DBG_DOWNLOAD_TO_TARGET", kBusy | kConnected, errMsg, maxLen, [&](Session& s, std::string& text) {
        if (s.link.FirmwareType == 0) {
            // A unit with MC firmware programs the target over its own protocol, without debugging.
            try {
                s.link.mc.ResetIcd();
                auto chip = std::make_shared<TFMCTARGET>();
                chip->Attach(&s.chipContext);
                std::string information;
                // Either sign counts as a failure: a false result or a text. The file name is
                // filled in only when the loader gave no reason.
                if (!chip->LoadHexFile(file, information, text) || !text.empty()) {
                    if (text.empty()) text = "Could not open file: " + file;
                    return false;
                }
                if (debugMode) *debugMode = 0;
                chip->ProgramAll(Progress{progressProc}, true, true);
                return true;
            } catch (const EICDException& e) {
                text = e.Message();
                return false;
            }
        }
        try {
            const Progress progress{progressProc};
            std::shared_ptr<TFPIC> chip = detect(s, true, text);
            if (!chip) {
                bool ignored;
                // Replaces detect's text with a reason drawn from the file, since the file may
                // name a part whose family the unit's firmware lacks.
                text = whyNoChip(s, file, ignored);
                return false;
            }
            // loadFile below takes any text as a failure, so whatever a successful detection left
            // behind has to go.
            text.clear();
            s.verification.Clear();
            // Forgets the part noted by an earlier download; it is set again below only if this
            // one falls back from debugging.
            s.state.WrittenWithDebugOff.clear();
            uint8_t mode = debugMode ? *debugMode : 0;
            // A part without a debugger style is programmed, never debugged: a debug download is
            // refused before the part is touched.
            if (mode == 1 && !IsDebugCapable(*chip)) {
                // The target was detected with keepVoltage true, so the voltage is switched off
                // here before the refusal.
                s.link.zul.ProgVoltageOff();
                text = kNoDebugSupport;
                return false;
            }
            if (!loadFile(s, *chip, file, text)) return false;
            // This and the following steps change the image just loaded, so they must come after
            // loadFile and before ProgramAll.
            chip->MaskConfigWord();
            // A plain download to a part with a nonzero icd_type has debugging switched off in its
            // image, even if the file has it on.
            if (chip->Record().get(device_field::icd_type) != 0 && mode != 1) chip->DisableDebug();
            // A part without a debug fuse runs the executive whatever its configuration says.
            if (mode == 1 && chip->HasDebugFuse() &&
                !isOneOf(chip->PartName(), {"PIC12F675", "PIC12F629", "PIC16F648A", "PIC16F627A", "PIC16F628A",
                                            "PIC16F676", "PIC16F630"})) {
                // When the file's configuration has debugging off, the download goes on as a plain
                // one and the part's name is remembered. The parts listed above skip this test and
                // stay in mode 1.
                mode = chip->IsDebugEnabled() ? 1 : 0;
                if (mode == 0) s.state.WrittenWithDebugOff = chip->PartName();
            }
            chip->KeepFactoryConfigBits();
            // Taken before programming and put back after the configuration is written; the save
            // and the restore must enclose all the steps that write to the chip.
            chip->SaveCalibrationWord();
            chip->ProgramAll(progress, true, true);
            // A debug download adds the debug executive and the jump to it at the debug vector.
            if (mode == 1) {
                if (chip->TakesDebugExecutive()) chip->DownloadDebugExecutive(progress, true, 100, 99, 100, 99, true);
            }
            // The caller learns the outcome here: a request of 1 comes back as 0 when the file had
            // debugging off.
            if (debugMode) *debugMode = mode;
            // The configuration goes in after the program and, for a debug download, after the
            // executive.
            chip->WriteConfig();
            chip->RestoreCalibrationWord();
            s.link.zul.ProgVoltageOff();
            return true;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

// Compares the target with a file. The image goes through the same masking and factory-bit steps
// as in a download, so that those bits do not show up as differences. What the comparison records
// is fetched with DBG_GET_VERIFICATION_RESULTS.
uint8_t DBG_VERIFY_HEX_FILE(const uint8_t* fileName, TDbgProgressProc progressProc, uint8_t* errMsg, int32_t maxLen) {
    const std::string file = ReadShortString(fileName);
    return guarded("DBG_VERIFY_HEX_FILE", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       try {
                           std::shared_ptr<TFPIC> chip = detect(s, true, text);
                           if (!chip) return false;
                           text.clear();
                           // Drops the results of an earlier run, which would otherwise mix with
                           // those of this one.
                           s.verification.Clear();
                           if (!loadFile(s, *chip, file, text)) return false;
                           chip->MaskConfigWord();
                           // A plain download switches debugging off whatever the file says, so
                           // the debug bit of a correctly written part can differ from the file
                           // and is left out of the comparison.
                           if (chip->Record().get(device_field::icd_type) != 0) chip->IgnoreDebugBit();
                           chip->KeepFactoryConfigBits();
                           // A false result is answered as a cancel, not as a mismatch.
                           if (!chip->VerifyImage(Progress{progressProc}, true, true, true, 100, 0)) {
                               text = kCanceled;
                               return false;
                           }
                           return true;
                       } catch (const EICDException& e) {
                           text = e.Message();
                           return false;
                       }
                   });
}

// Verifies against a blank image instead of a file: area 1 takes the full one, 2 the program part
// and 3 the data part.
uint8_t DBG_VERIFY_BLANK(int32_t area, uint8_t option, TDbgProgressProc progressProc, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_VERIFY_BLANK", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            std::shared_ptr<TFPIC> chip = detect(s, true, text);
            if (!chip) return false;
            text.clear();
            s.verification.Clear();
            if (area == 1)
                chip->LoadBlankImage();
            else if (area == 2)
                chip->LoadBlankProgramImage();
            else if (area == 3)
                chip->LoadBlankDataImage();
            // A nonzero option turns on the flag that the file verification passes as a constant
            // true.
            if (!chip->VerifyImage(Progress{progressProc}, option != 0, true, true, 100, 0)) {
                text = kCanceled;
                return false;
            }
            return true;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

// Erases the target but keeps what must survive: the calibration word on every part, and the
// configuration on the four parts named below. Both are read before the first erase and written
// back after the last.
uint8_t DBG_ERASE_CHIP(uint8_t mode, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_ERASE_CHIP", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
        try {
            std::shared_ptr<TFPIC> chip = detect(s, true, text);
            if (!chip) return false;
            text.clear();
            // For these parts the configuration is read now and written again after the erase,
            // because the erase would take its factory bits along.
            const bool factoryConfig = isOneOf(chip->PartName(), {"PIC12F675", "PIC12F629", "PIC16F676", "PIC16F630"});
            chip->SaveCalibrationWord();
            if (factoryConfig) chip->ReadConfigBits();
            chip->BeginProgramRead(0);
            // Mode 2 is made of three erase commands, sent as 2, 0, 1. Any other mode goes to the
            // unit unchanged as a single command.
            if (mode == 2) {
                s.link.zul.EraseTarget(2);
                s.link.zul.EraseTarget(0);
                s.link.zul.EraseTarget(1);
            } else {
                s.link.zul.EraseTarget(mode);
            }
            // Must follow the last erase, which could wipe the word again. The voltage stays on
            // until this and the configuration are written.
            chip->RestoreCalibrationWord();
            if (factoryConfig) chip->WriteConfig();
            s.link.zul.ProgVoltageOff();
            return true;
        } catch (const EICDException& e) {
            text = e.Message();
            return false;
        }
    });
}

uint8_t DBG_UPLOAD_FROM_TARGET(const uint8_t* fileName, TDbgProgressProc progressProc, uint8_t* errMsg,
                               int32_t maxLen) {
    const std::string file = ReadShortString(fileName);
    return guarded("DBG_UPLOAD_FROM_TARGET", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       try {
                           // Passes false for keepVoltage, unlike the other entries that detect
                           // the target.
                           std::shared_ptr<TFPIC> chip = detect(s, false, text);
                           if (!chip) {
                               text = kNoChip;
                               return false;
                           }
                           text.clear();
                           // The label is the file name without its folder, so "out/a.hex" gives
                           // "a.hex".
                           chip->Label = std::filesystem::path(file).filename().string();
                           chip->ReadAll(Progress{progressProc}, true, true);
                           // Written only after the whole read. A read that throws never gets
                           // here, so a file already under that name is left as it was.
                           chip->SaveHexFile(file);
                           return true;
                       } catch (const EICDException& e) {
                           text = e.Message();
                           return false;
                       }
                   });
}

// Reads the target and computes a 16-bit checksum from what was read; no file is involved. The
// checksum pointer may be null.
uint8_t DBG_CALC_CHECKSUM(uint16_t* checksum, TDbgProgressProc progressProc, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_CALC_CHECKSUM", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       try {
                           std::shared_ptr<TFPIC> chip = detect(s, true, text);
                           if (!chip) {
                               text = kNoChip;
                               return false;
                           }
                           text.clear();
                           chip->Label = "Checksum";
                           // The last argument is false here, where upload passes true, and the
                           // configuration is read by its own call below. Both reads must be done
                           // before CalcChecksum, which works on the chip object's contents.
                           chip->ReadAll(Progress{progressProc}, true, false);
                           chip->ReadConfigBits();
                           if (checksum) *checksum = chip->CalcChecksum();
                           return true;
                       } catch (const EICDException& e) {
                           text = e.Message();
                           return false;
                       }
                   });
}

// Returns the configuration in two tab-separated forms: the raw bytes in hex, and the fuse
// keywords they stand for. Nothing is written to the target.
uint8_t DBG_READ_CONFIGURATION(uint8_t* configText, int32_t configMax, uint8_t* fuseText, int32_t fuseMax,
                               uint8_t* errMsg, int32_t maxLen) {
    return guarded(
        "DBG_READ_CONFIGURATION", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
            try {
                std::shared_ptr<TFPIC> chip = detect(s, true, text);
                if (!chip) return false;
                text.clear();
                chip->ReadConfigBits();
                const StoredMem image = chip->GetConfigImage();
                std::string config;
                for (size_t i = 0; i < image.Data.size(); ++i) {
                    // Room for two hex digits and the null. The cast to uint8_t keeps a byte such
                    // as 0x9F from being sign-extended and printed as FFFFFF9F.
                    char t[4];
                    std::snprintf(t, sizeof t, "%.2X", static_cast<uint8_t>(image.Data[i]));
                    // The tab goes between bytes and not after the last: 0x3F and 0x31 give "3F",
                    // a tab, "31".
                    if (i) config += '\t';
                    config += t;
                }
                std::string fuses;
                // Two bytes form a word, low byte first: 0x72 followed by 0x3F is 0x3F72. Words
                // are numbered from 1, so i = 2 is word 2. An odd last byte has no partner and is
                // skipped.
                for (size_t i = 0; i + 1 < image.Data.size(); i += 2) {
                    const unsigned word = static_cast<uint8_t>(image.Data[i]) | static_cast<uint8_t>(image.Data[i + 1])
                                                                                    << 8;
                    fuses += FuseKeywordsText(chip->Record(), s.devices, static_cast<int>(i / 2 + 1), word);
                }
                // Trims blanks at both ends. Text made only of blanks has no first position and
                // becomes empty, as substr would throw on npos.
                const size_t first = fuses.find_first_not_of(' ');
                fuses = first == std::string::npos ? std::string()
                                                   : fuses.substr(first, fuses.find_last_not_of(' ') - first + 1);
                // Each blank becomes a tab after the trimming, so the list neither starts nor ends
                // with one.
                std::replace(fuses.begin(), fuses.end(), ' ', '\t');
                // The caller's buffers are filled only when both texts are complete; a failed read
                // leaves them untouched.
                WriteShortString(configText, config, configMax);
                WriteShortString(fuseText, fuses, fuseMax);
                return true;
            } catch (const EICDException& e) {
                text = e.Message();
                return false;
            }
        });
}

// Checks a pair of modes against the current chip's programming algorithm and stores them for
// later operations. It works from the chip already known to the session and does not detect one.
uint8_t DBG_SET_ERASE_MODE(uint8_t eraseMode, uint8_t programMode, uint8_t* errMsg, int32_t maxLen) {
    return guarded(
        "DBG_SET_ERASE_MODE", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
            std::shared_ptr<TFPIC> chip = s.chips.CurrentPic();
            // Without a current chip there is nothing to check against: the call succeeds and
            // stores neither mode.
            if (!chip) return true;
            const uint8_t algorithm = chip->Record().get(device_field::programming_algorithm);
            if (programMode == 1) {
                if (algorithm == 6 || algorithm == 7 || algorithm == 9 || algorithm == 12 || algorithm == 13) {
                    text = "This program mode is not supported for this chip";
                    return false;
                }
            } else if (programMode == 0) {
                // This refusal depends on the two modes alone; the one after it depends on the
                // chip's algorithm.
                if (eraseMode == 2) {
                    text = "This erase mode cannot be used with the programming mode selected";
                    return false;
                }
                if (algorithm == 10) {
                    text = "This program mode is not supported for this chip";
                    return false;
                }
            } else {
                // A program mode other than 0 or 1 is accepted without storing anything, the erase
                // mode included.
                return true;
            }
            // Reached only when every check has passed, so a refused pair changes neither setting.
            s.chips.SetProgramMode(programMode);
            s.chips.SetEraseMode(eraseMode);
            return true;
        });
}

// Any nonzero mode turns the voltage on and 0 turns it off. The link is recovered first in both
// cases.
uint8_t DBG_SET_PROGRAMMING_VOLTAGE(uint8_t mode, uint8_t* errMsg, int32_t maxLen) {
    return guarded("DBG_SET_PROGRAMMING_VOLTAGE", kBusy | kConnected | kType1, errMsg, maxLen,
                   [&](Session& s, std::string& text) {
                       try {
                           s.establishment.RecoverIcdLink();
                           if (mode != 0) {
                               // The order matters: the target is powered, given 500 ms to settle,
                               // and only then is access to its ROM set.
                               PowerTarget(s.link.zul, true);
                               s.link.layer.WaitMs(500);
                               s.link.zul.SetTargetRomAccess(0);
                           } else {
                               s.link.zul.ProgVoltageOff();
                           }
                           return true;
                       } catch (const EICDException& e) {
                           text = e.Message();
                           return false;
                       }
                   });
}

// Hands out the verification report, usually in two calls: one with a null buffer to learn the
// size, and one with a buffer of that size to fetch the text. It has no maxLen parameter, so
// errMsg must have room for a text of up to 255 characters.
uint8_t DBG_GET_VERIFICATION_RESULTS(void* buffer, uint32_t bufSize, uint32_t* length, uint8_t* errMsg) {
    return guarded("DBG_GET_VERIFICATION_RESULTS", kType1, errMsg, 255, [&](Session& s, std::string& text) {
        const std::string report = s.verification.GetReport(s.devices);
        // Counts the closing null, so a report of 10 characters needs 11 bytes; an empty report
        // needs none.
        const uint32_t needed = report.empty() ? 0 : static_cast<uint32_t>(report.size() + 1);
        // Set before the buffer is looked at, so a caller whose buffer is too small still learns
        // the size it needs.
        if (length) *length = needed;
        if (!buffer) return true;
        // The report is kept on this way out, so the call can be repeated with a larger buffer.
        if (bufSize < needed) {
            text = "Internal memory error in function: GetVerificationResultsZUL";
            return false;
        }
        if (needed) std::memcpy(buffer, report.c_str(), needed);
        // A report can be fetched once: it is dropped after the copy, while a mere size query
        // returns above and keeps it.
        s.verification.Clear();
        return true;
    });
}

}  // extern "C"
