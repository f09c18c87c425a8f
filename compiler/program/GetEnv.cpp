// GETENV: the answers from the selected part, its configuration words and interrupts, and the build.
#include "GetEnv.h"

#include "CompilerVersion.h"
#include "ConfigurationWords.h"
#include "InterruptSources.h"
#include "SelectedPart.h"
#include "Target.h"

#include <array>

namespace zul::compiler {

namespace {

// Peripheral counts and kinds of the part, low 7 bits.
struct PeripheralName {
    // One table row is an upper-case name and the member function that answers it, so a new count
    // needs only a new row and no new branch in GetEnvValue.
    const char* name;
    uint8_t (SelectedPart::*count)() const;
};

const std::array<PeripheralName, 13> kPeripherals = {{
    {"SPI", &SelectedPart::SpiCount},
    {"USB", &SelectedPart::UsbCount},
    {"CAN", &SelectedPart::CanCount},
    {"I2C_SLAVE", &SelectedPart::I2cSlaveCount},
    {"I2C_MASTER", &SelectedPart::I2cMasterCount},
    {"PSP", &SelectedPart::PspCount},
    {"VREF", &SelectedPart::VrefCount},
    {"LCD", &SelectedPart::LcdCount},
    {"AUART", &SelectedPart::AuartCount},
    {"READ_PROGRAM", &SelectedPart::ReadProgram},
    {"TIMER1", &SelectedPart::Timer1Kind},
    {"TIMER2", &SelectedPart::Timer2Kind},
    {"TIMER3", &SelectedPart::Timer3Kind},
}};

// Anchoring rfind at position 0 tests the front of the text only, so a prefix further along in the
// name does not match.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Conditions passed here print as 1 or 0, the form in which the yes-or-no queries answer.
std::string number(uint64_t value) { return std::to_string(value); }

}  // namespace

// Goes from the prefixed families to the peripheral table and then the single names. Comparisons
// are exact, so a name in lower case ends at the final "0".
std::string GetEnv::GetEnvValue(const std::string& name) const {
    const SelectedPart& part = part_;
    const ConfigurationWords& configuration = configurationWords_;
    const TargetConstants& build = target_.constants();

    // The keyword follows the 9 characters of the prefix. State 2 alone counts as set, while
    // FUSE_VALID below accepts any state but 0.
    if (startsWith(name, "FUSE_SET:")) return number(configuration.FuseKeywordState(name.substr(9)) == 2);
    if (startsWith(name, "FUSE_VALID:")) return number(configuration.FuseKeywordState(name.substr(11)) != 0);
    if (startsWith(name, "INT:"))
        return number(interrupts_.FindInterrupt(name.substr(4), part.GetInterruptSet()) != kNoInterrupt);
    // PIN:B3 has 6 characters, the port letter at index 4 and the bit digit at index 5, so it asks
    // for bit 3 of port B. A malformed name answers 0 before the port look-up runs.
    if (startsWith(name, "PIN:")) {
        const bool wellFormed =
            name.size() == 6 && name[4] >= 'A' && name[4] <= 'K' && name[5] >= '0' && name[5] <= '7';
        return number(wellFormed && part.PinExists(part.PortAddressOfLetter(name[4]), name[5] - '0'));
    }
    // Takes CCP1 to CCP9 only; CCP0 or CCP10 falls through to the final "0".
    if (startsWith(name, "CCP") && name.size() == 4 && name[3] >= '1' && name[3] <= '9')
        return number(part.HasCcp(static_cast<uint8_t>(name[3] - '0')));
    // The mask drops bit 7 of what the part returns: 0x82 is reported as 2.
    for (const PeripheralName& peripheral : kPeripherals)
        if (name == peripheral.name) return number((part.*peripheral.count)() & 0x7F);

    if (name == "ID") return number(configuration.IdWordValue());
    if (name == "DEVICE") return "\"" + part.DeviceName() + "\"";
    if (name == "CLOCK") return number(part.Clock());
    if (name == "SCRATCH") {
        // The program names the area where it lies: every byte of it stays reserved.
        part.NeedScratchBytes(~0u);
        return number(part.ScratchAddress());
    }
    if (name == "STACK") return number(part.PartStackSize());
    // RomSize is doubled where program addresses count bytes: 8192 becomes 16384.
    if (name == "PROGRAM_MEMORY") return number(build.programAddressesInBytes ? part.RomSize() * 2 : part.RomSize());
    // The part keeps this size in units of 16, so 16 is reported as 256.
    if (name == "DATA_EEPROM") return number(part.DataEepromSize() * 16u);
    if (name == "COMP") return number(part.ComparatorType() != 0);
    // Each count loses its bit 7 before the sum; masking only the total would let two set bits
    // carry.
    if (name == "UART") return number((part.UartCount() & 0x7F) + (part.SecondUartCount() & 0x7F));
    if (name == "ICD") return number(part.IcdMode());
    if (name == "TIMER0") return "1";
    if (name == "ADC_CHANNELS") return number(part.AdcChannels());
    if (name == "ADC_RESOLUTION") return number(part.AdcResultBits());
    if (name == "FLASH_WRITE_SIZE") return number(part.FlashWriteSize());
    if (name == "FLASH_ERASE_SIZE") return number(part.FlashEraseSize());
    if (name == "BYTES_PER_ADDRESS") return number(build.programAddressesInBytes ? 1 : 2);
    if (name == "BITS_PER_INSTRUCTION") return number(build.instructionBits);
    if (name == "VERSION") return kCompilerVersion;
    if (name == "VERSION_STRING") return std::string("\"") + kCompilerVersion + "\"";
    // An unknown name gives the same text as a known one whose value is zero, so the source cannot
    // tell them apart.
    return "0";
}

}  // namespace zul::compiler
