// The compiler folder, the include search path and the device database of a compile.
//
// In: COMPILE's base directory and include directories (argument 3, or argument 4 when 3 is empty),
// and the include list of the source's project file. Out: the compiler directory (ending with "/"),
// the include search path (folders separated by ";") and the path of devices.dat. Also the IDE's
// record of MPLAB, which the project-file writer reads.
#pragma once

#include <string>

namespace zul::compiler {

class CompilerPaths {
public:
    void SetCompilerPaths(const std::string& base, const std::string& includes, const std::string& defaultIncludes);
    // Puts the project file's include list in front of the include search path.
    void PrependProjectIncludes(std::string projectIncludes);

    const std::string& GetCompileBaseDirectory() const { return compilerDirectory_; }
    const std::string& includeSearchPath() const { return includeSearchPath_; }
    const std::string& deviceDatabasePath() const { return deviceDatabase_; }

private:
    std::string compilerDirectory_;
    std::string includeSearchPath_;
    std::string deviceDatabase_;
};

struct MplabSettings {
    std::string mplabPath;  // empty when the IDE has no record of MPLAB
    std::string developmentMode = "2";
};

// The registry value "MPLAB" of the IDE's key (kept in the [Registry] section of qev.ini, found from
// the compiler directory as the IDE finds it), and the "Development_Mode" of section
// "configuration" in MPLAB's own settings file (the MPLAB path with "ini" for its last three
// characters). Never fails: what is missing keeps its default.
MplabSettings ReadMplabSettings(const std::string& compilerDirectory);

}  // namespace zul::compiler
