/*
 * Finds a viewer file by trying three folders under the install folder in turn. A preferred folder
 * wins by existing, whatever it holds: with fe/ present, examples/ and drivers/ are not searched.
 * Paths are joined without a separator, so the install folder must end in "/".
 */
#include "FileViewer.h"

#include "InstallDirs.h"

#include <filesystem>

namespace zul {

namespace {

// <install><name>/ with the folder's actual spelling, when that folder exists.
std::optional<std::string> existingFolder(const std::string& installDir, const char* name) {
    std::error_code ec;
    auto actual = findEntryNoCase(installDir, name);
    if (actual && std::filesystem::is_directory(installDir + *actual, ec)) return installDir + *actual + "/";
    return std::nullopt;
}

// <install><preferred>/ when that folder exists, else <install><fallback>/.
std::string folderOrFallback(const std::string& installDir, const char* preferred, const char* fallback) {
    if (auto folder = existingFolder(installDir, preferred)) return *folder;
    // When neither folder exists the fallback path is returned anyway, so the list keeps its three
    // entries.
    return existingFolder(installDir, fallback).value_or(installDir + fallback + "/");
}

}  // namespace

std::vector<std::string> FileViewerFolders(const std::string& installDir) {
    return {folderOrFallback(installDir, "fe", "examples"), folderOrFallback(installDir, "fe", "drivers"),
            folderOrFallback(installDir, "fh", "devices")};
}

std::optional<std::string> FindViewerFile(const std::string& installDir, const std::string& name) {
    std::error_code ec;
    for (const auto& folder : FileViewerFolders(installDir)) {
        auto actual = findEntryNoCase(folder, name);
        // The error_code overload makes an unreadable entry count as no match instead of throwing.
        if (actual && std::filesystem::is_regular_file(folder + *actual, ec)) return folder + *actual;
    }
    return std::nullopt;
}

}  // namespace zul
