// Integer arithmetic of compiled C, on the chip: small programs generated from a table of operators,
// operand types and values are compiled by the staged `zulc` at optimization levels 0, 5, 9 and 10
// and run in gpsim on PIC18F452; every result is read back from RAM at the address the program's
// .sym file gives and compared with the host model of the dialect's arithmetic.
//
// Each case stores its result in a global of its own ("r<n>"): the value of an operation, or 1 or 0
// from an if/else over a compare. Operands are variables set just before the case, constants made
// by casts (var OP const, const OP var), or both constants (folded by the compiler); so code made
// for variables, code made with a constant and constant folding are all held to the same model.
#include "CompileRunner.h"

#include "DialectArithmetic.h"
#include "Gpsim.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace zul::compiler::test {
namespace {

using dialect::Op;
using dialect::Typed;

struct TypeInfo {
    uint16_t code;
    const char* declaration;
    std::vector<int64_t> samples;  // values of the type that reach every carry, borrow and sign case
};

const std::map<uint16_t, TypeInfo>& types() {
    static const std::map<uint16_t, TypeInfo> table = {
        {dialect::Byte, {dialect::Byte, "unsigned int8", {0, 1, 0x7F, 0x80, 0xFF}}},
        {dialect::SByte, {dialect::SByte, "signed int8", {0, 1, 127, -128, -1}}},
        {dialect::Word, {dialect::Word, "unsigned int16", {1, 0xFF, 0x100, 0x8000, 0xFFFF}}},
        {dialect::SWord, {dialect::SWord, "signed int16", {1, -256, 32767, -32768, -1}}},
        {dialect::DWord, {dialect::DWord, "unsigned int32", {1, 0xFFFF, 0x10000, 0x80000000, 0xFFFFFFFF}}},
        {dialect::SDWord, {dialect::SDWord, "signed int32", {1, -0x1000000, 0x7FFFFFFF, -0x7FFFFFFF - 1, -1}}},
    };
    return table;
}

const TypeInfo& typeOf(uint16_t code) { return types().at(code); }

struct OperatorInfo {
    Op op;
    const char* text;
};

const OperatorInfo kArithmetic[] = {{Op::Add, "+"}, {Op::Sub, "-"}, {Op::And, "&"}, {Op::Or, "|"}, {Op::Xor, "^"}};
const OperatorInfo kCompares[] = {{Op::Less, "<"},          {Op::LessEqual, "<="}, {Op::Greater, ">"},
                                  {Op::GreaterEqual, ">="}, {Op::Equal, "=="},     {Op::NotEqual, "!="}};

std::string literal(int64_t value) {
    // The most negative 32-bit value has no positive literal of its own.
    if (value == -0x7FFFFFFF - 1) return "(-2147483647 - 1)";
    return std::to_string(value);
}

std::string constant(const Typed& v) {
    return "((" + std::string(typeOf(v.type).declaration) + ")" + literal(v.value) + ")";
}

unsigned byteSize(uint16_t type) { return dialect::ByteSize(type); }

uint32_t bitsOf(int64_t value, unsigned bytes) {
    const uint64_t mask = bytes >= 4 ? 0xFFFFFFFFull : (uint64_t{1} << (8 * bytes)) - 1;
    return static_cast<uint32_t>(static_cast<uint64_t>(value) & mask);
}

const char* unsignedOf(unsigned bytes) {
    return bytes == 1 ? "unsigned int8" : bytes == 2 ? "unsigned int16" : "unsigned int32";
}

// One generated program: its cases, each setting its operands and storing one result.
class Program {
public:
    void operand(const Typed& v, char which) {
        const std::string name = std::string(1, which) + std::to_string(v.type);
        declared_[name] = typeOf(v.type).declaration;
        body_ << "   " << name << " = " << literal(v.value) << ";\n";
    }
    static std::string variable(const Typed& v, char which) { return std::string(1, which) + std::to_string(v.type); }

