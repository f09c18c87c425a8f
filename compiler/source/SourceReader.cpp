// The source reader: ReadChar, the include stack, the source-file table and the intermediate file.
#include "SourceReader.h"

#include "CompilerPaths.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "Progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace zul::compiler {

namespace {

// The character that each trigraph "??x" stands for, keyed by x.
unsigned char trigraphReplacement(unsigned char third) {
    switch (third) {
    case '!':
        return '|';
    case '\'':
        return '^';
    case '(':
        return '[';
    case ')':
        return ']';
    case '-':
        return '~';
    case '/':
        return '\\';
    case '<':
        return '{';
    case '=':
        return '#';
    case '>':
        return '}';
    default:
        return 0;
    }
}

// An end-of-expansion marker: the byte 0, the byte 1, the macro's number in decimal and the byte 1.
std::string expansionMarker(const std::string& name) { return std::string("\0\1", 2) + name + "\1"; }
// A character of the file put back behind replacement text: the byte 0, the byte 2 and the character.
// It is read again as a character of the file: written to the intermediate file and counted then.
std::string fileCharacter(unsigned char c) { return std::string("\0\2", 2) + static_cast<char>(c); }

}  // namespace

SourceReader::SourceReader(const CompilerPaths& paths, const Progress& progress) : paths_(paths), progress_(progress) {
    Reset();
}

void SourceReader::Reset() {
    files_.assign(1, SourceFileEntry{});
    slots_.clear();
    current_ = ' ';
    fromPending_ = false;
    crSeen_ = false;
    stopAtLineEnd_ = false;
    pending_.clear();
    expanding_.clear();
    passedMacros_.clear();
    currentFile_ = 0;
    fileLine_ = kNoValidLine;
    globalLine_ = 0;
    linesRead_ = 0;
    statements_ = 0;
    currentScope_ = 0;
    highestColumn_ = 0;
    recordPending_ = false;
    listFlag_ = ' ';
    markers_.clear();
}

bool SourceReader::OpenMainSource(const std::string& path) {
    files_[0].path = path;
    std::string bytes;
    if (path.empty() || !readWholeFile(path, bytes)) return false;
    pushFile(path, std::move(bytes), 0);
    fileLine_ = 1;
    globalLine_ = 1;
    linesRead_ = 0;
    statements_ = 0;
    listFlag_ = ' ';
    current_ = ' ';
    return true;
}

bool SourceReader::OpenIntermediateFile(const std::string& path) {
    intermediatePath_ = path;
    intermediate_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return intermediate_.is_open();
}

bool SourceReader::readWholeFile(const std::string& path, std::string& bytes) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        lastOpenError_ = errno;
        return false;
    }
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    bool failed = std::ferror(file) != 0;
    if (failed) lastOpenError_ = errno ? errno : EIO;
    std::fclose(file);
    return !failed;
}

void SourceReader::pushFile(const std::string& path, std::string bytes, uint8_t fileNumber) {
    if (!slots_.empty()) {
        IncludeSlot& including = slots_.back();
        including.savedLine = fileLine_;
        including.savedFile = currentFile_;
        including.savedStatements = statements_;
    }
    IncludeSlot slot;
    slot.name = path;
    slot.bytes = std::move(bytes);
    slot.fileNumber = fileNumber;
    slots_.push_back(std::move(slot));
    fileLine_ = 1;
    currentFile_ = fileNumber;
    statements_ = 0;
    progress_.sendWhenOn(kShowLine, "Compiling:  " + path, progress::CompilingFile);
}

void SourceReader::popFile() {
    const IncludeSlot& ending = slots_.back();
    SourceFileEntry& entry = files_[ending.fileNumber];
    entry.lines = fileLine_;
    entry.fileNumber = ending.fileNumber;
    entry.statements = statements_;
    slots_.pop_back();
    if (slots_.empty()) return;
    const IncludeSlot& including = slots_.back();
    statements_ = including.savedStatements;
    progress_.sendWhenOn(kShowLine, "Compiling:  " + including.name, progress::CompilingFile);
    fileLine_ = static_cast<uint16_t>(including.savedLine - 1);
    currentFile_ = including.savedFile;
}

uint8_t SourceReader::columnCounter() const { return slots_.empty() ? 0 : slots_.back().columns; }

