// Random programs in the dialect: see RandomProgram.h for what they hold and what they avoid.
//
// Every expression is generated with its type in the dialect and a flag `exact`: true when its C
// value (computed on the host, in int or wider) is the very value the part computes; otherwise the
// two only agree in the low bits of the dialect type's width, which is all a store into a variable of
// that width or an operation of that width needs. Where a whole value counts, an expression that is
// not exact is cast to its dialect type first.
//
// Every draw from the random numbers is sequenced in a statement (or a named local) of its own: C++
// leaves open the order of the operands of `+` and of a call's arguments, and two host compilers
// would draw in two orders and give two programs for one seed.
#include "RandomProgram.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace zul::testing {
namespace {

enum Ty { U8, S8, U16, S16, U32, S32 };

struct TypeFacts {
    const char* alias;    // the program's typedef name
    const char* spelled;  // the dialect's own spelling
    unsigned bytes;
    bool isSigned;
};

const TypeFacts kTypes[] = {
    {"u8", "unsigned int8", 1, false}, {"s8", "signed int8", 1, true},      {"u16", "unsigned int16", 2, false},
    {"s16", "signed int16", 2, true},  {"u32", "unsigned int32", 4, false}, {"s32", "signed int32", 4, true},
};

const TypeFacts& facts(Ty t) { return kTypes[t]; }
unsigned bytesOf(Ty t) { return facts(t).bytes; }
unsigned bitsOf(Ty t) { return 8 * bytesOf(t); }
bool isSigned(Ty t) { return facts(t).isSigned; }
Ty typeOf(unsigned bytes, bool isSignedType) {
    const Ty base = bytes == 1 ? U8 : bytes == 2 ? U16 : U32;
    return static_cast<Ty>(base + (isSignedType ? 1 : 0));
}
Ty unsignedOf(Ty t) { return typeOf(bytesOf(t), false); }
// The dialect's operation type: the wider size, signed when either operand is.
Ty operationType(Ty a, Ty b) { return typeOf(std::max(bytesOf(a), bytesOf(b)), isSigned(a) || isSigned(b)); }
int64_t minOf(Ty t) { return isSigned(t) ? -(int64_t{1} << (bitsOf(t) - 1)) : 0; }
int64_t maxOf(Ty t) { return isSigned(t) ? (int64_t{1} << (bitsOf(t) - 1)) - 1 : (int64_t{1} << bitsOf(t)) - 1; }

// splitmix64: the same numbers on every host and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(next() % n); }
    bool percent(unsigned p) { return below(100) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(static_cast<unsigned>(items.size()))];
    }

private:
    uint64_t state_;
};

struct Expr {
    std::string text;
    Ty type = U8;
    bool exact = true;
    bool isPlace = false;   // a variable read: its C type is the variable's type
    bool constant = false;  // the dialect folds it into one constant
    bool oneBit = false;    // a result of &&, || or !: one bit in the dialect
    bool field = false;     // a bit field's value (of its own narrow type in the dialect)
};

// A member: a scalar, an array of `length` scalars, or a bit field of `bits` bits (of an unsigned
// byte).
struct Member {
    std::string name;
    Ty type = U8;
    unsigned length = 0;  // an array member's elements; 0 for a scalar
    unsigned bits = 0;    // a bit field's width, 1 to 8; 0 for a whole value
    unsigned bytes() const { return bytesOf(type) * std::max(length, 1u); }
};

// A structure, or a union of byte views (its first member the whole value, the others arrays of
// narrower elements over the same bytes). A structure with bit fields has nothing else.
struct StructType {
    std::string name;
    std::vector<Member> members;
    bool isUnion = false;
    bool hasFields() const { return !members.empty() && members[0].bits != 0; }
    const char* keyword() const { return isUnion ? "union" : "struct"; }
    // Bytes as the dialect lays the members out (no padding); a structure of bit fields is given a
    // byte a field, at least what it holds.
    unsigned bytes() const {
        unsigned n = 0;
        for (const Member& m : members) n = isUnion ? std::max(n, m.bytes()) : n + m.bytes();
        return n;
    }
};

// A variable the program may read and write: a scalar, an array of scalars, a structure, an array of
// structures, a pointer to a scalar or to a structure.
struct Variable {
    enum Kind {
        Scalar,
        Array,
        Struct,
        StructArray,
        Pointer,
        StructPointer,
        Array2D,
        ConstTable,
        ConstTable2D
    } kind = Scalar;
    std::string name;
    Ty type = U8;         // the scalar, element or pointed-to type
    unsigned length = 0;  // arrays: a power of two (2-D arrays: the elements of a row)
    unsigned rows = 0;    // 2-D arrays: a power of two
    int structType = -1;
    bool readOnly() const { return kind == ConstTable || kind == ConstTable2D; }
};

struct Function {
    std::string name;
    bool hasResult = false;
    Ty result = U8;
    std::vector<std::pair<std::string, Ty>> params;
    int pointerParam = -1;   // index of the one parameter that is a pointer to `params[i].second`
    bool pure = true;        // writes no global and nothing through a pointer
    unsigned loopDepth = 0;  // deepest nesting of loops it runs, callees included
};

constexpr unsigned kMaxLoopDepth = 3;
// Deeper expressions would need more than the 32 bytes of temporaries the dialect gives one
// expression ("Expression too complex").
constexpr unsigned kMaxExprDepth = 3;
// Blocks (if, loops, switch, goto) nest this deep.
constexpr unsigned kMaxBlockDepth = 3;

class Generator {
public:
    Generator(uint64_t seed, const RandomProgramTarget& target, const RandomProgramShapes& shapes)
        : rng_(seed), target_(target), shapes_(shapes) {}
    std::string program();

private:
    // A rich program on the 12-bit core keeps to expressions one level shallower: deeper ones
    // (with its walks, tables and bit fields) outgrow the 1K words of the part.
    unsigned maxExprDepth() const { return rich() && target_.smallRam ? kMaxExprDepth - 1 : kMaxExprDepth; }
    // The same for statements: blocks nested two deep, not three.
    unsigned maxBlockDepth() const { return rich() && target_.smallRam ? kMaxBlockDepth - 1 : kMaxBlockDepth; }

private:
    // --- types and constants
    // A small part's programs keep to 8 and 16 bits: 32-bit temporaries alone would fill its RAM.
    Ty anyType() { return static_cast<Ty>(rng_.below(target_.smallRam ? 4 : 6)); }
    // The checksum's type: u16 on a small part.
    const char* checksumType() const { return target_.smallRam ? "u16" : "u32"; }
    std::string spell(Ty t) { return rng_.percent(60) ? facts(t).alias : facts(t).spelled; }
    int64_t valueOf(Ty t);
    std::string literal(int64_t value, Ty t);
    Expr constant(Ty t);
    std::string initialValue(Ty t);

    // --- expressions
    Expr exact(Expr e);
    Expr castTo(Ty t, Expr e);
    Expr expr(unsigned depth);
    Expr operation(unsigned depth);
    Expr exactExpr(unsigned depth) { return exact(expr(depth)); }
    Expr leaf(unsigned depth);
    Expr binary(unsigned depth);
    Expr divide(unsigned depth);
    Expr shift(unsigned depth);
    Expr compare(unsigned depth);
    Expr divisor(Ty t, unsigned depth);
    Expr shiftCount(Ty t, unsigned depth);
    // constant: set to whether the dialect folds the index into a constant.
    std::string index(unsigned length, unsigned depth, bool* constant = nullptr);
    Expr conditional(Ty t, unsigned depth);
    std::string argumentsOf(const Function& f, unsigned depth);
    std::string convertedTo(Ty t, unsigned depth);

    // --- places
    struct Place {
        std::string text;
        Ty type;
        bool constant = false;  // a constant table's element at a constant index: folded
        unsigned bits = 0;      // a bit field's width
    };
    Place member(const Variable& v, unsigned depth);
    static std::string storedInto(const Place& p, const std::string& value);
    std::vector<const Variable*> visible(bool writing) const;
    Place place(bool writing, unsigned depth);
    std::string addressOf(Ty t);

