// Ecerror: the compiler's exception.
//
// In: an internal error code of the error table and an optional detail text. Out: an exception that
// abandons a construct deep inside a generator or directive handler; the compile driver, the directive
// loop or the statement loop catches it and turns it into a status byte and a report.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zul::compiler {

class Ecerror : public std::runtime_error {
public:
    explicit Ecerror(uint8_t code, const std::string& message = {}) : std::runtime_error(message), code_(code) {}
    uint8_t code() const { return code_; }

private:
    uint8_t code_;
};

}  // namespace zul::compiler
