// The communication log: every frame the driver exchanges with the unit, decoded into readable text.
//
// In: the frames the link layer sends and receives, text lines, the driver's clock. Out: the file
// tvkUlog.txt (serial build: tvkslog.txt) in the per-user settings folder, the folder of qev.ini
// (the program's own folder may be read-only), rewritten at each start.
//
// Layout: a header, one entry per item ("mm:ss:zzz:\t" since the start, then a text, or
// "Device: ICD\t"/"Device: PC\t", the frame's title and its decoded fields on lines that begin with
// a TAB), and a footer at finish.
//
// A write that fails while an operation runs never fails that operation: the log closes itself and
// keeps the failure, which the next Finish reports.
#pragma once

#include "ByteTransport.h"
#include "Clock.h"

#include <cstdio>
#include <functional>
#include <string>

namespace zul::drv {

// The decoded text of one frame: title, fields (each on its own line after a line end and a TAB),
// and for a framed packet a TAB and, when its XOR is wrong, "*** BAD CS *** " and its raw bytes.
// received: the unit sent it. Empty bytes give an empty text.
std::string DecodeLogFrame(const Bytes& bytes, bool received);

class TDebugLog {
public:
    explicit TDebugLog(Clock& clock) : clock_(clock) {}
    ~TDebugLog();

    // Finishes a running log, then rewrites path with the header. False and the I/O text on failure.
    bool Start(const std::string& path, std::string& error);
    // When enabled: footer, close, disable. False and the I/O text when the footer could not be written
    // or an earlier write had already failed and closed the log.
    bool Finish(std::string& error);

    bool Enabled() const { return file_ != nullptr; }
    void LogText(const std::string& text);
    void LogReceived(const Bytes& bytes);
    void LogSent(const Bytes& bytes);

    // How the header and footer show the wall-clock date and time (tests fix it).
    std::function<std::string()> dateTimeText;

private:
    void entry(const std::string& body);
    bool writeRaw(const std::string& text);
    std::string now() const;

    Clock& clock_;
    std::FILE* file_ = nullptr;
    uint64_t startMs_ = 0;
    std::string failure_;  // the text of a write that failed and closed the log
};

}  // namespace zul::drv
