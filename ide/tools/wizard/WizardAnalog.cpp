/*
 * Turns a converter's section of QEV.HT into choices, clock captions, pin marks and the two A/D
 * setup lines of main. Loading a part picks the section name, parses that section and resets the
 * choices. The other steps then read those choices by index, so the load has to come first. A part
 * without a usable section keeps an empty description, for which no pins are marked and no text is
 * generated.
 */
#include "WizardAnalog.h"

#include "DeviceRecord.h"
#include "WizardTimers.h"

#include <algorithm>
#include <sstream>

namespace zul {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr size_t kMaxDescription = 42;
constexpr size_t kMaxCheckBoxes = 16;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

uint8_t adKind(const DEVICE_RECORD* record) { return record ? record->get(device_field::ad_kind) : 0; }

// A "#" line of a block: the constant after the directive word and the description after "//"
// (`hasDescription` false when the line has none).
AdcConstant readConstant(const std::string& line, bool& hasDescription) {
    // The name is the text between the first and second blank: "#define AN0 14 // A0" gives name
    // "AN0" and description " A0", whose leading blank is kept.
    AdcConstant constant;
    const size_t blank = line.find(' ');
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    constant.name = rest.substr(0, rest.find(' '));
    const size_t comment = line.find("//");
    hasDescription = comment != std::string::npos;
    if (hasDescription) constant.description = line.substr(comment + 2, kMaxDescription);
    return constant;
}

}  // namespace

// clang-format off
std::string AdcSectionName(uint8_t kind, uint8_t channels) {
    // Masking the top bit makes 0x81 select the same section as 1. For kinds 1 and 10 the channel
    // count decides, and a count other than 4, 5 or 8 gives no section.
    switch (kind & 0x7F) {
    case 1: case 10:
        return channels == 4 ? "AD4" : channels == 5 ? "AD5" : channels == 8 ? "AD8" : "";
    case 2: return "AD48";
    case 3: return "AD4F";
    case 4: return "AD10";
    case 5: return "AD16";
    case 6: return "AD12AS";
    case 7: return "AD11";
    case 8: return "AD12";
    case 9: return "AD10AS";
    case 11: return "AD8F";
    case 12: return channels == 12 ? "ADXX2012" : "ADXX2016";
    case 13: return "AD676";
    case 14: return "AD1x20";
    case 15: return "AD8788";
    default: return "";
    }
}
// clang-format on

AdcDescription ParseAdcDescription(const std::string& text, const std::string& section, bool pic18) {
    AdcDescription description;
    // Without this return, a bare "//!" line would match as the heading.
    if (section.empty()) return description;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The heading is compared as a whole line, so a CR left over from a CR LF ending would
        // stop it from matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // A missing heading leaves `at` at the end of the lines, so every later step finds nothing and
    // the description stays empty.
    size_t at = std::find(lines.begin(), lines.end(), "//!" + section) - lines.begin();
    while (at < lines.size() && startsWith(lines[at], "//")) ++at;
    // One block: every line up to the next "//" line (the file's last line counts too).
    const auto block = [&](auto visit) {
        // Stops on the closing "//" line without stepping past it, because that line's text tells
        // which block comes next.
        for (; at < lines.size() && !startsWith(lines[at], "//"); ++at)
            if (startsWith(lines[at], "#")) visit(lines[at]);
    };
    bool described = false;
    block([&](const std::string& line) {
        const AdcConstant port = readConstant(line, described);
        if (!described) return;
        // Check box i belongs to port i, so "|" lines must lead the block. The bar has to follow
        // "//" directly, and the cap matches the size of `AnalogChoices::boxes`.
        if (startsWith(port.description, "|") && description.checkBoxes.size() < kMaxCheckBoxes)
            description.checkBoxes.push_back(port.description.substr(1));
        description.ports.push_back(port);
    });
    // When there is no range block, `at` stays on this line and the clock test below examines the
    // same line.
    if (at < lines.size() && lines[at].find("using |") != std::string::npos) {
        ++at;
        block([&](const std::string& line) {
            const AdcConstant range = readConstant(line, described);
            if (described) description.ranges.push_back(range);
        });
    }
    if (at < lines.size() && lines[at].find("SETUP_ADC(") != std::string::npos) {
        ++at;
        // Takes a copy because the four-character marker is cut out before the name and caption
        // are read.
        block([&](std::string line) {
            const size_t marker = line.find("\\\\18");
            if (marker != std::string::npos) {
                if (!pic18) return;
                line.erase(marker, 4);
            }
            AdcConstant clock = readConstant(line, described);
            if (clock.name.empty()) return;
            // Clocks without a description are kept with their name as caption, whereas ports and
            // ranges without one are dropped.
            if (!described) clock.description = clock.name;
            // The size before the push is the index this clock is about to get; if several names
            // match, the last one wins.
            if (clock.name.find("INTERNAL") != std::string::npos)
                description.internalClock = static_cast<int>(description.clocks.size());
            description.clocks.push_back(clock);
        });
    }
    return description;
}

