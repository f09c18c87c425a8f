// The staged install tree copied elsewhere, as a user copies or moves an installation: its zulc
// compiles with the part headers of the copy, never with those of the tree it was copied from.
#include "BareProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CopiedInstall, CompilesWithTheCopysOwnPartHeaders) {
    zul::testing::TempFolder folder;
    const fs::path copy = folder / "copy";
    fs::copy(ZUL_STAGE_DIR, copy, fs::copy_options::recursive);
    // A header only the copy has: a compile that reads the original's fails with error 18.
    fs::copy_file(copy / "devices/18F452.h", copy / "devices/copyonly.h");
    folder.writeFile("src/blink.c", "#include <copyonly.h>\nvoid main(void) { output_high(PIN_B0); }\n");

    const zul::testing::ProcessOutcome o =
        zul::testing::RunBare((copy / "zulc/zulc").string(), {"+FH", "blink.c"}, folder / "src", folder / "config");
    EXPECT_EQ(o.exit, 0) << o.out << o.err;
    EXPECT_NE(o.out.find((copy / "devices/copyonly.h").string()), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find(std::string(ZUL_STAGE_DIR) + "/devices/"), std::string::npos) << o.out;
    EXPECT_TRUE(fs::exists(folder / "src/blink.hex"));
}

}  // namespace
