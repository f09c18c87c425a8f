// The 12-bit build's built-in set: the table of Pic12Builtins.h and the generators that differ from
// the shared ones.
#include "Pic12Builtins.h"

#include "BuiltinHandlers.h"
#include "BuiltinLibrary.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "WordCopyBuiltins.h"
#include "SelectedPart.h"

#include <string_view>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint16_t kIndf = 0;
constexpr uint16_t kTmr0 = 1;
constexpr uint16_t kStatus = 3;
constexpr uint16_t kFsr = 4;
constexpr uint8_t kFsrBankBits[] = {5, 6};
constexpr int kBankBytes = 32;
constexpr int kMaxBanks = 8;
constexpr int kBankWindow = 16;        // READ_BANK's offset reaches the bank's upper 16 bytes
constexpr uint8_t kOptionKeep = 0xC0;  // OPTION bits 7 and 6 (wake-up on change, pull-ups) off
constexpr uint8_t kOptionTimerBits = 0x3F;
constexpr uint8_t kPrescalerToWdt = 0xCF;  // prescaler on the watchdog at its largest ratio
constexpr uint8_t kPsaBit = 3;
constexpr uint8_t kPortEPin = 7;
constexpr uint8_t kResetCauseBits = 0x18;  // STATUS bit 4 (time-out) and bit 3 (power-down), active low

const BuiltinRegisters kRegisters = {
    .status = kStatus,
    .intcon = 0,
    .intcon2 = 0,
    .rcon = 0,
    .fsr0l = kFsr,
    .indf0 = kIndf,
    .pcl = 2,
    .pclath = 0,
    .sfrBase = 0,
    .sfrBaseOfZeroByte = 0,
    .delayCallOverhead = 13,  // count and CALL 4, division, zero test, the last pass's skip, RETLW
    .delayCallThroughVector = true,
    .softwareFramesInTemporaries = true,
};

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }
OPERAND_RECORD s1() { return NewRegOperand(pseudo_register::ScratchByte0); }
OPERAND_RECORD s2() { return NewRegOperand(pseudo_register::ScratchByte1); }
bool isConstant(const OPERAND_RECORD& operand) { return operand.kind == ok::Const; }

void option(const BuiltinTables& tables, EXPR_RECORD& record) { PushInstruction(tables, record, Op::Option); }

// target := value with OPTION bits 7 and 6 set: a constant folded, else set after the move.
void moveOptionValue(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& target,
                     const OPERAND_RECORD& value) {
    if (isConstant(value)) {
        PushAssign(record, target, NewConstOperand((value.value & 0xFF) | kOptionKeep));
        return;
    }
    PushAssign(record, target, ByteOf(value, 0));
    PushBitInstruction(tables, record, Op::BSF, target, 7);
    PushBitInstruction(tables, record, Op::BSF, target, 6);
}

// The timer is cleared and the prescaler handed to the watchdog at its largest ratio before the
// prescaler changes owner (a direct switch can reset the part).
void prescalerToWatchdog(const BuiltinTables& tables, EXPR_RECORD& record) {
    PushInstruction(tables, record, Op::ClrF, reg(kTmr0));
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(kPrescalerToWdt));
    option(tables, record);
    PushInstruction(tables, record, Op::ClrWdt);
}

// RESET_CPU: page 0 and a jump to its first word, which stores W into OSCCAL: W holds OSCCAL's
// own value there, so the calibration stays.
void resetCpu(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    const uint16_t osccal = tables.part.OsccalAddress();
    if (osccal != 0) PushInstruction(tables, record, Op::MovF, reg(osccal), Dest::W);
    PushInstruction(tables, record, Op::ClrF, reg(kStatus));
    PushInstruction(tables, record, Op::Goto, NewConstOperand(0));
    PushNoValue(record);
}

// RESTART_CAUSE(): the reset cause is in STATUS, which has no RCON beside it here: its time-out and
// power-down bits (0x18 after power-up, 0x08 after a watchdog time-out, 0x00 after a watchdog
// wake-up from sleep, 0x10 after MCLR during sleep).
void restartCause(const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    PushOp3(record, pr_kind::BitAnd, NewWOperand(), reg(kStatus), NewConstOperand(kResetCauseBits));
    PushNoValue(record);
}

