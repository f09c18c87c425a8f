// The fuzz target of the compile run: every input is a C source, written to a file of its own and
// compiled, with the staged install folder's devices.dat, by the core its part belongs to (the first
// "#device" line or part header, as the corpus names it; the PIC18F452 where none is named), so the
// inputs spread over the three cores. A crash, a hang (libFuzzer's -timeout), a sanitizer report or
// an escaped exception is a fault; every status the compile answers with is fine.
//
// Built with -DZUL_FUZZ=ON by clang (scripts/sanitize-build.sh); its seeds are the program corpus,
// the examples and random programs.
#include "CompileDriver.h"
#include "CompileRunner.h"
#include "Pic12Target.h"
#include "Pic14Target.h"
#include "Pic18Target.h"
#include "zul/compiler_api.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void ignoreProgress(uint32_t, const char*, uint32_t) {}

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("zul-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// The core of the part the source names first.
const zul::compiler::Target& targetOf(const uint8_t* data, size_t size) {
    static const zul::compiler::Pic18Target pic18;
    static const zul::compiler::Pic14Target pic14;
    static const zul::compiler::Pic12Target pic12;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);) {
        const std::string part = zul::compiler::test::partOfSourceLine(line);
        if (part.empty()) continue;
        const std::string family = zul::compiler::test::compilerFamilyOfPart(part);
        return family == "+FH"   ? static_cast<const zul::compiler::Target&>(pic18)
               : family == "+FB" ? static_cast<const zul::compiler::Target&>(pic12)
                                 : static_cast<const zul::compiler::Target&>(pic14);
    }
    return pic18;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path source = workFolder() / "fuzz.c";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zul::compiler::CompileArguments arguments;
    arguments.sourcePath = source.string();
    arguments.compilerDirectory = ZUL_STAGE_DIR "/";
    arguments.debugKind = 5;
    arguments.hexKind = 255;
    arguments.listingFormat = 255;
    arguments.errorFormat = 2;
    // The optimization level follows the input's size, so every level's code paths are reached.
    static const uint16_t kLevels[] = {0, 5, 9, 10};
    arguments.optimization = kLevels[size % 4];
    arguments.hexExtension = "HEX";
    arguments.listingExtension = "LST";
    arguments.protocolWord = ZUL_PROGRESS_PROTOCOL;
    zul::compiler::RunCompile(targetOf(data, size), arguments, ignoreProgress);
    return 0;
}
