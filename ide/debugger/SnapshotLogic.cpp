/*
 * Converts snapshot options to and from ini profiles and writes the halted debugger's state as a
 * text file. WriteSnapshot settles the file name, opens a SnapshotFile, lets Writer put out the
 * checked sections and closes the file again, with printing as a last step. Writer pulls its data
 * from a SnapshotSource and from the debug windows, which get a SnapshotRequest and answer with
 * lines. The dialog logic is shared by reference, so a run changes its file name and its line
 * counters. File failures travel as exceptions from SnapshotFile up to WriteSnapshot, which turns
 * them into a false result.
 */
#include "SnapshotLogic.h"

#include "IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zul {

namespace {

const char* const kSection = "snapshot";

// Ties a profile key to the option it stands for, so that loading and saving run over one table
// and cannot disagree on a key. A new check box needs a row here to be kept in profiles.
struct BoolKey {
    const char* key;
    bool SnapshotOptions::*field;
};

const BoolKey kBoolKeys[] = {
    {"status", &SnapshotOptions::status},
    {"watches", &SnapshotOptions::watches},
    {"breaks", &SnapshotOptions::breaks},
    {"ram", &SnapshotOptions::ram},
    {"eeprom", &SnapshotOptions::eeprom},
    {"rompc", &SnapshotOptions::rompc},
    {"rompcpm6", &SnapshotOptions::rompcpm6},
    {"romrange", &SnapshotOptions::romrange},
    {"perifs", &SnapshotOptions::perifs},
    {"stack", &SnapshotOptions::stack},
    {"eval", &SnapshotOptions::eval},
    {"monitorall", &SnapshotOptions::monitorall},
    {"monitornew", &SnapshotOptions::monitornew},
    {"logall", &SnapshotOptions::logall},
    {"lognew", &SnapshotOptions::lognew},
    {"errors", &SnapshotOptions::errors},
    {"config", &SnapshotOptions::config},
    {"whenbreak", &SnapshotOptions::whenbreak},
    {"whenstep", &SnapshotOptions::whenstep},
    {"lastc", &SnapshotOptions::lastc},
    {"nextc", &SnapshotOptions::nextc},
};

// Keeps the low 16 bits of a profile number, so 65536 becomes 0 and -1 becomes 65535.
uint16_t Word(long value) { return static_cast<uint16_t>(value & 0xFFFF); }

// Upper-case hex, padded with zeros to at least `digits` places. Longer values are not cut:
// 0x12345 with 4 digits gives "12345".
std::string Hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// The snapshot file: lines with CR LF; a failed write throws with the system's text.
class SnapshotFile {
public:
    // True from a successful Open until Close or Fail. WriteSnapshot reads it to decide whether an
    // error text can still go into the file.
    bool open = false;

    void Open(const std::string& name, bool append) {
        // Binary mode keeps the "\r\n" of Line as written, on platforms that translate line ends
        // too.
        out_.open(name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!out_) throw std::runtime_error("Cannot open " + name + ": " + std::strerror(errno));
        open = true;
    }
    void Line(const std::string& text = {}) {
        out_ << text << "\r\n";
        if (!out_) throw std::runtime_error(std::string("Cannot write the snapshot file: ") + std::strerror(errno));
    }
    // Does nothing when the file is not open. Buffered text may reach the disk only here, so the
    // stream is checked once more after closing.
    void Close() {
        if (!open) return;
        // Cleared before the check below, so that a failed close is reported through Inform and
        // not written into a file that is already closed.
        open = false;
        out_.close();
        if (out_.fail())
            throw std::runtime_error(std::string("Cannot write the snapshot file: ") + std::strerror(errno));
    }
    // After a failure: the error line, then the file closed without a further exception.
    void Fail(const std::string& message) {
        // A stream in a failed state ignores output, so the state is reset before the error line
        // is tried.
        out_.clear();
        out_ << "**** ERROR while doing the snapshot: " << message << "\r\n";
        out_.close();
        open = false;
    }

private:
    std::ofstream out_;
};

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// not existing.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

}  // namespace

// --- Options and profiles ------------------------------------------------------------------------

