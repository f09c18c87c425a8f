// A bound on how deep a parser recurses, so that a source nested without end (thousands of
// parentheses, blocks or structure definitions) ends the compile with an error instead of
// overflowing the caller's stack: a compile library never takes its caller down.
// In: the parser's own depth counter. Out: the counter one deeper while the guard lives, and
// whether that passes the bound.
//
//   NestingDepth nesting(depth_);
//   if (nesting.tooDeep()) { diagnostics.SetError(status, code::ExpressionTooComplex); return; }
#pragma once

namespace zul::compiler {

class NestingDepth {
public:
    static constexpr unsigned kMaxNesting = 128;

    explicit NestingDepth(unsigned& depth) : depth_(depth) { ++depth_; }
    ~NestingDepth() { --depth_; }
    NestingDepth(const NestingDepth&) = delete;
    NestingDepth& operator=(const NestingDepth&) = delete;

    bool tooDeep() const { return depth_ > kMaxNesting; }

private:
    unsigned& depth_;
};

}  // namespace zul::compiler