// GOTO_ADDRESS(address): a GOTO item to the word address, which the translator makes a computed jump
// (the page bits from the address's bits 9 and 10, then the write of PCL). Such a write reaches only
// the first 256 words of a page, so the target must lie there (a LABEL_ADDRESS is that of a call
// vector, which does); a constant address elsewhere is refused.
void gotoAddress(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t) {
    const OPERAND_RECORD& address = arguments[0];
    if (!IsAnyOf(address.kind, {ok::Const, ok::Var, ok::Dyn, ok::Addr})) throw Ecerror(code::InvalidBuiltinParameters);
    if (isConstant(address) &&
        (address.value < 0 || static_cast<uint32_t>(address.value) >= tables.part.RomSize() || (address.value & 0x100)))
        throw Ecerror(code::ConstantOutOfRange,
                      std::to_string(address.value) + " is not in the first 256 words of a page");
    record.fsrItem = 0;
    PushOp3(record, pr_kind::Goto, address, NewNoneOperand(), NewNoneOperand());
    PushNoValue(record);
}

// GET_RTCC/GET_TIMER0: the timer register (extra word; 0 means TMR0) into W.
void getTimer(const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t timer) {
    PushCodeGenState(record, 4, 1);
    PushAssign(record, NewWOperand(), reg(timer == 0 ? kTmr0 : timer));
    PushCodeGenState(record, 4, 0);
    PushWorkingItem(record, type_code::Byte);
}

void setTimer(const BuiltinTables&, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t timer) {
    const OPERAND_RECORD& value = arguments[0];
    PushAssign(record, reg(timer == 0 ? kTmr0 : timer),
               isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0));
    PushNoValue(record);
}

// SETUP_TIMER_0(mode): the timer bits of OPTION (source, edge, prescaler owner and ratio).
void setupTimer0(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                 uint16_t) {
    const OPERAND_RECORD& mode = arguments[0];
    if (isConstant(mode)) {
        PushAssign(record, NewWOperand(), NewConstOperand((mode.value & kOptionTimerBits) | kOptionKeep));
    } else {
        PushAssign(record, NewWOperand(), ByteOf(mode, 0));
        PushInstruction(tables, record, Op::IorLW, NewConstOperand(kOptionKeep));
    }
    option(tables, record);
    PushNoValue(record);
}

// SETUP_COUNTERS(rtcc state, prescaler): OPTION := their OR; a prescaler moving to the watchdog
// goes there through the safe sequence.
void setupCounters(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                   uint16_t) {
    const OPERAND_RECORD& state = arguments[0];
    const OPERAND_RECORD& prescaler = arguments[1];
    if (isConstant(state) && isConstant(prescaler)) {
        PushAssign(record, s1(), NewConstOperand(((state.value | prescaler.value) & 0xFF) | kOptionKeep));
    } else {
        PushOp3(record, pr_kind::BitOr, s1(), ByteOf(state, 0), ByteOf(prescaler, 0));
        PushBitInstruction(tables, record, Op::BSF, s1(), 7);
        PushBitInstruction(tables, record, Op::BSF, s1(), 6);
    }
    const uint16_t done = tables.labels.NewLabel();
    PushBitInstruction(tables, record, Op::BTFSS, s1(), kPsaBit);
    PushJump(tables, record, done);
    prescalerToWatchdog(tables, record);
    PushLabelHere(record, done);
    PushInstruction(tables, record, Op::MovF, s1(), Dest::W);
    option(tables, record);
    PushNoValue(record);
}

// SETUP_WDT(mode): the watchdog's prescaler ratio through OPTION.
void setupWdt(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    moveOptionValue(tables, record, s1(), arguments[0]);
    prescalerToWatchdog(tables, record);
    PushInstruction(tables, record, Op::MovF, s1(), Dest::W);
    option(tables, record);
    PushNoValue(record);
}

