// The cooperative real-time kernel (see RtosKernel.h).
#include "RtosKernel.h"

#include "BuiltinLibrary.h"
#include "BuiltinSequences.h"
#include "BuiltinSupport.h"
#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "DirectiveArguments.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "PartModelRules.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetSequences.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <algorithm>
#include <bit>
#include <iomanip>
#include <numeric>
#include <optional>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

constexpr uint32_t kUnitsPerMicrosecond = 10;
constexpr uint32_t kUnitsPerMillisecond = 10000;
constexpr uint32_t kUnitsPerSecond = 10000000;
constexpr uint32_t kDefaultMinorCycle = 10 * kUnitsPerMillisecond;
constexpr uint64_t kInstructionUnitsTimesHz = 40000000;  // 4 clocks per instruction, 10^7 units per second
constexpr uint32_t kHighestClock = 40000000;
constexpr uint32_t kLeastCyclesPerMinor = 255;  // the prescale spreads a minor cycle over 255 counts or more
constexpr size_t kMostTasks = 255;
constexpr uint32_t kMostCycles = 255;
constexpr uint32_t kWordsWithoutUpperByte = 32768;
constexpr uint8_t kSkipBit = 0;
constexpr uint8_t kNoTimer0Prescale = 8;
// Below this prescale a wait pass may outlast a timer count: the wait's lateness is padded out to this
// many instruction cycles (more than a pass and the reading of the timer after it on every core).
constexpr uint32_t kCyclesOfPaddedWait = 32;

// Record bytes.
constexpr int16_t kFlags = 0;
constexpr int16_t kCountdown = 1;
constexpr int16_t kPeriod = 3;
constexpr int16_t kResume = 5;
constexpr uint16_t kRecordBytes = 7;

// Error 131's code and text come from the error table.
constexpr uint8_t kRtosCallOutsideTask = 131;

[[noreturn]] void outOfRange(const std::string& text) { throw Ecerror(code::UseValueOutOfRange, text); }

std::string inQuotes(const std::string& word) { return "\"" + word + "\""; }

// Reads the WORD=value options of a directive's text in order: `option(word, rest)` reads the value
// of a word it knows from the rest of the text and answers true. A word it does not know, or one
// without "=", is out of range.
template <typename Option>
void scanOptions(std::string rest, Option option) {
    while (!rest.empty()) {
        std::string word;
        const std::optional<char> delimiter = ScanWordUntil(rest, "=,)", word);
        if (word.empty() && delimiter && *delimiter != '=') continue;
        if (delimiter != '=' || !option(word, rest)) outOfRange(inQuotes(word));
    }
}

uint32_t periodOf(const RtosTask& task, uint32_t minorCycle) { return task.rate / minorCycle; }

// The built-in registered under `name`, run on the arguments, its value item dropped.
void runRegisteredBuiltin(const BuiltinTables& tables, EXPR_RECORD& record, const std::string& name,
                          std::span<const OPERAND_RECORD> arguments) {
    const uint16_t id = tables.userNames.FindUserId(false, name);
    for (const BuiltinEntry& entry : tables.builtins().entries()) {
        if (entry.name != id || id == 0 || entry.handler == nullptr) continue;
        entry.handler(tables, record, arguments, entry.extra);
        RemoveItem(record, record.top);
        return;
    }
    outOfRange(zul::UpperCaseAscii(name) + " needed by RTOS is not on this part");
}

void runRegisteredBuiltin(const BuiltinTables& tables, EXPR_RECORD& record, const std::string& name, int32_t value) {
    const OPERAND_RECORD argument = NewConstOperand(value);
    runRegisteredBuiltin(tables, record, name, std::span<const OPERAND_RECORD>(&argument, 1));
}

void pushGoto(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) {
    PushJumpToLabel(record, InstructionCode(tables, Op::GotoLabel), label);
}

// A jump from a task body back to the dispatcher, which may lie in another code page.
void pushGotoDispatcher(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label) {
    const TargetSequences* sequences = tables.target.sequences();
    if (sequences == nullptr || !sequences->PushJumpToAnyPage(tables, record, label)) pushGoto(tables, record, label);
}

// The kernel built-ins' handlers.
void rtosRunHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    tables.builtins().rtos().CompileRun(record);
}

void rtosYieldHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    tables.builtins().rtos().CompileYield(record);
}

void rtosTerminateHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t) {
    tables.builtins().rtos().CompileTerminate(record);
}

void rtosEnableHandler(const BuiltinTables& tables, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                       uint16_t enable) {
    if (arguments.empty()) throw Ecerror(code::InvalidBuiltinParameters);
    tables.builtins().rtos().CompileEnable(record, arguments[0], enable != 0);
}

}  // namespace

// --- the schedule -----------------------------------------------------------------------------------

std::string FormatRtosTime(uint32_t units) {
    if (units < kUnitsPerMillisecond) return std::to_string(units / kUnitsPerMicrosecond) + " us";
    if (units < kUnitsPerSecond) return std::to_string(units / kUnitsPerMillisecond) + " ms";
    return std::to_string(units / kUnitsPerSecond) + " s";
}

uint32_t ComputeRtosMinorCycle(const std::vector<RtosTask>& tasks) {
    uint32_t minor = 0;
    for (const RtosTask& task : tasks)
        if (task.rateGiven) minor = std::gcd(minor, task.rate);
    if (minor == 0) {
        uint32_t longestMax = 0;
        bool anyMax = false;
        for (const RtosTask& task : tasks)
            if (task.maxGiven) {
                anyMax = true;
                longestMax = std::max(longestMax, task.max);
            }
        return anyMax ? std::max<uint32_t>(longestMax, 1) : kDefaultMinorCycle;
    }
    if (minor > kUnitsPerSecond) minor = std::gcd(minor, kUnitsPerSecond);
    for (const RtosTask& task : tasks)
        if (task.rateGiven && task.rate / minor > kMostCycles)
            outOfRange("Rate not valid: " + std::to_string(task.rate / 10));
    return minor;
}

bool TaskRunsInCycle(const RtosTask& task, uint32_t minorCycle, uint8_t cycles, uint32_t s) {
    const uint32_t period = periodOf(task, minorCycle);
    return s < cycles && s >= task.startCycle && period != 0 && (s - task.startCycle) % period == 0;
}

uint8_t ComputeRtosSchedule(std::vector<RtosTask>& tasks, uint32_t minorCycle) {
    uint32_t longest = 0;
    size_t withoutRate = 0, withoutMax = 0;
    for (const RtosTask& task : tasks) {
        if (task.rateGiven) longest = std::max(longest, task.rate);
        withoutRate += task.rateGiven ? 0 : 1;
        withoutMax += task.maxGiven ? 0 : 1;
    }
    // Tasks without a rate share the longest period; without any rate every task runs every cycle.
    if (withoutRate > 0) {
        const uint32_t share = longest == 0 ? 1 : static_cast<uint32_t>((longest / minorCycle) / withoutRate);
        if (share == 0) outOfRange("Tasks without RATE outnumber the minor cycles");
        for (RtosTask& task : tasks)
            if (!task.rateGiven) task.rate = minorCycle * share;
    }
    if (withoutMax > 0)
        for (RtosTask& task : tasks)
            if (!task.maxGiven) task.max = static_cast<uint32_t>(minorCycle / withoutMax);

    // The schedule repeats after every period has come round a whole number of times.
    uint64_t cycles = 1;
    for (const RtosTask& task : tasks) {
        const uint32_t period = periodOf(task, minorCycle);
        if (period == 0 || period > kMostCycles) outOfRange("Rate not valid: " + std::to_string(task.rate / 10));
        cycles = std::lcm(cycles, uint64_t{period});
        if (cycles > kMostCycles) outOfRange("Schedule needs more than 255 minor cycles");
        if (task.firstCycleGiven && task.firstCycle >= period)
            outOfRange("FIRST_CYCLE must be below the task's period");
    }

    // Shorter periods are placed first, each task in the least loaded of its first period's cycles.
    std::vector<bool> placed(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        placed[i] = tasks[i].firstCycleGiven;
        tasks[i].startCycle = tasks[i].firstCycleGiven ? tasks[i].firstCycle : 0;
    }
    for (;;) {
        uint32_t smallest = 0;
        for (size_t i = 0; i < tasks.size(); ++i)
            if (!placed[i] && (smallest == 0 || tasks[i].rate < smallest)) smallest = tasks[i].rate;
        if (smallest == 0) break;
        for (size_t i = 0; i < tasks.size(); ++i) {
            if (placed[i] || tasks[i].rate != smallest) continue;
            const uint32_t period = periodOf(tasks[i], minorCycle);
            uint32_t best = 0;
            uint64_t bestLoad = UINT64_MAX;
            for (uint32_t s = 0; s < period; ++s) {
                uint64_t load = 0;
                for (size_t j = 0; j < tasks.size(); ++j)
                    if (placed[j] && TaskRunsInCycle(tasks[j], minorCycle, static_cast<uint8_t>(cycles), s))
                        load += tasks[j].max;
                if (load < bestLoad) {
                    bestLoad = load;
                    best = s;
                }
            }
            tasks[i].startCycle = static_cast<uint8_t>(best);
            placed[i] = true;
        }
    }
    return static_cast<uint8_t>(cycles);
}

