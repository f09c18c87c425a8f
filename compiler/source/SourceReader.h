// The source reader: characters of the main source and its include files.
//
// In: the main source file and the files that #include names. Out: the characters of the compile one
// at a time (text pushed back by the preprocessor first), with trigraphs replaced and CR LF, lone CR
// and lone LF all turned into one line end; the line and column counters the scanner records in its
// positions; the table of source files of the compile; and the intermediate file "<base>.$$$", which
// receives every source line as read followed by its line record.
#pragma once

#include "ReportPlaces.h"
#include "SourcePosition.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zul::compiler {

class CompilerPaths;
class Progress;

inline constexpr unsigned char kLineEnd = '\n';
inline constexpr unsigned char kEndOfInput = 26;
// At most this many files are open at once (the main source and its nested includes).
inline constexpr size_t kMaxOpenFiles = 20;
// Source files 0 (the main source) to 200.
inline constexpr size_t kSourceFileTableSize = 201;
// A file line at or above this is no valid line (no file has been opened yet).
inline constexpr uint16_t kNoValidLine = 0xFF00;
// Scope-change records of one file (4 bytes each, 255 bytes of room).
inline constexpr size_t kMaxScopeChanges = 63;

struct SourceFileEntry {
    std::string path;
    uint16_t lines = 0;
    uint16_t statements = 0;
    uint8_t fileNumber = 0;
    uint16_t lastScope = 0xFFFF;
    std::vector<uint8_t> scopeChanges;  // records of scope (16 bits) and line (16 bits), low byte first
};

struct CompileStatistics {
    unsigned files = 0;
    unsigned lines = 0;
    unsigned statements = 0;
};

class SourceReader {
public:
    // The include search path comes from the paths; the files read are reported through progress.
    SourceReader(const CompilerPaths& paths, const Progress& progress);

    // Compile set-up: empties the file table and the include stack; no file is open.
    void Reset();
    // Names the main source (file 0) before it is opened, so early reports can name it.
    void setMainSourcePath(const std::string& path) { files_[0].path = path; }
    // Opens the main source as file 0. False when it cannot be read.
    bool OpenMainSource(const std::string& path);
    // Opens the intermediate file, created empty beforehand.
    bool OpenIntermediateFile(const std::string& path);

    unsigned char ReadChar();
    // Puts a macro's replacement text in front of the current character: its first character
    // becomes the current one, and the macro (its number in decimal) is being expanded until the
    // text has been read.
    void PushMacroText(const std::string& text, const std::string& name);
    // ReadChar with trigraph replacement: "??=" reads as "#" and so on.
    unsigned char ReadCharT();
    unsigned char PeekChar() const { return current_; }
    void SkipBlanks();
    // Consumes blanks, tabs and line ends.
    void SkipWhite();

    // More files can be opened: the include stack is not full.
    bool CanOpenAnotherFile() const;
    // Reads the include file at path (as ResolveIncludeFile found it) and makes its characters the
    // next ones: the #include line counts as read. An empty file is skipped. Answers 147, or the
    // code of the error: the file cannot be read, or the source-file table is full.
    uint8_t EnterIncludeFile(const std::string& path);
    // The include search. On success the name becomes the path found. With a trace writer every
    // folder tried is written as a line.
    bool ResolveIncludeFile(std::string& name, char delimiter, const TraceWriter* trace = nullptr);

    // Entry n of the source-file table; nullptr beyond the last file.
    const SourceFileEntry* GetSourceFileInfo(size_t n) const;
    std::string fileName(uint8_t fileNumber) const;
    const std::string& mainSourcePath() const { return files_[0].path; }
    // The main source's folder, ending with "/".
    std::string sourceFolder() const;
    CompileStatistics GetCompileStatistics() const;

    // Closes every open file (the intermediate file stays until CloseIntermediateFile).
    void CloseSourceFiles();
    void CloseIntermediateFile(bool deleteIt);
    const std::string& GetDiagnosticsFileName() const { return intermediatePath_; }
    void AppendLineMarker(const std::string& marker);
    // An identifier was inserted at this id: every "V" and "T" marker of an id from there on, in the
    // current line and in the lines already written, names the next id.
    void RenumberIdMarkers(uint16_t at);

    uint16_t fileLine() const { return fileLine_; }
    uint16_t globalLine() const { return globalLine_; }
    uint8_t currentFile() const { return currentFile_; }
    uint8_t columnCounter() const;
    int highestColumn() const { return highestColumn_; }
    void setHighestColumn(int column) { highestColumn_ = column; }
    // Source lines read, the answer of GET_LINES.
    uint16_t linesRead() const { return linesRead_; }

    // Text pushed back by the preprocessor; its first character is the next one after the current.
    std::string& pendingText() { return pending_; }
    // The user-name numbers (as decimal texts) of the macros being expanded.
    std::vector<std::string>& macrosBeingExpanded() { return expanding_; }
    void setCurrentChar(unsigned char c) { current_ = c; }
    // While set, a line end or the end of input reads as the end character (a #if line).
    void setStopAtLineEnd(bool on) { stopAtLineEnd_ = on; }
    void setListFlag(char flag) { listFlag_ = flag; }
    void setCurrentScope(uint16_t scope) { currentScope_ = scope; }
    void countStatement() { ++statements_; }

private:
    struct IncludeSlot {
        std::string name;
        std::string bytes;    // the whole file, read when it was opened
        size_t consumed = 0;  // bytes taken so far
        uint8_t columns = 0;  // characters of code 0x20 and above since the last line end
        uint8_t fileNumber = 0;
        uint16_t savedLine = 0;  // the including file's state when this slot included the next file
        uint8_t savedFile = 0;
        uint16_t savedStatements = 0;
    };

    bool readWholeFile(const std::string& path, std::string& bytes);
    void pushFile(const std::string& path, std::string bytes, uint8_t fileNumber);
    void popFile();
    void readNextByte();
    void countLineEnd();
    unsigned char readChar(bool stopAtLineEnd);
    bool takeFromPending();
    void dropExpansionMarkers();
    void releasePassedMacros();
    void writeIntermediate(const std::string& text);
    void writeRecordTail(bool withSeparator);
    bool tryLocalDirectory(std::string& name, const TraceWriter* trace);
    bool tryCandidate(const std::string& candidate, const char* missingLead, const TraceWriter* trace,
                      std::string& found);
    int findOrAddFile(const std::string& path);

    const CompilerPaths& paths_;
    const Progress& progress_;
    std::vector<SourceFileEntry> files_;  // entries in use; at most kSourceFileTableSize
    std::vector<IncludeSlot> slots_;      // the include stack; its size is the depth
    unsigned char current_ = ' ';
    bool fromPending_ = false;
    bool crSeen_ = false;
    bool stopAtLineEnd_ = false;
    std::string pending_;
    std::vector<std::string> expanding_;
    std::vector<std::string> passedMacros_;  // markers passed; released when the next character is read
    uint8_t currentFile_ = 0;
    uint16_t fileLine_ = kNoValidLine;
    uint16_t globalLine_ = 0;
    uint16_t linesRead_ = 0;
    uint16_t statements_ = 0;
    uint16_t currentScope_ = 0;
    int highestColumn_ = 0;
    int lastOpenError_ = 0;
    // The line record of the line being read.
    bool recordPending_ = false;
    uint8_t recordFile_ = 0;
    uint16_t recordLine_ = 0;
    char listFlag_ = ' ';
    std::string markers_;
    std::string intermediatePath_;
    std::ofstream intermediate_;
};

}  // namespace zul::compiler
