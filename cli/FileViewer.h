// The file viewer of zulc (+X): opens an example, driver or device file.
//
// In: a file name and the install folder. Out: the first of <install>fe/ (else examples/),
// <install>fe/ (else drivers/) and <install>fh/ (else devices/) that holds the file, and the file's
// full path there; nothing when no folder holds it. Folder and file names are matched exactly first,
// then without regard to case.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

// The three folders in the order they are searched; each ends with "/".
std::vector<std::string> FileViewerFolders(const std::string& installDir);

// The full path of `name` in the first folder that holds it.
std::optional<std::string> FindViewerFile(const std::string& installDir, const std::string& name);

}  // namespace zul
