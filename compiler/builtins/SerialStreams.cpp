// The #use rs232 streams and the routines of the hardware UARTs.
#include "SerialStreams.h"

#include "BuiltinHandlers.h"
#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Delays.h"
#include "DirectiveArguments.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include <cmath>
#include <cstdlib>

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr char kSecondUartReceivePort = 'G';  // the second UART receives on G2
constexpr uint8_t kSecondUartReceiveBit = 2;

constexpr uint8_t kTxstaTransmit = 0x22;   // TXEN, and the asynchronous mode's bit 1 (TRMT)
constexpr uint8_t kTxstaHighSpeed = 0x04;  // BRGH
constexpr uint8_t kNineBits = 0x40;        // TX9 / RX9
constexpr uint8_t kRcstaReceive = 0x90;    // SPEN and CREN
constexpr uint8_t kRcstaErrorBits = 0x07;  // RX9D, OERR, FERR
constexpr uint8_t kCrenBit = 4, kTrmtBit = 1, kNinthBit = 0, kOverrunBit = 1;
constexpr uint8_t kGlobalEnableBit = 7;
// A divisor is accepted with an error of up to 30 parts in 1000, that is 3 percent of the wanted
// rate.
constexpr int32_t kMaxErrorPerMille = 30;
constexpr size_t kSuffixLength = 30;

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// Rounds to the nearest integer, halves to even.
int64_t roundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// What one option word sets; the word itself is upper case.
struct OptionState {
    // FORCE_SW sends a stream on the pins of a hardware UART to the software routines all the
    // same.
    bool forceSoftware = false;
    // Left false, the stream takes over STDIN and STDOUT once the directive has been handled.
    bool streamNamed = false;
};

// Reads the number after an "=" and refuses an empty one. The scan takes the terminator out of the
// text, so a ")" is put back: the option loop stops on it. For "9600)" the word is "9600" and the
// text is left as ")". The comma added to the word gives ParseNumberArg the terminator it is asked
// to look for.
uint32_t numberValue(std::string& text, const std::string& option) {
    std::string word;
    const std::optional<char> end = ScanWordUntil(text, ",)", word);
    if (word.empty()) throw Ecerror(code::UseValueOutOfRange, "\"" + option + "\"");
    std::string number = word + ",";
    const uint32_t value = ParseNumberArg(number, ",");
    if (end == ')') text = ")" + text;
    return value;
}

// Puts the ")" back as numberValue does, but lets an empty word through, so a caller that needs a
// value has to check it.
std::string wordValue(std::string& text) {
    std::string word;
    const std::optional<char> end = ScanWordUntil(text, ",)", word);
    if (end == ')') text = ")" + text;
    return word;
}

// A pin is a bit address, register address times 8 plus bit number, cut to 16 bits here.
uint16_t pinValue(std::string& text, const std::string& option) {
    return static_cast<uint16_t>(numberValue(text, option) & 0xFFFF);
}

}  // namespace

// The numbers of the generated variables go back to 0 as well, so the next use declares them
// afresh instead of using a number from before the reset.
void SerialStreams::Reset() {
    streams_ = {};
    count_ = current_ = stdin_ = stdout_ = stderr_ = debugger_ = 0;
    errorsVariable_ = mbusErrorVariable_ = 0;
    InitExprRecord(startup_);
}

// Number 0 stands for "not declared yet"; a later call finds the stored number and returns an
// operand for the same variable.
OPERAND_RECORD SerialStreams::ErrorsVariable() {
    if (errorsVariable_ == 0) errorsVariable_ = tables_.identifiers.DeclareGeneratedByteArray("rs232_errors", 0);
    return NewVarOperandTyped(errorsVariable_, type_code::Byte);
}

OPERAND_RECORD SerialStreams::MbusErrorVariable() {
    if (mbusErrorVariable_ == 0) mbusErrorVariable_ = tables_.identifiers.DeclareGeneratedByteArray("MBUS_ERROR", 0);
    return NewVarOperandTyped(mbusErrorVariable_, type_code::Byte);
}

