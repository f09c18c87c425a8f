// The main window's settings in qev.ini.
//
// In: the settings file and the install folder (for the defaults). Out: the values the main window
// applies when it is first shown, and the keys it writes when it closes, in this order: "qevform"
// (size: 0 normal, 1 minimized, 2 maximized; top, left, height and width only when not
// maximized), "lastproject", the recent lists "MRU" and "MRUP", "editoptions" (recall,
// orderfiles), "openfiles" (count, f1 ... fN, projectfile, currentfile), "default" (includes,
// dir), "compiler" (index) and "findhistory" ("0" ...).
#pragma once

#include "RecentList.h"

#include <string>
#include <vector>

namespace zul {

class IniFile;

struct MainSettings {
    int windowState = 2;  // 0 normal, 1 minimized, 2 maximized
    int top = 0, left = 0, height = 400, width = 500;
    std::string lastProjectDir;
    bool recallOpenFiles = false;
    bool orderOpenFiles = false;
    std::vector<std::string> openFiles;
    std::string projectFile;
    std::string currentFile;
    std::string includes;
    std::string currentFolder;
    int compilerIndex = 1;
    std::vector<std::string> findHistory;  // newest first, at most ten
    RecentList recentFiles;
    RecentList recentProjects;

    // The window's state and normal rectangle as they are kept: a window flagged maximized counts as
    // maximized only when it fills the screen (no window manager may have maximized it, or the user
    // sized it since), and then keeps the rectangle it had before; otherwise the rectangle it has.
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };
    void SetPlacement(bool flaggedMaximized, bool minimized, bool fillsScreen, const Rect& geometry,
                      const Rect& normalGeometry);
    // Whether "qevform" holds the window's rectangle (it is not written for a maximized window).
    bool placementStored = false;
    // The rectangle of the window when it is not maximized: the stored one, or, when none is stored
    // (a first start, or a window closed maximized), 85% of the screen's available area `available`,
    // centred in it, so that the window is of a size for the screen also where nobody maximizes it.
    Rect NormalRect(const Rect& available) const;

    // A missing key keeps its default; `installDir` ends with "/".
    void Load(const IniFile& ini, const std::string& installDir);
    void Save(IniFile& ini) const;
};

}  // namespace zul
