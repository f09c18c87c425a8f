// Delays: the constant-delay generator, the #use delay directive with its routines, and the
// DELAY_CYCLES, DELAY_MS and DELAY_US handlers.
#include "Delays.h"

#include "BuiltinHandlers.h"
#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ConfigurationWords.h"
#include "DirectiveArguments.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "isa/InsnEntry.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetLayout.h"
#include "TargetSequences.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr unsigned kLoopLevels = 4;  // one scratch byte (S1..S4) per level of nesting
constexpr uint64_t kLoopCounts = 256;
constexpr uint64_t kOuterPass = 3;         // DECFSZ and BRA of an outer loop's pass
constexpr uint64_t kFewestLoopCycles = 5;  // below this single NOPs are as short as a loop

uint64_t innerPass(bool restartWdt) { return restartWdt ? 4 : 3; }

// The longest delay loops nested `depth` deep make: the innermost loop runs 256 passes and leaves
// up to a pass less one to NOPs; each outer loop runs 256 passes around the longest inner delay.
uint64_t longestDelay(unsigned depth, bool restartWdt) {
    uint64_t longest = kLoopCounts * innerPass(restartWdt) + 1 + (innerPass(restartWdt) - 1);
    for (unsigned level = 1; level < depth; ++level) longest = 1 + kLoopCounts * (longest + kOuterPass);
    return longest;
}

class DelayWriter {
public:
    DelayWriter(const BuiltinTables& tables, EXPR_RECORD& record)
        : tables_(tables), record_(record), restartWdt_(tables.builtins().delays().restartWdt) {}

    // cycles on the loop counters S1..S<depth>.
    void delay(uint64_t cycles, unsigned depth) {
        if (cycles < kFewestLoopCycles) {
            nops(cycles);
            return;
        }
        if (depth == 1 || cycles <= longestDelay(1, restartWdt_)) {
            innermost(cycles);
            return;
        }
        unsigned level = 2;
        while (level < depth && cycles > longestDelay(level, restartWdt_)) ++level;
        if (level > 2) tables_.part.UseLargeScratch();  // S3 and S4 exist in the large scratch area only
        outer(cycles, level);
    }

private:
    // MOVLW a; MOVWF S1; top: [CLRWDT]; DECFSZ S1,F; BRA top: a passes of p cycles, the last one a
    // cycle shorter, and 2 to load: p x a + 1; then the rest in NOPs.
    void innermost(uint64_t cycles) {
        const uint64_t pass = innerPass(restartWdt_);
        const uint64_t passes = std::min(kLoopCounts, (cycles - 1) / pass);
        const uint16_t counter = pseudo_register::ScratchByte0;
        load(counter, passes);
        const uint16_t top = tables_.labels.NewLabel();
        PushLabelHere(record_, top);
        if (restartWdt_) PushInstruction(tables_, record_, Op::ClrWdt);
        loopEnd(counter, top);
        nops(cycles - 1 - pass * passes);
    }

    // b passes around a body of D cycles, each pass closed by DECFSZ and BRA: 1 + b x (D + 3), the
    // rest (below b) after the loop.
    void outer(uint64_t cycles, unsigned level) {
        const uint64_t body = longestDelay(level - 1, restartWdt_);
        const uint64_t passes = (cycles - 1 + body + kOuterPass - 1) / (body + kOuterPass);
        const uint64_t inner = (cycles - 1) / passes - kOuterPass;
        const uint16_t counter = static_cast<uint16_t>(pseudo_register::ScratchByte0 + level - 1);
        load(counter, passes);
        const uint16_t top = tables_.labels.NewLabel();
        PushLabelHere(record_, top);
        delay(inner, level - 1);
        loopEnd(counter, top);
        delay(cycles - 1 - passes * (inner + kOuterPass), level - 1);
    }

    void load(uint16_t counter, uint64_t passes) {
        PushInstruction(tables_, record_, Op::MovLW, NewConstOperand(static_cast<int32_t>(passes & 0xFF)));
        PushInstruction(tables_, record_, Op::MovWF, NewRegOperand(counter));
    }

    void loopEnd(uint16_t counter, uint16_t top) {
        PushInstruction(tables_, record_, Op::DecFSZ, NewRegOperand(counter), Dest::F);
        PushLoopJump(tables_, record_, top);
    }

    void nops(uint64_t count) {
        for (uint64_t k = 0; k < count; ++k) PushInstruction(tables_, record_, Op::Nop);
    }

    const BuiltinTables& tables_;
    EXPR_RECORD& record_;
    bool restartWdt_;
};

}  // namespace

