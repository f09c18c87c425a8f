// The output files of a compile and their list.
//
// In: the path and label of each file a compile writes. Out: the file created empty (or emptied),
// and one line per file in the output-file list ("Errors:      /path/prog.err"), which the driver
// appends to the symbol file as its "Output Files:" block at the end of the compile.
#pragma once

#include <string>
#include <vector>

namespace zul::compiler {

// One line of the list: the label, ":" and blanks up to 13 characters, then the path. A label of 13
// characters or more is joined to the path directly.
std::string OutputFileListLine(const std::string& label, const std::string& path);

class OutputFiles {
public:
    // Creates the file empty (or empties it) and closes it again; the writer opens it itself.
    // 0 when created, 1 when not (an empty path gives 1). The path comes back with "/" separators.
    // A non-empty label adds a list line for a file that was created.
    int CreateOutputFile(std::string& path, const std::string& label);
    // Adds a list line for a file created earlier.
    void AddListLine(const std::string& label, const std::string& path);
    // Appends an empty line, "Output Files:" and every list line behind four blanks to an existing
    // text file. False when the file does not exist or cannot be written.
    bool AppendOutputFileList(std::string path) const;
    // Empty label: clears the list; else removes every line that begins with the label.
    void RemoveOutputFile(const std::string& label);

    const std::vector<std::string>& list() const { return list_; }

private:
    std::vector<std::string> list_;
};

}  // namespace zul::compiler
