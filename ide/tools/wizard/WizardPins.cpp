/*
 * Keeps the part's pins as rows in name order and hands them out to peripherals and driver files.
 * Rows come from the port masks, peripherals mark theirs with MarkPinFunction(), and
 * AssignDriverPins() then places the pin tokens of the checked drivers, using AllocatePin() for
 * tokens that name no pin. Everything attached to a pin is collected in its comma-separated
 * `identifiers` text, from which IoPinsSection() writes the "#define" lines. The lookup is a
 * binary search, so `rows` must stay sorted by name.
 */
#include "WizardPins.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zul {

namespace {

// Counts the drivers kept, not the lines read: skipped lines do not use up the limit.
constexpr size_t kMaxDrivers = 101;

// The comma-separated items of a text; an empty text has none.
std::vector<std::string> items(const std::string& text) {
    std::vector<std::string> parts;
    std::string item;
    // A trailing comma adds no item, while two commas in a row give an empty one: "a,,b," yields
    // "a", "" and "b".
    std::istringstream in(text);
    while (std::getline(in, item, ',')) parts.push_back(item);
    return parts;
}

}  // namespace

// The position of a name is its PinType value, so both orders must change together.
const std::vector<std::string>& PinTypeNames() {
    static const std::vector<std::string> names = {"Input", "Output", "Input/Output", "Not used", "Analog"};
    return names;
}

// Bits are taken from the lowest up, which keeps the rows sorted within a port: letter A with mask
// 0x05 adds A0 and A2. Adding rows can move the vector's storage, so pointers from find() do not
// survive this call.
void PinModel::AddPortPins(char letter, uint8_t mask) {
    for (int bit = 0; bit < 8; ++bit) {
        if (!(mask & (1u << bit))) continue;
        const std::string name = std::string(1, letter) + char('0' + bit);
        rows.push_back({name, PinInput, "PIN_" + name, false});
    }
}

PinRow* PinModel::find(const std::string& name) {
    const auto at = std::lower_bound(rows.begin(), rows.end(), name,
                                     [](const PinRow& row, const std::string& n) { return row.name < n; });
    // lower_bound gives the first row not below the name, which for a missing pin is its neighbour
    // or the end; hence the test for equality.
    return at != rows.end() && at->name == name ? &*at : nullptr;
}

const PinRow* PinModel::find(const std::string& name) const { return const_cast<PinModel*>(this)->find(name); }

// Without a comma, find gives npos and substr returns the whole text. An unknown pin gives an
// empty string.
std::string PinModel::FirstIdentifier(const std::string& name) const {
    const PinRow* row = find(name);
    return row ? row->identifiers.substr(0, row->identifiers.find(',')) : std::string();
}

void PinModel::MarkPinFunction(const std::string& name, const std::string& mark, int type) {
    PinRow* row = find(name);
    // The parentheses belong to the search, so a mark is not mistaken for part of a longer one. A
    // pin already carrying the mark keeps its type and flag as they are.
    if (!row || mark.empty() || row->identifiers.find("(" + mark + ")") != std::string::npos) return;
    row->identifiers += ",(" + mark + ")";
    row->type = type;
    row->taken = true;
}

// The flag is overwritten, not combined: passing false clears an earlier claim. Repeated
// identifiers are not filtered out, and an unknown pin is ignored.
void PinModel::AddPinIdentifier(const std::string& name, const std::string& identifier, int type, bool taken) {
    PinRow* row = find(name);
    if (!row) return;
    row->identifiers += "," + identifier;
    if (type != kKeepPinType) row->type = type;
    row->taken = taken;
}

// Does not claim the pin itself. The caller sets the flag through AddPinIdentifier(); until then
// the next call can return the same pin.
std::optional<std::string> PinModel::AllocatePin(int type) {
    for (PinRow& row : rows) {
        if (row.taken) continue;
        // "Not used" rows fit no request. Asking for Output (1) accepts a free Input row, which
        // then becomes Input/Output, while a row that is already Output keeps its type.
        const bool fits = type == PinAnalog ? row.type == PinAnalog : type < PinNotUsed && row.type < PinNotUsed;
        if (!fits) continue;
        if (type < PinNotUsed && row.type != type) row.type = PinInputOutput;
        return row.name;
    }
    return std::nullopt;
}

// The pin types are left alone, including those set by earlier marks or allocations.
void PinModel::ResetMarks() {
    for (PinRow& row : rows) {
        row.taken = false;
        row.identifiers = row.identifiers.substr(0, row.identifiers.find(','));
    }
}

bool PinModel::SetType(size_t row, int type) {
    if (row >= rows.size() || type < PinInput || type > PinAnalog) return false;
    if (type == PinAnalog && rows[row].type != PinNotUsed) return false;
    rows[row].type = type;
    return true;
}

std::vector<std::string> PinModel::names() const {
    std::vector<std::string> list;
    for (const PinRow& row : rows) list.push_back(row.name);
    return list;
}

