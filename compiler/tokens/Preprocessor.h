// The preprocessor, woven into the scanner.
//
// In: macro names as the scanner meets them, the #define, #undef, #if, #ifdef, #ifndef, #else,
// #elif and #endif directives, directive lines to be read with macro replacement, and COMPILE's
// command-line defines. Out: replacement text pushed into the reader (with an end-of-expansion marker
// behind it), directive texts with their macros replaced, false conditional sections skipped, and the
// #define table that the debug-file writers list.
//
// The #define table: entries numbered from 1, each a macro's user-name number and its text. A
// function-like macro's text begins with its parameter list, "(" + parameters + ")", followed by the
// body; an object-like macro whose body begins with "(" has a blank in front. The predefined names
// are user names 1 to 7; __FILE__, __LINE__ and GETENV are answered by number, not from the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

class Diagnostics;
class DirectiveHandler;
class EnvironmentQuery;
class Scanner;
class SourceReader;
class Target;
class UserNames;

// The predefined names, by user-name number.
namespace predefined {
inline constexpr uint16_t Version = 1;  // __QOI__, __QOE__ or __QOA__
inline constexpr uint16_t Device = 2;
inline constexpr uint16_t Date = 3;
inline constexpr uint16_t Time = 4;
inline constexpr uint16_t File = 5;
inline constexpr uint16_t Line = 6;
inline constexpr uint16_t Getenv = 7;
}  // namespace predefined

// Replacement text may grow to this many characters (the pending text and one expansion).
inline constexpr size_t kMaxExpansionLength = 0x7FFF;

struct DefineEntry {
    uint16_t name;
    std::string text;
};

// Where the arguments of a function-like macro come from: the source being read, or the rest of a
// directive line. The end of either reads as the end character (26).
class ArgumentSource {
public:
    virtual ~ArgumentSource() = default;
    virtual unsigned char peek() const = 0;
    virtual unsigned char take() = 0;
    // True for the source being read: white space and line ends may stand before "(".
    virtual bool isStream() const = 0;
};

class Preprocessor {
public:
    Preprocessor(const Target& target, SourceReader& reader, Scanner& scanner, Diagnostics& diagnostics,
                 UserNames& userNames);

    // Compile set-up: empties the #define table and the conditional state, registers the predefined
    // names and then the command-line defines (COMPILE argument 5).
    void Reset(const std::string& commandLineDefines);
    // What answers GETENV, made by the compile beside the session from the later stages; without
    // one, GETENV is an internal error.
    void setEnvironment(const EnvironmentQuery& environment) { environment_ = &environment; }
    // The directives that read the rest of a directive line, made after the preprocessor from the
    // later tables.
    void setDirectiveHandler(DirectiveHandler& directives) { directives_ = &directives; }

    void HandleDefineDirective();
    void HandleUndefDirective();
    void HandleIfDirective();
    void HandleIfdefDirective();
    void HandleIfndefDirective();
    void HandleElseDirective(bool isElif);
    void HandleEndifDirective();

    // A macro met by the scanner: its replacement goes into the reader, or the error is reported.
    void PushMacroExpansion(uint16_t name);
    // Every macro of a directive line replaced, nested ones too. A problem (recursion, a replacement
    // past 32767 characters, a bad use of a macro) is reported and gives an empty text.
    std::string ReplaceMacrosInText(const std::string& text);

    // True while a #if (or #elif) line is read: "defined" is an operator then.
    bool readingIfLine() const { return ifLine_; }
    // Open #if chains.
    unsigned conditionalDepth() const { return depth_; }
    // At the end of input: an open #if chain is error 11.
    void CheckEndOfInput();

    // The text of __DEVICE__, set by #device.
    void SetDeviceText(const std::string& text);
    // Entry n (from 1): name + " " + text; empty beyond the last entry.
    std::string GetDefineText(size_t entry) const;
    size_t defineCount() const { return table_.size(); }
    // "#define " + name + " " + value for each command-line define.
    const std::vector<std::string>& commandLineDefineTexts() const { return commandLineTexts_; }

private:
    struct ActiveMacro {
        uint16_t name;
        size_t end;  // the replacement of a directive line ends before this position
    };

    void registerPredefinedNames();
    void registerCommandLineDefines(const std::string& defines);
    DefineEntry* findEntry(uint16_t name);
    const DefineEntry* findEntry(uint16_t name) const;
    void removeEntry(uint16_t name);
    bool checkParameterList(const std::string& text) const;

    // ExpandMacro: the replacement text of one use of a macro. Returns the error code (147 none);
    // the text holds what was produced so far.
    uint8_t ExpandMacro(uint16_t name, std::string& text, ArgumentSource& source, const std::vector<uint16_t>& active);
    uint8_t expandGetenv(ArgumentSource& source, std::string& text) const;
    uint8_t readArguments(ArgumentSource& source, size_t parameterCount, std::vector<std::string>& arguments) const;
    uint8_t substituteParameters(const std::string& body, const std::vector<std::string>& parameters,
                                 const std::vector<std::string>& arguments, const std::vector<uint16_t>& active,
                                 std::string& text);
    uint8_t replaceInText(std::string& text, bool preExpansion, std::vector<uint16_t> active);
    bool isMacro(uint16_t name) const;
    bool isFunctionLike(uint16_t name) const;
    std::vector<uint16_t> macrosBeingExpanded() const;
    void report(uint8_t code);

    // Where the skipping of a section begins: a false condition, or an #else or #elif after a
    // compiled section.
    enum class SkipFrom { FalseSection, Else, Elif };

    void evaluateIfLine(bool& value);
    void skipSection(SkipFrom from);
    bool skipToNextDirective();
    std::string readDirectiveName();

    const Target& target_;
    SourceReader& reader_;
    Scanner& scanner_;
    Diagnostics& diagnostics_;
    UserNames& userNames_;
    DirectiveHandler* directives_ = nullptr;
    const EnvironmentQuery* environment_ = nullptr;
    std::vector<DefineEntry> table_;
    std::vector<std::string> commandLineTexts_;
    unsigned depth_ = 0;
    bool ifLine_ = false;
};

}  // namespace zul::compiler