namespace {

// The fixed cycles of a call of a delay routine: the count's load and the CALL; FSR0's load; the
// overhead's subtraction and test; the test for a count of 0 (a skip over BRA); the return.
constexpr uint64_t kCallCycles = 4;
constexpr uint64_t kPointerCycles = 3;
constexpr uint64_t kOverheadTestCycles = 4;
constexpr uint64_t kZeroTestCycles = 3;
constexpr uint64_t kReturnCycles = 2;
constexpr uint64_t kJumpCycles = 2;  // the BRA from the first pass's filler to the loop's DECFSZ
constexpr uint64_t kMaxByte = 255;
constexpr unsigned kIrcfShift = 4;
// The count of a routine that takes it in W (S3), and the counter of a loop of its calls (S4).
constexpr uint16_t kRoutineCount = pseudo_register::ScratchByte2;
constexpr uint16_t kCallLoopCounter = pseudo_register::ScratchByte3;
// The count of a routine called through a call vector, which takes it in W (S2; its filler keeps to
// S1), and the longest pass of that filler's loop.
constexpr uint16_t kVectorRoutineCount = pseudo_register::ScratchByte1;
constexpr uint64_t kLongestOneCounterPass = 64;
constexpr uint64_t kVectorJumpCycles = 2;  // the vector's GOTO
constexpr int32_t kBankNotKnown = 255;     // the bank in force as the code generator marks it unknown

OPERAND_RECORD reg(uint16_t address) { return NewRegOperand(address); }

// FSR0 := the address of the routine's count parameter.
void pointAtParameter(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t parameter) {
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    OPERAND_RECORD address = NewVarOperand(parameter, 0, type_code::Byte);
    address.kind = operand_kind::VarAddress;
    address.type = PointerTypeTo(type_code::Byte);
    OPERAND_RECORD fsr = reg(registers.fsr0l);
    if (tables.part.PointerSize() == 2) {
        fsr.type = PointerTypeTo(type_code::Byte);
        PushAssign(record, fsr, address);
    } else {
        PushAssign(record, fsr, address);
        if (registers.fsr0h != 0) PushInstruction(tables, record, Op::ClrF, reg(registers.fsr0h));
    }
    record.fsrItem = 0;
}

// The page bits a call vector sets on a core whose calls run through vectors: one for two pages,
// two for more.
uint64_t vectorPageBits(const BuiltinTables& tables) {
    const uint8_t pages = tables.part.RomPageCount();
    return pages > 2 ? 2 : pages == 2 ? 1 : 0;
}

// What a call of a delay routine through a call vector costs besides a plain CALL: the vector's
// GOTO, and every page bit set in the vector and set back after the return.
uint64_t vectorCallCycles(const BuiltinTables& tables) { return kVectorJumpCycles + 2 * vectorPageBits(tables); }

// The pass of a loop on S1 alone that makes `cycles` (the load, 256 passes at most, the last one's
// DECFSZ skipping): the fewest cycles from one loop's pass on.
uint64_t oneCounterPass(uint64_t cycles, bool restartWdt) {
    const uint64_t needed = (cycles - 1 + kLoopCounts - 1) / kLoopCounts;
    return std::max(needed, innerPass(restartWdt) + 1);
}

bool oneCounterFillerFits(uint64_t cycles, bool restartWdt) {
    return cycles <= longestDelay(1, restartWdt) || oneCounterPass(cycles, restartWdt) <= kLongestOneCounterPass;
}

// A delay of `cycles` on S1 alone: one inline loop where it reaches, else MOVLW a; MOVWF S1; top:
// [CLRWDT]; padding; DECFSZ S1,F; GOTO top with a pass of p cycles (1 + a x p), then the rest. The
// padding is GOTOs to the next word (two cycles a word) and a NOP for an odd cycle.
void oneCounterDelay(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t cycles) {
    const bool restartWdt = tables.builtins().delays().restartWdt;
    if (cycles <= longestDelay(1, restartWdt)) {
        EmitDelayCycles(tables, record, cycles);
        return;
    }
    const uint64_t pass = oneCounterPass(cycles, restartWdt);
    const uint64_t passes = (cycles - 1) / pass;
    const OPERAND_RECORD counter = reg(pseudo_register::ScratchByte0);
    PushCodeGenState(record, 4, isa::kTimedLoopMode);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(passes & 0xFF)));
    PushInstruction(tables, record, Op::MovWF, counter);
    const uint16_t top = tables.labels.NewLabel();
    PushLabelHere(record, top);
    if (restartWdt) PushInstruction(tables, record, Op::ClrWdt);
    const uint64_t padding = pass - innerPass(restartWdt);
    for (uint64_t k = 0; k < padding / 2; ++k) {
        const uint16_t next = tables.labels.NewLabel();
        PushLoopJump(tables, record, next);
        PushLabelHere(record, next);
    }
    if (padding % 2 != 0) PushInstruction(tables, record, Op::Nop);
    PushInstruction(tables, record, Op::DecFSZ, counter, Dest::F);
    PushLoopJump(tables, record, top);
    PushCodeGenState(record, 4, 0);
    EmitDelayCycles(tables, record, cycles - 1 - passes * pass);
}

// The loop multiplier b: one pass handles b units and lasts c cycles, c as near a whole number as
// the candidates 1, 2, 4, 8 allow.
void chooseMultiplier(double unitCycles, uint64_t& units, uint64_t& cycles) {
    units = 1;
    if (unitCycles < 10) {
        double best = 2;
        for (uint64_t candidate : {1, 2, 4, 8}) {
            const double value = unitCycles * static_cast<double>(candidate);
            const double fraction = value - std::floor(value);
            const double distance = std::min(fraction, 1 - fraction);
            if (distance < best) {
                best = distance;
                units = candidate;
            }
        }
    }
    cycles = static_cast<uint64_t>(std::nearbyint(unitCycles * static_cast<double>(units)));
    if (cycles < 2 && units < 8) {
        units *= 2;
        cycles *= 2;
    }
    if (cycles < 3 && units < 8) {
        units *= 2;
        cycles *= 2;
    }
}

// How a routine takes the fixed cycles of its call out of the delay: `units` (e) subtracted from the
// count before the loop, and `cycles` (s) left out of the loop's first pass.
struct CallOverhead {
    uint64_t units = 0;
    uint64_t cycles = 0;
    bool firstPassShortened = false;
};

// fixedCycles: the cycles of a call that are not loop passes (the count's load and the CALL, FSR0's
// load, the division, the test for nothing left, the last DECFSZ's skip, the return), without the
// count's subtraction, which costs kOverheadTestCycles more. room: the most the first pass can be
// shortened by (0 when it cannot). The call then lasts count x unitCycles, to within a pass.
CallOverhead chooseOverhead(uint64_t fixedCycles, double unitCycles, int64_t room) {
    auto inUnits = [&](double cycles) {
        return std::min<uint64_t>(kMaxByte, static_cast<uint64_t>(std::nearbyint(cycles / unitCycles)));
    };
    if (room >= 0 && fixedCycles <= static_cast<uint64_t>(room)) return {0, fixedCycles, true};
    const double withTest = static_cast<double>(fixedCycles + kOverheadTestCycles);
    const uint64_t whole = std::min<uint64_t>(kMaxByte, static_cast<uint64_t>(std::floor(withTest / unitCycles)));
    if (whole > 0 && room >= 0) {
        const int64_t rest = static_cast<int64_t>(std::nearbyint(withTest - static_cast<double>(whole) * unitCycles));
        if (rest >= 0 && rest <= room) return {whole, static_cast<uint64_t>(rest), true};
    }
    uint64_t units = inUnits(withTest);
    if (units == 0) units = inUnits(static_cast<double>(fixedCycles));
    return {units, 0, false};
}

// A core whose call of a delay routine costs a fixed `callCycles`: that many cycles in units are taken
// off the count (a count below them returns at once); when they round to no unit and the first pass
// has room, it is shortened by them instead.
CallOverhead fixedOverhead(uint64_t callCycles, double unitCycles, int64_t room) {
    const uint64_t units = std::min<uint64_t>(
        kMaxByte, static_cast<uint64_t>(std::nearbyint(static_cast<double>(callCycles) / unitCycles)));
    if (units == 0 && room >= 0 && callCycles <= static_cast<uint64_t>(room)) return {0, callCycles, true};
    return {units, 0, false};
}

