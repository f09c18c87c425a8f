// Compact item text: the record's dump rewritten line by line.
#include "ItemText.h"

#include <map>
#include <regex>
#include <sstream>

namespace zul::compiler::test {

namespace {

// Every match of the pattern replaced by what the function makes of it.
std::string replaceEach(const std::string& text, const std::regex& pattern,
                        const std::function<std::string(const std::smatch&)>& replacement) {
    std::string out;
    std::string rest = text;
    std::smatch m;
    // The pattern must match at least one character: an empty match at the start would leave rest
    // unchanged and the loop would never end. Replaced text goes straight to out and is not
    // searched again.
    while (std::regex_search(rest, m, pattern)) {
        out += m.prefix().str() + replacement(m);
        rest = m.suffix();
    }
    return out + rest;
}

}  // namespace

// Rewrites each dump line in a fixed order: leading label definition, label references, variables,
// call triple, then blanks. All lines share one label map, so a jump and its target show the same
// name.
std::string CompactItems(const EXPR_RECORD& record, const ItemNames& names) {
    std::ostringstream dump;
    DumpExprRecord(dump, record);
    std::istringstream lines(dump.str());
    std::string line;
    std::getline(lines, line);  // the header
    std::map<std::string, std::string> labels;
    auto labelName = [&](const std::string& number) {
        // The size is read before the insertion, and emplace keeps an existing entry: numbers 17,
        // 4, 17 give L1, L2, L1.
        auto [it, added] = labels.emplace(number, "L" + std::to_string(labels.size() + 1));
        return it->second;
    };
    const std::regex blanks(" +");
    // The match stops before the closing parenthesis, so the replacement must not add one:
    // "Var(12" becomes "Var(" and the name, and the rest of the line follows.
    const std::regex variable(R"((Var|&Var)\((\d+))");
    const std::regex label(R"(Lab\((\d+)\))");
    const std::regex definition(R"(^ *(\d+): )");
    const std::regex call(R"((\d+)/(\d+)/(\d+)$)");
    std::string out;
    while (std::getline(lines, line)) {
        std::smatch m;
        std::string text;
        // The definition is cut off before the references are replaced, so a label defined on this
        // line is numbered ahead of those the line refers to.
        if (std::regex_search(line, m, definition)) {
            text = labelName(m[1]) + ": ";
            line = m.suffix();
        }
        line = replaceEach(line, label, [&](const std::smatch& found) { return "Lab(" + labelName(found[1]) + ")"; });
        line = replaceEach(line, variable, [&](const std::smatch& found) {
            const std::string name =
                names.identifier ? names.identifier(static_cast<uint16_t>(std::stoi(found[2]))) : "";
            return found[1].str() + "(" + (name.empty() ? found[2].str() : name);
        });
        // Without a userName function the whole number triple stays as dumped; with one, 5/2/17
        // becomes the name of 5 followed by "/2".
        if (names.userName)
            line = replaceEach(line, call, [&](const std::smatch& found) {
                return names.userName(static_cast<uint16_t>(std::stoi(found[1]))) + "/" + found[2].str();
            });
        text += line;
        // Runs of blanks are joined last, so gaps left by the replacements are covered too.
        text = std::regex_replace(text, blanks, " ");
        while (!text.empty() && text.back() == ' ') text.pop_back();
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        out += (out.empty() ? "" : " | ") + text;
    }
    return out;
}

}  // namespace zul::compiler::test
