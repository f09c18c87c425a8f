// The #use i2c directive, the bus's routines and the MSSP set-up.
#include "I2cBus.h"

#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Delays.h"
#include "DirectiveArguments.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "PartModelRules.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"

#include <cmath>

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

// The fastest clock the bus is timed for: above it the instruction time is below 0.1 us.
constexpr uint32_t kMaxClockHz = 40000000;
// Names are cut to this many characters before lookup, so the identifier table and made_ work from
// the same string.
constexpr size_t kMaxRoutineName = 50;

// The bus's shortest clock high and low times in ns, standard and FAST.
constexpr uint32_t kHighNs = 4000, kLowNs = 4700;
// At 40 MHz a cycle is 100 ns, so these come to 6 and 13 cycles. The standard times give 40 and
// 47, the longest waits EmitI2cDelay is asked for.
constexpr uint32_t kFastHighNs = 600, kFastLowNs = 1300;
constexpr int32_t kLoopFromCount = 7;  // fewer cycles than this are single instructions

using namespace mssp_bit;
constexpr int32_t kMasterMode = 0x28;  // I2C master, the clock from SSPADD, MSSP on
constexpr int32_t kSlaveMode = 0x36;   // I2C slave, 7-bit address, clock released
constexpr uint8_t kPinSelectBit = 4;   // I2CSEL
constexpr uint16_t kDevice14000 = 14000;

// The MSSP's SDA/SCL pins by port letter and bit.
struct MsspPins {
    char sdaPort;
    uint8_t sdaBit;
    char sclPort;
    uint8_t sclBit;
    std::initializer_list<uint16_t> devices;  // empty: every device but 14000
};

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

}  // namespace

// Returns the bus to its state before any directive: no routines made, an empty start-up record
// and no flag declared. ParseUseI2c resets only settings_, so the set-up code and routine names of
// several directives add up until this runs.
void I2cBus::Reset() {
    settings_ = I2cSettings{};
    made_.clear();
    InitExprRecord(startup_);
    startedFlag_ = 0;
}

// The set is built from the selected part's table on each call. An address of 0 marks a register
// the part lacks, which ParseUseI2c tests before it chooses the hardware.
I2cBus::Registers I2cBus::registers() const {
    const BuiltinRegisters& r = BuiltinRegistersOf(tables_);
    return {r.sspcon1, r.sspcon2, r.sspstat, r.sspadd, r.sspbuf, r.pir1, r.pir2};
}

// The flag's variable is declared on first use and its id kept, with 0 meaning not declared yet.
// Later calls therefore give an operand for the same byte.
OPERAND_RECORD I2cBus::StartedFlag() {
    if (startedFlag_ == 0) startedFlag_ = tables_.identifiers.DeclareGeneratedByteArray("@I2C_STARTED", 0);
    return NewVarOperandTyped(startedFlag_, type_code::Byte);
}

