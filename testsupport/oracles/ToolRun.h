// Running the outside tools the tests use as oracles (gpsim, gpasm, gpdasm).
// In: a program name and its arguments, a working folder, a time limit. Out: the exit status and
// everything the program wrote to standard output and standard error.
// A missing program, a program that cannot start and a program that outlives its limit are errors
// (ToolError), so a test that needs an oracle fails loudly instead of passing without it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul::testing {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ToolRun {
    int exitStatus = 0;  // the program's exit code
    std::string output;  // standard output followed by standard error, interleaved as written
};

// The full path of a program found on PATH (or `name` itself when it contains a "/"), if any.
std::optional<std::filesystem::path> findProgram(const std::string& name);

// Runs argv[0] (looked up on PATH) with standard input from /dev/null in `workDir`. Throws
// ToolError when the program is not installed, cannot start, or runs longer than `timeLimit`
// (it is killed then).
ToolRun runTool(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                std::chrono::milliseconds timeLimit);

// The whole content of a file (empty when it cannot be read), and writing a file whole (throws
// ToolError when it cannot be written): the scripts, images and logs the tools read and write.
std::string readTextFile(const std::filesystem::path& path);
void writeTextFile(const std::filesystem::path& path, const std::string& text);

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the object's life.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zul::testing