    // --- statements
    void block(unsigned depth, unsigned count);
    void statement(unsigned depth);
    void line(const std::string& text) { out_ << std::string(3 * indent_, ' ') << text << "\n"; }
    void assignment(unsigned depth);
    void compoundAssignment(unsigned depth);
    void callStatement(unsigned depth);
    void ifStatement(unsigned depth);
    void loop(unsigned depth);
    void switchStatement(unsigned depth);
    void walk(unsigned depth);
    void gotoStatement(unsigned depth);
    std::string stableIndex(unsigned length);
    std::vector<const Function*> callable(bool inExpression) const;
    const Function& chooseCall(const std::vector<const Function*>& functions);

    // --- program
    void declareTypes();
    // Large arrays are made while the globals stay within this many bytes of the PIC18F452's 1536.
    static constexpr unsigned kLargeArrayRam = 1000;
    bool wideArrays() const { return shapes_.wide && target_.largeArrays; }
    bool fitsRam(unsigned bytes) const { return ramBytes_ + bytes <= kLargeArrayRam; }
    void declareGlobals();
    void declareRichTypes();
    void declareRichGlobals();
    std::string initializerOf(const StructType& s);
    std::string arrayInitializer(Ty t, unsigned length);
    void initializeUnions();
    std::string declareLocals(const std::string& prefix);
    void defineFunction(size_t index);
    void defineMain();
    struct Checked {
        std::string where;  // NAME+OFFSET:BYTES, empty for a value only folded into the checksum
        std::string value;  // its C expression
    };
    std::vector<Checked> checkedValues() const;
    bool rich() const { return shapes_.rich; }

    Rng rng_;
    RandomProgramTarget target_;
    RandomProgramShapes shapes_;
    std::ostringstream out_;
    unsigned indent_ = 0;

    std::vector<StructType> structs_;
    std::vector<Variable> globals_;
    std::vector<Variable> locals_;  // of the function being written, parameters first
    std::vector<Function> functions_;
    unsigned ramBytes_ = 0;        // of the arrays declared so far
    Function* current_ = nullptr;  // null in main
    size_t currentIndex_ = 0;      // functions before it may be called
    unsigned loopDepth_ = 0;
    std::vector<std::pair<std::string, unsigned>> loopCounters_;  // in scope: name and bound
    unsigned counterCount_ = 0;
    unsigned deepest_ = 0;  // deepest loop nesting the function being written reaches, callees included
    std::vector<std::string> pointerDeclarations_;  // the walking pointers of the function being written
    unsigned pointerCount_ = 0;
    unsigned labelCount_ = 0;
};

int64_t Generator::valueOf(Ty t) {
    const int64_t lo = minOf(t), hi = maxOf(t);
    switch (rng_.below(8)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return hi;
    case 3:
        return isSigned(t) ? lo : hi - 1;
    case 4:
        return isSigned(t) ? -1 : 0x80ll << (bitsOf(t) - 8);
    case 5:
        return static_cast<int64_t>(rng_.below(16));
    default:
        return lo + static_cast<int64_t>(rng_.next() % static_cast<uint64_t>(hi - lo + 1));
    }
}

// The value as a C literal that the host and the dialect both read as that value: a negative value
// is the negation of a positive literal of the same byte size in the dialect (so -200 and -40000
// are spelt through a cast of their own), and the most negative 32-bit value has no literal.
std::string Generator::literal(int64_t value, Ty t) {
    if (value >= 0)
        return rng_.percent(30) ? ([&] {
            std::ostringstream hex;
            hex << "0x" << std::uppercase << std::hex << value;
            return hex.str();
        })()
                                : std::to_string(value);
    const int64_t magnitude = -value;
    const bool sameSize = magnitude <= 0x80 || (magnitude >= 0x100 && magnitude <= 0x8000) ||
                          (magnitude >= 0x10000 && magnitude <= 0x7FFFFFFF);
    if (sameSize) return "-" + std::to_string(magnitude);
    // A pattern of the type's own width, cast to the type.
    const uint64_t pattern = static_cast<uint64_t>(value) & ((uint64_t{1} << bitsOf(t)) - 1);
    return "(" + std::string(facts(t).alias) + ")" + std::to_string(pattern);
}

Expr Generator::constant(Ty t) {
    const int64_t v = valueOf(t);
    if (v >= 0 && rng_.percent(50)) {
        // A bare literal: the dialect types it by magnitude.
        const Ty bare = v <= 0xFF ? U8 : v <= 0xFFFF ? U16 : U32;
        return {literal(v, bare), bare, true, false, true};
    }
    std::string text = literal(v, t);
    if (text[0] != '(') text = "(" + spell(t) + ")" + (text[0] == '-' ? "(" + text + ")" : text);
    return {text, t, true, false, true};
}

std::string Generator::initialValue(Ty t) {
    const int64_t v = valueOf(t);
    return literal(v, t);
}

Expr Generator::exact(Expr e) {
    if (e.exact) return e;
    return {"(" + spell(e.type) + ")" + e.text, e.type, true, false, e.constant};
}

// A part of a conditional assignment into type t: the value cast to t, or (nested) another
// conditional whose parts are.
Expr Generator::conditional(Ty t, unsigned depth) {
    if (depth < maxExprDepth() && rng_.percent(30)) {
        const Expr c = compare(depth + 1);
        const Expr a = conditional(t, depth + 1);
        const Expr b = conditional(t, depth + 1);
        return {"(" + c.text + " ? " + a.text + " : " + b.text + ")", t, true, false, false};
    }
    return castTo(t, expr(depth));
}

// The expression brought into type t: a cast that widens needs the whole value.
Expr Generator::castTo(Ty t, Expr e) {
    if (bytesOf(t) > bytesOf(e.type)) e = exact(e);
    return {"(" + spell(t) + ")" + e.text, t, true, false, e.constant};
}

// An expression to be stored into (or passed as) a value of type t: a narrower one must be exact.
// The dialect refuses a constant that its target cannot hold, where C converts it: a constant is
// cast to the target's type.
std::string Generator::convertedTo(Ty t, unsigned depth) {
    Expr e = expr(depth);
    if (e.constant) return castTo(t, e).text;
    if (bytesOf(e.type) < bytesOf(t)) e = exact(e);
    return e.text;
}

Expr Generator::expr(unsigned depth) {
    if (depth >= maxExprDepth() || rng_.percent(25 + 10 * depth)) return leaf(depth);
    Expr e = operation(depth);
    // A cast of any width around the operator's result (a one-bit result is left as it is).
    if (shapes_.wide && !e.oneBit && rng_.percent(15)) e = castTo(anyType(), e);
    return e;
}

Expr Generator::operation(unsigned depth) {
    switch (rng_.below(20)) {
    case 0:
    case 1: {
        Expr e = expr(depth + 1);
        // `~` of a one-bit value is its logical not in the dialect: such a value is widened first.
        const bool complement = rng_.percent(50);
        if ((complement && e.oneBit) || e.field) e.text = "(" + spell(U8) + ")" + e.text;
        Expr result{std::string(complement ? "(~" : "(-") + e.text + ")", e.type, false, false, e.constant};
        // A folded constant takes the type its value needs (-254, not a byte): back into the type.
        return e.constant ? castTo(e.type, result) : result;
    }
    case 2:
    case 3: {
        const Expr e = expr(depth + 1);
        return castTo(anyType(), e);
    }
    case 4:
        return divide(depth);
    case 5:
    case 6:
        return shift(depth);
    case 7:
    case 8:
    case 9:
        return compare(depth);
    case 10: {
        // The dialect decides || and && at compile time by one constant side (1 || x is the
        // constant 1): such an expression counts as a constant.
        Expr a = exactExpr(depth + 1), b = exactExpr(depth + 1);
        const Expr e{"(" + a.text + (rng_.percent(50) ? " && " : " || ") + b.text + ")",
                     U8,
                     true,
                     false,
                     a.constant || b.constant,
                     true};
        // Folded, it keeps a constant's type ((s8)1 || x is a signed byte): a byte as in C.
        return rich() && e.constant ? castTo(U8, e) : e;
    }
    case 11: {
        const Expr e = exactExpr(depth + 1);
        const Expr result{"(!" + e.text + ")", U8, true, false, e.constant, true};
        return rich() && e.constant ? castTo(U8, result) : result;
    }
    default:
        return binary(depth);
    }
}

