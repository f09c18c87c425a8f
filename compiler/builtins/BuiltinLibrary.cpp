// The built-in table, its registration for the selected part, the call dispatch and the #use
// dispatcher.
#include "BuiltinLibrary.h"

#include "BuiltinHandlers.h"
#include "BuiltinTables.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zul::compiler {

namespace {

// When a row of the registration table is registered.
enum class When : uint8_t {
    // The default of a row's when field, so a row that names no condition is registered for each
    // part.
    Always,
    PortExists,        // the port of the row's extra word (a letter) has pin 0
    PortEWithPin7,     // port E exists and has pin 7
    PortEWithoutPin7,  // port E exists without pin 7
    PortB,
    NoPortB,
    Adc,
    DataEeprom,
    ReadProgram,
    ReadProgramFourWord,
    Timer1,
    Timer2,
    Timer3,
    Timer4,
    Timer5,
    Ccp1,
    Ccp2,
    // Tested on unit 5 alone, yet it gates the rows of units 3, 4 and 5 together.
    Ccp5,
    PowerPwm,
    Comparator,
    Vref,
    Oscillator,
    Psp,
    Spi,
    Lcd,
    Device14000,
};

// A row of the registration table. A row without a handler is a built-in whose generator is not in
// this build (the reset, restart-cause, bank, copy, memory, timer, CCP, PWM, oscillator and LCD rows:
// each core's built-in set gives their generator and the extra word it takes): calling it is
// internal error 36 naming it.
struct Registration {
    // Spelled in upper case. A core's omitted, only and variant lists are compared with this
    // spelling, while the user-name table receives the lower-cased form.
    std::string_view name;
    // Coded as in builtin_count. EXT_INT_EDGE has 33, which is 0x21: at most two arguments and at
    // least one. READ_ADC has 16, which is 0x10: one argument or none.
    uint8_t countByte;
    // Serves two readers: the handler gets it at each call, and for a PortExists row isRegistered
    // takes it as the letter of the port to test. Such a row must therefore keep a port letter
    // here.
    uint16_t extra;
    // Null is a legal value. The name is still registered, unless a core's variant supplies the
    // generator, and the error comes only when it is called.
    BuiltinHandler handler;
    When when = When::Always;
    std::string_view letters = {};
};

// Compared with the part's data EEPROM algorithm. ERASE_PROGRAM_EEPROM needs this value as well as
// program memory reading.
constexpr uint8_t kDataEepromFourWord = 4;
constexpr int32_t kComparatorsOff = 7;  // CMCON mode 7: comparators off
constexpr uint16_t kCalibrationDevice = 14000;

// The registration table, in the order of the table (the first entry of a name wins).
const Registration kRegistrations[] = {
    {"OUTPUT_HIGH", 1, 0, OutputHighHandler},
    {"OUTPUT_LOW", 1, 0, OutputLowHandler},
    {"INPUT", 1, 0, InputHandler},
    {"OUTPUT_FLOAT", 1, 0, OutputFloatHandler},
    {"OUTPUT_BIT", builtin_count::LastIsExpression, 0, OutputBitHandler},
    {"OUTPUT_TOGGLE", 1, 0, OutputToggleHandler},
    {"OUTPUT_A", 1, 'A', OutputPortHandler, When::PortExists},
    {"OUTPUT_B", 1, 'B', OutputPortHandler, When::PortExists},
    {"OUTPUT_C", 1, 'C', OutputPortHandler, When::PortExists},
    {"OUTPUT_D", 1, 'D', OutputPortHandler, When::PortExists},
    {"OUTPUT_E", 1, 'E', OutputPortHandler, When::PortExists},
    {"OUTPUT_F", 1, 'F', OutputPortHandler, When::PortExists},
    {"OUTPUT_G", 1, 'G', OutputPortHandler, When::PortExists},
    {"OUTPUT_H", 1, 'H', OutputPortHandler, When::PortExists},
    {"OUTPUT_J", 1, 'J', OutputPortHandler, When::PortExists},
    {"OUTPUT_K", 1, 'K', OutputPortHandler, When::PortExists},
    {"INPUT_A", 0, 'A', InputPortHandler, When::PortExists},
    {"INPUT_B", 0, 'B', InputPortHandler, When::PortExists},
    {"INPUT_C", 0, 'C', InputPortHandler, When::PortExists},
    {"INPUT_D", 0, 'D', InputPortHandler, When::PortExists},
    {"INPUT_E", 0, 'E', InputPortHandler, When::PortExists},
    {"INPUT_F", 0, 'F', InputPortHandler, When::PortExists},
    {"INPUT_G", 0, 'G', InputPortHandler, When::PortExists},
    {"INPUT_H", 0, 'H', InputPortHandler, When::PortExists},
    {"INPUT_J", 0, 'J', InputPortHandler, When::PortExists},
    {"INPUT_K", 0, 'K', InputPortHandler, When::PortExists},
    {"RESTART_CAUSE", 0, 0, nullptr},
    {"RESTART_WDT", 0, 0, RestartWdtHandler},
    {"RESET_CPU", 0, 0, nullptr},
    {"ABS", 1, 0, AbsHandler},
    {"SLEEP", 0, 0, SleepHandler},
    {"GET_RTCC", 0, 0, nullptr},
    {"SET_RTCC", 1, 0, nullptr},
    {"GET_TIMER0", 0, 0, nullptr},
    {"SET_TIMER0", 1, 0, nullptr},
    {"DELAY_CYCLES", 1, 0, DelayCyclesHandler},
    {"SETUP_COUNTERS", 2, 0, nullptr},
    {"SETUP_WDT", 1, 0, nullptr},
    {"READ_BANK", 2, 0, nullptr},
    {"WRITE_BANK", 3, 0, nullptr},
    {"SHIFT_LEFT", builtin_count::ShiftForm, 1, ShiftHandler},
    {"SHIFT_RIGHT", builtin_count::ShiftForm, 0, ShiftHandler},
    {"ROTATE_LEFT", 2, 1, RotateHandler},
    {"ROTATE_RIGHT", 2, 0, RotateHandler},
    {"SET_TRIS_A", 1, 'A', SetTrisHandler, When::PortExists},
    {"SET_TRIS_B", 1, 'B', SetTrisHandler, When::PortExists},
    {"SET_TRIS_C", 1, 'C', SetTrisHandler, When::PortExists},
    {"SET_TRIS_D", 1, 'D', SetTrisHandler, When::PortExists},
    {"SET_TRIS_E", 1, 'E', SetTrisHandler, When::PortEWithPin7},
    {"SET_TRIS_E", 1, 'E', SetTrisEHandler, When::PortEWithoutPin7},
    {"SET_TRIS_F", 1, 'F', SetTrisHandler, When::PortExists},
    {"SET_TRIS_G", 1, 'G', SetTrisHandler, When::PortExists},
    {"SET_TRIS_H", 1, 'H', SetTrisHandler, When::PortExists},
    {"SET_TRIS_J", 1, 'J', SetTrisHandler, When::PortExists},
    {"SET_TRIS_K", 1, 'K', SetTrisHandler, When::PortExists},
    {"STRCPY", 2, 0, nullptr},
    {"MEMSET", 3, 0, nullptr},
    {"MEMCPY", 3, 0, nullptr},
    {"ISAMOUNG", 2, 0, IsAmongHandler},
    {"ISAMONG", 2, 0, IsAmongHandler},
    {"BIT_SET", 2, 0, BitSetHandler, When::Always, "L"},
    {"BIT_CLEAR", 2, 0, BitClearHandler, When::Always, "L"},
    {"BIT_TEST", 2, 0, BitTestHandler},
    {"TOUPPER", 1, 1, CaseHandler},
    {"TOLOWER", 1, 0, CaseHandler},
    {"SWAP", 1, 0, SwapHandler},
    {"PRINTF", builtin_count::Variable, 0, PrintfHandler},
    {"FPRINTF", builtin_count::Variable, 0, FprintfHandler},
    {"SPRINTF", builtin_count::Variable, 0, SprintfHandler},
    {"MAKE8", 2, 0, Make8Handler},
    {"MAKE16", 2, 0, Make16Handler},
    {"MAKE32", builtin_count::Variable, 0, Make32Handler},
    {"LABEL_ADDRESS", builtin_count::Label, 0, LabelAddressHandler},
    {"GOTO_ADDRESS", 1, 0, GotoAddressHandler},
    {"SETUP_TIMER_0", 1, 0, nullptr},
    {"OFFSETOFBIT", builtin_count::StructMember, 0, OffsetOfBitHandler},
    {"ENABLE_INTERRUPTS", 1, 0, EnableInterruptsHandler},
    {"DISABLE_INTERRUPTS", 1, 0, DisableInterruptsHandler},
    {"CLEAR_INTERRUPT", 1, 0, ClearInterruptHandler},
    {"PORT_B_PULLUPS", 1, 0, PortPullupsHandler, When::PortB},
    {"PORT_A_PULLUPS", 1, 0, PortPullupsHandler, When::NoPortB},
    {"EXT_INT_EDGE", 33, 0, ExtIntEdgeHandler},
    {"SETUP_PORT_A", 1, 0, SetupAdcPortsHandler, When::Adc},
    {"SETUP_ADC_PORTS", 1, 0, SetupAdcPortsHandler, When::Adc},
    {"SETUP_ADC", 1, 0, SetupAdcHandler, When::Adc},
    {"SET_ADC_CHANNEL", 1, 0, SetAdcChannelHandler, When::Adc},
    {"READ_ADC", 16, 0, ReadAdcHandler, When::Adc},
    {"READ_EEPROM", 1, 0, nullptr, When::DataEeprom},
    {"WRITE_EEPROM", 2, 0, nullptr, When::DataEeprom},
    {"READ_PROGRAM_EEPROM", 1, 0, nullptr, When::ReadProgram},
    {"WRITE_PROGRAM_EEPROM", 2, 0, nullptr, When::ReadProgram},
    {"WRITE_PROGRAM_MEMORY", 3, 0, nullptr, When::ReadProgram},
    {"READ_PROGRAM_MEMORY", 3, 0, nullptr, When::ReadProgram},
    {"ERASE_PROGRAM_EEPROM", 1, 0, nullptr, When::ReadProgramFourWord},
    {"READ_EXTERNAL_MEMORY", 3, 0, nullptr, When::ReadProgram},
    {"WRITE_EXTERNAL_MEMORY", 3, 0, nullptr, When::ReadProgram},
    {"SETUP_EXTERNAL_MEMORY", 1, 0, nullptr, When::ReadProgram},
    {"SETUP_TIMER_1", 1, 0, nullptr, When::Timer1},
    {"GET_TIMER1", 0, 0, nullptr, When::Timer1},
    {"SET_TIMER1", 1, 0, nullptr, When::Timer1},
    {"SETUP_TIMER_2", 3, 0, nullptr, When::Timer2},
    {"GET_TIMER2", 0, 0, nullptr, When::Timer2},
    {"SET_TIMER2", 1, 0, nullptr, When::Timer2},
    {"SETUP_TIMER_3", 1, 0, nullptr, When::Timer3},
    {"SET_TIMER3", 1, 0, nullptr, When::Timer3},
    {"GET_TIMER3", 0, 0, nullptr, When::Timer3},
    {"SETUP_TIMER_4", 3, 0, nullptr, When::Timer4},
    {"GET_TIMER4", 0, 0, nullptr, When::Timer4},
    {"SET_TIMER4", 1, 0, nullptr, When::Timer4},
    {"SETUP_TIMER_5", 1, 0, nullptr, When::Timer5},
    {"GET_TIMER5", 0, 0, nullptr, When::Timer5},
    {"SET_TIMER5", 1, 0, nullptr, When::Timer5},
    {"SETUP_CCP1", 1, 0, nullptr, When::Ccp1},
    {"SET_PWM1_DUTY", 1, 0, nullptr, When::Ccp1},
    {"SETUP_CCP2", 1, 0, nullptr, When::Ccp2},
    {"SET_PWM2_DUTY", 1, 0, nullptr, When::Ccp2},
    {"SETUP_POWER_PWM", 7, 0, nullptr, When::PowerPwm},
    {"SET_POWER_PWM0_DUTY", 1, 0, nullptr, When::PowerPwm},
    {"SET_POWER_PWM2_DUTY", 1, 0, nullptr, When::PowerPwm},
    {"SET_POWER_PWM4_DUTY", 1, 0, nullptr, When::PowerPwm},
    {"SET_POWER_PWM6_DUTY", 1, 0, nullptr, When::PowerPwm},
    {"SET_POWER_PWM_OVERRIDE", 3, 0, nullptr, When::PowerPwm},
    {"SETUP_POWER_PWM_PINS", 4, 0, nullptr, When::PowerPwm},
    {"SETUP_CCP3", 1, 0, nullptr, When::Ccp5},
    {"SET_PWM3_DUTY", 1, 0, nullptr, When::Ccp5},
    {"SETUP_CCP4", 1, 0, nullptr, When::Ccp5},
    {"SET_PWM4_DUTY", 1, 0, nullptr, When::Ccp5},
    {"SETUP_CCP5", 1, 0, nullptr, When::Ccp5},
    {"SET_PWM5_DUTY", 1, 0, nullptr, When::Ccp5},
    {"SETUP_COMPARATOR", 1, 0, SetupComparatorHandler, When::Comparator},
    {"SETUP_VREF", 1, 0, SetupVrefHandler, When::Vref},
    {"SETUP_OSCILLATOR", 33, 0, nullptr, When::Oscillator},
    {"SETUP_PSP", 1, 0, SetupPspHandler, When::Psp},
    {"PSP_OUTPUT_FULL", 0, 6, PspStatusHandler, When::Psp},
    {"PSP_INPUT_FULL", 0, 7, PspStatusHandler, When::Psp},
    {"PSP_OVERFLOW", 0, 5, PspStatusHandler, When::Psp},
    {"SETUP_SPI", 1, 0, SetupSpiHandler, When::Spi},
    {"SPI_READ", 16, 0, SpiReadHandler, When::Spi},
    {"SPI_WRITE", 1, 0, SpiWriteHandler, When::Spi},
    {"SPI_DATA_IS_IN", 0, 0, SpiDataIsInHandler, When::Spi},
    {"SETUP_LCD", 3, 0, nullptr, When::Lcd},
    {"LCD_LOAD", 3, 0, nullptr, When::Lcd},
    {"LCD_SYMBOL", 9, 0, nullptr, When::Lcd},
    {"READ_CALIBRATION", 1, 0, ReadCalibrationHandler, When::Device14000},
};

// clang-format off
bool isRegistered(const SelectedPart& part, const Registration& row)
{
    // A port counts as present only through its pin 0, so the answer for a port that lacks pin 0
    // is no, whatever other pins it has.
    auto portExists = [&](char letter) { return part.PinExists(part.PortAddressOfLetter(letter), 0); };
    const uint16_t portE = part.PortAddressOfLetter('E');
    // There is no default label: a new When value needs its own case here.
    switch (row.when) {
    case When::Always: return true;
    case When::PortExists: return portExists(static_cast<char>(row.extra));
    // With the next case this splits the parts that have port E: exactly one of the two SET_TRIS_E
    // rows is registered, or neither when the port is absent. The name therefore never enters the
    // table twice.
    case When::PortEWithPin7: return portExists('E') && part.PinExists(portE, 7);
    case When::PortEWithoutPin7: return portExists('E') && !part.PinExists(portE, 7);
    case When::PortB: return portExists('B');
    // The exact opposite of the case above, so a part gets either PORT_B_PULLUPS or
    // PORT_A_PULLUPS, not both.
    case When::NoPortB: return !portExists('B');
    case When::Adc: return part.AdcType() != 0;
    case When::DataEeprom: return part.DataEepromAlgorithm() != 0;
    case When::ReadProgram: return part.ReadProgram() != 0;
    case When::ReadProgramFourWord: return part.ReadProgram() != 0 && part.DataEepromAlgorithm() == kDataEepromFourWord;
    case When::Timer1: return part.Timer1Kind() != 0;
    case When::Timer2: return part.Timer2Kind() != 0;
    case When::Timer3: return part.Timer3Kind() != 0;
    case When::Timer4: return part.Timer4Kind() != 0;
    case When::Timer5: return part.Timer5Kind() != 0;
    case When::Ccp1: return part.HasCcp(1);
    case When::Ccp2: return part.HasCcp(2);
    case When::Ccp5: return part.HasCcp(5);
    case When::PowerPwm: return part.PowerPwmChannels() != 0;
    case When::Comparator: return part.ComparatorType() != 0;
    case When::Vref: return part.VrefCount() != 0;
    case When::Oscillator: return part.InternalOscillatorType() != 0;
    case When::Psp: return part.PspCount() != 0;
    case When::Spi: return part.SpiCount() != 0;
    case When::Lcd: return part.LcdCount() != 0;
    case When::Device14000: return part.DeviceNumber() == kCalibrationDevice;
    }
    // Reached only by a value without a case; its rows would then be left out of the table without
    // any message.
    return false;
}
// clang-format on

// The A/D port configuration the program starts with, by converter type: every pin digital.
int32_t startupAdcPorts(const SelectedPart& part) {
    // Bit 7 is masked off before the choice, so a type of 129 (0x81) is handled as type 1. The
    // callers' test for a converter looks at the unmasked value.
    switch (part.AdcType() & 0x7F) {
    case 1:
    case 16:
        // Types 1 and 16 share this line, and the channel count decides: 7 with exactly four
        // channels, 6 with any other number.
        return part.AdcChannels() == 4 ? 7 : 6;
    case 10:
        return 3;  // the 16C71x: PCFG1:0 = 11
    case 2:
        return 7;
    case 3:
        return 3;
    case 4:
        return 134;
    case 12:
        // The part's record decides here, not the converter type alone: 0 where it has an analog
        // select of some kind, 15 where it has none.
        return Pic18AnalogSelectOf(part.record()).kind != AnalogSelectKind::None ? 0 : 15;  // all digital
    case 5:
    case 8:
        return 15;
    case 17:
        return 15;  // the 7x7: PCFG3:0 = 1111
    default:
        // A type that is not listed still gets a setting: StartupSettings passes this 0 to the
        // handler like any other value.
        return 0;
    }
}

// The libraries of #use that later parts of this build bring.
constexpr std::array<std::string_view, 1> kLibrariesNotYetBuilt = {"DYNAMIC_MEMORY"};

}  // namespace