void SnapshotOptions::LoadSnapshotProfile(const IniFile& ini) {
    // Absent keys give false, also for options that start as true in a fresh SnapshotOptions, such
    // as status, watches and rompc.
    for (const BoolKey& k : kBoolKeys) this->*k.field = ini.readBool(kSection, k.key, false);
    romstart = Word(ini.readInteger(kSection, "romstart", 0));
    romend = Word(ini.readInteger(kSection, "romend", 8191));
    ramstart = Word(ini.readInteger(kSection, "ramstart", 0));
    ramend = Word(ini.readInteger(kSection, "ramend", 255));
    // The range is tested on the long, before narrowing to int. A value outside Printer to
    // OverwriteFile, or no key at all, selects Printer, while a fresh SnapshotOptions starts with
    // AppendToFile.
    const long w = ini.readInteger(kSection, "where", 0);
    where = w >= Printer && w <= OverwriteFile ? static_cast<int>(w) : Printer;
    fileName = ini.readString(kSection, "filename", "debuglog.txt");
}

void SnapshotOptions::SaveSnapshotProfile(IniFile& ini) const {
    for (const BoolKey& k : kBoolKeys) ini.writeBool(kSection, k.key, this->*k.field);
    ini.writeInteger(kSection, "romstart", romstart);
    ini.writeInteger(kSection, "romend", romend);
    ini.writeInteger(kSection, "ramstart", ramstart);
    ini.writeInteger(kSection, "ramend", ramend);
    ini.writeInteger(kSection, "where", where);
    ini.writeString(kSection, "filename", fileName);
}

// The options stay as they were when the file cannot be read, since they are assigned only after
// load succeeds.
bool SnapshotOptions::LoadSnapshotProfile(const std::string& file, std::string* error) {
    IniFile ini(file);
    if (!ini.load()) {
        if (error) *error = "Cannot read " + file;
        return false;
    }
    LoadSnapshotProfile(ini);
    return true;
}

bool SnapshotOptions::SaveSnapshotProfile(const std::string& file, std::string* error) const {
    IniFile ini(file);
    // Loaded before the keys are set, and a file that cannot be read is left alone instead of
    // being overwritten.
    if (!ini.load()) {
        if (error) *error = "Cannot read " + file;
        return false;
    }
    SaveSnapshotProfile(ini);
    return ini.save(error);
}

std::vector<std::string> ListSnapshotProfiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors go to `ec` instead of being thrown: a folder that is missing or cannot be read gives
    // an empty list, and a failure on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        std::string ext = p.extension().string();
        // Lower-cased for the comparison, so "A.SNA" is listed as well. The name itself keeps its
        // case.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".sna" && it->is_regular_file(ec)) names.push_back(p.stem().string());
    }
    // Plain byte order, in which upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

bool AppendSnapshotComment(const std::string& file, const std::vector<std::string>& memoLines, std::string& error) {
    std::string text = "\r\nComments:\r\n";
    for (const std::string& line : memoLines) text += "     " + line + "\r\n";
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) {
        error = "Cannot open " + file + ": " + std::strerror(errno);
        return false;
    }
    out << text;
    // Closed explicitly so that a failure while flushing shows in the test below; the destructor
    // would drop it silently.
    out.close();
    if (out.fail()) {
        error = "Cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string NextUniqueName(const std::string& name) {
    std::string stem = name, ext;
    // Only a dot followed by exactly three characters counts as an extension. With any other name
    // the number goes at the very end: "log.c" becomes "log.c1".
    if (name.size() >= 4 && name[name.size() - 4] == '.') {
        stem = name.substr(0, name.size() - 4);
        ext = name.substr(name.size() - 4);
    }
    // Steps back over trailing nines. If a digit 0 to 8 stands before them it is raised and the
    // nines stay, so log19 gives log29; otherwise a 1 is inserted before them, so log9 gives log19
    // and plain log gives log1.
    size_t i = stem.size();
    while (i > 0 && stem[i - 1] == '9') --i;
    if (i > 0 && stem[i - 1] >= '0' && stem[i - 1] <= '8')
        ++stem[i - 1];
    else
        stem.insert(i, "1");
    return stem + ext;
}

std::vector<std::string> SnapshotByteRows(const std::string& label, int digits, uint32_t start,
                                          const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string row;
    for (size_t k = 0; k < bytes.size(); ++k) {
        // Rows count from `start`, not from a multiple of 16: 20 bytes from 5 with 2 digits give
        // the rows "05: " with 16 bytes and "15: " with 4.
        if (k % 16 == 0) row = label + Hex(static_cast<uint32_t>(start + k), digits) + ": ";
        row += Hex(bytes[k], 2) + " ";
        if ((k + 1) % 16 == 0) {
            lines.push_back(row);
            row.clear();
        }
    }
    lines.push_back(row);
    return lines;
}

