// The expression evaluator: a recursive-descent parser over the dialect's C expressions that
// evaluates while it parses. Values are either lvalues (an address in target RAM, read and written
// only through the callback, exactly the bytes of the value) or computed numbers.
#include "Evaluator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zul::watch {

namespace {

// Evaluates a C expression against a program's identifiers and target RAM and prints the result as
// text. Evaluator::run() splits off a format suffix, assignment() descends one method per
// precedence level to primary(), and show() formats the Value that comes back. A Value may stay a
// mere place in RAM: load() turns it into a number and store() writes to it, both through ram().
// typeOf() and typeOfCode() build a Type from the identifier table when it is needed. The limits
// on steps, expansions and output count over the object's life, so Evaluate(), FormatIdentifier()
// and TypeName() each make a new Evaluator.
struct Type;
using TypeP = std::shared_ptr<const Type>;

struct Type {
    enum Kind { Int, Float, Bit, Ptr, Array, Struct, Void } k = Void;
    unsigned size = 0;  // bytes (0 for bits and void)
    bool isSigned = false;
    unsigned bits = 0;  // width of a bit variable or bit field
    bool isChar = false;
    TypeP elem;
    // 0 when the length is not known; postfix() then checks no upper bound and show() prints up to
    // 80 characters of a string.
    unsigned count = 0;
    // The id of the struct or union identifier. Members are looked up through it when needed and
    // not stored here, so a struct with a pointer to itself does not recurse.
    uint16_t structId = 0;
};

// The object itself is not const, so callers may cast constness away to set elem or bits right
// after this call. Once it is shared, a Type must not change.
TypeP make(Type::Kind k, unsigned size, bool isSigned = false) {
    auto t = std::make_shared<Type>();
    t->k = k;
    t->size = size;
    t->isSigned = isSigned;
    return t;
}

// With lvalue set, address and bitOffset say where the value lies, and i and f mean nothing yet.
// Otherwise the number is in f for a Float and in i for the other kinds.
struct Value {
    TypeP t;
    bool lvalue = false;
    uint32_t address = 0;
    unsigned bitOffset = 0;
    int64_t i = 0;
    double f = 0;
};

uint64_t mask(unsigned bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

// Cuts v to the target's width and extends the sign from the top bit kept: 200 in one byte gives
// 200 unsigned and -56 signed, and 300 gives 44. A signed call needs at least one byte.
int64_t truncate(int64_t v, unsigned bytes, bool isSigned) {
    const unsigned bits = bytes * 8;
    uint64_t u = uint64_t(v) & mask(bits);
    if (isSigned && bits < 64 && (u >> (bits - 1)) & 1) u |= ~mask(bits);
    return int64_t(u);
}

class Evaluator {
public:
    Evaluator(const DebugInfo& info, const Function* scope, RamAccess ram) : info_(info), scope_(scope), ram_(ram) {}

    std::string run(const std::string& text) {
        std::string expression = text, format;
        // A format suffix: the last "," outside brackets and quotes followed by h, b, c, s or .N.
        const size_t comma = text.rfind(',');
        // "total,.2" is split into the expression "total" and the format ".2". Any other text
        // after the last comma stays in the expression for the parser to judge.
        if (comma != std::string::npos) {
            std::string suffix = trim(text.substr(comma + 1));
            if (suffix == "h" || suffix == "H" || suffix == "b" || suffix == "B" || suffix == "c" || suffix == "C" ||
                suffix == "s" || suffix == "S" ||
                (suffix.size() >= 2 && suffix[0] == '.' && std::all_of(suffix.begin() + 1, suffix.end(), ::isdigit))) {
                format = suffix;
                for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                expression = text.substr(0, comma);
            }
        }
        src_ = expression;
        pos_ = 0;
        skip();
        if (pos_ >= src_.size()) throw EvaluationError("empty expression");
        Value v = assignment();
        skip();
        // assignment() stops at the first thing it cannot use, so text left over is an error: "3
        // 4" fails at the 4.
        if (pos_ != src_.size()) throw EvaluationError("unexpected \"" + src_.substr(pos_, 10) + "\"");
        return show(v, format);
    }

    std::string showIdentifier(const Identifier& e) { return show(valueOf(e), ""); }

    // The order of the steps fixes the meaning: the base type comes first, then the pointer around
    // it, then the array around that, so an identifier with both flags is an array of pointers.
    TypeP typeOf(const Identifier& e, int depth = 0) {
        if (depth > 32) throw EvaluationError("types nest too deep");
        TypeP t = typeOfCode(e.type, depth + 1);
        if (e.kind == kind::Stru || e.kind == kind::Unio) return structType(e);
        if (e.has(attr::Char) && t->k == Type::Int) {
            auto c = std::make_shared<Type>(*t);
            c->isChar = true;
            t = c;
        }
        if (e.has(attr::Ptr)) {
            unsigned bits = info_.pointerBits;
            // A single pointer may have its own width, an 8 or 16 in bits, which then wins over
            // the program's default.
            if (!e.has(attr::Array) && (e.bits == 8 || e.bits == 16)) bits = e.bits;
            auto p = make(Type::Ptr, bits / 8);
            std::const_pointer_cast<Type>(p)->elem = t;
            t = p;
        }
        if (e.has(attr::Array)) {
            std::vector<unsigned> dims{e.entries};
            for (uint16_t id = static_cast<uint16_t>(e.id + 1);; ++id) {
                const Identifier* s = info_.find(id);
                if (!s || s->kind != kind::Subs || s->parent != e.id) break;
                dims.push_back(s->entries);
            }
            // Wrapped from the last dimension outward: one-byte elements with the dimensions 2 and
            // 3 give an array of 3 with size 3, then an array of 2 around it with size 6.
            for (auto d = dims.rbegin(); d != dims.rend(); ++d) {
                auto a = std::make_shared<Type>();
                a->k = Type::Array;
                a->elem = t;
                a->count = *d;
                a->size = t->size * *d;
                t = a;
            }
        }
        return t;
    }

private:
    // ---- types ----
    TypeP typeOfCode(uint16_t code, int depth) {
        if (depth > 32) throw EvaluationError("types nest too deep");
        // Bit 15 means a pointer to the type in the other 15 bits: 0x8009 is a pointer to a signed
        // one-byte integer.
        if (code & 0x8000) {
            auto p = make(Type::Ptr, info_.pointerBits / 8);
            std::const_pointer_cast<Type>(p)->elem = typeOfCode(code & 0x7FFF, depth + 1);
            return p;
        }
        switch (code) {
        case 0:
        case 16:
            return make(Type::Void, 0);
        case 8:
            return make(Type::Int, 1);
        case 9:
            return make(Type::Int, 1, true);
        case 10:
        case 15:
            return make(Type::Int, 2);
        case 11:
            return make(Type::Int, 2, true);
        case 12:
            return make(Type::Int, 4);
        case 13:
            return make(Type::Int, 4, true);
        case 14:
            return make(Type::Float, 4);
        default:
            break;
        }
        // The codes 1 to 7 are bit types of that many bits; the size stays 0 because such a value
        // has a bit position, not whole bytes.
        if (code >= 1 && code <= 7) {
            auto b = std::make_shared<Type>();
            b->k = Type::Bit;
            b->bits = code;
            return b;
        }
        // From here the code is an identifier's id. Ids start at 17, above the built-in codes, so
        // the two cannot be mixed up.
        const Identifier* e = info_.find(code);
        if (!e) return make(Type::Void, 0);
        if (e->kind == kind::Proc) return make(Type::Int, 2);
        return typeOf(*e, depth + 1);
    }

    TypeP structType(const Identifier& e) {
        auto s = std::make_shared<Type>();
        s->k = Type::Struct;
        s->size = e.bits / 8;
        s->structId = e.id;
        return s;
    }

    std::vector<const Identifier*> members(uint16_t structId) const {
        std::vector<const Identifier*> list;
        for (const auto& [id, e] : info_.identifiers)
            if (id > structId && e.parent == structId && e.kind == kind::Elem) list.push_back(&e);
        return list;
    }

    Value memberOf(const Value& base, const std::string& name) {
        if (base.t->k != Type::Struct || !base.lvalue) throw EvaluationError("expecting a structure or union");
        for (const Identifier* m : members(base.t->structId))
            if (m->name == name) return memberValue(base, *m);
        throw EvaluationError("\"" + name + "\" is not a member");
    }

    Value memberValue(const Value& base, const Identifier& m) {
        Value v;
        v.lvalue = true;
        v.t = typeOf(m);
        // Member locations are bit offsets from the start of a struct: 19 means byte 2, bit 3. In
        // a union every member starts at 0.
        const unsigned offset =
            info_.find(base.t->structId) && info_.find(base.t->structId)->kind == kind::Unio ? 0 : m.location;
        v.address = base.address + offset / 8;
        v.bitOffset = v.t->k == Type::Bit ? offset % 8 : 0;
        return v;
    }

    // ---- RAM ----
    uint8_t* ram(uint32_t address, unsigned count) {
        // The pointer returned leads straight to the callback's bytes. store() writes through it
        // and makes no further call, so a callback that hands out a copy loses the write.
        if (!ram_.read) throw EvaluationError("no target memory to read");
        if (count == 0) count = 1;
        // The callback takes 16-bit numbers, so the span must end within 64 KB; without the test
        // the casts would quietly wrap the address.
        if (address + count > 0x10000 || count > 0xFFFF) throw EvaluationError("address out of range");
        uint8_t* bytes = nullptr;
        if (!ram_.read(ram_.context, static_cast<uint16_t>(address), static_cast<uint16_t>(count), &bytes) || !bytes)
            throw EvaluationError("cannot read memory at " + hex(address, 4));
        return bytes;
    }

    // A field may cross a byte border: 4 bits at offset 6 give (6 + 4 + 7) / 8 = 2 bytes.
    unsigned bitSpan(const Value& v) const { return (v.bitOffset + v.t->bits + 7) / 8; }

    // A Value that is already a number passes through, so loading twice does no harm and reads no
    // RAM again. Bytes are joined low first.
    Value load(const Value& v) {
        if (!v.lvalue) return v;
        Value r;
        r.t = v.t;
        switch (v.t->k) {
        case Type::Bit: {
            const unsigned n = bitSpan(v);
            const uint8_t* p = ram(v.address, n);
            uint64_t x = 0;
            for (unsigned k = 0; k < n; ++k) x |= uint64_t(p[k]) << (8 * k);
            r.i = int64_t((x >> v.bitOffset) & mask(v.t->bits));
            return r;
        }
        case Type::Int:
        case Type::Ptr:
        case Type::Float: {
            const uint8_t* p = ram(v.address, v.t->size);
            uint64_t x = 0;
            for (unsigned k = 0; k < v.t->size; ++k) x |= uint64_t(p[k]) << (8 * k);
            if (v.t->k == Type::Float)
                r.f = DecodeFloat(uint32_t(x));
            else
                r.i = truncate(int64_t(x), v.t->size, v.t->isSigned);
            return r;
        }
        case Type::Array:
            // An array in an expression is the address of its first element.
            r.t = pointerTo(v.t->elem);
            r.i = v.address;
            return r;
        default:
            throw EvaluationError("not a number");
        }
    }

    void store(const Value& target, const Value& source) {
        if (!target.lvalue) throw EvaluationError("the left side cannot be assigned");
        const Value s = load(source);
        switch (target.t->k) {
        case Type::Bit: {
            const unsigned n = bitSpan(target);
            uint8_t* p = ram(target.address, n);
            uint64_t x = 0;
            for (unsigned k = 0; k < n; ++k) x |= uint64_t(p[k]) << (8 * k);
            // Only the field's own bits may change, since its neighbours share the bytes. Writing
            // 5 to 3 bits at offset 2 of 0xFF uses the mask 0x1C: 0xE3 | 0x14 gives 0xF7.
            const uint64_t m = mask(target.t->bits) << target.bitOffset;
            x = (x & ~m) | ((uint64_t(asInt(s)) << target.bitOffset) & m);
            for (unsigned k = 0; k < n; ++k) p[k] = static_cast<uint8_t>(x >> (8 * k));
            return;
        }
        case Type::Int:
        case Type::Ptr:
        case Type::Float: {
            uint8_t* p = ram(target.address, target.t->size);
            const uint64_t x = target.t->k == Type::Float ? EncodeFloat(asFloat(s)) : uint64_t(asInt(s));
            for (unsigned k = 0; k < target.t->size; ++k) p[k] = static_cast<uint8_t>(x >> (8 * k));
            return;
        }
        default:
            throw EvaluationError("only numbers can be assigned");
        }
    }

    // Addresses made by the evaluator are 16 bits wide whatever pointerBits says, because RAM is
    // reached by 16-bit addresses.
    static TypeP pointerTo(TypeP t) {
        auto p = std::make_shared<Type>();
        p->k = Type::Ptr;
        p->size = 2;
        p->elem = std::move(t);
        return p;
    }

    static int64_t asInt(const Value& v) { return v.t->k == Type::Float ? int64_t(v.f) : v.i; }
    static double asFloat(const Value& v) { return v.t->k == Type::Float ? v.f : double(v.i); }

    static Value number(int64_t x, unsigned size, bool isSigned) {
        Value v;
        v.t = make(Type::Int, size, isSigned);
        v.i = truncate(x, size, isSigned);
        return v;
    }

    // ---- identifiers ----
    Value valueOf(const Identifier& e) {
        // A constant keeps its value in location. Read as signed 16 bits, 0xFFFF is -1, so this
        // must come before the test that takes 0xFFFF for no place.
        if (e.kind == kind::Cons) return number(int16_t(e.location), 2, true);
        if (e.kind == kind::Proc) {
            for (const Function& f : info_.functions)
                if (f.id == e.id || f.name == e.name) return number(f.start, 4, false);
            throw EvaluationError("function \"" + e.name + "\" has no code");
        }
        if (e.location == 0xFFFF) throw EvaluationError("\"" + e.name + "\" has no place in memory");
        if (e.has(attr::Const)) throw EvaluationError("\"" + e.name + "\" lies in program memory");
        Value v;
        v.lvalue = true;
        v.t = typeOf(e);
        // Bit variables count location in bits, the others in bytes: location 291 is byte 36, bit
        // 3.
        v.address = v.t->k == Type::Bit ? e.location / 8u : e.location;
        v.bitOffset = v.t->k == Type::Bit ? e.location % 8u : 0;
        return v;
    }

    const Identifier* lookup(const std::string& name) const {
        // Inner names hide outer ones: parameters of the function first, then its variables and
        // constants, then globals with scope 0. Without a scope, or with a function of id 0, only
        // the globals are searched.
        if (scope_ && scope_->id) {
            for (const auto& [id, e] : info_.identifiers)
                if (e.kind == kind::Para && e.parent == scope_->id && e.name == name) return &e;
            // A match with the top bit of scope set is provisional and gives way to a later match;
            // one without it stays.
            const Identifier* found = nullptr;
            for (const auto& [id, e] : info_.identifiers)
                if ((e.kind == kind::Var || e.kind == kind::Cons) && (e.scope & 0x3FFF) == scope_->id &&
                    e.scope != 0xFFFF && e.name == name && (!found || (found->scope & 0x8000)))
                    found = &e;
            if (found) return found;
        }
        for (const auto& [id, e] : info_.identifiers)
            if ((e.kind == kind::Var || e.kind == kind::Cons || e.kind == kind::Proc) && e.scope == 0 && e.name == name)
                return &e;
        return nullptr;
    }

    // ---- lexing ----
    static std::string trim(const std::string& s) {
        const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
        return a == std::string::npos ? "" : s.substr(a, b - a + 1);
    }
    void skip() {
        while (pos_ < src_.size() && std::isspace(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    }
    // Skips blanks and moves past op only if op stands there as a whole operator; on failure only
    // the blanks are used up. Each precedence level can therefore simply ask for its own
    // operators.
    bool accept(const char* op) {
        skip();
        const size_t n = std::strlen(op);
        if (src_.compare(pos_, n, op) != 0) return false;
        // "&" is not the start of "&&", "<" not of "<<" or "<=", and so on.
        if (n == 1 && pos_ + 1 < src_.size()) {
            const char c = src_[pos_ + 1];
            // In "a && b" the level for & meets the first & and must refuse it, or logicalAnd()
            // would never see its operator.
            if (std::strchr("&|<>+-=", op[0]) && c == op[0]) return false;
            if (std::strchr("<>!=+-*/%&|^", op[0]) && c == '=') return false;
            if (op[0] == '-' && c == '>') return false;
        }
        if (n == 2 && (std::strcmp(op, "<<") == 0 || std::strcmp(op, ">>") == 0) && pos_ + 2 < src_.size() &&
            src_[pos_ + 2] == '=')
            return false;
        pos_ += n;
        return true;
    }
    void expect(const char* op) {
        if (!accept(op)) throw EvaluationError(std::string("expecting \"") + op + "\"");
    }
    std::string identifier() {
        skip();
        const size_t start = pos_;
        // An @ counts only as the first character. An empty result means no name stands here; the
        // position is then unchanged but for blanks.
        while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_' ||
                                      (pos_ == start && src_[pos_] == '@')))
            ++pos_;
        return src_.substr(start, pos_ - start);
    }

    // ---- grammar ----
    // assignment: conditional [ ("=" | "+=" | ...) assignment ]
    Value assignment() {
        Value left = logicalOr();
        static const char* ops[] = {"<<=", ">>=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "="};
        for (const char* op : ops) {
            skip();
            if (src_.compare(pos_, std::strlen(op), op) == 0 && !(op[0] == '=' && src_.compare(pos_, 2, "==") == 0)) {
                pos_ += std::strlen(op);
                // Recursion makes assignment group to the right: in "a = b = 3" b is stored first,
                // and the inner call returns b.
                Value right = assignment();
                if (op[0] != '=') right = binary(std::string(op, std::strlen(op) - 1), load(left), load(right));
                store(left, right);
                // Returns the place, not the number, so the result shown is read back from RAM:
                // 300 assigned to an unsigned one-byte variable shows 44.
                return left;
            }
        }
        return left;
    }
    Value logicalOr() {
        Value v = logicalAnd();
        while (accept("||")) {
            // The right operand is parsed in any case, because parsing is the only way past its
            // text. The result is 0 or 1 in one byte.
            Value r = logicalAnd();
            v = number(truth(v) || truth(r), 1, false);
        }
        return v;
    }
    Value logicalAnd() {
        Value v = bitOr();
        while (accept("&&")) {
            Value r = bitOr();
            v = number(truth(v) && truth(r), 1, false);
        }
        return v;
    }
    bool truth(const Value& v) {
        const Value x = load(v);
        return x.t->k == Type::Float ? x.f != 0 : x.i != 0;
    }
    Value bitOr() {
        Value v = bitXor();
        while (accept("|")) v = binary("|", load(v), load(bitXor()));
        return v;
    }
    Value bitXor() {
        Value v = bitAnd();
        while (accept("^")) v = binary("^", load(v), load(bitAnd()));
        return v;
    }
    Value bitAnd() {
        Value v = equality();
        while (accept("&")) v = binary("&", load(v), load(equality()));
        return v;
    }
    Value equality() {
        Value v = relational();
        for (;;) {
            if (accept("=="))
                v = binary("==", load(v), load(relational()));
            else if (accept("!="))
                v = binary("!=", load(v), load(relational()));
            else
                return v;
        }
    }
    Value relational() {
        Value v = shift();
        for (;;) {
            if (accept("<="))
                v = binary("<=", load(v), load(shift()));
            else if (accept(">="))
                v = binary(">=", load(v), load(shift()));
            else if (accept("<"))
                v = binary("<", load(v), load(shift()));
            else if (accept(">"))
                v = binary(">", load(v), load(shift()));
            else
                return v;
        }
    }
    Value shift() {
        Value v = additive();
        for (;;) {
            if (accept("<<"))
                v = binary("<<", load(v), load(additive()));
            else if (accept(">>"))
                v = binary(">>", load(v), load(additive()));
            else
                return v;
        }
    }
    Value additive() {
        // The loop groups to the left: in 10 - 4 - 3 the value 6 becomes the left operand of the
        // second minus, which gives 3. The other levels with a loop work alike.
        Value v = multiplicative();
        for (;;) {
            if (accept("+"))
                v = binary("+", load(v), load(multiplicative()));
            else if (accept("-"))
                v = binary("-", load(v), load(multiplicative()));
            else
                return v;
        }
    }
    Value multiplicative() {
        Value v = unary();
        for (;;) {
            if (accept("*"))
                v = binary("*", load(v), load(unary()));
            else if (accept("/"))
                v = binary("/", load(v), load(unary()));
            else if (accept("%"))
                v = binary("%", load(v), load(unary()));
            else
                return v;
        }
    }

    Value binary(const std::string& op, Value a, Value b) {
        if (++steps_ > 100000) throw EvaluationError("expression too complex");
        auto element = [](const Value& p) { return p.t->elem && p.t->elem->size ? p.t->elem->size : 1u; };
        if (a.t->k == Type::Ptr && (op == "+" || op == "-") && b.t->k != Type::Ptr && b.t->k != Type::Float) {
            Value r = a;
            // An integer added to a pointer is scaled by the element size and wraps at 16 bits:
            // 0x20 plus 3 for two-byte elements is 0x26.
            r.i = truncate(a.i + (op == "+" ? 1 : -1) * b.i * int64_t(element(a)), 2, false);
            return r;
        }
        if (a.t->k == Type::Ptr && b.t->k == Type::Ptr && op == "-")
            return number((a.i - b.i) / int64_t(element(a)), 2, true);
        const bool isFloat = a.t->k == Type::Float || b.t->k == Type::Float;
        if (isFloat) {
            const double x = asFloat(a), y = asFloat(b);
            Value r;
            r.t = make(Type::Float, 4);
            if (op == "+")
                r.f = x + y;
            else if (op == "-")
                r.f = x - y;
            else if (op == "*")
                r.f = x * y;
            else if (op == "/") {
                if (y == 0) throw EvaluationError("division by zero");
                r.f = x / y;
            } else if (op == "==")
                return number(x == y, 1, false);
            else if (op == "!=")
                return number(x != y, 1, false);
            else if (op == "<")
                return number(x < y, 1, false);
            else if (op == ">")
                return number(x > y, 1, false);
            else if (op == "<=")
                return number(x <= y, 1, false);
            else if (op == ">=")
                return number(x >= y, 1, false);
            else
                throw EvaluationError("\"" + op + "\" needs integer operands");
            // Computed in double, then rounded to what four target bytes can hold, so the result
            // matches a value that was stored and read back. Comparisons have returned before
            // this.
            r.f = DecodeFloat(EncodeFloat(r.f));
            return r;
        }
        const unsigned sa = std::max(1u, a.t->size), sb = std::max(1u, b.t->size);
        const unsigned size = std::max(sa, sb);
        // The wider operand decides the sign, and with equal widths both must be signed. There is
        // no widening to a larger int first: an unsigned one-byte 200 plus the literal 100 stays
        // in one byte and gives 44.
        const bool isSigned = (sa > sb ? a.t->isSigned : sb > sa ? b.t->isSigned : a.t->isSigned && b.t->isSigned);
        const int64_t x = a.i, y = b.i;
        // Unsigned views at the common width, for division and comparison. A signed one-byte -1
        // against an unsigned one-byte 1 is compared as 255 and 1.
        const uint64_t ux = uint64_t(x) & mask(size * 8), uy = uint64_t(y) & mask(size * 8);
        if (op == "+") return number(x + y, size, isSigned);
        if (op == "-") return number(x - y, size, isSigned);
        if (op == "*") return number(x * y, size, isSigned);
        if (op == "/" || op == "%") {
            if (y == 0) throw EvaluationError("division by zero");
            if (isSigned) return number(op == "/" ? x / y : x % y, size, true);
            return number(int64_t(op == "/" ? ux / uy : ux % uy), size, false);
        }
        if (op == "&") return number(x & y, size, isSigned);
        if (op == "|") return number(x | y, size, isSigned);
        if (op == "^") return number(x ^ y, size, isSigned);
        // A shift keeps the type of its left operand, so the one-byte literal 1 shifted left by 8
        // is 0. Counts outside 0 to 63 are handled apart, as C++ leaves such a shift undefined.
        if (op == "<<") return number(y >= 64 || y < 0 ? 0 : int64_t(uint64_t(a.i) << y), sa, a.t->isSigned);
        if (op == ">>") {
            if (y < 0 || y >= 64) return number(a.t->isSigned && a.i < 0 ? -1 : 0, sa, a.t->isSigned);
            return number(a.t->isSigned ? a.i >> y : int64_t((uint64_t(a.i) & mask(sa * 8)) >> y), sa, a.t->isSigned);
        }
        const bool less = isSigned ? x < y : ux < uy, equal = ux == uy;
        if (op == "==") return number(equal, 1, false);
        if (op == "!=") return number(!equal, 1, false);
        if (op == "<") return number(less, 1, false);
        if (op == ">") return number(!less && !equal, 1, false);
        if (op == "<=") return number(less || equal, 1, false);
        if (op == ">=") return number(!less, 1, false);
        throw EvaluationError("unknown operator " + op);
    }

    // A cast's type name, or none: "(" type ")".
    TypeP castType() {
        // Remembered so that a "(" which starts no type can be given back; primary() then parses
        // it as a bracketed expression.
        const size_t save = pos_;
        if (!accept("(")) return nullptr;
        bool isSigned = false, isUnsigned = false;
        TypeP t;
        for (;;) {
            const size_t at = pos_;
            const std::string word = identifier();
            if (word == "signed")
                isSigned = true;
            else if (word == "unsigned")
                isUnsigned = true;
            else if (word == "int1")
                t = bit1();
            else if (word == "int8" || word == "char" || word == "byte")
                t = make(Type::Int, 1);
            else if (word == "short")
                t = ofWidth(info_.shortBits);
            else if (word == "int")
                t = ofWidth(info_.intBits);
            else if (word == "long")
                t = ofWidth(info_.longBits);
            else if (word == "int16")
                t = make(Type::Int, 2);
            else if (word == "int32")
                t = make(Type::Int, 4);
            else if (word == "float" || word == "double")
                t = make(Type::Float, 4);
            else {
                pos_ = at;
                break;
            }
        }
        // "signed" or "unsigned" alone means one byte. The loop takes the words in any order, so
        // "unsigned long" and "long unsigned" are the same.
        if (!t && (isSigned || isUnsigned)) t = make(Type::Int, 1);
        if (!t || !accept(")")) {
            pos_ = save;
            return nullptr;
        }
        if (t->k == Type::Int && isSigned && !isUnsigned) {
            auto s = std::make_shared<Type>(*t);
            s->isSigned = true;
            t = s;
        }
        return t;
    }
    static TypeP ofWidth(unsigned bits) { return bits == 1 ? bit1() : make(Type::Int, std::max(1u, bits / 8)); }
    // An int1 made by a cast is a one-byte Int marked by bits = 1, not the kind Bit, which
    // describes a place in RAM.
    static TypeP bit1() {
        auto b = make(Type::Int, 1);
        std::const_pointer_cast<Type>(b)->bits = 1;
        return b;
    }

    Value convert(const Value& in, TypeP to) {
        const Value v = load(in);
        if (to->k == Type::Float) {
            Value r;
            r.t = to;
            r.f = DecodeFloat(EncodeFloat(asFloat(v)));
            return r;
        }
        int64_t x = asInt(v);
        // Conversion to int1 asks whether the value is nonzero, so (int1)6 is 1, where cutting to
        // the lowest bit would give 0.
        if (to->bits == 1) x = x != 0;
        return number(x, to->size, to->isSigned);
    }

    Value unary() {
        // Brackets and subscripts come back through unary() while the outer call is still open, so
        // this counter bounds their nesting too. Leave lowers it again on every way out, a throw
        // included.
        if (++depth_ > 200) throw EvaluationError("expression nests too deep");
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        if (accept("++")) {
            Value v = unary();
            // binary() scales the 1 by the element size when v is a pointer. v is returned as a
            // place, so a later load reads the new value.
            store(v, binary("+", load(v), number(1, 1, false)));
            return v;
        }
        if (accept("--")) {
            Value v = unary();
            store(v, binary("-", load(v), number(1, 1, false)));
            return v;
        }
        if (accept("-")) {
            Value v = load(unary());
            if (v.t->k == Type::Float) {
                v.f = -v.f;
                return v;
            }
            // Keeps the width but makes the result signed: an unsigned one-byte 200 gives 56, as
            // -200 does not fit one byte, while the literal 200 is two bytes wide and gives -200.
            return number(-v.i, std::max(1u, v.t->size), true);
        }
        if (accept("+")) return load(unary());
        if (accept("~")) {
            Value v = load(unary());
            if (v.t->k == Type::Float) throw EvaluationError("\"~\" needs an integer operand");
            return number(~v.i, std::max(1u, v.t->size), v.t->isSigned);
        }
        if (accept("!")) return number(!truth(unary()), 1, false);
        if (accept("&")) {
            Value v = unary();
            if (!v.lvalue) throw EvaluationError("\"&\" needs a variable");
            Value r;
            r.t = pointerTo(v.t);
            r.i = v.address;
            return r;
        }
        if (accept("*")) return dereference(load(unary()));
        // The cast is tried before postfix(), as both can start with "(". It applies to a unary
        // expression, so (int8)a + b converts only a.
        if (TypeP cast = castType()) return convert(unary(), cast);
        return postfix();
    }

    Value dereference(const Value& p) {
        if (p.t->k != Type::Ptr || !p.t->elem || p.t->elem->k == Type::Void)
            throw EvaluationError("\"*\" needs a pointer");
        Value v;
        v.lvalue = true;
        v.t = p.t->elem;
        v.address = static_cast<uint32_t>(p.i & 0xFFFF);
        return v;
    }

    Value postfix() {
        Value v = primary();
        for (;;) {
            if (accept("[")) {
                Value index = load(assignment());
                expect("]");
                if (v.t->k == Type::Array && v.lvalue) {
                    const int64_t k = asInt(index);
                    if (k < 0 || (v.t->count && k >= int64_t(v.t->count)))
                        throw EvaluationError("index " + std::to_string(k) + " out of range");
                    Value e;
                    e.lvalue = true;
                    e.t = v.t->elem;
                    // In an array of 2 by 3 two-byte elements at 0x40, [1] adds 6 and gives 0x46,
                    // and [2] then adds 4 and gives 0x4A.
                    e.address = v.address + uint32_t(k) * v.t->elem->size;
                    v = e;
                } else {
                    v = dereference(binary("+", load(v), index));
                }
            } else if (accept(".")) {
                v = memberOf(v, identifier());
            } else if (accept("->")) {
                v = memberOf(dereference(load(v)), identifier());
            } else if (accept("++") || accept("--")) {
                const bool up = src_[pos_ - 1] == '+';
                // Read before store(), since the value of the expression is the old one; as a
                // plain number it cannot be assigned.
                Value old = load(v);
                store(v, binary(up ? "+" : "-", old, number(1, 1, false)));
                v = old;
            } else {
                return v;
            }
        }
    }

    Value primary() {
        skip();
        if (pos_ >= src_.size()) throw EvaluationError("expression ends too early");
        const char c = src_[pos_];
        if (accept("(")) {
            Value v = assignment();
            expect(")");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_ + 1]))))
            return numberLiteral();
        if (c == '\'') {
            ++pos_;
            if (pos_ >= src_.size()) throw EvaluationError("unterminated character");
            int ch = static_cast<unsigned char>(src_[pos_++]);
            if (ch == '\\' && pos_ < src_.size()) {
                const char e = src_[pos_++];
                ch = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? 0 : e;
            }
            if (pos_ >= src_.size() || src_[pos_] != '\'') throw EvaluationError("unterminated character");
            ++pos_;
            return number(ch, 1, false);
        }
        const std::string name = identifier();
        if (name.empty()) throw EvaluationError("unexpected \"" + src_.substr(pos_, 10) + "\"");
        // Identifiers come before #defines, so a variable hides a #define of the same name.
        if (const Identifier* e = lookup(name)) return valueOf(*e);
        for (const auto& [defined, text] : info_.defines)
            if (defined == name) {
                if (++expansions_ > 64) throw EvaluationError("#define " + name + " expands too deep");
                // A separate Evaluator parses the text as a whole expression, so it acts as if
                // bracketed: with 2+3 as the text of N, N*2 is 10. It starts from this count of
                // expansions, so a #define that names itself ends in the error above instead of
                // endless recursion.
                Evaluator inner(info_, scope_, ram_);
                inner.expansions_ = expansions_;
                inner.src_ = text;
                inner.pos_ = 0;
                inner.skip();
                if (inner.pos_ >= text.size()) throw EvaluationError("#define " + name + " has no value");
                Value v = inner.assignment();
                inner.skip();
                if (inner.pos_ != text.size()) throw EvaluationError("#define " + name + " is no expression");
                return v;
            }
        throw EvaluationError("undefined identifier \"" + name + "\"");
    }

    Value numberLiteral() {
        const char* start = src_.c_str() + pos_;
        char* end = nullptr;
        const bool isFloat = [&] {
            size_t k = pos_;
            if (src_.compare(k, 2, "0x") == 0 || src_.compare(k, 2, "0X") == 0) return false;
            while (k < src_.size() && (std::isdigit(static_cast<unsigned char>(src_[k])))) ++k;
            return k < src_.size() && (src_[k] == '.' || src_[k] == 'e' || src_[k] == 'E');
        }();
        if (isFloat) {
            Value v;
            v.t = make(Type::Float, 4);
            v.f = DecodeFloat(EncodeFloat(std::strtod(start, &end)));
            pos_ += size_t(end - start);
            return v;
        }
        uint64_t x = 0;
        if (src_.compare(pos_, 2, "0b") == 0 || src_.compare(pos_, 2, "0B") == 0) {
            // strtoull does not know the prefix 0b in every C library, so it is stepped over.
            // errno is not needed here: on overflow strtoull returns its largest value, which the
            // test against 0xFFFFFFFF refuses.
            x = std::strtoull(start + 2, &end, 2);
            if (end == start + 2) throw EvaluationError("a binary number without digits");
        } else {
            errno = 0;
            x = std::strtoull(start, &end, 0);
            if (errno == ERANGE) throw EvaluationError("number too large");
        }
        pos_ += size_t(end - start);
        while (pos_ < src_.size() && std::strchr("uUlL", src_[pos_])) ++pos_;
        // Catches digits that do not suit the base, such as 08, where octal reading stops after
        // the 0.
        if (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_'))
            throw EvaluationError("a malformed number");
        if (x > 0xFFFFFFFFull) throw EvaluationError("number too large");
        // A constant is signed, as in C, unless only an unsigned 32-bit number holds it.
        const unsigned size = x <= 0x7F ? 1 : x <= 0x7FFF ? 2 : 4;
        return number(int64_t(x), size, x <= 0x7FFFFFFF);
    }

    // ---- output ----
    static std::string hex(uint64_t x, unsigned digits) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%0*llX", int(digits), static_cast<unsigned long long>(x));
        return text;
    }
    static std::string character(int64_t x) {
        const unsigned char c = static_cast<unsigned char>(x);
        char text[16];
        if (c >= 32 && c < 127 && c != '\'' && c != '\\')
            std::snprintf(text, sizeof text, "'%c'", c);
        else
            std::snprintf(text, sizeof text, "'\\x%02X'", c);
        return text;
    }

    std::string stringAt(uint32_t address, unsigned limit) {
        std::string s = "\"";
        for (unsigned k = 0; k < limit; ++k) {
            // Read one byte at a time, so nothing past the terminating 0 is asked of the callback.
            const uint8_t c = *ram(address + k, 1);
            if (c == 0) break;
            if (c >= 32 && c < 127 && c != '"' && c != '\\')
                s += static_cast<char>(c);
            else {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02X", c);
                s += esc;
            }
        }
        return s + "\"";
    }

    std::string show(const Value& v, const std::string& format) {
        // Each nested element and member counts, so a large array of structs ends in "..." instead
        // of growing without limit.
        if (++shown_ > 4096) return "...";
        const Type& t = *v.t;
        if (t.k == Type::Array && v.lvalue) {
            if (format == "s" || (format.empty() && t.elem->isChar)) return stringAt(v.address, t.count ? t.count : 80);
            std::string s = "{";
            for (unsigned k = 0; k < t.count; ++k) {
                Value e;
                e.lvalue = true;
                e.t = t.elem;
                e.address = v.address + k * t.elem->size;
                s += (k ? ", " : "") + show(e, format);
                if (s.size() > 6000) return s + ", ...}";
            }
            return s + "}";
        }
        if (t.k == Type::Struct && v.lvalue) {
            std::string s = "{";
            bool first = true;
            for (const Identifier* m : members(t.structId)) {
                // Pointers are printed as addresses and not followed, so a list that links back on
                // itself cannot loop here.
                s += (first ? "" : ", ") + m->name + "=" + show(memberValue(v, *m), format);
                first = false;
            }
            return s + "}";
        }
        if (t.k == Type::Void || t.k == Type::Struct) throw EvaluationError("no value");
        const Value x = load(v);
        if (x.t->k == Type::Float) {
            const uint32_t raw = EncodeFloat(x.f);
            if (format == "h")  // the four bytes as they lie in memory, the exponent first
                return hex((raw & 0xFF) << 24 | (raw & 0xFF00) << 8 | (raw >> 8 & 0xFF00) | raw >> 24, 8);
            char text[64];
            if (format.size() > 1 && format[0] == '.')
                std::snprintf(text, sizeof text, "%.*f", std::min(std::atoi(format.c_str() + 1), 20), x.f);
            else
                std::snprintf(text, sizeof text, "%.7g", x.f);
            return text;
        }
        const unsigned size = x.t->k == Type::Bit ? 1 : std::max(1u, x.t->size);
        // Drops the sign extension above the value's own width, so a one-byte -1 prints as 0xFF
        // and not with 16 digits.
        const uint64_t u = uint64_t(x.i) & mask(size * 8);
        if (format == "h") return hex(u, x.t->k == Type::Bit ? 1 : size * 2);
        if (format == "b") {
            const unsigned bits = x.t->k == Type::Bit ? x.t->bits : size * 8;
            std::string s = "0b";
            for (int k = int(bits) - 1; k >= 0; --k) s += ((u >> k) & 1) ? '1' : '0';
            return s;
        }
        if (format == "c") return character(x.i);
        if (format == "s") {
            if (x.t->k != Type::Ptr) throw EvaluationError("\",s\" needs a pointer or a char array");
            return stringAt(static_cast<uint32_t>(u), 80);
        }
        if (format.size() > 1 && format[0] == '.') {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", std::min(std::atoi(format.c_str() + 1), 20), double(x.i));
            return text;
        }
        if (x.t->k == Type::Ptr) return hex(u, 4);
        return std::to_string(x.i);
    }

    const DebugInfo& info_;
    const Function* scope_;
    RamAccess ram_;
    std::string src_;
    size_t pos_ = 0;
    int depth_ = 0;
    int expansions_ = 0;
    unsigned steps_ = 0;
    unsigned shown_ = 0;

    friend std::string zul::watch::TypeName(const DebugInfo&, const Identifier&);
};

