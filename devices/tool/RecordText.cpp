// Record text: parsing "key = value" lines into a record, and printing a record back as such lines.
#include "RecordText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zul::devices {

namespace {

// The single-number fields of a part record, in the order their lines are printed.
struct PlainField {
    // Matched letter for letter, case included, against the text before the "=" sign; the same
    // spelling is used when the line is printed.
    const char* name;
    // Position of the lowest byte in the record's bytes; a wider field continues upwards from
    // there, low byte first.
    uint16_t offset;
    // Size in bytes. It must stay below 8, because the range check shifts a 64-bit 1 left by 8 *
    // width.
    uint8_t width;
    // Affects printing only; number() takes decimal or 0x notation for any field.
    bool hex;
};

// One entry here is enough for a field to be both read and printed. The name, family, code size,
// RAM, interrupt sources, PDF file and fuse slots need more than a plain number and are handled by
// their own branches in applyPartLine, recordFromText and printPart.
constexpr PlainField kPartFields[] = {
    {"device_base", 528, 2, false},
    {"mplabn", 824, 2, true},
    {"hw_device_id", 549, 2, true},
    {"hw_device_mask", 551, 2, true},
    {"ID_ADDR", 601, 2, true},
    {"access_split", 932, 1, true},
    {"has_shared_7x", 937, 1, false},
    {"Scratch_start", 531, 1, true},
    {"data_eeprom", 536, 1, false},
    {"eeprom_alg", 934, 1, false},
    {"stacksize", 830, 1, false},
    {"osccal_location", 826, 1, true},
    {"programming_algorithm", 553, 1, false},
    {"icd_type", 554, 1, false},
    {"flash_write_block", 555, 1, false},
    {"flash_erase_block", 556, 2, false},
    {"port_a", 603, 1, true},
    {"port_b", 604, 1, true},
    {"port_c", 605, 1, true},
    {"port_d", 606, 1, true},
    {"port_e", 607, 1, true},
    {"port_f", 608, 1, true},
    {"port_g", 609, 1, true},
    {"port_h", 923, 1, true},
    {"port_j", 924, 1, true},
    {"port_k", 933, 1, true},
    {"has_uart", 534, 1, false},
    {"has_uart2", 1017, 1, false},
    {"uartx1", 940, 1, false},
    {"uartr1", 941, 1, false},
    {"uartx2", 942, 1, false},
    {"uartr2", 943, 1, false},
    {"HAS_SPI", 540, 1, false},
    {"HAS_I2C", 545, 1, false},
    {"has_i2c_master", 827, 1, false},
    {"HAS_TIMER1", 541, 1, false},
    {"HAS_TIMER2", 935, 1, false},
    {"HAS_TIMER3", 921, 1, false},
    {"HAS_TIMER4", 1016, 1, false},
    {"has_timer5", 947, 1, false},
    {"CCP_COUNT", 543, 1, false},
    {"has_lcd", 547, 1, false},
    {"HAS_CAN", 922, 1, false},
    {"has_usb", 1020, 1, false},
    {"has_vref", 1019, 1, false},
    {"has_wdtcon", 945, 1, false},
    {"advsci", 946, 1, false},
    {"eccp", 948, 1, false},
    {"has_motorcon", 1015, 1, false},
    {"HAS_IOC", 938, 1, false},
    {"HAS_POR", 538, 1, false},
    {"HAS_PSP", 542, 1, false},
    {"has_9sci", 828, 1, false},
    {"has_extmem", 939, 1, false},
    {"HAS_ROM_ACCESS", 829, 1, false},
    {"no_tris", 546, 1, false},
    {"has_high_sfr", 548, 1, false},
    {"ADC_CHANNELS", 594, 1, false},
    {"ad_kind", 535, 1, false},
    {"has_cmcon", 539, 1, false},
    {"osccon", 944, 1, false},
    {"emulator", 936, 1, false},
    {"NO_SIMPLE_INTERRUPTS", 537, 1, false},
    {"IS_OBSOLETE", 864, 1, false},
    {"dip_pins", 915, 1, false},
    {"pinout", 916, 1, false},
    {"par_word", 597, 2, true},
    {"errata", 610, 4, true},
};

// Offsets are reused between record kinds: 528 holds the two-byte device_base of a part but the
// four-byte debug_start here. The table must therefore always be picked by the record's kind.
constexpr PlainField kDebuggerFields[] = {
    {"debug_start", 528, 4, true}, {"debug_size", 532, 2, true}, {"rrstart", 598, 4, true},
    {"rromend", 602, 4, true},     {"waddress", 606, 2, true},   {"load_count", 894, 2, false},
};

// Decides which keys a record accepts and which printer runs. It is derived from the name alone,
// so renaming a record can change how its text is read.
enum class Kind { Part, Debugger, Other };

// The "@ICD" test has to come first, since such names also start with "@" and would otherwise be
// taken as Other.
Kind kindOfName(const std::string& name) {
    if (name.starts_with("@ICD")) return Kind::Debugger;
    if (name.starts_with("@")) return Kind::Other;
    return Kind::Part;
}

// Dropping "\r" lets sources with Windows line ends read the same as others. Text made of blanks
// alone gives an empty string, which readLines uses to skip the line.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits at any run of white space, so extra blanks between values do no harm. Empty text gives an
// empty vector, which is how a bare "banks =" line reads as no banks.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Builds the text from the lowest digit up, padding with zeros to the given digits: 0x5 with 3
// digits gives "0x005". A value needing more digits is printed in full, not cut.
std::string hex(uint64_t v, int digits) {
    std::string text;
    for (; v != 0 || digits > 0; v >>= 4, --digits) text.insert(text.begin(), "0123456789ABCDEF"[v & 15]);
    return "0x" + text;
}

// One "key = value" line of a source, with where it came from.
struct Line {
    std::string key;
    std::string value;
    // Source name and line number, as in "source:12", put in front of every message that fail()
    // throws.
    std::string where;
};

[[noreturn]] void fail(const Line& line, const std::string& what) {
    throw DeviceDatabaseError(line.where + ": " + what);
}

// Base 0 lets the prefix choose the notation: "0x10" is 16, "10" is ten, and a leading zero means
// octal, so "010" is 8. The limit is inclusive and protects the narrowing casts of the callers.
uint64_t number(const Line& line, const std::string& text, uint64_t limit) {
    size_t used = 0;
    unsigned long long v = 0;
    try {
        v = std::stoull(text, &used, 0);
    } catch (const std::exception&) {
        // Text without digits and values too large for 64 bits both arrive here and are reported
        // as not a number by the test below.
        used = 0;
    }
    // The whole text must be consumed: "12x" stops after 2 of its 3 characters and is refused
    // instead of reading as 12.
    if (used == 0 || used != text.size()) fail(line, "\"" + text + "\" is not a number");
    if (v > limit) fail(line, text + " is larger than " + std::to_string(limit));
    return v;
}

// Returns nullptr for an unknown key, which sends the caller on to its "unknown field" branch.
const PlainField* findField(const PlainField* begin, const PlainField* end, const std::string& key) {
    auto it = std::find_if(begin, end, [&](const PlainField& f) { return key == f.name; });
    return it == end ? nullptr : it;
}

// Stores low byte first: 0x1234 in a two-byte field becomes 34 12. Bits above the width are
// dropped without notice, so callers check the range through number() beforehand.
void setPlain(DeviceFileRecord& r, const PlainField& f, uint64_t v) {
    for (int k = 0; k < f.width; ++k) r.bytes[f.offset + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Inverse of setPlain. Each byte is widened to 64 bits before the shift, so the top byte of a
// four-byte field cannot run into the sign bit of an int.
uint64_t getPlain(const DeviceFileRecord& r, const PlainField& f) {
    uint64_t v = 0;
    for (int k = 0; k < f.width; ++k) v |= static_cast<uint64_t>(r.bytes[f.offset + k]) << (8 * k);
    return v;
}

// Keywords are numbered from 1, which leaves 0 free to mean "no keyword". If a name is listed
// twice, the first position is used.
int keywordIndex(const Line& line, const std::string& name, const std::vector<std::string>& keywords) {
    auto it = std::find(keywords.begin(), keywords.end(), name);
    if (it == keywords.end()) fail(line, "the keyword " + name + " is not in the keyword list");
    return static_cast<int>(it - keywords.begin()) + 1;
}

// Inverse of keywordIndex. The empty string for 0 or an index past the list is what the printers
// take as the end of the fuses.
std::string keywordName(int index, const std::vector<std::string>& keywords) {
    return index >= 1 && static_cast<size_t>(index) <= keywords.size() ? keywords[index - 1] : std::string();
}

std::vector<Line> readLines(const std::string& text, const std::string& source) {
    std::vector<Line> lines;
    std::istringstream in(text);
    // Counts every physical line, blank and comment lines too, so the messages match what an
    // editor shows. Within this function it hides the number() function.
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        // A "#" starts a comment wherever it stands; there is no quoting or escape. This is why
        // printableName refuses names containing one.
        std::string body = trim(raw.substr(0, raw.find('#')));
        if (body.empty()) continue;
        Line line{{}, {}, source + ":" + std::to_string(number)};
        // Splits at the first "=" only, so a value may itself contain that sign.
        size_t eq = body.find('=');
        if (eq == std::string::npos) fail(line, "expected \"key = value\"");
        line.key = trim(body.substr(0, eq));
        line.value = trim(body.substr(eq + 1));
        lines.push_back(line);
    }
    return lines;
}

// "bytes 0x1F0 = 01 02 03": raw bytes from an offset, applied after every named field.
void applyBytes(DeviceFileRecord& r, const Line& line) {
    std::vector<std::string> key = words(line.key);
    // The key is two words, "bytes" and the offset. The offset follows the usual notation rules,
    // but the values are always hexadecimal because "0x" is put before each: "10" there stores 16.
    uint64_t offset = number(line, key.at(1), kRecordSize - 1);
    std::vector<std::string> values = words(line.value);
    // Tested before the first write, so the loop below cannot leave the record's bytes.
    if (offset + values.size() > kRecordSize) fail(line, "the bytes run past the end of the record");
    for (size_t k = 0; k < values.size(); ++k)
        r.bytes[offset + k] = static_cast<uint8_t>(number(line, "0x" + values[k], 0xFF));
}

// The part fields that depend on the family: RAM map or banks, and the keyword slots.
void applyPartLine(DEVICE_RECORD& r, const Line& line, const std::vector<std::string>& keywords, int& slot) {
    // The keys with their own format are tried before the table of plain fields. The slot counter
    // belongs to the caller and runs on from one fuse line to the next, so the order of the fuse
    // lines decides their slots.
    if (line.key == "MAX_CODE_SIZE") {
        r.setMaxCodeSize(static_cast<uint32_t>(number(line, line.value, 0xFFFFFF)));
    } else if (line.key == "ram") {
        // The answer depends on the family, which recordFromText stores before any of these lines
        // are applied.
        if (r.isPic18()) fail(line, "a PIC18 record gives its RAM as \"banks\"");
        for (const std::string& range : words(line.value)) {
            // Both ends of a range are included. "0x020-0x07F" marks 96 addresses, while a lone
            // "0x020" has no dash and serves as its own end.
            size_t dash = range.find('-');
            uint64_t low = number(line, range.substr(0, dash), 511);
            uint64_t high = dash == std::string::npos ? low : number(line, range.substr(dash + 1), 511);
            // Zero means usable. The map was filled with 0xFF beforehand, so addresses not listed
            // stay unusable, and repeated or overlapping ranges do no harm.
            for (uint64_t a = low; a <= high; ++a) r.setRamMap(a, 0);
        }
    } else if (line.key == "banks") {
        if (!r.isPic18()) fail(line, "only a PIC18 record has RAM banks");
        // Banks are single hexadecimal digits: "A" is bank 10, while "15" would read as 21 and be
        // refused.
        for (const std::string& bank : words(line.value))
            r.setBankPresent(static_cast<int>(number(line, "0x" + bank, 15)), true);
    } else if (line.key == "intchecks") {
        // The limit is 48 bits, matching the 12 hexadecimal digits printPart writes.
        r.setInterruptSources(number(line, line.value, 0xFFFFFFFFFFFFull));
    } else if (line.key == "pdffile") {
        r.setPdfFile(line.value);
    } else if (line.key == "fuse") {
        std::vector<std::string> v = words(line.value);
        if (v.size() != 4) fail(line, "a fuse line is: keyword word mask value");
        // Slots count from 1, so the counter is raised before use; the check keeps the slot number
        // within this record's slotCount().
        if (++slot > r.slotCount()) fail(line, "more keyword slots than the record holds");
        // The text order is keyword, word, mask, value, but the slot takes keyword, mask, value,
        // word; hence the indexes 0, 2, 3, 1.
        KEYWORD_SLOT s{
            static_cast<uint8_t>(keywordIndex(line, v[0], keywords)), static_cast<uint16_t>(number(line, v[2], 0xFFFF)),
            static_cast<uint16_t>(number(line, v[3], 0xFFFF)), static_cast<uint8_t>(number(line, v[1], 0xFF))};
        try {
            r.setKeywordSlot(slot, s);
        } catch (const DeviceDatabaseError& e) {
            // Rethrows the setter's message with the source line in front, which the setter cannot
            // know.
            fail(line, e.what());
        }
    } else if (const PlainField* f = findField(std::begin(kPartFields), std::end(kPartFields), line.key)) {
        // The largest value follows from the width: 255 for one byte, 0xFFFFFFFF for four. The 1
        // must be 64 bits wide, since shifting an int by 32 is undefined.
        setPlain(r, *f, number(line, line.value, (uint64_t{1} << (8 * f->width)) - 1));
    } else {
        // An unknown key stops the reading, so a misspelt field cannot silently stay at its
        // default.
        fail(line, "unknown field " + line.key);
    }
}

// The bytes of an Intel HEX file from its lowest address on (gaps read 0xFF); the file is named
// relative to the folder of the record's source.
std::vector<uint8_t> executiveImage(const Line& line, const std::string& source) {
    const std::filesystem::path path = std::filesystem::path(source).parent_path() / line.value;
    std::ifstream in(path);
    if (!in) fail(line, "cannot read the executive image " + path.string());
    // Sorted by address, so the first and last keys give the extent of the image whatever the
    // order of the lines. A byte given twice keeps its later value.
    std::map<uint32_t, uint8_t> bytes;
    // Upper 16 address bits, set by a type 4 record and valid for all data records up to the next
    // one.
    uint32_t upper = 0;
    for (std::string text; std::getline(in, text);) {
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (text.empty()) continue;
        // The shortest record is a colon and five bytes, 11 characters. With two digits per byte
        // after the colon, a proper line always has an odd length. This also guarantees that v[0]
        // to v[3] exist below.
        if (text[0] != ':' || text.size() < 11 || text.size() % 2 == 0) fail(line, "bad HEX line in " + path.string());
        std::vector<uint8_t> v;
        for (size_t k = 1; k + 1 < text.size(); k += 2) {
            unsigned byte = 0;
            if (std::sscanf(text.substr(k, 2).c_str(), "%2x", &byte) != 1)
                fail(line, "bad HEX digits in " + path.string());
            v.push_back(static_cast<uint8_t>(byte));
        }
        uint8_t sum = 0;
        for (uint8_t b : v) sum = static_cast<uint8_t>(sum + b);
        // All bytes including the checksum must add up to 0 modulo 256, and the count byte must
        // match: besides the data there are count, two address bytes, type and checksum.
        // ":020000040030CA" has 7 bytes, 2 + 5, and sums to 0x100.
        if (sum != 0 || v.size() != v[0] + 5u) fail(line, "bad HEX checksum or length in " + path.string());
        const uint32_t address = upper | static_cast<uint32_t>(v[1] << 8 | v[2]);
        // Type 0 stores data, type 4 sets the upper address (0x0030 gives 0x300000) and type 1
        // ends the reading. Records of other types are checked like the rest but otherwise
        // ignored.
        if (v[3] == 0)
            for (size_t k = 0; k < v[0]; ++k) bytes[address + static_cast<uint32_t>(k)] = v[4 + k];
        else if (v[3] == 4 && v[0] == 2)
            upper = static_cast<uint32_t>(v[4] << 8 | v[5]) << 16;
        else if (v[3] == 1)
            break;
    }
    // A file without data records gives an empty image; first and last below need at least one
    // byte.
    if (bytes.empty()) return {};
    const uint32_t first = bytes.begin()->first, last = bytes.rbegin()->first;
    // Gaps count towards the length, so two small blocks far apart can exceed the limit.
    if (last - first + 1 > DEBUGGER_RECORD::kExecutiveSize)
        fail(line, "the executive image is longer than " + std::to_string(DEBUGGER_RECORD::kExecutiveSize) + " bytes");
    std::vector<uint8_t> image(last - first + 1, 0xFF);
    // Positions are relative to the lowest address, which itself is not passed on: that byte
    // always lands at index 0.
    for (auto [a, b] : bytes) image[a - first] = b;
    return image;
}

// The caller keeps the entry counter across lines, as with the fuse slots of a part. The source
// name is needed only to find the executive file.
void applyDebuggerLine(DEBUGGER_RECORD& r, const Line& line, const std::vector<std::string>& keywords, int& entry,
                       const std::string& source) {
    if (line.key == "read_algorithm") {
        std::vector<std::string> v = words(line.value);
        if (v.size() != 3) fail(line, "a read_algorithm line is: address count how");
        if (++entry > DEBUGGER_RECORD::kReadAlgorithmEntries) fail(line, "more than 48 read_algorithm entries");
        r.setReadAlgorithm(entry, ReadAlgorithmEntry{static_cast<uint16_t>(number(line, v[0], 0xFFFF)),
                                                     static_cast<uint8_t>(number(line, v[1], 0xFF)),
                                                     static_cast<uint8_t>(number(line, v[2], 6))});
    } else if (line.key == "executive") {
        const std::vector<uint8_t> image = executiveImage(line, source);
        for (size_t k = 0; k < image.size(); ++k) r.setExecutiveByte(k, image[k]);
        // The executive line sets debug_size itself from the length of the image, so a separate
        // line for it is not needed.
        r.set(debugger_field::debug_size, static_cast<uint16_t>(image.size()));
    } else if (line.key == "reserved_ram") {
        std::vector<std::string> v = words(line.value);
        if (v.size() > DEBUGGER_RECORD::kReservedRamCount) fail(line, "more than 32 reserved RAM addresses");
        // Filling starts at index 0 for each line, so a second reserved_ram line overwrites the
        // first instead of adding to it.
        for (size_t j = 0; j < v.size(); ++j)
            r.setReservedRam(static_cast<int>(j), static_cast<uint16_t>(number(line, v[j], 0xFFFF)));
    } else if (line.key == "forced_fuses") {
        std::vector<std::string> v = words(line.value);
        if (v.size() > DEBUGGER_RECORD::kForcedFuseCount) fail(line, "more than 10 forced fuses");
        for (size_t j = 0; j < v.size(); ++j)
            r.setForcedFuse(static_cast<int>(j), static_cast<uint8_t>(keywordIndex(line, v[j], keywords)));
    } else if (const PlainField* f = findField(std::begin(kDebuggerFields), std::end(kDebuggerFields), line.key)) {
        setPlain(r, *f, number(line, line.value, (uint64_t{1} << (8 * f->width)) - 1));
    } else {
        fail(line, "unknown field " + line.key);
    }
}

}  // namespace

// Works in a fixed order whatever the order of the lines: name, family, named fields, and raw
// bytes last. Bad input is reported by an exception, so no partly filled record is returned.
DeviceFileRecord recordFromText(const std::string& text, const std::vector<std::string>& keywords,
                                const std::string& source) {
    std::vector<Line> lines = readLines(text, source);
    // Finds the first line with the key. Later lines repeating name or family are skipped by the
    // loops below and have no effect.
    auto named = [&](const char* key) {
        return std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.key == key; });
    };
    auto nameLine = named("name");
    if (nameLine == lines.end()) throw DeviceDatabaseError(source + ": the record has no name");
    const Kind kind = kindOfName(nameLine->value);

    DeviceFileRecord record;
    if (kind == Kind::Part) {
        DEVICE_RECORD part;
        auto familyLine = named("family");
        if (familyLine == lines.end()) throw DeviceDatabaseError(source + ": a part record needs its family");
        // Must precede the fill and the loop, since the family decides how RAM is stored and which
        // RAM key is accepted. The family line may therefore stand anywhere in the text.
        part.set(device_field::family, static_cast<uint8_t>(number(*familyLine, familyLine->value, 0xFF)));
        // Everything not named usable is not: every RAM-map byte (families 0..6) or bank flag (PIC18).
        if (part.isPic18())
            std::fill(part.bytes.begin(), part.bytes.begin() + 16, 0xFF);
        else if (part.family() < FamilyMemory)
            std::fill(part.bytes.begin(), part.bytes.begin() + 512, 0xFF);
        // Raised before use, so the first fuse line fills slot 1.
        int slot = 0;
        for (const Line& line : lines)
            if (line.key != "name" && line.key != "family" && !line.key.starts_with("bytes"))
                applyPartLine(part, line, keywords, slot);
        record = part;
    } else if (kind == Kind::Debugger) {
        DEBUGGER_RECORD debugger;
        // Marks every entry as unused first. printDebugger stops at the first kNoAddress, and
        // would take any other value for a reserved address.
        for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j)
            debugger.setReservedRam(j, DEBUGGER_RECORD::kNoAddress);
        int entry = 0;
        for (const Line& line : lines)
            if (line.key != "name" && !line.key.starts_with("bytes"))
                applyDebuggerLine(debugger, line, keywords, entry, source);
        record = debugger;
    } else {
        // Neither a part nor a debugger: the first line that is not a name or raw bytes ends the
        // reading with an error.
        for (const Line& line : lines)
            if (line.key != "name" && !line.key.starts_with("bytes"))
                fail(line, "a record of this kind has only raw bytes");
    }
    try {
        record.setName(nameLine->value);
    } catch (const DeviceDatabaseError& e) {
        fail(*nameLine, e.what());
    }
    // Raw bytes come last so that they win over everything set before, the name included.
    // recordToText relies on this to correct whatever the fields could not express.
    for (const Line& line : lines)
        if (line.key.starts_with("bytes")) applyBytes(record, line);
    return record;
}