std::vector<std::string> SnapshotSectionBody(std::vector<std::string> lines, bool closingLine) {
    // Drops the empty line and the heading, because Writer::Heading writes both itself. Lines that
    // do not begin with an empty one are taken as having no heading.
    if (lines.size() >= 2 && lines[0].empty()) lines.erase(lines.begin(), lines.begin() + 2);
    // Removes one empty line at most; Writer::Asked adds it again when its own closingLine is set.
    if (closingLine && !lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<std::string> SnapshotNumberedLines(const std::string& prefix, const std::vector<std::string>& lines,
                                               int firstNumber, SnapshotRequest& request) {
    std::vector<std::string> out;
    const int count = static_cast<int>(lines.size());
    for (int n = std::max(request.start, firstNumber); n < firstNumber + count; ++n)
        out.push_back(prefix + lines[static_cast<size_t>(n - firstNumber)]);
    // Set even when no line was given out. An empty text gives firstNumber - 1, so the next "new
    // lines" request starts at firstNumber again.
    request.last = firstNumber + count - 1;
    return out;
}

// --- The controller's source -----------------------------------------------------------------------

ControllerSnapshotSource::ControllerSnapshotSource(DebugController& controller, ConfigureLogic& configure,
                                                   DebugHost& host, std::function<std::string()> statusText)
    : controller_(controller), configure_(configure), host_(host), statusText_(std::move(statusText)) {}

std::string ControllerSnapshotSource::Clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    return buffer;
}

std::string ControllerSnapshotSource::MainFileBase() { return controller_.MainFileBase(); }

// --- The writer ------------------------------------------------------------------------------------

namespace {

// Writes the sections of one snapshot into a file that is already open. It holds references only,
// so the dialog logic, source and file must outlive it.
class Writer {
public:
    Writer(SnapshotDialogLogic& dialog, SnapshotSource& source, SnapshotFile& file)
        : d_(dialog), o_(dialog.options), s_(source), f_(file) {}

    // The order of these tests is the order of sections in the file.
    void Sections() {
        f_.Line();
        if (o_.status) Status();
        if (o_.watches) Asked("Watches:", DebugController::Watches, SnapshotRequest::Watches, true);
        if (o_.breaks) Asked("Breaks:", DebugController::Breaks, SnapshotRequest::Breaks, true);
        if (o_.ram) Ram();
        if (o_.eeprom) Asked("Eeprom Data:", DebugController::DataEe, SnapshotRequest::DataEeprom, false);
        // Read once, for the ROM ranges and the "Next" line below.
        const int32_t pc = s_.PC();
        if (o_.rompc) Rom(pc, pc);
        // For a PC of 0x0100 the range is 0x00FA to 0x0106; for 3 it is 0 to 9.
        if (o_.rompcpm6) Rom(pc >= 6 ? (pc - 6) & 0xFFFF : 0, (pc + 6) & 0xFFFF);  // below 6: from address 0
        if (o_.romrange) Rom(o_.romstart, o_.romend);
        if (o_.lastc) CLine("Last => ", s_.LastPC());
        if (o_.nextc) CLine("Next => ", pc);
        if (o_.eval) Asked("Evaluate Expressions:", DebugController::Eval, SnapshotRequest::Eval, true);
        // Runs before the "new" variant and moves the same counter, so with both checked the
        // second section starts after the lines just written. The log pair works the same way.
        if (o_.monitorall)
            Lines("Monitor Data:", DebugController::Monitor, SnapshotRequest::Monitor, 1, d_.lastMonitorLine);
        if (o_.monitornew)
            Lines("Monitor Data:", DebugController::Monitor, SnapshotRequest::Monitor, d_.lastMonitorLine + 1,
                  d_.lastMonitorLine);
        if (o_.logall) Lines("Log Data:", DebugController::Log, SnapshotRequest::Log, 0, d_.lastLogLine);
        if (o_.lognew)
            Lines("Log Data:", DebugController::Log, SnapshotRequest::Log, d_.lastLogLine + 1, d_.lastLogLine);
        if (o_.errors) Errors();
        if (o_.config) {
            Heading("Configuration:");
            f_.Line("   Debugger: " + s_.DebuggerName() + "    " + s_.Processor());
            f_.Line();
        }
    }

private:
    void Heading(const std::string& text) {
        f_.Line();
        f_.Line("   " + text);
    }
    // A window that does not exist gives no lines, so its section keeps the heading but has no
    // content.
    std::vector<std::string> Ask(int window, SnapshotRequest& request) {
        DebugWindowLogic* w = s_.Window(window);
        return w ? w->SnapshotLines(request) : std::vector<std::string>();
    }
    void Put(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) f_.Line(line);
    }
    void Status() {
        f_.Line(s_.Clock() + "  " + s_.MainFileBase() + "   " + s_.StatusText());
        f_.Line("   PC=" + Hex(static_cast<uint32_t>(s_.PC()), 4) + ",  W=" + Hex(s_.W(), 2));
    }
    void Asked(const char* heading, int window, SnapshotRequest::Section section, bool closingLine) {
        Heading(heading);
        SnapshotRequest r;
        r.section = section;
        Put(Ask(window, r));
        if (closingLine) f_.Line();
    }
    void Ram() {
        Heading("Ram Data:");
        SnapshotRequest r;
        r.section = SnapshotRequest::Ram;
        r.start = o_.ramstart;
        r.end = o_.ramend;
        std::vector<std::string> lines = Ask(DebugController::Ram, r);
        if (lines.empty()) lines.emplace_back();  // the line ended after no row at all
        Put(lines);
    }
    void Rom(int32_t start, int32_t end) {
        Heading("Rom Data:");
        SnapshotRequest r;
        r.section = SnapshotRequest::Rom;
        r.start = start;
        r.end = end;
        r.pc = s_.PC();
        r.family = s_.Family();
        // A start above the end, possible with the user's own range, asks the window for nothing
        // and leaves only the heading and the closing empty line.
        if (start <= end) Put(Ask(DebugController::Rom, r));
        f_.Line();
    }
    void CLine(const char* label, int32_t address) {
        Heading("Next C line:");
        // Start at 0, so a lookup that sets nothing prints "(0,0)" before the error text.
        int file = 0, line = 0;
        const std::string text =
            s_.FindCLine(address, file, line)
                ? s_.SourceLineText(file, line)
                : "Error getting the source line. Cannot resolve the address at: " + std::to_string(address);
        f_.Line("   " + std::string(label) + "  (" + std::to_string(file) + "," + std::to_string(line) + ")" + "  " +
                text);
    }
    // `from` is taken by value and `counter` by reference, so a caller may pass the counter plus 1
    // and have that same counter updated.
    void Lines(const char* heading, int window, SnapshotRequest::Section section, int from, int& counter) {
        Heading(heading);
        SnapshotRequest r;
        r.section = section;
        r.start = from;
        // Preset with the old count, so the counter keeps its value when there is no window to
        // answer.
        r.last = counter;
        Put(Ask(window, r));
        counter = r.last;
        f_.Line();
    }
    void Errors() {
        Heading("Errors:");
        // Taking the errors empties the session's list. It happens only with this option checked,
        // so unchecked errors wait for a later snapshot.
        for (const std::string& e : s_.TakeErrors()) f_.Line("   Error log: " + e);
        f_.Line();
    }

    SnapshotDialogLogic& d_;
    SnapshotOptions& o_;
    SnapshotSource& s_;
    SnapshotFile& f_;
};

}  // namespace

