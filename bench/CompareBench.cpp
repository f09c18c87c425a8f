// File-compare benchmark: two 50,000-line compiler listings of one program, the second edited
// here and there and built at other addresses.
//
// In: nothing (the listings are generated into a temporary folder). Out: the time of CompareFiles
// for plain text, with ignore case, and in listing mode with ROM and RAM addresses neutralised (best
// of three runs, wall clock and processor time; the goal is under 300 ms each), and the numbers of
// deleted and inserted lines each found. With ZUL_BENCH_KEEP set the listings and the outputs stay
// in the temporary folder (the output of each mode as compare-<mode>.$$$), so that the outputs of
// two builds can be compared.
#include "FileCompare.h"

#include <algorithm>
#include <chrono>
#include <ctime>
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
            std::snprintf(line, sizeof line, "%04X:  %s  %02X%s\n", address & 0xFFFF, m, operand,
                          kind == 2 || kind == 3 ? ",W" : "");
            ++address;
        }
        text += line;
    }
    return text;
}

// The best of three runs, in wall-clock and processor time (the processor time is what counts on a
// busy machine), against the goal of 300 ms.
void run(const char* what, const std::string& one, const std::string& two, const std::string& output,
         const CompareOptions& options) {
    double bestWall = 1e30, bestCpu = 1e30;
    CompareResult result;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        result = CompareFiles(one, two, output, options);
        bestCpu = std::min(bestCpu, 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        bestWall = std::min(bestWall, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-34s %8.1f ms %8.1f ms cpu  %6zu deleted %6zu inserted  %s%s\n", what, bestWall, bestCpu,
                result.deleted, result.inserted, bestCpu < 300.0 ? "under 300 ms" : "OVER 300 ms",
                result.error.empty() ? "" : ("   " + result.error).c_str());
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zul-compare-bench";
    std::filesystem::create_directories(folder);
    const std::string one = (folder / "one.lst").string(), two = (folder / "two.lst").string();
    std::ofstream(one) << listing(50000, 0, 0, 7);
    std::ofstream(two) << listing(50000, 0x40, 400, 7);
    std::printf("two listings of 50,000 lines, the second moved by 0x40 and edited\n");
    run("text", one, two, (folder / "compare-text.$$$").string(), {});
    run("text, ignore case", one, two, (folder / "compare-case.$$$").string(), {.ignoreCase = true});
    run("listing, ROM and RAM addresses", one, two, (folder / "compare-listing.$$$").string(),
        {.ramAddresses = true, .romAddresses = true});
    if (!std::getenv("ZUL_BENCH_KEEP")) std::filesystem::remove_all(folder);
    return 0;
}
