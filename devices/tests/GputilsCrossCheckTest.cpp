// Every part record of the built devices.dat against what gputils says of the part: family, program
// size, data EEPROM, ID and configuration addresses, usable RAM (the .lkr script), port pins and
// interrupt sources (the .inc header, the sources named through tables/interrupts.txt), processor id
// (a COFF object gpasm writes) and the mask and value of every keyword slot (gpasm -s, named through
// tables/fuses.txt). gpasm -s describes every part in one run; gpasm writes one object per part (no
// shell between), on every core at once.
#include "DeviceDatabase.h"
#include "InterruptLists.h"
#include "PartHeaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zul;

namespace {

const char* kGputils = "/usr/share/gputils";

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
    pclose(pipe);
    return out;
}

// Runs a program with its arguments, no shell between, its output thrown away; true when it exits 0.
bool runQuiet(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// --- what gpasm -s prints ---------------------------------------------------------------------------

struct Setting {
    std::string name;
    std::vector<std::pair<std::string, unsigned>> options;
    unsigned mask() const {
        unsigned m = 0;
        for (auto& o : options) m |= o.second;
        return m;
    }
};

struct ConfigWord {
    unsigned address = 0;
    std::vector<Setting> settings;
};

struct GpasmFacts {
    std::string cls, header, script;
    unsigned programWords = 0, idStart = 0, eepromBytes = 0, configRangeStart = 0, accessSplit = 0;
    bool hasIdLocs = false;
    std::vector<ConfigWord> words;
};

unsigned hexValue(const std::string& s) { return static_cast<unsigned>(std::stoul(s, nullptr, 16)); }

GpasmFacts parseGpasm(const std::string& text) {
    GpasmFacts f;
    std::istringstream in(text);
    std::smatch m;
    static const std::regex word(R"(^\s+Config Word\s*: address = 0x([0-9A-Fa-f]+))");
    static const std::regex directive(R"(^\s+Directive:\s*(\S+))");
    static const std::regex option(R"(^\s+Option:\s*(\S+)\s*=\s*0x([0-9A-Fa-f]+))");
    static const std::regex range(R"(^([A-Za-z. ]+?)\s*:\s*0x([0-9A-Fa-f]+) - 0x([0-9A-Fa-f]+))");
    static const std::regex plain(R"(^([A-Za-z. ]+?)\s*:\s*(.*)$)");
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, word)) {
            f.words.push_back({hexValue(m[1]), {}});
        } else if (std::regex_search(line, m, directive)) {
            f.words.back().settings.push_back({m[1], {}});
        } else if (std::regex_search(line, m, option)) {
            f.words.back().settings.back().options.emplace_back(m[1], hexValue(m[2]));
        } else if (std::regex_search(line, m, range)) {
            unsigned low = hexValue(m[2]), high = hexValue(m[3]);
            if (m[1] == "Idlocs Range") f.idStart = low, f.hasIdLocs = true;
            if (m[1] == "EEPROM Range") f.eepromBytes = high - low + 1;
            if (m[1] == "Config Range") f.configRangeStart = low;
        } else if (std::regex_search(line, m, plain)) {
            std::string key = m[1], value = m[2];
            if (key == "Class") f.cls = value;
            if (key == "Header File") f.header = value;
            if (key == "Linker Script") f.script = value;
            if (key == "Access Split") f.accessSplit = static_cast<unsigned>(std::stoul(value, nullptr, 16));
            if (key == "Program Size") {
                unsigned n = static_cast<unsigned>(std::stoul(value));
                f.programWords = value.find("bytes") != std::string::npos ? n / 2 : n;
            }
        }
    }
    return f;
}

// --- the fuse keyword table ---------------------------------------------------------------------------

struct FuseRule {
    std::regex setting, option;
    std::string keyword;
    bool gathered;
};

std::vector<FuseRule> readFuseRules() {
    std::vector<FuseRule> rules;
    std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/fuses.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string setting, option, keyword;
        if (!(words >> setting >> option >> keyword)) continue;
        bool gathered = keyword[0] == '+';
        rules.push_back({std::regex(setting), std::regex(option), gathered ? keyword.substr(1) : keyword, gathered});
    }
    return rules;
}

// The keyword of a (setting, option) pair and whether it gathers settings; empty when none.
std::pair<std::string, bool> keywordOf(const std::vector<FuseRule>& rules, const std::string& setting,
                                       const std::string& option) {
    for (const FuseRule& r : rules) {
        std::smatch m;
        if (!std::regex_match(setting, r.setting) || !std::regex_match(option, m, r.option)) continue;
        std::string k = r.keyword;
        for (size_t g = 1; g < m.size() && g <= 9; ++g) {
            std::string mark = "$" + std::to_string(g);
            for (size_t at; (at = k.find(mark)) != std::string::npos;) k.replace(at, 2, m[g].str());
        }
        return {k, r.gathered};
    }
    return {"", false};
}

// --- the .lkr script and the .inc header ------------------------------------------------------------

