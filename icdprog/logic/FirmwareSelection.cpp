/*
 * Decides which firmware the user has chosen, keeping the state of the selection window while a
 * view object does the drawing. Select fills the lists, lets SelectFirmware answer from the stored
 * update index or run the window, and then has GetSelectedFile turn the state into a file name. A
 * choice comes from the list of latest versions or from one of three radio buttons, and picking
 * one clears the other. The last part handles a notice about split firmware and remembers in the
 * settings whether to show it again.
 */
#include "FirmwareSelection.h"

#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "TargetState.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zul {

namespace {

// Upper-cased and with its dot, so "a.hex" gives ".HEX".
std::string Extension(const std::string& file) { return UpperAscii(std::filesystem::path(file).extension().string()); }

bool IsFile(const std::string& file) {
    std::error_code ec;
    // The error_code form makes an unreadable path count as no file instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

}  // namespace

void TFirmwareSelection::FillLists(const std::vector<std::string>& files, const std::vector<std::string>& descriptions,
                                   const std::vector<int>& latestIndexes) {
    // The two lists are parallel: row n of the versions list stands for files_[n], so differing
    // lengths would pair descriptions with the wrong files.
    if (files.size() != descriptions.size()) throw std::runtime_error("Internal error: In UpdateZULList");
    view_.SetVersions(descriptions);
    files_ = files;
    view_.SetNoFirmwareNote(files_.empty() ? NoFirmwareText() : "");
    if (latestIndexes.empty()) {
        latest_.clear();
        view_.SetLatest({}, false);
        return;
    }
    std::vector<std::string> items;
    // An index out of range still adds an empty item, because item n must stay paired with
    // latest_[n]. With five files, the indexes 3 and 5 give the fourth description and an empty
    // line.
    for (int i : latestIndexes)
        items.push_back(i >= 0 && static_cast<size_t>(i) < descriptions.size() ? descriptions[static_cast<size_t>(i)]
                                                                               : "");
    view_.SetLatest(items, true);
    latest_ = latestIndexes;
}

void TFirmwareSelection::Check(int radio) {
    for (int r = 0; r < 3; ++r) {
        checked_[r] = r == radio;
        view_.SetRadio(r, enabled_[r], checked_[r]);
    }
    // Goes through the click handler so that a radio set by the program has the same effects as
    // one set by the user, including dropping the selected latest item.
    RadioClicked(radio);
}

void TFirmwareSelection::RadioClicked(int radio) {
    for (int r = 0; r < 3; ++r) checked_[r] = r == radio;
    view_.SetOtherPanelEnabled(radio == kRadioOther);
    view_.SetVersionsEnabled(radio == kRadioMaker);
    // -1 means no latest item. It must be reset here, since GetSelectedFile looks at the latest
    // item before the radios.
    latestSelected_ = -1;
    view_.SelectLatest(-1);
}

void TFirmwareSelection::LatestClicked(int item) {
    view_.SetOtherPanelEnabled(false);
    view_.SetVersionsEnabled(false);
    // With all radios off, the latest item is the sole source of the choice, and OkClicked has no
    // radio to object to.
    for (int r = 0; r < 3; ++r) {
        checked_[r] = false;
        view_.SetRadio(r, enabled_[r], false);
    }
    latestSelected_ = item;
    view_.SelectLatest(item);
}

void TFirmwareSelection::BrowseClicked() {
    if (const auto file = view_.AskFirmwareFile(programDir_)) view_.SetOtherFile(*file);
    // Leaves the description to the next TimerTick, which does the file reading.
    fileChanged_ = true;
}

std::string TFirmwareSelection::NoFirmwareText() const {
    return "No ZUL firmware for this unit was found in " + finder_.Folder() +
           " (its HEX files and .fw firmware archives were searched).";
}

void TFirmwareSelection::OkClicked() {
    // A refusal returns without closing, so the window stays open for another choice.
    if (checked_[kRadioOther] && !IsFile(view_.OtherFile())) {
        presenter_.show("Please select a valid firmware file.", "ICD Error", MessageKind::Error, ButtonSet::Ok);
        return;
    }
    // "ZUL Firmware" with nothing to choose from: say why Ok does nothing, instead of closing silently.
    if (checked_[kRadioMaker] && files_.empty()) {
        presenter_.show(NoFirmwareText() + "\nChoose a firmware file with Other (Advanced), or Cancel.", "ICD Error",
                        MessageKind::Error, ButtonSet::Ok);
        return;
    }
    view_.CloseOk();
}

void TFirmwareSelection::TimerTick() {
    // The flag is cleared at the end, so the file is read once per change and not at each tick.
    if (!view_.Visible() || !fileChanged_) return;
    const std::string file = view_.OtherFile();
    const std::string ext = Extension(file);
    if (IsFile(file) && ext == ".HEX") {
        view_.SetDescription(finder_.DescribeFile(file));
    } else if (IsFile(file) && ext == ".FW") {
        std::string text;
        bool read = false;
        try {
            // The version text sits in a member of the archive, which is extracted to a temporary
            // file, read whole and then released.
            const std::string temp = archives_.ExtractMember(file, "ver.txt");
            std::ifstream in(temp, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            // The stream is false here when the temporary file could not be opened, and the
            // description then stays empty.
            read = static_cast<bool>(in);
            text = s.str();
            archives_.ReleaseFile(archives_.EntryOfTempFile(temp));
        } catch (const std::exception&) {
            read = false;  // no such member: no description, and no message at every tick
        }
        view_.SetDescription(read ? "ZUL Firmware " + text : "");
    } else {
        view_.SetDescription("");
    }
    fileChanged_ = false;
}

std::string TFirmwareSelection::SelectFromArchive(const std::string& archive, uint8_t revision, unsigned mask) {
    std::vector<std::string> members, references, descriptions;
    try {
        archives_.ListMembers(archive, members, true);
    } catch (const std::exception&) {
        // An archive that cannot be listed is treated as one without members, so the user is shown
        // an empty selection.
        members.clear();
    }
    for (const std::string& member : members) {
        // A member is named by archive and member joined with "|", as in "a.fw|b.hex"; this
        // reference is what is returned as the chosen file.
        const std::string reference = archive + "|" + member;
        if (finder_.IsFileForUnit(reference, revision, mask)) {
            references.push_back(reference);
            descriptions.push_back(finder_.DescribeFile(reference));
        }
    }
    const std::optional<int> chosen = view_.SelectArchiveMember(descriptions);
    // The chosen number counts the fitting members, not all of them. If the second and fourth of
    // four members fit, choice 1 is the fourth. A cancelled or out-of-range choice gives an empty
    // string.
    if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= references.size()) return {};
    return references[static_cast<size_t>(*chosen)];
}

int TFirmwareSelection::SelectFirmware(unsigned offered, uint8_t revision) {
    // GetSelectedFile prefers this field over the window's state, so a value from an earlier run
    // must not survive.
    chosenFile_.clear();
    if (offered & kOfferMaker) {
        // The stored update index can answer without the window. Index 1 without a usable latest
        // file and index 2 without the Microchip offer fall through to the window below.
        switch (state_.UpdateIndex) {
        case 1:
            if (!files_.empty() && !latest_.empty() && latest_[0] >= 0 &&
                static_cast<size_t>(latest_[0]) < files_.size() && !files_[static_cast<size_t>(latest_[0])].empty()) {
                chosenFile_ = files_[static_cast<size_t>(latest_[0])];
                return kChoseMaker;
            }
            break;
        case 2:
            if (offered & kOfferMicrochip) return kChoseMicrochip;
            break;
        case 3: {
            const auto file = view_.AskFirmwareFile(programDir_);
            if (!file) return kChoseCancel;
            chosenFile_ = *file;
            if (UpperAscii(*file).find(".FW") == std::string::npos) return kChoseOther;
            archiveReference_ = SelectFromArchive(*file, revision, 0xFFFF);
            if (archiveReference_.empty()) return kChoseCancel;
            // With the plain file name cleared and Other checked, GetSelectedFile reaches the
            // archive reference instead of the archive itself.
            chosenFile_.clear();
            enabled_[kRadioOther] = true;
            Check(kRadioOther);
            return kChoseOther;
        }
        default:
            break;
        }
    }
    enabled_[kRadioMaker] = offered & kOfferMaker;
    enabled_[kRadioMicrochip] = offered & kOfferMicrochip;
    enabled_[kRadioOther] = offered & kOfferOther;
    // The first offered source in the order maker, Microchip, other is preselected.
    const int first = enabled_[kRadioMaker] ? kRadioMaker : enabled_[kRadioMicrochip] ? kRadioMicrochip : kRadioOther;
    Check(first);
    view_.SetVersionsEnabled(checked_[kRadioMaker]);
    // Must follow Check, which clears the latest item. When there are latest files the window thus
    // opens with the first of them selected and no radio checked.
    if (!latest_.empty()) LatestClicked(0);
    if (!files_.empty()) {
        versionIndex_ = 0;
        view_.SelectVersion(0);
    }
    if (!view_.RunModal()) return kChoseCancel;
    // A latest item counts as the maker's firmware although no radio is checked then.
    if ((enabled_[kRadioMaker] && checked_[kRadioMaker]) || latestSelected_ >= 0) return kChoseMaker;
    if (enabled_[kRadioMicrochip] && checked_[kRadioMicrochip]) return kChoseMicrochip;
    if (enabled_[kRadioOther] && checked_[kRadioOther]) {
        const std::string file = view_.OtherFile();
        if (Extension(file) == ".FW") {
            archiveReference_ = SelectFromArchive(file, revision, 0xFFFF);
            return archiveReference_.empty() ? kChoseCancel : kChoseOther;
        }
        // A reference left from an earlier archive would otherwise win over the plain file in
        // GetSelectedFile.
        archiveReference_.clear();
        return kChoseOther;
    }
    return kChoseCancel;
}

// The sources are tried in order: a file fixed without the window, the latest item, then the
// radios. With latest_ holding 0 and 4, latest item 1 gives files_[4]. An index out of range gives
// an empty string, and so does Microchip's radio.
std::string TFirmwareSelection::GetSelectedFile() const {
    if (!chosenFile_.empty()) return chosenFile_;
    if (latestSelected_ >= 0 && static_cast<size_t>(latestSelected_) < latest_.size()) {
        const int i = latest_[static_cast<size_t>(latestSelected_)];
        return i >= 0 && static_cast<size_t>(i) < files_.size() ? files_[static_cast<size_t>(i)] : "";
    }
    if (checked_[kRadioMaker])
        return versionIndex_ >= 0 && static_cast<size_t>(versionIndex_) < files_.size()
                   ? files_[static_cast<size_t>(versionIndex_)]
                   : "";
    if (checked_[kRadioOther]) return !archiveReference_.empty() ? archiveReference_ : view_.OtherFile();
    return {};
}

IFirmwareSelectionDialog::Choice TFirmwareSelection::Select(unsigned offered, uint8_t revision,
                                                            const std::vector<std::string>& files,
                                                            const std::vector<std::string>& descriptions,
                                                            const std::vector<int>& latestIndexes) {
    FillLists(files, descriptions, latestIndexes);
    const int answer = SelectFirmware(offered, revision);
    // For Microchip's firmware the file stays empty, and FirmwareUpdateRoad fills in the path it
    // found itself.
    return {answer, answer == kChoseMaker || answer == kChoseOther ? GetSelectedFile() : std::string()};
}

bool TSplitFirmwareNotice::CloseQuery() {
    // While the timer flag is set, the first attempt to close is refused with a message; that
    // attempt clears the flag, so the next one succeeds.
    if (!timerOn_) return true;
    presenter_.show("This is an important message. Please read it entirely, or deselect the option that shows this "
                    "message on start up.",
                    "ICD", MessageKind::Information, ButtonSet::Ok);
    timerOn_ = false;
    return false;
}

void TSplitFirmwareNotice::ShowIfNeeded(const DbgEntries& dbg, const std::string& iniFile, ISplitFirmwareView& view) {
    uint8_t revision = 0, error[256] = {0};
    const unsigned kind =
        dbg.DBG_READ_REVISION && dbg.DBG_READ_REVISION(&revision, error, 255) ? (revision & 0xE0) : 255;
    if (kind == 0x60 || kind == 0xA0) return;
    IniFile ini = SettingsIniFile(iniFile);
    ini.load();
    // A missing key reads as "True", so the notice shows until it has been switched off.
    if (UpperAscii(ini.readString("Global Warnings", "SplitFW", "True")) != "TRUE") return;
    Start();
    const bool again = view.RunModal();
    // The settings are loaded again after the window closes, so that changes saved while it was
    // open are not overwritten with the older copy.
    IniFile after = SettingsIniFile(iniFile);
    after.load();
    after.writeString("Global Warnings", "SplitFW", again ? "True" : "False");
    SaveSettingsOrTell(after, [this](const std::string& text) { ShowErrorMessage(presenter_, text); });
}

}  // namespace zul
