// Starts a tool with posix_spawn, its output going to a file in the working folder, and waits for
// it with a time limit. Only the child started here is ever signalled.
#include "ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Looks a program up, runs it in a child process and hands back its merged output and exit status,
// with helpers for text files and a temporary folder. runTool is the centre: it resolves argv[0]
// through findProgram, spawns the child, lets waitWithLimit reap it, then reads and deletes the
// output file. A missing tool, a failed start, a timeout and death by signal all surface as
// ToolError, whereas a nonzero exit status is returned for the caller to judge.
extern char** environ;

namespace zul::testing {
namespace fs = std::filesystem;

namespace {

// Waits for the child; kills it once the limit has passed. Returns the wait status, or nothing
// when the child had to be killed. The wait wakes the moment the child ends (poll on its pidfd);
// only where the kernel gives no pidfd does it look every few milliseconds.
std::optional<int> waitWithLimit(pid_t pid, std::chrono::milliseconds timeLimit) {
    // Fixed once, so interrupted or repeated polls cannot stretch the limit.
    auto deadline = std::chrono::steady_clock::now() + timeLimit;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd child{pidfd, POLLIN, 0};
            // The cap keeps the wait within poll's int; with 150000 ms left it polls for 60001 ms
            // and the loop goes round again. The added 1 offsets the truncation to whole
            // milliseconds: 2.7 ms left becomes 2, polled as 3.
            const int ready =
                left.count() > 0 ? poll(&child, 1, static_cast<int>(std::min<long long>(left.count(), 60000) + 1)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready > 0 || ready < 0) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                int status = 0;
                // A killed child still has to be reaped, or it would stay behind as a zombie.
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
                close(pidfd);
                return std::nullopt;
            }
        }
        close(pidfd);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return status;
        return status;
    }
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        // With WNOHANG a result of 0 means the child is still running, which falls through to the
        // deadline check.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return status;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        // The pause doubles from 1 ms through 2, 4, 8 and 16 to 32 ms, where it stays.
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
}

}  // namespace

// A name containing a slash is checked as it stands, without PATH; otherwise the first match in
// PATH order wins.
std::optional<fs::path> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (access(name.c_str(), X_OK) == 0) return fs::path(name);
        return std::nullopt;
    }
    const char* pathVariable = std::getenv("PATH");
    std::istringstream folders(pathVariable ? pathVariable : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry, as in "/bin::/usr/bin", stands for the current folder.
        if (folder.empty()) folder = ".";
        fs::path candidate = fs::path(folder) / name;
        // access alone would also accept a folder, whose execute bit means it may be searched.
        if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

ToolRun runTool(const std::vector<std::string>& argv, const fs::path& workDir, std::chrono::milliseconds timeLimit) {
    if (argv.empty()) throw ToolError("no program to run");
    std::optional<fs::path> program = findProgram(argv[0]);
    if (!program) throw ToolError(argv[0] + " is not installed (not found on PATH); the test needs it as an oracle");

    // Named after the tool, so "/usr/bin/cc" writes ".cc.output"; simultaneous runs of one tool
    // need separate folders.
    fs::path outputPath = workDir / ("." + fs::path(argv[0]).filename().string() + ".output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added, so the caller's own working folder does not
    // change.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of stdout, since it copies that descriptor; both streams then share
    // one file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<char*> args;
    // The pointers borrow from argv's strings, so args must not outlive them.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    int spawnError = posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawnError != 0) throw ToolError("cannot start " + program->string() + ": " + std::strerror(spawnError));

    std::optional<int> status = waitWithLimit(pid, timeLimit);
    ToolRun run;
    // Read before the status is examined, so that the timeout and signal errors can quote the
    // output.
    run.output = readTextFile(outputPath);
    fs::remove(outputPath);
    if (!status)
        throw ToolError(argv[0] + " did not finish within " + std::to_string(timeLimit.count()) +
                        " ms and was stopped; its output:\n" + run.output);
    if (!WIFEXITED(*status))
        throw ToolError(argv[0] + " ended by signal " + std::to_string(WTERMSIG(*status)) + "; its output:\n" +
                        run.output);
    run.exitStatus = WEXITSTATUS(*status);
    return run;
}

// A file that cannot be opened yields an empty string, just like an empty file.
std::string readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeTextFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below.
    out.close();
    if (!out) throw ToolError("cannot write " + path.string());
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zul-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after it
    // succeeds.
    if (!mkdtemp(pattern.data()))
        throw ToolError("cannot create a temporary folder: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing a filesystem error out of the
    // destructor; a folder that cannot be removed is left behind.
    fs::remove_all(path_, ignored);
}

}  // namespace zul::testing
