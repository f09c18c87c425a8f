// The part sources as a whole: from the source folder to devices.dat and back.
//
// In (build): a folder holding keywords.txt (the keyword list, one a line, in order), records.txt (the
// source file of each record after the keyword records, in file order) and those files. Out: the
// database image. In (dump): a database image; out: such a folder, from which build gives the same
// bytes again.
#pragma once

#include "DeviceFileImage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zul::devices {

DeviceFileImage buildDatabase(const std::filesystem::path& sources);

// Writes the sources of a database into folder, which must be empty or missing.
void dumpDatabase(const DeviceFileImage& image, const std::filesystem::path& folder);

// What is wrong with a database besides its bytes: parts of the same name, keywords used twice by one
// part, keyword slots past the keyword list. One text per finding.
std::vector<std::string> findInconsistencies(const DeviceFileImage& image);

}  // namespace zul::devices
