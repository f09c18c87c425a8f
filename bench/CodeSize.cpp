// code_size: program words of the corpus programs and of the kernels (bench/kernels) per core and
// optimization level, each beyond the words of an empty program for the same part at the same level,
// and each image run in gpsim against the program's own expect lines; a program whose run misses
// them shows "bad", one that does not compile "fail". With SDCC's PIC ports at hand (--sdcc BINDIR)
// the kernels are also built by SDCC for the PIC18F452 and the 16F877A, sized the same way and
// checked in gpsim, and the ratios of the totals are printed.
//
//   code_size [--levels 0,9,16] [--jobs N] [--cores 18,14,12] [--sdcc BINDIR] [--no-corpus] [--no-kernels]
//
// Each kernel is built for the PIC18F452, the PIC16F877A and the PIC12F509 unless a "// cores 18 14"
// line names fewer cores. Words are the data words of the HEX image in program memory (the
// configuration words left out), so both compilers are counted alike.
#include "CompileRunner.h"
#include "CorpusProgram.h"
#include "Gpsim.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace zul::compiler::test;
namespace fs = std::filesystem;

namespace {

struct Core {
    std::string name;       // "18", "14", "12"
    std::string device;     // the #device part of the kernels
    std::string gpsimPart;  // gpsim's name of it
    std::string family;     // zulc's compiler option
    std::string sdccPort;   // SDCC's -m option (empty: none)
    std::string sdccPart;
};

const std::vector<Core>& cores() {
    static const std::vector<Core> all = {
        {"18", "PIC18F452", "p18f452", "+FH", "pic16", "18f452"},
        {"14", "PIC16F877A", "p16f877a", "+FM", "pic14", "16f877a"},
        {"12", "PIC12F509", "p12f509", "+FB", "", ""},
    };
    return all;
}

const Core* coreOfFamily(const std::string& family) {
    for (const Core& core : cores())
        if (core.family == family) return &core;
    return nullptr;
}

// Program words in a HEX image: PIC18 byte addresses below 0x200000; the other cores' words below
// their configuration word (0x2007 for the 14-bit core, the 12-bit parts' last word 0xFFF).
unsigned imageWords(const std::string& hexPath, const std::string& core) {
    const HexText hex = readHex(hexPath, false);
    const uint32_t end = core == "18" ? 0x200000u : core == "14" ? 2 * 0x2000u : 2 * 0xFFFu;
    std::map<uint32_t, bool> words;
    for (const auto& [address, byte] : hex.bytes)
        if (address < end) words[address / 2] = true;
    return static_cast<unsigned>(words.size());
}

std::string levelWord(unsigned level) {
    return level < 10 ? "+Y" + std::to_string(level) : "+Y=" + std::to_string(level);
}

struct Program {
    std::string name;
    const Core* core = nullptr;
    std::string text;  // the source as compiled (a kernel with its #device line in front)
    fs::path folder;   // where its includes are
    bool kernel = false;
};

// One build: the words beyond the empty program, or a word that says why there are none.
struct Outcome {
    std::optional<int> words;
    std::string failure;  // "fail": not compiled; "bad": gpsim disagrees with the expect lines
};

std::string outcomeText(const Outcome& outcome) {
    return outcome.words ? std::to_string(*outcome.words) : outcome.failure;
}

void copyIncludes(const fs::path& from, const TempFolder& folder) {
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().extension() == ".h")
            fs::copy_file(entry.path(), folder.path() / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// zulc's words for the source at the level, and the run checked when `program` is given.
Outcome buildWithZulc(const Program* program, const Core& core, const std::string& text, const fs::path& includes,
                      unsigned level) {
    TempFolder folder;
    if (!includes.empty()) copyIncludes(includes, folder);
    const std::string source = folder.write("p.c", text);
    const CorpusProgram lines = parseCorpusProgram(text);
    std::vector<std::string> options = lines.options;
    options.insert(options.begin(), levelWord(level));
    if (runZulc(source, options, folder.file("zulc.out"), core.family) != 0) return {std::nullopt, "fail"};
    Outcome outcome;
    outcome.words = static_cast<int>(imageWords(folder.file("p.hex"), core.name));
    if (program != nullptr) {
        try {
            const auto run =
                zul::testing::runCompiled(folder.file("p.hex"), lines.part, lines.cycles, simOptionsOf(lines));
            const auto unmet = unmetExpectations(lines.expectations, readSymbolAddresses(folder.file("p.sym")), run);
            if (!unmet.empty() || (lines.uart && run.uartText() != *lines.uart)) return {std::nullopt, "bad"};
        } catch (const std::exception&) {
            return {std::nullopt, "bad"};
        }
    }
    return outcome;
}

// The data addresses of gplink's map file ("_name  0x000060  data ..."), by the C name.
std::map<std::string, uint16_t> mapAddresses(const std::string& mapPath) {
    std::map<std::string, uint16_t> addresses;
    std::ifstream in(mapPath);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, address, location;
        if (!(words >> name >> address >> location) || location != "data" || address.rfind("0x", 0) != 0 ||
            name.size() < 2 || name[0] != '_')
            continue;
        addresses.emplace(name.substr(1), static_cast<uint16_t>(std::stoul(address, nullptr, 16)));
    }
    return addresses;
}

// SDCC's words for the source, and the run checked when `program` is given.
Outcome buildWithSdcc(const std::string& bin, const Program* program, const Core& core, const std::string& text,
                      const fs::path& includes) {
    TempFolder folder;
    if (!includes.empty()) copyIncludes(includes, folder);
    const std::string source = folder.write("p.c", text);
    std::string command = "cd " + shellQuote(folder.path().string()) + " && PATH=" + shellQuote(bin) +
                          ":\"$PATH\" sdcc -m" + core.sdccPort + " -p" + core.sdccPart + " --no-warn-non-free -Wl-m";
    if (core.name == "18")
        // crt0i: the default start-up (crt0iz) clears data memory up to 0xEFF, beyond the 18F452's RAM, and
        // gpsim stops at the first write there; the images start with gpsim's zeroed RAM either way.
        command += " --opt-code-size --fomit-frame-pointer --obanksel=9 --denable-peeps --optimize-cmp --optimize-df"
                   " --use-crt=crt0i.o";
    command += " p.c >sdcc.out 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(folder.file("p.hex"))) return {std::nullopt, "fail"};
    Outcome outcome;
    outcome.words = static_cast<int>(imageWords(folder.file("p.hex"), core.name));
    if (program != nullptr) {
        try {
            const CorpusProgram lines = parseCorpusProgram(program->text);
            const auto run = zul::testing::runHex(folder.file("p.hex"), core.gpsimPart, lines.cycles);
            if (!unmetExpectations(lines.expectations, mapAddresses(folder.file("p.map")), run).empty())
                return {std::nullopt, "bad"};
        } catch (const std::exception&) {
            return {std::nullopt, "bad"};
        }
    }
    return outcome;
}

const char* kEmpty = "void main()\n{\n    while (1) ;\n}\n";

std::vector<Program> kernels(const std::vector<std::string>& chosenCores) {
    std::vector<Program> list;
    const fs::path folder = fs::path(ZUL_SOURCE_DIR) / "bench/kernels";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".c") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string text = readFile(file.string());
        std::vector<std::string> named;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("// cores ", 0) == 0) {
                std::istringstream words(line.substr(9));
                for (std::string core; words >> core;) named.push_back(core);
            }
        for (const Core& core : cores()) {
            if (std::find(chosenCores.begin(), chosenCores.end(), core.name) == chosenCores.end()) continue;
            if (!named.empty() && std::find(named.begin(), named.end(), core.name) == named.end()) continue;
            list.push_back({file.stem().string(), &core, "#device " + core.device + "\n" + text, folder, true});
        }
    }
    return list;
}

