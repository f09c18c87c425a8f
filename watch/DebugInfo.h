// DebugInfo: what the watch library knows of one compiled program, read from its expanded .cod
// (ReadCodDebugInfo) or its .cof (ReadCoffDebugInfo): source files, the line table (file, C line,
// listing line <-> program address: bytes on PIC18, words on the other cores), functions with their code ranges, the identifier table with
// names, the #defines and the type settings.
//
// A damaged or truncated file is a DebugFileError (the reason as text), never a read past its end.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul::watch {

class DebugFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace kind {
inline constexpr uint8_t Type = 1, Var = 2, Cons = 3, Proc = 4, Elem = 5, Para = 6, Subs = 7, Stru = 8, Unio = 9;
}
namespace attr {
inline constexpr uint32_t Ptr = 1u << 3, Const = 1u << 4, Array = 1u << 6, Enum = 1u << 7, Char = 1u << 14,
                          Gate = 1u << 20;
}

// One identifier: the 19-byte entry of the compiler's table and its name.
struct Identifier {
    uint16_t id = 0;
    std::string name;
    uint16_t nameNumber = 0, scope = 0, parent = 0, type = 0, entries = 0, location = 0, bits = 0;
    uint8_t kind = 0;
    uint32_t attributes = 0;
    bool has(uint32_t a) const { return (attributes & a) != 0; }
};

// A program word and its place. A word of a routine the compiler made belongs to no line: line 0
// (file 0), with the listing line where the listing shows it.
struct LineRecord {
    uint16_t file = 0;
    uint16_t line = 0;      // 0: no line
    uint32_t listLine = 0;  // 0: not listed
    uint32_t address = 0;   // program address (bytes on PIC18, words on the other cores)
};

struct Function {
    uint16_t id = 0;  // 0 when the file names no identifier for it
    std::string name;
    uint32_t start = 0, end = 0;  // program addresses, end the last one of the range
};

struct DebugInfo {
    std::vector<std::string> files;
    std::vector<LineRecord> lines;  // code records, in table order
    std::vector<Function> functions;
    std::map<uint16_t, Identifier> identifiers;  // by id
    std::vector<std::pair<std::string, std::string>> defines;
    unsigned pointerBits = 16;
    std::string typeSettings;  // the compiler's 5-character code: case flag, pointer bits, short, int, long
    // The widths "short", "int" and "long" stand for (the dialect's defaults: 1, 8 and 16 bits).
    unsigned shortBits = 1, intBits = 8, longBits = 16;
    // The PIC18 core: instructions of one or two words, and the line table has a record for the first
    // word only (the second word of a GOTO, CALL, MOVFF or LFSR belongs to its instruction).
    bool twoWordInstructions = false;
    // The program words the file holds, by word number (a PIC18 byte address / 2, a word address on
    // the other cores); `codeHeld` says which were in the file.
    std::vector<uint16_t> code;
    std::vector<bool> codeHeld;

    const Identifier* find(uint16_t id) const;
    // The innermost function whose range holds the address.
    const Function* functionAt(uint32_t address) const;
    // The line record of the instruction at a program address; on the PIC18 core the second word of
    // a two-word instruction (no record of its own, the word before it one) gives its instruction's.
    // A word of no line has a record with line 0.
    const LineRecord* lineAt(uint32_t address) const;
    // The record of the last instruction before an address: the call that a return address follows.
    const LineRecord* lineBefore(uint32_t address) const;
    // The first (lowest) address of (file, line); never a word of no line.
    bool addressOfLine(uint16_t file, uint16_t line, uint32_t& address) const;
    bool addressOfListLine(uint32_t listLine, uint32_t& address) const;
    // The function whose code is nearest above (file, line): the scope of a source position.
    const Function* functionAtLine(int file, unsigned line) const;
    // The run-over address: the last instruction of the function's range.
    uint32_t lastInstruction(const Function& f) const;
    // The program word at a program address; false when the file holds none there.
    bool wordAt(uint32_t address, uint16_t& word) const;
    void putWord(uint32_t wordNumber, uint16_t word);
    // A function called from one place is entered by GOTO and ends in a GOTO back to the instruction
    // after that GOTO: `to` is that address. False for a function that returns (RETURN, RETLW), ends
    // in a GOTO into itself (main's last loop), or whose end the file does not hold.
    bool returnsByGoto(const Function& f, uint32_t& to) const;
};

DebugInfo ReadCodDebugInfo(const std::string& fileName);
DebugInfo ReadCoffDebugInfo(const std::string& fileName);
// Unpacks the 19 bytes of an identifier entry.
Identifier UnpackIdentifier(const uint8_t* p, uint16_t id);
// The whole file; DebugFileError when it cannot be read (the errno in `error`).
std::string ReadWholeFile(const std::string& fileName, int* error = nullptr);

}  // namespace zul::watch