// SET_TRIS_x(value): the shadow byte and, for ports A to C on a part with the instruction, TRIS.
// A port E without pin 7 has no direction mechanism of its own on this core: refused.
void setTris(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
             uint16_t letter) {
    const char port = static_cast<char>(letter);
    const SelectedPart& part = tables.part;
    const uint16_t address = part.PortAddressOfLetter(port);
    if (port == 'E' && !part.PinExists(address, kPortEPin)) throw Ecerror(code::InvalidBuiltinParameters, "SET_TRIS_E");
    PortDirections& ports = tables.builtins().ports();
    PushAssign(record, NewWOperand(),
               isConstant(arguments[0]) ? NewConstOperand(arguments[0].value & 0xFF) : ByteOf(arguments[0], 0));
    if (ports.TrisWriteGoesToShadow(port)) PushInstruction(tables, record, Op::MovWF, ports.Shadow(port));
    if (port <= 'C' && part.HasTrisInstruction()) PushInstruction(tables, record, Op::Tris, NewConstOperand(address));
    PushNoValue(record);
}

// READ_BANK/WRITE_BANK reach the upper 16 bytes of a 32-byte bank through FSR and INDF.
struct BankPlace {
    bool constant;
    uint16_t address;  // with a constant bank and offset
};

BankPlace bankPlace(std::span<const OPERAND_RECORD> arguments) {
    const OPERAND_RECORD& bank = arguments[0];
    const OPERAND_RECORD& offset = arguments[1];
    if (isConstant(bank) && (bank.value < 0 || bank.value >= kMaxBanks)) throw Ecerror(code::InvalidBuiltinParameters);
    if (isConstant(offset) && (offset.value < 0 || offset.value >= kBankWindow))
        throw Ecerror(code::InvalidBuiltinParameters);
    if (!isConstant(bank) || !isConstant(offset)) return {false, 0};
    return {true, static_cast<uint16_t>(bank.value * kBankBytes + kBankWindow + offset.value)};
}

// FSR := bank * 32 + 16 + offset for a run-time bank or offset.
void pointIntoBank(EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments) {
    PushOp3(record, pr_kind::ShiftLeft, NewWOperand(), ByteOf(arguments[0], 0), NewConstOperand(5));
    PushOp3(record, pr_kind::BitOr, NewWOperand(), NewWOperand(), NewConstOperand(kBankWindow));
    PushOp3(record, pr_kind::BitOr, reg(kFsr), ByteOf(arguments[1], 0), NewWOperand());
}

void leaveBank(const BuiltinTables& tables, EXPR_RECORD& record) {
    for (uint8_t bit : kFsrBankBits) PushBitInstruction(tables, record, Op::BCF, kFsr, bit);
}

void readBank(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    record.fsrItem = 0;
    const BankPlace place = bankPlace(arguments);
    if (place.constant) {
        PushAssign(record, reg(kFsr), NewConstOperand(place.address));
        PushInstruction(tables, record, Op::MovF, reg(kIndf), Dest::W);
        PushAssign(record, reg(kFsr), NewConstOperand(0));
    } else {
        pointIntoBank(record, arguments);
        PushInstruction(tables, record, Op::MovF, reg(kIndf), Dest::W);
        leaveBank(tables, record);
    }
    PushNoValue(record);
}

void writeBank(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments, uint16_t) {
    record.fsrItem = 0;
    const BankPlace place = bankPlace(arguments);
    const OPERAND_RECORD& value = arguments[2];
    const OPERAND_RECORD valueByte = isConstant(value) ? NewConstOperand(value.value & 0xFF) : ByteOf(value, 0);
    if (place.constant) {
        PushAssign(record, s1(), valueByte);
        PushAssign(record, reg(kFsr), NewConstOperand(place.address));
        PushInstruction(tables, record, Op::MovF, s1(), Dest::W);
        PushInstruction(tables, record, Op::MovWF, reg(kIndf));
        PushAssign(record, reg(kFsr), NewConstOperand(0));
    } else {
        PushAssign(record, s2(), valueByte);
        pointIntoBank(record, arguments);
        PushInstruction(tables, record, Op::MovF, s2(), Dest::W);
        PushInstruction(tables, record, Op::MovWF, reg(kIndf));
        leaveBank(tables, record);
    }
    PushNoValue(record);
}

