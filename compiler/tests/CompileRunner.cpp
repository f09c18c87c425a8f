// Test helper: dlopen of a staged compiler library, COMPILE with a recording progress callback,
// temporary folders and small device databases.
#include "CompileRunner.h"

#include "DeviceDatabase.h"
#include "DeviceFileImage.h"
#include "DeviceRecord.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// Runs the compilers for the tests in two ways: in process, by loading a library and calling its
// COMPILE, or as a zulc child process through runZulc. Other helpers prepare the input (temporary
// folders, install folders whose devices.dat is made from the staged one) and read the output
// (listing text, HEX bytes, symbol addresses). corpusRuns expands the corpus programs into pairs
// of file and part; corpusRunText turns a pair into source text, and the part's name decides the
// compiler family option. Staged paths are appended straight to stageDirectory, which therefore
// ends in a slash.
extern char** environ;

namespace zul::compiler::test {

namespace {

// COMPILE's callback has no context pointer: the events of the compile in progress go here.
thread_local std::vector<ProgressEvent>* recordingTo = nullptr;

// Events are dropped while no compile is recording. Because recordingTo is per thread, an event is
// kept only if it arrives on the thread that called compile().
void recordProgress(uint32_t show, const char* text, uint32_t code) {
    if (!recordingTo) return;
    ProgressEvent event;
    event.show = show;
    // A null text and an empty one both end up as "", so hasText keeps them apart.
    event.hasText = text != nullptr;
    event.text = text ? text : "";
    event.code = code;
    recordingTo->push_back(event);
}

// Looks up an entry by its C name and casts it to F unchecked: F must match the entry's real
// signature, or the call is undefined.
template <typename F>
F bindEntry(void* handle, const char* name, const std::string& path) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error(path + " has no entry " + name);
    return reinterpret_cast<F>(symbol);
}

}  // namespace

std::vector<uint32_t> CompileReply::progressCodes() const {
    std::vector<uint32_t> codes;
    for (const ProgressEvent& event : progress) codes.push_back(event.code);
    return codes;
}

// The environment variable wins over the built-in path, but only when it is not empty. A missing
// final slash is added, so "/opt/stage" becomes "/opt/stage/".
std::string stageDirectory() {
    const char* fromEnvironment = std::getenv("ZUL_STAGE_DIR");
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : ZUL_STAGE_DIR;
    if (folder.back() != '/') folder += '/';
    return folder;
}

CompilerLibrary::CompilerLibrary(const std::string& name) : path_(stageDirectory() + "dll/" + name + ".so") {
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a compile. RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later, which
    // matters when several export the same entry names.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    compile_ = bindEntry<COMPILE_FN>(handle_, "COMPILE", path_);
    getLines_ = bindEntry<GET_LINES_FN>(handle_, "GET_LINES", path_);
    getVersion_ = bindEntry<GET_VERSION32_FN>(handle_, "GET_VERSION32", path_);
}

CompilerLibrary::~CompilerLibrary() {
    if (handle_) dlclose(handle_);
}

// Calls COMPILE with the request's fields and collects what it writes back. An empty
// compilerDirectory in the request stands for the staged folder.
CompileReply CompilerLibrary::compile(const CompileRequest& request) const {
    CompileReply reply;
    // Zeroed, so both texts read as empty strings if COMPILE writes nothing into them.
    char text[ZUL_COMPILE_TEXT_BUFFER] = {};
    char file[ZUL_COMPILE_TEXT_BUFFER] = {};
    // Goes in as the protocol word and comes back as lastColumn, so a copy is passed and the
    // request stays unchanged.
    uint16_t protocol = request.protocolWord;
    const std::string compilerDirectory =
        request.compilerDirectory.empty() ? stageDirectory() : request.compilerDirectory;
    recordingTo = &reply.progress;
    compile_(request.source.c_str(), compilerDirectory.c_str(), request.includeDirectories.c_str(),
             request.defaultIncludeDirectories.c_str(), request.defines.c_str(), request.debugKind, request.hexKind,
             request.listingFormat, request.errorFormat, request.optimization, request.outputFlags,
             request.hexExtension.c_str(), request.listingExtension.c_str(), text, file, &reply.line, &reply.column,
             &protocol, &reply.deviceId, recordProgress, &reply.status);
    // reply belongs to this call, so the pointer to its progress list must not outlast the
    // compile.
    recordingTo = nullptr;
    reply.firstErrorText = text;
    reply.firstErrorFile = file;
    reply.lastColumn = protocol;
    return reply;
}