// i2c "(" option { "," option } ")": the options of the table below, in any order.
void I2cBus::ParseUseI2c(std::string text, uint16_t lineIndex) {
    // Each directive starts from the defaults, so no option or routine number carries over from an
    // earlier one. generateRoutines fills the routine numbers in again.
    settings_ = I2cSettings{};
    // Pins the directive does not name are the part's A0 (SCL) and A1 (SDA).
    settings_.sclPin = tables_.part.PresentPinBitAddress("A0");
    settings_.sdaPin = tables_.part.PresentPinBitAddress("A1");
    // Options take effect in the order written and a later one overrides an earlier one. FORCE_SW
    // after SLAVE gives a software slave, while SLAVE after FORCE_SW allows the hardware again.
    bool hardwareAllowed = false;
    bool smbus = false;
    while (!text.empty()) {
        std::string word;
        // The scan takes the word off the front of text and returns the delimiter that ended it.
        // That delimiter tells an option with a value from a bare one, and the last option from
        // the rest.
        const std::optional<char> end = ScanWordUntil(text, "=,)", word);
        if (word.empty() && end == ',') continue;
        // Reads the value after "=" and keeps its low 16 bits. The scan has already taken the
        // delimiter, so a closing ")" is put back for the main loop to meet as an empty word and
        // stop on. The comma added to the value is the terminator named to ParseNumberArg.
        auto number = [&] {
            std::string value;
            const std::optional<char> after = ScanWordUntil(text, ",)", value);
            value += ",";
            const uint32_t n = ParseNumberArg(value, ",");
            if (after == ')') text = ")" + text;
            return static_cast<uint16_t>(n & 0xFFFF);
        };
        if (word.empty() && end == ')') break;
        if (word == "SCL" && end == '=')
            settings_.sclPin = number();
        else if (word == "SDA" && end == '=')
            settings_.sdaPin = number();
        else if (word == "ADDRESS" && end == '=')
            settings_.slaveAddress = number();
        else if (word == "RESTART_WDT")
            settings_.restartWdt = true;
        else if (word == "MASTER")
            settings_.master = true;
        else if (word == "NOFLOAT_HIGH")
            settings_.floatHigh = false;
        else if (word == "SMBUS")
            smbus = true;
        else if (word == "MULTI_MASTER")
            settings_.master = settings_.multiMaster = true;
        else if (word == "SLAVE") {
            // Choosing the slave also allows the hardware without FORCE_HW. A master stays in
            // software unless NOFORCE_SW or FORCE_HW is given.
            settings_.master = false;
            hardwareAllowed = true;
        } else if (word == "FAST")
            settings_.fast = true;
        else if (word == "SLOW")
            settings_.fast = false;
        else if (word == "NO_STRETCH")
            settings_.stretchWait = false;
        else if (word == "NOFORCE_SW" || word == "FORCE_HW")
            hardwareAllowed = true;
        else if (word == "FORCE_SW")
            hardwareAllowed = false;
        else
            throw Ecerror(code::OptionInvalid, "Bad Option: " + word);
        if (end == ')') break;
    }
    CheckArgsConsumed(text);
    // Bit address 0 stands for no pin. It is still there when the part lacks the default pin and
    // the directive named no other.
    if (settings_.sclPin == 0 || settings_.sdaPin == 0)
        throw Ecerror(code::UseValueOutOfRange, "#USE I2C needs SCL= and SDA= on a part without pins A0 and A1");

    const SelectedPart& part = tables_.part;
    const uint16_t device = part.DeviceNumber();
    // A pin is held as port address times 8 plus bit, so port address 7 and bit 3 give 59.
    // Everything here that splits a pin undoes this with / 8 and % 8.
    auto pin = [&](char port, uint8_t bit) { return static_cast<uint16_t>(part.PortAddressOfLetter(port) * 8 + bit); };
    static const MsspPins kPairs[] = {
        {'C', 4, 'C', 3, {}},
        {'B', 1, 'B', 4, {818, 819, 87, 88}},
        {'B', 4, 'B', 2, {771}},
        {'C', 7, 'C', 6, {kDevice14000}},
        {'D', 1, 'D', 0, {kDevice14000}},
    };
    bool msspPins = false;
    for (const MsspPins& pair : kPairs) {
        const bool forPart = pair.devices.size() == 0
                                 ? device != kDevice14000
                                 : std::find(pair.devices.begin(), pair.devices.end(), device) != pair.devices.end();
        // Both pins must belong to the same pair and in the right roles. SDA and SCL swapped do
        // not match, and the bus then goes to the software routines.
        if (forPart && settings_.sdaPin == pin(pair.sdaPort, pair.sdaBit) &&
            settings_.sclPin == pin(pair.sclPort, pair.sclBit))
            msspPins = true;
    }
    // A part whose port has only the slave (SSP) has no SSPCON2: its master is a software one.
    const bool masterUnit = part.I2cMasterCount() != 0 && registers().sspcon2 != 0;
    // The MSSP is used only if every condition holds. Otherwise the directive quietly falls back
    // to the software routines, even under FORCE_HW, because those work on whatever two pins were
    // given.
    settings_.hardware = part.I2cSlaveCount() != 0 && !part.HasErratum(2) && hardwareAllowed && msspPins &&
                         registers().sspcon1 != 0 && (masterUnit || !settings_.master);

    BuiltinLibrary& library = tables_.builtins();
    // The five built-ins are added together, so finding the read handler stands for all of them. A
    // second directive in the same compile skips this and changes only the settings and generated
    // code.
    if (!library.IsBuiltinHandlerRegistered(I2cReadHandler)) {
        library.AddBuiltin(I2cReadHandler, "I2C_READ", 16, "");
        library.AddBuiltin(I2cWriteHandler, "I2C_WRITE", 1, "");
        library.AddBuiltin(I2cStartHandler, "I2C_START", 16, "");
        library.AddBuiltin(I2cStopHandler, "I2C_STOP", 0, "");
        library.AddBuiltin(I2cPollHandler, "I2C_POLL", 0, "");
    }
    // A hardware slave is timed by its master; everything else counts cycles of the clock.
    if (!(settings_.hardware && !settings_.master)) requireClock();
    const int16_t line = static_cast<int16_t>(lineIndex);
    if (settings_.hardware) {
        // A hardware slave gets no routines here, only the register set-up. Its read and write
        // slots in settings_ stay as the defaults left them.
        if (settings_.master) generateRoutines(line);
        hardwareSetup();
        // This must follow hardwareSetup, which clears CKE for a master and would undo the SMBus
        // choice if it ran second.
        if (smbus) PushBitInstruction(tables_, startup_, Op::BSF, registers().sspstat, kCke);
    } else {
        generateRoutines(line);
    }
}

// Stops the directive before any timing is worked out. With a clock of 0 every delay would come
// out empty, and the upper limit keeps the delay loop's count well inside one byte.
void I2cBus::requireClock() const {
    const uint32_t clock = DelayClockHz(tables_);
    if (clock == 0) throw Ecerror(code::UseValueOutOfRange, "#USE I2C needs a #USE DELAY clock before it");
    if (clock > kMaxClockHz) throw Ecerror(code::UseValueOutOfRange, "#USE I2C needs a clock of at most 40 MHz");
}