// One delay routine with one Byte parameter, the count of units of unitCycles instruction cycles.
// A call with count N takes A + M x c - s cycles: M = (N - e) div b passes of c cycles, A the fixed
// cycles of the call and s what the first pass leaves out. e (in units) and s together make up A, so
// that the call as a whole lasts N units to within one pass.
DelayRoutineShape generateDelayLoop(const BuiltinTables& tables, const std::string& name, uint16_t lineIndex,
                                    double unitCycles) {
    uint64_t units = 1;
    uint64_t passCycles = 1;
    chooseMultiplier(unitCycles, units, passCycles);
    passCycles = std::max(passCycles, kOuterPass);  // a clock too slow for a unit of a few cycles
    const BuiltinRegisters& registers = BuiltinRegistersOf(tables);
    const bool restartWdt = tables.builtins().delays().restartWdt;
    // A core with a fixed call overhead works on the parameter itself. On a core with a bank select
    // register the count arrives in W and the routine keeps it in S3, in the access bank: the call
    // then costs the same wherever RAM and code lie (its filler keeps to S1 and S2). So it does on a
    // core whose calls of the routine take a fixed-cost form (page selection at the same cost wherever
    // the caller and the routine lie), S3 in RAM every bank shares or in bank 0, which the callers
    // select. Else the routine works on its parameter through the pointer. A core whose delay calls
    // run through call vectors keeps the count in S2 where the filler fits a loop on S1 alone (the
    // small scratch area holds both), else on the parameter.
    const bool vectorCall = registers.delayCallThroughVector;
    const bool vectorCountInW = vectorCall && oneCounterFillerFits(passCycles - kOuterPass, restartWdt);
    const bool direct = registers.delayCallOverhead != 0 && !vectorCountInW;
    const TargetLayout* layout = tables.target.layout();
    const std::optional<FixedCostCall> fixedCall =
        direct || vectorCall || layout == nullptr ? std::nullopt : layout->FixedCostCallForm(tables.part);
    const bool bankSelectedDirectly = BuiltinSequencesOf(tables).selectsBankDirectly();
    const bool countInW = vectorCountInW || (!direct && (bankSelectedDirectly || fixedCall) &&
                                             passCycles - kOuterPass <= LongestDelayOnCounters(2, restartWdt));
    const uint64_t callExtraCycles = countInW && fixedCall    ? fixedCall->cycles
                                     : countInW && vectorCall ? vectorCallCycles(tables)
                                                              : 0;
    uint16_t number = 0;
    LookupOrAddUserId(tables, name, number);
    const uint16_t routine = tables.identifiers.DeclareGeneratedFunction(number, generated_kind::ByteSeparate,
                                                                         countInW ? 0 : 1, type_code::Byte);
    const OPERAND_RECORD count = direct     ? NewVarOperand(static_cast<uint16_t>(routine + 1), 0, type_code::Byte)
                                 : countInW ? reg(vectorCall ? kVectorRoutineCount : kRoutineCount)
                                            : reg(registers.indf0);
    const uint16_t end = tables.labels.NewLabel();
    const uint16_t dec = tables.labels.NewLabel();

    // Each pass: the filler, then DECFSZ and BRA; with RESTART_WDT a CLRWDT takes a filler cycle.
    uint64_t filler = passCycles - kOuterPass;
    const bool clearWatchdog = restartWdt && filler > 0;
    if (clearWatchdog) --filler;
    const uint64_t divideCycles = units == 1 ? 0 : units == 2 ? 2 : units == 4 ? 5 : 6;
    // With the count in W its load, the CALL and the routine's MOVWF take kCallCycles as the store of a
    // parameter does.
    const bool throughPointer = !direct && !countInW;
    const uint64_t fixedCycles = kCallCycles + callExtraCycles + (throughPointer ? kPointerCycles : 0) + divideCycles +
                                 kZeroTestCycles - 1 + kReturnCycles;
    // The first pass jumps to the DECFSZ after its own, shorter filler. A routine that takes its count
    // in W keeps to one filler: constant delays time their calls exactly from its shape, and a
    // variable count is promised one pass only.
    const int64_t room = countInW ? -1 : static_cast<int64_t>(filler) - static_cast<int64_t>(kJumpCycles);
    const CallOverhead overhead = direct ? fixedOverhead(registers.delayCallOverhead, unitCycles, room)
                                         : chooseOverhead(fixedCycles, unitCycles, room);

    EXPR_RECORD record;
    InitExprRecord(record);
    if (throughPointer) pointAtParameter(tables, record, static_cast<uint16_t>(routine + 1));
    PushCodeGenState(record, 4, 1);
    if (countInW) {
        // S3 and S4 exist in the large scratch area only; with the fixed-cost call form, whose cores
        // have little RAM, the calls ask for it (a routine nothing calls is left out).
        if (!fixedCall && !vectorCall) tables.part.UseLargeScratch();
        PushInstruction(tables, record, Op::MovWF, count);
    }
    if (overhead.units != 0) {
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(overhead.units)));
        PushInstruction(tables, record, Op::SubWF, count, Dest::F);
        PushBitInstruction(tables, record, Op::BTFSS, registers.status, kCarryBit);
        PushLoopJump(tables, record, end);
    }
    if (units > 1) {
        PushBitInstruction(tables, record, Op::BCF, registers.status, kCarryBit);
        if (units > 2) {
            PushInstruction(tables, record, Op::MovLW, NewConstOperand(units == 4 ? 0xFC : 0xF8));
            PushInstruction(tables, record, Op::AndWF, count, Dest::F);
        }
        for (uint64_t k = units; k > 1; k /= 2)
            PushInstruction(tables, record, RotateThroughCarry(tables, false), count, Dest::F);
    }
    PushInstruction(tables, record, Op::MovF, count, Dest::W);
    PushBitInstruction(tables, record, Op::BTFSC, registers.status, kZeroBit);
    PushLoopJump(tables, record, end);
    auto emitFiller = [&](uint64_t cycles) {
        if (clearWatchdog) PushInstruction(tables, record, Op::ClrWdt);
        PushCodeGenState(record, 4, 0);
        if (vectorCall && countInW)
            oneCounterDelay(tables, record, cycles);
        else
            EmitDelayCycles(tables, record, cycles);
        PushCodeGenState(record, 4, 1);
    };
    if (overhead.firstPassShortened) {
        emitFiller(filler - kJumpCycles - overhead.cycles);
        PushLoopJump(tables, record, dec);
    }
    uint16_t top = dec;
    if (filler > 0 || clearWatchdog) {
        top = tables.labels.NewLabel();
        PushLabelHere(record, top);
        emitFiller(filler);
    }
    PushLabelHere(record, dec);
    PushInstruction(tables, record, Op::DecFSZ, count, Dest::F);
    PushLoopJump(tables, record, top);
    PushLabelHere(record, end);
    PushCodeGenState(record, 4, 0);
    uint8_t status = code::NoErrors;
    tables.procedures.DefineProcedure(number, 0, 1, static_cast<int16_t>(lineIndex), record, status,
                                      table_kind::Procedure, 0);
    if (status != code::NoErrors) throw Ecerror(status, name);
    if (countInW && fixedCall) tables.procedures.procedure(tables.procedures.FindProcedure(number)).fixedCostCalls = 1;
    // Never entered by a jump from a single call site: every call takes the same form.
    if (vectorCall) tables.procedures.procedure(tables.procedures.FindProcedure(number)).shared = 1;
    DelayRoutineShape shape;
    shape.number = number;
    shape.unitCycles = unitCycles;
    shape.unitsPerPass = units;
    shape.passCycles = passCycles;
    shape.overheadUnits = overhead.units;
    shape.firstPassShortBy = overhead.firstPassShortened ? overhead.cycles : 0;
    shape.entryCycles = throughPointer ? kPointerCycles - (registers.fsr0h == 0 ? 1 : 0) : 0;
    shape.divideCycles = divideCycles;
    shape.countInW = countInW;
    shape.callExtraCycles = callExtraCycles;
    if (countInW && fixedCall) {
        shape.callWords = 1 + fixedCall->words;
        shape.fixedCostCall = true;
    }
    if (countInW && vectorCall) shape.callWords = 1 + vectorPageBits(tables);  // the CALL, the page bits set back
    return shape;
}