std::vector<Program> corpus(const std::vector<std::string>& chosenCores) {
    std::vector<Program> list;
    // A program of a "// parts" line is one row a part, its name ending in "_PART".
    for (const CorpusRun& run : corpusRuns()) {
        const std::string text = corpusRunText(run);
        const Core* core = coreOfFamily(compilerFamilyOfPart(partOfProgramText(text)));
        if (core == nullptr || std::find(chosenCores.begin(), chosenCores.end(), core->name) == chosenCores.end())
            continue;
        list.push_back({corpusRunName(run), core, text, run.path.parent_path(), false});
    }
    return list;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> levels = {0, 5, 9, 10, 15, 16};
    std::vector<std::string> chosenCores = {"18", "14", "12"};
    unsigned jobs = 4;
    std::string sdcc;
    bool withCorpus = true, withKernels = true;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-corpus")
            withCorpus = false;
        else if (option == "--no-kernels")
            withKernels = false;
        else if (option == "--levels" && hasValue) {
            levels.clear();
            for (const std::string& level : splitCommas(argv[++i]))
                levels.push_back(static_cast<unsigned>(std::stoul(level)));
        } else if (option == "--cores" && hasValue)
            chosenCores = splitCommas(argv[++i]);
        else if (option == "--jobs" && hasValue)
            jobs = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (option == "--sdcc" && hasValue)
            sdcc = argv[++i];
        else {
            std::cerr
                << "usage: code_size [--levels 0,9,16] [--jobs N] [--cores 18,14,12] [--sdcc BINDIR] [--no-corpus] [--no-kernels]\n";
            return 2;
        }
    }
    if (!sdcc.empty() && !fs::exists(fs::path(sdcc) / "sdcc")) {
        std::cerr << "code_size: no sdcc in " << sdcc << "\n";
        return 2;
    }

    std::vector<Program> programs;
    if (withKernels) programs = kernels(chosenCores);
    if (withCorpus)
        for (Program& program : corpus(chosenCores)) programs.push_back(std::move(program));

    // The empty program's words per core and level (zulc) and per core (SDCC).
    std::map<std::pair<std::string, unsigned>, int> emptyWords;
    std::map<std::string, int> sdccEmptyWords;
    for (const Core& core : cores()) {
        if (std::find(chosenCores.begin(), chosenCores.end(), core.name) == chosenCores.end()) continue;
        for (unsigned level : levels) {
            const Outcome empty = buildWithZulc(nullptr, core, "#device " + core.device + "\n" + kEmpty, {}, level);
            if (!empty.words) {
                std::cerr << "code_size: the empty program does not compile for " << core.device << "\n";
                return 1;
            }
            emptyWords[{core.name, level}] = *empty.words;
        }
        if (!sdcc.empty() && !core.sdccPort.empty()) {
            const Outcome empty =
                buildWithSdcc(sdcc, nullptr, core, std::string("#include \"kernel_types.h\"\n") + kEmpty,
                              fs::path(ZUL_SOURCE_DIR) / "bench/kernels");
            if (empty.words) sdccEmptyWords[core.name] = *empty.words;
        }
    }

    // Every build, in parallel: the program's index, then its column (a level, or the SDCC column).
    const unsigned sdccColumn = 1000;
    std::vector<std::pair<size_t, unsigned>> builds;
    for (size_t p = 0; p < programs.size(); ++p) {
        for (unsigned level : levels) builds.emplace_back(p, level);
        if (programs[p].kernel && sdccEmptyWords.count(programs[p].core->name)) builds.emplace_back(p, sdccColumn);
    }
    std::map<std::pair<size_t, unsigned>, Outcome> outcomes;
    std::mutex lock;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t b; (b = next++) < builds.size();) {
            const auto [p, column] = builds[b];
            const Program& program = programs[p];
            const std::string text = program.text;
            Outcome outcome;
            if (column == sdccColumn) {
                // SDCC's start-up knows no #device line: the kernel's own text.
                outcome =
                    buildWithSdcc(sdcc, &program, *program.core, text.substr(text.find('\n') + 1), program.folder);
                if (outcome.words) *outcome.words -= sdccEmptyWords[program.core->name];
            } else {
                outcome = buildWithZulc(&program, *program.core, text, program.folder, column);
                if (outcome.words) *outcome.words -= emptyWords[{program.core->name, column}];
            }
            std::lock_guard<std::mutex> guard(lock);
            outcomes[builds[b]] = outcome;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::max(1u, jobs); ++j) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();

    // The table: kernels first, then the corpus, each with totals per core.
    int status = 0;
    for (const bool kernelPart : {true, false}) {
        for (const Core& core : cores()) {
            std::vector<size_t> rows;
            for (size_t p = 0; p < programs.size(); ++p)
                if (programs[p].kernel == kernelPart && programs[p].core == &core) rows.push_back(p);
            if (rows.empty()) continue;
            const bool sdccShown = kernelPart && sdccEmptyWords.count(core.name) != 0;
            std::printf("%s, core %s-bit (%s), words beyond an empty program\n", kernelPart ? "kernels" : "corpus",
                        core.name == "18" ? "16" : core.name.c_str(), core.device.c_str());
            std::printf("%-48s", "program");
            for (unsigned level : levels) std::printf("%8s", ("O" + std::to_string(level)).c_str());
            if (kernelPart) std::printf("%8s", "SDCC");
            std::printf("\n");
            std::map<unsigned, long> total;
            long sdccTotal = 0;
            std::map<unsigned, long> totalWhereSdcc;
            for (size_t p : rows) {
                std::printf("%-48s", programs[p].name.c_str());
                const auto sdccIt = outcomes.find({p, sdccColumn});
                const bool sdccGood = sdccIt != outcomes.end() && sdccIt->second.words;
                for (unsigned level : levels) {
                    const Outcome& outcome = outcomes[{p, level}];
                    std::printf("%8s", outcomeText(outcome).c_str());
                    if (outcome.words) {
                        total[level] += *outcome.words;
                        if (sdccGood) totalWhereSdcc[level] += *outcome.words;
                    } else {
                        status = 1;
                    }
                }
                if (kernelPart) std::printf("%8s", sdccIt == outcomes.end() ? "" : outcomeText(sdccIt->second).c_str());
                if (sdccGood) sdccTotal += *sdccIt->second.words;
                std::printf("\n");
            }
            std::printf("%-48s", "total");
            for (unsigned level : levels) std::printf("%8ld", total[level]);
            if (sdccShown) std::printf("%8ld", sdccTotal);
            std::printf("\n");
            if (sdccShown && sdccTotal > 0) {
                std::printf("%-48s", "x SDCC (programs SDCC built right)");
                for (unsigned level : levels)
                    std::printf("%8.2f", static_cast<double>(totalWhereSdcc[level]) / static_cast<double>(sdccTotal));
                std::printf("\n");
            }
            std::printf("\n");
        }
    }
    return status;
}