// Clears before it fills. Entries of an earlier part must be gone first, because a lookup takes
// the first entry of a name and would find the old one. The start-up record is rebuilt last, so
// assignments appended before this call are lost. The dynamic-memory handler is not touched and
// stays in force across part selections.
void BuiltinLibrary::RegisterBuiltins(uint16_t lineIndex) {
    registrationLine_ = lineIndex;
    serial_.Reset();
    i2c_.Reset();
    rtos_.Reset();
    delays_.clock = 0;
    builtins_.clear();
    ports_.Reset();
    registerPartBuiltins();
    emitStartupSettings();
}

// Builds a new record at each call and stores nothing, so the result reflects the directives read
// so far. The order is fixed: A/D default, stored assignments, port shadows, serial streams, then
// the I2C bus.
EXPR_RECORD BuiltinLibrary::StartupSettings() const {
    EXPR_RECORD record;
    InitExprRecord(record);
    // The A/D default is made here, so that it sees the result width of every #device ADC= option.
    if (tables_.part.AdcType() != 0) {
        // The operand is a local that the handler sees as a span of one argument, just as if the
        // program had called SETUP_ADC_PORTS with this constant.
        const OPERAND_RECORD value = NewConstOperand(startupAdcPorts(tables_.part));
        SetupAdcPortsHandler(tables_, record, std::span<const OPERAND_RECORD>(&value, 1), 0);
        // A handler leaves its value as the top item for the calling expression. No expression
        // surrounds the start-up code, so the value is taken off and only the generated settings
        // remain.
        RemoveItem(record, record.top);  // the handler's value
    }
    // Items are numbered from 1 and top is the last one in use, hence the bounds of this loop and
    // the two below. Each item is copied to a new place at the end of record, and the source stays
    // as it was for the next call.
    for (uint16_t k = 1; k <= startupSettings_.top; ++k) record.item(PushExprItem(record)) = startupSettings_.item(k);
    ports_.AppendShadowInits(record);
    // The streams' own start-up items follow the port shadows, in the order in which they were
    // stored.
    const EXPR_RECORD& serial = serial_.startup();
    for (uint16_t i = 1; i <= serial.top; ++i) record.item(PushExprItem(record)) = serial.item(i);
    const EXPR_RECORD& i2c = i2c_.startup();
    for (uint16_t i = 1; i <= i2c.top; ++i) record.item(PushExprItem(record)) = i2c.item(i);
    return record;
}

