// Random C programs in the compiler's dialect for differential testing (in the manner of csmith).
// In: a seed and the part to compile for. Out: one C source that the compiler builds for the part
// and that the host's C compiler builds as well (`cc -fwrapv`), with the dialect's integer widths.
//
// A program has globals (scalars of 8, 16 and 32 bits, signed and unsigned, arrays, structures,
// arrays of structures, pointers to scalars and structures; RandomProgramShapes tells the wide
// and the rich shapes), functions with parameters, locals and results, bounded loops, if/else, switch, calls,
// compound assignments, shifts with in-range counts and casts. It ends by folding every global
// into the checksum `crc`, then writes 0xA5 to `done`. Built for the host it prints, instead of
// looping forever, one line per global in the form of the program corpus' expectations
// ("// expect NAME+OFFSET:BYTES VALUE", offsets as the compiler lays the variables out), which is
// what the part's RAM must hold once `done` is written.
//
// The program has no undefined behaviour and keeps away from the places where the dialect differs
// from C on purpose, so that both builds must agree:
//   - every type is spelt with an explicit width ("unsigned int8"…), never int, long, short or char;
//   - an operation in the dialect keeps the width of its wider operand (8-bit operations wrap at 8
//     bits where C computes in int): a value whose C result may lie outside its dialect type is
//     cast back to that type wherever its whole value counts (a wider operation, a compare, a
//     division, a condition, an index, a store into a wider variable);
//   - right shifts are logical in the dialect: only unsigned values are shifted;
//   - a compare orders two values each in its own type: signed and unsigned 32-bit values are cast
//     to one type before they are compared;
//   - division and remainder take the signedness of either operand: both are cast to the
//     operation's type, and the divisor is never 0 or -1;
//   - `?:` converts only its then-part: it appears only as the whole right side of an assignment,
//     both parts cast to the variable's type;
//   - no recursion (no data stack) and no side effect whose order C leaves open.
//
//   std::string c = zul::testing::generateRandomProgram(42);
#pragma once

#include <cstdint>
#include <string>

namespace zul::testing {

struct RandomProgramTarget {
    std::string device = "PIC18F452";
    std::string fuses = "HS,NOWDT,NOLVP";
    std::string compilerMacro = "__QOI__";  // defined by the compiler, not by the host's
    std::string compilerFamily = "+FH";     // the zulc option of the compiler that builds for the part
    std::string gpsimPart = "p18f452";      // the part gpsim runs
    bool smallRam = false;                  // a part of a few dozen bytes: fewer and smaller globals, functions, locals
    // Arrays and arrays of structures of up to 640 bytes (element offsets past 127 and 255 bytes);
    // a part whose arrays must fit a bank of 80 or 96 bytes keeps them to 32 bytes.
    bool largeArrays = true;
};

// Shapes the size optimizer works on, asked for on top of the usual program (the programs of the
// plain generator stay as they are): a statement repeated three times running, long if-bodies whose
// branches reach past the conditional and the one-word branches, and more functions, so that calls
// nest deeper.
struct RandomProgramShapes {
    bool optimizer = false;
    // Shapes that reach every byte of wide values: switches on 32-bit values (and on a 32-bit `&`
    // with a small mask), their cases differing from the value only above the low byte; indexes
    // cast to every width, signed and unsigned, over large arrays and structures (with
    // largeArrays); compound assignments of constants whose low byte is 0; casts of every width
    // around operators and compare operands. Off: the programs of the earlier generator, seed for
    // seed.
    bool wide = true;
    // Shapes that reach pointers, bit fields and tables: pointer walks over arrays, rows of 2-D
    // arrays, member arrays and arrays of structures and unions (`*w++ = e`, `w->m op= e`,
    // `(*w)--`, the pointer difference afterwards); bit fields of 1 to 8 bits read and written
    // through pointers and at run-time indexes with every compound operator; const tables of one and
    // two dimensions, signed and unsigned, at run-time indexes; unions with byte views; local 2-D
    // arrays and structures; goto forward and backward; nested ?:; functions of up to 8 parameters;
    // signed / and % by negative constants. Off: the programs of the generator before them, seed
    // for seed.
    bool rich = true;
};

// The source of the program of this seed; the same seed gives the same program on every host.
std::string generateRandomProgram(uint64_t seed, const RandomProgramTarget& target = {},
                                  const RandomProgramShapes& shapes = {});

}  // namespace zul::testing