uint16_t CompilerLibrary::lines() const { return getLines_(); }

std::string CompilerLibrary::version() const {
    char buffer[ZUL_COMPILE_VERSION_BUFFER] = {};
    getVersion_(buffer);
    return buffer;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zulc-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string; afterwards pattern
    // holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(const std::string& name) const { return (path_ / name).string(); }

// name may contain subfolders, as in "inc/a.h"; they are created first. An existing file is
// replaced, and binary mode keeps the line ends as given.
std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path full = path_ / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    return full.string();
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at line feeds only, so lines of a CRLF file keep their final carriage return.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(readFile(path));
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
}

// Collects the instructions listed under every source line that contains marker. A line starting
// with "...." is a source line and switches collecting on or off for the lines after it. The lines
// "0004:  MOVLW  05" and "0006:  MOVWF  0C" give "MOVLW 05; MOVWF 0C"; lines of another shape are
// skipped.
std::string listedWordsUnder(const std::string& listingPath, const std::string& marker) {
    static const std::regex word(R"(^[0-9A-F]{4}:\s+(\S+)(?:\s+(\S+))?\s*$)");
    std::string listed;
    bool under = false;
    for (const std::string& line : readLines(listingPath)) {
        if (line.rfind("....", 0) == 0) {
            under = line.find(marker) != std::string::npos;
            continue;
        }
        std::smatch m;
        if (under && std::regex_match(line, m, word))
            listed += (listed.empty() ? "" : "; ") + m[1].str() + (m[2].matched ? " " + m[2].str() : "");
    }
    return listed;
}

// A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Returns the raw wait status, not the exit code: 0 means a normal exit with code 0, while exit
// code 1 reads as 256 on Linux. -1 means the process could not be started or waited for. Both
// output streams of zulc go to the transcript file.
int runZulc(const std::string& source, const std::vector<std::string>& options, const std::string& transcript,
            const std::string& family) {
    // Started straight, without a shell: the many compiles of a test's programs then cost zulc's
    // own time only.
    const std::string zulc = stageDirectory() + "zulc/zulc";
    std::vector<std::string> words = {zulc, family};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(source);
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until the spawn.
    // The list has to end with a null pointer.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: standard output must already be the
    // transcript when standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, zulc.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child ends; only then is it tried again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// Parses each record by fixed columns: count at 1, address at 3, type at 7, data from 9, two
// digits per byte. The result maps byte addresses to bytes whichever form the file has, so wordAt
// serves both.
HexText readHex(const std::string& path, bool wordAddressed) {
    HexText hex;
    for (const std::string& line : readLines(path)) {
        if (line.empty() || line[0] != ':') continue;
        hex.records.push_back(line);
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const uint32_t address = std::stoul(line.substr(3, 4), nullptr, 16);
        const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
        if (type == 4) hex.extendedAddress = true;
        if (type != 0) continue;
        // INHX16 counts words and writes each one high byte first at its word address.
        for (unsigned k = 0; k < (wordAddressed ? 2 * count : count); ++k) {
            const uint8_t byte = static_cast<uint8_t>(std::stoul(line.substr(9 + 2 * k, 2), nullptr, 16));
            // k ^ 1 swaps the two bytes of a word. For word address 0x10, the first byte (high)
            // goes to 0x21 and the second (low) to 0x20, the low-byte-first order of the
            // byte-addressed form.
            const uint32_t at = wordAddressed ? 2 * address + (k ^ 1) : address + k;
            hex.bytes[at] = byte;
        }
    }
    return hex;
}

// word is a word address. Bytes 0x34 and 0x12 at 2 * word and 2 * word + 1 give 0x1234; a byte
// absent from the file counts as 0xFF.
uint16_t wordAt(const HexText& hex, uint32_t word) {
    auto byte = [&](uint32_t a) { return hex.bytes.count(a) ? hex.bytes.at(a) : uint8_t(0xFF); };
    return static_cast<uint16_t>(byte(2 * word) | byte(2 * word + 1) << 8);
}

// Accepts a name in either case, with or without "PIC". PIC12F509 matches the prefix 12F5 and
// gives +FB, while 12F675 matches none and gives +FM, as does an unknown or empty name.
std::string compilerFamilyOfPart(const std::string& part) {
    std::string upper;
    for (char c : part) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.rfind("PIC", 0) == 0) upper = upper.substr(3);
    if (upper.rfind("18", 0) == 0) return "+FH";
    // The 12-bit (baseline) parts: 10F2xx, 12C5xx, 12F5xx and the 16C5x/16F5x families.
    for (const char* prefix : {"10F2", "12C5", "12F5", "16C5", "16F5"})
        if (upper.rfind(prefix, 0) == 0) return "+FB";
    return "+FM";
}

