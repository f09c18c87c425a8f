// The #use rs232 streams: the stream table, the directive's parser and the routines of the hardware
// UARTs.
//
// In: the directive's text with its blanks removed ("baud=9600,xmit=PIN_C6,rcv=PIN_C7"), the clock of
// #use delay and the part's UART pins. Out: a numbered stream (1 to 40) with its settings, its put
// and get routines ("@PUTCHAR_BIU_1", "@GETCH_BIU_1" when the stream needs them) and the UART set-up
// appended to the start-up code. A stream on the pins of a hardware UART is served by the UART; a
// stream on other pins gets software routines ("@PUTCHAR_1_", "@GETCH_1_") that time every bit in
// instruction cycles (SoftwareUart.cpp).
//
// The hardware put without a routine is written inline wherever the stream's put routine is called
// (PutInline); so is the hardware get (GetInline).
#pragma once

#include "ExprRecord.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul::compiler {

struct BuiltinTables;

inline constexpr uint16_t kNoPin = 0xFFFF;
inline constexpr size_t kMaxStreams = 40;

struct Rs232Stream {
    uint16_t putRoutine = 0;  // user-name number of the put routine (generated or written inline)
    uint16_t getRoutine = 0;
    bool hardware = false;
    bool mbus5 = false;
    bool hwGetRoutineMade = false;
    bool hwPutRoutineMade = false;
    bool abortOnCollision = false;
    bool checkCollision = false;
    bool longData = false;
    bool disableInts = false;
    int32_t baud = 9600;
    uint16_t xmitPin = 0;  // #use rs232 starts from the part's A0
    uint16_t rcvPin = 0;   // and A1
    uint16_t returnPin = 0;
    bool restartWdt = false;
    bool notInverted = true;
    char parity = 'N';
    uint8_t bits = 8;
    uint16_t enablePin = kNoPin;
    bool errors = false;
    bool floatHigh = false;
    bool brgh1Allowed = true;
    bool sampleEarly = false;
    std::string nameSuffix;
    uint16_t rcsta = 0, txreg = 0, rcreg = 0, txsta = 0, spbrg = 0;
    uint16_t rcifBit = 0, txifBit = 0;  // bit addresses
    std::string intName;

    // The UART sends or receives nine bits: nine data bits, or eight with a parity bit.
    bool NineBitFrame() const { return bits == 9 || (parity != 'N' && bits == 8); }
};

// INTCON saved in a temporary and interrupts held off (when wanted); the release turns them on again
// only when they were on.
struct InterruptHold {
    OPERAND_RECORD saved;
    bool active = false;
};
InterruptHold HoldInterrupts(const BuiltinTables& tables, EXPR_RECORD& record, bool wanted);
void ReleaseInterrupts(const BuiltinTables& tables, EXPR_RECORD& record, const InterruptHold& hold);
// A temporary whose bit 0 is the parity of `count` bits of the byte (its complement for odd parity);
// the byte is copied into S1, which the loop shifts.
OPERAND_RECORD ParityOf(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value, uint8_t count,
                        char parity);

class SerialStreams {
public:
    explicit SerialStreams(const BuiltinTables& tables) : tables_(tables) {}

    // Forgets every stream (each part selection).
    void Reset();
    void ParseUseRs232(std::string text, uint16_t lineIndex);

    uint8_t count() const { return count_; }
    uint8_t current() const { return current_; }
    void select(uint8_t stream) { current_ = stream; }
    uint8_t stdinStream() const { return stdin_; }
    uint8_t stdoutStream() const { return stdout_; }
    uint8_t stderrStream() const { return stderr_; }
    // The stream of the last DEBUGGER directive; 0 none.
    uint8_t debuggerStream() const { return debugger_; }
    Rs232Stream& stream(uint8_t n) { return streams_.at(n - 1u); }
    const Rs232Stream& stream(uint8_t n) const { return streams_.at(n - 1u); }

    // The stream whose put routine is written inline (a hardware stream without PUTCHAR_BIU_) when
    // the routine is that stream's put routine; else nothing.
    const Rs232Stream* InlinePutStream(uint16_t routine) const;
    // Wait until the UART takes a character, then write the value to it (W, then TXREG := W); with
    // LONG_DATA the ninth bit is bit 0 of high (a Byte operand), else left as it is.
    void PutInline(EXPR_RECORD& record, const Rs232Stream& stream, const OPERAND_RECORD& value,
                   const OPERAND_RECORD* high) const;
    // Wait for a received character, then W := RCREG (the ninth bit into S4 with LONG_DATA).
    void GetInline(EXPR_RECORD& record, const Rs232Stream& stream) const;
    // The baud-rate set-up of a hardware stream; initial: also the receive-status register.
    void SetupUartBaud(EXPR_RECORD& record, const Rs232Stream& stream, bool initial) const;
    // The start-up code of the streams (UART set-up, idle levels of the pins).
    const EXPR_RECORD& startup() const { return startup_; }

    // The variable "rs232_errors", declared on first use.
    OPERAND_RECORD ErrorsVariable();
    // The variable "MBUS_ERROR" (bits of MBUS5 streams read back wrong), declared on first use.
    OPERAND_RECORD MbusErrorVariable();

private:
    void putcharSoftwareRoutine(Rs232Stream& stream, uint8_t number, int16_t line);
    void getchSoftwareRoutine(Rs232Stream& stream, uint8_t number, int16_t line);
    void putcharUartRoutine(Rs232Stream& stream, uint8_t number, int16_t line);
    void getchUartRoutine(Rs232Stream& stream, uint8_t number, int16_t line);
    void waitForFlag(EXPR_RECORD& record, const Rs232Stream& stream, uint16_t flagBit) const;
    uint16_t declareRoutine(const std::string& name, bool put, const Rs232Stream& stream);

    const BuiltinTables& tables_;
    std::array<Rs232Stream, kMaxStreams> streams_{};
    uint8_t count_ = 0;
    uint8_t current_ = 0;
    uint8_t stdin_ = 0;
    uint8_t stdout_ = 0;
    uint8_t stderr_ = 0;
    uint16_t errorsVariable_ = 0;
    uint16_t mbusErrorVariable_ = 0;
    uint8_t debugger_ = 0;
    EXPR_RECORD startup_;
};

}  // namespace zul::compiler
