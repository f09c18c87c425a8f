// The project file: brought up to date when it exists, made from the template when it does not.
#include "ProjectFile.h"

#include "CompilerPaths.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "HexDigits.h"
#include "LinkedProgram.h"
#include "OutputFiles.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"
#include "WrittenFile.h"

#include "IniFile.h"
#include "TemplateLine.h"

#include <fstream>
#include <optional>

namespace zul::compiler {

namespace {

// An empty optional means that the letter is no macro, which differs from a macro whose text is
// empty. Letters are matched in upper case, so 'e' has no text.
std::optional<std::string> macroText(char letter, const ProjectMacros& macros) {
    switch (letter) {
    case 'E':
        return macros.extension;
    case 'F':
        return macros.fileName;
    case 'M':
        return macros.developmentMode;
    case 'O':
        return macros.compilerOption;
    case 'P':
        return macros.processor;
    case 'S':
        return macros.sourcePath;
    default:
        return std::nullopt;
    }
}

// A template line without its line end (CR LF, CR or LF).
bool readTemplateLine(std::istream& in, std::string& line) {
    // The last line is still delivered when the file ends without a line end, because getline
    // fails only when it could extract nothing.
    if (!std::getline(in, line)) return false;
    // The template is opened in binary mode, so the CR of a CR LF pair arrives as the last
    // character and has to be taken off here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

std::string ExpandTemplateLine(const std::string& line, const ProjectMacros& macros) {
    // The qualifier selects the shared function, which does the scanning; this overload supplies
    // the table of letters.
    return zul::ExpandTemplateLine(line, [&macros](char letter) { return macroText(letter, macros); });
}

std::string WithCompilerLetter(std::string options, char letter) {
    // With 'H', "-p +FM" becomes "-p +FH". A text that ends right after "+F" has no letter to
    // replace and comes back unchanged.
    const size_t at = options.find("+F");
    if (at != std::string::npos && at + 2 < options.size()) options[at + 2] = letter;
    return options;
}

void ProjectFile::WriteProjectFile(const std::string& basePath, const std::string& sourceExtension) {
    const std::string path = basePath + ".pjt";
    // An update works on the path the search returned, while a new file gets the path built here.
    if (const std::optional<std::string> existing = FindInputFile(path))
        UpdateProjectFile(*existing);
    else
        CreateProjectFile(path, basePath, sourceExtension);
}

std::string ProjectFile::compilerOption() const {
    // The string must be built first: adding a character to the bare literal would move a pointer
    // instead of appending.
    return std::string("+F") + linked_.target().constants().compilerOptionLetter;
}

// The digits carry no prefix. The template macro takes them like this, and UpdateProjectFile puts
// "0x" in front itself.
std::string ProjectFile::processorDigits() const { return ToHex4(linked_.part().ProcessorId()); }

// Only the processor and the compiler letter change; a file that cannot be read back or written is
// left as it was and reported.
void ProjectFile::UpdateProjectFile(const std::string& path) {
    // The file is claimed before it is read, so a refused claim returns with the project
    // untouched.
    if (const int claimed = output_.files.ClaimOutputFile(path); claimed != OutputFiles::kCreated) {
        output_.diagnostics.SetErrorName(path + OutputFiles::RefusalNote(claimed));
        output_.diagnostics.ReportError(code::CannotOpenForWrite, report::AtErrorPosition);
        return;
    }
    zul::IniFile project(path);
    const char letter = linked_.target().constants().compilerOptionLetter;
    // Saving is tried only after a successful load, so a file that could not be read is not
    // overwritten with a partial one. Either failure ends in the same error below.
    bool written = project.load();
    if (written) {
        project.writeString("PROJECT", "Processor", "0x" + processorDigits());
        // The default applies when the entry is missing. With the letter H it is "-p +FH", which
        // the replacement below leaves as it is.
        const std::string options = project.readString("Target Data", "OptionString", "-p " + compilerOption());
        project.writeString("Target Data", "OptionString", WithCompilerLetter(options, letter));
        written = project.save();
    }
    if (!written) {
        output_.diagnostics.SetErrorName(path);
        output_.diagnostics.ReportError(code::CannotOpenForWrite, report::AtErrorPosition);
    }
}

std::string ProjectFile::templatePath() const {
    const std::string folder = paths_.GetCompileBaseDirectory();
    // The name is appended with no separator, so the folder has to bring its own. A false result
    // from the lookup counts as found here, and the lower-case template goes first.
    std::string path = folder + "mivc/default.pjt";
    if (!ResolveExistingFile(path)) return path;
    path = folder + "DEFAULT.PJT";
    if (!ResolveExistingFile(path)) return path;
    // An empty path tells CreateProjectFile that neither template was found.
    return {};
}

void ProjectFile::CreateProjectFile(std::string path, const std::string& basePath, const std::string& sourceExtension) {
    // The file is created and listed before the template is looked for, so it exists even when
    // there is no template.
    if (!CreateListedFile(output_, path, "Project")) return;
    const std::string templateFile = templatePath();
    std::ifstream in(templateFile, std::ios::binary);
    if (templateFile.empty() || !in) return;  // no template: the project file stays empty

    // There may be no entry for the main source; the path is then put together from the base path
    // and the extension.
    const SourceFileEntry* mainSource = linked_.reader().GetSourceFileInfo(0);
    // The extension is cut to three characters at most; a shorter one is kept whole.
    const ProjectMacros macros{
        .extension = sourceExtension.substr(0, 3),
        .fileName = FileNameOf(basePath),
        .developmentMode = ReadMplabSettings(paths_.GetCompileBaseDirectory()).developmentMode,
        .compilerOption = compilerOption(),
        .processor = processorDigits(),
        .sourcePath = GetShortFileName(mainSource ? mainSource->path : basePath + "." + sourceExtension),
    };
    // The whole text is gathered first and written in one step. Each line gets a new line end,
    // also a last template line that had none.
    std::string text;
    for (std::string line; readTemplateLine(in, line);) text += ExpandTemplateLine(line, macros) + '\n';
    ReplaceWholeFile(output_, path, text);
}

}  // namespace zul::compiler
