// The driver's exception tree. Every failure inside the driver is one of these; the exports turn
// them into False and a text (no exception leaves the library).
//
// Layers above the link add context by catching EICDException, putting a prefix in front of its
// message (Prefixed) and raising it again with its class kept, so the host sees one line such as
// "Could not read RAM: No response from the ICD".
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace zul::drv {

class EICDException : public std::exception {
public:
    explicit EICDException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    void Prefix(const std::string& prefix) { message_ = prefix + message_; }

private:
    std::string message_;
};

// Runs f; an EICDException raised inside gets prefix in front of its message and goes on, class kept.
template <typename F>
auto prefixed(const char* prefix, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (EICDException& e) {
        e.Prefix(prefix);
        throw;
    }
}

// clang-format off
#define ZUL_ICD_EXCEPTION(Name, Parent)                 \
    class Name : public Parent {                        \
    public:                                             \
        explicit Name(std::string m) : Parent(std::move(m)) {} \
    };
// clang-format on

ZUL_ICD_EXCEPTION(EtvkUException, EICDException)
ZUL_ICD_EXCEPTION(EICDZULLinkLevel, EICDException)
ZUL_ICD_EXCEPTION(EICDZULNoAck, EICDZULLinkLevel)
ZUL_ICD_EXCEPTION(EICDZULNoRsp, EICDZULLinkLevel)
ZUL_ICD_EXCEPTION(EICDZULBadRsp, EICDException)
ZUL_ICD_EXCEPTION(EICDZULBadCommand, EICDException)
ZUL_ICD_EXCEPTION(EICDZULDifferentCommand, EICDException)
ZUL_ICD_EXCEPTION(EICDZULFirmwareNeedsReloading, EICDException)
ZUL_ICD_EXCEPTION(EICDZULInvalidCheckSum, EICDException)
ZUL_ICD_EXCEPTION(EICDZULRS232LinkFailed, EICDException)
ZUL_ICD_EXCEPTION(EICDInvalidBaudRate, EICDException)
ZUL_ICD_EXCEPTION(EICDMCLinkLevel, EICDException)
ZUL_ICD_EXCEPTION(EICDMCNoRsp, EICDMCLinkLevel)
ZUL_ICD_EXCEPTION(EICDMCBadCommand, EICDException)
ZUL_ICD_EXCEPTION(EICDCannotChangeBaudRate, EICDException)
ZUL_ICD_EXCEPTION(EICDnoresponse, EICDException)
ZUL_ICD_EXCEPTION(EICDMemoryVerifyFailed, EICDException)
ZUL_ICD_EXCEPTION(EICDMemoryWriteFailed, EICDException)
ZUL_ICD_EXCEPTION(EICDMemoryReadFailed, EICDException)
ZUL_ICD_EXCEPTION(EICDDebuggerException, EICDException)
ZUL_ICD_EXCEPTION(EICDDebugNotHalted, EICDDebuggerException)
ZUL_ICD_EXCEPTION(EICDDebugNotReset, EICDDebuggerException)
ZUL_ICD_EXCEPTION(EByteStructureException, EICDException)
ZUL_ICD_EXCEPTION(EBSStructEmpty, EByteStructureException)

#undef ZUL_ICD_EXCEPTION

// Two upper- or lower-case hex digits of a byte, as the messages quote codes.
inline std::string Hex2(unsigned value, bool upper = false) {
    char text[8];
    std::snprintf(text, sizeof text, upper ? "%.2X" : "%.2x", value & 0xFFu);
    return text;
}

}  // namespace zul::drv
