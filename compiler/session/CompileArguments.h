// The arguments and results of one COMPILE call, copied out of and back into the caller's memory.
#pragma once

#include "zul/compiler_api.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

struct CompileArguments {
    std::string sourcePath;                 //  1
    std::string compilerDirectory;          //  2
    std::string includeDirectories;         //  3
    std::string defaultIncludeDirectories;  // 4
    std::string defines;                    //  5 NAME=value entries, each ended by a TAB
    uint8_t debugKind = 5;                  //  6 1 COD, 2 MAP, 3 expanded COD, 4 COFF, else none
    uint16_t hexKind = 0;                   //  7 0 INHX32, 1 INHX16, 2 binary, 255 none
    uint16_t listingFormat = 255;           //  8 0..3, 255 none
    uint16_t errorFormat = 0;               //  9 as passed: line style, bit 14 warnings, bit 15 all errors
    uint16_t optimization = 5;              // 10
    uint16_t outputFlags = 0;               // 11
    std::string hexExtension;               // 12 without the dot
    std::string listingExtension;           // 13 without the dot
    uint16_t protocolWord = 0;              // 18 on entry
};

namespace output_flag {
inline constexpr uint16_t CallTree = 1 << 0;
inline constexpr uint16_t Statistics = 1 << 1;
inline constexpr uint16_t KeepIntermediate = 1 << 3;
inline constexpr uint16_t NoProjectFile = 1 << 4;
inline constexpr uint16_t NoSymbolFile = 1 << 5;
inline constexpr uint16_t ForDebugger = 1 << 6;
}  // namespace output_flag

struct CompileResults {
    uint16_t status = 147;       // 21
    std::string firstErrorText;  // 14: the first error's message, or the memory summary
    std::string firstErrorFile;  // 15: "" when there was no error
    uint16_t line = 1;           // 16
    uint16_t column = 1;         // 17
    uint16_t lastColumn = 1;     // 18 on return
    uint16_t deviceId = 0;       // 19
};

}  // namespace zul::compiler