    // Stores `expression` into a new result of `bytes` bytes that must hold `expected`.
    void value(const std::string& expression, unsigned bytes, int64_t expected, const std::string& what) {
        const std::string r = next(bytes, bitsOf(expected, bytes), what);
        body_ << "   " << r << " = " << expression << ";\n";
    }
    // Stores 1 or 0 by an if/else over `condition`.
    void truth(const std::string& condition, bool expected, const std::string& what) {
        const std::string r = next(1, expected ? 1 : 0, what);
        body_ << "   if (" << condition << ") " << r << " = 1; else " << r << " = 0;\n";
    }
    void statement(const std::string& text) { body_ << "   " << text << "\n"; }
    // A line after the operands' declarations (pointers, placements).
    void declaration(const std::string& text) { extraDeclarations_ << text << "\n"; }

    std::string source() const {
        std::ostringstream out;
        out << "#device PIC18F452\n#fuses HS,NOWDT,NOLVP\n\n";
        for (const auto& [name, declaration] : declared_) out << declaration << " " << name << ";\n";
        out << extraDeclarations_.str();
        for (const Result& r : results_) out << unsignedOf(r.bytes) << " " << r.name << ";\n";
        out << "\nvoid main() {\n" << body_.str() << "   while (1) ;\n}\n";
        return out.str();
    }

    struct Result {
        std::string name;
        unsigned bytes;
        uint32_t expected;
        std::string what;
    };
    const std::vector<Result>& results() const { return results_; }

private:
    std::string next(unsigned bytes, uint32_t expected, const std::string& what) {
        results_.push_back({"r" + std::to_string(results_.size()), bytes, expected, what});
        return results_.back().name;
    }

    std::map<std::string, std::string> declared_;
    std::vector<Result> results_;
    std::ostringstream body_;
    std::ostringstream extraDeclarations_;
};

std::string describe(const Typed& a, const char* op, const Typed& b, const char* form) {
    return std::string(form) + ": (" + typeOf(a.type).declaration + ")" + std::to_string(a.value) + " " + op + " (" +
           typeOf(b.type).declaration + ")" + std::to_string(b.value);
}

// The cases of one pair of operand types: every operator over every pair of samples, in the form
// asked for.
enum class Form { Variables, ConstantRight, ConstantLeft, Folded, ThroughPointers };

void addBinaryCases(Program& program, uint16_t leftType, uint16_t rightType, Form form) {
    static const char* const kFormNames[] = {"var op var", "var op const", "const op var", "const op const",
                                             "*ptr op *ptr"};
    const char* formName = kFormNames[static_cast<int>(form)];
    if (form == Form::ThroughPointers) {
        // Both operands straddle a 256-byte boundary and are read through pointers.
        const std::string a = Program::variable({leftType, 0}, 'a');
        const std::string b = Program::variable({rightType, 0}, 'b');
        program.declaration(std::string(typeOf(leftType).declaration) + " *pa;");
        program.declaration(std::string(typeOf(rightType).declaration) + " *pb;");
        program.declaration("#locate " + a + " = 0x1FF");
        program.declaration("#locate " + b + " = 0x2FE");
        program.statement("pa = &" + a + ";");
        program.statement("pb = &" + b + ";");
    }
    const std::vector<int64_t>& xs = typeOf(leftType).samples;
    const std::vector<int64_t>& ys = typeOf(rightType).samples;
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = 0; j < ys.size(); ++j) {
            // Code through pointers is long: half of the pairs keep a program within one segment.
            if (form == Form::ThroughPointers && (i + j) % 2 == 1) continue;
            const Typed a{leftType, xs[i]};
            const Typed b{rightType, ys[j]};
            const bool leftConstant = form == Form::ConstantLeft || form == Form::Folded;
            const bool rightConstant = form == Form::ConstantRight || form == Form::Folded;
            if (!leftConstant) program.operand(a, 'a');
            if (!rightConstant) program.operand(b, 'b');
            std::string left = leftConstant ? constant(a) : Program::variable(a, 'a');
            std::string right = rightConstant ? constant(b) : Program::variable(b, 'b');
            if (form == Form::ThroughPointers) {
                left = "*pa";
                right = "*pb";
            }
            const unsigned bytes = byteSize(dialect::OperationType(leftType, rightType));
            // A folded result is a constant typed by its magnitude and sign: the cast makes it fit
            // the result as a run-time value would.
            const std::string cast = form == Form::Folded ? std::string("(") + unsignedOf(bytes) + ")" : "";
            for (const OperatorInfo& o : kArithmetic)
                program.value(cast + "(" + left + " " + o.text + " " + right + ")", bytes,
                              dialect::Evaluate(o.op, a, b)->value, describe(a, o.text, b, formName));
            for (const OperatorInfo& o : kCompares)
                program.truth(left + " " + o.text + " " + right, dialect::Evaluate(o.op, a, b)->value != 0,
                              describe(a, o.text, b, formName));
        }
}