RtosTimerSetup ChooseRtosTimer(uint8_t timer, uint32_t clockHz, uint32_t minorCycle, uint8_t timerBits) {
    if (clockHz == 0) outOfRange("RTOS needs the clock of a #USE DELAY");
    if (clockHz > kHighestClock) outOfRange("RTOS clock above 40 MHz");
    // Instruction cycles in one minor cycle, to the nearest.
    const uint64_t cycles = (uint64_t{minorCycle} * clockHz + kInstructionUnitsTimesHz / 2) / kInstructionUnitsTimesHz;
    const uint64_t wanted = cycles / kLeastCyclesPerMinor;
    if (wanted == 0) outOfRange("Minor cycle too short for this timer");
    const uint32_t largest = timer == 0 ? 256 : 8;
    const uint32_t countLimit = (1u << (timerBits - 1)) - 1;
    auto countAt = [&](uint32_t prescale) {
        return static_cast<uint32_t>(std::min<uint64_t>((cycles + prescale / 2) / prescale, UINT32_MAX));
    };
    uint32_t prescale = 1;
    while (prescale < largest && (prescale * 2 <= wanted || countAt(prescale) > countLimit)) prescale *= 2;
    RtosTimerSetup setup;
    setup.prescale = prescale;
    setup.count = countAt(prescale);
    if (setup.count > countLimit) outOfRange("Minor cycle too long for this timer");
    const auto log2 = static_cast<uint8_t>(std::countr_zero(prescale));
    if (timer == 0)
        setup.selection = prescale == 1 ? kNoTimer0Prescale : static_cast<uint8_t>(log2 - 1);
    else
        setup.selection = static_cast<uint8_t>(log2 << 4);
    return setup;
}

// --- the directives ---------------------------------------------------------------------------------

void RtosKernel::Reset() {
    inUse_ = false;
    timer_ = 1;
    minorCycle_ = kDefaultMinorCycle;
    minorCycleGiven_ = false;
    tasks_.clear();
    earlyRecords_.clear();
    cycles_ = 0;
    scheduled_ = false;
    nextTaskLabel_ = 0;
    terminateLabel_ = 0;
    currentTaskVariable_ = 0;
    inTask_ = 0;
    attachedTask_ = 0;
}

