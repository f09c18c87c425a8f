// The Breaks window's logic: the controller's breakpoint list as the window shows and keeps it.
//
// In: the controller's breakpoints, the active editor's position (the "Add" button), the selected item
// (the "Delete" button), the project's ".pjt" or a ".dbg" profile (section "debugbreak": "count",
// "f<i>" file name, "l<i>" line). Out: the item texts ("0014   main.c:4"), breakpoints added and removed
// through the controller, the settings written, the snapshot's "Breaks:" section.
// Saving the settings keeps the breakpoints (a profile saved during a session leaves them armed); only
// the session's end empties the list.
#pragma once

#include "DebugController.h"

#include <string>
#include <vector>

namespace zul {

struct SnapshotRequest;

class IniFile;

class BreaksLogic {
public:
    BreaksLogic(DebugController& controller, DebugEditors& editors) : controller_(controller), editors_(editors) {}

    int Count() const { return static_cast<int>(controller_.Breakpoints().size()); }
    const DebugController::Breakpoint& Item(int index) const { return controller_.Breakpoints()[index]; }
    static std::string ItemText(const DebugController::Breakpoint& item);
    std::vector<std::string> ItemTexts() const;

    int Add();                  // the active editor's file and caret line
    void Delete(int selected);  // nothing when no item is selected (-1)
    // A double click: the item's line in the active tab when that is the list file or the item's source
    // file, else in the item's own file, opened or brought forward.
    void ShowItem(int index);

    bool SessionStarted();
    bool SessionEnded();
    bool LoadSettings(IniFile& ini);
    bool SaveSettings(IniFile& ini);

    // The snapshot's section: an empty line, "   Breaks:", one "   Break set at <item>" per breakpoint,
    // an empty line.
    std::vector<std::string> SnapshotLines() const;
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) const;

private:
    DebugController& controller_;
    DebugEditors& editors_;
};

}  // namespace zul
