// Test helper: the emulated unit program utils/zulunit as a child process. Its first output line is
// the pty's path or the socket's; every later line is an event ("restart", "rate N", "unplug", "plug").
#pragma once

#include <chrono>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zul::drv::testing {

class UnitProcess {
public:
    explicit UnitProcess(const std::vector<std::string>& arguments) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        static const char* const program = ZUL_STAGE_DIR "/utils/zulunit";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(program)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
        first_ = nextLine(5000);
        if (first_.empty()) throw std::runtime_error("zulunit did not start");
    }
    ~UnitProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    UnitProcess(const UnitProcess&) = delete;
    UnitProcess& operator=(const UnitProcess&) = delete;

    // The pty's path (--pty) or the socket's (--usb).
    const std::string& path() const { return first_; }
    // The unit gone at once, as a unit whose power or cable is lost: killed, with nothing more sent.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Every event line printed so far.
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        for (std::string line = nextLine(50); !line.empty(); line = nextLine(50)) lines.push_back(line);
        return lines;
    }

private:
    std::string nextLine(int waitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            struct pollfd p {
                fd_, POLLIN, 0
            };
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char b[256];
            const ssize_t n = read(fd_, b, sizeof b);
            if (n <= 0) return {};
            buffer_.append(b, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string first_, buffer_;
};

}  // namespace zul::drv::testing
