// Output files: creating them and keeping the "Output Files:" list.
#include "OutputFiles.h"

#include "FilePaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zul::compiler {

namespace fs = std::filesystem;

// Creates a compile's output files, refuses paths that are already in use, and keeps the printable
// list of outputs. New outputs are checked against the recorded inputs and outputs, so an input
// has to be added before an output of the same name is requested. The printable list is separate:
// RemoveOutputFile drops its lines, but the paths stay claimed until Reset.
std::string OutputFileListLine(const std::string& label, const std::string& path) {
    std::string line = label;
    // Label, colon and padding fill 13 columns: "HEX" gets a colon and nine spaces. The test also
    // keeps the subtraction from wrapping; a longer label gets no colon.
    if (label.size() <= 12) line += ":" + std::string(12 - label.size(), ' ');
    return line + path;
}

int OutputFiles::CreateOutputFile(std::string& path, const std::string& label) {
    path = CanonicalFileName(ToInternalPath(path));
    if (path.empty()) return kNotWritable;
    // Has to precede the open, which would create a missing file even for a refused path.
    if (const int refused = refusalOf(path); refused != kCreated) return refused;
    // Opened for appending: the check leaves the bytes of a file that is there as they are.
    std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!file) return kNotWritable;
    file.close();
    // Recorded only after the open succeeded, so a path that failed can be tried again.
    outputs_.push_back(path);
    if (!label.empty()) AddListLine(label, path);
    return kCreated;
}

int OutputFiles::ClaimOutputFile(const std::string& path) {
    const int refused = refusalOf(path);
    if (refused == kCreated) outputs_.push_back(ToInternalPath(path));
    return refused;
}

int OutputFiles::refusalOf(const std::string& path) const {
    auto named = [&](const std::vector<std::string>& files) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return sameFile(f, path); });
    };
    // Inputs are tested first, so a path in both lists is reported as an input.
    if (named(inputs_)) return kInputOfCompile;
    if (named(outputs_)) return kWrittenAlready;
    return kCreated;
}

std::string OutputFiles::RefusalNote(int answer) {
    switch (answer) {
    case kInputOfCompile:
        return " (a file this compile reads)";
    case kWrittenAlready:
        return " (another output of this compile)";
    default:
        return "";
    }
}

void OutputFiles::AddInputFile(const std::string& path) {
    if (!path.empty()) inputs_.push_back(ToInternalPath(path));
}

void OutputFiles::Reset() {
    list_.clear();
    inputs_.clear();
    outputs_.clear();
}

// The same path, or two names of one file (a link).
bool OutputFiles::sameFile(const std::string& a, const std::string& b) const {
    std::error_code ec;
    const fs::path x = fs::absolute(a, ec).lexically_normal();
    const fs::path y = fs::absolute(b, ec).lexically_normal();
    // Names are compared first because equivalent needs existing files; two spellings of a file
    // not yet created still match here.
    if (x == y) return true;
    return fs::equivalent(x, y, ec) && !ec;
}

void OutputFiles::AddListLine(const std::string& label, const std::string& path) {
    list_.push_back(OutputFileListLine(label, path));
}

bool OutputFiles::AppendOutputFileList(std::string path) const {
    path = ToInternalPath(path);
    // Only to a file this compile wrote (never to its source, for one).
    const bool written =
        std::any_of(outputs_.begin(), outputs_.end(), [&](const std::string& f) { return sameFile(f, path); });
    // The existence test keeps the append from creating a file that was claimed but is not there.
    if (!written || !IsExistingFile(path)) return false;
    std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
    file << "\nOutput Files:\n";
    for (const std::string& line : list_) file << "    " << line << "\n";
    // Closing flushes the buffer, so a late write error still shows in the result.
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