// Works in a fixed order: defaults, options from left to right, checks, then the routines and
// start-up code, and last the standard stream names. The later steps read the finished settings,
// so a check on a combination of options belongs after the loop, not in an option's branch.
void SerialStreams::ParseUseRs232(std::string text, uint16_t lineIndex) {
    RequirePeripheralSequences(tables_, "#USE RS232");
    // Tested before the count goes up, so stream numbers stay within 1 to 40 and stream(number)
    // stays inside the array.
    if (count_ >= kMaxStreams) throw Ecerror(code::UseValueOutOfRange, "Too many streams");
    const uint8_t number = ++count_;
    current_ = number;
    // Number 0 means that no stream holds the role, so the first directive fills both roles, even
    // if its stream has a name of its own.
    if (stdin_ == 0) stdin_ = number;
    if (stdout_ == 0) stdout_ = number;
    Rs232Stream& s = stream(number);
    // Starts from the member defaults, so nothing of an earlier use of this slot remains.
    s = Rs232Stream{};
    // Pins the directive does not name are the part's A0 (transmit) and A1 (receive); a part without
    // them leaves the stream without that pin.
    s.xmitPin = tables_.part.PresentPinBitAddress("A0");
    s.rcvPin = tables_.part.PresentPinBitAddress("A1");
    // The part's erratum 0 bars the high-speed divisor from the baud-rate choice; the option
    // BRGH1OK allows it again.
    s.brgh1Allowed = !tables_.part.HasErratum(0);
    // The baud-rate divisors are computed from this clock, so #use delay has to come before this
    // directive.
    if (DelayClockHz(tables_) == 0) throw Ecerror(code::DelayBeforeRs232);

    OptionState options;
    const SelectedPart& part = tables_.part;
    // Each round takes one option with its value. It ends at the ")", which the scans put back, or
    // when the text runs out.
    while (!text.empty() && text[0] != ')') {
        std::string word;
        const std::optional<char> end = ScanWordUntil(text, "=,)", word);
        // An option without a value may be the last one, as in "ERRORS)"; the ")" has to be back
        // in the text for the loop to end there.
        if (end == ')') text = ")" + text;
        // An empty word before a comma is skipped, so "BAUD=9600,,ERRORS" is accepted.
        if (word.empty() && end == ',') continue;
        // Called before a value is read; without it, an option lacking its "=" would take the next
        // option's text as its value.
        auto valueWanted = [&] {
            if (end != '=') throw Ecerror(code::UseValueOutOfRange, "\"" + word + "\"");
        };
        if (word == "BAUD") {
            valueWanted();
            s.baud = static_cast<int32_t>(numberValue(text, word));
        } else if (word == "XMIT") {
            valueWanted();
            s.xmitPin = pinValue(text, word);
        } else if (word == "RCV") {
            valueWanted();
            s.rcvPin = pinValue(text, word);
        } else if (word == "ENABLE") {
            valueWanted();
            s.enablePin = pinValue(text, word);
        } else if (word == "RETURN") {
            valueWanted();
            s.returnPin = pinValue(text, word);
        } else if (word == "BITS") {
            valueWanted();
            // Limited to 255 before the narrowing: 264 would otherwise wrap to 8 and pass the
            // range check below, while 255 is refused there.
            s.bits = static_cast<uint8_t>(std::min<uint32_t>(numberValue(text, word), 255));
        } else if (word == "STREAM") {
            valueWanted();
            const std::string name = wordValue(text);
            DefineStreamName(tables_.userNames, tables_.identifiers, name, number);
            if (name == "STDOUT")
                stdout_ = number;
            else if (name == "STDIN")
                stdin_ = number;
            else if (name == "STDERR")
                stderr_ = number;
            // Set for any name, so a stream called STDOUT takes over that role alone and leaves
            // STDIN where it was.
            options.streamNamed = true;
        } else if (word == "PARITY") {
            valueWanted();
            const std::string value = wordValue(text);
            if (value.size() != 1 || (value != "E" && value != "N" && value != "O"))
                throw Ecerror(code::UseValueOutOfRange, "Bad Parity: " + value);
            s.parity = value[0];
        } else if (word == "RESTART_WDT") {
            s.restartWdt = true;
        } else if (word == "MULTI_MASTER") {
            s.abortOnCollision = s.checkCollision = true;
        } else if (word == "INVERT") {
            s.notInverted = false;
        } else if (word == "DEBUGGER") {
            debugger_ = number;
            // In ICD mode one pin, B3, serves both directions at 2400 baud without parity. Options
            // apply in the order written, so a BAUD or XMIT after DEBUGGER replaces these values.
            if (part.IcdMode()) {
                s.baud = 2400;
                s.parity = 'N';
                s.xmitPin = s.rcvPin = static_cast<uint16_t>(part.PinBitAddress("B3"));
            } else {
                s.xmitPin = s.rcvPin = 0;
            }
        } else if (word == "BRGH1OK") {
            s.brgh1Allowed = true;
        } else if (word == "SAMPLE_EARLY") {
            s.sampleEarly = true;
        } else if (word == "FORCE_SW") {
            options.forceSoftware = true;
        } else if (word == "ERRORS") {
            s.errors = true;
        } else if (word == "FLOAT_HIGH") {
            s.floatHigh = true;
        } else if (word == "MBUS5") {
            s.mbus5 = true;
        } else if (word == "LONG_DATA") {
            s.longData = true;
        } else if (word == "DISABLE_INTS") {
            s.disableInts = true;
        } else {
            throw Ecerror(code::UseValueOutOfRange, "\"" + word + "\"");
        }
    }
    if (!text.empty()) text.erase(0, 1);  // the ")"
    // Checked after the loop, so it also catches the limited value 255 from the BITS option.
    if (s.bits > 9 || s.bits == 0) throw Ecerror(code::UseValueOutOfRange, "Too many bits");
    CheckArgsConsumed(text);
    // Done after the loop because RCV may come after other options; 0 means that RETURN was not
    // given.
    if (s.returnPin == 0) s.returnPin = s.rcvPin;

    BuiltinLibrary& library = tables_.builtins();
    // The five functions are registered together, so finding one handler shows that an earlier
    // stream has already added them all.
    if (!library.IsBuiltinHandlerRegistered(PutcharHandler)) {
        library.AddBuiltin(PutcharHandler, "PUTCHAR", 33, "");
        library.AddBuiltin(PutsHandler, "PUTS", 33, "");
        library.AddBuiltin(GetchHandler, "GETCH", 16, "");
        library.AddBuiltin(GetsHandler, "GETS", 49, "");
        library.AddBuiltin(KbhitHandler, "KBHIT", 16, "");
    }
    // The frame has room for one bit beyond eight, and it holds either the ninth data bit or the
    // parity, not both.
    if (s.bits == 9 && s.parity != 'N') throw Ecerror(code::UseValueOutOfRange, "Too many bits");
    // The enable pin idles low; the put routine raises it for the length of a transfer.
    if (s.enablePin != kNoPin) library.ports().EmitPortBitClear(startup_, s.enablePin);

    const int16_t line = static_cast<int16_t>(lineIndex);
    // Both pins have to fit a UART; if they do not, or FORCE_SW is given, the stream falls to the
    // software routines.
    if (part.IsHardwareUartPins(s.xmitPin, s.rcvPin) && !options.forceSoftware) {
        if (!s.notInverted) throw Ecerror(code::UseValueOutOfRange, "H/W USART can not invert");
        if (s.floatHigh) throw Ecerror(code::UseValueOutOfRange, "H/W USART can not float");
        if (s.checkCollision) throw Ecerror(code::UseValueOutOfRange, "H/W USART can not multi master");
        const uint16_t portG = part.PortAddressOfLetter(kSecondUartReceivePort);
        // The receive pin alone tells the two UARTs apart. With port G at address 10, say, the pin
        // sought is 10 * 8 + 2 = 82. The test for address 0 is needed because a part without the
        // port would otherwise match a pin with bit address 2.
        const bool second = part.SecondUartCount() != 0 && portG != 0 && s.rcvPin == portG * 8u + kSecondUartReceiveBit;
        const UartRegisterSet& uart = second ? BuiltinRegistersOf(tables_).uart2 : BuiltinRegistersOf(tables_).uart1;
        // A transmit register address of 0 marks a register set that is not filled in for this
        // core; going on would generate writes to address 0.
        if (uart.txreg == 0)
            throw Ecerror(code::InternalError, std::string("the second UART of ") +
                                                   tables_.target.constants().coreName +
                                                   " is not available in this compiler build");
        s.hardware = true;
        s.rcsta = uart.rcsta;
        s.txreg = uart.txreg;
        s.rcreg = uart.rcreg;
        s.txsta = uart.txsta;
        s.spbrg = uart.spbrg;
        s.rcifBit = uart.rcifBit;
        s.txifBit = uart.txifBit;
        s.intName = second ? "RDA2" : "RDA";
        // These two names share one handler and are added once, with the first hardware stream; a
        // program with software streams only does not get them.
        if (!library.IsBuiltinHandlerRegistered(SetupUartHandler)) {
            library.AddBuiltin(SetupUartHandler, "SET_UART_SPEED", 33, "");
            library.AddBuiltin(SetupUartHandler, "SETUP_UART", 33, "");
        }
        SetupUartBaud(startup_, s, true);
        const std::string n = std::to_string(number);
        // Both routines get their user-name numbers even when no body is generated, because
        // InlinePutStream recognises a put call by this number.
        LookupOrAddUserId(tables_, tables_.segmentMap.GetInternalLabelPrefix() + "PUTCHAR_BIU_" + n, s.putRoutine);
        LookupOrAddUserId(tables_, tables_.segmentMap.GetInternalLabelPrefix() + "GETCH_BIU_" + n, s.getRoutine);
        // These settings need more than a wait and a register write, so a real routine is made;
        // without them the put stays inline.
        if (s.parity != 'N' || s.enablePin != kNoPin || s.disableInts || s.longData)
            putcharUartRoutine(s, number, line);
        // ERRORS counts here and not for the put, since rs232_errors is filled by the get routine;
        // the enable pin matters only for sending.
        if (s.errors || s.disableInts || s.parity != 'N' || s.longData) getchUartRoutine(s, number, line);
    } else {
        if (s.mbus5 && !s.notInverted) throw Ecerror(code::UseValueOutOfRange, "MBUS5 can not invert");
        if (s.mbus5 && s.checkCollision) throw Ecerror(code::UseValueOutOfRange, "MBUS5 can not multi master");
        // FLOAT_HIGH and MBUS5 turn the pin's direction bit in the middle of a bit; a core whose
        // directions are only written (through a shadow and TRIS) cannot do that within the bit's block.
        if ((s.floatHigh || s.mbus5) && !tables_.target.constants().trisReadable)
            throw Ecerror(code::UseValueOutOfRange, s.floatHigh ? "\"FLOAT_HIGH\"" : "\"MBUS5\"");
        putcharSoftwareRoutine(s, number, line);
        getchSoftwareRoutine(s, number, line);
        // Bit address 0 stands for no transmit pin, so there is no idle level to set.
        if (s.xmitPin != 0) {
            PortDirections& ports = library.ports();
            if (s.floatHigh || s.mbus5) {
                // The latch is set low before the pin is made an input. The line then idles
                // released, and turning the direction to output is enough to pull it low.
                const uint32_t lat = part.LatBitOfPortBit(s.xmitPin);
                PushBitInstruction(tables_, startup_, Op::BCF, static_cast<uint16_t>(lat / 8),
                                   static_cast<uint8_t>(lat % 8));
                ports.EmitTrisInput(startup_, s.xmitPin);
            } else if (s.notInverted) {
                // An idle line is high, or low for an inverted stream; it is set at start-up so
                // that the first start bit is a real edge.
                ports.EmitPortBitSet(startup_, s.xmitPin);
            } else {
                ports.EmitPortBitClear(startup_, s.xmitPin);
            }
        }
    }

    s.nameSuffix = (std::to_string(s.baud) + "_" + std::to_string(s.xmitPin) + "_" + std::to_string(s.rcvPin))
                       .substr(0, kSuffixLength);
    // Has to run before the unnamed case below. The first stream becomes STDERR here because it
    // was given STDOUT at the top; a second, unnamed stream does not hold STDOUT yet at this point
    // and so leaves STDERR alone.
    if (stdout_ == number && stderr_ == 0) {
        DefineStreamName(tables_.userNames, tables_.identifiers, "STDERR", number);
        stderr_ = number;
    }
    // The latest unnamed stream wins: it takes both names from whichever stream held them before.
    if (!options.streamNamed) {
        DefineStreamName(tables_.userNames, tables_.identifiers, "STDIN", number);
        DefineStreamName(tables_.userNames, tables_.identifiers, "STDOUT", number);
        stdin_ = stdout_ = number;
    }
}

