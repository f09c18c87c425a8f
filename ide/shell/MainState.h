// The state of the IDE's main window that the commands share: the main compile file, the include
// list, the compiler table and the flags of the last compile.
//
// In: the path of the main compile file and the values the commands set. Out: its folder (with a
// trailing "/"), name (without extension) and extension (with its "."), the base path of every
// output file (folder + name), the project file, and the include folders in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zul {

struct CompilerChoice {
    const char* baseName;     // library base name, at most 5 characters
    const char* displayText;  // what the compiler box shows
};

// The six compilers the compiler box offers, in its order.
inline constexpr std::array<CompilerChoice, 6> kCompilerTable = {{
    {"QOA", "Microchip 12 bit"},
    {"QOE", "Microchip 14 bit"},
    {"QOI", "Microchip PIC18"},
    {"QOR", "Maxim UC"},
    {"QOW", "Scenix SX"},
    {"QOUXA", "Microchip dsPIC"},
}};

// The compiler chosen on a first start: QOE.
inline constexpr int kDefaultCompilerIndex = 1;

class MainState {
public:
    // "/work/blink.c" gives the folder "/work/", the name "blink" and the extension ".c".
    void setMainFile(const std::string& path);
    bool hasMainFile() const { return !name_.empty(); }
    const std::string& mainFolder() const { return folder_; }
    const std::string& mainName() const { return name_; }
    const std::string& mainExtension() const { return extension_; }
    std::string mainFilePath() const { return folder_ + name_ + extension_; }
    // Folder + name: the outputs are base path + ".hex", ".lst", ".sym" ...
    std::string basePath() const { return folder_ + name_; }
    std::string projectFilePath() const { return basePath() + ".pjt"; }

    std::string includeList;
    std::string commandLineFile;
    bool errorShown = false;  // status panel 2 shows the last compile error
    bool lastCompileFailed = false;
    bool forceDebugBuild = false;
    int compileStatus = -1;  // the last compile's status word; -1 before the first compile

private:
    std::string folder_, name_, extension_;
};

// The folders of an include list, split at ";" in order; a ";" at the end adds no empty folder.
std::vector<std::string> IncludeFolders(const std::string& includeList);

}  // namespace zul