// Gives the part a single line names, or "" if it names none. "#device PIC18F452 *=16" gives
// PIC18F452, and "#device ADC=10" gives "". The match starts at the first column, so an indented
// directive is not seen.
std::string partOfSourceLine(const std::string& line) {
    if (line.rfind("#device ", 0) == 0) {
        std::istringstream words(line.substr(8));
        std::string part;
        words >> part;
        return part.find('=') == std::string::npos ? part : "";  // a line of options only names none
    }
    // A part header: "#include <18F4520.h>".
    if (line.rfind("#include <", 0) == 0 && line.size() > 10 && std::isdigit(static_cast<unsigned char>(line[10]))) {
        const size_t end = line.find(".h>");
        if (end != std::string::npos) return "PIC" + line.substr(10, end - 10);
    }
    return "";
}

// The first line that names a part decides; a text without one counts as a PIC18F452 program.
std::string partOfProgramText(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::string part = partOfSourceLine(line); !part.empty()) return part;
    }
    return "PIC18F452";
}

std::string partOfProgram(const std::filesystem::path& path) { return partOfProgramText(readFile(path.string())); }

std::string compilerFamilyOfProgram(const std::filesystem::path& path) {
    return compilerFamilyOfPart(partOfProgram(path));
}

// Lists the parts from every "// parts " line, in order and with duplicates kept. An empty result
// means the program runs only for the part its own text names.
std::vector<std::string> partsOfProgramText(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("// parts ", 0) == 0) {
            std::istringstream words(line.substr(9));
            for (std::string part; words >> part;) parts.push_back(part);
        }
    return parts;
}

// Replaces the part in the first #device line that names one and leaves the rest of that line,
// such as options, alone. Lines of options only are passed over, and a part named just by an
// include does not count, so such a text throws. An empty part changes nothing but still requires
// the line.
std::string withDevicePart(const std::string& text, const std::string& part) {
    std::string out;
    bool replaced = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!replaced && line.rfind("#device ", 0) == 0) {
            const std::string named = partOfSourceLine(line);
            if (!named.empty()) {
                if (!part.empty()) {
                    const size_t at = line.find(named, 8);
                    line.replace(at, named.size(), part);
                }
                replaced = true;
            }
        }
        out += line;
        // getline reaches the end of the stream only on a last line without a line feed, so the
        // text keeps its ending exactly as it was.
        if (!lines.eof()) out += '\n';
    }
    if (!replaced) throw std::runtime_error("a program of a parts line has no #device line naming a part");
    return out;
}

std::string corpusRunText(const CorpusRun& run) {
    const std::string text = readFile(run.path.string());
    return run.part.empty() ? text : withDevicePart(text, run.part);
}

// The part is appended so that the runs of one file get different names.
std::string corpusRunName(const CorpusRun& run) {
    const std::string stem = run.path.stem().string();
    return run.part.empty() ? stem : stem + "_" + run.part;
}

// Gives one run per listed part, or a single run with an empty part for a file without a parts
// line. An empty compilerFamily selects everything; otherwise the filter is applied to each part,
// so one file may contribute only some of its parts.
std::vector<CorpusRun> corpusRuns(const std::string& compilerFamily) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(ZUL_SOURCE_DIR) / "compiler/tests/programs";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".c") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the runs come in the same order each
    // time.
    std::sort(files.begin(), files.end());
    std::vector<CorpusRun> runs;
    for (const std::filesystem::path& file : files) {
        const std::string text = readFile(file.string());
        std::vector<std::string> parts = partsOfProgramText(text);
        if (parts.empty()) {
            if (compilerFamily.empty() || compilerFamilyOfPart(partOfProgramText(text)) == compilerFamily)
                runs.push_back({file, ""});
            continue;
        }
        for (const std::string& part : parts)
            if (compilerFamily.empty() || compilerFamilyOfPart(part) == compilerFamily) runs.push_back({file, part});
    }
    return runs;
}

