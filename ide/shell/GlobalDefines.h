// Global defines: up to nine #define names with values that the IDE passes to every compile.
//
// In: the "defines" section of qev.ini (D1/V1 … upward, ended by the first empty D), the grid's rows,
// the "Enabled" check (not stored), and .def files. Out: the defines text the compiler gets
// (identifier "=" value and a tab for each used row, empty when not enabled), the keys written back
// (D1/V1 … without gaps, then an empty pair as the end mark when fewer than nine), the lines of a
// .def file ("#define " identifier " " value) and the rows a .def file gives.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zul {

class IniFile;

// Removes every blank; an empty result becomes "space"; a first character that is not a letter or "_"
// gets "_" in front.
std::string MakeDefineName(const std::string& text);

struct DefineRow {
    std::string identifier;  // empty: the row is free
    std::string value;
};

class GlobalDefines {
public:
    static constexpr int kRows = 9;

    // Reads D1/V1 … into rows 1 … until the first empty D value.
    void Load(const IniFile& settings);
    // Writes the used rows (identifiers through MakeDefineName) and the end mark.
    void Save(IniFile& settings) const;
    // The text COMPILE gets as its defines.
    std::string GetGlobalDefines() const;

    // The .def file's lines of the used rows.
    std::vector<std::string> DefFileLines() const;
    // Puts the defines of a .def file's lines into the rows from row 1 on and empties the rest. Only
    // lines starting with exactly "#define " count; a name without a value gets an empty value.
    void LoadDefFile(const std::vector<std::string>& lines);
    void Clear();

    std::array<DefineRow, kRows> rows;
    bool enabled = false;

private:
    // The used rows in grid order, identifiers through MakeDefineName.
    std::vector<DefineRow> usedRows() const;
};

}  // namespace zul