unsigned char SourceReader::ReadChar() { return readChar(true); }

// The replacement text goes in front of the current character, which is read again after it, and
// the macro counts as being expanded until its marker behind the text has been passed. Markers
// passed just before the current character go behind the new text, so those macros stay listed
// while the new text is read.
void SourceReader::PushMacroText(const std::string& text, const std::string& name) {
    expanding_.push_back(name);
    std::string markers;
    for (const std::string& passed : passedMacros_) markers += expansionMarker(passed);
    passedMacros_.clear();
    const std::string current = fromPending_ ? std::string(1, static_cast<char>(current_)) : fileCharacter(current_);
    pending_.insert(0, text + expansionMarker(name) + markers + current);
    takeFromPending();
}

// The next character from the pending text, when there is one.
bool SourceReader::takeFromPending() {
    dropExpansionMarkers();
    if (pending_.empty()) return false;
    if (pending_.size() >= 3 && pending_[0] == '\0' && pending_[1] == '\2') {
        current_ = static_cast<unsigned char>(pending_[2]);
        pending_.erase(0, 3);
        fromPending_ = false;
        return true;
    }
    current_ = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    fromPending_ = true;
    return true;
}

unsigned char SourceReader::readChar(bool stopAtLineEnd) {
    releasePassedMacros();
    if (recordPending_) {
        writeRecordTail(true);
        markers_.clear();
        recordPending_ = false;
    }
    highestColumn_ = std::max(highestColumn_, int(columnCounter()) - 1);
    const unsigned char result = current_;
    if (stopAtLineEnd && stopAtLineEnd_ && (current_ == kLineEnd || current_ == kEndOfInput)) {
        current_ = kEndOfInput;
        return kEndOfInput;
    }
    if (!fromPending_) {
        if (result == kLineEnd)
            countLineEnd();
        else
            writeIntermediate(std::string(1, static_cast<char>(result)));
    }
    if (takeFromPending()) return result;
    fromPending_ = false;
    if (slots_.empty()) {
        current_ = kEndOfInput;
        return result;
    }
    if (current_ == kEndOfInput) {
        popFile();
        current_ = kLineEnd;
        return result;
    }
    readNextByte();
    return result;
}

// Reads the next byte of the file on top into the current character. A carriage return becomes a
// blank; a line end follows it, made up when the file has none (a lone CR). Every form of line end
// leaves the column counter at 0, so lines and columns are counted alike in CR LF, CR and LF files.
void SourceReader::readNextByte() {
    IncludeSlot& slot = slots_.back();
    unsigned char c =
        slot.consumed < slot.bytes.size() ? static_cast<unsigned char>(slot.bytes[slot.consumed]) : kEndOfInput;
    bool madeUpLineEnd = false;
    bool counted = c >= 0x20;
    if (crSeen_ && c != kLineEnd) {
        // A lone CR ended the line: the byte after it is read again. Two CRs are two line ends.
        c = kLineEnd;
        madeUpLineEnd = true;
        crSeen_ = false;
    } else if (c == '\r') {
        c = ' ';
        crSeen_ = true;
        slot.columns = 0;
        counted = false;
    } else {
        crSeen_ = false;
    }
    if (!madeUpLineEnd) ++slot.consumed;
    if (c == kLineEnd)
        slot.columns = 0;
    else if (counted)
        ++slot.columns;
    current_ = c;
    if (!recordPending_) {
        recordFile_ = currentFile_;
        recordLine_ = fileLine_;
    }
    if (c == kEndOfInput) {
        current_ = kLineEnd;
        AppendLineMarker("E");
        popFile();
    }
}

void SourceReader::countLineEnd() {
    SourceFileEntry& entry = files_[currentFile_];
    if (entry.lastScope != currentScope_) {
        entry.lastScope = currentScope_;
        if (entry.scopeChanges.size() / 4 < kMaxScopeChanges)
            entry.scopeChanges.insert(entry.scopeChanges.end(), {uint8_t(currentScope_), uint8_t(currentScope_ >> 8),
                                                                 uint8_t(fileLine_), uint8_t(fileLine_ >> 8)});
    }
    ++globalLine_;
    if (globalLine_ % 64 == 63) progress_.notifyWhenOn(progress::SourceLines);
    ++fileLine_;
    recordPending_ = true;
    ++linesRead_;
}