Expr Generator::leaf(unsigned depth) {
    const unsigned r = rng_.below(100);
    if (r < 25) return constant(anyType());
    if (r < 35 && depth < maxExprDepth()) {
        const std::vector<const Function*> functions = callable(true);
        if (!functions.empty()) {
            const Function& f = chooseCall(functions);
            return {f.name + "(" + argumentsOf(f, depth + 1) + ")", f.result, true};
        }
    }
    const Place p = place(false, depth);
    Expr e{p.text, p.type, true, p.bits == 0, p.constant};
    e.field = p.bits != 0;
    e.oneBit = p.bits == 1;
    return e;
}

Expr Generator::binary(unsigned depth) {
    static const char* const kOps[] = {" + ", " - ", " * ", " & ", " | ", " ^ "};
    const unsigned op = rng_.below(6);
    Expr a = expr(depth + 1), b = expr(depth + 1);
    // Two bit fields: the dialect computes in the wider field's own type.
    if (a.field && b.field) b = castTo(U8, b);
    const Ty t = operationType(a.type, b.type);
    if (bytesOf(a.type) < bytesOf(t)) a = exact(a);
    if (bytesOf(b.type) < bytesOf(t)) b = exact(b);
    const bool stays = op >= 3 && a.exact && b.exact && a.type == b.type;
    // The dialect folds a product with 0 into a constant: a product with a constant side counts as
    // one.
    const bool constant = op == 2 ? a.constant || b.constant : a.constant && b.constant;
    return {"(" + a.text + kOps[op] + b.text + ")", t, stays, false, constant};
}

// A divisor of type t that is never 0 and never -1: a constant, or a value with bit 1 set and bit 0
// clear.
Expr Generator::divisor(Ty t, unsigned depth) {
    if (rng_.percent(40)) {
        int64_t v = valueOf(t);
        if (v == 0 || v == -1) v = 3;
        return castTo(t, {literal(v, t), t, true, false, true});
    }
    Expr e = expr(depth + 1);
    if (bytesOf(e.type) < bytesOf(t)) e = exact(e);  // the cast widens it
    const std::string inner = spell(t);
    const std::string outer = spell(t);
    return {"(" + outer + ")((" + inner + ")(" + e.text + " | 3) ^ 1)", t, true, false, e.constant};
}

Expr Generator::divide(unsigned depth) {
    Expr a = expr(depth + 1);
    const Ty t = operationType(a.type, anyType());
    const std::string op = rng_.percent(50) ? " / " : " % ";
    if (rich() && isSigned(t) && rng_.percent(30)) {
        // A negative constant as it is written, a signed byte in the dialect.
        const std::string divisor = "-" + std::to_string(2 + rng_.below(99));
        return {"(" + castTo(t, a).text + op + divisor + ")", t, true, false, a.constant};
    }
    const Expr d = divisor(t, depth);
    // 0 divided by anything is folded into a constant as well.
    return {"(" + castTo(t, a).text + op + d.text + ")", t, true, false, a.constant};
}

// A shift count of type unsigned int8 below the width of t.
Expr Generator::shiftCount(Ty t, unsigned depth) {
    const std::string mask = std::to_string(bitsOf(t) - 1);
    const Expr fixed{std::to_string(rng_.below(bitsOf(t))), U8, true, false, true};
    switch (rng_.below(3)) {
    case 0:
        return fixed;
    case 1: {
        const Expr e = expr(depth + 1);
        return {"(" + spell(U8) + ")(" + e.text + " & " + mask + ")", U8, true, false, e.constant};
    }
    default: {
        for (int tries = 0; tries < 4; ++tries) {
            const Place p = place(false, depth + 1);
            if (p.type == U8) return {"(" + p.text + " & " + mask + ")", U8};
        }
        return fixed;
    }
    }
}

Expr Generator::shift(unsigned depth) {
    Expr a = expr(depth + 1);
    const Ty t = unsignedOf(a.type);
    // The shifted value is unsigned and whole, in C's int (or unsigned int for 32 bits).
    const std::string value = a.isPlace && a.type == t ? a.text : "(" + spell(t) + ")" + a.text;
    const bool left = rng_.percent(50);
    const Expr count = shiftCount(t, depth);
    return {"(" + value + (left ? " << " : " >> ") + count.text + ")", t, !left, false, a.constant && count.constant};
}

Expr Generator::compare(unsigned depth) {
    static const char* const kOps[] = {" < ", " <= ", " > ", " >= ", " == ", " != "};
    Expr a = exactExpr(depth + 1), b = exactExpr(depth + 1);
    // An operand cast to another width or signedness first ((s8)(x % d) < 0).
    if (shapes_.wide && !a.oneBit && rng_.percent(30)) a = castTo(anyType(), a);
    if (shapes_.wide && !b.oneBit && rng_.percent(15)) b = castTo(anyType(), b);
    if (isSigned(a.type) != isSigned(b.type) && std::max(bytesOf(a.type), bytesOf(b.type)) == 4) {
        // C would compare them as unsigned: both in one type instead.
        const Ty t = rng_.percent(50) ? a.type : b.type;
        a = castTo(t, a);
        b = castTo(t, b);
    }
    // A compare that the range of its variable side decides (a signed byte >= -32768) is folded
    // into a constant in the dialect: one with a constant side counts as a constant.
    return {"(" + a.text + kOps[rng_.below(6)] + b.text + ")", U8, true, false, a.constant || b.constant};
}

std::string Generator::index(unsigned length, unsigned depth, bool* constant) {
    bool unused = false;
    bool& folded = constant != nullptr ? *constant : unused;
    folded = true;
    const unsigned r = rng_.below(10);
    if (r < 3) return std::to_string(rng_.below(length));
    if (r < 6) {
        std::vector<std::string> counters;
        for (const auto& [name, bound] : loopCounters_)
            if (bound <= length) counters.push_back(name);
        folded = false;
        if (!counters.empty()) return rng_.pick(counters);
    }
    // Any value: its low bits agree in both builds. Past the deepest expression an index is a
    // constant, so indices do not nest without end through the elements they read.
    folded = true;
    if (depth >= maxExprDepth()) return std::to_string(rng_.below(length));
    const Expr e = expr(depth + 1);
    folded = e.constant;
    const std::string masked = e.text + " & " + std::to_string(length - 1);
    // The index held in a value of any width, signed or unsigned (the mask keeps it below 128).
    if (shapes_.wide && rng_.percent(40)) return "(" + spell(anyType()) + ")(" + masked + ")";
    return masked;
}

std::vector<const Variable*> Generator::visible(bool writing) const {
    std::vector<const Variable*> all;
    for (const Variable& v : globals_)
        if (!(writing && ((current_ && current_->pure) || v.readOnly()))) all.push_back(&v);
    for (const Variable& v : locals_)
        if (!(writing && ((v.kind == Variable::Pointer && current_ && current_->pure) || v.readOnly())))
            all.push_back(&v);
    return all;
}

Generator::Place Generator::place(bool writing, unsigned depth) {
    const std::vector<const Variable*> vars = visible(writing);
    const Variable& v = *rng_.pick(vars);
    switch (v.kind) {
    case Variable::Scalar:
        return {v.name, v.type};
    case Variable::Array:
        return {v.name + "[" + index(v.length, depth) + "]", v.type};
    case Variable::Pointer:
        return {"*" + v.name, v.type};
    case Variable::Struct:
    case Variable::StructArray:
    case Variable::StructPointer:
        return member(v, depth);
    case Variable::Array2D: {
        const std::string column = index(v.length, depth);
        const std::string row = index(v.rows, depth);
        return {v.name + "[" + row + "][" + column + "]", v.type};
    }
    case Variable::ConstTable: {
        bool constant = false;
        const std::string i = index(v.length, depth, &constant);
        return {v.name + "[" + i + "]", v.type, constant};
    }
    case Variable::ConstTable2D: {
        bool rowConstant = false, columnConstant = false;
        const std::string row = index(v.rows, depth, &rowConstant);
        const std::string column = index(v.length, depth, &columnConstant);
        return {v.name + "[" + row + "][" + column + "]", v.type, rowConstant && columnConstant};
    }
    }
    return {v.name, v.type};
}

