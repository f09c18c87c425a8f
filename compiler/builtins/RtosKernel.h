// The cooperative real-time kernel: #use rtos, #task, the task functions, the schedule and the
// dispatcher that RTOS_RUN builds, RTOS_YIELD, the end of a task, and the "Task Schedule:" section of
// the .sym file.
//
// In: the directives' texts after "(" (blanks removed), the function-definition parser's word that a
// body starts or ends, the kernel built-ins' calls. Out: the kernel's built-ins registered; items in
// the caller's record (the dispatcher, a yield) or appended to the ending task body; the schedule
// report. Problems are raised as Ecerror (87 for the directives' options and the schedule's bounds,
// 131 for a kernel call outside a task function).
//
// Times are kept in units of 100 ns. The compiler settles the schedule: a minor cycle, the number of
// minor cycles after which the schedule repeats, and the cycle each task first runs in. At run time
// each task has a record "@TASKINFO<n>":
// (a task whose function an RTOS_ENABLE or RTOS_DISABLE names before its body has "@TASKINFO_<name>"):
//   byte 0     flags; bit 0 set: the task is skipped (RTOS_DISABLE)
//   bytes 1-2  minor cycles until the task is next due (0: due in this cycle)
//   bytes 3-4  the task's period in minor cycles
//   bytes 5-6  the resume address (byte address, low byte first); byte 7 its upper byte on parts
//              with more than 32,768 words of program memory
// The dispatcher visits the tasks in order once per minor cycle. A due task's count is set to its
// period less one and, unless it is skipped, the task is entered at its resume address; a task that
// is not due counts down. So task n runs in the cycles start + k x period. A task leaves by a jump
// back to the dispatcher: at RTOS_YIELD (the resume address becomes the place after the yield) or at
// its end (the resume address becomes the task's start). After the last task the dispatcher waits
// until the timer reaches the end of the minor cycle; the timer runs freely and the end moves on by
// one minor cycle's count each time, so cycles never drift.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

struct BuiltinTables;

// One #task.
struct RtosTask {
    uint16_t function = 0;  // user-name number of the task function; 0 until one is attached
    uint32_t rate = 10000;  // period, 100-ns units
    uint32_t max = 0;       // longest run time, 100-ns units
    bool rateGiven = false;
    bool maxGiven = false;
    bool firstCycleGiven = false;
    uint8_t firstCycle = 0;    // FIRST_CYCLE: the cycle the task first runs in
    uint8_t startCycle = 0;    // computed by the schedule
    uint16_t information = 0;  // identifier of "@TASKINFO<n>"
};

// The minor cycle, the schedule length and each task's start cycle.
struct RtosSchedule {
    uint32_t minorCycle = 0;
    uint8_t cycles = 0;
};

// A time as the report shows it: whole microseconds below 1 ms (" us"), whole milliseconds below
// 1 s (" ms"), else whole seconds (" s").
std::string FormatRtosTime(uint32_t units);
// The minor cycle when none was given: the greatest common divisor of the given rates; without
// rates the largest given max, or 10 ms. Ecerror 87 "Rate not valid: <rate / 10>" when a rate is
// more than 255 of those cycles.
uint32_t ComputeRtosMinorCycle(const std::vector<RtosTask>& tasks);
// Fills the rates and maxes not given and each task's start cycle; the schedule repeats after the
// least common multiple of the periods. Ecerror 87 when the schedule needs more than 255 cycles,
// when tasks without a rate outnumber the cycles, or when a FIRST_CYCLE is not below its period.
uint8_t ComputeRtosSchedule(std::vector<RtosTask>& tasks, uint32_t minorCycle);
// True when the task runs in cycle s (0-based) of a schedule of `cycles` cycles.
bool TaskRunsInCycle(const RtosTask& task, uint32_t minorCycle, uint8_t cycles, uint32_t s);

// How the dispatcher's timer counts one minor cycle.
struct RtosTimerSetup {
    uint8_t selection = 0;  // timer 0: SETUP_TIMER_0's argument (0-7 prescale 1:2..1:256, 8 none);
                            // timer 1: T1CON's prescale bits (T1CKPS, bits 5:4)
    uint32_t prescale = 1;
    uint32_t count = 0;  // timer counts in one minor cycle
};
// The wait compares the cycle's end with the timer as a signed difference, so a minor cycle spans
// at most half the timer's range: 32767 counts of a 16-bit timer, 127 of an 8-bit one. Ecerror 87
// for a clock of 0 or above 40 MHz, or a minor cycle that does not fit that count with the largest
// prescale or lasts fewer than 255 instruction cycles.
RtosTimerSetup ChooseRtosTimer(uint8_t timer, uint32_t clockHz, uint32_t minorCycle, uint8_t timerBits = 16);

class RtosKernel {
public:
    explicit RtosKernel(const BuiltinTables& tables) : tables_(tables) {}

    // Forgets every kernel setting (a new compile or part selection).
    void Reset();
    // #use rtos([timer=n][,minor_cycle=time]); empty text: Reset.
    void ParseUseRtos(const std::string& text);
    // #task([rate=time][,max=time][,first_cycle=n]).
    void ParseTaskDirective(const std::string& text);
    // A body starts (its function's name number) or ends (0).
    void AttachTaskFunction(uint16_t name);
    // The function of task n (from 1); 0 for none.
    uint16_t TaskFunction(uint16_t n) const;
    void WriteTaskSchedule(std::ostream& out) const;

    bool InUse() const { return inUse_; }

    // The built-ins' generators.
    void CompileRun(EXPR_RECORD& record);
    void CompileYield(EXPR_RECORD& record);
    void CompileTerminate(EXPR_RECORD& record);
    void CompileEnable(EXPR_RECORD& record, const OPERAND_RECORD& task, bool enable);

private:
    void requireInTask() const;
    OPERAND_RECORD recordByte(size_t task, int16_t offset) const;
    void pushResumeAddress(EXPR_RECORD& record, size_t task, uint16_t label) const;
    void pushTaskEnd(EXPR_RECORD& record, size_t task) const;
    uint16_t functionLabel(size_t task) const;
    uint16_t declareTaskRecord(const std::string& name) const;
    bool hasUpperAddressByte() const;
    uint8_t timerBits() const;
    void pushWait(EXPR_RECORD& record, const RtosTimerSetup& setup, uint16_t due);
    void pushLatenessPadding(EXPR_RECORD& record, const RtosTimerSetup& setup, uint16_t end);

    const BuiltinTables& tables_;
    bool inUse_ = false;
    uint8_t timer_ = 1;
    uint32_t minorCycle_ = 10000;
    bool minorCycleGiven_ = false;
    std::vector<RtosTask> tasks_;
    // Records made by RTOS_ENABLE/RTOS_DISABLE for a function before its body: (function, record).
    std::vector<std::pair<uint16_t, uint16_t>> earlyRecords_;
    uint8_t cycles_ = 0;
    bool scheduled_ = false;
    uint16_t nextTaskLabel_ = 0;
    uint16_t terminateLabel_ = 0;
    uint16_t currentTaskVariable_ = 0;
    int32_t inTask_ = 0;       // the task (from 1) whose body is being compiled; 0 none
    size_t attachedTask_ = 0;  // the task (from 1) whose function was attached last
};

}  // namespace zul::compiler