// Tries the divisors 64 and 16 and keeps the one nearer to the wanted rate. At 20 MHz and 9600
// baud, 64 gives SPBRG 32, 9470 baud and an error of 14 per mille; 16 gives SPBRG 129, 9615 baud
// and 2 per mille. So 129 is written, with BRGH set.
void SerialStreams::SetupUartBaud(EXPR_RECORD& record, const Rs232Stream& s, bool initial) const {
    const double f = static_cast<double>(DelayClockHz(tables_));
    const double b = static_cast<double>(s.baud);
    // Comes first because the baud rate is a divisor in everything that follows.
    if (s.baud <= 0 || f <= 0) throw Ecerror(code::BaudRateOutOfRange);
    // The error per mille of a divisor, or none when SPBRG cannot hold it.
    auto errorOf = [&](int64_t spbrg, double divisor) -> std::optional<int64_t> {
        // SPBRG is one byte. At 4 MHz and 300 baud the divisor 16 would need 832 and drops out,
        // while 64 fits with 207.
        if (spbrg < 0 || spbrg > 255) return std::nullopt;
        const int64_t rate = roundEven(f / (divisor * static_cast<double>(spbrg + 1)));
        return roundEven(std::fabs(static_cast<double>(rate) - b) / b * 1000.0);
    };
    const int64_t s0 = roundEven(f / (64.0 * b) - 1.0);
    const int64_t s1 = roundEven(f / (16.0 * b) - 1.0);
    const std::optional<int64_t> e0 = errorOf(s0, 64.0);
    const std::optional<int64_t> e1 = s.brgh1Allowed ? errorOf(s1, 16.0) : std::nullopt;
    // High speed has to be strictly better; on equal errors the divisor 64 stays.
    const bool high = e1 && (!e0 || *e1 < *e0);
    const std::optional<int64_t> error = high ? e1 : e0;
    if (!error || *error > kMaxErrorPerMille) throw Ecerror(code::BaudRateOutOfRange);
    PushAssign(record, reg(s.spbrg), NewConstOperand(static_cast<int32_t>(high ? s1 : s0)));
    // 0x22 becomes 0x26 at high speed, and 0x66 when the frame also has nine bits.
    uint8_t txsta = kTxstaTransmit | (high ? kTxstaHighSpeed : 0);
    if (s.NineBitFrame()) txsta |= kNineBits;
    PushAssign(record, reg(s.txsta), NewConstOperand(txsta));
    // 0x90, or 0xD0 for nine bits. Without initial, RCSTA is left alone, so a change of speed does
    // not rewrite the receiver's settings.
    if (initial) PushAssign(record, reg(s.rcsta), NewConstOperand(kRcstaReceive | (s.NineBitFrame() ? kNineBits : 0)));
}