bool WriteSnapshot(SnapshotDialogLogic& dialog, SnapshotSource& source, const SnapshotPrinter& print) {
    SnapshotOptions& o = dialog.options;
    SnapshotFile file;
    try {
        switch (o.where) {
        case SnapshotOptions::Printer:
            o.fileName = "qev-debug-snapshot.txt";
            break;
        case SnapshotOptions::UniqueFile:
            // Tries names until one is free, starting with the current one; the guard bounds the
            // search.
            for (int guard = 0; FileExists(o.fileName) && guard < 100000; ++guard)
                o.fileName = NextUniqueName(o.fileName);
            break;
        default:
            break;
        }
        // Append mode is used only for an existing file. In the other cases the file is created,
        // or emptied if it is there.
        file.Open(o.fileName, o.where == SnapshotOptions::AppendToFile && FileExists(o.fileName));
        Writer(dialog, source, file).Sections();
        file.Close();
        if (o.where != SnapshotOptions::Printer) return true;
        // The reason reported when `print` is empty, or when it fails without setting a text of
        // its own.
        std::string error = "No printer is available.";
        const bool printed = print && print(o.fileName, error);
        std::remove(o.fileName.c_str());
        if (!printed) source.Inform("Error while doing the snapshot. " + error);
        return printed;
    } catch (const std::exception& e) {
        // A failed Open, or a failed Close, leaves no open file to write into, so those errors go
        // to the user instead.
        if (file.open)
            file.Fail(e.what());
        else
            source.Inform(std::string("Error while doing the snapshot. ") + e.what());
        return false;
    }
}

}  // namespace zul
