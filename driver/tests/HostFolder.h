// Test helper: the running test once more, as a host program that sits in a folder of its own, so a
// driver library it loads takes that folder as its host program's folder (the driver finds
// "booload.hex" there). The program is linked (or copied) into a new folder beside this test program
// and run with a filter for the current test only; the environment tells that run where it is.
//
//     TEST(Suite, Name) {
//         if (HostFolder().empty()) {
//             EXPECT_EQ(RunAsHostInAFolderOfItsOwn(), 0);
//             return;
//         }
//         ... the test's work, with HostFolder() as the host program's folder ...
//     }
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zul::drv::testing {

// The host program's folder ("/" at its end) in the run that sits there; empty in the first run.
inline std::string HostFolder() {
    const char* folder = std::getenv("ZUL_TEST_HOST_FOLDER");
    return folder ? std::string(folder) + "/" : std::string();
}

// Runs the current test as a host program in a new folder and removes the folder again; the exit
// status of that run (0: the test passed there), or -1 when it could not be started.
inline int RunAsHostInAFolderOfItsOwn() {
    namespace fs = std::filesystem;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::string pattern = (self.parent_path() / "host-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return -1;
    const fs::path folder = pattern;
    const fs::path program = folder / self.filename();
    std::error_code error;
    fs::create_hard_link(self, program, error);
    if (error) fs::copy_file(self, program, error);
    int status = -1;
    if (!error) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ZUL_TEST_HOST_FOLDER", folder.c_str(), 1);
            execl(program.c_str(), program.c_str(), filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int wait = 0;
        if (pid > 0 && waitpid(pid, &wait, 0) == pid) status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    }
    fs::remove_all(folder, error);
    return status;
}

}  // namespace zul::drv::testing