// The master clock is the oscillator divided by 4 * (SSPADD + 1), so the divisors are four times
// 400 kHz and 100 kHz. At 40 MHz standard speed gives 100, less one is 99; FAST gives 25, so 24. A
// quotient that rounds to 0 stays 0 instead of going negative, and the cap keeps the value within
// seven bits.
int32_t I2cBus::MasterBaudValue() const {
    const double clock = DelayClockHz(tables_);
    int32_t k = static_cast<int32_t>(std::nearbyint(clock / (settings_.fast ? 1600000.0 : 400000.0)));
    if (k > 0) --k;
    return std::min(k, 127);
}

// Appends the register set-up to startup_. The pins are made inputs first, since the MSSP takes
// over SDA and SCL as open-drain lines and needs them released.
void I2cBus::hardwareSetup() {
    const Registers r = registers();
    PortDirections& ports = tables_.builtins().ports();
    ports.SetForceStandardIo(true);
    ports.EmitPinDirection(startup_, settings_.sclPin, true);
    ports.EmitPinDirection(startup_, settings_.sdaPin, true);
    // The force flag belongs to the shared port object, so it is dropped as soon as the two
    // direction writes are out and does not reach code emitted later.
    ports.SetForceStandardIo(false);
    if (!settings_.master) {
        // The PIC14000's slave listens on the pair MISC selects, as its master drives it.
        selectPinPair();
        // The address goes in before SSPCON1 switches the module on, so the slave does not listen
        // under an old one. Only the low 8 bits are used, with the 7-bit address in bits 7 to 1.
        PushAssign(startup_, reg(r.sspadd), NewConstOperand(settings_.slaveAddress & 0xFF));
        PushAssign(startup_, reg(r.sspcon1), NewConstOperand(kSlaveMode));
        return;
    }
    PushAssign(startup_, reg(r.sspadd), NewConstOperand(MasterBaudValue()));
    // A multi-master bus master is a master too: it sees other masters through BCLIF and WCOL.
    PushAssign(startup_, reg(r.sspcon1), NewConstOperand(kMasterMode));
    // SMP set turns slew-rate control off for standard speed; clear turns it on for the 400 kHz
    // bus.
    PushBitInstruction(tables_, startup_, settings_.fast ? Op::BCF : Op::BSF, r.sspstat, kSmp);
    PushBitInstruction(tables_, startup_, Op::BCF, r.sspstat, kCke);
    selectPinPair();
    // RAM is undefined after power-up, so the flag needs an explicit zero.
    PushAssign(startup_, StartedFlag(), NewConstOperand(0));
}

// A part with two pairs of I2C pins (the PIC14000) picks one with the I2CSEL bit of its pin-select
// register (MISC): set takes SCL on D0 and SDA on D1, clear C6 and C7.
void I2cBus::selectPinPair() {
    const uint16_t select = tables_.part.I2cPinSelectAddress();
    if (select == 0) return;
    // SCL alone decides. The set-up runs only after ParseUseI2c has matched both pins to one pair,
    // so SDA is known to be the partner.
    const bool onD = settings_.sclPin == tables_.part.PortAddressOfLetter('D') * 8;
    PushBitInstruction(tables_, startup_, onD ? Op::BSF : Op::BCF, select, kPinSelectBit);
}

// --- the software emitters --------------------------------------------------------------------

int32_t I2cBus::PhaseCycles(I2cPhase phase) const {
    const bool high = phase == I2cPhase::High;
    const double ns = settings_.fast ? (high ? kFastHighNs : kFastLowNs) : (high ? kHighNs : kLowNs);
    // The product needs 64 bits: 4700 ns at 40 MHz is already 188,000,000,000. At 4 MHz 4700 ns is
    // 4.7 cycles, which the added 3999999999 turns into 5.
    const uint64_t clock = DelayClockHz(tables_);
    // Whole instruction cycles of 4 clock periods, rounded up: ns * clock / 4e9.
    return static_cast<int32_t>((static_cast<uint64_t>(ns) * clock + 3999999999ull) / 4000000000ull);
}

// Pads a clock phase to its minimum length. overhead is the number of cycles the caller's own
// instructions already take in that phase, and if they fill it nothing is emitted.
void I2cBus::EmitI2cDelay(EXPR_RECORD& record, I2cPhase phase, int32_t overhead) const {
    const int32_t n = PhaseCycles(phase) - overhead;
    if (n <= 0) return;
    // The loop overwrites this scratch byte, so a routine that calls for a delay must keep its bit
    // counter and result elsewhere. The bodies below use ScratchByte1 and a reserved byte.
    const OPERAND_RECORD s1 = reg(pseudo_register::ScratchByte0);
    const int32_t turn = settings_.restartWdt ? 4 : 3;  // cycles of one pass of the loop
    int32_t nops = n;
    // For n = 47 without the watchdog, 46 / 3 gives 15 passes and 46 cycles, leaving one NOP. With
    // CLRWDT in the loop, 46 / 4 gives 11 passes and 45 cycles, leaving two.
    if (n >= kLoopFromCount) {
        // MOVLW, MOVWF and k passes, the last one a cycle shorter: turn * k + 1 cycles.
        const int32_t passes = (n - 1) / turn;
        PushInstruction(tables_, record, Op::MovLW, NewConstOperand(passes));
        PushInstruction(tables_, record, Op::MovWF, s1);
        const uint16_t loop = tables_.labels.NewLabel();
        PushLabelHere(record, loop);
        if (settings_.restartWdt) PushInstruction(tables_, record, Op::ClrWdt);
        PushInstruction(tables_, record, Op::DecFSZ, s1, Dest::F);
        PushJump(tables_, record, loop);
        nops = n - (turn * passes + 1);
    } else if (settings_.restartWdt) {
        // CLRWDT takes one cycle, so it stands in for one of the NOPs and the length is unchanged.
        PushInstruction(tables_, record, Op::ClrWdt);
        --nops;
    }
    for (int32_t k = 0; k < nops; ++k) PushInstruction(tables_, record, Op::Nop);
}

