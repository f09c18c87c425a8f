// A fake watch library and a fake halted session for the Watches, Eval and Break Log windows' tests.
//
// The library: "x" is the byte at 0x20, "y" the 16-bit value at 0x30; "x = N" and "y = N" assign; a
// suffix ",h" shows hex; "long" fills the buffer to its limit; anything else is an error. The session:
// halted at (1, 12), 0x20 = 7, 0x30..0x31 = 0x1234, breakpoints at 0x100 (0, 5) and 0x200 (2, 9), the
// caret at (3, 44).
#pragma once

#include "WatchContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zul::watchfake {

// The entries are static so that they fit plain function pointers, which makes their records
// shared by all sessions. A new Session does not clear them, and symbolsAt keeps growing until a
// test empties it.
struct FakeLibrary {
    static inline uint32_t lastLimit = 0;
    static inline int lastFile = -99, lastLine = -99;
    static inline std::string symbolsAt;

    // Memory is reached only through the read callback. An assignment changes the bytes that read
    // handed out and calls no write of its own, so carrying them to the target is up to whoever
    // owns that buffer.
    static uint16_t Evaluate2(int16_t file, uint16_t line, const char* expression, char* result, uint32_t limit,
                              uint32_t, ZULWATCH_READ_RAM read, void* context) {
        lastLimit = limit;
        lastFile = file;
        lastLine = line;
        std::string e = expression, suffix;
        auto put = [&](const std::string& text) {
            // One place is kept for the terminator: with a limit of 10, "long" yields nine
            // characters and a zero. The limit must be at least 1.
            const size_t n = std::min<size_t>(text.size(), limit - 1);
            std::memcpy(result, text.data(), n);
            result[n] = 0;
        };
        if (e == "long") {
            put(std::string(100000, 'v'));
            return 1;
        }
        // The last comma splits off the format, so "x = 5,h" becomes "x = 5" and ",h". The suffix
        // is taken before the text is cut.
        if (const size_t comma = e.rfind(','); comma != std::string::npos) suffix = e.substr(comma), e.resize(comma);
        // The name ends at the first space, so an assignment needs one before its equals sign.
        std::string name = e.substr(0, e.find(' '));
        const uint16_t address = name == "x" ? 0x20 : name == "y" ? 0x30 : 0;
        const uint16_t size = name == "y" ? 2 : 1;
        uint8_t* bytes = nullptr;
        // Address 0 marks an unknown name, so no symbol can live there.
        if (!address) {
            put("ERROR: no symbol " + name);
            return 0;
        }
        if (!read(context, address, size, &bytes)) {
            put("ERROR: cannot read memory");
            return 0;
        }
        // The number is read as decimal and cut to the symbol's size, low byte first: "y = 4660"
        // stores 0x34 and 0x12, and "x = 300" stores 44.
        if (const size_t eq = e.find('='); eq != std::string::npos) {
            const unsigned v = static_cast<unsigned>(std::stoul(e.substr(eq + 1)));
            bytes[0] = static_cast<uint8_t>(v);
            if (size == 2) bytes[1] = static_cast<uint8_t>(v >> 8);
        }
        // Built from the bytes again, so an assignment shows what was stored, not what was typed.
        const unsigned value = bytes[0] | (size == 2 ? bytes[1] << 8 : 0);
        char text[32];
        std::snprintf(text, sizeof text, suffix == ",h" ? "0x%X" : "%u", value);
        put(text);
        return 1;
    }
    static uint16_t SymbolList(int16_t file, uint16_t line, uint32_t kind, char* buffer, uint32_t size) {
        symbolsAt += std::to_string(file) + ":" + std::to_string(line) + ":" + std::to_string(kind) + " ";
        // The lists differ in line ends, and one holds a blank line, so a parser meets each form.
        const char* text = kind == 8   ? "#define LIMIT 40\r\n#define TWO 2"
                           : kind == 1 ? "x unsigned int8\ny unsigned int16"
                                       : "loc signed int8\n\nx unsigned int8";
        std::strncpy(buffer, text, size);
        return 1;
    }
};

// The callbacks capture this, so a Session must stay where it was built; a copy's callbacks would
// still work on the first one.
struct Session {
    std::map<uint16_t, uint8_t> ram;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<std::string> errors;
    int reads = 0;
    bool halted = true;
    bool failWrites = false;
    WatchEntries entries;
    WatchContext context;

    Session() {
        entries.ZULWATCH_EVALUATE2 = &FakeLibrary::Evaluate2;
        entries.ZULWATCH_GET_SYMBOL_LIST = &FakeLibrary::SymbolList;
        ram[0x20] = 7;
        ram[0x30] = 0x34;
        ram[0x31] = 0x12;
        context.isHalted = [this] { return halted; };
        context.position = [] { return std::pair<int, int>{1, 12}; };
        context.library = [this] { return &entries; };
        context.readTarget = [this](uint16_t start, uint16_t count, uint8_t* bytes, std::string&) {
            ++reads;
            // The address wraps after 0xFFFF, and a byte never set reads as 0 and is added to ram.
            for (uint16_t i = 0; i < count; ++i) bytes[i] = ram[static_cast<uint16_t>(start + i)];
            return true;
        };
        context.writeTarget = [this](uint16_t address, uint8_t value, std::string& error) {
            // A refused write leaves both writes and ram as they were.
            if (failWrites) {
                error = "write refused";
                return false;
            }
            writes.emplace_back(address, value);
            ram[address] = value;
            return true;
        };
        context.showError = [this](const std::string& text) { errors.push_back(text); };
        context.breakpoints = [] { return std::vector<WatchBreak>{{0, 5, 0x100}, {2, 9, 0x200}}; };
        context.caretPosition = [](int& file, int& line) {
            file = 3;
            line = 44;
            return true;
        };
    }
};

}  // namespace zul::watchfake