// Routine 0 is refused first, since a stream without a number in putRoutine holds 0 there and must
// not match. Once putcharUartRoutine has made a body, the stream is no longer found and its
// routine is called instead.
const Rs232Stream* SerialStreams::InlinePutStream(uint16_t routine) const {
    if (routine == 0) return nullptr;
    for (uint8_t n = 1; n <= count_; ++n) {
        const Rs232Stream& s = stream(n);
        if (s.putRoutine == routine && s.hardware && !s.hwPutRoutineMade) return &s;
    }
    return nullptr;
}

// Emits a loop that BTFSS leaves by skipping the jump once the flag is set. The flag is a bit
// address: 100 means register 12, bit 4. The loop has no time limit, so with RESTART_WDT the
// watchdog is cleared inside it on every round. W is not changed, and PutInline relies on that.
void SerialStreams::waitForFlag(EXPR_RECORD& record, const Rs232Stream& s, uint16_t flagBit) const {
    const uint16_t loop = tables_.labels.NewLabel();
    PushLabelHere(record, loop);
    if (s.restartWdt) PushInstruction(tables_, record, Op::ClrWdt);
    PushBitInstruction(tables_, record, Op::BTFSS, static_cast<uint16_t>(flagBit / 8),
                       static_cast<uint8_t>(flagBit % 8));
    PushJump(tables_, record, loop);
}