// The settings the start of the program needs for the part besides the A/D default: comparators
// off (all pins digital).
void BuiltinLibrary::emitStartupSettings() {
    const SelectedPart& part = tables_.part;
    // Empties the record first, so that a second part selection does not inherit the settings of
    // the first.
    InitExprRecord(startupSettings_);
    if (part.ComparatorType() != 0)
        PushAssign(startupSettings_, NewRegOperand(part.CmconAddress()), NewConstOperand(kComparatorsOff));
}

// Call this after RegisterBuiltins, which empties the record. Assignments run in the order they
// are appended, behind the comparator setting, so a later one to the same register has the last
// word.
void BuiltinLibrary::AppendStartupAssign(uint16_t address, int32_t value) {
    PushAssign(startupSettings_, NewRegOperand(address), NewConstOperand(value));
}

// Filters each row in turn by the part, by the core's omitted names and by the core's only list,
// then lets a variant of the core replace the generator. Table order is kept in the entries.
void BuiltinLibrary::registerPartBuiltins() {
    const SelectedPart& part = tables_.part;
    // Without a set, each row the part qualifies for is registered as it stands, the ones without
    // a handler included.
    const BuiltinSet* set = tables_.target.builtinSet();
    for (const Registration& row : kRegistrations) {
        // Uses the row's own extra word, before a variant can change it, so the port letter being
        // tested is always the table's.
        if (!isRegistered(part, row)) continue;
        BuiltinHandler handler = row.handler;
        uint16_t extra = row.extra;
        if (set != nullptr) {
            // Checked ahead of the only list, so a name that stands in both is left out.
            if (std::ranges::find(set->omitted, row.name) != set->omitted.end()) continue;
            // An empty only list sets no limit; otherwise just the names it holds get through.
            if (!set->only.empty() && std::ranges::find(set->only, row.name) == set->only.end()) continue;
            // A variant replaces every row of its name (SET_TRIS_E has two).
            const auto variant = std::ranges::find(set->variants, row.name, &BuiltinVariant::name);
            // Takes over the handler and the extra word together. The argument count, the type
            // letters and the condition stay those of the row. A variant whose name has no row in
            // the table has no effect, since only rows are looped over.
            if (variant != set->variants.end()) {
                handler = variant->handler;
                extra = variant->extra;
            }
        }
        // A null handler is registered too. The name is then known as a built-in, and a call
        // reports the generator as unavailable instead of the name as undefined.
        AddBuiltinEx(handler, std::string(row.name), row.countByte, extra, std::string(row.letters));
    }
}

