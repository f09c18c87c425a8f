// The call-tree and statistics reports and the compiler settings block.
#include "Reports.h"

#include "HexDigits.h"

#include <memory>

namespace zul::compiler {

namespace {

// Code page 437: a vertical bar, a branch, the last branch and the horizontal line.
constexpr char kBar = '\xB3';
constexpr char kBranch = '\xC3';
constexpr char kLastBranch = '\xC0';
constexpr char kLine = '\xC4';

std::string rightAligned(const std::string& text, size_t width) {
    // A text that is already as wide as the column is returned whole, so a large number pushes the
    // line to the right instead of losing digits.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string rightAligned(uint64_t value, size_t width) { return rightAligned(std::to_string(value), width); }

// A node owns its children, so releasing the top node releases the whole tree.
struct TreeNode {
    std::string text;
    std::vector<std::unique_ptr<TreeNode>> children;
};

// Turns the numbered procedures into a tree of finished text lines. It keeps a reference to the
// inputs, which must outlive it, and marks the procedures on the path from the top to the current
// node.
class CallTreeBuilder {
public:
    explicit CallTreeBuilder(const CallTreeInputs& inputs) : in_(inputs) {}

    std::unique_ptr<TreeNode> BuildProcedureTreeNode(uint16_t n) {
        auto node = std::make_unique<TreeNode>();
        if (n == 0 || n > in_.procedures.size()) {
            node->text = "??" + std::to_string(n) + "??";
            return node;
        }
        const ReportProcedure& p = in_.procedures[n - 1];
        node->text = p.name;
        // Code words are shown as bytes, two to a word: 100 words on page 0 give "0/200", and
        // "?/200" when the procedure did not fit. A procedure without code shows neither page nor
        // size.
        if (p.codeWords != 0)
            node->text += (p.fitted ? "  " + std::to_string(p.page) + "/" : std::string("  ?/")) +
                          std::to_string(2u * p.codeWords);
        if (p.inlined) node->text += "  (Inline)";
        node->text += "  Ram=" + std::to_string(p.totalBytes);
        if (p.beingAllocated) node->text += " <==";
        // A procedure already on the path is shown without its calls again (no endless tree).
        if (onPath_.size() < in_.procedures.size() + 1) onPath_.resize(in_.procedures.size() + 1, false);
        // With A calling B and B calling A, the tree is A, B, A, and the second A ends here as a
        // leaf with its own text.
        if (onPath_[n]) return node;
        onPath_[n] = true;
        // The list has one entry per call, so a procedure called twice from here appears twice.
        for (uint16_t callee : p.callees) node->children.push_back(BuildProcedureTreeNode(callee));
        // The mark is cleared on the way out so that a procedure called from two separate branches
        // is expanded in both; only repeats along one path are cut.
        onPath_[n] = false;
        return node;
    }

private:
    const CallTreeInputs& in_;
    std::vector<bool> onPath_;
};

// Bit k of bars says that the ancestor at depth k has further siblings, so column k needs a
// vertical bar. Columns from 32 on have no bit and stay blank.
void WriteTreeNodes(std::ostream& out, const std::vector<std::unique_ptr<TreeNode>>& siblings, unsigned depth,
                    uint32_t bars) {
    for (size_t i = 0; i < siblings.size(); ++i) {
        std::string prefix;
        for (unsigned k = 0; k < depth; ++k)
            prefix += (k < 32 && (bars >> k & 1)) ? std::string(1, kBar) + "  " : std::string("   ");
        const bool last = i + 1 == siblings.size();
        out << prefix << (last ? kLastBranch : kBranch) << kLine << siblings[i]->text << '\n';
        // The bit for this depth is set for the children unless this is the last sibling. A first
        // of two nodes at depth 1 turns 0 into 2, so its children get three blanks and then a bar.
        // The depth test also keeps the shift within 32 bits.
        const uint32_t below = !last && depth < 32 ? bars | uint32_t(1) << depth : bars;
        WriteTreeNodes(out, siblings[i]->children, depth + 1, below);
    }
}

// A page is 0x8000 words, and a word is two bytes. Page 1, word 0x10 gives (0x8000 + 0x10) * 2,
// printed as "10020".
std::string hex5ByteAddress(unsigned page, uint16_t word) { return ToHexDigits((page * 0x8000u + word) * 2, 5); }

}  // namespace

unsigned TypeCodeBits(uint8_t code) {
    switch (code) {
    case 9:
    case 13:
        return 8;
    case 10:
    case 14:
        return 16;
    case 11:
    case 12:
        return 1;
    case 15:
        return 32;
    default:
        return 0;
    }
}

uint32_t RoundedQuotient(uint64_t dividend, uint64_t divisor) {
    // Keeps the averages and percentages defined when a program has no lines, no statements or no
    // ROM in use.
    if (divisor == 0) divisor = 1;
    uint64_t quotient = dividend / divisor;
    const uint64_t twice = 2 * (dividend % divisor);
    // Twice the remainder is compared with the divisor to find a half without fractions: 5 / 2
    // stays at the even 2, while 7 / 2 goes from 3 up to 4.
    if (twice > divisor || (twice == divisor && quotient % 2 == 1)) ++quotient;
    return static_cast<uint32_t>(quotient);
}

// Nothing when no procedure calls another or main has no record; otherwise the source name, with
// main's tree and then each root's below it.
void WriteCallTreeReport(std::ostream& out, const CallTreeInputs& inputs) {
    if (!inputs.hasLinks || inputs.mainProcedure == 0) return;
    // One builder serves main and the roots, because the path marks are all cleared again when a
    // tree is finished.
    CallTreeBuilder builder(inputs);
    std::vector<std::unique_ptr<TreeNode>> root;
    // The source name is the only node at depth 0. It is therefore drawn as a last branch, and no
    // bar runs down the first column.
    root.push_back(std::make_unique<TreeNode>());
    root[0]->text = inputs.rootName;
    root[0]->children.push_back(builder.BuildProcedureTreeNode(inputs.mainProcedure));
    // Roots follow in the order of their numbers, since nothing calls them and main's tree need
    // not reach them.
    for (size_t n = 1; n <= inputs.procedures.size(); ++n)
        if (inputs.procedures[n - 1].root)
            root[0]->children.push_back(builder.BuildProcedureTreeNode(static_cast<uint16_t>(n)));
    WriteTreeNodes(out, root, 0, 0);
}

void WriteStatisticsReport(std::ostream& out, const StatisticsInputs& in) {
    // The totals are 16 bits wide and wrap at 65536: 40000 and 30000 lines add up to 4464. The
    // averages, the file percentages and the "Total" line all use these values.
    uint16_t lines = 0, statements = 0;
    for (const SourceFileFigures& file : in.files) {
        lines = static_cast<uint16_t>(lines + file.lines);
        statements = static_cast<uint16_t>(statements + file.statements);
    }
    const uint32_t used = in.romUsedBytes;
    out << '\n';
    out << "ROM used: " << used << " (" << in.romPercent << "%)\n";
    out << "          " << in.romBytesWithFragments << " (" << in.romPercentWithFragments
        << "%) including unused fragments\n";
    out << '\n';
    // Locations are bytes here: 300 bytes over 120 lines are 2.5, shown as 2 by the rounding to
    // even.
    out << "          " << RoundedQuotient(used, lines) << " Average locations per line\n";
    out << "          " << RoundedQuotient(used, statements) << " Average locations per statement\n";
    out << '\n';
    out << "RAM used: " << in.ramMainBytes << " (" << in.ramMainPercent << "%) at main() level\n";
    out << "          " << in.ramWorstBytes << " (" << in.ramWorstPercent << "%) worst case\n";
    out << '\n';

    out << "Lines Stmts  %   Files\n";
    out << "----- ----- ---  -----\n";
    for (const SourceFileFigures& file : in.files)
        out << rightAligned(file.lines, 5) << rightAligned(file.statements, 6)
            << rightAligned(RoundedQuotient(uint64_t(file.statements) * 100, statements), 4) << "  " << file.path
            << '\n';
    out << "----- -----\n";
    out << rightAligned(lines, 5) << rightAligned(statements, 6) << " Total\n";
    out << '\n';

    out << "Page ROM  %  RAM  Functions:\n";
    out << "---- --- --- ---  ----------\n";
    for (const ReportProcedure& p : in.procedures) {
        // A procedure the layout did not place gets no line, although it still holds its number in
        // the list.
        if (!p.placed) continue;
        if (p.codeWords != 0) {
            // The share in the "%" column is taken from the ROM bytes without fragments, in 64
            // bits so that the factor 100 cannot overflow.
            const uint32_t bytes = 2u * p.codeWords;
            out << (p.fitted ? std::to_string(p.page) : std::string("?")) << rightAligned(bytes, 7)
                << rightAligned(RoundedQuotient(uint64_t(bytes) * 100, used), 4);
        } else {
            // Both texts are 12 characters long, the same as a one-character page with its columns
            // of 7 and 4, so the RAM column stays in line.
            out << (p.inlined ? " Inline     " : "            ");
        }
        out << rightAligned(p.totalBytes, 4) << "  " << p.name << '\n';
    }
    out << '\n';

    out << " Segment   Used  Free\n";
    out << "---------  ----  ----\n";
    for (const SegmentFigures& s : in.segments) {
        // The end address belongs to the segment, hence the + 1. From 0x100 to 0x1FF with 0x40
        // words used, 256 - 64 = 192 words are free, shown as 384 bytes beside 128 used.
        const uint32_t free = (uint32_t(s.end) - s.start + 1 - s.used) * 2;
        out << hex5ByteAddress(s.page, s.start) << '-' << hex5ByteAddress(s.page, s.end) << "  "
            << rightAligned(2u * s.used, 4) << "  " << free << '\n';
    }
    out << '\n';
}

void WriteCompilerSettings(std::ostream& out, const CompilerSettings& settings) {
    out << '\n' << "Compiler Settings:\n";
    out << "    Processor:      " << settings.processor << '\n';
    out << "    Pointer Size:   " << settings.pointerBits << '\n';
    // Ten result bits print as "0-1023". The shift is done in 64 bits, so a width of 32 would
    // still be in range.
    if (settings.adcResultBits != 0)
        out << "    ADC Range:      0-" << ((uint64_t(1) << settings.adcResultBits) - 1) << '\n';
    out << "    Opt Level:      " << settings.optimization << '\n';
    // A settings text that is too short gives width 0 for the missing positions instead of a read
    // past its end.
    auto widthOf = [&](size_t at) {
        return at < settings.typeSettings.size() ? TypeCodeBits(static_cast<uint8_t>(settings.typeSettings[at])) : 0u;
    };
    // Positions 2, 3 and 4 hold type codes, not widths: the codes 11, 9 and 10 print as "1,8,16".
    out << "    Short,Int,Long: " << widthOf(2) << ',' << widthOf(3) << ',' << widthOf(4) << '\n';
    // The flag is the character with the value 1, not the digit '1'; an empty text counts as not
    // case sensitive.
    if (!settings.typeSettings.empty() && settings.typeSettings[0] == 1) out << "    Case Sensitive: Yes\n";
    if (settings.icdProvisions) out << "    ICD Provisions: Yes\n";
    if (!settings.commandLineDefines.empty()) {
        out << "    Predefined symbols:\n";
        // The texts are printed as they were given, in their own order, and the heading appears
        // only when there is at least one.
        for (const std::string& define : settings.commandLineDefines) out << "       " << define << '\n';
    }
}

}  // namespace zul::compiler
