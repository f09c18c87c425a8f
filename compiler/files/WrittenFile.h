// Creating an output file and filling it, with error 114 reported for a file that cannot be.
//
// In: the output-file list and the diagnostics, a path, the label of the output-file list, the
// file's whole text. Out: the file, listed under its label; a file that cannot be created or written
// is reported as error 114 "File can not be opened for write" with its path (and why, where the file
// was refused), and the answer is false.
#pragma once

#include <string>

namespace zul::compiler {

class Diagnostics;
class OutputFiles;

// Where a writer's files go: the output-file list that names them, and the diagnostics that report a
// file that cannot be written.
struct FileOutput {
    OutputFiles& files;
    Diagnostics& diagnostics;
};

// Checks that the file can be written (creating it when it is not there) and lists it; the path
// comes back as listed. A file the compile reads, or that another of its outputs is, is refused.
bool CreateListedFile(const FileOutput& output, std::string& path, const std::string& label);
// Writes the bytes as the whole file, through a temporary file in the same folder renamed over the
// path, so that a failed write leaves the file as it was, never half written.
bool ReplaceWholeFile(const FileOutput& output, const std::string& path, const std::string& bytes);

}  // namespace zul::compiler
