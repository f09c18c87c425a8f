// zulc and the compiler libraries in a bad environment: a device database cut short and a source
// folder nobody may write to are faults of the installation, exit status 3, and the database's
// damage is reported as what it is, not as an internal error.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace zul::compiler {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::shellQuote;
using test::TempFolder;

constexpr const char* kBlink = "#device PIC18F452\nvoid main() { }\n";

struct ZulcRun {
    int exit = -1;
    std::string transcript;
};

// Runs `prefix` zulc FAMILY blink.c in `sourceFolder`, with the install tree's zulc.
ZulcRun runZulcIn(const fs::path& install, const fs::path& sourceFolder, const std::string& family,
                  const std::string& prefix = "") {
    const fs::path transcript = sourceFolder.parent_path() / "transcript.txt";
    const std::string command = "cd " + shellQuote(sourceFolder.string()) + " && " + prefix +
                                shellQuote((install / "zulc/zulc").string()) + " " + family + " blink.c >" +
                                shellQuote(transcript.string()) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(transcript.string())};
}

TEST(ZulcEnvironment, ADeviceDatabaseCutShortIsAnEnvironmentErrorNamedAsSuch) {
    TempFolder folder;
    const fs::path stage = test::stageDirectory();
    const fs::path install = folder.path() / "install";
    fs::create_directories(install / "zulc");
    fs::create_directories(install / "utils");
    fs::copy_file(stage / "zulc/zulc", install / "zulc/zulc");
    fs::create_directory_symlink(stage / "dll", install / "dll");
    // The keyword records and half of the first part record: every search for a part meets the cut.
    const std::string database = readFile((stage / "utils/devices.dat").string());
    ASSERT_GT(database.size(), 3u * 1024);
    std::ofstream(install / "utils/devices.dat", std::ios::binary) << database.substr(0, 2 * 1024 + 500);

    for (const char* family : {"+FH", "+FM"}) {
        SCOPED_TRACE(family);
        const fs::path source = folder.path() / family;
        fs::create_directories(source);
        std::ofstream(source / "blink.c") << kBlink;
        const ZulcRun run = runZulcIn(install, source, family);
        EXPECT_EQ(run.exit, 3) << run.transcript;
        const std::string errors = readFile((source / "blink.err").string());
        EXPECT_NE(errors.find("File can not be opened  " + (install / "utils/devices.dat").string() +
                              ": record 2 is cut short (500 of 1024 bytes); the device database is damaged"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("Internal Error"), std::string::npos) << errors;
        EXPECT_EQ(run.transcript.find("Internal Error"), std::string::npos) << run.transcript;
    }
}

TEST(ZulcEnvironment, ASourceFolderThatCannotBeWrittenIsAnEnvironmentError) {
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const fs::path source = folder.path() / "src";
    fs::create_directories(source);
    std::ofstream(source / "blink.c") << kBlink;
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The superuser writes into any folder: the compile runs as nobody then.
    const std::string prefix = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const ZulcRun run = runZulcIn(test::stageDirectory(), source, "+FH", prefix);
    fs::permissions(source, fs::perms::owner_all);
    EXPECT_EQ(run.exit, 3) << run.transcript;
    EXPECT_NE(run.transcript.find("File can not be opened for write   " + (source / "blink.err").string()),
              std::string::npos)
        << run.transcript;
    EXPECT_FALSE(fs::exists(source / "blink.hex"));
}

}  // namespace
}  // namespace zul::compiler
