// Runs gpsim in batch mode with a command script:
//   log on <file> / log w <register>   record every write to the UART transmit register
//   break w <reg>, reg(<reg>) == <v>     stop at a write of that value (when asked)
//   stimulus asynchronous_stimulus ...  the pin stimuli, each attached to its pin by a node
//   break c <cycles>, run               stop at that cycle (one more run per watchdog reset, at
//                                       which gpsim halts)
//   module load pullup, p.voltage = V   a voltage on a pin, attached by a node
//   node, attach                        pins wired together (with a pullup module on the node when asked)
//   dump r, quit                        print the file registers as rows "0300:  2a 00 ... --"
//   echo, dump e                        after a marker line, the data EEPROM in rows of the same form
//   module load e24xx024, ee.eeData      an I2C EEPROM on two pulled-up pins; after a marker line its
//                                        bytes as runs "eeData[$a..$b] = $v"
#include "Gpsim.h"

#include "HexFile.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zul::testing {
namespace fs = std::filesystem;

namespace {

constexpr const char* kEepromMarker = "zul-eeprom-dump";
constexpr const char* kI2cEepromMarker = "zul-i2c-eeprom-dump";

// "eeData[$3..$20]   = $00": a run of equal bytes from a on; the last run ends at b, each other
// one where the next begins. gpsim pads the text with NUL characters.
bool parseEeDataRun(std::string line, unsigned& first, unsigned& last, unsigned& value) {
    std::erase(line, '\0');
    const size_t at = line.find("eeData[$");
    if (at == std::string::npos) return false;
    return std::sscanf(line.c_str() + at, "eeData[$%x..$%x] = $%x", &first, &last, &value) == 3;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A row of "dump r": four hex digits, ":", then 16 cells of two hex digits or "--".
bool parseDumpRow(const std::string& line, uint16_t& rowAddress, std::array<int, 16>& cells) {
    if (line.size() < 5 + 16 * 3 || line[4] != ':') return false;
    for (int i = 0; i < 4; ++i)
        if (!isHex(line[i])) return false;
    rowAddress = static_cast<uint16_t>(std::stoul(line.substr(0, 4), nullptr, 16));
    size_t at = 5;
    for (int k = 0; k < 16; ++k) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at + 2 > line.size()) return false;
        std::string cell = line.substr(at, 2);
        if (cell == "--")
            cells[k] = -1;
        else if (isHex(cell[0]) && isHex(cell[1]))
            cells[k] = static_cast<int>(std::stoul(cell, nullptr, 16));
        else
            return false;
        at += 2;
    }
    return true;
}

// The first line of the output that shows gpsim refused the part or the image, if any. The part a
// .cod file names is tried as written ("p18F452 is not a valid processor") and then in lower case:
// there only the second refusal counts, "unrecognized processor in the program file".
std::optional<std::string> loadFailure(const std::string& output, bool codFile) {
    static const char* const kFailures[] = {
        "No cpu has been selected",    "Need a colon",      "Colon missing",
        "failed to open program file", "unknown processor", "unrecognized processor"};
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (!codFile && line.find("is not a valid processor") != std::string::npos) return line;
        for (const char* failure : kFailures)
            if (line.find(failure) != std::string::npos) return line;
    }
    return std::nullopt;
}

std::string lastLines(const std::string& text, int count) {
    size_t at = text.size();
    while (count-- > 0 && at > 0) {
        size_t previous = text.rfind('\n', at - 1);
        if (previous == std::string::npos) return text;
        at = previous;
    }
    return text.substr(at);
}

