// Builds and runs one random program on the host and on the simulated part and compares them.
#include "RandomProgramCheck.h"

#include "CompileRunner.h"
#include "CorpusProgram.h"
#include "Gpsim.h"
#include "GpsimAddwfFault.h"
#include "HexFile.h"
#include "RandomProgram.h"
#include "ToolRun.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace zul::compiler::test {

namespace {

using zul::testing::runTool;
using zul::testing::ToolError;

// Bounds a simulated program that never writes done; runLevel reports such a run as DidNotFinish.
constexpr uint64_t kCycleLimit = 10000000;  // below the watchdog's first reset
// The simulation stops when this value is written to the address the symbol file gives done.
constexpr uint8_t kDoneValue = 0xA5;

// When no line holds "Error", the first 200 characters stand in, so a refusal still shows some of
// the compiler's text.
std::string firstErrorLine(const std::string& errText) {
    std::istringstream in(errText);
    for (std::string line; std::getline(in, line);)
        if (line.find("Error") != std::string::npos) return line;
    return errText.substr(0, 200);
}

// Compiles rp.c at one level, then simulates the resulting rp.hex and compares memory with the
// host's expectations. Each failing step returns at once with its own Outcome, so Agree is what
// remains after them. The levels share the folder and the names rp.err, rp.sym and rp.hex, so two
// calls on one folder must not overlap.
LevelOutcome runLevel(const TempFolder& folder, unsigned level, const std::vector<Expectation>& expectations,
                      const zul::testing::RandomProgramTarget& target) {
    LevelOutcome outcome{level, Outcome::Agree, {}};
    // One-digit levels are written without an equals sign: level 9 gives "+Y9", level 10 gives
    // "+Y=10".
    const std::string levelWord = level < 10 ? "+Y" + std::to_string(level) : "+Y=" + std::to_string(level);
    zul::testing::ToolRun compile;
    try {
        compile = runTool({stageDirectory() + "zulc/zulc", target.compilerFamily, "-D", levelWord, "rp.c"},
                          folder.path(), std::chrono::seconds(120));
    } catch (const ToolError& e) {
        return {level, Outcome::CompilerFailed, e.what()};
    }
    if (compile.exitStatus != 0) {
        const std::string err = readFile(folder.file("rp.err"));
        // Only exit status 1 together with a non-empty rp.err counts as the compiler's own
        // diagnosis. Another non-zero status, or an empty error file, is reported as a failure of
        // the compiler with its raw output.
        if (compile.exitStatus != 1 || err.empty())
            return {level, Outcome::CompilerFailed,
                    "zulc exit status " + std::to_string(compile.exitStatus) + "\n" + compile.output};
        const bool internal = err.find("Internal Error") != std::string::npos;
        return {level, internal ? Outcome::InternalError : Outcome::Refused, firstErrorLine(err)};
    }
    const std::map<std::string, uint16_t> addresses = readSymbolAddresses(folder.file("rp.sym"));
    const auto done = addresses.find("done");
    if (done == addresses.end()) return {level, Outcome::CompilerFailed, "no address of done in the symbol file"};
    zul::testing::SimOptions options;
    options.captureUart = false;
    options.stopRegister = done->second;
    options.stopValue = kDoneValue;
    try {
        const zul::testing::SimResult run =
            zul::testing::runHex(folder.file("rp.hex"), target.gpsimPart, kCycleLimit, options);
        // Without the write to done the program may have been cut off halfway, so its variables
        // are not compared.
        if (!run.stoppedOnWrite())
            return {level, Outcome::DidNotFinish, "done not written within " + std::to_string(kCycleLimit) + " cycles"};
        std::string unmet;
        for (const std::string& line : unmetExpectations(expectations, addresses, run)) unmet += line + "\n";
        if (!unmet.empty()) {
            // The image is searched for the fault only after a mismatch, and only for family +FH.
            // An image that contains the pattern but gives the expected values still counts as
            // Agree.
            if (target.compilerFamily == "+FH" &&
                zul::testing::hasGpsimAddwfFault(zul::testing::readHex(folder.file("rp.hex"))))
                return {level, Outcome::SimulatorFault,
                        "the image has an ADDWF on an indirect register that gpsim runs wrong:\n" + unmet};
            return {level, Outcome::WrongResult, unmet};
        }
    } catch (const std::exception& e) {
        return {level, Outcome::DidNotFinish, e.what()};
    }
    return outcome;
}

// The line of an error 50 ("Expression too complex") in a refusal's first error line, or 0.
unsigned expressionTooComplexLine(const LevelOutcome& outcome) {
    if (outcome.kind != Outcome::Refused || outcome.detail.find("Error[50]") == std::string::npos) return 0;
    // The line number is the word just before the last " : ". In "Error[50] x 12 : y" the search
    // back from there stops at the space before 12, and the text between is "12". With no " : "
    // the second search starts at 0 and its result is discarded by the next test.
    const size_t colon = outcome.detail.rfind(" : ");
    const size_t space = outcome.detail.rfind(' ', colon == std::string::npos ? 0 : colon - 1);
    if (colon == std::string::npos || space == std::string::npos) return 0;
    try {
        return static_cast<unsigned>(std::stoul(outcome.detail.substr(space + 1, colon - space - 1)));
    } catch (const std::exception&) {
        // A word that is not a number means no line is known, and 0 tells the caller to leave the
        // source alone.
        return 0;
    }
}

// The source with its line n (an expression statement) made an empty statement; empty when line n
// is no expression statement (a condition, a return, a declaration keeps its line).
std::string withoutStatement(const std::string& source, unsigned n) {
    std::vector<std::string> lines;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (n == 0 || n > lines.size()) return {};
    std::string& line = lines[n - 1];
    const size_t start = line.find_first_not_of(' ');
    // The first test also catches an empty line, which must happen before back() is called. A line
    // already emptied ends in its comment rather than in a semicolon, so it is not taken a second
    // time.
    if (start == std::string::npos || line.back() != ';') return {};
    for (const char* keyword : {"return", "if", "while", "for", "switch", "do", "case", "break", "continue", "unsigned",
                                "signed", "int", "struct", "static", "const"})
        if (line.compare(start, std::strlen(keyword), keyword) == 0 &&
            !std::isalnum(static_cast<unsigned char>(line[start + std::strlen(keyword)])))
            return {};
    // The line is replaced, not removed, so the line numbers in later errors and in the report
    // still fit the source.
    line = line.substr(0, start) + ";  // left out: over the 32-byte temporary limit";
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Agree:
        return "agrees";
    case Outcome::WrongResult:
        return "wrong result";
    case Outcome::InternalError:
        return "internal error";
    case Outcome::Refused:
        return "refused";
    case Outcome::CompilerFailed:
        return "compiler failed";
    case Outcome::DidNotFinish:
        return "did not finish";
    case Outcome::HostFailed:
        return "host build failed";
    case Outcome::SimulatorFault:
        return "simulator fault";
    }
    return "?";
}