// The instruction cycles of a call of the routine with the count (0..255): the count's load and the
// CALL, the routine's own instructions and loop passes, and the return, where the count's store and
// the CALL take their fewest cycles (no bank selection, no call vector) and the page selection of the
// core's fixed-cost call form its fixed cycles.
uint64_t routineCallCycles(const DelayRoutineShape& routine, uint64_t count) {
    constexpr uint64_t kSubtractCycles = 4;  // MOVLW, SUBWF, BTFSS skipping the jump
    constexpr uint64_t kBelowOverhead = 5;   // MOVLW, SUBWF, BTFSS, the jump to the end
    constexpr uint64_t kNothingLeft = 4;     // MOVF, BTFSC, the jump to the end
    uint64_t cycles = kCallCycles + routine.callExtraCycles + routine.entryCycles + kReturnCycles;
    if (routine.overheadUnits != 0) {
        if (count < routine.overheadUnits) return cycles + kBelowOverhead;
        cycles += kSubtractCycles;
        count -= routine.overheadUnits;
    }
    cycles += routine.divideCycles;
    const uint64_t passes = count / routine.unitsPerPass;
    if (passes == 0) return cycles + kNothingLeft;
    // MOVF and BTFSC skipping; the passes, the last one's DECFSZ skipping the jump back.
    return cycles + kZeroTestCycles + passes * routine.passCycles - 1 - routine.firstPassShortBy;
}

// The IRCF value of OSCCON that runs the internal oscillator at the clock; none for another clock.
int internalOscillatorSetting(uint32_t clock) {
    constexpr std::array<uint32_t, 8> kClocks = {31250, 125000, 250000, 500000, 1000000, 2000000, 4000000, 8000000};
    for (size_t k = 0; k < kClocks.size(); ++k)
        if (kClocks[k] == clock) return static_cast<int>(k);
    return -1;
}

uint32_t parseClock(const std::string& text) {
    const std::string digits = !text.empty() && text[0] == '$' ? text.substr(1) : text;
    const int base = !text.empty() && text[0] == '$' ? 16 : 10;
    uint64_t value = 0;
    bool valid = !digits.empty();
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) {
            valid = false;
            break;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0x7FFFFFFF) {
            valid = false;
            break;
        }
    }
    // A clock of 0 would time nothing: refused like text that is no number.
    if (!valid || value == 0) throw Ecerror(code::UseValueOutOfRange, "Expecting number: " + text);
    return static_cast<uint32_t>(value);
}

}  // namespace

void ParseUseDelay(const BuiltinTables& tables, std::string options, uint16_t lineIndex) {
    RequirePeripheralSequences(tables, "#USE DELAY");
    BuiltinLibrary& library = tables.builtins();
    DelaySettings& settings = library.delays();
    settings.restartWdt = false;
    std::string word;
    ScanWordUntil(options, "=", word);
    if (settings.clock == 0) settings.routineCounter = 1;
    if (word != "CLOCK") throw Ecerror(code::OptionInvalid, "Expecting \"CLOCK\"");
    std::string clockText;
    const std::optional<char> delimiter = ScanWordUntil(options, "),", clockText);
    bool restartWdt = false;
    if (delimiter == ',') {
        std::string option;
        ScanWordUntil(options, ")", option);
        if (option != "RESTART_WDT") throw Ecerror(code::OptionInvalid, "\"" + option + "\"");
        restartWdt = true;
    }
    settings.clock = parseClock(clockText);
    settings.restartWdt = restartWdt;
    const std::string n = std::to_string(settings.routineCounter);
    if (!library.IsBuiltinHandlerRegistered(DelayMsHandler)) library.AddBuiltin(DelayMsHandler, "DELAY_MS", 1, "");
    settings.ms = generateDelayLoop(tables, "@delay_ms" + n, lineIndex, settings.clock / 4000.0);
    settings.msRoutine = settings.ms.number;
    if (!library.IsBuiltinHandlerRegistered(DelayUsHandler)) library.AddBuiltin(DelayUsHandler, "DELAY_US", 1, "");
    settings.us = generateDelayLoop(tables, "@delay_us" + n, lineIndex, settings.clock / 4000000.0);
    settings.usRoutine = settings.us.number;
    ++settings.routineCounter;
    CheckArgsConsumed(options);
    // The first clock since #device starts the internal oscillator at its speed when the fuses run
    // the part from it.
    const SelectedPart& part = tables.part;
    const ConfigurationWords& fuses = tables.configurationWords;
    // A core without OSCCON (the 12-bit parts run their internal oscillator at its one speed) gets
    // no oscillator-select code.
    if (settings.routineCounter == 2 && part.InternalOscillatorType() != 0 && BuiltinRegistersOf(tables).osccon != 0 &&
        (fuses.FuseKeywordState("INTRC") == 2 || fuses.FuseKeywordState("INTRC_IO") == 2)) {
        const int ircf = internalOscillatorSetting(settings.clock);
        if (ircf >= 0) library.AppendStartupAssign(BuiltinRegistersOf(tables).osccon, ircf << kIrcfShift);
    }
}

