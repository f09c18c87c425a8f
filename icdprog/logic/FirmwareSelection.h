// The logic of the firmware selection window ("Update Firmware"), of the archive selection
// ("Firmware Selection") and of the split-firmware notice ("Firmware Message").
//
// In: the firmware references with their descriptions and the latest one per family, the offered
// sources, the unit's revision, the target state's update index, the firmware finder and archives,
// qev.ini, and the views. Out: the choice code and the chosen reference (with no firmware found, a note
// naming the folder searched, and Ok on it refused with the reason); "SplitFW" in qev.ini.
#pragma once

#include "DriverBinding.h"
#include "FirmwareRoad.h"

#include <optional>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;
class TFWArchiveAccess;
class TFirmwareFinder;
class TTargetState;

enum FirmwareRadio { kRadioMaker = 0, kRadioMicrochip = 1, kRadioOther = 2 };

class IFirmwareSelectionView {
public:
    virtual ~IFirmwareSelectionView() = default;
    virtual void SetLatest(const std::vector<std::string>& items, bool visible) = 0;
    virtual void SelectLatest(int item) = 0;  // -1: none
    virtual void SetVersions(const std::vector<std::string>& items) = 0;
    virtual void SelectVersion(int item) = 0;
    virtual void SetVersionsEnabled(bool enabled) = 0;
    virtual void SetRadio(int radio, bool enabled, bool checked) = 0;
    virtual void SetOtherPanelEnabled(bool enabled) = 0;
    virtual std::string OtherFile() const = 0;
    virtual void SetOtherFile(const std::string& file) = 0;
    virtual void SetDescription(const std::string& text) = 0;
    // The note in place of the empty list of the maker's firmware; empty: no note.
    virtual void SetNoFirmwareNote(const std::string& text) = 0;
    virtual bool Visible() const = 0;
    virtual bool RunModal() = 0;  // true for Ok
    virtual void CloseOk() = 0;
    virtual std::optional<std::string> AskFirmwareFile(const std::string& folder) = 0;
    // The archive selection: the descriptions, the first preselected; the chosen index or nullopt.
    virtual std::optional<int> SelectArchiveMember(const std::vector<std::string>& descriptions) = 0;
};

class TFirmwareSelection : public IFirmwareSelectionDialog {
public:
    TFirmwareSelection(TTargetState& state, TFirmwareFinder& finder, TFWArchiveAccess& archives,
                       MessagePresenter& presenter, std::string programDir, IFirmwareSelectionView& view)
        : state_(state),
          finder_(finder),
          archives_(archives),
          presenter_(presenter),
          programDir_(std::move(programDir)),
          view_(view) {}

    // Throws std::runtime_error "Internal error: In UpdateZULList" for lists of different lengths.
    void FillLists(const std::vector<std::string>& files, const std::vector<std::string>& descriptions,
                   const std::vector<int>& latestIndexes);
    int SelectFirmware(unsigned offered, uint8_t revision);
    std::string GetSelectedFile() const;
    // What the window says when it offers none of the maker's firmware: that none was found for the
    // unit, and the folder searched.
    std::string NoFirmwareText() const;
    // The archive selection; an empty reference for Cancel or an archive without a suitable member.
    std::string SelectFromArchive(const std::string& archive, uint8_t revision, unsigned mask);

    // The window's handlers.
    void RadioClicked(int radio);
    void LatestClicked(int item);
    void VersionChosen(int item) { versionIndex_ = item; }
    void OtherFileChanged() { fileChanged_ = true; }
    void BrowseClicked();
    void OkClicked();
    void TimerTick();

    // IFirmwareSelectionDialog (the update road)
    Choice Select(unsigned offered, uint8_t revision, const std::vector<std::string>& files,
                  const std::vector<std::string>& descriptions, const std::vector<int>& latestIndexes) override;

    bool Checked(int radio) const { return checked_[radio]; }
    int LatestSelected() const { return latestSelected_; }

private:
    void Check(int radio);

    TTargetState& state_;
    TFirmwareFinder& finder_;
    TFWArchiveAccess& archives_;
    MessagePresenter& presenter_;
    std::string programDir_;
    IFirmwareSelectionView& view_;
    std::vector<std::string> files_;
    std::vector<int> latest_;
    std::string chosenFile_, archiveReference_;
    bool fileChanged_ = true;
    bool enabled_[3] = {true, true, true};
    bool checked_[3] = {false, false, false};
    int latestSelected_ = -1;
    int versionIndex_ = -1;
};

// The split-firmware notice.
class ISplitFirmwareView {
public:
    virtual ~ISplitFirmwareView() = default;
    // Starts the 8-second timer, shows the notice modally; answers the "Show this message on start up"
    // box when it closes.
    virtual bool RunModal() = 0;
};

// The notice's closing rule: while its timer runs, the first try to close is refused with the warning.
class TSplitFirmwareNotice {
public:
    TSplitFirmwareNotice(MessagePresenter& presenter) : presenter_(presenter) {}
    void Start() { timerOn_ = true; }
    void TimerExpired() { timerOn_ = false; }
    void CheckBoxClicked() { timerOn_ = false; }
    bool CloseQuery();
    bool TimerOn() const { return timerOn_; }
    // Reads the unit's kind and "SplitFW"; shows the notice when needed and stores the box's state.
    void ShowIfNeeded(const DbgEntries& dbg, const std::string& iniFile, ISplitFirmwareView& view);

private:
    MessagePresenter& presenter_;
    bool timerOn_ = false;
};

}  // namespace zul
