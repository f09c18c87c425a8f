// A stand-in compiler library for the tests of the compile driver and zulc.
//
// In: the 21 arguments of COMPILE, and the script "fake.ini" in the source's folder (optional):
//   [result]   errorText, errorFile, line, column, lastColumn, deviceId, status (147 when absent),
//              writeErrorFile (1 when absent), errorLines (lines of the error file, separated by "|");
//              a section [result.<name>] is read instead when the library was loaded as <name>.so
//              (one stand-in can play several compilers)
//   [progress] keys in order, each "code show text" ("-" for no text); a realistic clean sequence
//              when the section is absent
// Out: "fake-args.txt" in the source's folder with one "N=value" line per argument (TAB, LF and "\"
// written as \t, \n and \\; pointer arguments as the value they point to on entry), the scripted
// progress reports, "<base>.err", and the scripted results in the out-arguments.
#define ZUL_COMPILER_LIBRARY 1
#include "zul/compiler_api.h"

#include "IniFile.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string escaped(const char* text) {
    if (!text) return "(null)";
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\t')
            out += "\\t";
        else if (*p == '\n')
            out += "\\n";
        else if (*p == '\\')
            out += "\\\\";
        else
            out += *p;
    }
    return out;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

void copyOut(char* buffer, const std::string& text) {
    std::strncpy(buffer, text.c_str(), ZUL_COMPILE_TEXT_BUFFER - 1);
    buffer[ZUL_COMPILE_TEXT_BUFFER - 1] = 0;
}

struct Report {
    uint32_t code;
    uint32_t show;
    std::string text;
    bool hasText;
};

std::vector<Report> defaultReports(const std::string& source, const std::string& hexExtension) {
    const std::string name = source.substr(folderOf(source).size());
    const std::string base = baseOf(source);
    return {
        {10, 1, "Compiling: " + name, true},
        {11, 1, "in " + folderOf(source), true},
        {0, 1, "  ", true},
        {75, 1, "Compiling:  " + name, true},
        {213, 0, "", false},
        {213, 0, "", false},
        {70, 1, "     Linking", true},
        {80, 1, "     Writing " + base + "." + hexExtension, true},
        {90, 1, "     Writing " + base + ".SYM", true},
        {96, 1, "     Writing " + base + ".PJT", true},
        {100, 2, "Memory usage:", true},
        {101, 5, "          ROM=5%", true},
        {102, 3, "      RAM=3% - 4%", true},
        {20, 1, "Files: 1,  Statements: 3,  Time: 1 Sec,  Lines: 12", true},
        {21, 1, "0 Errors,  0 Warnings,  Time: 1 Seconds", true},
    };
}

std::vector<Report> scriptedReports(const zul::IniFile& script) {
    std::vector<Report> reports;
    for (const auto& key : script.keys("progress")) {
        std::istringstream in(script.readString("progress", key));
        Report r{0, 0, "", true};
        in >> r.code >> r.show;
        in.get();
        std::getline(in, r.text);
        if (r.text == "-") r.hasText = false;
        reports.push_back(r);
    }
    return reports;
}

uint16_t lastLines = 0;

// "result.<name>" when the script has that section for the file this library was loaded from.
std::string resultSection(const zul::IniFile& script) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&resultSection), &info) && info.dli_fname) {
        std::string name = info.dli_fname;
        name = name.substr(name.rfind('/') + 1);
        name = name.substr(0, name.find('.'));
        if (script.sectionExists("result." + name)) return "result." + name;
    }
    return "result";
}

}  // namespace

extern "C" {

ZUL_EXPORT void COMPILE(const char* sourcePath, const char* compilerDir, const char* includeDirs,
                        const char* defaultIncludeDirs, const char* defines, uint32_t debugKind, uint32_t hexKind,
                        uint32_t listingFormat, uint32_t errorFormat, uint32_t optimization, uint32_t outputFlags,
                        const char* hexExtension, const char* listingExtension, char* firstErrorText,
                        char* firstErrorFile, uint16_t* line, uint16_t* column, uint16_t* protocolOrLastColumn,
                        uint16_t* deviceId, TCompileStatusProc progress, uint16_t* status) {
    const std::string source = sourcePath;
    const std::string folder = folderOf(source);
    {
        std::ofstream args(folder + "fake-args.txt", std::ios::binary | std::ios::trunc);
        args << "1=" << escaped(sourcePath) << "\n2=" << escaped(compilerDir) << "\n3=" << escaped(includeDirs)
             << "\n4=" << escaped(defaultIncludeDirs) << "\n5=" << escaped(defines) << "\n6=" << debugKind
             << "\n7=" << hexKind << "\n8=" << listingFormat << "\n9=" << errorFormat << "\n10=" << optimization
             << "\n11=" << outputFlags << "\n12=" << escaped(hexExtension) << "\n13=" << escaped(listingExtension)
             << "\n14=" << (firstErrorText ? "buffer" : "(null)") << "\n15=" << (firstErrorFile ? "buffer" : "(null)")
             << "\n16=" << *line << "\n17=" << *column << "\n18=" << *protocolOrLastColumn << "\n19=" << *deviceId
             << "\n20=" << (progress ? "callback" : "(null)") << "\n21=" << *status << "\n";
    }

    zul::IniFile script(folder + "fake.ini");
    script.load();
    auto reports = script.sectionExists("progress") ? scriptedReports(script) : defaultReports(source, hexExtension);
    for (const auto& r : reports) progress(r.show, r.hasText ? r.text.c_str() : nullptr, r.code);

    const std::string result = resultSection(script);
    if (script.readInteger(result, "writeErrorFile", 1) != 0) {
        std::string lines = script.readString(result, "errorLines", "No Errors|0 Errors, 0 Warnings.");
        for (char& c : lines)
            if (c == '|') c = '\n';
        std::ofstream(baseOf(source) + ".err", std::ios::binary) << lines << "\n";
    }

    copyOut(firstErrorText, script.readString(result, "errorText", "No errors."));
    copyOut(firstErrorFile, script.readString(result, "errorFile", ""));
    *line = static_cast<uint16_t>(script.readInteger(result, "line", 1));
    *column = static_cast<uint16_t>(script.readInteger(result, "column", 1));
    *protocolOrLastColumn = static_cast<uint16_t>(script.readInteger(result, "lastColumn", 1));
    *deviceId = static_cast<uint16_t>(script.readInteger(result, "deviceId", 0x452));
    *status = static_cast<uint16_t>(script.readInteger(result, "status", ZUL_STATUS_NO_ERROR));
    lastLines = static_cast<uint16_t>(script.readInteger(result, "linesRead", 12));
}

ZUL_EXPORT uint16_t GET_LINES(void) { return lastLines; }

ZUL_EXPORT void GET_VERSION32(char* buffer) { std::strcpy(buffer, "FAKE-1.0"); }

}  // extern "C"