std::vector<std::filesystem::path> corpusPrograms(const std::string& compilerFamily) {
    std::vector<std::filesystem::path> files;
    // The runs of one file are adjacent, so comparing with the last entry is enough to list each
    // file once.
    for (const CorpusRun& run : corpusRuns(compilerFamily))
        if (files.empty() || files.back() != run.path) files.push_back(run.path);
    return files;
}

// Reads the first block of the symbol file, up to a blank line, which in a CRLF file is a lone
// carriage return. Lines whose first word is not a hexadecimal address are skipped.
std::map<std::string, uint16_t> readSymbolAddresses(const std::string& symPath) {
    std::map<std::string, uint16_t> addresses;
    std::ifstream in(symPath);
    std::string line;
    while (std::getline(in, line) && !line.empty() && line != "\r") {
        std::istringstream words(line);
        std::string address, name;
        if (!(words >> address >> name)) continue;
        // Keeps the start of a range or the byte of a bit address: "01F-020" becomes 01F and
        // "01F.3" becomes 01F. With neither sign, find_first_of gives npos and min keeps the whole
        // word.
        address.resize(std::min(address.find_first_of("-."), address.size()));
        if (!address.empty() && address.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos)
            addresses.emplace(name, static_cast<uint16_t>(std::stoul(address, nullptr, 16)));
    }
    return addresses;
}

const std::vector<TestPart>& testParts() {
    static const std::vector<TestPart> parts = {
        {"PIC18F452", 3, 452, 0x452A, 0},
        {"PIC16F877A", 1, 877, 0x877A, 0},
        {"PIC12F509", 0, 509, 0x2509, 0},
    };
    return parts;
}

// Builds a devices.dat holding just the given parts and returns the folder with a final slash,
// ready for compilerDirectory. With stagedKeywords the keyword list is copied from the staged
// database.
std::string writeInstallFolder(const std::string& folder, const std::vector<TestPart>& parts, bool stagedKeywords) {
    std::filesystem::create_directories(folder + "/utils");
    DeviceFileImage image = DeviceFileImage::newDatabase("test devices.dat");
    DeviceDatabase staged(stageDirectory() + "utils/devices.dat");
    if (stagedKeywords) {
        std::string keywords;
        DeviceFileImage::load(stageDirectory() + "utils/devices.dat")->ReadKeywordList(keywords);
        image.writeKeywordList(keywords);
    }
    for (const TestPart& part : parts) {
        // The staged part's memory and registers, so its programs link; the test's own facts on top.
        DEVICE_RECORD record;
        // A part the staged database lacks starts from a blank record, so nothing from the failed
        // search is carried over.
        if (!staged.FindDeviceRecord(part.name, record)) record = DEVICE_RECORD{};
        record.setName(part.name);
        record.set(device_field::family, part.family);
        record.set(device_field::device_base, part.deviceNumber);
        record.set(device_field::mplabn, part.processorId);
        record.set(device_field::icd_type, part.debuggerType);
        record.setInterruptSources(part.interruptSources);
        // The edit comes last, so it can override any field set above.
        if (part.edit) part.edit(record);
        // Writing at the index just past the last record appends.
        image.writeRecord(image.recordCount(), record);
    }
    image.save(folder + "/utils/devices.dat");
    return folder + "/";
}

// Points the request at a private copy of the staged database in which one part is changed. The
// folder must outlive the compile, since its destructor deletes the copy. It works once per
// folder: copy_file throws if the target already exists.
void UseEditedPart(const TempFolder& folder, CompileRequest& request, const std::string& part,
                   const std::function<void(DEVICE_RECORD&)>& change) {
    std::filesystem::create_directories(folder.file("utils"));
    std::filesystem::copy_file(stageDirectory() + "utils/devices.dat", folder.file("utils/devices.dat"));
    DeviceDatabase database(folder.file("utils/devices.dat"));
    DEVICE_RECORD record;
    if (!database.FindDeviceRecord(part, record)) throw std::runtime_error(part + " not in the staged devices.dat");
    change(record);
    // Relies on the search above having found the part, as it rewrites the record found there.
    database.RewriteFoundRecord(record);
    request.compilerDirectory = folder.path().string() + "/";
}

}  // namespace zul::compiler::test
