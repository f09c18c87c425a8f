// The output files of a compile and their list.
//
// In: the path and label of each file a compile writes, and the files it reads (the source and its
// includes). Out: the file created when it did not exist (an existing one keeps its bytes until its
// writer replaces it whole), and one line per file in the output-file list ("Errors:      /path/prog.err"),
// which the driver appends to the symbol file as its "Output Files:" block at the end of the compile.
// No output replaces a file the compile reads or another output of the same compile (an output
// extension that names the source's, or two outputs given one extension).
#pragma once

#include <string>
#include <vector>

namespace zul::compiler {

// One line of the list: the label, ":" and blanks up to 13 characters, then the path. A label of 13
// characters or more is joined to the path directly.
std::string OutputFileListLine(const std::string& label, const std::string& path);

class OutputFiles {
public:
    // The answers of CreateOutputFile.
    static constexpr int kCreated = 0;
    static constexpr int kNotWritable = 1;     // cannot be written (an empty path too)
    static constexpr int kInputOfCompile = 2;  // the compile reads that file
    static constexpr int kWrittenAlready = 3;  // another output of this compile is that file

    // Checks that the file can be written, creating it when it does not exist, and closes it
    // again; the writer writes it itself. The path comes back with "/" separators. A non-empty
    // label adds a list line for a file that was created.
    int CreateOutputFile(std::string& path, const std::string& label);
    // The same check for a file its writer updates in place: kCreated when the compile may write it.
    int ClaimOutputFile(const std::string& path);
    // What follows the path in the report of a file that was refused.
    static std::string RefusalNote(int answer);
    // A file the compile reads: no output may be written over it.
    void AddInputFile(const std::string& path);
    // A new compile: no list lines, no inputs, no outputs yet.
    void Reset();
    // Adds a list line for a file created earlier.
    void AddListLine(const std::string& label, const std::string& path);
    // Appends an empty line, "Output Files:" and every list line behind four blanks to an existing
    // text file this compile wrote. False when it did not, or the file cannot be written.
    bool AppendOutputFileList(std::string path) const;
    // Empty label: clears the list; else removes every line that begins with the label.
    void RemoveOutputFile(const std::string& label);

    const std::vector<std::string>& list() const { return list_; }

private:
    bool sameFile(const std::string& a, const std::string& b) const;
    int refusalOf(const std::string& path) const;

    std::vector<std::string> list_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
};

}  // namespace zul::compiler