namespace {

constexpr int64_t kLongestDelayCycles = 765;  // DELAY_CYCLES's longest constant
constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr uint64_t kMicrosecondsPerSecond = 1000000;
constexpr uint64_t kCyclesPerSecondOfClock = 4;
constexpr uint64_t kHighByteLoopCycles = 6;  // MOVF, BTFSC skipping BRA, DECF and BRA of a pass

bool isVariableOrTemporary(const OPERAND_RECORD& operand) {
    return operand.kind == operand_kind::Var || operand.kind == operand_kind::Dyn;
}

// The cycles of count units at the clock: count x clock / (4 x unitsPerSecond), to the nearest cycle.
uint64_t cyclesOf(const BuiltinTables& tables, int32_t count, uint64_t unitsPerSecond) {
    if (count < 0) throw Ecerror(code::ConstantOutOfRange, std::to_string(count) + " is not 0..2147483647");
    const uint64_t divisor = kCyclesPerSecondOfClock * unitsPerSecond;
    return (static_cast<uint64_t>(count) * DelayClockHz(tables) + divisor / 2) / divisor;
}

// 256 units at the clock in 256ths of a cycle, to the nearest: the whole cycles of a high-byte block
// and its fraction.
struct BlockCycles {
    uint64_t whole;
    uint64_t fraction;  // 0..255
};

constexpr uint64_t kBlockFractionCycles = 4;  // MOVLW, ADDWF, BTFSC skipping the jump: one more on a carry
constexpr int32_t kFractionStart = 0x80;      // the accumulator's start: each carry comes at half a cycle

BlockCycles blockCycles(const BuiltinTables& tables, uint64_t unitsPerSecond) {
    const uint64_t divisor = kCyclesPerSecondOfClock * unitsPerSecond;
    const uint64_t in256ths = (static_cast<uint64_t>(DelayClockHz(tables)) * 256 * 256 + divisor / 2) / divisor;
    return {in256ths / 256, in256ths % 256};
}

// Whether the high-byte blocks carry a fraction of a cycle: where 256 units are no whole number of
// cycles and a block has room for the step.
bool blocksCarryFraction(const BuiltinTables& tables, uint64_t unitsPerSecond) {
    const BlockCycles block = blockCycles(tables, unitsPerSecond);
    return block.fraction != 0 && block.whole >= kHighByteLoopCycles + kBlockFractionCycles;
}

// The high-byte loop after the routine's call: 256 units for each unit of `high`, MOVF high,F;
// BTFSC STATUS.Z; BRA done; the rest of the 256 units; DECF high,F; BRA top. Where 256 units are no
// whole number of cycles a block lasts their whole cycles and takes the fraction (in 256ths) into an
// accumulator that starts at half: MOVLW fraction; ADDWF acc,F; BTFSC STATUS.C; BRA next; next: a
// carry lengthens the block by one cycle, so the blocks together stay within a cycle of the ideal.
// The accumulator's start (MOVLW, MOVWF) adds two cycles the sequence's own units leave in: the
// routine's loop rounds the low byte down by up to a pass.
void waitHighByteBlocks(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& high,
                        uint64_t unitsPerSecond, uint16_t done) {
    const bool carryFraction = blocksCarryFraction(tables, unitsPerSecond);
    const BlockCycles block = blockCycles(tables, unitsPerSecond);
    uint8_t accumulatorSlot = 0;
    OPERAND_RECORD accumulator = NewNoneOperand();
    if (carryFraction) {
        accumulatorSlot = ReserveScratchByte(tables, record);
        accumulator = NewScratchOperand(accumulatorSlot);
        PushCodeGenState(record, 4, 1);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(kFractionStart));
        PushInstruction(tables, record, Op::MovWF, accumulator);
    }
    const uint16_t top = tables.labels.NewLabel();
    PushCodeGenState(record, 4, 1);
    PushLabelHere(record, top);
    PushInstruction(tables, record, Op::MovF, high, Dest::F);
    PushBitInstruction(tables, record, Op::BTFSC, BuiltinRegistersOf(tables).status, kZeroBit);
    PushLoopJump(tables, record, done);
    uint64_t rest = cyclesOf(tables, 256, unitsPerSecond);
    if (carryFraction) {
        PushCodeGenState(record, 4, isa::kTimedLoopMode);
        PushInstruction(tables, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(block.fraction)));
        PushInstruction(tables, record, Op::AddWF, accumulator, Dest::F);
        PushBitInstruction(tables, record, Op::BTFSC, BuiltinRegistersOf(tables).status, kCarryBit);
        const uint16_t next = tables.labels.NewLabel();
        PushLoopJump(tables, record, next);
        PushLabelHere(record, next);
        rest = block.whole - kBlockFractionCycles;
    }
    EmitDelayCycles(tables, record, rest > kHighByteLoopCycles ? rest - kHighByteLoopCycles : 0);
    PushCodeGenState(record, 4, 1);
    PushInstruction(tables, record, Op::DecF, high, Dest::F);
    PushLoopJump(tables, record, top);
    PushLabelHere(record, done);
    PushCodeGenState(record, 4, 0);
    if (carryFraction) FreeScratch(record, tables.types, accumulatorSlot, type_code::Byte);
}

// The units of the two-byte sequence's own cycles. None where a unit is too long for them to matter:
// the plain sequence serves.
int32_t twoByteOwnUnits(const BuiltinTables& tables, uint64_t unitsPerSecond) {
    double fixedCycles = BuiltinSequencesOf(tables).delayCountCycles().fixed;
    const double unitCycles =
        static_cast<double>(DelayClockHz(tables)) / static_cast<double>(kCyclesPerSecondOfClock * unitsPerSecond);
    // A routine that takes a fixed overhead off its count runs over by what its own cycles exceed
    // that figure: the sequence takes that off too.
    if (BuiltinRegistersOf(tables).delayCallOverhead != 0) {
        const DelaySettings& settings = tables.builtins().delays();
        const DelayRoutineShape& routine = unitsPerSecond == kMillisecondsPerSecond ? settings.ms : settings.us;
        const double over = static_cast<double>(routineCallCycles(routine, kMaxByte)) - kMaxByte * unitCycles;
        fixedCycles += std::max(0.0, over);
    }
    return static_cast<int32_t>(std::min<double>(255, std::nearbyint(fixedCycles / unitCycles)));
}

void callWithCountInW(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine, int32_t mode);

// A call of a delay routine with a one-byte count: in W for a routine that takes it there, else as
// its argument.
void callDelayRoutine(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine, const OPERAND_RECORD& count) {
    const DelaySettings& settings = tables.builtins().delays();
    const bool inW = (routine == settings.ms.number && settings.ms.countInW) ||
                     (routine == settings.us.number && settings.us.countInW);
    if (!inW) {
        CallLibraryRoutine(tables, record, routine, count, NewNoneOperand(), NewNoneOperand());
        return;
    }
    if (!BuiltinRegistersOf(tables).delayCallThroughVector)
        tables.part.UseLargeScratch();  // the routine keeps the count in S3
    PushAssign(record, NewWOperand(), count);
    callWithCountInW(tables, record, routine, 0);
}

