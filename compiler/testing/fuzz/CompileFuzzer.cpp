// The fuzz target of COMPILE (libFuzzer): every input is a C source, written to a file of its own
// and compiled for the PIC18F452 by the PIC18 compiler linked in, with the staged install folder's
// devices.dat. A crash, a hang (libFuzzer's -timeout), a sanitizer report or an escaped exception is
// a fault; every status COMPILE answers with is fine.
//
// Built with -DZUL_FUZZ=ON by clang (bench/fuzz-compile.sh); its seeds are the program corpus, the
// examples and random programs.
#include "zul/compiler_api.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void ignoreProgress(uint32_t, const char*, uint32_t) {}

const std::filesystem::path& workFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("zul-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path source = workFolder() / "fuzz.c";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    char text[ZUL_COMPILE_TEXT_BUFFER] = {};
    char file[ZUL_COMPILE_TEXT_BUFFER] = {};
    uint16_t line = 0, column = 0, protocol = ZUL_PROGRESS_PROTOCOL, deviceId = 0, status = 0;
    // The optimization level follows the input's size, so every level's code paths are reached.
    static const uint32_t kLevels[] = {0, 5, 9, 10};
    COMPILE(source.c_str(), ZUL_STAGE_DIR "/", "", "", "", 5, 255, 255, 2, kLevels[size % 4], 0, "HEX", "LST", text,
            file, &line, &column, &protocol, &deviceId, ignoreProgress, &status);
    return 0;
}