// rtos ( [TIMER=n] [,MINOR_CYCLE=time] )
void RtosKernel::ParseUseRtos(const std::string& text) {
    if (text.empty()) {
        Reset();
        return;
    }
    const TargetConstants& core = tables_.target.constants();
    if (!core.kernelSequences)
        throw Ecerror(code::InternalError,
                      std::string("#USE RTOS for ") + core.coreName + " is not available in this compiler build");
    if (inUse_) outOfRange(inQuotes("Only one USE RTOS allowed"));
    Reset();
    inUse_ = true;
    if (core.kernelTimer0Only) timer_ = 0;
    scanOptions(text, [&](const std::string& word, std::string& rest) {
        if (word == "TIMER") {
            const uint32_t timer = ParseNumberArg(rest, ",)");
            if (core.kernelTimer0Only && timer != 0) outOfRange("TIMER must be 0: timer 0 is this part's only timer");
            if (timer > 1) outOfRange("TIMER must be 0 or 1");
            timer_ = static_cast<uint8_t>(timer);
        } else if (word == "MINOR_CYCLE") {
            minorCycle_ = ParseTimeArg(rest);
            if (minorCycle_ == 0) outOfRange("MINOR_CYCLE must be above 0");
            minorCycleGiven_ = true;
        } else {
            return false;
        }
        return true;
    });

    nextTaskLabel_ = tables_.labels.NewLabel();
    terminateLabel_ = tables_.labels.NewLabel();
    currentTaskVariable_ = tables_.identifiers.DeclareGeneratedByteArray("@CURRENT_TASK", 1);
    BuiltinLibrary& library = tables_.builtins();
    library.AddBuiltin(rtosRunHandler, "RTOS_RUN", 0, "");
    library.AddBuiltin(rtosYieldHandler, "RTOS_YIELD", 0, "");
    library.AddBuiltinEx(rtosEnableHandler, "RTOS_ENABLE", 1, 1, "F");
    library.AddBuiltinEx(rtosEnableHandler, "RTOS_DISABLE", 1, 0, "F");
    library.AddBuiltin(rtosTerminateHandler, "RTOS_TERMINATE", 0, "");
    // What these do is not settled: calling one is internal error 36 naming it.
    library.AddBuiltin(nullptr, "RTOS_WAIT", 0, "");
    library.AddBuiltin(nullptr, "RTOS_SIGNAL", 0, "");
    library.AddBuiltin(nullptr, "RTOS_MSG_SEND", 2, "");
    library.AddBuiltin(nullptr, "RTOS_MSG_READ", 0, "");
    library.AddBuiltin(nullptr, "RTOS_MSG_POLL", 0, "");
}

// task ( [RATE=time] [,MAX=time] [,FIRST_CYCLE=n] )
void RtosKernel::ParseTaskDirective(const std::string& text) {
    if (!inUse_) outOfRange(inQuotes("#USE RTOS must appear before #TASK"));
    if (tasks_.size() >= kMostTasks) outOfRange("More than 255 tasks");
    if (scheduled_) outOfRange("#TASK after RTOS_RUN");
    RtosTask task;
    scanOptions(text, [&](const std::string& word, std::string& rest) {
        if (word == "RATE") {
            task.rate = ParseTimeArg(rest);
            task.rateGiven = true;
            if (task.rate == 0) outOfRange("RATE must be above 0");
            if (minorCycleGiven_ && task.rate < minorCycle_) outOfRange("RATE less than MINOR_CYCLE");
            if (minorCycleGiven_ && task.rate % minorCycle_ != 0) outOfRange("RATE must be multiple of MINOR_CYCLE");
        } else if (word == "MAX") {
            task.max = ParseTimeArg(rest);
            task.maxGiven = true;
            if (minorCycleGiven_ && task.max > minorCycle_) outOfRange("MAX more than MINOR_CYCLE");
        } else if (word == "FIRST_CYCLE") {
            const uint32_t first = ParseNumberArg(rest, ",)");
            if (first >= kMostCycles) outOfRange("FIRST_CYCLE must be below 255");
            task.firstCycle = static_cast<uint8_t>(first);
            task.firstCycleGiven = true;
        } else {
            return false;
        }
        return true;
    });
    tasks_.push_back(task);
}

uint16_t RtosKernel::declareTaskRecord(const std::string& name) const {
    const uint16_t bytes = hasUpperAddressByte() ? kRecordBytes + 1 : kRecordBytes;
    return tables_.identifiers.DeclareGeneratedByteArray(name, bytes);
}

// The first body that starts after a #task is that task's function (main never is); the #task may
// have been read ahead of the end of the body before it. The task's record is declared here, or is
// the one an RTOS_ENABLE or RTOS_DISABLE of the function compiled before made.
void RtosKernel::AttachTaskFunction(uint16_t name) {
    ProcedureStore& store = tables_.procedures;
    if (name == 0) {
        if (inTask_ > 0 && store.currentProcedure() != 0) {
            // The end of the body: the next run starts from the beginning.
            EXPR_RECORD record;
            InitExprRecord(record);
            pushTaskEnd(record, static_cast<size_t>(inTask_));
            store.StoreProcedurePr(record, static_cast<int16_t>(tables_.scanner.CurrentLineIndex()));
        }
        inTask_ = 0;
        return;
    }
    if (!tasks_.empty() && tasks_.back().function == 0 && name != tables_.userNames.MainProcId()) {
        RtosTask& task = tasks_.back();
        task.function = name;
        const auto early =
            std::find_if(earlyRecords_.begin(), earlyRecords_.end(), [&](const auto& e) { return e.first == name; });
        if (early != earlyRecords_.end()) {
            task.information = early->second;
            earlyRecords_.erase(early);
        } else {
            task.information = declareTaskRecord("@TASKINFO" + std::to_string(tasks_.size()));
        }
        attachedTask_ = tasks_.size();
        inTask_ = static_cast<int32_t>(attachedTask_);
        return;
    }
    inTask_ = 0;
}