namespace {

// Zero fields are left out to keep the text short. Nothing is lost by that, since recordToText
// compares the reread record with the real one and adds bytes that differ.
void printPlain(std::ostringstream& out, const DeviceFileRecord& r, const PlainField* begin, const PlainField* end) {
    for (const PlainField* f = begin; f != end; ++f) {
        uint64_t v = getPlain(r, *f);
        if (v == 0) continue;
        out << f->name << " = " << (f->hex ? hex(v, 2 * f->width) : std::to_string(v)) << "\n";
    }
}

void printPart(std::ostringstream& out, const DEVICE_RECORD& r, const std::vector<std::string>& keywords) {
    out << "family = " << int(r.get(device_field::family)) << "\n";
    if (r.maxCodeSize()) out << "MAX_CODE_SIZE = " << r.maxCodeSize() << "\n";
    if (r.isPic18()) {
        out << "banks =";
        for (int b = 0; b < 16; ++b)
            if (r.bankPresent(b))
                out << " "
                    << "0123456789ABCDEF"[b];
        out << "\n";
    } else if (r.family() < FamilyMemory) {
        // Collects neighbouring usable addresses into one range, so 0x20 to 0x7F comes out as
        // "0x020-0x07F". Map values other than 0 all count as unusable here; where they differ
        // from the 0xFF that reading fills in, they follow as raw bytes.
        out << "ram =";
        for (size_t a = 0; a < 512;) {
            if (r.ramMap(a) != 0) {
                ++a;
                continue;
            }
            size_t b = a;
            while (b + 1 < 512 && r.ramMap(b + 1) == 0) ++b;
            out << " " << hex(a, 3) << "-" << hex(b, 3);
            a = b + 1;
        }
        out << "\n";
    }
    printPlain(out, r, std::begin(kPartFields), std::end(kPartFields));
    if (r.interruptSources()) out << "intchecks = " << hex(r.interruptSources(), 12) << "\n";
    if (!r.pdfFile().empty()) out << "pdffile = " << r.pdfFile() << "\n";
    for (int i = 1; i <= r.slotCount(); ++i) {
        KEYWORD_SLOT s = r.keywordSlot(i);
        std::string name = keywordName(s.keyword, keywords);
        // Stops at the first slot without a known keyword instead of skipping it. Reading numbers
        // the slots by line, so a skipped one would move all later fuses down a slot.
        if (name.empty()) break;
        out << "fuse = " << name << " " << int(s.fuseWord) << " " << hex(s.mask, 4) << " " << hex(s.value, 4) << "\n";
    }
}

void printDebugger(std::ostringstream& out, const DEBUGGER_RECORD& r, const std::vector<std::string>& keywords) {
    printPlain(out, r, std::begin(kDebuggerFields), std::end(kDebuggerFields));
    std::string ram;
    // The list ends at the first unused entry; addresses stored after such a gap are left to the
    // raw bytes.
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount && r.reservedRam(j) != DEBUGGER_RECORD::kNoAddress; ++j)
        ram += " " + hex(r.reservedRam(j), 3);
    if (!ram.empty()) out << "reserved_ram =" << ram << "\n";
    std::string fuses;
    for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount; ++j) {
        std::string name = keywordName(r.forcedFuse(j), keywords);
        if (name.empty()) break;
        fuses += " " + name;
    }
    if (!fuses.empty()) out << "forced_fuses =" << fuses << "\n";
    // The read-algorithm table up to its last used entry; the executive image comes back as bytes.
    int used = 0;
    // Finds the last entry that is not blank. Blank ones before it are printed too, because an
    // entry's number comes from its line: with entries 1 and 3 in use, three lines are written.
    for (int e = 1; e <= DEBUGGER_RECORD::kReadAlgorithmEntries; ++e)
        if (!(r.readAlgorithm(e) == ReadAlgorithmEntry{})) used = e;
    for (int e = 1; e <= used; ++e) {
        const ReadAlgorithmEntry a = r.readAlgorithm(e);
        out << "read_algorithm = " << hex(a.address, 3) << " " << int(a.count) << " " << int(a.how) << "\n";
    }
}

