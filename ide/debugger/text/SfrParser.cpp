/*
 * Renders one peripheral's section of a register description as text, from RAM bytes and the
 * part's feature names. The section is cut out by its tag and read from top to bottom: ":" lines
 * define registers, "!" lines define bit groups, and numbered lines after a group name its values.
 * Groups point to registers already stored, so a register's line must come before the groups that
 * use it. Both lists belong to the processor and are emptied at the start of each run. The bytes
 * of the device record decide which sections and features a part has.
 */
#include "SfrParser.h"

#include "TextFileLines.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace zul::debugger {
namespace {

// Bounds how far a value number in the text can make SetValueName grow a group's list of names.
constexpr std::size_t kValueNameLimit = 65535;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Register and group lines go through here before they are cut into fields, so blanks around
// commas, dots and brackets make no difference.
std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!isBlank(c)) out += c;
    return out;
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A hex field of upper-case digits; none for an empty field, another character or overflow.
std::optional<int> hexField(std::string_view text) {
    // Seven hex digits reach at most 0xFFFFFFF, which fits a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count towards the seven.
    if (text.empty() || text.size() > 7) return std::nullopt;
    int value = 0;
    for (char c : text) {
        const char* digits = "0123456789ABCDEF";
        const char* at = std::find(digits, digits + 16, c);
        if (at == digits + 16) return std::nullopt;
        value = value * 16 + int(at - digits);
    }
    return value;
}

// A feature that the part must have or, when negated, must not have.
struct Condition {
    bool negated = false;
    std::string feature;
};

// "(" ["!"] FEATURE ")" ...; none when the text is not such a sequence.
std::optional<std::vector<Condition>> conditions(std::string_view text, bool negationAllowed) {
    // Empty text gives an empty list, not a failure; this is how lines without conditions pass.
    std::vector<Condition> out;
    while (!text.empty()) {
        if (text.front() != '(') return std::nullopt;
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        Condition c;
        c.feature = std::string(text.substr(1, close - 1));
        // Where negation is not allowed, as for registers, the "!" stays in the name and is
        // compared as part of it.
        if (negationAllowed && !c.feature.empty() && c.feature.front() == '!') {
            c.negated = true;
            c.feature.erase(0, 1);
        }
        out.push_back(std::move(c));
        text.remove_prefix(close + 1);
    }
    return out;
}

// All conditions must hold. An empty list is met, so a line without conditions applies to every
// part.
bool met(const std::vector<Condition>& list, const std::vector<std::string>& features) {
    return std::all_of(list.begin(), list.end(), [&](const Condition& c) {
        const bool present = std::find(features.begin(), features.end(), c.feature) != features.end();
        return present != c.negated;
    });
}

struct RegisterLine {
    std::string name;
    int address = 0, mask = 0;
    std::vector<Condition> conditions;
};

// The text must begin with its ":" marker, which is dropped unchecked. ":T0CON, FD5, FF (PIC18)"
// gives the address 0xFD5, the mask 0xFF and one condition.
std::optional<RegisterLine> parseRegister(std::string_view line) {
    const std::string s = withoutBlanks(line).substr(1);
    const std::size_t comma1 = s.find(',');
    if (comma1 == std::string::npos) return std::nullopt;
    const std::size_t comma2 = s.find(',', comma1 + 1);
    if (comma2 == std::string::npos) return std::nullopt;
    std::size_t open = s.find('(', comma2);
    // Without conditions the mask field runs to the end of the text, and the condition text is
    // empty.
    if (open == std::string::npos) open = s.size();
    RegisterLine r;
    r.name = s.substr(0, comma1);
    const auto address = hexField(std::string_view(s).substr(comma1 + 1, comma2 - comma1 - 1));
    const auto mask = hexField(std::string_view(s).substr(comma2 + 1, open - comma2 - 1));
    auto list = conditions(std::string_view(s).substr(open), false);
    if (r.name.empty() || !address || !mask || !list) return std::nullopt;
    r.address = *address;
    r.mask = *mask;
    r.conditions = std::move(*list);
    return r;
}

// The register is kept by name here, because whether it exists for this part is known only when
// Process looks it up.
struct FieldText {
    std::string reg;
    int firstBit = 0, width = 1;
};
struct GroupLine {
    std::string name;
    std::vector<FieldText> fields;
    std::vector<Condition> conditions;
};