// The names of the 12-bit registration table; every other row of the shared table is left out.
constexpr std::string_view kOnly[] = {
    "OUTPUT_HIGH",    "OUTPUT_LOW",    "INPUT",         "OUTPUT_FLOAT", "OUTPUT_BIT", "OUTPUT_TOGGLE",
    "OUTPUT_A",       "OUTPUT_B",      "OUTPUT_C",      "OUTPUT_D",     "OUTPUT_E",   "OUTPUT_F",
    "OUTPUT_G",       "OUTPUT_H",      "OUTPUT_J",      "OUTPUT_K",     "INPUT_A",    "INPUT_B",
    "INPUT_C",        "INPUT_D",       "INPUT_E",       "INPUT_F",      "INPUT_G",    "INPUT_H",
    "INPUT_J",        "INPUT_K",       "RESTART_CAUSE", "RESTART_WDT",  "RESET_CPU",  "ABS",
    "SLEEP",          "GET_RTCC",      "SET_RTCC",      "GET_TIMER0",   "SET_TIMER0", "DELAY_CYCLES",
    "SETUP_COUNTERS", "SETUP_WDT",     "READ_BANK",     "WRITE_BANK",   "SHIFT_LEFT", "SHIFT_RIGHT",
    "ROTATE_LEFT",    "ROTATE_RIGHT",  "SET_TRIS_A",    "SET_TRIS_B",   "SET_TRIS_C", "SET_TRIS_D",
    "SET_TRIS_E",     "SET_TRIS_F",    "SET_TRIS_G",    "SET_TRIS_H",   "SET_TRIS_J", "SET_TRIS_K",
    "STRCPY",         "MEMSET",        "MEMCPY",        "ISAMOUNG",     "ISAMONG",    "BIT_SET",
    "BIT_CLEAR",      "BIT_TEST",      "TOUPPER",       "TOLOWER",      "SWAP",       "PRINTF",
    "FPRINTF",        "SPRINTF",       "MAKE8",         "MAKE16",       "MAKE32",     "LABEL_ADDRESS",
    "GOTO_ADDRESS",   "SETUP_TIMER_0", "OFFSETOFBIT",
};

// Rows without a handler are built-ins whose 12-bit generator is not in this build.
constexpr BuiltinVariant kVariants[] = {
    {"RESET_CPU", resetCpu, 0},           {"RESTART_CAUSE", restartCause, 0}, {"READ_BANK", readBank, 0},
    {"WRITE_BANK", writeBank, 0},         {"GET_RTCC", getTimer, 1},          {"SET_RTCC", setTimer, 1},
    {"GET_TIMER0", getTimer, 1},          {"SET_TIMER0", setTimer, 1},        {"SETUP_TIMER_0", setupTimer0, 0},
    {"SETUP_COUNTERS", setupCounters, 0}, {"SETUP_WDT", setupWdt, 0},         {"SET_TRIS_A", setTris, 'A'},
    {"SET_TRIS_B", setTris, 'B'},         {"SET_TRIS_C", setTris, 'C'},       {"SET_TRIS_D", setTris, 'D'},
    {"SET_TRIS_E", setTris, 'E'},         {"SET_TRIS_F", setTris, 'F'},       {"SET_TRIS_G", setTris, 'G'},
    {"SET_TRIS_H", setTris, 'H'},         {"SET_TRIS_J", setTris, 'J'},       {"SET_TRIS_K", setTris, 'K'},
    {"STRCPY", WordStrcpyHandler, 0},     {"MEMCPY", WordMemcpyHandler, 0},   {"MEMSET", WordMemsetHandler, 0},
    {"GOTO_ADDRESS", gotoAddress, 0},
};

const BuiltinSet kSet = {{}, kVariants, kOnly};

}  // namespace

const BuiltinSet& Pic12BuiltinSet() { return kSet; }
const BuiltinRegisters& Pic12BuiltinRegisters() { return kRegisters; }

}  // namespace zul::compiler
