/*
 * Moves the main window's settings between the settings file and a plain struct. Load fills the
 * struct before the window is shown, and NormalRect then turns the stored numbers into a usable
 * rectangle. On closing, SetPlacement settles state and rectangle first, and Save writes them with
 * the rest. Load and Save must agree on section and key names.
 */
#include "MainSettings.h"

#include "IniFile.h"

namespace zul {

namespace {

constexpr int kFindHistorySize = 10;

int readInt(const IniFile& ini, const char* section, const char* key, int fallback) {
    return int(ini.readInteger(section, key, fallback));
}

}  // namespace

void MainSettings::Load(const IniFile& ini, const std::string& installDir) {
    windowState = readInt(ini, "qevform", "size", 2);
    top = readInt(ini, "qevform", "top", 0);
    left = readInt(ini, "qevform", "left", 0);
    height = readInt(ini, "qevform", "height", 400);
    width = readInt(ini, "qevform", "width", 500);
    // Taken from the presence of the keys, not their values, because the defaults 400 and 500
    // would look like a stored size.
    placementStored = ini.valueExists("qevform", "width") && ini.valueExists("qevform", "height");
    lastProjectDir = ini.readString("lastproject", "dir");
    recallOpenFiles = ini.readBool("editoptions", "recall", false);
    orderOpenFiles = ini.readBool("editoptions", "orderfiles", false);
    openFiles.clear();
    const int count = readInt(ini, "openfiles", "count", 0);
    // The keys run from f1 to fN while the vector starts at 0, so Save writes element 0 as f1.
    // Entries beyond count are not read.
    for (int i = 1; i <= count; ++i) openFiles.push_back(ini.readString("openfiles", "f" + std::to_string(i)));
    projectFile = ini.readString("openfiles", "projectfile");
    currentFile = ini.readString("openfiles", "currentfile");
    includes = ini.readString("default", "includes", installDir + "devices/;" + installDir + "drivers/");
    currentFolder = ini.readString("default", "dir", installDir + "examples/");
    compilerIndex = readInt(ini, "compiler", "index", 1);
    findHistory.clear();
    // Empty or missing entries are skipped, so the list closes up: values under "0" and "2" alone
    // become elements 0 and 1.
    for (int i = 0; i < kFindHistorySize; ++i)
        if (std::string entry = ini.readString("findhistory", std::to_string(i)); !entry.empty())
            findHistory.push_back(entry);
    recentFiles = RecentList();
    recentFiles.load(ini, "MRU");
    recentProjects = RecentList();
    recentProjects.load(ini, "MRUP");
}

void MainSettings::SetPlacement(bool flaggedMaximized, bool minimized, bool fillsScreen, const Rect& geometry,
                                const Rect& normalGeometry) {
    const bool maximized = flaggedMaximized && fillsScreen;
    windowState = maximized ? 2 : minimized ? 1 : 0;
    // Only a window flagged maximized that does not fill the screen keeps its present geometry. A
    // truly maximized or minimized one keeps its normal rectangle, so that it can be restored to
    // it.
    const Rect& kept = flaggedMaximized && !maximized ? geometry : normalGeometry;
    left = kept.left;
    top = kept.top;
    width = kept.width;
    height = kept.height;
}

MainSettings::Rect MainSettings::NormalRect(const Rect& available) const {
    if (placementStored || available.width <= 0 || available.height <= 0) return {left, top, width, height};
    // An available area of 1920 x 1080 at 0,0 gives 1632 x 918, placed at 144,81.
    const int w = available.width * 85 / 100, h = available.height * 85 / 100;
    return {available.left + (available.width - w) / 2, available.top + (available.height - h) / 2, w, h};
}

void MainSettings::Save(IniFile& ini) const {
    ini.writeInteger("qevform", "size", windowState);
    if (windowState != 2) {
        ini.writeInteger("qevform", "top", top);
        ini.writeInteger("qevform", "left", left);
        ini.writeInteger("qevform", "height", height);
        ini.writeInteger("qevform", "width", width);
    }
    ini.writeString("lastproject", "dir", lastProjectDir);
    recentFiles.save(ini, "MRU");
    recentProjects.save(ini, "MRUP");
    ini.writeBool("editoptions", "recall", recallOpenFiles);
    ini.writeBool("editoptions", "orderfiles", orderOpenFiles);
    ini.writeInteger("openfiles", "count", long(openFiles.size()));
    for (size_t i = 0; i < openFiles.size(); ++i)
        ini.writeString("openfiles", "f" + std::to_string(i + 1), openFiles[i]);
    ini.writeString("openfiles", "projectfile", projectFile);
    ini.writeString("openfiles", "currentfile", currentFile);
    ini.writeString("default", "includes", includes);
    ini.writeString("default", "dir", currentFolder);
    ini.writeInteger("compiler", "index", compilerIndex);
    for (size_t i = 0; i < findHistory.size() && i < size_t(kFindHistorySize); ++i)
        ini.writeString("findhistory", std::to_string(i), findHistory[i]);
}

}  // namespace zul