// A two-byte count lands within one pass of the routine's loop: the count (copied to H:L) first loses
// the units of this sequence's own cycles (a count below them returns at once); a low byte below 128
// with a high byte left borrows half a block (L += 128, H -= 1, then 128 units inline), so that the
// routine never gets a count below its own cost while blocks remain. Every path from the copies to
// the CALL takes the same cycles.
void callWithTwoByteCount(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine,
                          const OPERAND_RECORD& count, uint64_t unitsPerSecond) {
    const BuiltinSequences& sequences = BuiltinSequencesOf(tables);
    const DelayCountCycles tests = sequences.delayCountCycles();
    const int32_t ownUnits = twoByteOwnUnits(tables, unitsPerSecond);
    const uint8_t highSlot = ReserveScratchByte(tables, record);
    const uint8_t lowSlot = ReserveScratchByte(tables, record);
    const OPERAND_RECORD high = NewScratchOperand(highSlot);
    const OPERAND_RECORD low = NewScratchOperand(lowSlot);
    CodeLabels& labels = tables.labels;
    const DelayCountLabels to = {labels.NewLabel(), labels.NewLabel(), labels.NewLabel(), labels.NewLabel()};
    PushAssign(record, high, ByteOf(count, 1));
    PushAssign(record, low, ByteOf(count, 0));
    PushCodeGenState(record, 4, 1);
    sequences.PushDelayCountTests(tables, record, high, low, ownUnits, to);
    PushLabelHere(record, to.borrow);
    PushBitInstruction(tables, record, Op::BSF, low, 7);
    PushInstruction(tables, record, Op::DecF, high, Dest::F);
    const uint64_t half = cyclesOf(tables, 128, unitsPerSecond);
    PushCodeGenState(record, 4, 0);
    EmitDelayCycles(tables, record, half + tests.toCall - tests.toBorrow - 2);
    PushCodeGenState(record, 4, 1);
    PushLabelHere(record, to.call);
    PushCodeGenState(record, 4, 0);
    callDelayRoutine(tables, record, routine, low);
    waitHighByteBlocks(tables, record, high, unitsPerSecond, to.done);
    FreeScratch(record, tables.types, lowSlot, type_code::Byte);
    FreeScratch(record, tables.types, highSlot, type_code::Byte);
}

// A variable count calls the routine with its low byte; a two-byte count then waits 256 units for
// each unit of its high byte, inline: MOVF d,F; BTFSC STATUS.Z; BRA done; the rest of the 256 units;
// DECF d,F; BRA top.
void callWithVariableCount(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine,
                           const OPERAND_RECORD& count, uint64_t unitsPerSecond) {
    const uint32_t size = tables.types.TypeByteSize(count.type);
    if (size > 2) throw Ecerror(code::MustBeConstantOrSimpleVariable, "a delay count of more than 16 bits");
    if (size < 2) {
        callDelayRoutine(tables, record, routine, count);
        return;
    }
    if (twoByteOwnUnits(tables, unitsPerSecond) > 0) {
        callWithTwoByteCount(tables, record, routine, count, unitsPerSecond);
        return;
    }
    const uint8_t slot = ReserveScratchByte(tables, record);
    const OPERAND_RECORD high = NewScratchOperand(slot);
    PushAssign(record, high, ByteOf(count, 1));
    callDelayRoutine(tables, record, routine, ByteOf(count, 0));
    waitHighByteBlocks(tables, record, high, unitsPerSecond, tables.labels.NewLabel());
    FreeScratch(record, tables.types, slot, type_code::Byte);
}

// The words of the instructions the record holds above item `from` (a call counts callWords).
uint64_t wordsAbove(const EXPR_RECORD& record, uint16_t from, uint64_t callWords) {
    uint64_t words = 0;
    for (uint16_t k = static_cast<uint16_t>(from + 1); k <= record.top; ++k) {
        const uint8_t kind = record.item(k).kind;
        words += kind == pr_kind::MachCode ? 1 : kind == pr_kind::Function ? callWords : 0;
    }
    return words;
}

// A call of a delay routine that takes its count in W. On a core whose delay calls run through call
// vectors it takes the form that costs the same wherever caller and routine lie; the mode word is
// then set back to `mode`.
void callWithCountInW(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t routine, int32_t mode) {
    const bool fixedCost = BuiltinRegistersOf(tables).delayCallThroughVector;
    if (fixedCost) PushCodeGenState(record, 4, isa::kFixedCostCallMode);
    CallLibraryRoutine(tables, record, routine, NewNoneOperand(), NewNoneOperand(), NewNoneOperand());
    if (fixedCost) PushCodeGenState(record, 4, mode);
}

// The cycles of the bank selection a constant delay through the routines starts with: MOVLB 0, or on
// a core whose delay calls run through call vectors the selection from an unknown bank (FSR bits 5
// and 6, and bit 7 on parts with eight banks; none and bit 5 alone on parts of one and two banks).
uint64_t bankZeroCycles(const BuiltinTables& tables) {
    if (!BuiltinRegistersOf(tables).delayCallThroughVector) return 1;
    // FSR has no bank bits on a part of one bank, bit 5 alone on a part of two.
    const uint8_t banks = tables.part.GeneralRamBanks(32);
    if (banks <= 2) return banks - 1;
    const std::vector<uint8_t>& ram = tables.part.InitialRamMap();
    constexpr size_t kBank4 = 0x80, kBanksEnd = 0x100;
    for (size_t a = kBank4; a < kBanksEnd && a < ram.size(); ++a)
        if (ram[a] != 255) return 3;
    return 2;
}

// A constant delay of `cycles` through the routines of the #use delay in force, each taking its
// count in W: MOVLB 0 first, or the core's fixed-cost selection of bank 0, or none where the calls
// keep any bank (so the CALLs need no bank selection of their own, whatever bank the code before
// left), then for the millisecond and then the microsecond routine the calls that fit (q calls of
// count f in a loop on S4: MOVLW q; MOVWF S4; top: MOVLW f; CALL; DECFSZ S4,F; BRA top, or one
// call: MOVLW N; CALL), the rest inline. The routine's cycles for a count are known exactly
// (routineCallCycles), so the whole takes exactly `cycles`.
class RoutineDelayWriter {
public:
    RoutineDelayWriter(const BuiltinTables& tables, EXPR_RECORD& record)
        : tables_(tables), record_(record), restartWdt_(tables.builtins().delays().restartWdt) {}