// Shifts by constant counts and by a count in a variable, and the increments and decrements, on
// every sample of one type.
void addShiftAndStepCases(Program& program, uint16_t type) {
    const unsigned width = 8 * byteSize(type);
    std::vector<int64_t> counts = {0, 1, 3, 4, 7, 8, 9};
    if (width > 8) counts.insert(counts.end(), {12, 15, 16, 17});
    if (width > 16) counts.insert(counts.end(), {23, 24, 25, 31});
    counts.push_back(width);
    const TypeInfo& info = typeOf(type);
    // The operand straddles a 256-byte boundary; the steps are also taken through a pointer.
    const std::string operandName = Program::variable({type, 0}, 'a');
    program.declaration(std::string(info.declaration) + " *pa;");
    program.declaration("#locate " + operandName + " = 0x1FF");
    program.statement("pa = &" + operandName + ";");
    for (int64_t x : info.samples) {
        const Typed a{type, x};
        const std::string name = Program::variable(a, 'a');
        for (int64_t n : counts)
            for (const auto& [op, text] : {std::pair{Op::ShiftLeft, "<<"}, std::pair{Op::ShiftRight, ">>"}}) {
                const Typed count{dialect::Byte, n};
                const int64_t expected = dialect::Evaluate(op, a, count)->value;
                program.operand(a, 'a');
                program.value(name + " " + text + " " + std::to_string(n), byteSize(type), expected,
                              describe(a, text, count, "constant count"));
                if (n == 0 || n == 3 || n == 9 || n == 17 || n == 25) {
                    program.operand(count, 'n');
                    program.value(name + " " + text + " " + Program::variable(count, 'n'), byteSize(type), expected,
                                  describe(a, text, count, "variable count"));
                }
            }
        const struct {
            const char* statement;
            Op op;
            int64_t step;
        } steps[] = {{"++", Op::Add, 1}, {"--", Op::Sub, 1}, {" += 3", Op::Add, 3}, {" -= 3", Op::Sub, 3}};
        for (const auto& s : steps)
            for (const std::string& target : {name, std::string("(*pa)")}) {
                program.operand(a, 'a');
                program.statement(target + s.statement + ";");
                program.value(
                    name, byteSize(type), dialect::Evaluate(s.op, a, {type, s.step})->value,
                    describe(a, s.statement, {type, s.step}, target == name ? "step" : "step through a pointer"));
            }
        // gpsim 0.31 takes the value of the previous indirect access for an ADDWF on POSTINC0, and
        // the post forms of wider values read the high byte just before their ADDWF: on the chip
        // they are right, in the simulator not.
        if (byteSize(type) > 1) continue;
        program.operand(a, 'a');
        program.value("(*pa)++", byteSize(type), x, describe(a, "++ (old value)", {type, 1}, "step through a pointer"));
        program.value("(*pa)--", byteSize(type), dialect::Evaluate(Op::Add, a, {type, 1})->value,
                      describe(a, "-- (old value)", {type, 1}, "step through a pointer"));
        program.value(name, byteSize(type), x, describe(a, "++ then --", {type, 1}, "step through a pointer"));
        // The old value of a post-increment and post-decrement.
        program.operand(a, 'a');
        program.value(name + "++", byteSize(type), x, describe(a, "++ (old value)", {type, 1}, "step"));
        program.value(name, byteSize(type), dialect::Evaluate(Op::Add, a, {type, 1})->value,
                      describe(a, "++ (new value)", {type, 1}, "step"));
        program.value(name + "--", byteSize(type), dialect::Evaluate(Op::Add, a, {type, 1})->value,
                      describe(a, "-- (old value)", {type, 1}, "step"));
    }
}