// A name that reads back as itself from a "name = " line.
bool printableName(const std::string& name) {
    // Blanks at either end would be trimmed when the line is read, giving a different name.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~' && c != '#'; });
}

}  // namespace

// Prints the known fields, reads that text back and compares the result with the record byte by
// byte; differences become "bytes" lines. The text must be read with the same keyword list, as
// fuses are written by name but stored by index.
std::string recordToText(const DeviceFileRecord& record, const std::vector<std::string>& keywords) {
    std::ostringstream out;
    // A name that would not read back is written as a record of no known kind; its bytes follow raw.
    std::string name = record.nameIsValid() && printableName(record.name()) ? record.name() : "@NONAME";
    out << "name = " << name << "\n";
    Kind kind = kindOfName(name);
    if (kind == Kind::Part) printPart(out, DEVICE_RECORD(record), keywords);
    if (kind == Kind::Debugger) printDebugger(out, DEBUGGER_RECORD(record), keywords);

    // Whatever the fields did not give comes as raw bytes, in runs of at most 16.
    DeviceFileRecord rebuilt;
    // The printed fields may hold a value the reader refuses, such as a debugger's read_algorithm
    // entry whose last number is 7 where 6 is the limit. The text then starts again with the name
    // alone, and the comparison below supplies the rest.
    try {
        rebuilt = recordFromText(out.str(), keywords, "record " + name);
    } catch (const DeviceDatabaseError&) {
        out.str("");
        out << "name = " << name << "\n";
        rebuilt = recordFromText(out.str(), keywords, "record " + name);
    }
    for (size_t a = 0; a < kRecordSize;) {
        if (rebuilt.bytes[a] == record.bytes[a]) {
            ++a;
            continue;
        }
        // A run ends at the first matching byte or after 16. Twenty differing bytes from 0x1F0
        // give one line of 16 there and one of 4 at 0x200.
        size_t b = a;
        while (b < kRecordSize && b - a < 16 && rebuilt.bytes[b] != record.bytes[b]) ++b;
        out << "bytes " << hex(a, 3) << " =";
        for (size_t k = a; k < b; ++k) {
            // Room for a blank, two digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, " %02X", record.bytes[k]);
            out << buf;
        }
        out << "\n";
        a = b;
    }
    return out.str();
}

}  // namespace zul::devices