// "!Rate, T0CON.0:3" gives the group "Rate" with one field of three bits from bit 0. A field
// without ":" is one bit wide. One bad bit number or width rejects the whole line.
std::optional<GroupLine> parseGroup(std::string_view line) {
    const std::string s = withoutBlanks(line).substr(1);
    const std::size_t comma = s.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::size_t open = s.find('(', comma);
    if (open == std::string::npos) open = s.size();
    GroupLine g;
    g.name = s.substr(0, comma);
    auto list = conditions(std::string_view(s).substr(open), true);
    if (!list) return std::nullopt;
    g.conditions = std::move(*list);
    std::string_view rest = std::string_view(s).substr(comma + 1, open - comma - 1);
    while (rest.find('.') != std::string_view::npos) {
        // For the last field find gives npos, and the minimum turns that into the length of the
        // rest.
        const std::size_t end = std::min(rest.find(','), rest.size());
        const std::string_view field = rest.substr(0, end);
        const std::size_t dot = field.find('.');
        if (dot == std::string_view::npos) break;  // scanning ends at a field without a bit
        const std::size_t colon = field.find(':', dot);
        FieldText f;
        f.reg = std::string(field.substr(0, dot));
        // Bit numbers and widths are read as hex, so "A" is bit 10 and "10" is bit 16.
        const auto bit =
            hexField(field.substr(dot + 1, (colon == std::string_view::npos ? field.size() : colon) - dot - 1));
        if (f.reg.empty() || !bit) return std::nullopt;
        f.firstBit = *bit;
        if (colon != std::string_view::npos) {
            const auto width = hexField(field.substr(colon + 1));
            if (!width) return std::nullopt;
            f.width = *width;
        }
        g.fields.push_back(std::move(f));
        // After the last field end equals the size, and skipping a comma that is not there would
        // run past the view.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return g;
}

// 0x87 becomes "87" and 0xFD5 becomes "FD5".
std::string hexAddress(int address) {
    char text[16];
    std::snprintf(text, sizeof text, address < 256 ? "%02X" : "%03X", unsigned(address));
    return text;
}

// Text longer than its column is not cut; it pushes the following columns to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string columns(const std::string& a, std::size_t wa, const std::string& b, std::size_t wb, const std::string& c,
                    std::size_t wc, const std::string& d, std::size_t wd) {
    return padded(a, wa) + " " + padded(b, wb) + " " + padded(c, wc) + " " + padded(d, wd);
}

}  // namespace

// No value means that the register's address lay outside the RAM given to Process. Callers must
// keep this apart from a value of 0.
std::optional<int> TRegister::MaskedValue() const {
    if (!value) return std::nullopt;
    return *value & mask;
}

// With a masked value of 0xC7, the field at bit 0 with width 3 gives 0xC7 & 7 = 7, and the one at
// bit 7 with width 1 gives 1.
std::optional<int64_t> TBits::Value() const {
    const auto masked = reg ? reg->MaskedValue() : std::nullopt;
    if (!masked) return std::nullopt;
    // These limits and the width test below keep the shift counts inside the range the language
    // defines.
    if (width < 1 || firstBit >= 32) return 0;
    const int64_t bits = int64_t(*masked) >> firstBit;
    return width >= 32 ? bits : bits & ((int64_t(1) << width) - 1);
}

// The first field supplies the lowest bits: a two-bit field holding 3 followed by a one-bit field
// holding 1 gives 3 | 1 << 2 = 7. One field without a value leaves the whole group without one,
// while a group with no fields is 0.
std::optional<int64_t> TBitGroup::Value() const {
    int64_t value = 0;
    int shift = 0;
    for (const TBits& f : fields) {
        const auto v = f.Value();
        if (!v) return std::nullopt;
        // Fields that would start at bit 32 or higher add nothing to the value.
        if (shift < 32) value |= *v << shift;
        shift += std::clamp(f.width, 0, 32);
    }
    return value;
}

// A value without a name gives empty text, whether it lies past the list or in a gap between named
// values.
std::string TBitGroup::ValueName() const {
    const auto v = Value();
    if (!v || *v < 0 || uint64_t(*v) >= valueNames.size()) return {};
    return valueNames[std::size_t(*v)];
}

// Growing the list fills skipped numbers with empty names. The caller limits the index.
void TBitGroup::SetValueName(std::size_t index, const std::string& text) {
    if (valueNames.size() <= index) valueNames.resize(index + 1);
    valueNames[index] = text;
}

// The registers are held through unique_ptr, so the returned pointer stays valid while the vector
// grows. It ends when Process clears the list, and the fields of the groups rely on that.
TRegister* TFileProcessor::FindRegister(std::string_view name) const {
    for (const auto& r : registers_)
        if (r->name == name) return r.get();
    return nullptr;
}

// A name seen again returns the same object, so a later line overwrites it in place: it keeps its
// row in the output, and groups that already point to it see the new data.
TRegister& TFileProcessor::RegisterNamed(const std::string& name) {
    if (TRegister* r = FindRegister(name)) return *r;
    registers_.push_back(std::make_unique<TRegister>());
    registers_.back()->name = name;
    return *registers_.back();
}