// A member of a structure variable, of an element of an array of them, or through a pointer: a
// scalar, an element of an array member, or a bit field.
Generator::Place Generator::member(const Variable& v, unsigned depth) {
    const StructType& s = structs_[v.structType];
    const Member& m = s.members[rng_.below(static_cast<unsigned>(s.members.size()))];
    std::string base = v.name;
    if (v.kind == Variable::StructArray) base += "[" + index(v.length, depth) + "]";
    std::string text = base + (v.kind == Variable::StructPointer ? "->" : ".") + m.name;
    if (m.length != 0) text += "[" + index(m.length, depth) + "]";
    return {text, m.type, false, m.bits};
}

// The address of a global scalar or array element of type t, if there is one.
std::string Generator::addressOf(Ty t) {
    std::vector<std::string> addresses;
    for (const Variable& v : globals_) {
        if (v.type != t) continue;
        if (v.kind == Variable::Scalar)
            addresses.push_back("&" + v.name);
        else if (v.kind == Variable::Array)
            addresses.push_back("&" + v.name + "[" + std::to_string(rng_.below(v.length)) + "]");
    }
    return addresses.empty() ? std::string() : rng_.pick(addresses);
}

std::vector<const Function*> Generator::callable(bool inExpression) const {
    std::vector<const Function*> list;
    const size_t end = current_ ? currentIndex_ : functions_.size();
    for (size_t i = 0; i < end; ++i) {
        const Function& f = functions_[i];
        if (inExpression && (!f.pure || !f.hasResult)) continue;
        if (current_ && current_->pure && !f.pure) continue;
        if (loopDepth_ + f.loopDepth > kMaxLoopDepth) continue;
        list.push_back(&f);
    }
    return list;
}

// One of the functions, whose loops now nest inside the loops around the call.
const Function& Generator::chooseCall(const std::vector<const Function*>& functions) {
    const Function& f = *rng_.pick(functions);
    deepest_ = std::max(deepest_, loopDepth_ + f.loopDepth);
    return f;
}

std::string Generator::argumentsOf(const Function& f, unsigned depth) {
    std::string text;
    for (size_t i = 0; i < f.params.size(); ++i) {
        if (i) text += ", ";
        if (static_cast<int>(i) == f.pointerParam)
            text += addressOf(f.params[i].second);
        else
            text += convertedTo(f.params[i].second, depth);
    }
    return text;
}

// A value stored into a one-bit field: the dialect stores whether the value is not 0, C its low
// bit; of a value's low bit alone the two agree.
std::string Generator::storedInto(const Place& p, const std::string& value) {
    return p.bits == 1 ? "(" + value + ") & 1" : value;
}

void Generator::assignment(unsigned depth) {
    const Place p = place(true, 1);
    if (p.bits == 1) {
        line(p.text + " = " + storedInto(p, convertedTo(p.type, 0)) + ";");
        return;
    }
    if (rng_.percent(10)) {
        const Expr c = compare(2);
        if (rich()) {
            const Expr a = conditional(p.type, 2);
            line(p.text + " = " + c.text + " ? " + a.text + " : " + conditional(p.type, 2).text + ";");
            return;
        }
        const Expr b = castTo(p.type, expr(2));
        const Expr a = castTo(p.type, expr(2));
        line(p.text + " = " + c.text + " ? " + a.text + " : " + b.text + ";");
        return;
    }
    line(p.text + " = " + convertedTo(p.type, 0) + ";");
}

void Generator::compoundAssignment(unsigned depth) {
    const Place p = place(true, 1);
    if (p.bits == 1) {
        // A one-bit field is stepped (turned over) alike in both; another operator stores whether
        // the result is not 0 in the dialect.
        line(p.text + (rng_.percent(50) ? "++;" : "--;"));
        return;
    }
    const unsigned r = rng_.below(12);
    if (r < 6) {
        static const char* const kOps[] = {" += ", " -= ", " *= ", " &= ", " |= ", " ^= "};
        if (shapes_.wide && bytesOf(p.type) >= 2 && rng_.percent(30)) {
            // A constant whose low byte is 0 (0x8000, 0x100): the code starts on a higher byte.
            int64_t v = valueOf(p.type) & ~int64_t{0xFF};
            if (v == 0) v = int64_t{1 + rng_.below(255)} << (8 * (1 + rng_.below(bytesOf(p.type) - 1)));
            if (v > maxOf(p.type)) v = 0x100;
            line(p.text + kOps[r] + castTo(p.type, {literal(v, p.type), p.type, true, false, true}).text + ";");
            return;
        }
        line(p.text + kOps[r] + convertedTo(p.type, 1) + ";");
    } else if (r < 8) {
        if (rich() && isSigned(p.type) && rng_.percent(30)) {
            line(p.text + (r == 6 ? " /= -" : " %= -") + std::to_string(2 + rng_.below(99)) + ";");
            return;
        }
        line(p.text + (r == 6 ? " /= " : " %= ") + divisor(p.type, 1).text + ";");
    } else if (r < 10 && !isSigned(p.type)) {
        line(p.text + (r == 8 ? " <<= " : " >>= ") + shiftCount(p.type, 1).text + ";");
    } else {
        static const char* const kSteps[] = {"++", "--"};
        const char* step = kSteps[rng_.below(2)];
        // A postfix step binds tighter than `*`: the pointed-at value is stepped, never the pointer.
        const std::string target = p.text[0] == '*' ? "(" + p.text + ")" : p.text;
        line(rng_.percent(50) ? target + step + ";" : step + p.text + ";");
    }
}

void Generator::callStatement(unsigned depth) {
    const std::vector<const Function*> functions = callable(false);
    if (functions.empty()) {
        assignment(depth);
        return;
    }
    const Function& f = chooseCall(functions);
    const std::string call = f.name + "(" + argumentsOf(f, 1) + ")";
    // A result goes to a local, which the callee cannot change behind the caller's back.
    std::vector<const Variable*> targets;
    for (const Variable& v : locals_)
        if (v.kind == Variable::Scalar) targets.push_back(&v);
    if (f.hasResult && !targets.empty() && rng_.percent(70)) {
        const Variable& v = *rng_.pick(targets);
        line(v.name + " = " + call + ";");
        return;
    }
    line(call + ";");
}

void Generator::ifStatement(unsigned depth) {
    line("if (" + (rng_.percent(70) ? compare(1) : exactExpr(1)).text + ") {");
    ++indent_;
    // A long body: its branch reaches past a conditional branch, sometimes past BRA.
    const bool longBody = shapes_.optimizer && depth == 0 && rng_.percent(20);
    block(depth + 1, longBody ? 8 + rng_.below(20) : 1 + rng_.below(3));
    --indent_;
    if (rng_.percent(50)) {
        line("} else {");
        ++indent_;
        block(depth + 1, 1 + rng_.below(3));
        --indent_;
    }
    line("}");
}

void Generator::loop(unsigned depth) {
    const std::string counter = "i" + std::to_string(counterCount_++);
    const unsigned bound = 1 + rng_.below(4);
    // The counter is declared at the top of the function; the body may index with it but never
    // writes it.
    ++loopDepth_;
    deepest_ = std::max(deepest_, loopDepth_);
    const unsigned form = rng_.below(3);
    if (form == 0) {
        line("for (" + counter + " = 0; " + counter + " < " + std::to_string(bound) + "; " + counter + "++) {");
    } else if (form == 1) {
        line(counter + " = 0;");
        line("while (" + counter + " < " + std::to_string(bound) + ") {");
    } else {
        line(counter + " = 0;");
        line("do {");
    }
    ++indent_;
    loopCounters_.push_back({counter, bound});
    block(depth + 1, 1 + rng_.below(3));
    if (form == 0 && rng_.percent(20)) line("if (" + compare(2).text + ") break;");
    if (form != 0) line(counter + "++;");
    loopCounters_.pop_back();
    --indent_;
    line(form == 2 ? "} while (" + counter + " < " + std::to_string(bound) + ");" : "}");
    --loopDepth_;
}