uint16_t RtosKernel::TaskFunction(uint16_t n) const {
    return n >= 1 && n <= tasks_.size() ? tasks_[n - 1u].function : 0;
}

void RtosKernel::WriteTaskSchedule(std::ostream& out) const {
    if (!inUse_ || !scheduled_) return;
    out << "\nTask Schedule:\n";
    for (uint32_t s = 0; s < cycles_; ++s) {
        for (const RtosTask& task : tasks_)
            if (TaskRunsInCycle(task, minorCycle_, cycles_, s))
                out << "    " << std::setw(7) << FormatRtosTime(task.max) << "  "
                    << tables_.userNames.GetUserIdName(task.function) << '\n';
        out << "    Sync to next " << FormatRtosTime(minorCycle_) << '\n';
    }
}

// --- the generated code -----------------------------------------------------------------------------

bool RtosKernel::hasUpperAddressByte() const { return tables_.part.RomSize() > kWordsWithoutUpperByte; }

OPERAND_RECORD RtosKernel::recordByte(size_t task, int16_t offset) const {
    return NewVarOperand(tasks_.at(task - 1).information, offset, type_code::Byte);
}

uint16_t RtosKernel::functionLabel(size_t task) const {
    const uint16_t function = tasks_.at(task - 1).function;
    if (function == 0) throw Ecerror(code::UndefinedIdentifier, "#TASK " + std::to_string(task) + " has no function");
    IdentifierTable& ids = tables_.identifiers;
    uint8_t status = code::NoErrors;
    const uint16_t id = ids.FindFunctionOrError(function, status);
    if (status != code::NoErrors || id == 0)
        throw Ecerror(code::UndefinedIdentifier, tables_.userNames.GetUserIdName(function));
    bool isBit = false;
    return ids.GetIdAddress(id, isBit);
}

void RtosKernel::pushResumeAddress(EXPR_RECORD& record, size_t task, uint16_t label) const {
    const ItemCodes codes = ItemCodesOf(tables_.target);
    const OPERAND_RECORD target = NewLabelOperand(label);
    PushPrInsnOp(record, codes.movplw, target);
    PushInstruction(tables_, record, Op::MovWF, recordByte(task, kResume));
    PushPrInsnOp(record, codes.movphw, target);
    PushInstruction(tables_, record, Op::MovWF, recordByte(task, kResume + 1));
    if (hasUpperAddressByte() && codes.movpuw) {
        PushPrInsnOp(record, *codes.movpuw, target);
        PushInstruction(tables_, record, Op::MovWF, recordByte(task, kResume + 2));
    }
}

void RtosKernel::pushTaskEnd(EXPR_RECORD& record, size_t task) const {
    pushResumeAddress(record, task, functionLabel(task));
    pushGotoDispatcher(tables_, record, nextTaskLabel_);
}

void RtosKernel::requireInTask() const {
    if (inTask_ <= 0) throw Ecerror(kRtosCallOutsideTask);
}

void RtosKernel::CompileYield(EXPR_RECORD& record) {
    requireInTask();
    const uint16_t resume = tables_.labels.NewLabel();
    pushResumeAddress(record, static_cast<size_t>(inTask_), resume);
    pushGotoDispatcher(tables_, record, nextTaskLabel_);
    PushLabelHere(record, resume);
    PushNoValue(record);
}

void RtosKernel::CompileTerminate(EXPR_RECORD& record) {
    requireInTask();
    pushGotoDispatcher(tables_, record, terminateLabel_);
    PushNoValue(record);
}

