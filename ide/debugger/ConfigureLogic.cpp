/*
 * Keeps the debugger choice and the option rows, where each row is one text of five fields parted
 * by semicolons and the fourth field is the value. RebuildRows fills the rows from the ini file
 * and Apply stores edited values back; both end in ApplyIdeOptions, which parses the IDE's own
 * rows into options_. The ini section is named after the selected debugger, so the choice has to
 * be made before the rows are rebuilt or applied.
 */
#include "ConfigureLogic.h"

#include "IniFile.h"

#include <algorithm>
#include <cctype>

namespace zul {

namespace {

// Empty fields are kept, so "A;B;;True" gives "A", "B", "", "True" and a padded fifth "". Callers
// rely on at least five entries when they index f[0] to f[4].
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::string current;
    for (char c : row) {
        if (c == ';') {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.push_back(current);
    while (fields.size() < 5) fields.emplace_back();
    return fields;
}

std::string Join(const std::vector<std::string>& f, const std::string& value) {
    std::string row = f[0] + ";" + f[1] + ";" + f[2] + ";" + value + ";" + f[4];
    // The help text comes last, so it is the first to be shortened when a row passes 255
    // characters.
    if (row.size() > 255) row.resize(255);
    return row;
}

// Only a capital T counts as true: "True" and "T" do, "true" and "1" do not.
bool BeginsWithT(const std::string& value) { return !value.empty() && value[0] == 'T'; }

}  // namespace

std::string IniKeyOf(const std::string& text) {
    std::string key = text;
    // The cast matters because toupper is undefined for negative char values. "Mouse over eval"
    // becomes "MOUSE_OVER_EVAL".
    for (char& c : key) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

const std::vector<std::string>& ConfigureLogic::IdeRows() {
    // ApplyIdeOptions looks these rows up by name, and the names also form the ini keys, so a
    // renamed row needs the same change there and loses its stored value.
    static const std::vector<std::string> rows = {
        "Compile Reload;B;;True;When TRUE the target will be reloaded after every compile",
        "Mouse over eval;B;;True;When TRUE expresions will be evaluated when the mouse moves over them",
        "Timeout Mouse over;B;;True;When FALSE the move over hint dissapears only if the mouse is moved",
        "Mouse over radix;L;Default,Hexadecimal,Binary;Default;Set the radix used for mouse over evaluation",
        "Userstream enabled;B;;True;When True userstream is enabled pin b3 is used for userstream",
        "Echo on Monitor;B;;True;When True characters typed in are echoed on the monitor window",
        "Monitor Font Size;I;;9;Font for the monitor screen",
    };
    return rows;
}

void ConfigureLogic::SetDebuggers(std::vector<std::string> files, std::vector<std::string> names, const IniFile& ini) {
    files_ = std::move(files);
    names_ = std::move(names);
    const std::string saved = ini.readString("qevdebug", "Debugger-type", "");
    // The first debugger is the fallback when nothing is saved or the saved name is not among the
    // candidates; -1 means there is none.
    selected_ = names_.empty() ? -1 : 0;
    if (!saved.empty()) {
        auto it = std::find(names_.begin(), names_.end(), saved);
        if (it != names_.end()) selected_ = static_cast<int>(it - names_.begin());
    }
}

void ConfigureLogic::SaveDebuggerChoice(IniFile& ini) const {
    ini.writeString("qevdebug", "Debugger-type", DebuggerName());
}

std::string ConfigureLogic::DebuggerName() const {
    // Select stores any index unchecked, so the range is tested here and in DebuggerFile.
    return selected_ >= 0 && selected_ < static_cast<int>(names_.size()) ? names_[selected_] : std::string();
}

std::string ConfigureLogic::DebuggerFile() const {
    return selected_ >= 0 && selected_ < static_cast<int>(files_.size()) ? files_[selected_] : std::string();
}

bool ConfigureLogic::IsSimulator() const { return equalsNoCase(DebuggerName(), "Simulator"); }

std::string ConfigureLogic::RebuildRows(const std::vector<std::string>& driverRows, const IniFile& ini) {
    rows_ = IdeRows();
    rows_.insert(rows_.end(), driverRows.begin(), driverRows.end());
    const std::string section = Section();
    for (std::string& row : rows_) {
        std::vector<std::string> f = Fields(row);
        const char kind = f[1].empty() ? ' ' : f[1][0];
        if (kind != 'B' && kind != 'I' && kind != 'L' && kind != 'S') continue;
        // An R anywhere in the type field marks the row as read-only.
        if (f[1].find('R') != std::string::npos) continue;
        // The row's own value is the default, so it stays when the ini file has no key for it.
        row = Join(f, ini.readString(section, IniKeyOf(f[0]), f[3]));
    }
    return ApplyIdeOptions();
}

std::string ConfigureLogic::Apply(const std::vector<std::string>& shownValues, IniFile& ini) {
    const std::string section = Section();
    // Values match rows by position, so read-only rows need an entry in shownValues too. Rows
    // beyond a shorter list keep their values.
    for (size_t i = 0; i < rows_.size() && i < shownValues.size(); ++i) {
        std::vector<std::string> f = Fields(rows_[i]);
        if (f[1].find('R') != std::string::npos) continue;
        ini.writeString(section, IniKeyOf(f[0]), shownValues[i]);
        rows_[i] = Join(f, shownValues[i]);
    }
    return ApplyIdeOptions();
}

std::string ConfigureLogic::ApplyIdeOptions() {
    options_.MouseOverEval = BeginsWithT(GetRowValue("Mouse over eval"));
    options_.CompileReload = BeginsWithT(GetRowValue("Compile Reload"));
    options_.HintTimeout = BeginsWithT(GetRowValue("Timeout Mouse over"));
    const std::string radix = GetRowValue("Mouse over radix");
    // Any other text leaves the radix as it was.
    if (radix == "Default") options_.MouseOverRadix = 0;
    if (radix == "Hexadecimal") options_.MouseOverRadix = 1;
    if (radix == "Binary") options_.MouseOverRadix = 2;
    options_.UserstreamEnabled = BeginsWithT(GetRowValue("Userstream enabled"));
    options_.EchoOnMonitor = BeginsWithT(GetRowValue("Echo on Monitor"));
    const std::string size = GetRowValue("Monitor Font Size");
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(size, &used);
    } catch (...) {
        // stoi throws on text that is no number and on overflow; used = 0 marks both as failed.
        used = 0;
    }
    while (used < size.size() && std::isspace(static_cast<unsigned char>(size[used]))) ++used;
    // Trailing blanks pass, other leftovers do not: "12 " gives 12, while in "12pt" parsing stops
    // at 2 of 4 characters and the size is refused. The options above are already set by then.
    if (used == 0 || used != size.size() || value <= 0)
        return "\"" + size + "\" is no font size; the Monitor keeps size " + std::to_string(options_.MonitorFontSize) +
               ".";
    options_.MonitorFontSize = value;
    // Called for every accepted size, even one equal to the last.
    if (OnMonitorFontSize) OnMonitorFontSize(value);
    return {};
}

std::string ConfigureLogic::GetRowValue(const std::string& name) const {
    for (const std::string& row : rows_) {
        std::vector<std::string> f = Fields(row);
        if (equalsNoCase(f[0], name)) return f[3];
    }
    // A blank for an unknown name: it reads as false in BeginsWithT and as no font size.
    return " ";
}

// The row counts from 0 but the field from 1, so field 4 is the value.
std::string ConfigureLogic::GetRowField(int row, int field) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || field < 1) return {};
    std::vector<std::string> f = Fields(rows_[row]);
    return field <= static_cast<int>(f.size()) ? f[field - 1] : std::string();
}

}  // namespace zul
