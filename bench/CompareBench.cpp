// File-compare benchmark: two 50,000-line compiler listings of one program, the second edited
// here and there and built at other addresses.
//
// In: nothing (the listings are generated into a temporary folder). Out: the time of CompareFiles
// for plain text, with ignore case, and in listing mode with ROM and RAM addresses neutralised, and
// the numbers of deleted and inserted lines each found.
#include "FileCompare.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace zul;
using Clock = std::chrono::steady_clock;

namespace {

// A listing in the compiler's form: source lines between runs of "address:  instruction" lines.
// `shift` moves every address; `edits` changes roughly one line in that many.
std::string listing(int lineCount, unsigned shift, int edits, unsigned seed) {
    static const char* const mnemonics[] = {"MOVLW", "MOVWF", "MOVF ", "ADDWF", "BCF  ", "BSF  ", "CALL ", "GOTO "};
    std::mt19937 random(seed);
    std::mt19937 edit(seed + 1);
    std::string text = "ZUL QOE C Compiler, Version 5.001, benchmark\n\n               Filename: bench.lst\n\n";
    unsigned address = shift;
    char line[96];
    for (int i = 0; i < lineCount; ++i) {
        const unsigned kind = random() % 8;
        const unsigned operand = random() % 0x80;
        if (edits > 0 && edit() % unsigned(edits) == 0) {
            std::snprintf(line, sizeof line, ".................... x%u = %u;  // changed\n", unsigned(i), operand);
        } else if (kind == 0) {
            std::snprintf(line, sizeof line, ".................... counter%u += %u;\n", unsigned(i % 97), operand);
        } else {
            const char* m = mnemonics[kind];
            std::snprintf(line, sizeof line, "%04X:  %s  %02X%s\n", address & 0xFFFF, m, operand, kind == 2 || kind == 3 ? ",W" : "");
            ++address;
        }
        text += line;
    }
    return text;
}

void run(const char* what, const std::string& one, const std::string& two, const std::string& output,
         const CompareOptions& options) {
    const auto start = Clock::now();
    const CompareResult result = CompareFiles(one, two, output, options);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-34s %8.1f ms   %6zu deleted %6zu inserted%s\n", what, ms, result.deleted, result.inserted,
                result.error.empty() ? "" : ("   " + result.error).c_str());
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zul-compare-bench";
    std::filesystem::create_directories(folder);
    const std::string one = (folder / "one.lst").string(), two = (folder / "two.lst").string();
    const std::string output = (folder / "compare.$$$").string();
    std::ofstream(one) << listing(50000, 0, 0, 7);
    std::ofstream(two) << listing(50000, 0x40, 400, 7);
    std::printf("two listings of 50,000 lines, the second moved by 0x40 and edited\n");
    run("text", one, two, output, {});
    run("text, ignore case", one, two, output, {.ignoreCase = true});
    run("listing, ROM and RAM addresses", one, two, output, {.ramAddresses = true, .romAddresses = true});
    if (!std::getenv("ZUL_BENCH_KEEP")) std::filesystem::remove_all(folder);
    return 0;
}
