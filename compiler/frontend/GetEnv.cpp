// GETENV: what the compiler knows about the selected part and itself, as text for the source.
//
// In: the upper-cased name given to GETENV("name"). Out: a decimal number (0 for a name that is not
// known), or a text in double quotes for "DEVICE" and "VERSION_STRING".
#include "frontend/CompileDriver.h"
#include "frontend/CompileSession.h"
#include "frontend/ConfigurationWords.h"
#include "frontend/Interrupts.h"
#include "frontend/Preprocessor.h"
#include "frontend/SelectedPart.h"

#include <array>

namespace zul::compiler {

namespace {

// Peripheral counts and kinds read from one byte of the part record, low 7 bits.
struct PeripheralName {
    // Compared exactly with the upper-cased query, so it must be written in capitals.
    const char* name;
    ByteField field;
};

// The array size must equal the number of rows: a spare row would hold a null name, which the
// lookup would compare with a string.
const std::array<PeripheralName, 13> kPeripherals = {{
    {"SPI", device_field::HAS_SPI},
    {"USB", device_field::has_usb},
    {"CAN", device_field::HAS_CAN},
    {"I2C_SLAVE", device_field::HAS_I2C},
    {"I2C_MASTER", device_field::has_i2c_master},
    {"PSP", device_field::HAS_PSP},
    {"VREF", device_field::has_vref},
    {"LCD", device_field::has_lcd},
    {"AUART", device_field::has_9sci},
    {"READ_PROGRAM", device_field::HAS_ROM_ACCESS},
    {"TIMER1", device_field::HAS_TIMER1},
    {"TIMER2", device_field::HAS_TIMER2},
    {"TIMER3", device_field::HAS_TIMER3},
}};

// What differs between the builds, by the family each compiles.
struct BuildFacts {
    uint8_t family;
    unsigned bytesPerAddress;
    unsigned bitsPerInstruction;
    // True makes PROGRAM_MEMORY report twice RomSize(): 16384 is answered as 32768.
    bool programMemoryInBytes;
};

const std::array<BuildFacts, 3> kBuilds = {{
    {3, 1, 16, true},
    {1, 2, 14, false},
    {0, 2, 12, false},
}};

const BuildFacts& buildFacts(uint8_t family)
{
    for (const BuildFacts& facts : kBuilds)
        if (facts.family == family)
            return facts;
    // A family without a row gets the facts of family 3, so the caller always has a valid
    // reference.
    return kBuilds[0];
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Also takes the results of comparisons, where true becomes "1" and false "0".
std::string number(uint64_t value) { return std::to_string(value); }

}  // namespace

// Tries the prefixed queries first, then the peripheral table, then the single names; the first
// match returns. The value is built from the session's current part and configuration, so the same
// name can answer differently after #device.
std::string Preprocessor::GetEnvValue(const std::string& name) const
{
    const SelectedPart& part = session_.part();
    const ConfigurationWords& configuration = session_.configurationWords();
    const BuildFacts& build = buildFacts(part.CompilerFamily());

    // State 2 counts as set and any state but 0 as valid, so a keyword in state 2 answers 1 to
    // both queries. The substr offsets are the prefix lengths, 9 and 11.
    if (startsWith(name, "FUSE_SET:"))
        return number(configuration.FuseKeywordState(name.substr(9)) == 2);
    if (startsWith(name, "FUSE_VALID:"))
        return number(configuration.FuseKeywordState(name.substr(11)) != 0);
    // Answers 1 when the name is in the family's list and the part's set has the bit of one of its
    // positions.
    if (startsWith(name, "INT:"))
        return number(session_.interrupts().FindInterrupt(name.substr(4), part.GetInterruptSet()) != kNoInterrupt);
    if (startsWith(name, "PIN:")) {
        // PIN:B3 asks for port B, bit 3. The length is tested before the characters are indexed,
        // and a malformed name answers 0 without calling PinExists.
        const bool wellFormed = name.size() == 6 && name[4] >= 'A' && name[4] <= 'K' && name[5] >= '0' && name[5] <= '7';
        return number(wellFormed && part.PinExists(name[4], static_cast<unsigned>(name[5] - '0')));
    }
    // Takes one digit from 1 to 9; CCP10 fails the length test and falls through to the final "0".
    if (startsWith(name, "CCP") && name.size() == 4 && name[3] >= '1' && name[3] <= '9')
        return number(part.HasCcp(static_cast<unsigned>(name[3] - '0')));
    // The mask drops the top bit, so a record byte of 0x82 answers 2.
    for (const PeripheralName& peripheral : kPeripherals)
        if (name == peripheral.name)
            return number(part.RecordByte(peripheral.field) & 0x7F);

    if (name == "ID")
        return number(configuration.IdWordValue());
    if (name == "DEVICE")
        return "\"" + part.DeviceName() + "\"";
    if (name == "CLOCK")
        return number(part.Clock());
    if (name == "SCRATCH")
        return number(part.ScratchAddress());
    if (name == "STACK")
        return number(part.StackDepth());
    if (name == "PROGRAM_MEMORY")
        return number(build.programMemoryInBytes ? part.RomSize() * 2 : part.RomSize());
    // The record byte counts units of 16: a byte of 16 answers 256.
    if (name == "DATA_EEPROM")
        return number(part.RecordByte(device_field::data_eeprom) * 16u);
    if (name == "COMP")
        return number(part.RecordByte(device_field::has_cmcon) != 0);
    // Each byte is masked before the sum, so 0x81 and 0x01 answer 2.
    if (name == "UART")
        return number((part.RecordByte(device_field::has_uart) & 0x7F) + (part.RecordByte(device_field::has_uart2) & 0x7F));
    if (name == "ICD")
        return number(part.IcdMode());
    // Answered as 1 whatever the part, without reading its record.
    if (name == "TIMER0")
        return "1";
    if (name == "ADC_CHANNELS")
        return number(part.RecordByte(device_field::ADC_CHANNELS));
    if (name == "ADC_RESOLUTION")
        return number(part.AdcResultBits());
    if (name == "FLASH_WRITE_SIZE")
        return number(part.FlashWriteSize());
    if (name == "FLASH_ERASE_SIZE")
        return number(part.FlashEraseSize());
    if (name == "BYTES_PER_ADDRESS")
        return number(build.bytesPerAddress);
    if (name == "BITS_PER_INSTRUCTION")
        return number(build.bitsPerInstruction);
    // Returned without quotes, so the source can use it as a number; VERSION_STRING below wraps
    // the same text in quotes.
    if (name == "VERSION")
        return kCompilerVersion;
    if (name == "VERSION_STRING")
        return std::string("\"") + kCompilerVersion + "\"";
    return "0";
}

}  // namespace zul::compiler
