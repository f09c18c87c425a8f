// The wizard's pins and driver files as data: a row per pin of the part (name, I/O type, identifiers,
// taken flag), the driver files of drivers.dat with their pin tokens, the allocation of free pins,
// and the generators of the I/O Pins and Drivers pages.
//
// In: the part's port masks, drivers.dat (include file|statement|caption|pin tokens), the check marks
// and the I2C pins chosen on the Communications page. Out: "#define" lines for the identifiers the
// user gave the pins, port_b_pullups, the drivers' include lines and statements; the identifiers for
// which no free pin was left.
#pragma once

#include "WizardSection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The I/O types, in the order of the grid's drop-down list.
enum PinType { PinInput = 0, PinOutput = 1, PinInputOutput = 2, PinNotUsed = 3, PinAnalog = 4 };
const std::vector<std::string>& PinTypeNames();
inline constexpr int kKeepPinType = 255;

struct PinRow {
    std::string name;  // port letter and bit: A0
    int type = PinInput;
    std::string identifiers;  // comma-separated; "PIN_A0" at first, peripheral marks as "(mark)"
    bool taken = false;       // claimed: the allocator passes it by
};

class PinModel {
public:
    // Appends one row per set bit of a port's mask (ports are added in the order A, B, C, ..., J, so
    // the rows stay in name order).
    void AddPortPins(char letter, uint8_t mask);
    // The row of a pin name; nullptr for a pin the part does not have.
    PinRow* find(const std::string& name);
    const PinRow* find(const std::string& name) const;
    // The identifiers before the first comma: the name other pages write for the pin.
    std::string FirstIdentifier(const std::string& name) const;
    // Marks a pin as used by a peripheral: appends ",(mark)" once, sets the type and takes the pin.
    void MarkPinFunction(const std::string& name, const std::string& mark, int type);
    // Appends ",identifier"; sets the type unless it is kKeepPinType; sets the taken flag.
    void AddPinIdentifier(const std::string& name, const std::string& identifier, int type, bool taken);
    // The first pin not taken whose type fits (4 takes an analog pin; 0, 1, 2 any digital one, which
    // becomes Input/Output when its type differs); nothing when no pin fits.
    std::optional<std::string> AllocatePin(int type);
    // Clears every taken flag and drops every identifier after the first.
    void ResetMarks();
    // The grid's type edit: "Analog" is refused for a pin whose type is not "Not used".
    bool SetType(size_t row, int type);
    std::vector<std::string> names() const;

    std::vector<PinRow> rows;
};

struct WizardDriver {
    std::string include;    // at most 20 characters
    std::string statement;  // at most 40
    std::string caption;
    std::string pins;  // at most 150; the pin tokens, each followed by ","
    bool checked = false;
};

// The drivers of a drivers.dat text (at most 101). A line without its third "|" is skipped whole.
std::vector<WizardDriver> ParseDrivers(const std::string& text);
// The drivers of the file; none when it cannot be read.
std::vector<WizardDriver> ReadDrivers(const std::string& path);

// Gives the checked drivers' identifiers their pins: fixed pins and the I2C pins first, then free
// pins for the "N" tokens. Returns the identifiers left without a pin.
std::vector<std::string> AssignDriverPins(PinModel& pins, const std::vector<WizardDriver>& drivers,
                                          const std::string& sdaPin, const std::string& sclPin);

// Section 1: "#define identifier   PIN_xx" for the identifiers the user gave; section 3: the pull-ups.
std::string IoPinsSection(const PinModel& pins, bool pullups, WizardSection section);
// Section 2: the checked drivers' include lines; section 3: their statements.
std::string DriversSection(const std::vector<WizardDriver>& drivers, WizardSection section);

}  // namespace zul