std::set<unsigned> usableRam(const std::string& script) {
    std::set<unsigned> ram;
    std::istringstream in(readText(fs::path(kGputils) / "lkr" / script));
    std::vector<bool> taken;  // one entry per open #IFDEF: is its current branch in use
    static const std::regex bank(
        R"(^(DATABANK|SHAREBANK|ACCESSBANK)\s.*START=0x([0-9A-Fa-f]+)\s+END=0x([0-9A-Fa-f]+)(.*))");
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find("//"));
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.starts_with("#IFDEF") || line.starts_with("#IFNDEF"))
            taken.push_back(line.starts_with("#IFNDEF"));
        else if (line.starts_with("#ELSE"))
            taken.back() = !taken.back();
        else if (line.starts_with("#FI"))
            taken.pop_back();
        std::smatch m;
        if (std::all_of(taken.begin(), taken.end(), [](bool b) { return b; }) && std::regex_search(line, m, bank) &&
            m[4].str().find("PROTECTED") == std::string::npos)
            for (unsigned a = hexValue(m[2]); a <= hexValue(m[3]); ++a) ram.insert(a);
    }
    return ram;
}

// The register list of an .inc header: register addresses by name, and every named bit as
// (register name, bit name, bit number).
struct HeaderNames {
    std::map<std::string, unsigned> registers;
    std::set<std::tuple<std::string, std::string, unsigned>> bits;
};

HeaderNames readHeader(const std::string& header) {
    HeaderNames names;
    std::istringstream in(readText(fs::path(kGputils) / "header" / header));
    static const std::regex equ(R"(^\s*(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)')");
    static const std::regex bitsHeading(R"(^;-+\s*(\S.*?)\s+Bits)");
    static const std::regex endOfBits(R"(^;\s*(RAM Definition|Configuration Bits|Config))");
    bool inRegisters = false;
    std::string section;  // empty in the register list, else the register whose bits follow
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (line.find("Register Files") != std::string::npos) inRegisters = true;
        if (inRegisters && std::regex_search(line, m, bitsHeading)) section = m[1];
        if (!section.empty() && std::regex_search(line, endOfBits)) break;
        if (!inRegisters || !std::regex_search(line, m, equ)) continue;
        if (section.empty())
            names.registers.emplace(m[1], hexValue(m[2]));
        else
            names.bits.emplace(section, m[1], hexValue(m[2]));
    }
    return names;
}

// Pin masks by port letter: bit names R<letter><bit> of a PORT<letter> register, and GP<bit> of GPIO
// (the letter of GPIO's address: 5 is port A, 6 port B).
std::map<char, unsigned> portPins(const HeaderNames& h, bool pic18) {
    std::map<char, unsigned> pins;
    static const std::regex portBit("R([A-K])([0-7])"), gpioBit("GP([0-7])");
    for (const auto& [section, name, value] : h.bits) {
        std::smatch m;
        if (std::regex_match(name, m, portBit) && h.registers.count("PORT" + m[1].str()))
            pins[m[1].str()[0]] |= 1u << std::stoi(m[2]);
        else if (!pic18 && std::regex_match(name, m, gpioBit) && h.registers.count("GPIO") &&
                 h.registers.at("GPIO") >= 5 && h.registers.at("GPIO") <= 9)
            pins["ABCDE"[h.registers.at("GPIO") - 5]] |= 1u << std::stoi(m[1]);
    }
    return pins;
}

// --- the interrupt table ------------------------------------------------------------------------------

struct InterruptRule {
    std::string name;
    int family, position;
    unsigned flagRegister, flagBit;
    std::vector<std::string> headerBits;
};

std::vector<InterruptRule> readInterruptRules() {
    std::vector<InterruptRule> rules;
    std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/interrupts.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string letter, name, reg;
        InterruptRule rule;
        if (!(words >> letter >> rule.position >> name >> reg >> rule.flagBit)) continue;
        rule.name = name;
        rule.family = letter == "H" ? 3 : 1;
        rule.flagRegister = hexValue(reg);
        for (std::string bit; words >> bit;) rule.headerBits.push_back(bit);
        rules.push_back(rule);
    }
    return rules;
}

// tables/uart_pins.txt: the pin codes (pin 0 of port A is 1) of each named part's UART.
const std::map<std::string, std::pair<unsigned, unsigned>>& uartTable() {
    static const std::map<std::string, std::pair<unsigned, unsigned>> table = [] {
        std::map<std::string, std::pair<unsigned, unsigned>> rows;
        std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/uart_pins.txt"));
        auto code = [](const std::string& pin) {
            return static_cast<unsigned>(std::string("ABCDEFGHJ").find(pin[0]) * 8 + (pin[1] - '0') + 1);
        };
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string part, tx, rx;
            if (words >> part >> tx >> rx) rows[part] = {code(tx), code(rx)};
        }
        return rows;
    }();
    return table;
}

// tables/adc_channels.txt: the A/D channel count of each named part.
const std::map<std::string, unsigned>& adcChannelTable() {
    static const std::map<std::string, unsigned> table = [] {
        std::map<std::string, unsigned> rows;
        std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/adc_channels.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string part;
            unsigned channels = 0;
            if (words >> part >> channels) rows[part] = channels;
        }
        return rows;
    }();
    return table;
}

// A header flag bit of a rule: its name, register and bit (NAME@REGISTER.BIT puts it elsewhere than
// the rule's register and bit).
struct FlagPlace {
    std::string name;
    unsigned address, bit;
};
FlagPlace flagPlace(const InterruptRule& rule, const std::string& headerBit) {
    const size_t at = headerBit.find('@');
    if (at == std::string::npos) return {headerBit, rule.flagRegister, rule.flagBit};
    const size_t dot = headerBit.find('.', at);
    return {headerBit.substr(0, at), hexValue(headerBit.substr(at + 1, dot - at - 1)),
            static_cast<unsigned>(std::stoul(headerBit.substr(dot + 1)))};
}

