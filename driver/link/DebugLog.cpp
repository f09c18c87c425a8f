/*
 * Decodes frames into readable text and writes them to a log file. A logged frame goes through
 * DecodeLogFrame, gets its time stamp in entry and reaches the file through writeRaw, which every
 * header, entry and footer shares. An open file_ is the sign that logging is on: while it is null
 * the logging calls return without decoding anything. Start and Finish hand a stored write failure
 * to the caller.
 */
#include "DebugLog.h"

#include "ZulCommandTable.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace zul::drv {

namespace {

using namespace protocol;

// Each byte as "%.2x ".
std::string byteList(const Bytes& bytes) {
    std::string s;
    char t[4];
    for (char c : bytes) {
        // The cast matters where char is signed: 0xF0 would otherwise widen to fffffff0 and be cut
        // to "fff" by the four-byte buffer.
        std::snprintf(t, sizeof t, "%.2x", static_cast<uint8_t>(c));
        s += std::string(t) + " ";
    }
    return s;
}

// The title and fields of a framed packet by its code: a reply's from the row that describes its reply
// code, a command's from its own row.
std::string framedText(uint8_t code, const Bytes& f, bool received) {
    if (received) {
        if (code == kReplyWrongMode) return kWrongModeTitle;
        if (const CommandRow* r = FindReply(code)) return r->replyTitle + FieldsText(r->replyLayout, f);
    } else if (const CommandRow* r = FindCommand(code)) {
        return r->title + FieldsText(r->request, f);
    }
    return "Unknown Response ";
}

}  // namespace

std::string DecodeLogFrame(const Bytes& f, bool received) {
    if (f.empty()) return {};
    const uint8_t first = static_cast<uint8_t>(f[0]);
    switch (first) {
    case kReplyStart:
    case kCommandStart: {
        // The code that selects the title is the third byte, so a shorter frame cannot be looked
        // up.
        if (f.size() < 3) return "Packet length is too short ";
        std::string s = framedText(static_cast<uint8_t>(f[2]), f, received) + "\t";
        if (!FrameChecksumGood(f)) s += "*** BAD CS *** \n\t\t\t\t\t" + byteList(f);
        return s;
    }
    case kNak:
        return "Packet not accepted ";
    case kAck:
        return "Packet accepted ";
    case kDone:
        return "Acknowledgment ";
    case kStream: {
        if (!received) return "User Stream ";
        if (f.size() < 2) return "Packet length is too short ";
        const uint8_t c = static_cast<uint8_t>(f[1]);
        return std::string("User Stream ") +
               (c == kStreamInputRequest ? "\tRequest data "
                : c == kStreamPush       ? "\tPush data "
                : c == kStreamPop        ? "\tPop data "
                                         : "\tDisplay data ") +
               byteList(f);
    }
    default:
        return (received ? "\tUnknown data: " : "Unknown data: ") + byteList(f);
    }
}

TDebugLog::~TDebugLog() {
    // Closes the file without a footer; only Finish writes one and reports errors.
    if (file_) std::fclose(file_);
}

std::string TDebugLog::now() const {
    if (dateTimeText) return dateTimeText();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool TDebugLog::writeRaw(const std::string& text) {
    if (!file_) return false;
    // Cleared so that an older error is not blamed for this write; a failure that sets no errno is
    // reported as EIO.
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok) {
        failure_ = std::string("I/O error writing the communication log: ") + std::strerror(errno ? errno : EIO);
        std::fclose(file_);
        file_ = nullptr;
    }
    return ok;
}

bool TDebugLog::Start(const std::string& path, std::string& error) {
    std::string ignored;
    // An error from ending the previous log is dropped here, and clearing failure_ keeps the new
    // log from inheriting it.
    Finish(ignored);
    failure_.clear();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "Cannot create the communication log " + path + ": " + std::strerror(errno);
        return false;
    }
    startMs_ = clock_.nowMs();
    if (!writeRaw("******ZULICD.DLL communication log file******\nLog created: " + now() + "\n\n\n")) {
        error = failure_;
        // The caller has the text now; left in place, the next Finish would report it a second
        // time.
        failure_.clear();
        return false;
    }
    return true;
}

bool TDebugLog::Finish(std::string& error) {
    if (!file_) {
        // A log closed by a failed write is reported once; a further Finish returns true.
        if (failure_.empty()) return true;
        error = failure_;
        failure_.clear();
        return false;
    }
    bool ok = writeRaw("\n\nLog finished: " + now() + "\n***************End of log********************\n");
    if (ok) {
        ok = std::fclose(file_) == 0;
        // The stream is gone even when fclose fails, so the pointer must be cleared in both cases.
        file_ = nullptr;
        if (!ok) failure_ = std::string("I/O error closing the communication log: ") + std::strerror(errno);
    }
    if (!ok) {
        error = failure_;
        failure_.clear();
    }
    return ok;
}

void TDebugLog::entry(const std::string& body) {
    uint64_t elapsed = clock_.nowMs() - startMs_;
    char stamp[32];
    // Minutes are not folded into hours: 61234 ms gives "01:01:234:", and 100 minutes give
    // "100:00:000:".
    std::snprintf(stamp, sizeof stamp, "%.2llu:%.2llu:%.3llu:\t", static_cast<unsigned long long>(elapsed / 60000),
                  static_cast<unsigned long long>(elapsed / 1000 % 60),
                  static_cast<unsigned long long>(elapsed % 1000));
    writeRaw(stamp + body + "\n");
}

void TDebugLog::LogText(const std::string& text) {
    if (file_ && !text.empty()) entry(text);
}

void TDebugLog::LogReceived(const Bytes& bytes) {
    if (file_ && !bytes.empty()) entry("Device: ICD\t" + DecodeLogFrame(bytes, true));
}

void TDebugLog::LogSent(const Bytes& bytes) {
    if (file_ && !bytes.empty()) entry("Device: PC\t" + DecodeLogFrame(bytes, false));
}

}  // namespace zul::drv