// RTOS_ENABLE(task) and RTOS_DISABLE(task): the task by its function's name. A function whose body
// has not been read yet may still become a task before RTOS_RUN: its record is made now and handed
// to the task when the body starts; RTOS_RUN refuses a record that no task took.
void RtosKernel::CompileEnable(EXPR_RECORD& record, const OPERAND_RECORD& task, bool enable) {
    uint16_t function = 0;
    if (task.kind == ok::Funct) function = static_cast<uint16_t>(task.value);
    uint16_t information = 0;
    for (size_t i = 0; i < tasks_.size() && function != 0; ++i)
        if (tasks_[i].function == function) information = tasks_[i].information;
    if (information == 0 && function != 0 && !scheduled_ && tables_.procedures.FindProcedure(function) == 0) {
        const auto early = std::find_if(earlyRecords_.begin(), earlyRecords_.end(),
                                        [&](const auto& e) { return e.first == function; });
        if (early == earlyRecords_.end()) {
            earlyRecords_.push_back(
                {function, declareTaskRecord("@TASKINFO_" + tables_.userNames.GetUserIdName(function))});
            information = earlyRecords_.back().second;
        } else {
            information = early->second;
        }
    }
    if (information == 0) throw Ecerror(code::InvalidBuiltinParameters, "Expecting a task function");
    PushBitInstruction(tables_, record, enable ? Op::BCF : Op::BSF, NewVarOperand(information, kFlags, type_code::Byte),
                       kSkipBit);
    PushNoValue(record);
}

// The wait for the end of the minor cycle: loops while (end - timer) is not negative. Timer 0 is
// read low byte first, which latches its high byte (an 8-bit Timer0 compares its one byte). Timer 1
// is read high byte first: its high byte may be the one latched by the last pass's read, or (in
// gpsim, and without RD16) the live one, and either way a carry between the two reads makes the
// value too small, so the wait takes one more pass and never ends early. The core's compare of the
// high bytes may keep their difference in S1.
void RtosKernel::pushWait(EXPR_RECORD& record, const RtosTimerSetup& setup, uint16_t end) {
    const OPERAND_RECORD endLow = NewVarOperand(end, 0, type_code::Byte);
    const OPERAND_RECORD endHigh = NewVarOperand(end, 1, type_code::Byte);
    const OPERAND_RECORD timerHigh = NewRegOperand(pseudo_register::ScratchByte3);
    const OPERAND_RECORD difference = NewRegOperand(pseudo_register::ScratchByte0);
    const bool narrow = timer_ == 0 && timerBits() == 8;
    const uint16_t wait = tables_.labels.NewLabel();
    PushLabelHere(record, wait);
    if (timer_ == 0) {
        runRegisteredBuiltin(tables_, record, "get_timer0", {});
        PushCodeGenState(record, 4, 1);
    } else {
        PushCodeGenState(record, 4, 1);
        tables_.part.UseLargeScratch();
        const uint16_t timerLow = tables_.part.Timer1LowAddress();
        PushAssign(record, timerHigh, NewRegOperand(static_cast<uint16_t>(timerLow + 1)));
        PushAssign(record, NewWOperand(), NewRegOperand(timerLow));
    }
    PushInstruction(tables_, record, Op::SubWF, endLow, Dest::W);  // W := end low - timer low
    if (!narrow) {
        BuiltinSequencesOf(tables_).PushSkipIfDifferenceNegative(tables_, record, timerHigh, endHigh, difference);
    } else {
        PushInstruction(tables_, record, Op::MovWF, difference);
        PushBitInstruction(tables_, record, Op::BTFSS, difference, 7);
    }
    pushGoto(tables_, record, wait);
    pushLatenessPadding(record, setup, end);
    PushCodeGenState(record, 4, 0);
    const OPERAND_RECORD endWord = NewVarOperand(end, 0, type_code::Word);
    PushOp3(record, pr_kind::Add, endWord, endWord, NewConstOperand16(static_cast<int32_t>(setup.count)));
}