// Runs gpsim on an image with the options before it ("-p part" for a HEX image, none for a .cod).
SimResult runImage(const ScratchFolder& folder, std::vector<std::string> argv, const fs::path& image,
                   const fs::path& original, uint64_t cycles, const SimOptions& options) {
    fs::path uartLog = folder.path() / "uart.log";
    std::ostringstream script;
    if (options.captureUart) {
        script << "log on " << uartLog.string() << "\n";
        if (!options.uartRegister.empty()) script << "log w " << options.uartRegister << "\n";
        for (const std::string& name : options.loggedRegisters) script << "log w " << name << "\n";
    }
    if (options.stopRegister) {
        char stop[64];
        std::snprintf(stop, sizeof stop, "break w 0x%X, reg(0x%X) == 0x%X\n", *options.stopRegister,
                      *options.stopRegister, options.stopValue);
        script << stop;
    }
    for (size_t k = 0; k < options.stimuli.size(); ++k) {
        const PinStimulus& stimulus = options.stimuli[k];
        script << "stimulus asynchronous_stimulus\ninitial_state 0\nstart_cycle 0\n{";
        for (size_t n = 0; n < stimulus.levels.size(); ++n)
            script << (n == 0 ? " " : ", ") << stimulus.levels[n].first << ", " << (stimulus.levels[n].second ? 1 : 0);
        script << " }\nname stim" << k << "\nend\nnode nstim" << k << "\nattach nstim" << k << " stim" << k << " "
               << stimulus.pin << "\n";
    }
    const bool pullUps = options.pullUpJoinedPins && !options.joinedPins.empty();
    if (!options.voltages.empty() || options.i2cEeprom || pullUps) script << "module library libgpsim_modules\n";
    if (options.i2cEeprom) {
        script << "module load e24xx024 ee\nmodule load pullup sclup\nmodule load pullup sdaup\n"
               << "node nscl\nattach nscl ee.SCL sclup.pin " << options.i2cEeprom->scl;
        for (const std::string& pin : options.i2cEeprom->moreOnScl) script << " " << pin;
        script << "\n"
               << "node nsda\nattach nsda ee.SDA sdaup.pin " << options.i2cEeprom->sda << "\n";
    }
    for (size_t k = 0; k < options.voltages.size(); ++k) {
        const PinVoltage& voltage = options.voltages[k];
        script << "module load pullup volt" << k << "\nvolt" << k << ".voltage = " << voltage.volts << "\nnode nvolt"
               << k << "\nattach nvolt" << k << " volt" << k << ".pin " << voltage.pin << "\n";
    }
    for (size_t k = 0; k < options.joinedPins.size(); ++k) {
        if (pullUps) script << "module load pullup joinup" << k << "\n";
        script << "node njoin" << k << "\nattach njoin" << k;
        if (pullUps) script << " joinup" << k << ".pin";
        for (const std::string& pin : options.joinedPins[k]) script << " " << pin;
        script << "\n";
    }
    script << "break c " << cycles << "\nrun\n";
    for (unsigned k = 0; k < options.watchdogResets; ++k) script << "run\n";
    script << "dump r\n";
    if (options.dumpEeprom) script << "echo " << kEepromMarker << "\ndump e\n";
    if (options.i2cEeprom) script << "echo " << kI2cEepromMarker << "\nee.eeData\n";
    script << "quit\n";
    writeTextFile(folder.path() / "run.stc", script.str());

    argv.insert(argv.begin(), {"gpsim", "-i"});
    for (const std::string& word : {std::string("-c"), std::string("run.stc"), image.string()}) argv.push_back(word);
    ToolRun run = runTool(argv, folder.path(), options.timeLimit);
    if (auto failure = loadFailure(run.output, image.extension() == ".cod"))
        throw ToolError("gpsim refused the run (" + *failure + ") for " + original.string());
    const bool stoppedOnWrite = options.stopRegister && run.output.find("Hit a Breakpoint!") != std::string::npos;
    if (!stoppedOnWrite && run.output.find("cycle break:") == std::string::npos)
        throw ToolError("gpsim stopped before cycle " + std::to_string(cycles) + " on " + original.string() +
                        "; the end of its output:\n" + lastLines(run.output, 20));

    SimResult result =
        SimResult::parse(run.output, options.captureUart ? readTextFile(uartLog) : "", options.uartRegister);
    if (!result.hasRegisterDump())
        throw ToolError("gpsim printed no register dump for " + original.string() + "; the end of its output:\n" +
                        lastLines(run.output, 20));
    return result;
}

}  // namespace