    // MOVLB 0 (or the core's own fixed-cost form, or nothing where its delays and their routines run
    // in any bank), known to the bank tracking: the code after it costs the same whatever bank was in
    // force. Its cycles.
    static uint64_t selectBankZero(const BuiltinTables& tables, EXPR_RECORD& record) {
        PushCodeGenState(record, 4, 1);
        uint64_t cycles = kBankSelectCycles;
        if (BuiltinRegistersOf(tables).delayCallThroughVector) {
            // FSR's bank bits, all of them cleared as from an unknown bank.
            PushCodeGenState(record, 5, kBankNotKnown);
            PushCodeGenState(record, 1, 0);
            cycles = bankZeroCycles(tables);
        } else if (BuiltinSequencesOf(tables).selectsBankDirectly()) {
            BuiltinSequencesOf(tables).PushBankZeroSelect(tables, record);
        } else {
            const TargetSequences* sequences = tables.target.sequences();
            cycles = sequences != nullptr ? sequences->PushFixedBankZeroSelect(tables, record) : 0;
        }
        PushCodeGenState(record, 4, 0);
        return cycles;
    }

    // The delay with the inline loops alone, after the same bank selection. Where the bank bits are
    // FSR's, the loops enter their labels with the bank in force and need no selection.
    void inlineDelay(uint64_t cycles) {
        if (BuiltinRegistersOf(tables_).delayCallThroughVector) {
            EmitDelayCycles(tables_, record_, cycles);
            return;
        }
        const uint64_t select = selectBankZero(tables_, record_);
        EmitDelayCycles(tables_, record_, cycles - select);
    }

    void delay(uint64_t cycles) {
        const DelaySettings& settings = tables_.builtins().delays();
        const uint64_t select = selectBankZero(tables_, record_);
        // Without a bank selection the calls keep the bank in force (the routines reach only RAM
        // that every bank shares): so does the label of a loop of calls.
        PushCodeGenState(record_, 4, select != 0 ? 1 : isa::kTimedLoopMode);
        uint64_t rest = cycles - select;
        for (const DelayRoutineShape* routine : {&settings.ms, &settings.us}) {
            for (int piece = 0; piece < kPiecesPerRoutine && rest > inlineLimit(); ++piece) {
                const uint64_t taken = callsWithin(*routine, rest);
                if (taken == 0) break;
                rest -= taken;
            }
        }
        PushCodeGenState(record_, 4, 0);
        EmitDelayCycles(tables_, record_, rest);
    }

    // What a routine path needs at least: more than the longest single inline loop.
    uint64_t inlineLimit() const { return longestDelay(1, restartWdt_); }

    // The routines keep their count in S3 and a loop of calls counts on S4: the large scratch area,
    // asked for once the calls are kept.
    void keepCalls() const {
        if (called_) tables_.part.UseLargeScratch();
    }

private:
    static constexpr uint64_t kBankSelectCycles = 1;
    static constexpr uint64_t kLoopLoadCycles = 2;  // MOVLW q; MOVWF S4
    static constexpr int kPiecesPerRoutine = 3;

    // q calls of count f in a loop: the load, q passes of a call, DECFSZ and BRA, the last DECFSZ
    // skipping.
    static uint64_t loopCycles(const DelayRoutineShape& routine, uint64_t q, uint64_t f) {
        return kLoopLoadCycles + q * (routineCallCycles(routine, f) + kOuterPass) - 1;
    }

    // Appends the calls of the routine that come nearest to `budget` without passing it; their cycles.
    uint64_t callsWithin(const DelayRoutineShape& routine, uint64_t budget) {
        if (routine.number == 0 || !routine.countInW) return 0;
        const uint64_t longestCall = routineCallCycles(routine, kMaxByte);
        // The loop's counter S4 lies in the large scratch area, which a core whose delay calls run
        // through vectors uses only where something else (such as a longer inline delay) needs it.
        const bool loopCounter = !BuiltinRegistersOf(tables_).delayCallThroughVector || tables_.part.LargeScratchUsed();
        if (loopCounter && budget > longestCall + kOuterPass + kLoopLoadCycles) {
            uint64_t bestQ = 0, bestF = 0, bestCycles = 0;
            for (uint64_t f = kMaxByte; f >= 1; --f) {
                const uint64_t pass = routineCallCycles(routine, f) + kOuterPass;
                const uint64_t q = std::min<uint64_t>(kMaxByte, (budget + 1 - kLoopLoadCycles) / pass);
                if (q < 2) continue;
                const uint64_t cycles = loopCycles(routine, q, f);
                if (cycles <= budget && cycles > bestCycles) {
                    bestQ = q;
                    bestF = f;
                    bestCycles = cycles;
                }
            }
            if (bestCycles > longestCall) {
                callLoop(routine, bestQ, bestF);
                return bestCycles;
            }
        }
        for (uint64_t n = kMaxByte; n >= 1; --n) {
            const uint64_t cycles = routineCallCycles(routine, n);
            if (cycles <= budget) {
                call(routine, n);
                return cycles;
            }
        }
        return 0;
    }

    void call(const DelayRoutineShape& routine, uint64_t count) {
        called_ = true;
        PushInstruction(tables_, record_, Op::MovLW, NewConstOperand(static_cast<int32_t>(count)));
        callWithCountInW(tables_, record_, routine.number, 1);
    }

    void callLoop(const DelayRoutineShape& routine, uint64_t passes, uint64_t count) {
        PushInstruction(tables_, record_, Op::MovLW, NewConstOperand(static_cast<int32_t>(passes)));
        PushInstruction(tables_, record_, Op::MovWF, reg(kCallLoopCounter));
        const uint16_t top = tables_.labels.NewLabel();
        PushLabelHere(record_, top);
        call(routine, count);
        PushInstruction(tables_, record_, Op::DecFSZ, reg(kCallLoopCounter), Dest::F);
        PushLoopJump(tables_, record_, top);
    }

    const BuiltinTables& tables_;
    EXPR_RECORD& record_;
    bool restartWdt_;
    bool called_ = false;
};

// A delay of `cycles` made of inline loops alone, exact whatever bank the code before left: on a core
// whose loop counters lie in one bank only (a 14-bit part without RAM that every bank shares) a delay
// long enough for a loop selects that bank first at a fixed cost, which it counts, so that no bank
// selection in front of the counter's load adds a cycle.
void emitInlineDelayInAnyBank(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t cycles) {
    const TargetSequences* sequences = tables.target.sequences();
    if (cycles >= kFewestLoopCycles && sequences != nullptr && !BuiltinSequencesOf(tables).selectsBankDirectly() &&
        !BuiltinRegistersOf(tables).delayCallThroughVector) {
        const uint16_t start = record.top;
        PushCodeGenState(record, 4, 1);
        const uint64_t select = sequences->PushFixedBankZeroSelect(tables, record);
        if (select == 0) {
            record.top = start;
        } else {
            PushCodeGenState(record, 4, 0);
            cycles -= select;
        }
    }
    EmitDelayCycles(tables, record, cycles);
}