// A simulator fault is not held against the compiler. With no outcomes at all the result is true.
bool RandomProgramCheck::agrees() const {
    for (const LevelOutcome& o : outcomes)
        if (o.kind != Outcome::Agree && o.kind != Outcome::SimulatorFault) return false;
    return true;
}

std::string RandomProgramCheck::report() const {
    std::ostringstream out;
    out << "// Random program of seed " << seed << " (testsupport/oracles/RandomProgram.cpp).\n";
    for (unsigned line : overTemporaryLimit)
        out << "// line " << line << " left out: its expression needs more than 32 bytes of temporaries\n";
    std::string levels;
    for (const LevelOutcome& o : outcomes) {
        out << "// level " << o.level << ": " << outcomeName(o.kind) << "\n";
        // A detail may span several lines, so each gets its own comment sign and none of it runs
        // into the program text below.
        std::istringstream detail(o.detail);
        for (std::string line; std::getline(detail, line);) out << "//    " << line << "\n";
        levels += " " + std::to_string(o.level);
    }
    out << "// levels" << levels << "\n" << expectations << source;
    return out.str();
}

zul::testing::RandomProgramTarget randomProgramTargetOf(const std::string& part) {
    zul::testing::RandomProgramTarget target;
    if (part == "16F877A" || part == "16F877A*=16" || part == "16F628A") {
        // The 16F628A: two pages of code and RAM in three banks, the third of 48 bytes. The 16F877A
        // with *=16 has 2-byte pointers that reach all four banks.
        const bool f628a = part == "16F628A";
        target.device = f628a ? "PIC16F628A" : part == "16F877A*=16" ? "PIC16F877A *=16" : "PIC16F877A";
        target.compilerMacro = "__QOE__";
        target.compilerFamily = "+FM";
        target.gpsimPart = f628a ? "p16f628a" : "p16f877a";
        target.largeArrays = false;  // an array lies within one bank
    } else if (part == "12F509" || part == "16F505") {
        // The 16F505: the 12-bit part with the most RAM (72 bytes) that gpsim models.
        const bool f505 = part == "16F505";
        target.device = f505 ? "PIC16F505 *=8" : "PIC12F509 *=8";
        target.fuses = f505 ? "INTRC_IO,NOWDT,NOMCLR" : "INTRC,NOWDT,NOMCLR";
        target.compilerMacro = "__QOA__";
        target.compilerFamily = "+FB";
        target.gpsimPart = f505 ? "p16f505" : "p12f509";
        target.smallRam = true;
        target.largeArrays = false;
    } else if (!part.empty() && part != "18F452") {
        // An unknown part throws instead of falling back to the default target, which serves only
        // an empty name and "18F452".
        throw std::invalid_argument("no random-program target for part " + part);
    }
    return target;
}