// A wait pass takes more instruction cycles than a timer count at small prescales, so the wait ends
// up to a pass after the count it waited for. The timer's low byte, read again at a fixed place,
// tells how many counts t have gone by since: the code then waits (2^m - 1 - t) counts more (2^m
// counts being kCyclesOfPaddedWait instruction cycles), through one block for each of the m low bits
// of (end - timer) = 255 - t, which waits 2^k counts when bit k is set. The head of the next minor
// cycle thus lies a fixed time after the count, less than one count late.
void RtosKernel::pushLatenessPadding(EXPR_RECORD& record, const RtosTimerSetup& setup, uint16_t end) {
    if (setup.prescale >= kCyclesOfPaddedWait) return;
    const OPERAND_RECORD late = NewRegOperand(pseudo_register::ScratchByte0);
    if (timer_ == 0)
        runRegisteredBuiltin(tables_, record, "get_timer0", {});
    else
        PushAssign(record, NewWOperand(), NewRegOperand(tables_.part.Timer1LowAddress()));
    PushCodeGenState(record, 4, 1);
    PushInstruction(tables_, record, Op::SubWF, NewVarOperand(end, 0, type_code::Byte), Dest::W);
    PushInstruction(tables_, record, Op::MovWF, late);
    for (uint32_t k = 0; (setup.prescale << k) < kCyclesOfPaddedWait; ++k) {
        // Bit clear: BTFSS and the jump, 3 cycles. Bit set: the skip, 2 cycles, and 2^k counts + 1
        // of one-cycle instructions in a row (no loop: a core may put a bank selection at a label,
        // which costs both ways past `over` the same but each pass of a loop more). IORLW 0 keeps W
        // and, unlike NOP, is not a word of 0, which debug files may leave out in a run.
        const uint16_t over = tables_.labels.NewLabel();
        PushBitInstruction(tables_, record, Op::BTFSS, late, static_cast<uint8_t>(k));
        PushLoopJump(tables_, record, over);
        for (uint32_t n = 0; n <= (setup.prescale << k); ++n)
            PushInstruction(tables_, record, Op::IorLW, NewConstOperand(0));
        PushLabelHere(record, over);
    }
}

uint8_t RtosKernel::timerBits() const { return timer_ == 0 ? tables_.target.constants().timer0Bits : 16; }