// True when the header names the flag bit at that register and bit.
bool namesFlag(const HeaderNames& h, const FlagPlace& flag) {
    for (const auto& [section, name, value] : h.bits) {
        if (value != flag.bit || name != flag.name) continue;
        auto reg = h.registers.find(section);
        if (reg != h.registers.end() && reg->second == flag.address) return true;
    }
    return false;
}

// tables/header_parts.txt: the parts gpasm -s describes not, with their class and pins per port.
struct HeaderPart {
    std::string cls;
    std::map<char, unsigned> pins;
};

const std::map<std::string, HeaderPart>& headerPartTable() {
    static const std::map<std::string, HeaderPart> table = [] {
        std::map<std::string, HeaderPart> rows;
        std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/header_parts.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string part;
            HeaderPart row;
            if (!(words >> part >> row.cls)) continue;
            for (std::string port; words >> port;) row.pins[port[0]] = hexValue(port.substr(2));
            rows[part] = row;
        }
        return rows;
    }();
    return table;
}

// What gpasm -s would print of such a part, read from its .lkr script (program words up to the last
// code page below the ID words, the .idlocs and .config pages) and the _SETTING_OPTION values of its
// .inc header (a setting's mask: the bits in which its options differ).
GpasmFacts headerPartFacts(const std::string& part, const std::string& cls) {
    GpasmFacts f;
    f.cls = cls;
    f.header = "p" + part.substr(1) + ".inc";
    f.script = part.substr(1) + "_g.lkr";
    ConfigWord word;
    std::istringstream script(readText(fs::path(kGputils) / "lkr" / f.script));
    static const std::regex page(R"(^CODEPAGE\s+NAME=(\S+)\s+START=0x([0-9A-Fa-f]+)\s+END=0x([0-9A-Fa-f]+))");
    for (std::string line; std::getline(script, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, page)) continue;
        const unsigned start = hexValue(m[2]), end = hexValue(m[3]);
        if (m[1] == ".idlocs")
            f.idStart = start, f.hasIdLocs = true;
        else if (m[1] == ".config")
            word.address = start;
        else if (end < 0x2000)
            f.programWords = std::max(f.programWords, end + 1);
    }
    std::istringstream header(readText(fs::path(kGputils) / "header" / f.header));
    static const std::regex option(R"(^\s*_(\w+)_([A-Za-z0-9]+)\s+EQU\s+H'([0-9A-Fa-f]+)')");
    std::map<std::string, std::pair<unsigned, unsigned>> differ;  // setting -> (AND, OR) of its values
    for (std::string line; std::getline(header, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, option)) continue;
        auto at =
            std::find_if(word.settings.begin(), word.settings.end(), [&](const Setting& s) { return s.name == m[1]; });
        if (at == word.settings.end()) at = word.settings.insert(word.settings.end(), Setting{m[1], {}});
        at->options.emplace_back(m[2], hexValue(m[3]));
        auto [all, any] = differ.try_emplace(m[1], ~0u, 0u).first->second;
        differ[m[1]] = {all & hexValue(m[3]), any | hexValue(m[3])};
    }
    for (Setting& setting : word.settings)
        for (auto& [name, value] : setting.options) value &= differ[setting.name].second & ~differ[setting.name].first;
    f.words.push_back(word);
    return f;
}

// Bit p set when the header names one of position p's flag bits in the flag register at its bit.
uint64_t interruptSources(const HeaderNames& h, int family, const std::vector<InterruptRule>& rules) {
    uint64_t sources = 0;
    for (const InterruptRule& rule : rules) {
        if (rule.family != family) continue;
        for (const std::string& headerBit : rule.headerBits)
            if (namesFlag(h, flagPlace(rule, headerBit))) sources |= uint64_t{1} << rule.position;
    }
    return sources;
}

// The processor id of the COFF object gpasm writes of an empty source (folder/empty.asm) for the part.
unsigned coffProcessorId(const std::string& part, const fs::path& folder) {
    const fs::path object = folder / (part + ".o");
    runQuiet({"gpasm", "-c", "-p", part, (folder / "empty.asm").string(), "-o", object.string()});
    std::string data = readText(object);
    if (data.size() < 30) return 0xFFFFFFFF;
    unsigned id = 0;
    for (int k = 3; k >= 0; --k) id = id << 8 | static_cast<uint8_t>(data[26 + k]);
    return id;
}

// What gpasm -s prints of each part, by each of the part's names: one run of gpasm for all parts,
// each part's block the same text gpasm -s -p prints of it.
const std::map<std::string, std::string>& gpasmDescriptions() {
    static const std::map<std::string, std::string> blocks = [] {
        std::map<std::string, std::string> byName;
        std::istringstream in(run("gpasm -s 2>/dev/null"));
        std::vector<std::string> names;
        std::string block;
        auto flush = [&] {
            for (const std::string& n : names) byName[n] = block;
            names.clear();
            block.clear();
        };
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("Names")) {
                flush();
                std::istringstream list(line.substr(line.find(':') + 1));
                for (std::string n; std::getline(list >> std::ws, n, ',');)
                    names.push_back(n.substr(0, n.find_last_not_of(" \t") + 1));
            }
            block += line + "\n";
        }
        flush();
        return byName;
    }();
    return blocks;
}

