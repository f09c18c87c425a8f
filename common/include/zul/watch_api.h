// The entries of the watch-expression library watch/zulwatch.so, as the IDE's debugger binds them
// by name (dlsym). In: the program's expanded .cod or .cof file, source positions, addresses,
// C expressions, and target RAM through a read callback. Out: line/address maps, function names,
// symbol lists, value texts and call-stack lines, in caller-owned buffers.
//
// Every entry answers 1 for success unless said otherwise. Texts passed in are zero-terminated;
// a text returned is written into the caller's buffer with at most limit - 1 characters and a NUL.
// The library holds one loaded program; loading another replaces it. No exception leaves an entry.
#pragma once

#include <cstdint>

extern "C" {

// The RAM read callback: asks for `count` bytes of target RAM from `start`; on success answers
// non-zero and points *bytes at `count` readable and writable bytes (writes go to the target when
// the caller's object takes them back). The library never touches more than `count` bytes.
typedef uint8_t (*ZULWATCH_READ_RAM)(void* context, uint16_t start, uint16_t count, uint8_t** bytes);

// kind 2 (expanded COD); 1 = loaded, 0 = not.
uint16_t ZULWATCH_LOAD_COD(uint32_t kind, const char* fileName);
// 1 = loaded; else low byte the reason (2 damaged or not a COFF file of ours, 5 cannot be opened),
// high byte the errno when the file could not be opened (a missing file answers 0x0205).
uint16_t ZULWATCH_LOAD_COFF(const char* fileName);
// The name of source file `file` into a buffer of at least 301 characters; 0 past the last file.
uint16_t ZULWATCH_GET_FILENAME(uint16_t file, char* buffer);
// kind 1 or 2: variables in scope at (file, line) then the globals; 4: globals; 8: #defines.
// Items are separated by line ends.
uint16_t ZULWATCH_GET_SYMBOL_LIST(int16_t file, uint16_t line, uint32_t kind, char* buffer, uint32_t size);
// Like EVALUATE2 without RAM: constants, #defines and addresses only.
uint16_t ZULWATCH_EVALUATE(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit);
// Evaluates a C expression at (file, line); the value text, or "ERROR: " and the reason (answer 0).
uint16_t ZULWATCH_EVALUATE2(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit,
                            uint32_t reserved, ZULWATCH_READ_RAM readRam, void* context);
// Adds a #define: "NAME text".
uint16_t ZULWATCH_ADD_DEFINE(const char* text);
// The call stack without RAM: names and positions, no parameter values.
uint16_t ZULWATCH_INTERPRET_STACK(uint32_t pc, uint8_t depth, const uint32_t* returns, char* buffer, uint32_t limit);
// The call stack, one line per frame, innermost first: "name(param=value, ...) file:line".
// returns[0 .. depth-1] as the debugger reads the hardware stack, the last one the innermost return.
uint16_t ZULWATCH_INTERPRET_STACK2(uint32_t pc, uint8_t depth, const uint32_t* returns, char* buffer, uint32_t limit,
                                   ZULWATCH_READ_RAM readRam, void* context);
// The function holding `address`: its name (buffer of 41) and run-over address (its return
// instruction; 0 for main and outside every function). `second` (46 characters) gets an empty text.
uint16_t ZULWATCH_FIND_FUNCTION(uint32_t address, uint32_t* runOver, char* name, char* second);
// Reserved; answers 0.
uint16_t ZULWATCH_DEBUGGER_IO(uint32_t request, void* data);
// mode 1: (file, line) -> address; 2: listLine -> address; 3: address -> file, line, listLine.
uint16_t ZULWATCH_FIND_LINE(uint32_t mode, uint16_t* file, uint16_t* line, uint16_t* listLine, uint32_t* address,
                            uint8_t* unused);
// The address of a function by name; -1 when there is none.
uint16_t ZULWATCH_GET_FUNCTION_ADDR(const char* name, uint32_t* address);

}  // extern "C"