// An index that the statements of a walk do not change: a constant or a loop counter.
std::string Generator::stableIndex(unsigned length) {
    std::vector<std::string> counters;
    for (const auto& [name, bound] : loopCounters_)
        if (bound <= length) counters.push_back(name);
    if (!counters.empty() && rng_.percent(40)) return rng_.pick(counters);
    return std::to_string(rng_.below(length));
}

// A pointer walk: a local pointer set into an array (of scalars, a row of a 2-D array, an array
// member, an array of structures or unions), a few steps that store, update and move through it,
// kept within the array (or one past its end), then the difference of the pointer and an element's
// address stored.
void Generator::walk(unsigned depth) {
    struct Walkable {
        std::string base;  // the array: the name of its first element's address
        Ty type = U8;
        unsigned length = 0;
        int structType = -1;  // an array of structures or unions
    };
    std::vector<Walkable> arrays;
    for (const Variable* v : visible(true)) {
        switch (v->kind) {
        case Variable::Array:
            arrays.push_back({v->name, v->type, v->length});
            break;
        case Variable::Array2D:
            arrays.push_back({v->name + "[" + stableIndex(v->rows) + "]", v->type, v->length});
            break;
        case Variable::StructArray:
            arrays.push_back({v->name, v->type, v->length, v->structType});
            [[fallthrough]];
        case Variable::Struct: {
            const std::string base =
                v->kind == Variable::StructArray ? v->name + "[" + stableIndex(v->length) + "]" : v->name;
            for (const Member& m : structs_[v->structType].members)
                if (m.length != 0) arrays.push_back({base + "." + m.name, m.type, m.length});
            break;
        }
        default:
            break;
        }
    }
    if (arrays.empty()) {
        compoundAssignment(depth);
        return;
    }
    const Walkable a = rng_.pick(arrays);
    const std::string w = "w" + std::to_string(pointerCount_++);
    const StructType* s = a.structType >= 0 ? &structs_[a.structType] : nullptr;
    pointerDeclarations_.push_back((s ? std::string(s->keyword()) + " " + s->name : spell(a.type)) + " *" + w);
    unsigned at = rng_.below(a.length);
    const std::string first = at == 0 && rng_.percent(50) ? a.base
                              : rng_.percent(50)          ? a.base + " + " + std::to_string(at)
                                                          : "&" + a.base + "[" + std::to_string(at) + "]";
    line(w + " = " + first + ";");
    static const char* const kOps[] = {" += ", " -= ", " *= ", " &= ", " |= ", " ^= "};
    // An update of the value at `target` of type t (a bit field's when bits is not 0).
    auto update = [&](const std::string& target, Ty t) {
        const unsigned r = rng_.below(10);
        if (r < 6)
            line(target + kOps[r] + convertedTo(t, 1) + ";");
        else if (r < 7) {
            const Expr d = divisor(t, 1);
            line(target + (rng_.percent(50) ? " /= " : " %= ") + d.text + ";");
        } else if (r < 8 && !isSigned(t)) {
            const Expr count = shiftCount(t, 1);
            line(target + (rng_.percent(50) ? " <<= " : " >>= ") + count.text + ";");
        } else
            line(rng_.percent(50) ? "(" + target + ")--;" : "(" + target + ")++;");
    };
    const unsigned steps = 1 + rng_.below(4);
    for (unsigned k = 0; k < steps; ++k) {
        const unsigned r = rng_.below(10);
        if (at < a.length && r < 7) {
            if (s != nullptr) {
                const Member& m = s->members[rng_.below(static_cast<unsigned>(s->members.size()))];
                std::string target = w + "->" + m.name;
                if (m.length != 0) target += "[" + std::to_string(rng_.below(m.length)) + "]";
                if (r < 2)
                    line(target + " = " + storedInto({target, m.type, false, m.bits}, convertedTo(m.type, 1)) + ";");
                else if (m.bits == 1)
                    line("(" + target + ")++;");
                else
                    update(target, m.type);
                if (r < 4 && rng_.percent(50)) {
                    line(w + "++;");
                    ++at;
                }
            } else if (r < 3) {
                line("*" + w + "++ = " + convertedTo(a.type, 1) + ";");
                ++at;
            } else if (r < 4) {
                const Place p = place(true, 1);
                line(p.text + " = " +
                     storedInto(p, (bytesOf(p.type) < bytesOf(a.type) ? "(" + spell(p.type) + ")" : "") + "*" + w) +
                     ";");
            } else {
                update("*" + w, a.type);
            }
        } else if (r < 9 && at < a.length) {
            line(w + "++;");
            ++at;
        } else if (at > 0) {
            line(w + "--;");
            --at;
        }
    }
    // The difference in elements, from 0 up to the whole length either way.
    const unsigned to = rng_.below(a.length + 1);
    const std::string other = to == 0 && rng_.percent(50) ? a.base
                              : to == a.length            ? "(" + a.base + " + " + std::to_string(to) + ")"
                                                          : "&" + a.base + "[" + std::to_string(to) + "]";
    const Place p = place(true, 1);
    const Expr difference{"(" + spell(S16) + ")(" + w + " - " + other + ")", S16, true, false, false};
    line(p.text + " = " + storedInto(p, castTo(p.type, difference).text) + ";");
}

// goto forward over a block when a condition holds, or backward: a loop made of a label, a counter
// and a conditional goto.
void Generator::gotoStatement(unsigned depth) {
    const std::string label = "lab" + std::to_string(labelCount_++);
    if (rng_.percent(50) || depth >= maxBlockDepth() || loopDepth_ + 1 > kMaxLoopDepth) {
        line("if (" + compare(1).text + ") goto " + label + ";");
        block(depth + 1, 1 + rng_.below(2));
        line(label + ": ;");
        return;
    }
    const std::string counter = "i" + std::to_string(counterCount_++);
    const unsigned bound = 1 + rng_.below(3);
    ++loopDepth_;
    deepest_ = std::max(deepest_, loopDepth_);
    line(counter + " = 0;");
    line(label + ":");
    loopCounters_.push_back({counter, bound});
    block(depth + 1, 1 + rng_.below(2));
    loopCounters_.pop_back();
    line(counter + "++;");
    line("if (" + counter + " < " + std::to_string(bound) + ") goto " + label + ";");
    --loopDepth_;
}

void Generator::switchStatement(unsigned depth) {
    Expr e = exactExpr(1);
    const bool whole32 = bytesOf(e.type) == 4 && shapes_.wide && rng_.percent(70);
    if (whole32 && rng_.percent(30)) {
        // The 32-bit result of `&` with a small mask: its value is among the small cases.
        static const char* const kMasks[] = {"1", "3", "7", "15", "0xFF"};
        e = {"(" + e.text + " & " + kMasks[rng_.below(5)] + ")", e.type, true, false, e.constant};
    } else if (bytesOf(e.type) == 4 && !whole32) {
        e = castTo(rng_.percent(50) ? U16 : S8, e);
    }
    line("switch (" + e.text + ") {");
    std::vector<int64_t> used;
    const unsigned cases = 1 + rng_.below(whole32 ? 4 : 3);
    for (unsigned i = 0; i < cases; ++i) {
        int64_t v = valueOf(e.type);
        if (rng_.percent(50)) v = static_cast<int64_t>(rng_.below(4));
        if (whole32 && rng_.percent(40)) {
            // A small value in the low byte and more above it: equal to the value in its low byte
            // only.
            const uint32_t above = (1u + rng_.below(255)) << (8 * (1 + rng_.below(3)));
            const uint32_t pattern = above | rng_.below(4);
            v = isSigned(e.type) ? static_cast<int64_t>(static_cast<int32_t>(pattern)) : static_cast<int64_t>(pattern);
        }
        // The most negative 32-bit value has no literal.
        if (v == minOf(S32) || std::find(used.begin(), used.end(), v) != used.end()) continue;
        used.push_back(v);
        line("case " + std::to_string(v) + ":");
        ++indent_;
        block(depth + 1, 1 + rng_.below(2));
        if (rng_.percent(80)) line("break;");
        --indent_;
    }
    if (rng_.percent(60)) {
        line("default:");
        ++indent_;
        block(depth + 1, 1);
        --indent_;
    }
    line("}");
}

