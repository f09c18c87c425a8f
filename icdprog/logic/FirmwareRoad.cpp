/*
 * Takes a firmware update from the first reconnection to the driver's programming call and the
 * reconnection after it. Run frames the work with saving settings, disabling controls and cleaning
 * up, while Update makes the decisions and returns false at a refusal or cancellation, before the
 * driver is asked to program. The revision steers the path: it decides which sources are offered,
 * which files are listed and whether the chosen file suits the unit, and 255 stands for unknown.
 */
#include "FirmwareRoad.h"

#include "Download.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "Messages.h"
#include "TargetState.h"
#include "VersionCompare.h"

#include <algorithm>

namespace zul {

// The order must match the revision table in IcdSelectionRevision, which is indexed by the same
// item number.
const char* const kIcdSelectionItems[6] = {"Microchip MPLAB ICD1", "TVK-S", "TVK-S20", "TVK-U", "TVK-U40", "TVK-S40"};

uint8_t IcdSelectionRevision(int item) {
    // Items 0 and 1 give 0, which keeps Microchip's firmware on offer in Update; item 3 gives
    // 0x40, which is 64 and so above the limit of 32 there.
    static const uint8_t revisions[] = {0, 0, 0x20, 0x40, 0x60, 0xA0};
    return item >= 0 && item < 6 ? revisions[item] : 0;
}

bool IcdSelectionContinue(int item, MessagePresenter& presenter) {
    if (item >= 0) return true;
    presenter.show("Either select an ICD type or click Cancel", "ICD", MessageKind::Information, ButtonSet::Ok);
    return false;
}

namespace {

// Hooks may be left empty, and calling an empty std::function throws.
void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

void Call(const std::function<void(const std::string&)>& hook, const std::string& text) {
    if (hook) hook(text);
}

}  // namespace

bool FirmwareUpdateRoad::Run() {
    if (p_.saveSettings) p_.saveSettings();
    Call(window.disableControls);
    Tconnectioninfo record;
    if (!p_.reconnect(record)) {
        p_.closeMainWindow();
        return false;
    }
    bool updated = false;
    // Turning an exception into a message lets the controls be enabled again and the temporary
    // files be deleted after a failure too.
    try {
        updated = Update(record);
    } catch (const std::exception& e) {
        p_.presenter.show(e.what(), "ICD Error", MessageKind::Error, ButtonSet::Ok);
    }
    Call(window.enableControls);
    p_.archives.DeleteTempFiles();
    return updated;
}

bool FirmwareUpdateRoad::Update(Tconnectioninfo& record) {
    uint8_t revision = 255, error[256] = {0};
    unsigned offered = kOfferMaker | kOfferMicrochip | kOfferOther;
    bool askedUser = false;
    // The revision is read for firmware type 1 alone; a failed read goes back to 255, whatever the
    // driver left in the variable.
    if (record.firmwareType == 1 && !p_.dbg.DBG_READ_REVISION(&revision, error, 255)) revision = 255;
    // Revisions from 192 up count as unknown. A read of 200 becomes 255, the user is asked, and
    // item 4 then gives 0x60. Type 0 is not asked and keeps 255 for the moment.
    if (revision >= 192) {
        revision = 255;
        if (record.firmwareType != 0) {
            const std::optional<int> item = p_.icdSelection.SelectIcdType();
            if (!item) return false;
            revision = IcdSelectionRevision(*item);
            askedUser = true;
        }
    }
    const std::string microchip = FindOtherVendorFirmware(revision == 255 ? 0 : revision, p_.settings);
    // This must run before the next line turns 255 into 0: a type 0 unit still has 255 here and so
    // loses the Microchip offer, yet is matched as revision 0 in the lists below.
    if (revision >= 32 || microchip.empty()) offered &= ~unsigned(kOfferMicrochip);
    if (record.firmwareType == 0 && revision == 255) revision = 0;

    std::vector<std::string> files, descriptions, latest;
    p_.finder.ListMatching(revision, 0xFFFF, files);
    p_.finder.DescribeFiles(files, descriptions);
    p_.finder.ListByType(revision, latest);
    std::vector<int> latestIndexes;
    // A latest file that is absent from the list gets the index files.size(), one past the end, so
    // users of these indexes must check the range, as the condition below does.
    for (const std::string& f : latest)
        latestIndexes.push_back(static_cast<int>(std::find(files.begin(), files.end(), f) - files.begin()));

    IFirmwareSelectionDialog::Choice choice;
    // Update index 1 takes the newest maker's firmware without the window; 2 Microchip's when offered.
    if ((offered & kOfferMaker) && p_.state.UpdateIndex == 1 && !latestIndexes.empty() &&
        latestIndexes[0] < static_cast<int>(files.size()) && !files[static_cast<size_t>(latestIndexes[0])].empty()) {
        choice = {kChoseMaker, files[static_cast<size_t>(latestIndexes[0])]};
    } else if ((offered & kOfferMaker) && p_.state.UpdateIndex == 2 && (offered & kOfferMicrochip)) {
        choice = {kChoseMicrochip, {}};
    } else {
        // Reached also when update index 1 finds no latest file or index 2 finds Microchip's
        // firmware not on offer.
        choice = p_.firmwareSelection.Select(offered, revision, files, descriptions, latestIndexes);
    }
    std::string file;
    switch (choice.answer) {
    case kChoseMaker:
        file = choice.file;
        break;
    case kChoseMicrochip:
        file = microchip;
        break;
    case kChoseOther:
        file = choice.file;
        if (file.empty()) return false;
        break;
    default:
        return false;
    }
    if (file.empty()) return false;

    if (!p_.reconnect(record)) {
        p_.closeMainWindow();
        return false;
    }
    // A type chosen by the user stands; otherwise the revision is read afresh after the
    // reconnection, for the check that follows.
    if (!askedUser) p_.dbg.DBG_READ_REVISION(&revision, error, 255);

    bool mayContinue = false;
    std::string message;
    CheckFirmwareFileForUnit(revision, file, mayContinue, message, record.firmwareType == 0);
    // An empty message means no objection. With a message, mayContinue decides between a refusal
    // and a question the user can answer with Yes.
    if (!message.empty()) {
        if (!mayContinue) {
            p_.presenter.show(message, "ICD Error", MessageKind::Error, ButtonSet::Ok);
            return false;
        }
        if (p_.presenter.show(message, "ICD Error", MessageKind::Confirmation, ButtonSet::YesNo) != MessageAnswer::Yes)
            return false;
    }
    const std::string resolved = p_.archives.ResolveHexFile(file);
    // The resolved path is measured, not the chosen name, because the resolved path is what the
    // driver receives. After this check ToShortString below cannot cut it.
    if (!FitsDriverText(resolved)) {
        p_.presenter.show(FileNameTooLongText(resolved), "ICD Error", MessageKind::Error, ButtonSet::Ok);
        return false;
    }
    THexCommentInfo comments;
    comments.LoadFromFile(resolved);
    if (!comments.GetHeaderMessage().empty() &&
        p_.presenter.show(comments.GetHeaderMessage() + "\n\nAre you sure you want to continue?", "ICD",
                          MessageKind::Confirmation, ButtonSet::YesNo) != MessageAnswer::Yes)
        return false;
    Call(window.setStatus, "Updating firmware");
    if (record.firmwareType == 1 || record.firmwareType == 2) Call(window.setComm, "19200");
    // The question shows this name, while the driver is given the resolved path.
    const std::string shown = p_.archives.ArchiveOfTempFile(resolved);
    if (p_.presenter.show("Are you sure you want to update your firmware to: " + shown + "?", "ICD",
                          MessageKind::Confirmation, ButtonSet::YesNo) != MessageAnswer::Yes)
        return false;

    Call(window.disableControls);
    uint8_t name[256], updateError[256] = {0};
    ToShortString(resolved, name);
    const bool ok = p_.dbg.DBG_UPDATE_FIRMWARE(name, &ProgressWindow::DriverProgressCallback, updateError, 255);
    // Released after the driver call, which needs the file. The earlier returns leave their
    // temporary files to DeleteTempFiles in Run.
    p_.archives.ReleaseFile(file);
    p_.progress.Finish();
    if (!ok) p_.presenter.show(FromShortString(updateError), "ICD Error", MessageKind::Error, ButtonSet::Ok);
    // Reconnects after success and failure alike; the result remains the driver's, even if this
    // reconnection fails.
    if (!p_.reconnect(record)) p_.closeMainWindow();
    return ok;
}

}  // namespace zul