// A macro stays in the list of macros being expanded until the character after its marker has been
// read, so a name that ends its own replacement text (#define A A) is still seen as recursive.
void SourceReader::dropExpansionMarkers() {
    while (pending_.size() >= 2 && pending_[0] == '\0' && pending_[1] == '\1') {
        size_t end = pending_.find('\1', 2);
        if (end == std::string::npos) return;
        passedMacros_.push_back(pending_.substr(2, end - 2));
        pending_.erase(0, end + 1);
    }
}

void SourceReader::releasePassedMacros() {
    for (const std::string& name : passedMacros_) {
        auto found = std::find(expanding_.begin(), expanding_.end(), name);
        if (found != expanding_.end()) expanding_.erase(found);
    }
    passedMacros_.clear();
}

unsigned char SourceReader::ReadCharT() {
    const unsigned char result = ReadChar();
    if (current_ != '?' || fromPending_ || slots_.empty()) return result;
    const IncludeSlot& slot = slots_.back();
    if (slot.consumed + 1 >= slot.bytes.size() || slot.bytes[slot.consumed] != '?') return result;
    const unsigned char replacement = trigraphReplacement(static_cast<unsigned char>(slot.bytes[slot.consumed + 1]));
    if (replacement == 0) return result;
    ReadChar();
    ReadChar();
    current_ = replacement;
    return result;
}

void SourceReader::SkipBlanks() {
    while (current_ == ' ' || current_ == '\t') ReadChar();
}

void SourceReader::SkipWhite() {
    while (current_ == ' ' || current_ == '\t' || current_ == kLineEnd) ReadChar();
}

void SourceReader::writeIntermediate(const std::string& text) {
    if (intermediate_.is_open()) intermediate_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// " " (absent for the record of an #include line), the file letter, the line in 5 columns, the list
// flag, ":", the markers and a line end.
void SourceReader::writeRecordTail(bool withSeparator) {
    char line[8];
    std::snprintf(line, sizeof line, "%5u", unsigned(recordLine_));
    std::string tail = withSeparator ? " " : "";
    tail += static_cast<char>('A' + recordFile_);
    tail += line;
    tail += listFlag_;
    tail += ':';
    tail += markers_;
    tail += '\n';
    writeIntermediate(tail);
}

void SourceReader::AppendLineMarker(const std::string& marker) {
    if (!markers_.empty() && markers_.back() == 'E')
        markers_.insert(markers_.size() - 1, marker);
    else
        markers_ += marker;
}

namespace {

// The markers with each identifier id from `at` on counted up by one. A marker is one character
// followed by its digits; only "V" and "T" carry identifier ids.
std::string renumberedMarkers(const std::string& markers, uint16_t at) {
    std::string result;
    for (size_t i = 0; i < markers.size();) {
        const char letter = markers[i++];
        size_t end = i;
        while (end < markers.size() && markers[end] >= '0' && markers[end] <= '9') ++end;
        std::string digits = markers.substr(i, end - i);
        if ((letter == 'V' || letter == 'T') && !digits.empty() && std::stoul(digits) >= at)
            digits = std::to_string(std::stoul(digits) + 1);
        result += letter;
        result += digits;
        i = end;
    }
    return result;
}

}  // namespace

void SourceReader::RenumberIdMarkers(uint16_t at) {
    markers_ = renumberedMarkers(markers_, at);
    if (!intermediate_.is_open() || intermediatePath_.empty()) return;
    // The lines written so far: the markers follow the last ":" of each line's record.
    intermediate_.close();
    std::string text;
    readWholeFile(intermediatePath_, text);
    std::string rewritten;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        const bool lineEnd = !line.empty() && line.back() == '\n';
        if (lineEnd) line.pop_back();
        // The line being read has no record yet: it is left as it is.
        const size_t colon = line.rfind(':');
        if (lineEnd && colon != std::string::npos)
            line = line.substr(0, colon + 1) + renumberedMarkers(line.substr(colon + 1), at);
        rewritten += line;
        if (lineEnd) rewritten += '\n';
        start = end;
    }
    intermediate_.open(intermediatePath_, std::ios::out | std::ios::trunc | std::ios::binary);
    intermediate_.write(rewritten.data(), static_cast<std::streamsize>(rewritten.size()));
}

bool SourceReader::CanOpenAnotherFile() const { return slots_.size() < kMaxOpenFiles; }