void SerialStreams::PutInline(EXPR_RECORD& record, const Rs232Stream& s, const OPERAND_RECORD& value,
                              const OPERAND_RECORD* high) const {
    if (high != nullptr && s.longData) {
        // The high byte goes to S4 first, because moving it may use W; the character is loaded
        // last and stays in W until it is written to TXREG.
        PushAssign(record, NewRegOperand(pseudo_register::ScratchByte3), *high);
        PushAssign(record, NewWOperand(), value);
    } else {
        PushAssign(record, NewWOperand(), value);
    }
    waitForFlag(record, s, s.txifBit);
    if (high != nullptr && s.longData) {
        const OPERAND_RECORD s4 = NewRegOperand(pseudo_register::ScratchByte3);
        // Copies bit 0 of S4 into TX9D with bit instructions alone, since W holds the character.
        // One of the two pairs takes effect. It has to come before the write to TXREG, which hands
        // the frame to the transmitter.
        PushBitInstruction(tables_, record, Op::BTFSS, s4, 0);
        PushBitInstruction(tables_, record, Op::BCF, s.txsta, kNinthBit);
        PushBitInstruction(tables_, record, Op::BTFSC, s4, 0);
        PushBitInstruction(tables_, record, Op::BSF, s.txsta, kNinthBit);
    }
    PushInstruction(tables_, record, Op::MovWF, reg(s.txreg));
}