std::string typeText(const Type& t) {
    switch (t.k) {
    case Type::Int:
        return t.bits == 1 ? "int1"
                           : std::string(t.isSigned ? "signed " : "unsigned ") + "int" + std::to_string(t.size * 8);
    case Type::Float:
        return "float";
    case Type::Bit:
        return "int" + std::to_string(t.bits);
    case Type::Ptr:
        return (t.elem ? typeText(*t.elem) : "void") + "*";
    case Type::Array:
        return (t.elem ? typeText(*t.elem) : "?") + "[" + std::to_string(t.count) + "]";
    case Type::Struct:
        return "struct";
    default:
        return "void";
    }
}

}  // namespace

std::string Evaluate(const DebugInfo& info, const Function* scope, const std::string& expression, RamAccess ram) {
    return Evaluator(info, scope, ram).run(expression);
}

std::string FormatIdentifier(const DebugInfo& info, const Identifier& e, RamAccess ram) {
    return Evaluator(info, nullptr, ram).showIdentifier(e);
}

std::string TypeName(const DebugInfo& info, const Identifier& e) {
    // No RAM access is given: building a type only reads the identifier table.
    Evaluator evaluator(info, nullptr, {});
    TypeP t = evaluator.typeOf(e);
    std::string text = typeText(*t);
    // A struct or union names its tag.
    const Type* base = t.get();
    while ((base->k == Type::Array || base->k == Type::Ptr) && base->elem) base = base->elem.get();
    if (base->k == Type::Struct)
        if (const Identifier* tag = info.find(base->structId)) {
            const std::string word = tag->kind == kind::Unio ? "union " : "struct ";
            // Only the innermost type can be a struct, and typeText() puts its word first, so the
            // first "struct" found is the one to replace.
            const size_t at = text.find("struct");
            text.replace(at, 6, word + tag->name);
        }
    return text;
}