// Turns the name into its user-name number, which is what later lookups compare. OUTPUT_HIGH is
// entered as output_high.
void BuiltinLibrary::AddBuiltinEx(BuiltinHandler handler, const std::string& name, uint8_t countByte, uint16_t extra,
                                  const std::string& letters) {
    BuiltinEntry entry;
    entry.name = tables_.userNames.InternUserId(zul::LowerCaseAscii(name));
    entry.handler = handler;
    entry.countByte = countByte;
    entry.extra = extra;
    // Keeps the first three letters at most. A shorter or empty string passes unchanged, as
    // position 0 is always valid for substr.
    entry.letters = letters.substr(0, 3);
    RegisterBuiltin(std::move(entry));
}

// Does not look for duplicates. A second entry with the same name is stored and takes up room, but
// lookups by name stop at the first.
void BuiltinLibrary::RegisterBuiltin(BuiltinEntry entry) {
    // Tested before the append: with 254 entries the 255th still goes in, and the attempt after
    // that raises the error and leaves the table as it was.
    if (builtins_.size() >= kBuiltinTableSize)
        throw Ecerror(code::CompilerLimitReached, "Built-in function table full");
    builtins_.push_back(std::move(entry));
}

// Compares generators, not names, so it also finds one that a core's variant put in place. A null
// argument matches any entry that has no generator.
bool BuiltinLibrary::IsBuiltinHandlerRegistered(BuiltinHandler handler) const {
    for (const BuiltinEntry& entry : builtins_)
        if (entry.handler == handler) return true;
    return false;
}