void Generator::statement(unsigned depth) {
    if (rich() && rng_.percent(target_.smallRam ? 8 : 14)) {
        if (rng_.percent(65))
            walk(depth);
        else
            gotoStatement(depth);
        return;
    }
    const unsigned r = rng_.below(100);
    if (r < 30)
        assignment(depth);
    else if (r < 50)
        compoundAssignment(depth);
    else if (r < 62)
        callStatement(depth);
    else if (r < 74 && depth < maxBlockDepth())
        ifStatement(depth);
    else if (r < 84 && depth < maxBlockDepth() && loopDepth_ + 1 <= kMaxLoopDepth)
        loop(depth);
    else if (r < 90 && depth < maxBlockDepth())
        switchStatement(depth);
    else if (r < 95 && current_ && current_->hasResult && depth > 0) {
        const std::string value = convertedTo(current_->result, 1);
        line("if (" + compare(1).text + ") return " + value + ";");
    } else
        assignment(depth);
}

void Generator::block(unsigned depth, unsigned count) {
    for (unsigned i = 0; i < count; ++i) statement(depth);
    // The same assignment three times running: a sequence the size optimizer factors.
    if (shapes_.optimizer && rng_.percent(60)) {
        std::ostringstream once;
        once.swap(out_);
        rng_.percent(50) ? assignment(depth) : compoundAssignment(depth);
        once.swap(out_);
        for (int k = 0; k < 3; ++k) out_ << once.str();
    }
}

void Generator::declareTypes() {
    const unsigned count = target_.smallRam ? 0 : rng_.below(3);
    for (unsigned i = 0; i < count; ++i) {
        StructType s;
        s.name = "st" + std::to_string(i);
        // Large structures (up to 14 members): an array of them passes 127 and 255 bytes of offset.
        const bool large = shapes_.wide && target_.largeArrays && rng_.percent(35);
        const unsigned members = large ? 6 + rng_.below(9) : 1 + rng_.below(4);
        for (unsigned m = 0; m < members; ++m) {
            s.members.push_back({"m" + std::to_string(m), anyType()});
            // An array member of 2 to 4 elements.
            if (rich() && rng_.percent(20)) s.members.back().length = 2 + rng_.below(3);
        }
        structs_.push_back(s);
        out_ << "struct " << s.name << " {";
        for (const Member& m : s.members)
            out_ << " " << spell(m.type) << " " << m.name << (m.length ? "[" + std::to_string(m.length) + "]" : "")
                 << ";";
        out_ << " };\n";
    }
    if (rich()) declareRichTypes();
}

// A structure of bit fields of 1 to 8 bits, and a union of a value with its byte (and word) views.
void Generator::declareRichTypes() {
    if (rng_.percent(75)) {
        StructType s;
        s.name = "sb" + std::to_string(structs_.size());
        // A field lies within one byte (the dialect lays no field across two).
        const unsigned fields = 2 + rng_.below(target_.smallRam ? 2 : 4);
        for (unsigned m = 0, used = 0; m < fields; ++m) {
            const unsigned bits = 1 + rng_.below(8 - used % 8);
            s.members.push_back({"f" + std::to_string(m), U8, 0, bits});
            used += bits;
        }
        structs_.push_back(s);
        out_ << "struct " << s.name << " {";
        for (const Member& m : s.members) out_ << " " << spell(U8) << " " << m.name << ":" << m.bits << ";";
        out_ << " };\n";
    }
    if (rng_.percent(60)) {
        StructType s;
        s.name = "su" + std::to_string(structs_.size());
        s.isUnion = true;
        const Ty whole =
            target_.smallRam || rng_.percent(50) ? (rng_.percent(50) ? U16 : S16) : (rng_.percent(50) ? U32 : S32);
        s.members.push_back({"v", whole});
        s.members.push_back({"b", rng_.percent(70) ? U8 : S8, bytesOf(whole)});
        if (bytesOf(whole) == 4 && rng_.percent(60)) s.members.push_back({"h", rng_.percent(70) ? U16 : S16, 2});
        structs_.push_back(s);
        out_ << "union " << s.name << " {";
        for (const Member& m : s.members)
            out_ << " " << spell(m.type) << " " << m.name << (m.length ? "[" + std::to_string(m.length) + "]" : "")
                 << ";";
        out_ << " };\n";
    }
}

// A structure's initial values, members in order (an array member's in braces, a bit field's within
// its width); a union has none (the dialect initialises no union: main sets it first).
std::string Generator::initializerOf(const StructType& s) {
    std::string text = "{";
    for (size_t m = 0; m < s.members.size(); ++m) {
        const Member& member = s.members[m];
        text += m ? ", " : "";
        if (member.bits != 0)
            text += std::to_string(valueOf(U8) & ((1 << member.bits) - 1));
        else if (member.length != 0)
            text += arrayInitializer(member.type, member.length);
        else
            text += initialValue(member.type);
    }
    return text + "}";
}

std::string Generator::arrayInitializer(Ty t, unsigned length) {
    std::string text = "{";
    for (unsigned k = 0; k < length; ++k) text += (k ? ", " : "") + initialValue(t);
    return text + "}";
}

// Globals of the rich shapes: arrays of structures of bit fields with a pointer into them, unions,
// const tables of one and two dimensions, a 2-D array.
void Generator::declareRichGlobals() {
    for (size_t t = 0; t < structs_.size(); ++t) {
        const StructType& s = structs_[t];
        if (!(s.hasFields() || s.isUnion) || !rng_.percent(85)) continue;
        Variable v;
        v.structType = static_cast<int>(t);
        v.name = std::string(s.isUnion ? "vu" : "vb") + std::to_string(globals_.size());
        v.kind = rng_.percent(70) ? Variable::StructArray : Variable::Struct;
        v.length = v.kind != Variable::StructArray ? 1 : target_.largeArrays ? 2u << rng_.below(2) : 2;
        ramBytes_ += v.length * s.bytes();
        out_ << s.keyword() << " " << s.name << " " << v.name;
        if (v.kind == Variable::StructArray) out_ << "[" << v.length << "]";
        if (!s.isUnion) {
            out_ << " = ";
            if (v.kind == Variable::StructArray) {
                out_ << "{";
                for (unsigned k = 0; k < v.length; ++k) out_ << (k ? ", " : "") << initializerOf(s);
                out_ << "}";
            } else {
                out_ << initializerOf(s);
            }
        }
        out_ << ";\n";
        globals_.push_back(v);
        if (s.hasFields() && rng_.percent(80)) {
            // Fields through a pointer.
            Variable p;
            p.kind = Variable::StructPointer;
            p.structType = v.structType;
            p.name = "q" + std::to_string(globals_.size());
            out_ << s.keyword() << " " << s.name << " *" << p.name << " = &" << v.name
                 << (v.kind == Variable::StructArray ? "[" + std::to_string(rng_.below(v.length)) + "]" : "") << ";\n";
            globals_.push_back(p);
        }
    }
    const unsigned tables = rng_.below(target_.smallRam ? 2 : 3);
    for (unsigned i = 0; i < tables; ++i) {
        Variable v;
        v.type = anyType();
        v.name = "ct" + std::to_string(globals_.size());
        out_ << "const " << spell(v.type) << " " << v.name;
        if (rng_.percent(50)) {
            v.kind = Variable::ConstTable;
            v.length = 2u << rng_.below(3);
            out_ << "[" << v.length << "] = " << arrayInitializer(v.type, v.length);
        } else {
            v.kind = Variable::ConstTable2D;
            v.rows = 2u << rng_.below(2);
            v.length = 2u << rng_.below(2);
            out_ << "[" << v.rows << "][" << v.length << "] = {";
            for (unsigned r = 0; r < v.rows; ++r) out_ << (r ? ", " : "") << arrayInitializer(v.type, v.length);
            out_ << "}";
        }
        out_ << ";\n";
        globals_.push_back(v);
    }
    if (rng_.percent(50)) {
        Variable v;
        v.kind = Variable::Array2D;
        v.type = anyType();
        v.name = "ar" + std::to_string(globals_.size());
        v.rows = target_.largeArrays ? 2u << rng_.below(2) : 2;
        v.length = target_.smallRam ? 2 : 2u << rng_.below(2);
        ramBytes_ += v.rows * v.length * bytesOf(v.type);
        out_ << spell(v.type) << " " << v.name << "[" << v.rows << "][" << v.length << "] = {";
        for (unsigned r = 0; r < v.rows; ++r) out_ << (r ? ", " : "") << arrayInitializer(v.type, v.length);
        out_ << "};\n";
        globals_.push_back(v);
    }
}

