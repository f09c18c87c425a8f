// random_programs: runs many random programs (RandomProgramCheck) in parallel and saves every one
// that disagrees with the host, with its seed and outcomes, as DIR/seed-N.c (a program that meets
// only gpsim's known ADDWF fault, GpsimAddwfFault.h, is saved and listed too, but does not count as
// disagreeing).
//
//   random_programs [--first N] [--count N] [--levels 0,9,10] [--jobs N] [--save DIR] [--part 16F877A|16F877A*=16|16F628A|12F509|16F505]
//                   [--shapes optimizer|plain|wide]
//   random_programs --check FILE [--levels 0,9,10] [--part 16F877A]
//
// --part 16F877A builds the programs with the 14-bit compiler for a 16F877A (16F877A*=16 the same
// with 2-byte pointers, 16F628A for a 16F628A), --part 12F509 with the 12-bit compiler for a 12F509 (programs sized to its RAM),
// --part 16F505 for a 16F505 (default: PIC18F452). --shapes optimizer adds the shapes the size
// optimizer works on; --shapes wide leaves out the rich shapes (RandomProgramShapes::rich: pointer
// walks, bit fields, const tables, unions, goto ...), --shapes plain the wide ones too, each giving
// the programs of an earlier generator seed for seed.
// Prints one line per disagreeing seed, the seeds whose program ran with a statement left out
// over the 32-byte temporary limit, and a table of outcomes per level; exits 1 when any seed
// disagrees. --check runs one program of the generator's form (a saved one, cut down by hand) and
// prints its report; it exits 1 when the program disagrees.
#include "RandomProgramCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zul::compiler::test;

int main(int argc, char** argv) {
    uint64_t first = 1, count = 1000;
    std::vector<unsigned> levels = {0, 9, 10};
    unsigned jobs = 6;
    std::string save = "random-disagreements";
    std::string checkFile;
    zul::testing::RandomProgramShapes shapes;
    std::string part;
    constexpr const char* kUsage =
        "usage: random_programs [--first N] [--count N] [--levels 0,9,10] [--jobs N] [--save DIR]\n"
        "                       [--part 16F877A|16F877A*=16|16F628A|12F509|16F505] [--shapes optimizer|plain|wide]\n"
        "       random_programs --check FILE [--levels 0,9,10] [--part PART]\n";
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "option %s needs a value\n%s", option.c_str(), kUsage);
            return 2;
        }
        const std::string value = argv[i + 1];
        try {
            if (option == "--first")
                first = std::stoull(value);
            else if (option == "--count")
                count = std::stoull(value);
            else if (option == "--jobs")
                jobs = static_cast<unsigned>(std::stoul(value));
            else if (option == "--save")
                save = value;
            else if (option == "--check")
                checkFile = value;
            else if (option == "--part")
                part = value;
            else if (option == "--shapes" && value == "optimizer")
                shapes.optimizer = true;
            else if (option == "--shapes" && value == "plain")
                shapes.wide = shapes.rich = false;
            else if (option == "--shapes" && value == "wide")
                shapes.rich = false;
            else if (option == "--levels") {
                levels.clear();
                std::istringstream words(value);
                for (std::string level; std::getline(words, level, ',');)
                    levels.push_back(static_cast<unsigned>(std::stoul(level)));
            } else {
                std::fprintf(stderr, "unknown option %s %s\n%s", option.c_str(), value.c_str(), kUsage);
                return 2;
            }
        } catch (const std::logic_error&) {  // std::stoul and friends: not a number, or out of range
            std::fprintf(stderr, "option %s: not a number: %s\n", option.c_str(), value.c_str());
            return 2;
        }
    }
    zul::testing::RandomProgramTarget target;
    try {
        target = randomProgramTargetOf(part);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (!checkFile.empty()) {
        std::ifstream in(checkFile);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", checkFile.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const RandomProgramCheck check = checkProgramSource(text.str(), levels, target);
        std::fputs(check.report().c_str(), stdout);
        return check.agrees() ? 0 : 1;
    }
    std::filesystem::create_directories(save);
    std::atomic<uint64_t> next{first};
    std::mutex lock;
    std::map<unsigned, std::map<Outcome, unsigned>> table;
    unsigned disagreeing = 0;
    std::vector<uint64_t> trimmed;  // seeds with a statement left out over the temporary limit
    auto worker = [&] {
        for (uint64_t seed; (seed = next++) < first + count;) {
            const RandomProgramCheck check = checkRandomProgram(seed, levels, target, shapes);
            std::lock_guard<std::mutex> hold(lock);
            if (!check.overTemporaryLimit.empty()) trimmed.push_back(seed);
            std::string summary;
            for (const LevelOutcome& o : check.outcomes) {
                ++table[o.level][o.kind];
                if (o.kind != Outcome::Agree) summary += " " + std::to_string(o.level) + ":" + outcomeName(o.kind);
            }
            if (!summary.empty()) {
                disagreeing += check.agrees() ? 0 : 1;
                const std::string file = save + "/seed-" + std::to_string(seed) + ".c";
                std::ofstream(file) << check.report();
                std::printf("seed %llu:%s -> %s\n", static_cast<unsigned long long>(seed), summary.c_str(),
                            file.c_str());
                std::fflush(stdout);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    std::printf("%llu programs from seed %llu; %u disagree\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(first), disagreeing);
    if (!trimmed.empty()) {
        std::sort(trimmed.begin(), trimmed.end());
        std::printf("%zu programs ran with a statement left out over the 32-byte temporary limit:", trimmed.size());
        for (uint64_t seed : trimmed) std::printf(" %llu", static_cast<unsigned long long>(seed));
        std::printf("\n");
    }
    for (const auto& [level, outcomes] : table) {
        std::printf("level %2u:", level);
        for (const auto& [kind, n] : outcomes) std::printf("  %s %u", outcomeName(kind), n);
        std::printf("\n");
    }
    return disagreeing == 0 ? 0 : 1;
}
