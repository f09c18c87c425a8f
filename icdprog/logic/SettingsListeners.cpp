/*
 * Moves settings between the settings file and the target state, and negotiates the erase and
 * program modes with the driver. Loaded modes are not stored directly: TAdvancedSettings passes
 * them through OfferEraseProgramModes, so the state receives only a pair the driver accepted. Most
 * window values live in the per-driver section, while the modes and the update index use fixed
 * sections and so are shared by both drivers.
 */
#include "SettingsListeners.h"

#include "HexCommentInfo.h"
#include "IniFile.h"
#include "Messages.h"

#include <filesystem>

namespace zul {

namespace {

bool Offer(const DbgEntries& dbg, uint8_t erase, uint8_t program, std::string& error) {
    // The entry can be absent from the loaded driver. This counts as a refusal, so the caller
    // tries its second pair and then shows this text.
    if (!dbg.DBG_SET_ERASE_MODE) {
        error = "Could not load function: DBG_SET_ERASE_MODE";
        return false;
    }
    uint8_t text[256] = {0};
    const bool ok = dbg.DBG_SET_ERASE_MODE(erase, program, text, 255);
    // Copied on success too; callers look at the text only after a refusal.
    error = FromShortString(text);
    return ok;
}

}  // namespace

void OfferEraseProgramModes(const DbgEntries& dbg, MessagePresenter& presenter, TTargetState& state, uint8_t erase,
                            uint8_t program) {
    std::string error;
    if (!Offer(dbg, erase, program, error)) {
        // The second pair depends on what was refused. No erasing falls back to bulk erase with
        // fast programming, whatever program mode was asked for; otherwise the erase mode is kept
        // and only the program mode is switched.
        if (erase == kEraseNone) {
            erase = kEraseBulk;
            program = kProgramFast;
        } else {
            program = program == kProgramFast ? kProgramNormal : kProgramFast;
        }
        // This call overwrites the first error, so the message shown belongs to the second pair.
        if (!Offer(dbg, erase, program, error)) {
            presenter.show(error, "ICD Error", MessageKind::Error, ButtonSet::Ok);
            return;
        }
    }
    // The setters are skipped when the state already holds the accepted pair. If either value
    // differs, both are set.
    if (state.ProgramMode != program || state.EraseMode != erase) {
        state.SetProgramMode(program);
        state.SetEraseMode(erase);
    }
}

void AdjustEraseProgramModes(const DbgEntries& dbg, MessagePresenter& presenter, TTargetState& state) {
    OfferEraseProgramModes(dbg, presenter, state, state.EraseMode, state.ProgramMode);
}

void ApplyModeRule(const std::string& partName, const DbgEntries& dbg, MessagePresenter& presenter,
                   TTargetState& state) {
    // Returning here keeps the driver's own mode setting untouched for this part.
    if (partName == "MCP250XX") {
        state.ProgramMode = kProgramFast;
        state.EraseMode = kEraseNone;
        return;
    }
    AdjustEraseProgramModes(dbg, presenter, state);
}

void TMainWindowSettings::LoadSettings(IniFile& settings, const std::string& section) {
    const std::string fallback = icdDir_ + (section == "TVK-SERIAL" ? "spb.bmp" : "spbu.bmp");
    std::string image = settings.readString(section, "BMP", fallback);
    // With the error code overload, a path that cannot be examined counts as no regular file
    // instead of throwing, and the fallback picture is used.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(image, ec)) image = fallback;
    state_.SetMessageVisible(settings.readBool(section, "Target Message Visible", true));
    state_.SetImageFile(image);
    state_.SetMessagePosition(static_cast<int32_t>(settings.readInteger(section, "Target Message X", 240)),
                              static_cast<int32_t>(settings.readInteger(section, "Target Message Y", 96)));
    state_.SetMessageText(settings.readString(section, "Target Message Text", "Targets Supported: %t"));
    Left = static_cast<int>(settings.readInteger(section, "Left", 228));
    Top = static_cast<int>(settings.readInteger(section, "Top", 178));
}

void TMainWindowSettings::SaveSettings(IniFile& settings, const std::string& section) {
    settings.writeString(section, "BMP", state_.ImageFile);
    settings.writeInteger(section, "Target Message X", state_.MessageX);
    settings.writeInteger(section, "Target Message Y", state_.MessageY);
    settings.writeBool(section, "Target Message Visible", state_.MessageVisible);
    settings.writeString(section, "Target Message Text", state_.MessageText);
    settings.writeInteger(section, "Left", Left);
    settings.writeInteger(section, "Top", Top);
}

void TAdvancedSettings::LoadSettings(IniFile& settings, const std::string& section) {
    const std::string program = settings.readString("ProgramSettings", "ProgramMode", "pmEraseProgram");
    const std::string erase = settings.readString("EraseSettings", "EraseMode", "deAlwaysErase");
    // Unknown or misspelt texts are not errors: a program mode other than "pmProgramOnly" becomes
    // normal, and an erase mode that matches neither name below becomes no erase.
    const uint8_t programMode = program == "pmProgramOnly" ? kProgramFast : kProgramNormal;
    const uint8_t eraseMode = erase == "deAlwaysErase"    ? kEraseBulk
                              : erase == "deLimitedErase" ? kEraseWhenNeeded
                                                          : kEraseNone;
    // The state may end up with a pair that differs from the file, or keep its earlier one when
    // the driver refuses twice.
    OfferEraseProgramModes(dbg_, presenter_, state_, eraseMode, programMode);
    // The comparison ignores case, and a value other than "true" counts as off.
    state_.SetCpuFuseWarning(UpperAscii(settings.readString(section, "CPU_FUSE_WARNING", "True")) == "TRUE");
    state_.SetLowVoltageWarning(UpperAscii(settings.readString(section, "LOW_VOLTAGE_WARNING", "True")) == "TRUE");
    state_.SetUpdateIndex(static_cast<uint8_t>(settings.readInteger("ICD Settings", "Update Index", 0)));
    state_.SetDownloadCompleteMessage(LowerAscii(settings.readString(section, "Download Complete Message", "False")) ==
                                      "true");
}

void TAdvancedSettings::SaveSettings(IniFile& settings, const std::string& section) {
    // ApplyModeRule forces the modes of this part, so they are not written and the file keeps the
    // ones chosen for other parts. The name is held by reference, so the test sees the part
    // current at the time of saving.
    if (partName_ != "MCP250XX") {
        static const char* const erase[] = {"deAlwaysErase", "deLimitedErase", "deNoErase"};
        settings.writeString("ProgramSettings", "ProgramMode",
                             state_.ProgramMode == kProgramNormal ? "pmEraseProgram" : "pmProgramOnly");
        // The table is indexed by the mode's value, so its order must follow the erase constants.
        // A value above 2 is written as "deNoErase".
        settings.writeString("EraseSettings", "EraseMode", erase[state_.EraseMode <= 2 ? state_.EraseMode : 2]);
    }
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    settings.writeString(section, "CPU_FUSE_WARNING", flag(state_.CpuFuseWarning));
    settings.writeString(section, "LOW_VOLTAGE_WARNING", flag(state_.LowVoltageWarning));
    settings.writeInteger("ICD Settings", "Update Index", state_.UpdateIndex);
    settings.writeString(section, "Download Complete Message", flag(state_.DownloadCompleteMessage));
}

void TFirmwareSelectionSettings::LoadSettings(IniFile& settings, const std::string& section) {
    OtherFirmwareFile = settings.readString(section, "other firmware file");
}

void TFirmwareSelectionSettings::SaveSettings(IniFile& settings, const std::string& section) {
    settings.writeString(section, "other firmware file", OtherFirmwareFile);
}

}  // namespace zul
