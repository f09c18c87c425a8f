// Test helper of the output tests of the one-word cores: our INHX8 and INHX16 files against what
// gpasm writes for the same words.
#pragma once

#include "CompileRunner.h"

#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace zul::compiler::test {

// gpasm assembles the words of our INHX8 file below `programWords` as data, the configuration word
// at word `configWord` by __config and the ID words by __idlocs `idlocs`, in both forms; each of our
// files must hold its record lines (in any order: configuration and ID records come elsewhere).
inline void ExpectHexFormsAsGpasmWrites(TempFolder& folder, const std::string& inhx8, const std::string& inhx16,
                                        const std::string& part, uint32_t programWords, uint32_t configWord,
                                        const std::string& idlocs) {
    const HexText bytes8 = readHex(inhx8, false);
    std::ostringstream source;
    for (const auto& [address, byte] : bytes8.bytes)
        if (address % 2 == 0 && address < 2 * programWords)
            source << "\torg 0x" << std::hex << address / 2 << "\n\tdw 0x" << wordAt(bytes8, address / 2) << "\n";
    source << "\t__config 0x" << std::hex << wordAt(bytes8, configWord) << "\n\t__idlocs " << idlocs << "\n\tend\n";
    folder.write("ref.asm", source.str());
    for (const auto& [form, ours] : {std::pair<std::string, std::string>{"inhx8m", inhx8}, {"inhx16", inhx16}}) {
        SCOPED_TRACE(form);
        const zul::testing::ToolRun run = zul::testing::runTool(
            {"gpasm", "-p", part, "-a", form, "-o", "ref.hex", "ref.asm"}, folder.path(), std::chrono::seconds(30));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        std::vector<std::string> mine = readHex(ours, false).records;
        std::vector<std::string> theirs = readHex(folder.file("ref.hex"), false).records;
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(mine, theirs);
    }
}

}  // namespace zul::compiler::test