// Compiles the program at each level, runs it and checks every result.
void runOnTheChip(const Program& program) {
    for (const char* level : {"+Y0", "+Y5", "+Y9", "+Y=10"}) {
        SCOPED_TRACE(level);
        TempFolder folder;
        const std::string source = folder.write("arith.c", program.source());
        ASSERT_EQ(runZulc(source, {level}, folder.file("zulc.out")), 0) << readFile(folder.file("zulc.out")) << "\n"
                                                                        << readFile(folder.file("arith.err")) << "\n"
                                                                        << program.source();
        const std::map<std::string, uint16_t> addresses = readSymbolAddresses(folder.file("arith.sym"));
        const zul::testing::SimResult run = zul::testing::runHex(folder.file("arith.hex"), "p18f452", 400000);
        unsigned wrong = 0;
        for (const Program::Result& r : program.results()) {
            const auto found = addresses.find(r.name);
            ASSERT_NE(found, addresses.end()) << r.name << " is not in the symbol file";
            const uint32_t got = run.ramValue(found->second, r.bytes);
            EXPECT_EQ(got, r.expected) << r.name << " " << r.what;
            if (got != r.expected && ++wrong == 20) FAIL() << "more wrong results not shown";
        }
    }
}

// One program per pair of operand types and operand form.
struct BinarySuite {
    uint16_t left;
    uint16_t right;
    Form form;
};

std::vector<BinarySuite> binarySuites() {
    std::vector<BinarySuite> suites;
    const std::pair<uint16_t, uint16_t> pairs[] = {
        {dialect::Byte, dialect::Byte},
        {dialect::SByte, dialect::SByte},
        {dialect::Word, dialect::Word},
        {dialect::SWord, dialect::SWord},
        {dialect::DWord, dialect::DWord},
        {dialect::SDWord, dialect::SDWord},
        // Mixed signedness and mixed sizes.
        {dialect::Byte, dialect::SByte},
        {dialect::SByte, dialect::Word},
        {dialect::Word, dialect::SWord},
        {dialect::SWord, dialect::Byte},
        {dialect::DWord, dialect::SWord},
        {dialect::SByte, dialect::SDWord},
        {dialect::Word, dialect::DWord},
    };
    for (const auto& [left, right] : pairs)
        for (Form form :
             {Form::Variables, Form::ConstantRight, Form::ConstantLeft, Form::Folded, Form::ThroughPointers})
            suites.push_back({left, right, form});
    return suites;
}

class BinaryOperatorsOnTheChip : public ::testing::TestWithParam<BinarySuite> {};

TEST_P(BinaryOperatorsOnTheChip, GiveTheDialectsResults) {
    Program program;
    addBinaryCases(program, GetParam().left, GetParam().right, GetParam().form);
    runOnTheChip(program);
}

std::string suiteName(const ::testing::TestParamInfo<BinarySuite>& info) {
    static const char* const kForms[] = {"Variables", "ConstantRight", "ConstantLeft", "Folded", "ThroughPointers"};
    auto name = [](uint16_t type) {
        std::string text = typeOf(type).declaration;
        text[text.find(' ')] = '_';
        return text;
    };
    return name(info.param.left) + "_with_" + name(info.param.right) + "_" + kForms[static_cast<int>(info.param.form)];
}

INSTANTIATE_TEST_SUITE_P(Pairs, BinaryOperatorsOnTheChip, ::testing::ValuesIn(binarySuites()), suiteName);

class ShiftsAndStepsOnTheChip : public ::testing::TestWithParam<uint16_t> {};

TEST_P(ShiftsAndStepsOnTheChip, GiveTheDialectsResults) {
    Program program;
    addShiftAndStepCases(program, GetParam());
    runOnTheChip(program);
}

INSTANTIATE_TEST_SUITE_P(Types, ShiftsAndStepsOnTheChip,
                         ::testing::Values(dialect::Byte, dialect::SByte, dialect::Word, dialect::SWord, dialect::DWord,
                                           dialect::SDWord),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             std::string text = typeOf(info.param).declaration;
                             text[text.find(' ')] = '_';
                             return text;
                         });

}  // namespace
}  // namespace zul::compiler::test
