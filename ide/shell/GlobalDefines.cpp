/*
 * Holds the rows of defines and turns them into settings keys, compiler text and .def lines. All
 * three outputs go through usedRows, so they agree on order and spelling, while the rows keep the
 * text as entered. Loading from either source clears the table first and fills it from the top.
 */
#include "GlobalDefines.h"

#include "IniFile.h"

namespace zul {

namespace {

const char kSection[] = "defines";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// For example, "my var" becomes "myvar" and "2x" becomes "_2x".
std::string MakeDefineName(const std::string& text) {
    std::string name;
    for (const char c : text)
        if (c != ' ') name += c;
    if (name.empty()) return "space";
    if (!isLetter(name[0]) && name[0] != '_') name.insert(0, "_");
    return name;
}

void GlobalDefines::Load(const IniFile& settings) {
    Clear();
    for (int i = 1; i <= kRows; ++i) {
        const std::string identifier = settings.readString(kSection, "D" + std::to_string(i));
        // Rows after a gap are not read: with D1 and D3 set but D2 empty, only row 1 is filled.
        if (identifier.empty()) break;
        rows[size_t(i - 1)] = {identifier, settings.readString(kSection, "V" + std::to_string(i))};
    }
}

// The raw identifier decides whether a row is used, so one holding a single blank counts and is
// named "space".
std::vector<DefineRow> GlobalDefines::usedRows() const {
    std::vector<DefineRow> used;
    for (const DefineRow& row : rows)
        if (!row.identifier.empty()) used.push_back({MakeDefineName(row.identifier), row.value});
    return used;
}

void GlobalDefines::Save(IniFile& settings) const {
    const std::vector<DefineRow> used = usedRows();
    for (size_t i = 0; i < used.size(); ++i) {
        settings.writeString(kSection, "D" + std::to_string(i + 1), used[i].identifier);
        settings.writeString(kSection, "V" + std::to_string(i + 1), used[i].value);
    }
    // With three used rows D4 and V4 are emptied, and Load stops there even if older keys follow.
    // With nine rows, Load's own limit ends the reading.
    if (used.size() < size_t(kRows)) {
        settings.writeString(kSection, "D" + std::to_string(used.size() + 1), "");
        settings.writeString(kSection, "V" + std::to_string(used.size() + 1), "");
    }
}

std::string GlobalDefines::GetGlobalDefines() const {
    if (!enabled) return {};
    std::string text;
    for (const DefineRow& row : usedRows()) text += row.identifier + "=" + row.value + "\t";
    return text;
}

std::vector<std::string> GlobalDefines::DefFileLines() const {
    std::vector<std::string> lines;
    for (const DefineRow& row : usedRows()) lines.push_back("#define " + row.identifier + " " + row.value);
    return lines;
}

// "#define " identifier [" " value]
void GlobalDefines::LoadDefFile(const std::vector<std::string>& lines) {
    Clear();
    size_t next = 0;
    for (const std::string& line : lines) {
        // Defines beyond the ninth are dropped.
        if (next == rows.size()) break;
        if (line.compare(0, 8, "#define ") != 0) continue;
        const std::string rest = line.substr(8);
        // Only the first blank splits, so "#define A 1 + 2" gives A and "1 + 2".
        const size_t blank = rest.find(' ');
        if (blank == std::string::npos)
            rows[next++] = {rest, ""};
        else
            rows[next++] = {rest.substr(0, blank), rest.substr(blank + 1)};
    }
}

void GlobalDefines::Clear() { rows.fill(DefineRow{}); }

}  // namespace zul