// A constant delay of `cycles`. Beyond one inline loop, on a core whose routines take the count in
// W: through the routines where the calls make less code than the inline loops, else inline; either
// way after a MOVLB 0 (or the core's fixed-cost selection of bank 0, if any), so that no bank
// selection for the calls or for the loops' labels (bank 0 below optimization level 8) adds a cycle
// whatever bank the code before left. Where the calls run through call vectors or the fixed-cost call
// form, the routines' own words decide too: the whole program's calls are weighed against them.
void emitConstantDelay(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t cycles) {
    const DelaySettings& settings = tables.builtins().delays();
    RoutineDelayWriter writer(tables, record);
    if (!settings.ms.countInW || cycles <= writer.inlineLimit() || cycles > MaxInlineDelayCycles(settings.restartWdt)) {
        emitInlineDelayInAnyBank(tables, record, cycles);
        return;
    }
    const bool vectorCall = BuiltinRegistersOf(tables).delayCallThroughVector;
    const uint16_t start = record.top;
    writer.inlineDelay(cycles);
    const uint64_t inlineWords = wordsAbove(record, start, settings.ms.callWords);
    record.top = start;
    writer.delay(cycles);
    // The bank selection a code-generation state item makes is words too where FSR's bits are set.
    const uint64_t routineWords =
        wordsAbove(record, start, settings.ms.callWords) + (vectorCall ? bankZeroCycles(tables) : 0);
    const bool callsSmaller = routineWords < inlineWords;
    const bool wholeProgramChoice = vectorCall || settings.ms.fixedCostCall;
    if (callsSmaller && !wholeProgramChoice) {
        writer.keepCalls();
        return;
    }
    record.top = start;
    if (!callsSmaller) {
        writer.inlineDelay(cycles);
        return;
    }
    // A return stack of a few levels may have none left where the delay runs, and the routines (and
    // their call vectors) are words of their own where nothing else calls them: both ways stay, and
    // the call tree keeps the one that fits and saves words. The opening item carries the words the
    // calls save, the words of a call vector, and whether the calls need the large scratch area (the
    // fixed-cost form's routines keep their count in S3, a loop of calls counts on S4).
    PushCodeGenState(record, pr_kind::DelayChoiceSelector, pr_kind::DelayChoiceCalls);
    record.topItem().a = NewConstOperand(static_cast<int32_t>(inlineWords - routineWords));
    record.topItem().a.offset = static_cast<int16_t>(vectorCall ? settings.ms.callWords : 0);
    record.topItem().a.bit = vectorCall ? 0 : 1;
    writer.delay(cycles);
    PushCodeGenState(record, pr_kind::DelayChoiceSelector, pr_kind::DelayChoiceInline);
    writer.inlineDelay(cycles);
    PushCodeGenState(record, pr_kind::DelayChoiceSelector, pr_kind::DelayChoiceEnd);
}

void delayInUnits(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& count,
                  uint64_t unitsPerSecond, uint16_t routine) {
    if (count.kind == operand_kind::Const)
        emitConstantDelay(tables, record, cyclesOf(tables, count.value, unitsPerSecond));
    else if (isVariableOrTemporary(count))
        callWithVariableCount(tables, record, routine, count, unitsPerSecond);
    else
        throw Ecerror(code::MustBeConstantOrSimpleVariable);
    PushNoValue(record);
}

}  // namespace

// DELAY_CYCLES(n): n a constant from 0 to 765.
void DelayCyclesHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                        uint16_t) {
    const OPERAND_RECORD& n = arguments[0];
    if (isVariableOrTemporary(n)) throw Ecerror(code::NumericExpressionExpected);
    if (n.kind != operand_kind::Const || n.value < 0 || n.value > kLongestDelayCycles)
        throw Ecerror(code::MustBeConstantOrSimpleVariable);
    emitInlineDelayInAnyBank(tables, record, static_cast<uint64_t>(n.value));
    PushNoValue(record);
}

void DelayMsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    delayInUnits(tables, record, arguments[0], kMillisecondsPerSecond, tables.builtins().delays().msRoutine);
}

void DelayUsHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                    uint16_t) {
    delayInUnits(tables, record, arguments[0], kMicrosecondsPerSecond, tables.builtins().delays().usRoutine);
}

uint64_t MaxInlineDelayCycles(bool restartWdt) { return longestDelay(kLoopLevels, restartWdt); }

uint64_t LongestDelayOnCounters(unsigned counters, bool restartWdt) {
    return longestDelay(std::min(counters, kLoopLevels), restartWdt);
}

uint32_t DelayClockHz(const BuiltinTables& tables) { return tables.builtins().delays().clock; }

void EmitDelayCycles(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t cycles) {
    const bool restartWdt = tables.builtins().delays().restartWdt;
    if (cycles > MaxInlineDelayCycles(restartWdt))
        throw Ecerror(code::ConstantOutOfRange,
                      std::to_string(cycles) + " cycles is not 0.." + std::to_string(MaxInlineDelayCycles(restartWdt)));
    if (cycles == 0) return;
    // Under the mode word no peephole rule or size optimization touches the timed instructions. The
    // loops count on access-bank bytes, so their labels keep whatever bank the code before left: no
    // bank selection in front of a label (bank 0 below optimization level 8) adds a cycle.
    PushCodeGenState(record, 4, isa::kTimedLoopMode);
    DelayWriter(tables, record).delay(cycles, kLoopLevels);
    PushCodeGenState(record, 4, 0);
}

uint64_t DelayCyclesOfMicroseconds(const BuiltinTables& tables, uint64_t microseconds, std::string_view user) {
    const uint64_t clock = DelayClockHz(tables);
    if (clock == 0) throw Ecerror(code::InvalidBuiltinParameters, std::string(user) + " needs a #USE DELAY before it");
    constexpr uint64_t kClocksPerMicrosecondCycle = 4'000'000;
    return (microseconds * clock + kClocksPerMicrosecondCycle - 1) / kClocksPerMicrosecondCycle;
}

void EmitDelayMicroseconds(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t microseconds,
                           std::string_view user) {
    EmitDelayCycles(tables, record, DelayCyclesOfMicroseconds(tables, microseconds, user));
}

}  // namespace zul::compiler