void Generator::declareGlobals() {
    // A rich program on the 14-bit core keeps to fewer globals: its locals take RAM of those banks.
    const unsigned count = target_.smallRam                 ? 1 + rng_.below(3)
                           : rich() && !target_.largeArrays ? 4 + rng_.below(6)
                                                            : 4 + rng_.below(8);
    for (unsigned i = 0; i < count; ++i) {
        Variable v;
        v.type = anyType();
        const unsigned r = rng_.below(100);
        if (r < 50) {
            v.kind = Variable::Scalar;
            v.name = "g" + std::to_string(i);
            out_ << spell(v.type) << " " << v.name << " = " << initialValue(v.type) << ";\n";
        } else if (r < 75) {
            v.kind = Variable::Array;
            v.name = "a" + std::to_string(i);
            v.length = target_.smallRam ? 2 : 2u << rng_.below(3);
            if (wideArrays() && rng_.percent(35)) {
                // Up to 256 bytes and 128 elements (an index mask of at most 127 keeps a signed byte
                // index positive).
                const unsigned most = std::min(128u, 256u / bytesOf(v.type));
                v.length = std::max(v.length, most >> rng_.below(3));
                if (!fitsRam(v.length * bytesOf(v.type))) v.length = 2u << rng_.below(3);
            }
            ramBytes_ += v.length * bytesOf(v.type);
            out_ << spell(v.type) << " " << v.name << "[" << v.length << "] = {";
            for (unsigned k = 0; k < v.length; ++k) out_ << (k ? ", " : "") << initialValue(v.type);
            out_ << "};\n";
        } else if (!structs_.empty()) {
            v.structType = static_cast<int>(rng_.below(static_cast<unsigned>(structs_.size())));
            const StructType& s = structs_[v.structType];
            const bool array = rng_.percent(40);
            v.kind = array ? Variable::StructArray : Variable::Struct;
            v.name = "v" + std::to_string(i);
            v.length = array ? 2u << rng_.below(2) : 1;
            if (array && wideArrays() && rng_.percent(50)) {
                // Up to 16 elements and 640 bytes.
                unsigned length = 16;
                while (length > v.length && (length * s.bytes() > 640 || !fitsRam(length * s.bytes()))) length /= 2;
                v.length = length;
            }
            ramBytes_ += v.length * s.bytes();
            auto one = [&] { return initializerOf(s); };
            out_ << s.keyword() << " " << s.name << " " << v.name;
            if (s.isUnion) {
                if (array) out_ << "[" << v.length << "]";
                out_ << ";\n";
            } else if (array) {
                out_ << "[" << v.length << "] = {";
                for (unsigned k = 0; k < v.length; ++k) out_ << (k ? ", " : "") << one();
                out_ << "};\n";
            } else {
                out_ << " = " << one() << ";\n";
            }
        } else {
            v.kind = Variable::Scalar;
            v.name = "g" + std::to_string(i);
            out_ << spell(v.type) << " " << v.name << " = " << initialValue(v.type) << ";\n";
        }
        globals_.push_back(v);
    }
    if (rich()) declareRichGlobals();
    // Pointers to some of the scalars and structures, declared after what they point at.
    const size_t scalars = globals_.size();
    for (size_t i = 0; i < scalars; ++i) {
        const Variable target = globals_[i];
        if (!rng_.percent(target_.smallRam ? 15 : 30)) continue;
        if (target.kind != Variable::Scalar && target.kind != Variable::Array && target.kind != Variable::Struct &&
            target.kind != Variable::StructArray)
            continue;
        Variable p;
        p.name = "p" + std::to_string(i);
        p.type = target.type;
        if (target.kind == Variable::Scalar || target.kind == Variable::Array) {
            p.kind = Variable::Pointer;
            const std::string address = addressOf(target.type);
            out_ << spell(p.type) << " *" << p.name << " = " << address << ";\n";
        } else {
            p.kind = Variable::StructPointer;
            p.structType = target.structType;
            out_ << structs_[p.structType].keyword() << " " << structs_[p.structType].name << " *" << p.name << " = &"
                 << target.name
                 << (target.kind == Variable::StructArray ? "[" + std::to_string(rng_.below(target.length)) + "]" : "")
                 << ";\n";
        }
        globals_.push_back(p);
    }
    out_ << checksumType() << " crc = " << (target_.smallRam ? "0xFFFF" : "0xFFFFFFFF") << ";\nu8 done = 0;\n\n";
}

// One to three scalar locals with initial values, added to the variables in scope; their
// declarations come back as text (the body is written into a fresh buffer after them).
std::string Generator::declareLocals(const std::string& prefix) {
    const unsigned count = 1 + rng_.below(target_.smallRam ? 2 : 3);
    for (unsigned i = 0; i < count; ++i) {
        Variable v;
        v.type = anyType();
        v.name = prefix + std::to_string(i);
        const std::string value = initialValue(v.type);
        line(spell(v.type) + " " + v.name + " = " + value + ";");
        locals_.push_back(v);
    }
    // A local 2-D array, a local structure.
    if (rich() && !target_.smallRam && rng_.percent(30)) {
        Variable v;
        v.kind = Variable::Array2D;
        // Where an array lies within one bank, with the function's other locals: 2 by 2 of 8 or 16 bits.
        v.type = target_.largeArrays ? anyType() : static_cast<Ty>(rng_.below(4));
        v.name = prefix + "x";
        v.rows = 2;
        v.length = target_.largeArrays ? 2u << rng_.below(2) : 2;
        std::string rows;
        for (unsigned r = 0; r < v.rows; ++r) rows += (r ? ", " : "") + arrayInitializer(v.type, v.length);
        line(spell(v.type) + " " + v.name + "[" + std::to_string(v.rows) + "][" + std::to_string(v.length) + "] = {" +
             rows + "};");
        locals_.push_back(v);
    }
    std::vector<int> initialised;
    for (size_t t = 0; t < structs_.size(); ++t)
        if (!structs_[t].isUnion && structs_[t].bytes() <= (target_.smallRam ? 4u : target_.largeArrays ? 24u : 8u))
            initialised.push_back(static_cast<int>(t));
    if (rich() && !target_.smallRam && !initialised.empty() && rng_.percent(30)) {
        Variable v;
        v.kind = Variable::Struct;
        v.structType = rng_.pick(initialised);
        v.name = prefix + "s";
        v.length = 1;
        const StructType& s = structs_[v.structType];
        line(std::string(s.keyword()) + " " + s.name + " " + v.name + " = " + initializerOf(s) + ";");
        locals_.push_back(v);
    }
    const std::string declarations = out_.str();
    out_.str("");
    return declarations;
}

void Generator::defineFunction(size_t index) {
    Function& f = functions_[index];
    current_ = &f;
    currentIndex_ = index;
    locals_.clear();
    counterCount_ = 0;
    deepest_ = 0;
    pointerDeclarations_.clear();

    std::ostringstream header;
    header << (f.hasResult ? spell(f.result) : std::string("void")) << " " << f.name << "(";
    for (size_t i = 0; i < f.params.size(); ++i) {
        const auto& [name, type] = f.params[i];
        header << (i ? ", " : "") << spell(type) << (static_cast<int>(i) == f.pointerParam ? " *" : " ") << name;
        locals_.push_back({static_cast<int>(i) == f.pointerParam ? Variable::Pointer : Variable::Scalar, name, type});
    }
    if (f.params.empty()) header << "void";
    header << ")";

    // The body is written first so that its loop counters can be declared above it.
    std::ostringstream saved;
    saved.swap(out_);
    indent_ = 1;
    const std::string declarations = declareLocals("l" + std::to_string(index) + "_");
    // A small part's rich programs keep to fewer statements: their walks and tables take room.
    const unsigned statements = rich() && target_.smallRam       ? 1 + rng_.below(3)
                                : rich() && !target_.largeArrays ? 2 + rng_.below(4)
                                                                 : 2 + rng_.below(target_.smallRam ? 3 : 5);
    block(0, statements);
    if (f.hasResult) line("return " + convertedTo(f.result, 0) + ";");
    const std::string body = out_.str();
    out_.swap(saved);
    f.loopDepth = deepest_;

    out_ << header.str() << "\n{\n";
    for (unsigned i = 0; i < counterCount_; ++i) out_ << "   u8 i" << i << ";\n";
    for (const std::string& pointer : pointerDeclarations_) out_ << "   " << pointer << ";\n";
    out_ << declarations << body << "}\n\n";
    current_ = nullptr;
}

