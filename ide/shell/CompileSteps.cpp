/*
 * Works out the Compile command's decisions from the values passed in; the functions keep no state
 * and touch neither files nor windows.
 */
#include "CompileSteps.h"

namespace zul {

uint16_t CompileOptionWord(const FileFormats& formats, bool debugBuild) {
    uint16_t word = 0;
    // The flags add up: a kept call tree in a debug build gives 0x41.
    if (formats.keepTre) word |= 0x01;
    if (formats.keepSta) word |= 0x02;
    if (formats.keepScratch) word |= 0x08;
    if (debugBuild) word |= 0x40;
    return word;
}

std::vector<std::string> ReleasedOutputs(const std::string& basePath, const std::string& outputExtension,
                                         const std::string& listingExtension) {
    return {basePath + "." + outputExtension, basePath + "." + listingExtension, basePath + ".sym", basePath + ".sta",
            basePath + ".tre"};
}

std::optional<size_t> FirstErrorLine(const std::vector<std::string>& lines) {
    // An empty line is no problem: comparing from position 0 is valid there and finds no match.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, 1, "*") == 0 || lines[i].compare(0, 5, "Error") == 0) return i;
    return std::nullopt;
}

std::optional<int> CompilerToTry(const std::vector<std::string>& lines, int chosen,
                                 const std::array<CompilerChoice, 6>& table) {
    if (lines.empty() || chosen < 0 || chosen >= int(table.size())) return std::nullopt;
    const size_t at = lines.front().find("- Try");
    if (at == std::string::npos) return std::nullopt;
    // The rest runs from the blank after "- Try" to the end of the line, so "- Try ABC" gives
    // "ABC". With nothing after it the rest is empty, which every name contains, so the next test
    // returns nullopt.
    const size_t blank = lines.front().find(' ', at + 5);
    const std::string rest = blank == std::string::npos ? std::string() : lines.front().substr(blank + 1);
    if (std::string(table[size_t(chosen)].baseName).find(rest) != std::string::npos) return std::nullopt;
    for (size_t i = 0; i < table.size(); ++i)
        if (std::string(table[i].baseName).find(rest) != std::string::npos) return int(i);
    return std::nullopt;
}

std::string FirstErrorAsLine(const std::string& text, const std::string& file, int line, int column, int lastColumn,
                             int status) {
    return "*** Error " + std::to_string(status) + " \"" + file + "\" Line " + std::to_string(line) + "(" +
           std::to_string(column) + "," + std::to_string(lastColumn) + "): " + text;
}

std::string FirstErrorBoxText(const std::string& firstErrorText, const std::vector<std::string>& lines) {
    std::string text = firstErrorText + "\n\n";
    // Starts at 1, as firstErrorText stands in for the first line.
    for (size_t i = 1; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

}  // namespace zul