// Looks the name up as given, without lower-casing it as AddBuiltinEx does, so the caller must
// pass lower case.
BuiltinHandler BuiltinLibrary::HandlerNamed(const std::string& name) const {
    const uint16_t id = tables_.userNames.FindUserId(false, name);
    // Number 0 means the name is unknown, and the table is then not searched. A known user name
    // that is no built-in ends in the same null.
    const BuiltinEntry* entry = id == 0 ? nullptr : find(id);
    return entry == nullptr ? nullptr : entry->handler;
}

// The pointer leads into the vector. It holds only until the next entry is added or the table is
// cleared, so callers use it at once and do not keep it.
const BuiltinEntry* BuiltinLibrary::find(uint16_t name) const {
    for (const BuiltinEntry& entry : builtins_)
        if (entry.name == name) return &entry;
    return nullptr;
}

// The returned 0 is ambiguous, being also the count of a built-in without arguments; callers must
// look at status. For an unknown name, letters keeps its former content.
uint8_t BuiltinLibrary::GetBuiltinTypeLetters(uint16_t name, std::string& letters, uint8_t& status) const {
    const BuiltinEntry* entry = find(name);
    if (entry == nullptr) {
        // Only the number is at hand here, so the report gets its decimal text.
        tables_.diagnostics.SetErrorName(std::to_string(name));
        status = code::UndefinedIdentifier;
        return 0;
    }
    letters = entry->letters;
    status = code::NoErrors;
    return entry->countByte;
}