void SerialStreams::GetInline(EXPR_RECORD& record, const Rs232Stream& s) const {
    waitForFlag(record, s, s.rcifBit);
    // The ninth bit is read before RCREG, because reading RCREG moves the receive buffer on to the
    // next character and its ninth bit.
    if (s.longData) {
        PushInstruction(tables_, record, Op::MovLW, NewConstOperand(1));
        PushInstruction(tables_, record, Op::AndWF, reg(s.rcsta));
        PushInstruction(tables_, record, Op::MovWF, NewRegOperand(pseudo_register::ScratchByte3));
    }
    PushInstruction(tables_, record, Op::MovF, reg(s.rcreg));
}

// Uses the same prefixed name as ParseUseRs232, so it finds the same user-name number. The put
// routine has one parameter, a Word with LONG_DATA to carry the ninth bit; its identifier follows
// the returned one.
uint16_t SerialStreams::declareRoutine(const std::string& name, bool put, const Rs232Stream& s) {
    uint16_t number = 0;
    LookupOrAddUserId(tables_, tables_.segmentMap.GetInternalLabelPrefix() + name, number);
    const uint16_t parameterType = s.longData ? type_code::Word : type_code::Byte;
    return tables_.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate, put ? 1 : 0,
                                                        parameterType);
}

// INTCON is copied before its global enable bit is cleared, so the copy shows the state from
// before. When nothing is held, active stays false and ReleaseInterrupts emits no code, so callers
// can pair the two without a test.
InterruptHold HoldInterrupts(const BuiltinTables& tables, EXPR_RECORD& record, bool wanted) {
    InterruptHold hold;
    const uint16_t intcon = BuiltinRegistersOf(tables).intcon;
    if (!wanted || intcon == 0)  // a core without interrupts has nothing to hold off
        return hold;
    hold.saved = NewScratchOperand(ReserveScratchByte(tables, record));
    hold.active = true;
    PushInstruction(tables, record, Op::MovF, reg(intcon));
    PushInstruction(tables, record, Op::MovWF, hold.saved);
    PushBitInstruction(tables, record, Op::BCF, intcon, kGlobalEnableBit);
    return hold;
}

void ReleaseInterrupts(const BuiltinTables& tables, EXPR_RECORD& record, const InterruptHold& hold) {
    if (!hold.active) return;
    // Puts back the global enable bit alone and not the whole saved byte, so flags that other bits
    // of INTCON took on during the hold are kept.
    PushBitInstruction(tables, record, Op::BTFSC, hold.saved, kGlobalEnableBit);
    PushBitInstruction(tables, record, Op::BSF, BuiltinRegistersOf(tables).intcon, kGlobalEnableBit);
}

