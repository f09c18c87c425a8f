// For the tests that run a debug session: the IDE's side of it (a host that keeps its message boxes
// and questions, answering them with `answer`, and the status text; editors that keep each open file's
// current line, the break markers and the lines jumped to) and gpsim's run of the same program.
#pragma once

#include "DebugController.h"
#include "HexCommentInfo.h"
#include "PartLookup.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zul::testing {

class RecordingHost : public DebugHost {
public:
    std::vector<std::string> errors;
    std::string status;
    DebugStateView view;  // the latest
    bool answer = false;
    void ShowState(const DebugStateView& v) override {
        view = v;
        if (v.statusChanged) status = v.statusText;
    }
    void ShowStatusText(const std::string&) override {}
    void ShowErrorBox(const std::string& t) override { errors.push_back(t); }
    void Inform(const std::string& t) override { errors.push_back(t); }
    bool Ask(const std::string&, const std::string& t, AskDefault) override {
        errors.push_back(t);
        return answer;
    }
    void SetBusyCursor(bool) override {}
    void StartStopTimer() override {}
    void StopStopTimer() override {}
    bool IsControllerVisible() override { return true; }
    void ShowController() override {}
    void CloseController() override {}
    void LoadVisibility() override {}
    void HideSessionWindows() override {}
    void SetWindowActionsEnabled(bool) override {}
    void SetDebugActions(bool, bool) override {}
};

class RecordingEditors : public DebugEditors {
public:
    std::string base, active;
    int choice = 4, caret = 0;
    std::map<std::string, int> lines;
    std::map<std::string, std::set<int>> breaks;
    std::vector<std::pair<std::string, int>> gotos;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return choice; }
    bool ActivePosition(std::string& f, int& l) override {
        f = active;
        l = caret;
        return true;
    }
    std::string ActiveFile() override { return active; }
    bool IsOpen(const std::string& f) override { return lines.count(f) != 0; }
    bool Open(const std::string& f) override {
        lines[f] = 0;
        return true;
    }
    void Activate(const std::string& f) override { active = f; }
    std::vector<std::string> OpenEditors() override {
        std::vector<std::string> v;
        for (auto& [f, l] : lines) v.push_back(f);
        return v;
    }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string& f, int l) override { lines[f] = l; }
    void GotoLine(const std::string& f, int l, bool) override { gotos.emplace_back(f, l); }
    void SetBreakMarker(const std::string& f, int l, bool on) override {
        if (on)
            breaks[f].insert(l);
        else
            breaks[f].erase(l);
    }
    void ClearBreakMarkers() override { breaks.clear(); }
};

// Compiles a copy of `program` as <folder>/prog.c for the PIC18 with the debug-file option ("+DF" COFF,
// "+DC" expanded COD): the path without extension, or empty when zulc failed.
inline std::string CompileForSession(const TempFolder& folder, const std::string& program,
                                     const std::string& debugOption) {
    const std::string source = folder / "prog.c";
    std::filesystem::copy_file(program, source);
    const std::string command = std::string(ZUL_STAGE_DIR "/zulc/zulc +FH ") + debugOption + " \"" + source +
                                "\" > \"" + (folder / "prog.out") + "\" 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return folder / "prog";
}

// The seams of a session on the staged tree: its device database and watch library, the part a HEX
// file's comment or a COFF file names, the part's record.
inline DebugSeams StagedSessionSeams(const std::string& iniPath) {
    const std::string devices = ZUL_STAGE_DIR "/utils/devices.dat";
    DebugSeams s;
    s.iniPath = iniPath;
    s.devicesFile = devices;
    s.watchLibrary = ZUL_STAGE_DIR "/watch/zulwatch.so";
    s.hexTarget = [](const std::string& file, std::string& target) {
        THexCommentInfo info;
        if (!info.LoadFromFile(file)) return false;
        target = info.GetTargetName();
        return true;
    };
    s.coffTarget = [devices](const std::string& file) { return CoffTargetName(devices, file); };
    s.partRecord = [devices](const std::string& part, int& family, std::vector<uint8_t>& map) {
        return LookUpDebugPart(devices, part, family, map);
    };
    return s;
}

// gpsim running the HEX on a PIC18F452: the values of `registers`, read in turn each time the run
// reaches `address`, `times` times over, in that order (fewer when gpsim fails).
inline std::vector<int> GpsimReadingsAt(const TempFolder& folder, const std::string& hex, int address,
                                        const std::vector<int>& registers, int times = 1) {
    std::ifstream in(hex);
    std::ofstream clean(folder / "gpsim.hex");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == ':') clean << line << "\n";
    clean.close();
    std::ofstream script(folder / "run.stc");
    script << "break e " << address << "\n";
    for (int i = 0; i < times; ++i) {
        script << "run\n";
        for (int reg : registers) script << "reg(" << reg << ")\n";
    }
    script << "quit\n";
    script.close();
    const std::string out = folder / "gpsim.out";
    const std::string command = "gpsim -i -p p18f452 -c \"" + (folder / "run.stc") + "\" \"" + (folder / "gpsim.hex") +
                                "\" > \"" + out + "\" 2>&1";
    std::vector<int> values;
    if (std::system(command.c_str()) != 0) return values;
    std::ifstream result(out);
    for (std::string line; std::getline(result, line);)
        if (const size_t at = line.find("] = $"); at != std::string::npos)
            values.push_back(std::stoi(line.substr(at + 5), nullptr, 16));
    return values;
}

}  // namespace zul::testing
