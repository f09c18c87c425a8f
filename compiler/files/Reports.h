// The call-tree report (".tre"), the statistics report (".sta") and the "Compiler Settings:" block
// that closes the symbol map.
//
// In: the procedures as the layout left them (name, kind, image page, code words, RAM bytes, the
// procedures each one calls in the order of its calls), the source files with their line and
// statement counts, the ROM figures of the segments, the RAM figures of the call tree, the #org
// segments; for the settings block the part, pointer size, A/D range, optimization level, type
// widths, case sensitivity, debugger provisions and command-line defines. Out: the report texts.
// The call tree draws its branches with the line-drawing characters of code page 437 (single bytes).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

// What the reports read of one procedure.
struct ReportProcedure {
    std::string name;
    bool root = false;     // entered without a call (interrupt handlers and the like)
    bool inlined = false;  // expanded where it is called
    bool placed = false;   // the layout placed it
    bool fitted = true;    // false when it did not fit in program memory
    unsigned page = 0;     // the page of its image
    uint16_t codeWords = 0;
    uint16_t totalBytes = 0;  // its RAM: locals, parameters and scratch bytes
    bool beingAllocated = false;
    std::vector<uint16_t> callees;  // procedure numbers (from 1), one per call, in call order
};

struct CallTreeInputs {
    std::string rootName;                     // the source file's name without folder and extension
    uint16_t mainProcedure = 0;               // 0 when main has no procedure record
    bool hasLinks = false;                    // the call tree holds at least one call
    std::vector<ReportProcedure> procedures;  // procedure n is element n - 1
};

struct SourceFileFigures {
    std::string path;
    uint16_t lines = 0;
    uint16_t statements = 0;
};

struct SegmentFigures {
    unsigned page = 0;
    uint16_t start = 0;  // word addresses within the page
    uint16_t end = 0;
    uint16_t used = 0;  // words
};

struct StatisticsInputs {
    std::vector<SourceFileFigures> files;
    uint32_t romUsedBytes = 0;
    uint32_t romBytesWithFragments = 0;
    unsigned romPercent = 0;
    unsigned romPercentWithFragments = 0;
    uint32_t ramMainBytes = 0;
    unsigned ramMainPercent = 0;
    uint32_t ramWorstBytes = 0;
    unsigned ramWorstPercent = 0;
    std::vector<ReportProcedure> procedures;
    std::vector<SegmentFigures> segments;
};

struct CompilerSettings {
    std::string processor;
    unsigned pointerBits = 8;
    unsigned adcResultBits = 0;  // 0 when the part has no A/D converter
    unsigned optimization = 0;
    std::string typeSettings;  // case flag, pointer bits, then the codes of short, int and long
    bool icdProvisions = false;
    std::vector<std::string> commandLineDefines;  // "#define NAME value"
};

// The bit width of a type code of the type settings: 9 and 13 give 8, 10 and 14 give 16, 11 and 12
// give 1, 15 gives 32; any other code 0.
unsigned TypeCodeBits(uint8_t code);
// Rounded to the nearest integer, halves to the even neighbour; a divisor of 0 counts as 1.
uint32_t RoundedQuotient(uint64_t dividend, uint64_t divisor);

void WriteCallTreeReport(std::ostream& out, const CallTreeInputs& inputs);
void WriteStatisticsReport(std::ostream& out, const StatisticsInputs& inputs);
void WriteCompilerSettings(std::ostream& out, const CompilerSettings& settings);

}  // namespace zul::compiler