TBitGroup& TFileProcessor::GroupNamed(const std::string& name) {
    for (const auto& g : groups_)
        if (g->name == name) return *g;
    groups_.push_back(std::make_unique<TBitGroup>());
    groups_.back()->name = name;
    return *groups_.back();
}

// The RAM is indexed by register address. Lines of either kind that are malformed or do not apply
// to the part are skipped silently, while a bad value number under an open group throws.
std::vector<std::string> TFileProcessor::Process(std::span<const uint8_t> ram, const std::vector<std::string>& features,
                                                 const std::vector<std::string>& lines) {
    registers_.clear();
    groups_.clear();
    TBitGroup* open = nullptr;
    for (const std::string& raw : lines) {
        std::string_view line = raw;
        // The comment is cut before anything else, so a value name cannot contain "//" either.
        line = line.substr(0, line.find("//"));
        const std::string_view content = trimmed(line);
        if (content.empty()) continue;
        if (content.front() == ':') {
            open = nullptr;
            const auto r = parseRegister(content);
            if (!r || !met(r->conditions, features)) continue;
            TRegister& reg = RegisterNamed(r->name);
            reg.address = r->address;
            reg.mask = r->mask;
            // An address past the end of the RAM leaves the register without a value; it is still
            // listed, with dashes.
            reg.value = std::size_t(r->address) < ram.size() ? std::optional<uint8_t>(ram[std::size_t(r->address)])
                                                             : std::nullopt;
        } else if (content.front() == '!') {
            // Closed before the conditions are judged, so that the value lines of a skipped group
            // are ignored and do not end up in the group before it.
            open = nullptr;
            const auto g = parseGroup(content);
            if (!g || !met(g->conditions, features)) continue;
            TBitGroup& group = GroupNamed(g->name);
            // A repeated group starts with new fields but keeps its earlier value names until they
            // are overwritten.
            group.fields.clear();
            // A field whose register is not defined for this part is left out, and the fields
            // after it move down into its bits.
            for (const FieldText& f : g->fields)
                if (const TRegister* reg = FindRegister(f.reg)) group.fields.push_back(TBits{reg, f.firstBit, f.width});
            open = &group;
        } else if (open) {
            // The first colon splits the line, so a name may hold more of them: "7:1:256" names
            // value 7 "1:256". A line without a colon ends the list of names.
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                open = nullptr;
                continue;
            }
            const std::string number(trimmed(line.substr(0, colon)));
            std::size_t index = 0;
            const bool digits = !number.empty() &&
                                std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
            // The length is checked first so that stoul cannot overflow; "99999" still converts
            // and is then refused by the limit.
            if (digits && number.size() <= 5) index = std::stoul(number);
            if (!digits || number.size() > 5 || index > kValueNameLimit)
                throw SfrError("'" + number + "' is not a value number (0 to 65535) in the line \"" + raw + "\"");
            open->SetValueName(index, std::string(line.substr(colon + 1)));
        }
    }

    std::vector<std::string> out;
    for (const auto& r : registers_) {
        // Bit 7 comes first. "X" marks a bit outside the mask and "-" a bit with no value: mask
        // 0x0F and value 0x24 give "XXXX0100".
        std::string bits;
        for (int b = 7; b >= 0; --b)
            bits += !(r->mask >> b & 1) ? 'X' : !r->value ? '-' : (*r->value >> b & 1) ? '1' : '0';
        char value[8] = "--";
        // This column shows the whole byte, without the mask.
        if (r->value) std::snprintf(value, sizeof value, "0x%02X", unsigned(*r->value));
        out.push_back(columns(r->name, 10, hexAddress(r->address), 5, bits, 10, value, 6));
    }
    // Two empty lines part the registers from the groups, and they are there even when either list
    // is empty.
    out.emplace_back();
    out.emplace_back();
    for (const auto& g : groups_) {
        std::string fields;
        for (const TBits& f : g->fields) {
            if (!fields.empty()) fields += ",";
            fields += hexAddress(f.reg->address) + "." + std::to_string(f.firstBit);
            if (f.width > 1) fields += "-" + std::to_string(f.firstBit + f.width);
        }
        const auto value = g->Value();
        out.push_back(columns(g->name, 10, fields, 15, value ? std::to_string(*value) : "-", 3, g->ValueName(), 0));
    }
    return out;
}