uint8_t SimResult::ram(uint16_t address) const {
    std::optional<uint8_t> value = tryRam(address);
    if (!value) {
        char text[8];
        std::snprintf(text, sizeof text, "%03X", address);
        throw std::out_of_range(std::string("gpsim showed no file register at 0x") + text);
    }
    return *value;
}

std::optional<uint8_t> SimResult::tryRam(uint16_t address) const {
    if (address >= ram_.size()) return std::nullopt;
    return ram_[address];
}

uint32_t SimResult::ramValue(uint16_t address, unsigned bytes) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes && i < 4; ++i) value |= uint32_t(ram(static_cast<uint16_t>(address + i))) << (8 * i);
    return value;
}

uint8_t SimResult::eeprom(uint16_t address) const {
    if (address >= eeprom_.size() || !eeprom_[address]) {
        char text[8];
        std::snprintf(text, sizeof text, "%03X", address);
        throw std::out_of_range(std::string("gpsim showed no data-EEPROM byte at 0x") + text);
    }
    return *eeprom_[address];
}

uint8_t SimResult::i2cEeprom(uint16_t address) const {
    if (address >= i2cEeprom_.size() || !i2cEeprom_[address])
        throw std::out_of_range("gpsim showed no I2C EEPROM byte at " + std::to_string(address));
    return *i2cEeprom_[address];
}

uint32_t SimResult::eepromValue(uint16_t address, unsigned bytes) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes && i < 4; ++i)
        value |= uint32_t(eeprom(static_cast<uint16_t>(address + i))) << (8 * i);
    return value;
}

SimResult SimResult::parse(const std::string& simulatorOutput, const std::string& uartLog,
                           const std::string& uartRegister) {
    SimResult result;
    result.output_ = simulatorOutput;
    std::istringstream out(simulatorOutput);
    std::string line;
    std::array<int, 16> cells{};
    uint16_t rowAddress = 0;
    bool inEeprom = false;
    bool inI2cEeprom = false;
    std::vector<std::array<unsigned, 3>> runs;
    while (std::getline(out, line)) {
        if (line.find(kI2cEepromMarker) != std::string::npos && line.find("echo") == std::string::npos)
            inI2cEeprom = true;
        unsigned first = 0, last = 0, value = 0;
        if (inI2cEeprom && parseEeDataRun(line, first, last, value)) {
            runs.push_back({first, last, value});
            continue;
        }
        if (line.find(kEepromMarker) != std::string::npos && line.find("echo") == std::string::npos) inEeprom = true;
        if (!parseDumpRow(line, rowAddress, cells)) continue;
        auto& cellsOf = inEeprom ? result.eeprom_ : result.ram_;
        for (int k = 0; k < 16; ++k)
            if (cells[k] >= 0 && rowAddress + k < 0x1000) cellsOf[rowAddress + k] = static_cast<uint8_t>(cells[k]);
        if (!inEeprom) result.dumped_ = true;
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        const unsigned end = k + 1 < runs.size() ? runs[k + 1][0] : runs[k][1] + 1;
        for (unsigned a = runs[k][0]; a < end && a < result.i2cEeprom_.size(); ++a)
            result.i2cEeprom_[a] = static_cast<uint8_t>(runs[k][2]);
    }
    // Only a write break (SimOptions::stopRegister) prints this; a cycle break does not.
    result.stoppedOnWrite_ = simulatorOutput.find("Hit a Breakpoint!") != std::string::npos;
    // "  Wrote: 0x0048 to txreg(0x0FAD) was 0x0000"
    std::string marker = " to " + uartRegister + "(";
    std::istringstream log(uartLog);
    uint64_t cycle = 0;
    while (std::getline(log, line)) {
        // An instruction line starts with its cycle: "0x0000000000004E1F p18f452 0x0182 ...".
        if (line.rfind("0x", 0) == 0) {
            cycle = std::stoull(line.substr(2, line.find(' ') - 2), nullptr, 16);
            continue;
        }
        size_t wrote = line.find("Wrote: 0x");
        if (wrote == std::string::npos) continue;
        const uint8_t value = static_cast<uint8_t>(std::stoul(line.substr(wrote + 9), nullptr, 16) & 0xFF);
        const size_t to = line.find(" to ", wrote);
        const size_t open = line.find('(', to);
        if (to != std::string::npos && open != std::string::npos)
            result.writes_.push_back({cycle, line.substr(to + 4, open - to - 4), value,
                                      static_cast<uint16_t>(std::stoul(line.substr(open + 1), nullptr, 16))});
        if (line.find(marker) == std::string::npos) continue;
        result.uart_ += static_cast<char>(value);
    }
    return result;
}

