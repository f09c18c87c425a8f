// Output files: creating them and keeping the "Output Files:" list.
#include "OutputFiles.h"

#include "FilePaths.h"

#include <algorithm>
#include <fstream>

namespace zul::compiler {

std::string OutputFileListLine(const std::string& label, const std::string& path) {
    std::string line = label;
    if (label.size() <= 12) line += ":" + std::string(12 - label.size(), ' ');
    return line + path;
}

int OutputFiles::CreateOutputFile(std::string& path, const std::string& label) {
    path = CanonicalFileName(ToInternalPath(path));
    if (path.empty()) return 1;
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) return 1;
    file.close();
    if (!label.empty()) AddListLine(label, path);
    return 0;
}

void OutputFiles::AddListLine(const std::string& label, const std::string& path) {
    list_.push_back(OutputFileListLine(label, path));
}

bool OutputFiles::AppendOutputFileList(std::string path) const {
    path = ToInternalPath(path);
    if (!IsExistingFile(path)) return false;
    std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
    file << "\nOutput Files:\n";
    for (const std::string& line : list_) file << "    " << line << "\n";
    file.close();
    return !file.fail();
}

void OutputFiles::RemoveOutputFile(const std::string& label) {
    if (label.empty()) {
        list_.clear();
        return;
    }
    std::erase_if(list_, [&](const std::string& line) { return line.compare(0, label.size(), label) == 0; });
}

}  // namespace zul::compiler