std::vector<WizardDriver> ParseDrivers(const std::string& text) {
    std::vector<WizardDriver> drivers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && drivers.size() < kMaxDrivers;) {
        // The file is read in binary mode, so a CR LF line still carries its CR, which would end
        // up in the last pin token.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find('|');
        const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
        // A failed search is passed on instead of searched from: npos + 1 wraps to 0, and for
        // "a|b" the search would find the first "|" again and take it for the third.
        const size_t third = second == std::string::npos ? second : line.find('|', second + 1);
        // Without its third "|" a line has no caption: skipped whole, so list and table stay aligned.
        if (third == std::string::npos) continue;
        WizardDriver driver;
        driver.include = line.substr(0, std::min<size_t>(first, 20));
        // For "a.c|init();|Chip|1B0LED" the bars are at 3 and 11, so 11 - 3 - 1 = 7 characters are
        // taken: "init();".
        driver.statement = line.substr(first + 1, std::min<size_t>(second - first - 1, 40));
        driver.caption = line.substr(second + 1, third - second - 1);
        driver.pins = (line.substr(third + 1) + ",").substr(0, 150);
        drivers.push_back(std::move(driver));
    }
    return drivers;
}

std::vector<WizardDriver> ReadDrivers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    // An empty file inserts nothing and leaves the text empty, which parses to no drivers.
    text << in.rdbuf();
    return ParseDrivers(text.str());
}

std::vector<std::string> AssignDriverPins(PinModel& pins, const std::vector<WizardDriver>& drivers,
                                          const std::string& sdaPin, const std::string& sclPin) {
    // Fixed pins first, so that no free-pin token takes a pin a later driver names.
    for (const WizardDriver& driver : drivers) {
        if (!driver.checked) continue;
        for (const std::string& token : items(driver.pins)) {
            // A token is a type digit, two characters for the place and then the identifier:
            // "1B0LED" makes B0 an Output named LED. Other tokens are passed over.
            if (token.size() < 3 || token[0] < '0' || token[0] > '9') continue;
            const int type = token[0] - '0';
            const std::string identifier = token.substr(3);
            // Pins named by letter are claimed. The I2C pins get their identifier with the flag
            // cleared.
            if (token[1] >= 'A' && token[1] <= 'G')
                pins.AddPinIdentifier(token.substr(1, 2), identifier, type, true);
            else if (token.compare(1, 2, "SD") == 0)
                pins.AddPinIdentifier(sdaPin, identifier, type, false);
            else if (token.compare(1, 2, "SC") == 0)
                pins.AddPinIdentifier(sclPin, identifier, type, false);
        }
    }
    std::vector<std::string> unplaced;
    for (const WizardDriver& driver : drivers) {
        if (!driver.checked) continue;
        for (const std::string& token : items(driver.pins)) {
            if (token.size() < 3 || token[0] < '0' || token[0] > '9' || token[1] != 'N') continue;
            const std::string identifier = token.substr(3);
            // No free pin: the identifier goes to no pin rather than to one already taken.
            const std::optional<std::string> pin = pins.AllocatePin(token[0] - '0');
            // AllocatePin() has already settled the type, so it is kept. "S" as the third
            // character claims the pin; with another character it stays free for later tokens.
            if (pin)
                pins.AddPinIdentifier(*pin, identifier, kKeepPinType, token[2] == 'S');
            else
                unplaced.push_back(identifier);
        }
    }
    return unplaced;
}

std::string IoPinsSection(const PinModel& pins, bool pullups, WizardSection section) {
    std::string text;
    if (section == WizardSection::Header) {
        for (const PinRow& row : pins.rows)
            for (const std::string& item : items(row.identifiers)) {
                // Peripheral marks and quoted items are no identifiers to define. A0 with
                // "PIN_A0,(SPI_SS),LED" yields the single line "#define LED   PIN_A0".
                if (item.empty() || item[0] == '(' || item[0] == '"') continue;
                // Skips names of the form PIN_A0. The length test matters: "PIN_LED" has seven
                // characters and does get its line.
                if (item.size() == 6 && item.rfind("PIN_", 0) == 0) continue;
                text += "#define " + item + "   PIN_" + row.name + "\r\n";
            }
    } else if (section == WizardSection::InMain && pullups) {
        text = "   port_b_pullups(TRUE);\r\n";
    }
    return text;
}

// The lines follow the order of the driver list; the Header section gets none.
std::string DriversSection(const std::vector<WizardDriver>& drivers, WizardSection section) {
    std::string text;
    for (const WizardDriver& driver : drivers) {
        if (!driver.checked) continue;
        if (section == WizardSection::BeforeMain) text += "#include <" + driver.include + ">\r\n";
        if (section == WizardSection::InMain) text += "   " + driver.statement + "\r\n";
    }
    return text;
}

}  // namespace zul
