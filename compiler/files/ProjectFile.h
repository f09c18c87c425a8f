// The project file "<source base>.pjt" that every compile leaves next to the source.
//
// In: the source's base path and extension, the selected part's processor id, the compiler option of
// this build ("+FH", "+FM", "+FB"), and the template "mivc/default.pjt" (else "DEFAULT.PJT") of the
// compiler folder. Out: an existing project file with [PROJECT] Processor and the compiler letter of
// [Target Data] OptionString brought up to date (every other line kept), or a new project file made
// from the template. A project file that cannot be created or written is error 114 with its path.
#pragma once

#include <cstdint>
#include <string>

namespace zul::compiler {

class CompilerPaths;
struct FileOutput;
class LinkedProgram;

// What the template's macros stand for.
struct ProjectMacros {
    std::string extension;        // %E: the source's extension
    std::string fileName;         // %F: the source's name without folder and extension
    std::string developmentMode;  // %M: MPLAB's development mode ("2" when unknown)
    std::string compilerOption;   // %O: "+FH" in the PIC18 build
    std::string processor;        // %P: 4 hexadecimal digits of the processor id
    std::string sourcePath;       // %S: the main source's path
};

// One template line expanded with this table by the shared template-line rules (TemplateLine.h): one
// pass from the left, a replacement is never scanned again, and "%" followed by any other character
// (or by nothing) disappears.
std::string ExpandTemplateLine(const std::string& line, const ProjectMacros& macros);

// The option text with the letter after its first "+F" made the given one; unchanged without "+F".
std::string WithCompilerLetter(std::string options, char letter);

class ProjectFile {
public:
    ProjectFile(const LinkedProgram& linked, const FileOutput& output, const CompilerPaths& paths)
        : linked_(linked), output_(output), paths_(paths) {}

    // Updates the existing project file or creates it from the template; reports error 114 itself.
    void WriteProjectFile(const std::string& basePath, const std::string& sourceExtension);

private:
    void UpdateProjectFile(const std::string& path);
    void CreateProjectFile(std::string path, const std::string& basePath, const std::string& sourceExtension);
    std::string templatePath() const;
    std::string compilerOption() const;
    std::string processorDigits() const;

    const LinkedProgram& linked_;
    const FileOutput& output_;
    const CompilerPaths& paths_;
};

}  // namespace zul::compiler