// The tag must fill its line exactly. The section ends at the first empty line or the next line
// starting with "#"; an unknown tag gives no lines and no error.
std::vector<std::string> ReadPeripheralSection(std::istream& in, std::string_view tag) {
    std::vector<std::string> lines;
    bool inside = false;
    std::string line;
    while (GetTextLine(in, line)) {
        if (!inside) {
            inside = line == tag;
            continue;
        }
        if (line.empty() || line.front() == '#') break;
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LoadPeripheralSection(const std::filesystem::path& sfrFile, std::string_view tag) {
    std::ifstream in(sfrFile, std::ios::binary);
    if (!in) throw SfrError("Error reading " + sfrFile.string());
    auto lines = ReadPeripheralSection(in, tag);
    // Tells a read error from the normal end of the text, which would otherwise look like a short
    // section.
    if (in.bad()) throw SfrError("Error reading " + sfrFile.string());
    return lines;
}

std::vector<std::string> ProcessPeripheralSection(std::span<const uint8_t> ram,
                                                  const std::vector<std::string>& features,
                                                  const std::vector<std::string>& sectionLines) {
    TFileProcessor processor;
    return processor.Process(ram, features, sectionLines);
}

// The order of the table is the order of the result, and the first field of each entry is the tag
// that ReadPeripheralSection looks for.
std::vector<PeripheralSectionTag> PeripheralSectionsOf(const DeviceFileRecord& part) {
    struct Entry {
        const char* tag;
        const char* caption;
        int offset;  // the record byte that must be nonzero, -1 always
    };
    static const Entry kSections[] = {
        {"#ADC", "Analog/Digital Conv", 535},
        {"#CCP", "Capture/Compare/PWM", 543},
        {"#PSP", "Paralell Slave Port (PSP)", 542},
        {"#SPI", "Serial Port Interface (SPI)", 540},
        {"#TIMER0", "Timer 0", -1},
        {"#TIMER1", "Timer 1", 541},
        {"#TIMER2", "Timer 2", 935},
        {"#TIMER3", "Timer 3", 921},
        {"#TIMER4", "Timer 4", 1016},
        {"#USART", "Serial Comm Interface (SCI)", 534},
        {"#USB", "USB", 1020},
        {"#LCD", "LCD", 547},
        {"#CAN", "CAN", 922},
        {"#VRG", "VRG", 1019},
        {"#EEPROM", "EEPROM", 536},
        {"#OSR", "Misc MPU Registers", -1},
        {"#IR", "Interrupts", -1},
    };
    std::vector<PeripheralSectionTag> out;
    for (const Entry& e : kSections)
        if (e.offset < 0 || part.bytes[std::size_t(e.offset)] != 0) out.push_back({e.tag, e.caption});
    return out;
}

// These names are what the conditions in the section lines are compared with, so the spelling must
// match exactly, including case.
std::vector<std::string> PeripheralFeaturesOf(const DeviceFileRecord& part) {
    const auto byte = [&](int offset) { return part.bytes[std::size_t(offset)]; };
    const int family = byte(530), ad = byte(535), ccp = byte(543);
    // The tests differ in kind: the "A/D" names need one exact value, the ccp names build up, so
    // that 4 gives CCP1, CCP2 and ECCP, and TRIS is present when its byte is zero.
    const std::pair<const char*, bool> kFeatures[] = {
        {"PIC16", family == 1},    {"PIC18", family == 3},     {"INTS", family != 0},      {"PINTS", byte(537) != 0},
        {"A/DNORM", ad == 1},      {"A/D10BITANSEL", ad == 9}, {"A/D10BIT", ad == 4},      {"CCP1", ccp >= 1},
        {"CCP2", ccp >= 2},        {"TRIS", byte(546) == 0},   {"POR", byte(538) != 0},    {"SCI", byte(534) != 0},
        {"SCI2", byte(1017) != 0}, {"SCI-9", byte(828) != 0},  {"USB", byte(1020) != 0},   {"CAN", byte(922) != 0},
        {"SPI", byte(540) != 0},   {"I2C", byte(545) != 0},    {"I2C-MS", byte(827) != 0}, {"TIM1", byte(541) != 0},
        {"TIM2", byte(935) != 0},  {"TIM3", byte(921) != 0},   {"TIM4", byte(1016) != 0},  {"ECCP", ccp >= 4},
        {"PSP", byte(542) != 0},   {"VREF", byte(1019) != 0},  {"LCD", byte(547) != 0},    {"PRGMEM", byte(829) != 0},
        {"COMP", byte(539) != 0},
    };
    std::vector<std::string> out;
    for (const auto& [name, present] : kFeatures)
        if (present) out.emplace_back(name);
    // The part's own name counts as a feature, so a condition can single out one part.
    out.push_back(part.name());
    return out;
}

}  // namespace zul::debugger
