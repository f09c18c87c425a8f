// The lines of a corpus program and the compare of a run with its expectations.
#include "CorpusProgram.h"

#include "CompileRunner.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Base 0 lets the word be decimal, 0x hex or octal with a leading 0. The mask cuts a negative
// number to the width being compared: -1 gives 0xFF for one byte and 0xFFFF for two. From four
// bytes up the mask is fixed, which also keeps the shift below 64 bits.
uint32_t parseValue(const std::string& word, unsigned bytes) {
    const int64_t value = std::stoll(word, nullptr, 0);
    const uint64_t mask = bytes >= 4 ? 0xFFFFFFFFull : (1ull << (8 * bytes)) - 1;
    return static_cast<uint32_t>(static_cast<uint64_t>(value) & mask);
}

// Reads NAME+OFFSET:BYTES VALUE, where offset and width may be left out. "total+2:2 -1" gives the
// name total, offset 2, two bytes and the value 0xFFFF. The width is cut off first, so the offset
// text ends where the colon was.
Expectation parseExpectation(std::istringstream& words, const std::string& line) {
    Expectation e;
    e.line = line;
    std::string target, value;
    words >> target >> value;
    if (target.empty() || value.empty()) throw std::runtime_error("malformed expect line: " + line);
    const size_t colon = target.find(':');
    if (colon != std::string::npos) {
        e.bytes = static_cast<unsigned>(std::stoul(target.substr(colon + 1)));
        target.resize(colon);
    }
    const size_t plus = target.find('+');
    if (plus != std::string::npos) {
        e.offset = static_cast<unsigned>(std::stoul(target.substr(plus + 1), nullptr, 0));
        target.resize(plus);
    }
    e.name = target;
    // The value is parsed last because its mask depends on the width found above.
    e.value = parseValue(value, e.bytes);
    return e;
}

CorpusProgram parseProgramLines(std::istream& in) {
    CorpusProgram program;
    std::string partOverride;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::string name = partOfSourceLine(line); !name.empty()) {
            std::string lower;
            for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.rfind("pic", 0) == 0) lower = lower.substr(3);
            // A "// gpsim" part wins wherever it stands: after it this line no longer sets the
            // part, and before it the keyword overwrites what was set here. The compiler family
            // still follows the source line. "PIC18F452" becomes "p18f452".
            if (partOverride.empty()) program.part = "p" + lower;
            program.compilerFamily = compilerFamilyOfPart(lower);
            continue;
        }
        if (line.rfind("// ", 0) != 0) continue;
        std::istringstream words(line.substr(3));
        std::string keyword;
        words >> keyword;
        if (keyword == "expect") {
            program.expectations.push_back(parseExpectation(words, line));
        } else if (keyword == "levels") {
            // One character is appended directly ("5" gives "+Y5"); a longer word needs the equals
            // sign ("10" gives "+Y=10").
            for (std::string level; words >> level;)
                program.levels.push_back(level.size() == 1 ? "+Y" + level : "+Y=" + level);
        } else if (keyword == "cycles") {
            words >> program.cycles;
        } else if (keyword == "options") {
            for (std::string option; words >> option;) program.options.push_back(option);
        } else if (keyword == "gpsim") {
            words >> partOverride;
            program.part = partOverride;
        } else if (keyword == "uart") {
            // Cut from the raw line, not from the word stream, so that spaces inside the text
            // survive; the 5 covers the keyword and the one separator after it.
            program.uart = unescape(line.substr(line.find("uart") + 5));
        } else if (keyword == "stimulus") {
            zul::testing::PinStimulus stimulus;
            words >> stimulus.pin;
            uint64_t cycle = 0;
            int level = 0;
            while (words >> cycle >> level) stimulus.levels.emplace_back(cycle, level != 0);
            // The loop above ends at the first failed read. A word that is not a number, such as
            // "x", stops it before the end of the line, so eof() is what tells that case from a
            // list that simply ran out.
            if (stimulus.pin.empty() || stimulus.levels.empty() || !words.eof())
                throw std::runtime_error("malformed stimulus line: " + line);
            program.stimuli.push_back(stimulus);
        } else if (keyword == "voltage") {
            zul::testing::PinVoltage voltage;
            if (!(words >> voltage.pin >> voltage.volts) || !(words >> std::ws).eof())
                throw std::runtime_error("malformed voltage line: " + line);
            program.voltages.push_back(voltage);
        } else if (keyword == "join") {
            std::vector<std::string> pins;
            for (std::string pin; words >> pin;) pins.push_back(pin);
            if (pins.size() < 2) throw std::runtime_error("malformed join line: " + line);
            program.joins.push_back(pins);
        }
    }
    // Without a levels line the list still holds one entry, so a loop over it runs once.
    if (program.levels.empty()) program.levels.push_back("");
    return program;
}

}  // namespace

CorpusProgram parseCorpusProgram(const std::string& text) {
    std::istringstream in(text);
    return parseProgramLines(in);
}

CorpusProgram readCorpusProgram(const fs::path& path) { return readCorpusProgram(CorpusRun{path, ""}); }

// Parses the text after the run's part has been put in, so the part and compiler family match what
// is compiled, not what the file on disk names.
CorpusProgram readCorpusProgram(const CorpusRun& run) {
    const std::string text = corpusRunText(run);
    CorpusProgram program = parseCorpusProgram(text);
    program.path = run.path;
    program.text = text;
    return program;
}

std::vector<std::string> unmetExpectations(const std::vector<Expectation>& expectations,
                                           const std::map<std::string, uint16_t>& addresses,
                                           const zul::testing::SimResult& run) {
    std::vector<std::string> unmet;
    for (const Expectation& e : expectations) {
        // Tested before the symbol lookup, because this name stands for a memory and needs no
        // entry in the symbol file; the offset is then the EEPROM address itself.
        if (e.name == kEepromExpectation) {
            const uint32_t value = run.eepromValue(static_cast<uint16_t>(e.offset), e.bytes);
            if (value != e.value) {
                char got[16];
                std::snprintf(got, sizeof got, "0x%X", value);
                unmet.push_back(e.line + ": got " + got);
            }
            continue;
        }
        const auto found = addresses.find(e.name);
        if (found == addresses.end()) {
            unmet.push_back(e.line + ": " + e.name + " is not in the symbol file");
            continue;
        }
        // The offset counts bytes from the variable's first address: with total at 0x20,
        // "total+2:2" asks for two bytes at 0x22.
        const uint32_t value = run.ramValue(static_cast<uint16_t>(found->second + e.offset), e.bytes);
        if (value != e.value) {
            char got[16];
            std::snprintf(got, sizeof got, "0x%X", value);
            unmet.push_back(e.line + ": got " + got);
        }
    }
    return unmet;
}

zul::testing::SimOptions simOptionsOf(const CorpusProgram& program) {
    zul::testing::SimOptions options;
    options.stimuli = program.stimuli;
    options.voltages = program.voltages;
    options.joinedPins = program.joins;
    for (const Expectation& e : program.expectations)
        if (e.name == kEepromExpectation) options.dumpEeprom = true;
    return options;
}

}  // namespace zul::compiler::test