// On a floating bus a level is set by the pin's direction alone: input lets the pull-up raise the
// line, output pulls it low. The low depends on the output latch already being 0, which is why
// callers pair this with clearLatch.
void I2cBus::EmitI2cPinLevel(EXPR_RECORD& record, uint16_t pin, bool high) const {
    if (settings_.floatHigh) {
        tables_.builtins().ports().EmitPinDirection(record, pin, high);
        return;
    }
    // Levels are written to the address LatBitOfPortBit gives, while the routines sample a line at
    // the port address itself.
    const uint32_t lat = tables_.part.LatBitOfPortBit(pin);
    PushBitInstruction(tables_, record, high ? Op::BSF : Op::BCF, static_cast<uint16_t>(lat / 8),
                       static_cast<uint8_t>(lat % 8));
    // The latch is set before the pin becomes an output, so the line does not briefly show the
    // latch's old value.
    if (settings_.master) tables_.builtins().ports().EmitPinDirection(record, pin, false);
}

// Lets go of a line so that the other side can drive it. A NOFLOAT_HIGH master cannot use the
// plain high level for this, because it would go on driving the pin against a slave's 0.
void I2cBus::EmitI2cRelease(EXPR_RECORD& record, uint16_t pin) const {
    if (settings_.floatHigh || !settings_.master) {
        EmitI2cPinLevel(record, pin, true);
        return;
    }
    // The latch goes high first, so a line being driven rises actively before the pin turns into
    // an input.
    const uint32_t lat = tables_.part.LatBitOfPortBit(pin);
    PushBitInstruction(tables_, record, Op::BSF, static_cast<uint16_t>(lat / 8), static_cast<uint8_t>(lat % 8));
    tables_.builtins().ports().EmitPinDirection(record, pin, true);
}

// Changes the latch and not the direction. A bit instruction on a PIC port reads all its pins and
// writes them back, so a released line that reads high can leave a 1 in its latch; the next low
// would then drive the line high.
void I2cBus::ClearLatch(EXPR_RECORD& record, uint16_t pin) const {
    const uint32_t lat = tables_.part.LatBitOfPortBit(pin);
    PushBitInstruction(tables_, record, Op::BCF, static_cast<uint16_t>(lat / 8), static_cast<uint8_t>(lat % 8));
}

// Raises the clock and, unless NO_STRETCH was given, waits until SCL really reads high. A slave
// that needs time holds it low, and the high phase must be counted from the real rise.
void I2cBus::ReleaseSclAndWait(EXPR_RECORD& record) const {
    EmitI2cPinLevel(record, settings_.sclPin, true);
    if (!settings_.stretchWait) return;
    const uint16_t wait = tables_.labels.NewLabel();
    PushLabelHere(record, wait);
    PushBitInstruction(tables_, record, Op::BTFSS, settings_.sclPin / 8, settings_.sclPin % 8);
    PushJump(tables_, record, wait);
}

// Counts the items that pulling SCL low takes by emitting it into a record that is thrown away. A
// PIC skip instruction passes over one instruction only, so callers use a bare skip when the count
// is 1 and branch round the step otherwise. The SCL figure is used for SDA as well.
size_t I2cBus::sclLowItems() const {
    EXPR_RECORD probe;
    InitExprRecord(probe);
    const uint16_t before = probe.top;
    EmitI2cPinLevel(probe, settings_.sclPin, false);
    return static_cast<size_t>(probe.top - before);
}

// --- the routines -------------------------------------------------------------------------------

// The routine's name number; made is false when this compile generated it already.
uint16_t I2cBus::beginRoutine(const std::string& stem, uint16_t& number, bool& made) {
    // The name carries the kind, the role and both pins, so buses on other pins get their own
    // routines. A master read with SCL 59 and SDA 60 ends in "I2C_READ_1_59_60".
    std::string name = tables_.segmentMap.GetInternalLabelPrefix() + stem + (settings_.master ? "1" : "0") + "_" +
                       std::to_string(settings_.sclPin) + "_" + std::to_string(settings_.sdaPin);
    name = name.substr(0, kMaxRoutineName);
    LookupOrAddUserId(tables_, name, number);
    made = made_.contains(name);
    // number is already set here, so the caller can still refer to the existing routine. Only the
    // declaration and the body are skipped.
    if (made) return 0;
    made_.insert(name);
    // The routine is declared with one byte parameter, and the bodies find that parameter at the
    // returned id + 1.
    return tables_.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, 1, type_code::Byte);
}

