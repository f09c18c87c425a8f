// The Debug Configure window's logic: the debugger choice and the options grid's rows.
//
// In: the probed debugger libraries, the driver's option rows (DBG_GET_OPTIONS), qev.ini and the values
// the user edits. Out: the rows "name;type;choices;value;help" (seven of the IDE's own first), the values
// stored in qev.ini in the debugger's section, and the parsed IDE options the controller, the Monitor and
// the hint read.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zul {

class IniFile;

// Upper case, every blank replaced by "_".
std::string IniKeyOf(const std::string& text);

struct IdeDebugOptions {
    bool MouseOverEval = true;
    bool CompileReload = true;
    bool HintTimeout = true;
    int MouseOverRadix = 0;  // 0 Default, 1 Hexadecimal, 2 Binary
    bool UserstreamEnabled = true;
    bool EchoOnMonitor = true;
    int MonitorFontSize = 9;
};

class ConfigureLogic {
public:
    static const std::vector<std::string>& IdeRows();

    // --- The debugger choice -------------------------------------------------------------------
    // Candidates that answered DBG_NAME and their names (parallel lists), then the saved choice.
    void SetDebuggers(std::vector<std::string> files, std::vector<std::string> names, const IniFile& ini);
    const std::vector<std::string>& DebuggerNames() const { return names_; }
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index; }
    void SaveDebuggerChoice(IniFile& ini) const;
    std::string DebuggerName() const;
    std::string DebuggerFile() const;
    bool IsSimulator() const;

    // --- Rows ----------------------------------------------------------------------------------
    // The IDE's rows, then the driver's, each editable value taken from qev.ini (read-only rows keep
    // the driver's value); then the IDE options are applied.
    // Answers ApplyIdeOptions's message.
    std::string RebuildRows(const std::vector<std::string>& driverRows, const IniFile& ini);
    // Stores the shown values (one per row; read-only rows are skipped) and applies the IDE options;
    // answers ApplyIdeOptions's message.
    std::string Apply(const std::vector<std::string>& shownValues, IniFile& ini);
    // Parses the IDE options; a "Monitor Font Size" that is no number keeps the previous size and
    // answers a message saying so (empty when all went well).
    std::string ApplyIdeOptions();

    const std::vector<std::string>& Rows() const { return rows_; }
    std::string GetRowValue(const std::string& name) const;
    std::string GetRowField(int row, int field) const;
    std::string Section() const { return IniKeyOf(DebuggerName()); }
    const IdeDebugOptions& Options() const { return options_; }

    // The Monitor's font size is given here when it changes.
    std::function<void(int)> OnMonitorFontSize;

private:
    std::vector<std::string> files_, names_;
    int selected_ = -1;
    std::vector<std::string> rows_;
    IdeDebugOptions options_;
};

}  // namespace zul