uint8_t SourceReader::EnterIncludeFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return code::FileCannotBeOpened;
    // An empty file is skipped; the #include line then ends like any other line.
    if (bytes.empty()) return code::NoErrors;
    const int fileNumber = findOrAddFile(path);
    if (fileNumber < 0) return code::CompilerLimitReached;

    // The #include line counts as read now; its line end is not read again.
    ++globalLine_;
    ++fileLine_;
    writeRecordTail(false);
    markers_.clear();
    ++linesRead_;

    pushFile(path, std::move(bytes), static_cast<uint8_t>(fileNumber));
    current_ = ' ';
    AppendLineMarker("I" + std::to_string(fileNumber));
    return code::NoErrors;
}

// The file's number in the source-file table: its first number when it was read before, else the
// next one; -1 when the table is full.
int SourceReader::findOrAddFile(const std::string& path) {
    for (size_t n = 0; n < files_.size(); ++n)
        if (files_[n].path == path) return static_cast<int>(n);
    if (files_.size() >= kSourceFileTableSize) return -1;
    SourceFileEntry entry;
    entry.path = path;
    files_.push_back(std::move(entry));
    return static_cast<int>(files_.size() - 1);
}

bool SourceReader::tryCandidate(const std::string& candidate, const char* missingLead, const TraceWriter* trace,
                                std::string& found) {
    std::string path = candidate;
    if (ResolveExistingFile(path)) {
        if (trace) (*trace)(std::string(missingLead) + "\"" + candidate + "\"");
        return false;
    }
    if (trace) (*trace)("    In \"" + path + "\"  Error " + std::to_string(lastOpenError_));
    // One spelling per file, so a file reached by two routes keeps one number.
    found = GetLongFileName(path);
    return true;
}

// A name holding a folder is taken as it is (against the source's folder when relative); a bare name
// is looked for in the main source's folder.
bool SourceReader::tryLocalDirectory(std::string& name, const TraceWriter* trace) {
    const bool hasFolder = name.find('/') != std::string::npos || name.find(':') != std::string::npos;
    const std::string candidate = hasFolder ? AbsoluteAgainst(sourceFolder(), name) : JoinPath(sourceFolder(), name);
    return tryCandidate(candidate, "    Not in local ", trace, name);
}

bool SourceReader::ResolveIncludeFile(std::string& name, char delimiter, const TraceWriter* trace) {
    name = ToInternalPath(name);
    if (delimiter == '"' && tryLocalDirectory(name, trace)) return true;
    if (name.find('/') == std::string::npos) {
        const std::string& searchPath = paths_.includeSearchPath();
        size_t start = 0;
        while (start <= searchPath.size()) {
            size_t end = searchPath.find(';', start);
            if (end == std::string::npos) end = searchPath.size();
            std::string folder = searchPath.substr(start, end - start);
            folder.erase(0, folder.find_first_not_of(' '));
            start = end + 1;
            if (folder.empty()) continue;
            std::string found;
            if (tryCandidate(AbsoluteAgainst(sourceFolder(), JoinPath(folder, name)), "    Not in ", trace, found)) {
                name = found;
                return true;
            }
        }
    }
    return delimiter == '<' && tryLocalDirectory(name, trace);
}

const SourceFileEntry* SourceReader::GetSourceFileInfo(size_t n) const {
    return n < files_.size() ? &files_[n] : nullptr;
}

std::string SourceReader::fileName(uint8_t fileNumber) const {
    return fileNumber < files_.size() ? files_[fileNumber].path : std::string();
}

std::string SourceReader::sourceFolder() const { return DirectoryOf(files_[0].path); }

CompileStatistics SourceReader::GetCompileStatistics() const {
    CompileStatistics statistics;
    statistics.files = static_cast<unsigned>(files_.size());
    statistics.lines = globalLine_;
    for (const SourceFileEntry& entry : files_) statistics.statements += entry.statements;
    return statistics;
}

void SourceReader::CloseSourceFiles() {
    slots_.clear();
    intermediate_.flush();
}

void SourceReader::CloseIntermediateFile(bool deleteIt) {
    if (intermediate_.is_open()) intermediate_.close();
    if (deleteIt && !intermediatePath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(intermediatePath_, ec);
    }
}

}  // namespace zul::compiler
