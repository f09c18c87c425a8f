/*
 * Turns the communications choices into compiler directives and pin marks. A part change resets
 * choices, a page refresh fills in missing selections and builds the selected RS-232 line, and
 * CommunicationsSection joins the lines with the I2C directive or writes the PSP call. One set of
 * controls serves all four lines, so a line that is not selected exists only as its text in
 * choices.lines. The I2C directive and the I2C and PSP pin marks need both the user's choice and
 * the part's feature.
 */
#include "WizardComms.h"

#include "DeviceRecord.h"

#include <algorithm>

namespace zul {

namespace {

constexpr const char* kCrLf = "\r\n";

// A null record counts as a part without the feature, so callers need no test of their own.
bool has(const DEVICE_RECORD* record, ByteField field) { return record && record->get(field) != 0; }

// A pin list entry for a choice: the first name when the part has that pin, else the second, else
// the pin where the second would stand in the (sorted) list; none past its end.
std::string preselectPin(const std::vector<std::string>& pins, const std::string& first, const std::string& second) {
    // Both searches need the names in ascending order. With A0, A1 and B0 in the list and C6 and
    // A3 asked for, C6 is not found and the first entry not below A3 is B0.
    if (std::binary_search(pins.begin(), pins.end(), first)) return first;
    const auto at = std::lower_bound(pins.begin(), pins.end(), second);
    return at == pins.end() ? std::string() : *at;
}

// No selection (-1) becomes 0, so the result can index choices.lines directly.
int selectedLine(const CommsChoices& choices) { return std::clamp(choices.line, 0, 3); }

std::string enablePin(const CommsChoices& choices, const PinModel& pins) {
    if (!choices.enablePin.empty() || pins.rows.empty()) return choices.enablePin;
    return pins.rows.front().name;
}

}  // namespace

// The baud rate, the stream, the option boxes and the four stored line texts stay as they are.
void ResetCommunications(CommsChoices& choices, const std::vector<std::string>& pinNames) {
    choices.xmit = preselectPin(pinNames, "C6", "A3");
    choices.rcv = preselectPin(pinNames, "C7", "A2");
    choices.enablePin.clear();
    choices.line = -1;
    choices.sda = preselectPin(pinNames, "C4", "B6");
    choices.scl = preselectPin(pinNames, "C3", "B7");
    choices.parity = 0;
    choices.dataBits = 2;
}

// The line and the enable pin are settled first and kept in choices, so the text built at the end
// and the controls shown afterwards agree.
CommsView UpdateCommunicationsPage(CommsChoices& choices, PinModel& pins, const DEVICE_RECORD* record) {
    if (choices.line < 0) choices.line = 0;
    choices.enablePin = enablePin(choices, pins);
    CommsView view;
    view.psp = has(record, device_field::HAS_PSP);
    view.rs232Controls = choices.rs232;
    view.enableList = choices.rs232 && choices.useEnable;
    view.i2cBox = has(record, device_field::HAS_I2C);
    view.i2cControls = view.i2cBox && choices.i2c;
    view.i2cAddress = view.i2cControls && choices.i2cMode == 1;
    BuildRs232Line(choices, pins);
    return view;
}

std::string Rs232LineText(const CommsChoices& choices, const PinModel& pins) {
    if (!choices.rs232) return {};
    static const char* const kOptionWords[] = {",restart_wdt", ",invert", ",float_high", ",errors", ",brgh10k"};
    // With the default choices and pins whose first identifiers are TX and RX, this gives "#use
    // rs232(baud=9600,parity=N,xmit=TX,rcv=RX,bits=8)". Parity is the first letter of its caption,
    // and the clamps turn an index of -1 into 0.
    std::string text = "#use rs232(baud=" + choices.baud +
                       ",parity=" + std::string(1, kRs232Parities[std::clamp(choices.parity, 0, 2)][0]) +
                       ",xmit=" + pins.FirstIdentifier(choices.xmit) + ",rcv=" + pins.FirstIdentifier(choices.rcv) +
                       ",bits=" + kRs232DataBits.at(static_cast<size_t>(std::clamp(choices.dataBits, 0, 3)));
    if (!choices.stream.empty()) text += ",stream=" + choices.stream;
    if (choices.useEnable) text += ",enable=" + pins.FirstIdentifier(enablePin(choices, pins));
    // The flag's index picks the word, so kOptionWords must keep the order of kRs232Options.
    for (size_t i = 0; i < choices.options.size(); ++i)
        if (choices.options[i]) text += kOptionWords[i];
    return text + ")" + kCrLf;
}

void BuildRs232Line(CommsChoices& choices, PinModel& pins) {
    const int line = selectedLine(choices);
    // With RS-232 off the text is empty, so this clears the selected line and no pin is marked;
    // the other three lines keep their texts.
    choices.lines[static_cast<size_t>(line)] = Rs232LineText(choices, pins);
    if (!choices.rs232) return;
    // Marks count from 1: line index 0 gives RS232_XMIT1.
    const std::string n = std::to_string(line + 1);
    pins.MarkPinFunction(choices.xmit, "RS232_XMIT" + n, PinOutput);
    pins.MarkPinFunction(choices.rcv, "RS232_RCV" + n, PinInput);
    if (choices.useEnable) pins.MarkPinFunction(enablePin(choices, pins), "RS232_ENABLE" + n, PinInput);
}

bool I2cInUse(const CommsChoices& choices, const DEVICE_RECORD* record) {
    return choices.i2c && has(record, device_field::HAS_I2C);
}

void MarkI2cPspPins(PinModel& pins, const CommsChoices& choices, const DEVICE_RECORD* record) {
    if (I2cInUse(choices, record)) {
        pins.MarkPinFunction(choices.sda, "I2C_SDA", PinInput);
        pins.MarkPinFunction(choices.scl, "I2C_SCL", PinInput);
    }
    // The PSP uses pins fixed by name, not chosen ones; bit 3, for example, marks D3 as PSP_D3.
    if (choices.psp && has(record, device_field::HAS_PSP)) {
        pins.MarkPinFunction("E0", "PSP_RD", PinOutput);
        pins.MarkPinFunction("E1", "PSP_WR", PinOutput);
        pins.MarkPinFunction("E2", "PSP_CS", PinOutput);
        for (int bit = 0; bit < 8; ++bit)
            pins.MarkPinFunction("D" + std::to_string(bit), "PSP_D" + std::to_string(bit), PinInputOutput);
    }
}

std::string CommunicationsSection(const CommsChoices& choices, const PinModel& pins, const DEVICE_RECORD* record,
                                  WizardSection section) {
    std::string text;
    if (section == WizardSection::Header) {
        // The selected line as entering the page builds it, so the file does not depend on whether
        // the page was shown.
        for (int line = 0; line < 4; ++line)
            text +=
                line == selectedLine(choices) ? Rs232LineText(choices, pins) : choices.lines[static_cast<size_t>(line)];
        if (I2cInUse(choices, record)) {
            // Only mode 1 is a slave. Other values, -1 included, give Master and no address.
            const bool slave = choices.i2cMode == 1;
            text += std::string("#use i2c(") + kI2cModes[slave ? 1 : 0] + "," +
                    kI2cSpeeds[std::clamp(choices.i2cSpeed, 0, 1)] + ",sda=" + pins.FirstIdentifier(choices.sda) +
                    ",scl=" + pins.FirstIdentifier(choices.scl);
            if (choices.i2cRestartWdt) text += ",restart_wdt";
            if (choices.i2cForceHw) text += ",force_hw";
            if (slave) text += ",address=0x" + choices.i2cAddress;
            text += std::string(")") + kCrLf;
        }
    } else if (section == WizardSection::InMain && has(record, device_field::HAS_PSP)) {
        text += std::string(choices.psp ? "   setup_psp(PSP_ENABLED);" : "   setup_psp(PSP_DISABLED);") + kCrLf;
    }
    return text;
}

}  // namespace zul