// Each round XORs the shifted byte into p and moves the next bit into bit 0. For 0x07 and eight
// bits, three ones leave bit 0 at 1 for even parity and at 0 for odd. The other bits of p are
// leftovers, so callers use bit 0 only. The count has to be 1 to 8: from 0 the counter would wrap
// and run 256 rounds.
OPERAND_RECORD ParityOf(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value, uint8_t count,
                        char parity) {
    const OPERAND_RECORD p = NewScratchOperand(ReserveScratchByte(tables, record));
    const OPERAND_RECORD counter = NewScratchOperand(ReserveScratchByte(tables, record));
    const OPERAND_RECORD s1 = NewRegOperand(pseudo_register::ScratchByte0);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(count));
    PushInstruction(tables, record, Op::MovWF, counter);
    PushInstruction(tables, record, Op::ClrF, p);
    // Starting from 1 instead of 0 inverts the result, which turns even parity into odd.
    if (parity == 'O') PushInstruction(tables, record, Op::IncF, p, Dest::F);
    PushInstruction(tables, record, Op::MovF, value);
    PushInstruction(tables, record, Op::MovWF, s1);
    const uint16_t loop = tables.labels.NewLabel();
    PushLabelHere(record, loop);
    PushInstruction(tables, record, Op::MovF, s1);
    PushInstruction(tables, record, Op::XorWF, p, Dest::F);
    PushInstruction(tables, record, RotateThroughCarry(tables, false), s1, Dest::F);
    PushInstruction(tables, record, Op::DecFSZ, counter, Dest::F);
    PushJump(tables, record, loop);
    return p;
}

// PUTCHAR_BIU_n: the character in the parameter; parity, the ninth bit, the enable pin and the
// interrupt hold around the whole transfer.
void SerialStreams::putcharUartRoutine(Rs232Stream& s, uint8_t number, int16_t line) {
    const uint16_t id = declareRoutine("PUTCHAR_BIU_" + std::to_string(number), true, s);
    // The parameter is the identifier after the function's own; offset 1 is its high byte, used
    // only with LONG_DATA.
    const OPERAND_RECORD x = NewVarOperand(static_cast<uint16_t>(id + 1), 0, type_code::Byte);
    const OPERAND_RECORD xHigh = NewVarOperand(static_cast<uint16_t>(id + 1), 1, type_code::Byte);
    EXPR_RECORD record;
    InitExprRecord(record);
    PortDirections& ports = tables_.builtins().ports();
    const InterruptHold hold = HoldInterrupts(tables_, record, s.disableInts);
    if (s.enablePin != kNoPin) ports.EmitPortBitSet(record, s.enablePin);
    OPERAND_RECORD p;
    if (s.parity != 'N') {
        // With seven data bits the parity travels in bit 7 of the character. Clearing it first
        // means that a single conditional set is enough later.
        if (s.bits == 7) PushBitInstruction(tables_, record, Op::BCF, x, 7);
        p = ParityOf(tables_, record, x, s.bits, s.parity);
    }
    waitForFlag(record, s, s.txifBit);
    if (s.parity != 'N') {
        if (s.bits == 7) {
            PushBitInstruction(tables_, record, Op::BTFSC, p, 0);
            PushBitInstruction(tables_, record, Op::BSF, x, 7);
        } else {
            // TX9D belongs to the next character written, so it is changed only after the wait and
            // before TXREG is loaded.
            PushBitInstruction(tables_, record, Op::BCF, s.txsta, kNinthBit);
            PushBitInstruction(tables_, record, Op::BTFSC, p, 0);
            PushBitInstruction(tables_, record, Op::BSF, s.txsta, kNinthBit);
        }
    }
    if (s.longData) {
        PushBitInstruction(tables_, record, Op::BTFSS, xHigh, 0);
        PushBitInstruction(tables_, record, Op::BCF, s.txsta, kNinthBit);
        PushBitInstruction(tables_, record, Op::BTFSC, xHigh, 0);
        PushBitInstruction(tables_, record, Op::BSF, s.txsta, kNinthBit);
    }
    PushInstruction(tables_, record, Op::MovF, x);
    PushInstruction(tables_, record, Op::MovWF, reg(s.txreg));
    if (s.enablePin != kNoPin) {
        // Gives the character time to pass from TXREG to the shift register; until then TRMT can
        // still read as empty and end the wait at once.
        PushInstruction(tables_, record, Op::Nop);
        const uint16_t wait = tables_.labels.NewLabel();
        PushLabelHere(record, wait);
        // TXIF only says that the buffer is free. TRMT is set when the last bit has left the shift
        // register; lowering the enable pin earlier would cut off the character.
        PushBitInstruction(tables_, record, Op::BTFSS, s.txsta, kTrmtBit);
        PushJump(tables_, record, wait);
        ports.EmitPortBitClear(record, s.enablePin);
    }
    ReleaseInterrupts(tables_, record, hold);
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables_.procedures.DefineProcedure(s.putRoutine, 0, s.longData ? 2 : 1, line, record, status, table_kind::Procedure,
                                       0);
    if (status != code::NoErrors) throw Ecerror(status);
    // Set once the definition has succeeded; from here on InlinePutStream passes this stream over.
    s.hwPutRoutineMade = true;
}