// Writes status only on failure, so the caller must set it to the no-error code beforehand. An
// exception derived from std::exception that is raised inside the try block does not leave this
// method.
void BuiltinLibrary::CallBuiltin(EXPR_RECORD& record, uint16_t name, std::span<const OPERAND_RECORD> arguments,
                                 uint8_t& status) {
    const BuiltinEntry* entry = find(name);
    // An unregistered name returns quietly, with neither the record nor the status changed.
    // Callers are expected to have asked IsBuiltinId or GetBuiltinTypeLetters first.
    if (entry == nullptr) return;
    // Fetched outside the try block, because the last catch needs it for its message too.
    const std::string builtinName = tables_.userNames.GetUserIdName(name);
    try {
        // Thrown inside the try block on purpose of reaching the catch below: the caller sees
        // status 36 with this text as context, like any problem raised by a handler.
        if (entry->handler == nullptr)
            throw Ecerror(code::InternalError,
                          zul::UpperCaseAscii(builtinName) + " is not available in this compiler build");
        // The handler appends straight to the caller's record. Items it pushed before raising a
        // problem are not taken back here.
        entry->handler(tables_, record, arguments, entry->extra);
    } catch (const Ecerror& error) {
        // Ecerror is caught ahead of the general case, so its own code and text reach the report.
        status = error.code();
        tables_.diagnostics.SetErrorContext(error.what());
    } catch (const std::exception&) {
        // The exception's own text is dropped; the report names just the built-in.
        status = code::InternalError;
        tables_.diagnostics.SetErrorContext("Built in call fail, " + builtinName);
    }
}

