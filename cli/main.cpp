// zulc's entry: builds the real environment (install folders of this program, standard streams,
// messages as printed lines, the device database, the desktop's file opener) and runs zulc.
#include "Zulc.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Opens the file with the desktop's default program (xdg-open), without a shell and without waiting.
std::optional<std::string> openWithDesktop(const std::string& file) {
    std::string program = "xdg-open";
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) return "Can not start " + program + ": " + std::strerror(error);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool terminal = isatty(STDIN_FILENO);
    zul::ConsolePresenter presenter(std::cout, std::cerr, terminal ? &std::cin : nullptr);
    zul::ZulcEnvironment environment{zul::processInstallDirs(),  std::cout,       std::cerr, presenter,
                                     zul::DeviceDatabaseParts(), openWithDesktop, terminal};
    return zul::RunZulc(arguments, environment);
}
