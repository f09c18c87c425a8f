// The #use dispatcher and #task, answering for the libraries that this build does not have yet.
#include "builtins/BuiltinLibrary.h"

#include "frontend/Ecerror.h"
#include "frontend/ErrorTable.h"

#include "AsciiCase.h"

#include <array>
#include <string_view>

namespace zul::compiler {

namespace {

// The libraries that #use names.
constexpr std::array<std::string_view, 8> kLibraries = {
    "RS232", "DELAY", "FIXED_IO", "STANDARD_IO", "FAST_IO", "I2C", "RTOS", "DYNAMIC_MEMORY",
};

[[noreturn]] void notAvailable(const std::string& what)
{
    throw Ecerror(code::InternalError, what + " is not available in this compiler build");
}

}  // namespace

void BuiltinLibrary::RegisterBuiltins(uint16_t) {}

void BuiltinLibrary::ParseUseDirective(const std::string& text, uint16_t)
{
    const std::string name = zul::UpperCaseAscii(text.substr(0, text.find('(')));
    for (std::string_view library : kLibraries)
        if (name == library)
            notAvailable("#USE " + name);
    throw Ecerror(code::LibraryNotFound, "\"" + name + "\"");
}

void BuiltinLibrary::ParseUseRtos(const std::string& text)
{
    if (!text.empty())
        notAvailable("#USE RTOS");
}

void BuiltinLibrary::ParseTaskDirective(const std::string&) { notAvailable("#TASK"); }

}  // namespace zul::compiler
