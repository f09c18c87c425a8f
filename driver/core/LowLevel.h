// The low-level command processor behind DBG_SEND_LL_COMMAND: a host drives the link byte by byte.
//
// In: an operation number (bit 7 ignored) and its arguments (lines "Name=value", or raw bytes for the
// packet operations). Out: the reply bytes, or False and a text.
//
// | op | operation |
// |----|-----------|
// | 0  | park the session's transport (the serial build closes it); refused while one is parked |
// | 1  | give the parked transport back (the serial build opens it); nothing parked: no change |
// | 2  | open: serial build: a port Port= at Baud= (created when none exists); USB build: nothing |
// | 3  | free the session's transport |
// | 4  | reset the unit and read its start-up packet |
// | 5  | send the arguments as one frame (first byte CMD), then read one byte within 1000 ms |
// | 6  | send the arguments as one frame |
// | 7  | read bytes (TimeOut= ms, 500; MaxChars=, 0 = no limit), 100 ms after each, then acknowledge |
// | 8  | read bytes as op 7, without the waits and the acknowledge |
// | 9  | acknowledge (0x06) |
// | 10 | purge the input side |
#pragma once

#include <cstdint>
#include <string>

namespace zul::drv {

class Session;

class TLLProcessor {
public:
    explicit TLLProcessor(Session& session) : s_(session) {}
    // False with text for a failed operation; an unknown operation is False without text.
    bool Execute(int32_t opcode, const std::string& arguments, std::string& reply, std::string& text);

private:
    Session& s_;
};

// The value of Name= in lines separated by CR or LF (names without regard to case); empty when absent.
std::string LowLevelValue(const std::string& arguments, const std::string& name);

}  // namespace zul::drv