void RtosKernel::CompileRun(EXPR_RECORD& record) {
    if (scheduled_) throw Ecerror(code::InvalidBuiltinParameters, "Only one RTOS_RUN allowed");
    if (tasks_.empty()) outOfRange("No #TASK before RTOS_RUN");
    if (!earlyRecords_.empty())
        throw Ecerror(code::InvalidBuiltinParameters,
                      "Expecting a task function: " + tables_.userNames.GetUserIdName(earlyRecords_.front().first));
    for (size_t task = 1; task <= tasks_.size(); ++task) functionLabel(task);  // every task has its function
    if (!minorCycleGiven_) minorCycle_ = ComputeRtosMinorCycle(tasks_);
    cycles_ = ComputeRtosSchedule(tasks_, minorCycle_);
    // Without a Timer1 its registers are other registers (general RAM on the 16F84A).
    if (timer_ == 1 && tables_.part.Timer1Kind() == 0) outOfRange("This part has no Timer1: use TIMER=0");
    RtosTimerSetup timer = ChooseRtosTimer(timer_, DelayClockHz(tables_), minorCycle_, timerBits());
    if (timer_ == 1) timer.selection |= BuiltinSequencesOf(tables_).kernelTimer1Control();
    // Where T1CON's clock source is TMR1CS1:0 in bits 7:6, bit 7 would take the clock from the pin:
    // both stay 0 (the instruction clock), and RD16, where the core has it, moves to bit 1.
    if (timer_ == 1 && tables_.part.Timer1Kind() == 2)
        timer.selection = static_cast<uint8_t>((timer.selection & 0x7F) |
                                               tables_.target.partModel().Timer1Rd16WithTwoClockSourceBits());
    scheduled_ = true;

    const uint16_t status = BuiltinRegistersOf(tables_).status;
    const OPERAND_RECORD current = NewVarOperand(currentTaskVariable_, 0, type_code::Byte);
    CodeLabels& labels = tables_.labels;
    const size_t count = tasks_.size();
    record.fsrItem = 0;

    // Each task is due first in its start cycle, enabled, entered at its start.
    for (size_t task = 1; task <= count; ++task) {
        const RtosTask& t = tasks_[task - 1];
        PushAssign(record, recordByte(task, kFlags), NewConstOperand(0));
        PushAssign(record, NewVarOperand(t.information, kCountdown, type_code::Word), NewConstOperand16(t.startCycle));
        PushAssign(record, NewVarOperand(t.information, kPeriod, type_code::Word),
                   NewConstOperand16(static_cast<int32_t>(periodOf(t, minorCycle_))));
        pushResumeAddress(record, task, functionLabel(task));
    }
    PushAssign(record, current, NewConstOperand(0));

    // The timer runs freely from 0; the first minor cycle ends at its count.
    const uint16_t end = tables_.identifiers.DeclareGeneratedByteArray("@RTOS_CYCLE_END", 2);
    runRegisteredBuiltin(tables_, record, timer_ == 0 ? "setup_timer_0" : "setup_timer_1", timer.selection);
    runRegisteredBuiltin(tables_, record, timer_ == 0 ? "set_timer0" : "set_timer1", 0);
    PushAssign(record, NewVarOperand(end, 0, type_code::Word),
               NewConstOperand16(static_cast<int32_t>(timer.count - 1)));

    // The task @CURRENT_TASK names.
    const uint16_t select = labels.NewLabel();
    const uint16_t cycleEnd = labels.NewLabel();
    const uint16_t enter = labels.NewLabel();
    std::vector<uint16_t> visit(count + 1), due(count + 1);
    PushLabelHere(record, select);
    for (size_t task = 1; task <= count; ++task) {
        visit[task] = labels.NewLabel();
        due[task] = labels.NewLabel();
        PushInstruction(tables_, record, Op::MovF, current, Dest::W);
        PushInstruction(tables_, record, Op::XorLW, NewConstOperand(static_cast<int32_t>(task - 1)));
        PushBitInstruction(tables_, record, Op::BTFSC, status, kZeroBit);
        pushGoto(tables_, record, visit[task]);
    }
    pushGoto(tables_, record, cycleEnd);

    // A visit: a task not yet due counts down; a due one is re-armed for a period later and, unless
    // skipped, entered at its resume address.
    for (size_t task = 1; task <= count; ++task) {
        const RtosTask& t = tasks_[task - 1];
        const OPERAND_RECORD countdown = NewVarOperand(t.information, kCountdown, type_code::Word);
        PushLabelHere(record, visit[task]);
        PushInstruction(tables_, record, Op::MovF, recordByte(task, kCountdown), Dest::W);
        PushInstruction(tables_, record, Op::IorWF, recordByte(task, kCountdown + 1), Dest::W);
        PushBitInstruction(tables_, record, Op::BTFSC, status, kZeroBit);
        pushGoto(tables_, record, due[task]);
        PushOp3(record, pr_kind::Sub, countdown, countdown, NewConstOperand16(1));
        pushGoto(tables_, record, nextTaskLabel_);
        PushLabelHere(record, due[task]);
        PushOp3(record, pr_kind::Sub, countdown, NewVarOperand(t.information, kPeriod, type_code::Word),
                NewConstOperand16(1));
        PushBitInstruction(tables_, record, Op::BTFSC, recordByte(task, kFlags), kSkipBit);
        pushGoto(tables_, record, nextTaskLabel_);
        PushAssign(record, NewRegOperand(pseudo_register::ScratchByte0), recordByte(task, kResume));
        PushAssign(record, NewRegOperand(pseudo_register::ScratchByte1), recordByte(task, kResume + 1));
        if (hasUpperAddressByte())
            PushAssign(record, NewRegOperand(pseudo_register::ScratchByte2), recordByte(task, kResume + 2));
        pushGoto(tables_, record, enter);
    }

    // Tasks are entered with bank 0 selected, as calls are.
    PushLabelHere(record, enter);
    PushCodeGenState(record, 1, 0);
    const OPERAND_RECORD resume =
        NewRegOperandTyped(pseudo_register::ScratchByte0, hasUpperAddressByte() ? type_code::DWord : type_code::Word);
    PushOp3(record, pr_kind::Disp, resume, NewConstOperand(static_cast<int32_t>(count)), NewNoneOperand());

    // Yields and task ends come back here.
    PushLabelHere(record, nextTaskLabel_);
    PushInstruction(tables_, record, Op::IncF, current, Dest::F);
    pushGoto(tables_, record, select);

    PushLabelHere(record, cycleEnd);
    pushWait(record, timer, end);
    PushAssign(record, current, NewConstOperand(0));
    pushGoto(tables_, record, select);

    // RTOS_TERMINATE leaves the dispatcher here.
    PushLabelHere(record, terminateLabel_);
    PushNoValue(record);
}

}  // namespace zul::compiler