void LoadAdcDescription(AnalogChoices& choices, const std::string& qevHt, const DEVICE_RECORD& record) {
    // Clears the old part's indices and boxes first, since the early returns below leave the
    // choices as they are here.
    choices = AnalogChoices();
    const uint8_t kind = record.get(device_field::ad_kind);
    // The analog-select parts' port settings (one bit per pin) have no section of their own.
    if (kind == 0 || Pic18AnalogSelectOf(record).kind != AnalogSelectKind::None) return;
    // The 8-bit converters' sections describe converters on port A's first pins; the 8-pin parts'
    // (no port B: the 12C67x and 16C433) sits on GP0-GP2 and GP4 with other settings.
    const bool eightBit = (kind & 0x7F) == 1 || (kind & 0x7F) == 10;
    if (eightBit && record.portMask('B') == 0) return;
    choices.description =
        ParseAdcDescription(qevHt, AdcSectionName(kind, record.get(device_field::ADC_CHANNELS)), record.isPic18());
    // No internal clock is -1, which becomes the first item.
    choices.clock = std::max(choices.description.internalClock, 0);
}

bool UpdateAnalogPage(const AnalogChoices& choices, const DEVICE_RECORD* record, long clock, AnalogView& view,
                      std::string* errorText) {
    view = AnalogView();
    view.converter = adKind(record) != 0;
    view.radioStyle = choices.description.checkBoxes.empty();
    for (const AdcConstant& constant : choices.description.clocks) {
        const size_t divide = constant.name.find("_DIV_");
        if (divide == std::string::npos) {
            view.clockItems.push_back(constant.description);
            continue;
        }
        // Takes at most two characters after "_DIV_", so "_DIV_8" gives "8" and "_DIV_32" gives
        // "32". On failure the view keeps the captions added so far.
        const std::string digits = constant.name.substr(divide + 5, 2);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
            if (errorText) *errorText = "'" + digits + "' is not a valid integer value (" + constant.name + ")";
            return false;
        }
        view.clockItems.push_back("Clock " + PeriodText(clock / 4, std::stoll(digits)));
    }
    return true;
}

void ParseAnalogPins(PinModel& pins, const std::string& description) {
    size_t at = 0;
    while (at < description.size()) {
        if (description[at] == ' ') {
            ++at;
            continue;
        }
        // "Vref=A3" is seven characters with the pin at offset 5; a shorter remainder marks
        // nothing and ends the loop.
        if (description[at] == 'V') {
            if (at + 7 <= description.size()) pins.MarkPinFunction(description.substr(at + 5, 2), "Vref", PinNotUsed);
            at += 7;
            continue;
        }
        if (description[at] == 'R') ++at;
        std::string pin = description.substr(at, 2);
        // For "GP4" the extra step puts `at` on the "P", so the digit is at + 1 and the pin
        // becomes "A4". The common advance of 2 then lands just after the digit.
        if (pin == "GP") {
            ++at;
            pin = "A" + description.substr(at + 1, 1);
        }
        if (pin.size() == 2) pins.MarkPinFunction(pin, "ADC", PinNotUsed);
        at += 2;
    }
}

void MarkAnalogPins(PinModel& pins, const AnalogChoices& choices, const DEVICE_RECORD* record) {
    if (adKind(record) == 0) return;
    const AdcDescription& d = choices.description;
    if (d.checkBoxes.empty()) {
        // Radio item 0 marks no pins.
        if (choices.port > 0 && choices.port < static_cast<int>(d.ports.size()))
            ParseAnalogPins(pins, d.ports[static_cast<size_t>(choices.port)].description);
        return;
    }
    for (size_t i = 0; i < d.checkBoxes.size() && i < d.ports.size(); ++i)
        if (choices.boxes[i]) ParseAnalogPins(pins, d.ports[i].description);
}

std::string AnalogSection(const AnalogChoices& choices, const DEVICE_RECORD* record, WizardSection section) {
    const AdcDescription& d = choices.description;
    // Without a description (a kind no section covers) the page offers nothing and writes nothing.
    if (section != WizardSection::InMain || adKind(record) == 0 || d.ports.empty()) return {};
    // Clamps a stale index into the list. The list must not be empty, which each caller checks
    // beforehand.
    const auto item = [](const std::vector<AdcConstant>& list, int index) {
        return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))].name;
    };
    int clock = choices.clock;
    std::string ports;
    if (!d.checkBoxes.empty()) {
        for (size_t i = 0; i < d.checkBoxes.size() && i < d.ports.size(); ++i)
            if (choices.boxes[i]) ports += d.ports[i].name + "|";
        // The range is joined on like another port: two boxes and a range give "P0|P1|RANGE" once
        // the last bar is removed. The "0" case therefore needs both no ticked box and no ranges.
        if (!d.ranges.empty()) ports += item(d.ranges, choices.range) + "|";
        if (!ports.empty()) ports.pop_back();
        if (ports.empty()) {
            ports = "0";
            clock = 0;
        }
    } else {
        ports = item(d.ports, choices.port);
        // With no analog pins the first clock entry replaces the chosen one; 0 is an index here,
        // not a rate.
        if (ports.find("NO_ANA") != std::string::npos) clock = 0;
    }
    std::string text = "   setup_adc_ports(" + ports + ");" + kCrLf;
    if (!d.clocks.empty()) text += "   setup_adc(" + item(d.clocks, clock) + ");" + kCrLf;
    return text;
}

}  // namespace zul