// --- one part -------------------------------------------------------------------------------------

std::string gpasmName(const std::string& record) {
    std::string name = record;
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return name.starts_with("pic") ? "p" + name.substr(3) : name;
}

std::string gpasmText(const std::string& part) {
    const auto at = gpasmDescriptions().find(part);
    return at == gpasmDescriptions().end() ? std::string() : at->second;
}

// What differs between a part record and gputils; empty when they agree.
std::vector<std::string> compareWithGputils(const DEVICE_RECORD& r, const std::vector<std::string>& keywords,
                                            const std::vector<FuseRule>& rules,
                                            const std::vector<InterruptRule>& interrupts, const fs::path& scratch) {
    std::vector<std::string> diffs;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) diffs.push_back(what);
    };
    const std::string part = gpasmName(r.name());
    const auto headerPart = headerPartTable().find(r.name());
    const bool fromHeader = headerPart != headerPartTable().end();
    GpasmFacts g = fromHeader ? headerPartFacts(part, headerPart->second.cls) : parseGpasm(gpasmText(part));
    const std::map<std::string, int> families{{"PIC12", 0}, {"PIC14", 1}, {"PIC16E", 3}};
    if (!families.count(g.cls)) return {"gpasm gives no classic class: " + g.cls};
    const bool pic18 = g.cls == "PIC16E";
    // gpasm names no header or script for a few parts; theirs follow the usual file names.
    if (g.header.empty()) g.header = "p" + part + ".inc";
    if (g.script.empty()) g.script = part + "_g.lkr";

    expect(r.family() == families.at(g.cls), "family " + std::to_string(r.family()));
    expect(r.maxCodeSize() == g.programWords,
           "program size " + std::to_string(r.maxCodeSize()) + " words, gpasm " + std::to_string(g.programWords));
    expect(r.get(device_field::data_eeprom) * 16u == g.eepromBytes,
           "data EEPROM " + std::to_string(r.get(device_field::data_eeprom)));
    if (!pic18) expect(g.hasIdLocs && r.get(device_field::ID_ADDR) == g.idStart, "ID address");
    expect(r.get(device_field::mplabn) == coffProcessorId(part, scratch), "processor id");
    // The record keeps the last address of the low access bank; gpasm gives the first one past it.
    if (pic18) expect(r.get(device_field::access_split) == ((g.accessSplit - 1) & 0xFF), "access-bank boundary");

    std::set<unsigned> ram = usableRam(g.script);
    for (unsigned a = 0; a < (pic18 ? 16u : 512u); ++a) {
        if (pic18) {
            bool whole = true;
            for (unsigned b = 256 * a; b < 256 * a + 256; ++b) whole = whole && ram.count(b);
            expect(r.bankPresent(static_cast<int>(a)) == whole, "RAM bank " + std::to_string(a));
        } else {
            expect((r.ramMap(a) == 0) == (ram.count(a) == 1), "RAM byte " + std::to_string(a));
        }
    }
    HeaderNames header = readHeader(g.header);
    std::map<char, unsigned> pins = fromHeader ? headerPart->second.pins : portPins(header, pic18);
    for (char letter : std::string("ABCDEFGHJK"))
        expect(r.portMask(letter) == pins[letter], std::string("port ") + letter + " pins");
    char sources[48];
    std::snprintf(sources, sizeof sources, "interrupt sources 0x%012llX",
                  static_cast<unsigned long long>(r.interruptSources()));
    expect(r.interruptSources() == interruptSources(header, r.family(), interrupts), sources);
    // UART pins: the pin codes (pin 0 of port A is 1) of the PORT bits the .inc names TX1/TX, RX1/RX,
    // TX2 and RX2.
    auto uartPin = [&](std::initializer_list<const char*> names) {
        for (const char* wanted : names)
            for (const auto& [section, name, number] : header.bits) {
                const size_t letter = std::string("ABCDEFGHJ").find(section.size() == 5 ? section[4] : '?');
                if (name == wanted && section.rfind("PORT", 0) == 0 && letter != std::string::npos)
                    return static_cast<unsigned>(letter * 8 + number + 1);
            }
        return 0u;
    };
    const bool uart = r.get(device_field::has_uart) != 0, uart2 = r.get(device_field::has_uart2) != 0;
    // Where the .inc names none, the data sheet's pins of tables/uart_pins.txt.
    std::pair<unsigned, unsigned> pins1 = {uartPin({"TX1", "TX"}), uartPin({"RX1", "RX"})};
    if (pins1.first == 0 && uartTable().count(r.name())) pins1 = uartTable().at(r.name());
    expect(r.get(device_field::uartx1) == (uart ? pins1.first : 0u), "first UART transmit pin");
    expect(r.get(device_field::uartr1) == (uart ? pins1.second : 0u), "first UART receive pin");
    expect(r.get(device_field::uartx2) == (uart2 ? uartPin({"TX2"}) : 0u), "second UART transmit pin");
    expect(r.get(device_field::uartr2) == (uart2 ? uartPin({"RX2"}) : 0u), "second UART receive pin");
    // A/D channels: the AN<n> bit names of a part with ADCON0; where the .inc names none, the data
    // sheet's count of tables/adc_channels.txt.
    static const std::regex analogBit("AN[0-9]+");
    std::set<std::string> analogNames;
    for (const auto& [section, name, number] : header.bits)
        if (std::regex_match(name, analogBit)) analogNames.insert(name);
    unsigned channels = header.registers.count("ADCON0") ? static_cast<unsigned>(analogNames.size()) : 0u;
    // PIC18 parts with ANSELA: one analog-select bit ANS<port><bit> per analog pin (the K50
    // headers name only AN0-AN4).
    static const std::regex portSelectBit("ANS([A-E])([0-7])");
    std::set<std::pair<char, unsigned>> selectPins;
    for (const auto& [section, name, number] : header.bits) {
        std::smatch m;
        if (section.starts_with("ANSEL") && std::regex_match(name, m, portSelectBit))
            selectPins.emplace(m[1].str()[0], static_cast<unsigned>(std::stoi(m[2])));
    }
    if (pic18 && header.registers.count("ADCON0") && header.registers.count("ANSELA"))
        channels = static_cast<unsigned>(selectPins.size());
    // PIC18 parts with ANCON registers: one ANSEL<n> bit per channel.
    static const std::regex anconBit("ANSEL([0-9]+)");
    std::set<unsigned> anconChannels;
    for (const auto& [section, name, number] : header.bits) {
        std::smatch m;
        if (section.starts_with("ANCON") && std::regex_match(name, m, anconBit))
            anconChannels.insert(static_cast<unsigned>(std::stoi(m[1])));
    }
    if (pic18 && header.registers.count("ADCON2") && header.registers.count("ANCON0"))
        channels = static_cast<unsigned>(anconChannels.size());
    if (channels == 0 && header.registers.count("ADCON0") && adcChannelTable().count(r.name()))
        channels = adcChannelTable().at(r.name());
    expect(r.get(device_field::ADC_CHANNELS) == channels, "A/D channels " +
                                                              std::to_string(r.get(device_field::ADC_CHANNELS)) +
                                                              ", expected " + std::to_string(channels));
    // The analog-select registers the A/D built-ins write: where the part has them, its register
    // addresses; on ANSELA parts, channel n on the pin the header names ANn (where it does) and
    // with an ANS bit, and every ANS bit a channel's; ADCON0 CHS4 at bit 6 for five-bit channels
    // and ADCON1's reference bits where the layout says.
    const zul::Pic18AnalogSelect select = zul::Pic18AnalogSelectOf(r);
    const auto registerAt = [&](const std::string& name) {
        return header.registers.count(name) ? header.registers.at(name) : 0u;
    };
    const auto hasBit = [&](const std::string& reg, const std::string& name, unsigned bit) {
        return header.bits.count({reg, name, bit}) != 0;
    };
    // The J parts (ANCON0 without ADCON2) have PCFG bits in their ANCON registers and ADCON2's
    // bits in ADCON1.
    const bool pcfgAncon = pic18 && header.registers.count("ADCON0") && header.registers.count("ANCON0") &&
                           !header.registers.count("ADCON2");
    if (pic18 && (pcfgAncon || (header.registers.count("ADCON2") &&
                                (header.registers.count("ANSELA") || header.registers.count("ANSELH") ||
                                 header.registers.count("ANCON0"))))) {
        const bool portSelect = header.registers.count("ANSELA") != 0;
        const bool ancon = header.registers.count("ANCON0") != 0;
        expect(select.kind == (portSelect  ? zul::AnalogSelectKind::PortAnsel
                               : pcfgAncon ? zul::AnalogSelectKind::AnconPcfg
                               : ancon     ? zul::AnalogSelectKind::Ancon
                                           : zul::AnalogSelectKind::AnselAnselh),
               "analog-select kind");
        if (pcfgAncon) {
            expect(hasBit("ADCON1", "ADFM", 7) && hasBit("ADCON1", "ACQT0", 3) && hasBit("ADCON1", "ADCS0", 0),
                   "ADCON1 ADFM/ACQT/ADCS bits");
            const bool shared = registerAt("ANCON0") == registerAt("ADCON1");
            expect(select.sharedWithAdcon == shared, "ANCON registers shared with ADCON1/ADCON0");
            if (shared) expect(hasBit("WDTCON", "ADSHR", zul::kWdtconAdshrBit), "WDTCON ADSHR");
            expect(registerAt("WDTCON") == zul::kPic18Wdtcon, "WDTCON address");
        }
        // The registers' names in order, and the one after the last.
        const auto registerName = [&](unsigned k) {
            return portSelect ? std::string("ANSEL") + static_cast<char>('A' + k)
                   : ancon    ? "ANCON" + std::to_string(k)
                              : std::string(k == 0   ? "ANSEL"
                                            : k == 1 ? "ANSELH"
                                                     : "ANSELX");
        };
        for (unsigned k = 0; k < select.registerCount; ++k)
            expect(registerAt(registerName(k)) == select.selectRegister(k), registerName(k) + " address");
        expect(!header.registers.count(registerName(select.registerCount)), "analog-select register count");
        // (The K50 headers name no channel bits; their data sheet has CHS4:0 in bits 6:2.)
        if (hasBit("ADCON0", "CHS0", 2)) expect(hasBit("ADCON0", "CHS4", 6) == select.fiveBitChannel, "ADCON0 CHS4");
        if (select.references == zul::AnalogReferenceBits::Vcfg)
            expect(hasBit("ADCON1", "VCFG0", 4) && hasBit("ADCON1", "VCFG1", 5), "ADCON1 VCFG bits");
        else if (select.references == zul::AnalogReferenceBits::Adcon0Vcfg)
            expect(hasBit("ADCON0", "VCFG0", 6) && hasBit("ADCON0", "VCFG1", 7), "ADCON0 VCFG bits");
        else if (select.references == zul::AnalogReferenceBits::VcfgVncfg)
            expect(hasBit("ADCON1", "VCFG0", 4) && hasBit("ADCON1", "VCFG1", 5) && hasBit("ADCON1", "VNCFG", 3),
                   "ADCON1 VCFG/VNCFG bits");
        else
            expect(hasBit("ADCON1", "PVCFG0", 2) && hasBit("ADCON1", "NVCFG0", 0), "ADCON1 PVCFG/NVCFG bits");
        std::set<std::pair<char, unsigned>> channelPins;
        unsigned found = 0;
        for (unsigned n = 0; n < select.referenceShift; ++n) {
            const auto at = zul::Pic18AnalogSelectBit(r, n);
            if (!at) continue;
            ++found;
            if (pcfgAncon)
                expect(analogNames.count("AN" + std::to_string(n)) &&
                           hasBit(registerName(at->index), "PCFG" + std::to_string(n), at->bit),
                       "AN" + std::to_string(n) + " PCFG bit");
            else if (ancon)
                expect(anconChannels.count(n) && hasBit(registerName(at->index), "ANSEL" + std::to_string(n), at->bit),
                       "AN" + std::to_string(n) + " select bit");
            if (!portSelect) continue;
            const auto [letter, bit] = *zul::PortAnselPin(n);
            expect(at->index == static_cast<unsigned>(letter - 'A') && at->bit == bit,
                   "AN" + std::to_string(n) + " select bit");
            channelPins.emplace(letter, bit);
            const std::string port = std::string("PORT") + letter;
            for (const auto& [section, name, number] : header.bits)
                if (name == "AN" + std::to_string(n))
                    expect(section == port && number == bit, "AN" + std::to_string(n) + " pin");
        }
        expect(found == channels, "analog-select channels " + std::to_string(found));
        if (portSelect) expect(channelPins == selectPins, "analog-select bits");
    } else {
        expect(select.kind == zul::AnalogSelectKind::None, "analog-select kind of a part without one");
    }
    // Timer 1: kind 2 exactly on the parts whose .inc names a two-bit clock source in T1CON
    // (TMR1CS1, or TMRCS1 in the 16LF707's header), kind 1 where it names T1CON otherwise.
    {
        bool twoBitSource = false;
        for (const auto& [section, name, number] : header.bits)
            twoBitSource |= section == "T1CON" && (name == "TMR1CS1" || name == "TMRCS1");
        const unsigned kind = header.registers.count("T1CON") == 0 ? 0u : twoBitSource ? 2u : 1u;
        expect(r.get(device_field::HAS_TIMER1) == kind, "Timer 1 kind");
    }
    // The PIC14000's CMCON (0x9D: two comparators with their own output-enable and polarity bits) is
    // of no comparator kind the compilers know.
    if ((pic18 || r.family() == Family14Bit) && r.name() != "PIC14000") {
        // A comparator kind exactly where the .inc names CMCON.
        expect((r.get(device_field::has_cmcon) != 0) == (header.registers.count("CMCON") != 0), "comparator kind");
    }
    // PIR1 and PIE1 where the part keeps them: the list's 0x0C and 0x8C unless the part has its own.
    if (r.family() == Family14Bit)
        for (const auto& [reg, listAddress] : {std::pair<std::string, unsigned>{"PIR1", 0x0C}, {"PIE1", 0x8C}})
            if (header.registers.count(reg))
                expect(zul::InterruptBitOnPart(r.name(), static_cast<uint16_t>(listAddress * 8 + 3)) ==
                           header.registers.at(reg) * 8 + 3,
                       reg + " address");
    if (pic18 || r.family() == Family14Bit) {
        // The flag bit an interrupt handler tests and clears is where the header names the source's
        // flag on this part (the data-EEPROM flag of the K80, K22 and K90 stands in PIR4 or PIR6).
        const zul::InterruptList* list = zul::InterruptListOfFamily(r.family());
        for (const InterruptRule& rule : interrupts) {
            if (rule.family != (pic18 ? 3 : 1) || (r.interruptSources() >> rule.position & 1) == 0) continue;
            const uint16_t flag =
                zul::InterruptBitOnPart(r.name(), list->entries[static_cast<size_t>(rule.position) - 1].flagBit);
            bool named = false;
            for (const std::string& headerBit : rule.headerBits)
                named |= namesFlag(header, {flagPlace(rule, headerBit).name, flag / 8u, flag % 8u});
            expect(named, "INT_" + rule.name + " flag bit");
        }
    }
    if (pic18 || r.family() == Family14Bit) {
        // Each INT_ constant of the part header names the enable bit that goes with one of its
        // source's flag bits: the bit the .inc names xxxIE (or xxxE) at that register and bit, where
        // xxxIF is a flag bit of the source.
        static const std::regex constant(R"(^#define INT_(\w+)  0x([0-9A-F]+)$)");
        std::istringstream text(zul::devices::partHeaderText(r));
        for (std::string line; std::getline(text, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, constant)) continue;
            const unsigned value = hexValue(m[2]);
            const unsigned address = (pic18 ? 0xF00u : 0u) | (value >> 8 & 0xFF);
            unsigned bit = 0;
            while (bit < 8 && (value & 0xFF) != 1u << bit) ++bit;
            bool matched = false;
            for (const auto& [section, name, number] : header.bits) {
                auto reg = header.registers.find(section);
                if (reg == header.registers.end() || reg->second != address || number != bit) continue;
                for (const std::string& suffix : {std::string("IE"), std::string("E")}) {
                    if (name.size() <= suffix.size() ||
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                        continue;
                    const std::string flag =
                        name.substr(0, name.size() - suffix.size()) + (suffix == "IE" ? "IF" : "F");
                    for (const InterruptRule& rule : interrupts)
                        if (rule.family == (pic18 ? 3 : 1) && rule.name == m[1].str())
                            for (const std::string& headerBit : rule.headerBits)
                                matched |= flagPlace(rule, headerBit).name == flag;
                }
            }
            expect(matched, "INT_" + m[1].str() + " " + m[2].str() + " names no enable bit of the source's flags");
        }
    }

    // Keyword slots: each one a setting's option (or a gathered set of settings) of its configuration word.
    // Every option of gpasm's settings with its keyword, placed in its configuration word (looked up
    // once here: the rules are patterns, and a part has many slots).
    struct OptionKeyword {
        unsigned word, mask, value;
        std::string keyword;
        bool gathered;
    };
    const unsigned first = pic18 ? g.configRangeStart : (g.words.empty() ? 0 : g.words[0].address);
    std::vector<OptionKeyword> optionKeywords;
    for (const ConfigWord& w : g.words) {
        unsigned offset = w.address - first;
        unsigned number = pic18 ? offset / 2 + 1 : offset + 1, shift = pic18 ? 8 * (offset % 2) : 0;
        for (const Setting& setting : w.settings)
            for (auto& [option, value] : setting.options) {
                auto [k, gathered] = keywordOf(rules, setting.name, option);
                optionKeywords.push_back({number, setting.mask() << shift, value << shift, k, gathered});
            }
    }
    for (int i = 1; i <= r.slotCount(); ++i) {
        KEYWORD_SLOT s = r.keywordSlot(i);
        if (s.keyword == 0) break;
        const std::string keyword = keywords.at(s.keyword - 1);
        unsigned gatheredMask = 0, gatheredValue = 0;
        bool matched = false;
        for (const OptionKeyword& o : optionKeywords) {
            if (o.word != s.fuseWord || o.keyword != keyword) continue;
            if (o.gathered) {
                gatheredMask |= o.mask;
                gatheredValue |= o.value;
            } else if (s.mask == o.mask && s.value == o.value) {
                matched = true;
            }
        }
        matched = matched || (gatheredMask != 0 && s.mask == gatheredMask && s.value == gatheredValue);
        expect(matched, "slot " + std::to_string(i) + " " + keyword + " (word " + std::to_string(s.fuseWord) +
                            ") is no option of gpasm's");
    }
    return diffs;
}