SimResult runHex(const fs::path& hexPath, const std::string& part, uint64_t cycles, const SimOptions& options) {
    if (!fs::exists(hexPath)) throw ToolError("no HEX image at " + hexPath.string());
    ScratchFolder folder;
    fs::path image = folder.path() / "image.hex";
    writeTextFile(image, withoutCommentLines(readTextFile(hexPath)));
    return runImage(folder, {"-p", part}, image, hexPath, cycles, options);
}

SimResult runCod(const fs::path& codPath, uint64_t cycles, const SimOptions& options) {
    if (!fs::exists(codPath)) throw ToolError("no .cod file at " + codPath.string());
    ScratchFolder folder;
    return runImage(folder, {}, fs::absolute(codPath), codPath, cycles, options);
}

std::vector<uint64_t> cyclesAtBreakpoints(const fs::path& image, const std::string& part,
                                          const std::vector<uint32_t>& addresses, size_t hits, uint64_t maxCycles,
                                          std::chrono::milliseconds timeLimit) {
    if (!fs::exists(image)) throw ToolError("no image at " + image.string());
    ScratchFolder folder;
    std::vector<std::string> argv = {"gpsim", "-i"};
    fs::path loaded = fs::absolute(image);
    if (!part.empty()) {
        loaded = folder.path() / "image.hex";
        writeTextFile(loaded, withoutCommentLines(readTextFile(image)));
        argv.insert(argv.end(), {"-p", part});
    }
    std::ostringstream script;
    for (uint32_t address : addresses) {
        char line[32];
        std::snprintf(line, sizeof line, "break e 0x%X\n", address);
        script << line;
    }
    script << "break c " << maxCycles << "\n";
    for (size_t k = 0; k < hits; ++k) script << "run\ncycles\n";
    script << "quit\n";
    writeTextFile(folder.path() / "run.stc", script.str());
    argv.insert(argv.end(), {"-c", "run.stc", loaded.string()});
    ToolRun run = runTool(argv, folder.path(), timeLimit);
    if (auto failure = loadFailure(run.output, part.empty()))
        throw ToolError("gpsim refused the run (" + *failure + ") for " + image.string());
    // "**gpsim> 5061 = 0x000013C5": the prompt may stand before the reading.
    std::vector<uint64_t> readings;
    std::istringstream out(run.output);
    std::string line;
    while (std::getline(out, line)) {
        const size_t equals = line.find(" = 0x");
        if (equals == std::string::npos) continue;
        size_t start = equals;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
        if (start == equals) continue;
        if (start > 0 && line.compare(0, start, "**gpsim> ") != 0) continue;
        readings.push_back(std::stoull(line.substr(start, equals - start)));
    }
    if (readings.size() < hits || run.output.find("cycle break:") != std::string::npos)
        throw ToolError("gpsim stopped " + std::to_string(readings.size()) + " times of " + std::to_string(hits) +
                        " before cycle " + std::to_string(maxCycles) + " on " + image.string() +
                        "; the end of its output:\n" + lastLines(run.output, 20));
    readings.resize(hits);
    return readings;
}

SimResult runCompiled(const fs::path& hexPath, const std::string& part, uint64_t cycles, const SimOptions& options) {
    if (cycles < kHexWatchdogCycles) return runHex(hexPath, part, cycles, options);
    fs::path codPath = hexPath;
    return runCod(codPath.replace_extension(".cod"), cycles, options);
}

}  // namespace zul::testing