// Generates the program, checks it, and repeats with one statement fewer while a level refuses it
// as too complex. Every round reruns the host too, since leaving out a statement can change the
// expected values. At most four statements go, so there are at most five rounds; a refusal after
// that stays in the returned check.
RandomProgramCheck checkRandomProgram(uint64_t seed, const std::vector<unsigned>& levels,
                                      const zul::testing::RandomProgramTarget& target,
                                      const zul::testing::RandomProgramShapes& shapes) {
    std::string source = zul::testing::generateRandomProgram(seed, target, shapes);
    std::vector<unsigned> leftOut;
    for (;;) {
        RandomProgramCheck check = checkProgramSource(source, levels, target);
        check.seed = seed;
        check.overTemporaryLimit = leftOut;
        // A statement over the dialect's limit on temporaries is left out and the rest run again.
        std::string shorter;
        for (const LevelOutcome& o : check.outcomes) {
            const unsigned line = expressionTooComplexLine(o);
            // The assignment comes last, so shorter is filled only when a statement was really
            // emptied. If this outcome's line cannot be left out, the next level's outcome is
            // tried; if none can, shorter stays empty and the loop ends.
            if (line != 0 && leftOut.size() < 4 && !(shorter = withoutStatement(source, line)).empty()) {
                leftOut.push_back(line);
                break;
            }
        }
        if (shorter.empty()) return check;
        source = shorter;
    }
}

// The host's output supplies the expected values, so the program is built and run there before any
// level is tried. A host failure is recorded once for each level, and nothing is simulated.
RandomProgramCheck checkProgramSource(const std::string& source, const std::vector<unsigned>& levels,
                                      const zul::testing::RandomProgramTarget& target) {
    RandomProgramCheck check;
    check.source = source;
    TempFolder folder;
    folder.write("rp.c", check.source);
    auto hostFailure = [&](const std::string& what) {
        for (unsigned level : levels) check.outcomes.push_back({level, Outcome::HostFailed, what});
        return check;
    };
    try {
        // With -fwrapv signed overflow wraps instead of being undefined. Other undefined behaviour
        // the sanitizer detects ends the host run, so its values are not used as expectations.
        const zul::testing::ToolRun build = runTool({"cc", "-std=gnu99", "-w", "-O1", "-fwrapv", "-fsanitize=undefined",
                                                     "-fno-sanitize-recover=all", "-o", "host", "rp.c"},
                                                    folder.path(), std::chrono::seconds(60));
        if (build.exitStatus != 0) return hostFailure("cc: " + build.output);
        const zul::testing::ToolRun run = runTool({folder.file("host")}, folder.path(), std::chrono::seconds(20));
        check.expectations = run.output;
    } catch (const ToolError& e) {
        return hostFailure(e.what());
    }
    CorpusProgram expected;
    try {
        expected = parseCorpusProgram(check.expectations);
    } catch (const std::exception& e) {
        return hostFailure(e.what());
    }
    // The exit status of the host run is not consulted: a complete run is recognised by done being
    // its last expectation. "runtime error" is the wording of the sanitizer's messages.
    if (expected.expectations.empty() || expected.expectations.back().name != "done" ||
        check.expectations.find("runtime error") != std::string::npos)
        return hostFailure("the host run did not end: " + check.expectations);
    for (unsigned level : levels) check.outcomes.push_back(runLevel(folder, level, expected.expectations, target));
    return check;
}

}  // namespace zul::compiler::test