class DevicesDat : public ::testing::Test {
protected:
    fs::path path = fs::path(ZUL_STAGE_DIR) / "utils/devices.dat";
    DeviceDatabase db{path.string()};
};

}  // namespace

TEST_F(DevicesDat, HoldsEveryClassicPartGpasmKnows) {
    ASSERT_TRUE(fs::exists(path)) << path;
    std::set<std::string> inDatabase;
    db.ForEachDeviceRecord([&](const DEVICE_RECORD& r) { return inDatabase.insert(gpasmName(r.name())), true; }, 0xFF);

    std::istringstream list(run("gpasm -s 2>/dev/null"));
    std::set<std::string> classic;
    std::string name;
    for (std::string line; std::getline(list, line);) {
        if (line.starts_with("Names"))
            name = line.substr(line.find(',') + 2, line.find(',', line.find(',') + 1) - line.find(',') - 2);
        if (line.starts_with("Class") &&
            (line.ends_with(" PIC12") || line.ends_with(" PIC14") || line.ends_with(" PIC16E")))
            classic.insert(name);
    }
    ASSERT_GT(classic.size(), 400u) << "is gputils installed?";
    for (const auto& [part, row] : headerPartTable()) classic.insert(gpasmName(part));
    std::vector<std::string> missing, extra;
    std::set_difference(classic.begin(), classic.end(), inDatabase.begin(), inDatabase.end(),
                        std::back_inserter(missing));
    std::set_difference(inDatabase.begin(), inDatabase.end(), classic.begin(), classic.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing, e.g. " << missing.front() << " (" << missing.size() << ")";
    EXPECT_TRUE(extra.empty()) << "not a classic part of gpasm's, e.g. " << extra.front();
}

TEST_F(DevicesDat, EveryPartRecordAgreesWithGputils) {
    ASSERT_TRUE(fs::exists(path)) << path;
    std::vector<DEVICE_RECORD> parts;
    db.ForEachDeviceRecord([&](const DEVICE_RECORD& r) { return parts.push_back(r), true; }, 0xFF);
    std::vector<std::string> keywords;
    for (int i = 1; !db.GetKeywordName(i).empty(); ++i) keywords.push_back(db.GetKeywordName(i));
    const std::vector<FuseRule> rules = readFuseRules();
    const std::vector<InterruptRule> interrupts = readInterruptRules();
    fs::path scratch = fs::temp_directory_path() / ("zul-crosscheck-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::ofstream(scratch / "empty.asm") << "\tend\n";
    ASSERT_GT(gpasmDescriptions().size(), 400u) << "is gputils installed?";

    std::vector<std::vector<std::string>> diffs(parts.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (size_t k; (k = next++) < parts.size();)
                diffs[k] = compareWithGputils(parts[k], keywords, rules, interrupts, scratch);
        });
    for (std::thread& w : workers) w.join();
    fs::remove_all(scratch);

    ASSERT_GT(parts.size(), 400u);
    int shown = 0;
    for (size_t k = 0; k < parts.size(); ++k)
        for (const std::string& d : diffs[k])
            if (shown++ < 40) ADD_FAILURE() << parts[k].name() << ": " << d;
    EXPECT_EQ(shown, 0) << "differences in all";
}

TEST_F(DevicesDat, PartsWithADebuggerStyleHaveItsRecordAndRoomForIt) {
    std::vector<DEVICE_RECORD> parts;
    db.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) { return r.get(device_field::icd_type) ? parts.push_back(r), true : true; }, 0xFF);
    ASSERT_FALSE(parts.empty());
    for (const DEVICE_RECORD& part : parts) {
        SCOPED_TRACE(part.name());
        DEBUGGER_RECORD icd;
        ASSERT_TRUE(db.FindDebuggerRecord(part.get(device_field::icd_type), icd));
        // #device ICD=TRUE ends program memory where the debugger's begins: inside the part, not at 0.
        uint32_t reservedFrom = icd.get(debugger_field::rrstart);
        EXPECT_GT(reservedFrom, 0u);
        EXPECT_LT(reservedFrom / 2, part.maxCodeSize());
        EXPECT_GE(icd.get(debugger_field::rromend), reservedFrom);
        for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j) {
            uint16_t a = icd.reservedRam(j);
            if (a == DEBUGGER_RECORD::kNoAddress) continue;
            EXPECT_TRUE(part.isPic18() ? part.bankPresent(a / 256) : part.ramMap(a) == 0) << "RAM " << a;
        }
        for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount && icd.forcedFuse(j); ++j) {
            std::string fuse = db.GetKeywordName(icd.forcedFuse(j));
            bool known = false;
            for (int i = 1; i <= part.slotCount() && part.keywordSlot(i).keyword; ++i)
                known = known || db.GetKeywordName(part.keywordSlot(i).keyword) == fuse;
            EXPECT_TRUE(known) << "forced fuse " << fuse;
        }
    }
}