// Hands the finished body to the procedure store. The store reports failure through status, which
// is turned into an exception here so that generateRoutines can restore the port state.
void I2cBus::defineRoutine(uint16_t number, int16_t line, EXPR_RECORD& record) {
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables_.procedures.DefineProcedure(number, 0, 1, line, record, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
}

void I2cBus::generateRoutines(int16_t line) {
    PortDirections& ports = tables_.builtins().ports();
    ports.SetForceStandardIo(true);
    // Ties a name stem to the settings slot that receives the routine's number and to the method
    // that emits its body, so read and write share one loop.
    struct Generator {
        const char* stem;
        uint16_t I2cSettings::*slot;
        void (I2cBus::*generate)(uint16_t, uint16_t, int16_t);
    };
    // The U in the hardware stems keeps a hardware routine apart from a software one for the same
    // role and pins.
    const bool hardware = settings_.hardware;
    const Generator read = hardware ? Generator{"I2C_READU_", &I2cSettings::readRoutine, &I2cBus::hardwareMasterRead}
                           : settings_.master
                               ? Generator{"I2C_READ_", &I2cSettings::readRoutine, &I2cBus::softwareMasterRead}
                               : Generator{"I2C_READ_", &I2cSettings::readRoutine, &I2cBus::softwareSlaveRead};
    const Generator write =
        hardware           ? Generator{"I2C_WRITEU_", &I2cSettings::writeRoutine, &I2cBus::hardwareMasterWrite}
        : settings_.master ? Generator{"I2C_WRITE_", &I2cSettings::writeRoutine, &I2cBus::softwareMasterWrite}
                           : Generator{"I2C_WRITE_", &I2cSettings::writeRoutine, &I2cBus::softwareSlaveWrite};
    try {
        for (const Generator& g : {read, write}) {
            bool made = false;
            uint16_t number = 0;
            const uint16_t id = beginRoutine(g.stem, number, made);
            // The slot is filled even when the routine exists already, since the directive has
            // just reset settings_ and the handlers need the number.
            settings_.*g.slot = number;
            if (!made) (this->*g.generate)(number, id, line);
        }
    } catch (...) {
        // An error while a body is being emitted must not leave the shared port object in its
        // forced mode.
        ports.SetForceStandardIo(false);
        throw;
    }
    ports.SetForceStandardIo(false);
}

// Opens the protected stretch of code as soon as the object exists. No destructor here ends it, so
// each body calls close() after its last instruction and before defineRoutine.
I2cCode::I2cCode(const BuiltinTables& tables, const I2cBus& bus, EXPR_RECORD& record)
    : tables_(tables), bus_(bus), record_(record) {
    PushCodeGenState(record_, 4, 1);  // timed code: no optimization changes it
}

void I2cCode::close() { PushCodeGenState(record_, 4, 0); }
void I2cCode::op(Op o, const OPERAND_RECORD& x, Dest d) { PushInstruction(tables_, record_, o, x, d); }
void I2cCode::bit(Op o, uint16_t address, uint8_t n) { PushBitInstruction(tables_, record_, o, address, n); }
void I2cCode::bit(Op o, const OPERAND_RECORD& location, uint8_t n) {
    PushBitInstruction(tables_, record_, o, location, n);
}
void I2cCode::pinBit(Op o, uint16_t pin) { bit(o, static_cast<uint16_t>(pin / 8), static_cast<uint8_t>(pin % 8)); }
uint16_t I2cCode::label() { return tables_.labels.NewLabel(); }
void I2cCode::place(uint16_t label) { PushLabelHere(record_, label); }
void I2cCode::jump(uint16_t label) { PushJump(tables_, record_, label); }
void I2cCode::delay(I2cPhase phase, int32_t overhead) { bus_.EmitI2cDelay(record_, phase, overhead); }
void I2cCode::level(uint16_t pin, bool high) { bus_.EmitI2cPinLevel(record_, pin, high); }
void I2cCode::release(uint16_t pin) { bus_.EmitI2cRelease(record_, pin); }
void I2cCode::clearLatch(uint16_t pin) { bus_.ClearLatch(record_, pin); }
void I2cCode::releaseScl() { bus_.ReleaseSclAndWait(record_); }
// Goes through W, so whatever W held is lost. Neither instruction changes the status flags.
void I2cCode::move(const OPERAND_RECORD& to, int32_t value) {
    op(Op::MovLW, NewConstOperand(value));
    op(Op::MovWF, to);
}
// Loops while the bit has the value in set. The test is therefore the one that skips the jump on
// the opposite value: BTFSC when waiting for a clear bit, BTFSS for a set one.
void I2cCode::waitWhile(uint16_t address, uint8_t n, bool set) {
    const uint16_t w = label();
    place(w);
    bit(set ? Op::BTFSC : Op::BTFSS, address, n);
    jump(w);
}
void I2cCode::waitWhilePin(uint16_t pin, bool high) {
    waitWhile(static_cast<uint16_t>(pin / 8), static_cast<uint8_t>(pin % 8), high);
}

namespace {
using Body = I2cCode;
}  // namespace

// The result in S2: 0 acknowledged, 1 not acknowledged, 2 arbitration lost (MULTI_MASTER).
void I2cBus::softwareMasterWrite(uint16_t name, uint16_t id, int16_t line) {
    const I2cSettings& s = settings_;
    const OPERAND_RECORD data = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    const OPERAND_RECORD s2 = reg(pseudo_register::ScratchByte1);
    const uint16_t status = BuiltinRegistersOf(tables_).status;
    const Op rotate = RotateThroughCarry(tables_, true);
    // The short form also has no room for the arbitration check, which needs its own branch on a 1
    // bit.
    const bool compact = sclLowItems() == 1 && !s.multiMaster;
    EXPR_RECORD record;
    InitExprRecord(record);
    Body b(tables_, *this, record);
    const uint16_t loop = b.label(), exit = b.label();
    b.move(s2, 8);
    b.place(loop);
    b.op(Op::Nop);
    // This finishes the high phase of the previous bit, of which about 6 cycles have passed in the
    // loop. At 20 MHz the standard phase is 20 cycles, so 14 are emitted: 4 passes of the delay
    // loop and one NOP.
    b.delay(I2cPhase::High, 6);
    b.clearLatch(s.sclPin);
    b.level(s.sclPin, false);
    b.delay(I2cPhase::Low, 7);
    // The rotate moves the next bit into carry, so 0xA0 sends 1, 0, 1 and then five zeros. SDA
    // changes only while SCL is low, as a change during the high phase would be a start or a stop.
    b.op(rotate, data, Dest::F);
    b.clearLatch(s.sdaPin);
    if (compact) {
        // Two opposite skips set SDA without a branch. Whichever value carry has, one step runs
        // and the other is skipped, so both bit values take the same time.
        b.bit(Op::BTFSC, status, kCarryBit);
        b.level(s.sdaPin, true);
        b.bit(Op::BTFSS, status, kCarryBit);
        b.level(s.sdaPin, false);
    } else {
        const uint16_t zero = b.label(), sent = b.label();
        b.bit(Op::BTFSS, status, kCarryBit);
        b.jump(zero);
        b.level(s.sdaPin, true);
        if (s.multiMaster) {
            // Another master drives a 0 while this one sends a 1: it has the bus.
            b.delay(I2cPhase::High, 0);
            b.pinBit(Op::BTFSC, s.sdaPin);
            b.jump(sent);
            // The counter is no longer needed, so the result can go in at once. Both lines are
            // then let go, because the winning master is still using the bus.
            b.move(s2, 2);
            b.level(s.sclPin, true);
            b.level(s.sdaPin, true);
            b.jump(exit);
        }
        b.jump(sent);
        b.place(zero);
        b.level(s.sdaPin, false);
        b.place(sent);
        b.op(Op::Nop);
    }
    b.releaseScl();
    b.op(Op::DecFSZ, s2, Dest::F);
    b.jump(loop);
    // The acknowledge clock: SDA released for the slave.
    b.delay(I2cPhase::High, 4);
    b.clearLatch(s.sclPin);
    b.level(s.sclPin, false);
    b.op(Op::Nop);
    // SDA is let go only after SCL is low. Rising while the clock is high, it would signal a stop.
    b.release(s.sdaPin);
    b.delay(I2cPhase::Low, 3);
    b.delay(I2cPhase::Low, 0);
    b.releaseScl();
    b.op(Op::ClrF, s2);
    b.delay(I2cPhase::Low, 5);
    // A slave that acknowledges holds SDA low and the result stays 0; a line still high sets bit
    // 0.
    b.pinBit(Op::BTFSC, s.sdaPin);
    b.bit(Op::BSF, s2, 0);
    b.clearLatch(s.sclPin);
    // SCL falls before SDA, since the reverse order would be a start condition. Both lines stay
    // low, so the bus is held between bytes.
    b.level(s.sclPin, false);
    b.clearLatch(s.sdaPin);
    b.level(s.sdaPin, false);
    if (s.multiMaster) {
        b.place(exit);
        b.op(Op::Nop);
    }
    b.close();
    defineRoutine(name, line, record);
}

// The acknowledge flag is the parameter (nonzero: acknowledge); the byte read is the result in S2.
void I2cBus::softwareMasterRead(uint16_t name, uint16_t id, int16_t line) {
    const I2cSettings& s = settings_;
    const OPERAND_RECORD ack = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    const OPERAND_RECORD s2 = reg(pseudo_register::ScratchByte1);
    const uint16_t status = BuiltinRegistersOf(tables_).status;
    const bool compact = sclLowItems() == 1;
    EXPR_RECORD record;
    InitExprRecord(record);
    // The counter needs a byte of its own: ScratchByte1 collects the received bits and the delay
    // loop overwrites ScratchByte0.
    const OPERAND_RECORD count = NewScratchOperand(ReserveScratchByte(tables_, record));
    Body b(tables_, *this, record);
    const uint16_t loop = b.label(), skip = b.label();
    b.move(count, 8);
    b.place(loop);
    // SDA must be an input before the clock rises so that the slave can put its bit on it.
    b.release(s.sdaPin);
    b.delay(I2cPhase::Low, 6);
    b.releaseScl();
    // Two opposite tests copy the level of SDA into carry, and the rotate takes it into the
    // result. S2 needs no clearing, as eight rotates push out all its old bits.
    b.pinBit(Op::BTFSC, s.sdaPin);
    b.bit(Op::BSF, status, kCarryBit);
    b.pinBit(Op::BTFSS, s.sdaPin);
    b.bit(Op::BCF, status, kCarryBit);
    b.op(RotateThroughCarry(tables_, true), s2, Dest::F);
    b.delay(I2cPhase::High, 6);
    b.level(s.sclPin, false);
    b.clearLatch(s.sclPin);
    b.op(Op::DecFSZ, count, Dest::F);
    b.jump(loop);
    b.release(s.sdaPin);
    b.delay(I2cPhase::Low, 9);
    if (s.floatHigh) b.clearLatch(s.sdaPin);
    b.op(Op::MovF, ack, Dest::W);  // Z: no acknowledge
    if (compact) {
        // Z is set when the parameter is 0. The short form then skips the single step that pulls
        // SDA low; the long form jumps over it. With SDA left high the slave sees no acknowledge.
        b.bit(Op::BTFSS, status, kZeroBit);
    } else {
        b.bit(Op::BTFSC, status, kZeroBit);
        b.jump(skip);
    }
    b.level(s.sdaPin, false);
    b.place(skip);
    b.op(Op::Nop);
    b.releaseScl();
    b.delay(I2cPhase::High, 2);
    b.clearLatch(s.sclPin);
    b.level(s.sclPin, false);
    b.delay(I2cPhase::Low, 0);
    b.clearLatch(s.sdaPin);
    b.level(s.sdaPin, false);
    b.close();
    defineRoutine(name, line, record);
}

// The result in S2: 0 acknowledged by the master, 1 not. The slave holds the clock low when it
// starts (after I2C_START or a byte), so each bit goes onto SDA while the clock is low, the first one
// before the clock is let go: a master already waiting on the held clock samples it at once.
void I2cBus::softwareSlaveWrite(uint16_t name, uint16_t id, int16_t line) {
    const I2cSettings& s = settings_;
    const OPERAND_RECORD data = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    const OPERAND_RECORD s2 = reg(pseudo_register::ScratchByte1);
    const uint16_t status = BuiltinRegistersOf(tables_).status;
    EXPR_RECORD record;
    InitExprRecord(record);
    Body b(tables_, *this, record);
    const uint16_t loop = b.label(), sent = b.label();
    // Puts the next bit on the port's SDA pin with two opposite skips. It leaves the counter in S2
    // alone.
    auto putBit = [&] {
        b.op(RotateThroughCarry(tables_, true), data, Dest::F);
        b.bit(Op::BTFSC, status, kCarryBit);
        b.pinBit(Op::BSF, s.sdaPin);
        b.bit(Op::BTFSS, status, kCarryBit);
        b.pinBit(Op::BCF, s.sdaPin);
    };
    // The first bit goes out before the loop, so 8 here means eight clock pulses waited for but
    // only seven bits put out inside the loop.
    b.move(s2, 8);
    b.clearLatch(s.sdaPin);
    b.level(s.sdaPin, false);
    putBit();
    b.level(s.sclPin, true);
    b.place(loop);
    b.waitWhilePin(s.sclPin, false);
    // The falling edge ends the bit, and only then may SDA change. After the eighth one the
    // counter reaches 0 and the loop is left before another bit is put out.
    b.waitWhilePin(s.sclPin, true);
    b.op(Op::DecF, s2, Dest::F);
    b.bit(Op::BTFSC, status, kZeroBit);
    b.jump(sent);
    putBit();
    b.jump(loop);
    b.place(sent);
    b.waitWhilePin(s.sclPin, true);
    if (!s.floatHigh) b.level(s.sdaPin, true);
    // SDA becomes an input so that the master can answer on the ninth clock, sampled just below
    // once SCL is high.
    tables_.builtins().ports().EmitPinDirection(record, s.sdaPin, true);
    b.waitWhilePin(s.sclPin, false);
    b.op(Op::ClrF, s2);
    b.pinBit(Op::BTFSC, s.sdaPin);
    b.bit(Op::BSF, s2, 0);
    b.delay(I2cPhase::High, 0);
    b.clearLatch(s.sclPin);
    // The slave pulls the clock low and returns with it held, so the master must wait until the
    // next routine lets it go.
    b.level(s.sclPin, false);
    b.close();
    defineRoutine(name, line, record);
}

// The byte received is the result in S2; the slave always acknowledges. It lets SDA go before the
// clock it holds (else SDA would rise while a waiting master has SCL high: a stop) and samples each
// bit while the clock is high, the first one perhaps at once.
void I2cBus::softwareSlaveRead(uint16_t name, uint16_t, int16_t line) {
    const I2cSettings& s = settings_;
    const OPERAND_RECORD s2 = reg(pseudo_register::ScratchByte1);
    const uint16_t status = BuiltinRegistersOf(tables_).status;
    EXPR_RECORD record;
    InitExprRecord(record);
    const OPERAND_RECORD count = NewScratchOperand(ReserveScratchByte(tables_, record));
    Body b(tables_, *this, record);
    const uint16_t loop = b.label();
    b.move(count, 8);
    b.level(s.sdaPin, true);
    b.level(s.sclPin, true);
    b.place(loop);
    b.waitWhilePin(s.sclPin, false);
    b.pinBit(Op::BTFSC, s.sdaPin);
    b.bit(Op::BSF, status, kCarryBit);
    b.pinBit(Op::BTFSS, s.sdaPin);
    b.bit(Op::BCF, status, kCarryBit);
    b.op(RotateThroughCarry(tables_, true), s2, Dest::F);
    b.waitWhilePin(s.sclPin, true);
    b.op(Op::DecFSZ, count, Dest::F);
    b.jump(loop);
    b.waitWhilePin(s.sclPin, true);
    b.clearLatch(s.sdaPin);
    // The acknowledge is pulled low after the eighth bit's clock has fallen and stays through the
    // ninth pulse. SDA is still low on return; the next read releases it before the clock.
    b.level(s.sdaPin, false);
    b.waitWhilePin(s.sclPin, false);
    b.delay(I2cPhase::High, 0);
    b.clearLatch(s.sclPin);
    b.level(s.sclPin, false);
    b.close();
    defineRoutine(name, line, record);
}

// The result in S2: 0 acknowledged, 1 not acknowledged, 2 a write collision (or, on a multi-master
// bus, a bus collision: another master won the bus).
void I2cBus::hardwareMasterWrite(uint16_t name, uint16_t id, int16_t line) {
    const Registers r = registers();
    const OPERAND_RECORD data = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    EXPR_RECORD record;
    InitExprRecord(record);
    Body b(tables_, *this, record);
    const uint16_t done = b.label(), wait = b.label();
    // Both flags stay set until software clears them. An old SSPIF would end the wait before the
    // byte had gone out, and an old WCOL would look like a collision.
    b.bit(Op::BCF, r.sspcon1, kWcol);
    b.bit(Op::BCF, r.pir1, kSspif);
    b.op(Op::MovF, data, Dest::W);
    // Writing the buffer starts the transfer. If the module is busy the write is refused and WCOL
    // is set, which the next test picks up.
    b.op(Op::MovWF, reg(r.sspbuf));
    // W holds 2 in advance, so either jump to done carries the collision result. Once SSPIF shows
    // the byte is through, W is loaded with 0, or with 1 when ACKSTAT reports no acknowledge.
    b.op(Op::MovLW, NewConstOperand(2));
    b.bit(Op::BTFSC, r.sspcon1, kWcol);
    b.jump(done);
    b.place(wait);
    if (settings_.multiMaster) {
        b.bit(Op::BTFSC, r.pir2, kBclif);
        b.jump(done);
    }
    b.bit(Op::BTFSS, r.pir1, kSspif);
    b.jump(wait);
    b.op(Op::MovLW, NewConstOperand(0));
    b.bit(Op::BTFSC, r.sspcon2, kAckstat);
    b.op(Op::MovLW, NewConstOperand(1));
    b.place(done);
    b.op(Op::MovWF, reg(pseudo_register::ScratchByte1));
    b.close();
    defineRoutine(name, line, record);
}

// The acknowledge flag is the parameter (bit 0 set: acknowledge); the byte read is the result in S2.
void I2cBus::hardwareMasterRead(uint16_t name, uint16_t id, int16_t line) {
    const Registers r = registers();
    const OPERAND_RECORD ack = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    EXPR_RECORD record;
    InitExprRecord(record);
    Body b(tables_, *this, record);
    const uint16_t received = b.label(), acknowledged = b.label();
    // RCEN starts the reception and the module clears it after the eighth bit, so the loop below
    // waits for the whole byte.
    b.bit(Op::BSF, r.sspcon2, kRcen);
    b.place(received);
    b.bit(Op::BTFSC, r.sspcon2, kRcen);
    b.jump(received);
    // ACKDT has the opposite sense to the parameter: 0 on the line means acknowledge. It must be
    // settled before ACKEN starts the acknowledge clock, and ACKEN clears itself when that is
    // done.
    b.bit(Op::BTFSC, ack, 0);
    b.bit(Op::BCF, r.sspcon2, kAckdt);
    b.bit(Op::BTFSS, ack, 0);
    b.bit(Op::BSF, r.sspcon2, kAckdt);
    b.bit(Op::BSF, r.sspcon2, kAcken);
    b.place(acknowledged);
    b.bit(Op::BTFSC, r.sspcon2, kAcken);
    b.jump(acknowledged);
    b.op(Op::MovF, reg(r.sspbuf), Dest::W);
    b.op(Op::MovWF, reg(pseudo_register::ScratchByte1));
    b.close();
    defineRoutine(name, line, record);
}

}  // namespace zul::compiler