// library "(" options ")": the library word chooses the parser.
void BuiltinLibrary::ParseUseDirective(const std::string& text, uint16_t lineIndex) {
    // For "fast_io(B)" the parenthesis is at 7, which gives the name FAST_IO and the options "B)".
    // The closing parenthesis stays in the options for the parsers. Without a parenthesis, substr
    // takes the whole text as the name and the options are empty.
    const size_t open = text.find('(');
    const std::string name = zul::UpperCaseAscii(text.substr(0, open));
    const std::string options = open == std::string::npos ? std::string() : text.substr(open + 1);
    // One parser serves the three modes, so the name goes along to tell it which was asked for.
    if (name == "FIXED_IO" || name == "STANDARD_IO" || name == "FAST_IO") {
        ports_.ParseUseIoMode(options, name);
        return;
    }
    if (name == "RS232") {
        serial_.ParseUseRs232(options, lineIndex);
        return;
    }
    if (name == "I2C") {
        i2c_.ParseUseI2c(options, lineIndex);
        return;
    }
    if (name == "DELAY") {
        ParseUseDelay(tables_, options, lineIndex);
        return;
    }
    if (name == "RTOS") {
        // Empty text would make the kernel forget its state, so a directive without options is
        // passed as a lone closing parenthesis, an option list with nothing in it.
        rtos_.ParseUseRtos(options.empty() ? ")" : options);
        return;
    }
    // With no handler set, the test fails and the name runs on to the loop below, which reports it
    // as unavailable.
    if (name == "DYNAMIC_MEMORY" && dynamicMemory_) {
        dynamicMemory_();  // the rest of the line is not read
        return;
    }
    // Must come before the final throw, or a library that is merely unavailable would be reported
    // as unknown.
    for (std::string_view library : kLibrariesNotYetBuilt)
        if (name == library)
            throw Ecerror(code::InternalError, "#USE " + name + " is not available in this compiler build");
    throw Ecerror(code::LibraryNotFound, "\"" + name + "\"");
}

