// Test helper: runs a program as a shell started on a build machine would, with no display, no Qt
// platform and no runtime folder in its environment, so anything a program prints about them shows
// on its error stream.
//
// In: the program, its arguments, the working folder, the settings folder (XDG_CONFIG_HOME). Out:
// the exit status (-1 when the program did not end by itself, also after the time limit) and what it
// wrote to standard output and to standard error, each on its own. Standard input is /dev/null.
#pragma once

#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace zul::testing {

struct ProcessOutcome {
    int exit = -1;
    std::string out, err;
};

inline std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline ProcessOutcome RunBare(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workDir, const std::string& configHome, int timeLimitSeconds = 60) {
    const std::string out = workDir + "/.bare-out.txt", err = workDir + "/.bare-err.txt";
    std::string command =
        "cd " + ShellQuoted(workDir) +
        " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR XDG_CONFIG_HOME=" +
        ShellQuoted(configHome) + " timeout " + std::to_string(timeLimitSeconds) + " " + ShellQuoted(program);
    for (const auto& a : arguments) command += " " + ShellQuoted(a);
    command += " </dev/null >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(command.c_str());
    ProcessOutcome o;
    // timeout(1) ends with 124 when it had to stop the program.
    o.exit = WIFEXITED(status) && WEXITSTATUS(status) != 124 ? WEXITSTATUS(status) : -1;
    o.out = readFile(out);
    o.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

}  // namespace zul::testing