// GETCH_BIU_n: the character into S2 (the ninth bit into S3 with LONG_DATA); rs232_errors takes the
// receive status: bit 0 a parity error, bit 1 an overrun (after which reception is restarted), bit 2
// a framing error.
void SerialStreams::getchUartRoutine(Rs232Stream& s, uint8_t number, int16_t line) {
    declareRoutine("GETCH_BIU_" + std::to_string(number), false, s);
    // Declares rs232_errors if needed, even when the routine is made for another reason than
    // ERRORS.
    const OPERAND_RECORD errors = ErrorsVariable();
    const OPERAND_RECORD s2 = NewRegOperand(pseudo_register::ScratchByte1);
    const OPERAND_RECORD s3 = NewRegOperand(pseudo_register::ScratchByte2);
    EXPR_RECORD record;
    InitExprRecord(record);
    const InterruptHold hold = HoldInterrupts(tables_, record, s.disableInts);
    waitForFlag(record, s, s.rcifBit);
    // RCSTA has to be read before RCREG: the framing error and the ninth bit belong to the
    // character at the head of the buffer, and reading RCREG moves on to the next one.
    PushInstruction(tables_, record, Op::MovF, reg(s.rcsta));
    PushInstruction(tables_, record, Op::AndLW, NewConstOperand(kRcstaErrorBits));
    PushInstruction(tables_, record, Op::MovWF, errors);
    if (s.longData) {
        PushInstruction(tables_, record, Op::MovLW, NewConstOperand(1));
        PushInstruction(tables_, record, Op::AndWF, reg(s.rcsta));
        PushInstruction(tables_, record, Op::MovWF, s3);
    }
    PushInstruction(tables_, record, Op::MovF, reg(s.rcreg));
    PushInstruction(tables_, record, Op::MovWF, s2);
    if (s.parity != 'N') {
        // The error bit ends as the parity of the data bits, the parity bit and (for eight data bits)
        // the ninth bit RX9D already in bit 0.
        if (s.bits == 7) PushBitInstruction(tables_, record, Op::BCF, errors, 0);
        const OPERAND_RECORD p = ParityOf(tables_, record, s2, 8, s.parity);
        // Only bit 0 of p is meaningful; unmasked, the XOR would upset the overrun and framing
        // bits too.
        PushInstruction(tables_, record, Op::MovLW, NewConstOperand(1));
        PushInstruction(tables_, record, Op::AndWF, p);
        PushInstruction(tables_, record, Op::XorWF, errors, Dest::F);
        // Takes the parity bit out, so the caller gets the seven data bits alone.
        if (s.bits == 7) PushBitInstruction(tables_, record, Op::BCF, s2, 7);
    } else if (s.bits == 8 && !s.longData) {
        // A plain eight-bit frame has no use for RX9D, so it must not show up as a parity error.
        PushBitInstruction(tables_, record, Op::BCF, errors, 0);
    }
    const uint16_t end = tables_.labels.NewLabel();
    PushBitInstruction(tables_, record, Op::BTFSS, errors, kOverrunBit);
    PushJump(tables_, record, end);
    // After an overrun the receiver stays stopped until CREN is cleared, which also clears the
    // overrun flag. The copy in rs232_errors still reports it.
    PushBitInstruction(tables_, record, Op::BCF, s.rcsta, kCrenBit);
    PushBitInstruction(tables_, record, Op::BSF, s.rcsta, kCrenBit);
    PushLabelHere(record, end);
    ReleaseInterrupts(tables_, record, hold);
    PushExprItem(record);
    uint8_t status = code::NoErrors;
    tables_.procedures.DefineProcedure(s.getRoutine, 0, 0, line, record, status, table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status);
    s.hwGetRoutineMade = true;
}

}  // namespace zul::compiler