// tables/device_ids.txt reaches devices.dat: each named part has its ID, mask and algorithm, every
// line names a source, no other part has an ID, and no ID read from one part matches another's record.
TEST_F(DevicesDat, DeviceIdTableIsWhatTheRecordsHold) {
    struct Row {
        uint16_t id, mask;
        int algorithm;
    };
    std::map<std::string, Row> table;
    std::istringstream in(readText(fs::path(ZUL_SOURCE_DIR) / "devices/tables/device_ids.txt"));
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string part, id, mask, source;
        int algorithm = 0;
        if (!(words >> part)) continue;
        ASSERT_TRUE(words >> id >> mask >> algorithm) << line;
        std::getline(words, source);
        EXPECT_NE(source.find("programming document"), std::string::npos) << part << ": no source named";
        table[part] = {static_cast<uint16_t>(std::stoul(id, nullptr, 0)),
                       static_cast<uint16_t>(std::stoul(mask, nullptr, 0)), algorithm};
    }
    for (const char* part : {"PIC16F877A", "PIC16F876A", "PIC16F628A", "PIC12F675", "PIC16F84A", "PIC18F452",
                             "PIC18F252", "PIC18F4520", "PIC18F2520"})
        EXPECT_TRUE(table.count(part)) << part;

    std::vector<DEVICE_RECORD> withId;
    db.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            auto row = table.find(r.name());
            if (row == table.end()) {
                EXPECT_EQ(r.get(device_field::hw_device_id), 0) << r.name();
                EXPECT_EQ(r.get(device_field::hw_device_mask), 0) << r.name();
                return true;
            }
            EXPECT_EQ(r.get(device_field::hw_device_id), row->second.id) << r.name();
            EXPECT_EQ(r.get(device_field::hw_device_mask), row->second.mask) << r.name();
            EXPECT_EQ(r.get(device_field::programming_algorithm), row->second.algorithm) << r.name();
            withId.push_back(r);
            return true;
        },
        0xFF);
    ASSERT_EQ(withId.size(), table.size());
    for (const DEVICE_RECORD& a : withId)
        for (const DEVICE_RECORD& b : withId) {
            if (&a == &b || a.isPic18() != b.isPic18()) continue;
            const uint16_t mask = b.get(device_field::hw_device_mask);
            EXPECT_NE(a.get(device_field::hw_device_id) & mask, b.get(device_field::hw_device_id) & mask)
                << a.name() << " reads as " << b.name();
        }
}