double DecodeFloat(uint32_t f) {
    // The lowest byte is the exponent with a bias of 127, and 0 there means the value 0. In the
    // next byte the sign takes the place of the top mantissa bit, which is always 1 and so not
    // stored. 0x0000A080 has exponent 128, a set sign and mantissa 0xA00000, which is -2.5.
    const uint8_t exponent = static_cast<uint8_t>(f);
    if (exponent == 0) return 0.0;
    const uint32_t mantissa = 0x800000u | ((f >> 8) & 0x7F) << 16 | ((f >> 16) & 0xFF) << 8 | ((f >> 24) & 0xFF);
    const double value = std::ldexp(double(mantissa), int(exponent) - 127 - 23);
    return (f & 0x8000) ? -value : value;
}

uint32_t EncodeFloat(double value) {
    if (value == 0 || std::isnan(value)) return 0;
    const bool negative = value < 0;
    int exponent = 0;
    // The mantissa is taken as 24 bits with the top one set: 2.5 is 0.625 * 2^2, so mantissa
    // 0xA00000 and exponent 2.
    double m = std::frexp(std::fabs(value), &exponent);  // m in [0.5, 1)
    uint64_t mantissa = static_cast<uint64_t>(std::llround(std::ldexp(m, 24)));
    // Rounding can carry into a 25th bit; the mantissa is then 2^24, which is halved with the
    // exponent raised.
    if (mantissa >= (1u << 24)) {
        mantissa >>= 1;
        ++exponent;
    }
    // frexp() puts m below 1 while the format counts from 1, hence the - 1: 2.5 gives 2 - 1 + 127
    // = 128. An exponent outside 1 to 255 encodes as 0.
    const int biased = exponent - 1 + 127;
    if (biased <= 0 || biased > 255) return 0;
    return uint32_t(biased) | uint32_t(negative ? 0x80 : 0) << 8 | uint32_t((mantissa >> 16) & 0x7F) << 8 |
           uint32_t((mantissa >> 8) & 0xFF) << 16 | uint32_t(mantissa & 0xFF) << 24;
}

}  // namespace zul::watch