// NAME+OFFSET:BYTES and the C value of every global the checksum folds in, as the dialect lays out
// structures (members in order, no padding; a union's first member is the whole of it). A bit field
// is folded into the checksum only: where NAME is empty.
std::vector<Generator::Checked> Generator::checkedValues() const {
    std::vector<Checked> values;
    auto add = [&](const std::string& name, unsigned offset, Ty t, const std::string& value) {
        std::string where = name;
        if (offset) where += "+" + std::to_string(offset);
        if (bytesOf(t) > 1) where += ":" + std::to_string(bytesOf(t));
        values.push_back({where, value});
    };
    for (const Variable& v : globals_) {
        switch (v.kind) {
        case Variable::Scalar:
            add(v.name, 0, v.type, v.name);
            break;
        case Variable::Array:
            for (unsigned k = 0; k < v.length; ++k)
                add(v.name, k * bytesOf(v.type), v.type, v.name + "[" + std::to_string(k) + "]");
            break;
        case Variable::Array2D:
            for (unsigned r = 0; r < v.rows; ++r)
                for (unsigned k = 0; k < v.length; ++k)
                    add(v.name, (r * v.length + k) * bytesOf(v.type), v.type,
                        v.name + "[" + std::to_string(r) + "][" + std::to_string(k) + "]");
            break;
        case Variable::Struct:
        case Variable::StructArray: {
            const StructType& s = structs_[v.structType];
            for (unsigned k = 0; k < v.length; ++k) {
                unsigned offset = k * s.bytes();
                const std::string element = v.kind == Variable::StructArray ? "[" + std::to_string(k) + "]" : "";
                for (const Member& m : s.members) {
                    const std::string value = v.name + element + "." + m.name;
                    if (m.bits != 0) {
                        values.push_back({"", value});
                        continue;
                    }
                    for (unsigned e = 0; e < std::max(m.length, 1u); ++e)
                        add(v.name, offset + e * bytesOf(m.type), m.type,
                            m.length ? value + "[" + std::to_string(e) + "]" : value);
                    if (s.isUnion) break;
                    offset += m.bytes();
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return values;
}

// Each union's whole value, set before anything reads it.
void Generator::initializeUnions() {
    for (const Variable& v : globals_) {
        if ((v.kind != Variable::Struct && v.kind != Variable::StructArray) || !structs_[v.structType].isUnion)
            continue;
        const Member& whole = structs_[v.structType].members[0];
        for (unsigned k = 0; k < v.length; ++k) {
            const std::string element = v.kind == Variable::StructArray ? "[" + std::to_string(k) + "]" : "";
            line(v.name + element + "." + whole.name + " = " + initialValue(whole.type) + ";");
        }
    }
}

void Generator::defineMain() {
    currentIndex_ = functions_.size();
    locals_.clear();
    counterCount_ = 0;
    pointerDeclarations_.clear();
    std::ostringstream saved;
    saved.swap(out_);
    indent_ = 1;
    const std::string declarations = declareLocals("m");
    initializeUnions();
    // A rich program's main on a word core (with its 32-bit operations) keeps within a page.
    const unsigned statements = !rich()                ? (target_.smallRam ? 3 + rng_.below(5) : 6 + rng_.below(8))
                                : target_.smallRam     ? 1 + rng_.below(3)
                                : !target_.largeArrays ? 3 + rng_.below(4)
                                                       : 6 + rng_.below(8);
    block(0, statements);
    const std::vector<Checked> values = checkedValues();
    // With the rich shapes the checksum is folded in a function of its own: main stays within a
    // page of the word cores.
    std::string mixes;
    for (const Checked& c : values) mixes += "   mix(" + c.value + ");\n";
    if (rich())
        line("mix_all();");
    else
        out_ << mixes;
    line("done = 0xA5;");
    const std::string body = out_.str();
    out_.swap(saved);

    if (rich()) out_ << "void mix_all(void)\n{\n" << mixes << "}\n\n";
    out_ << "void main()\n{\n";
    for (unsigned i = 0; i < counterCount_; ++i) out_ << "   u8 i" << i << ";\n";
    for (const std::string& pointer : pointerDeclarations_) out_ << "   " << pointer << ";\n";
    out_ << declarations << body;
    out_ << "#ifdef " << target_.compilerMacro << "\n   while (1) ;\n#else\n";
    auto print = [&](const std::string& where, const std::string& value, unsigned bytes) {
        const std::string mask = bytes == 1   ? "(unsigned long)(u8)"
                                 : bytes == 2 ? "(unsigned long)(u16)"
                                              : "(unsigned long)(u32)";
        out_ << "   printf(\"// expect " << where << " %lu\\n\", " << mask << "(" << value << "));\n";
    };
    for (const auto& [where, value] : values) {
        if (where.empty()) continue;
        const size_t colon = where.find(':');
        print(where, value,
              colon == std::string::npos ? 1 : static_cast<unsigned>(std::stoul(where.substr(colon + 1))));
    }
    if (target_.smallRam)
        print("crc:2", "crc", 2);
    else
        print("crc:4", "crc", 4);
    print("done", "done", 1);
    out_ << "#endif\n}\n";
}

std::string Generator::program() {
    out_ << "#ifdef " << target_.compilerMacro << "\n#device " << target_.device << "\n#fuses " << target_.fuses
         << "\n#else\n#include <stdio.h>\n#define int8 char\n#define int16 short\n#define int32 int\n#endif\n";
    for (const TypeFacts& t : kTypes) out_ << "typedef " << t.spelled << " " << t.alias << ";\n";
    out_ << "\n";
    declareTypes();
    declareGlobals();
    out_ << "void mix(" << checksumType() << " v)\n{\n   crc = ((crc << 3) | (crc >> " << (target_.smallRam ? 13 : 29)
         << ")) ^ v;\n}\n\n";

    const unsigned count = shapes_.optimizer ? 4 + rng_.below(4) : 1 + rng_.below(target_.smallRam ? 3 : 5);
    for (unsigned i = 0; i < count; ++i) {
        Function f;
        f.name = "f" + std::to_string(i);
        f.hasResult = rng_.percent(70);
        f.result = anyType();
        f.pure = f.hasResult && rng_.percent(50);
        // Up to 8 parameters in the rich shapes (5 where arrays are kept small, 2 on a small part).
        const unsigned params = !rich() || target_.smallRam ? rng_.below(target_.smallRam ? 3 : 4)
                                                            : rng_.below(target_.largeArrays ? 9 : 6);
        for (unsigned k = 0; k < params; ++k)
            f.params.push_back({"f" + std::to_string(i) + "_" + std::string(1, static_cast<char>('a' + k)), anyType()});
        if (!f.pure && !f.params.empty() && rng_.percent(30)) {
            const int k = static_cast<int>(rng_.below(static_cast<unsigned>(f.params.size())));
            bool addressable = false;
            for (const Variable& v : globals_)
                addressable |=
                    (v.kind == Variable::Scalar || v.kind == Variable::Array) && v.type == f.params[k].second;
            if (addressable) f.pointerParam = k;
        }
        functions_.push_back(f);
    }
    for (size_t i = 0; i < functions_.size(); ++i) defineFunction(i);
    defineMain();
    return out_.str();
}

}  // namespace

std::string generateRandomProgram(uint64_t seed, const RandomProgramTarget& target, const RandomProgramShapes& shapes) {
    return Generator(seed, target, shapes).program();
}

}  // namespace zul::testing
