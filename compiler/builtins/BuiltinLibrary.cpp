// The #use dispatcher and #task, answering for the libraries that this build does not have yet.
#include "BuiltinLibrary.h"

#include "Ecerror.h"
#include "ErrorTable.h"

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

void BuiltinLibrary::RegisterBuiltins(uint16_t) { builtins_.clear(); }

void BuiltinLibrary::RegisterBuiltin(BuiltinEntry entry) { builtins_.push_back(std::move(entry)); }

const BuiltinEntry* BuiltinLibrary::find(uint16_t name) const
{
    for (const BuiltinEntry& entry : builtins_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

uint8_t BuiltinLibrary::GetBuiltinTypeLetters(uint16_t name, std::string& letters, uint8_t& status) const
{
    const BuiltinEntry* entry = find(name);
    if (entry == nullptr) {
        if (status == code::NoErrors)
            status = code::UndefinedIdentifier;
        return 0;
    }
    letters = entry->letters;
    return entry->countByte;
}

void BuiltinLibrary::CallBuiltin(EXPR_RECORD& record, uint16_t name, std::span<const OPERAND_RECORD> arguments,
                                 uint8_t& status) const
{
    const BuiltinEntry* entry = find(name);
    if (entry == nullptr) {
        if (status == code::NoErrors)
            status = code::UndefinedIdentifier;
        return;
    }
    entry->handler(record, arguments, entry->extra, status);
}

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