// Fills two slots of four bytes, the put routine at 0 and the get routine at 4. Each slot is
// handled on its own, so one missing routine does not affect the other.
std::string BuiltinLibrary::GetDebugStreamAddresses() const {
    // Binary data in a string: zero bytes are part of it, so it must be used by its size and not
    // as a C string.
    std::string text(8, '\0');
    const uint8_t debugger = serial_.debuggerStream();
    if (debugger == 0) return text;
    const ProcedureStore& store = tables_.procedures;
    const Rs232Stream& stream = serial_.stream(debugger);
    for (const auto& [routine, at] : {std::pair{stream.putRoutine, 0}, std::pair{stream.getRoutine, 4}}) {
        // Routine 0 means the stream has none, and the store is not asked. Either way a 0 leaves
        // the slot at zero.
        const uint16_t procedure = routine == 0 ? 0 : store.FindProcedure(routine);
        if (procedure == 0) continue;
        const uint32_t address = tables_.programMemory.ProcedureImageAddress(procedure);
        // Compared before the scaling below, which would turn the marker into an ordinary-looking
        // number.
        if (address == kNoImageAddress) continue;
        // In the units the listing shows (bytes on the PIC18).
        const uint32_t shown = address * tables_.target.constants().programAddressUnit() + 1;
        // Low byte first: 0x2469 is written as 69, 24, 00, 00 in hexadecimal, from the slot's
        // first position on.
        for (int k = 0; k < 4; ++k) text[static_cast<size_t>(at + k)] = static_cast<char>((shown >> (8 * k)) & 0xFF);
    }
    return text;
}

}  // namespace zul::compiler
