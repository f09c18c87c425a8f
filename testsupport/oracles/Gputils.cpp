// Drives gpasm and gpdasm through runTool and reads gpdasm's lines ("000024:  ec12  call 0x000024, 0x0").
#include "Gputils.h"

#include "HexFile.h"
#include "ToolRun.h"

#include <cctype>
#include <optional>
#include <sstream>

namespace zul::testing {
namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kToolLimit{120000};

// Leading blanks are dropped because the result is still empty, and a tab counts as a blank. At
// most one blank can be left at the end, which the last loop removes.
std::string withSingleBlanks(const std::string& text) {
    std::string result;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t';
        if (blank && (result.empty() || result.back() == ' ')) continue;
        result += blank ? ' ' : c;
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// False when the range runs past the end of the text, so callers may ask for four digits near the
// end of a line.
bool isHexDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// "AAAAAA:  WWWW  text": an address, the word (three digits on the 12-bit core), and the text
// (empty for a second word).
std::optional<DisassembledWord> parseGpdasmLine(const std::string& line) {
    size_t colon = line.find(':');
    // An empty range passes isHexDigits, so a colon in column 0 needs its own test; otherwise
    // std::stoul would throw on an empty address.
    if (colon == 0 || colon == std::string::npos || !isHexDigits(line, 0, colon)) return std::nullopt;
    size_t at = line.find_first_not_of(' ', colon + 1);
    if (at == std::string::npos) return std::nullopt;
    // In "000024:  ec12  call" the word starts at 9 and has four digits; in a three-digit word the
    // blank after it fails the first test, which selects 3.
    size_t digits = isHexDigits(line, at, 4) ? 4 : 3;
    if (!isHexDigits(line, at, digits)) return std::nullopt;
    // The word must end at a blank or at the end of the line, so a longer run of digits is not cut
    // to its first four.
    if (at + digits < line.size() && line[at + digits] != ' ') return std::nullopt;
    DisassembledWord word;
    word.byteAddress = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    word.word = static_cast<uint16_t>(std::stoul(line.substr(at, digits), nullptr, 16));
    word.text = at + digits < line.size() ? withSingleBlanks(line.substr(at + digits)) : "";
    return word;
}

}  // namespace

fs::path assembleWithGpasm(const std::string& source, const std::string& part, const fs::path& folder,
                           const std::string& name) {
    writeTextFile(folder / (name + ".asm"), source);
    fs::path hexPath = folder / (name + ".hex");
    // A HEX file left by an earlier run would satisfy the exists test below even if gpasm wrote
    // nothing this time.
    fs::remove(hexPath);
    ToolRun run = runTool({"gpasm", "-p", part, "-o", hexPath.string(), name + ".asm"}, folder, kToolLimit);
    if (run.exitStatus != 0 || !fs::exists(hexPath))
        throw ToolError("gpasm could not assemble " + name + ".asm:\n" + run.output);
    return hexPath;
}

std::vector<DisassembledWord> disassembleWithGpdasm(const fs::path& hexPath, const std::string& part) {
    fs::path folder = hexPath.parent_path().empty() ? fs::current_path() : hexPath.parent_path();
    // For "prog.hex" the copy is "prog.gpdasm-input.hex" beside it, so the caller's file stays
    // untouched.
    fs::path cleanPath = folder / (hexPath.stem().string() + ".gpdasm-input.hex");
    writeTextFile(cleanPath, withoutCommentLines(readTextFile(hexPath)));
    ToolRun run = runTool({"gpdasm", "-p", part, cleanPath.string()}, folder, kToolLimit);
    // Removed before the status is tested, so the copy does not stay behind when the ToolError is
    // thrown.
    fs::remove(cleanPath);
    if (run.exitStatus != 0) throw ToolError("gpdasm failed on " + hexPath.string() + ":\n" + run.output);

    std::vector<DisassembledWord> words;
    std::istringstream in(run.output);
    std::string text;
    while (std::getline(in, text)) {
        // Lines of any other shape, such as headings or blank lines, give nullopt and are skipped.
        if (auto word = parseGpdasmLine(text)) words.push_back(*word);
    }
    return words;
}

std::map<uint32_t, std::string> gpdasmMnemonics(const std::filesystem::path& hexPath, const std::string& part) {
    std::map<uint32_t, std::string> mnemonics;
    for (const DisassembledWord& w : disassembleWithGpdasm(hexPath, part)) {
        // Without a blank, find gives npos and the whole text is taken ("RETURN"). A second word
        // has an empty text, so its address gets an empty mnemonic.
        std::string mnemonic = w.text.substr(0, w.text.find(' '));
        for (char& c : mnemonic) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        mnemonics[w.byteAddress] = mnemonic;
    }
    return mnemonics;
}

}  // namespace zul::testing
