/*
 * Finds the expression under a pointer column by scanning the text of a single line. A column on a
 * round bracket goes to the bracket matcher; any other column starts a walk to the left that puts
 * one dotted part per turn in front of the result. No state is kept between calls, and each
 * failure returns empty text.
 */
#include "HintExpression.h"

namespace zul::debugger {
namespace {

constexpr std::size_t kLineLimit = 255;

bool isIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Moves left from i while the character is a blank; -1 when the line's start is passed.
long skipBlanksLeft(std::string_view line, long i) {
    while (i >= 0 && isBlank(line[std::size_t(i)])) --i;
    return i;
}

std::string bracketed(std::string_view line, std::size_t column) {
    if (line[column] == '(') {
        int level = 0;
        for (std::size_t i = column; i < line.size(); ++i) {
            if (line[i] == '(') ++level;
            if (line[i] == ')' && --level == 0) return std::string(line.substr(column, i - column + 1));
        }
        return {};
    }
    int level = 0;
    // The index is signed so that the loop can run past column 0 and end there.
    for (long i = long(column); i >= 0; --i) {
        if (line[std::size_t(i)] == ')') ++level;
        if (line[std::size_t(i)] == '(' && --level == 0)
            return std::string(line.substr(std::size_t(i), column - std::size_t(i) + 1));
    }
    return {};
}

}  // namespace

std::string ExtractHintExpression(std::string_view line, std::size_t column) {
    line = line.substr(0, kLineLimit);
    if (column >= line.size()) return {};
    if (line[column] == '(' || line[column] == ')') return bracketed(line, column);

    long i = long(column);
    std::string trailing;
    if (line[column] == '[') {
        const std::size_t close = line.find(']', column);
        if (close == std::string_view::npos) return {};
        trailing = std::string(line.substr(column, close - column + 1));
        i = skipBlanksLeft(line, i - 1);
    }
    std::string result;
    // For "s.b[2]" with the pointer on "]", the first turn collects "[2]" and then "b", giving
    // "b[2]"; the dot makes it ".b[2]", and the second turn completes "s.b[2]".
    while (i >= 0) {
        std::string groups;
        while (i >= 0 && line[std::size_t(i)] == ']') {
            const std::size_t open = line.rfind('[', std::size_t(i));
            if (open == std::string_view::npos) return {};
            groups = std::string(line.substr(open, std::size_t(i) - open + 1)) + groups;
            i = skipBlanksLeft(line, long(open) - 1);
        }
        if (i < 0 || !isIdentifierChar(line[std::size_t(i)])) break;
        // Growing to the right matters in the first turn, when the pointer may rest inside a name.
        long start = i, end = i;
        while (start > 0 && isIdentifierChar(line[std::size_t(start - 1)])) --start;
        while (std::size_t(end + 1) < line.size() && isIdentifierChar(line[std::size_t(end + 1)])) ++end;
        if (line[std::size_t(start)] >= '0' && line[std::size_t(start)] <= '9') break;  // a number, no name
        result = std::string(line.substr(std::size_t(start), std::size_t(end - start + 1))) + groups + result;
        i = skipBlanksLeft(line, start - 1);
        if (i < 0 || line[std::size_t(i)] != '.') break;
        result = "." + result;
        i = skipBlanksLeft(line, i - 1);
    }
    // A leading dot means that no name stood before it: "3.x" with the pointer on "x" stops at the
    // number with ".x".
    if (result.empty() || result[0] == '.') return {};
    return result + trailing;
}

}  // namespace zul::debugger
