// zulc's options: the option state and the reading of option words and option files.
//
// In: option words from "zulc.ini", the command line and "@" option files. Out: the option state
// (source file, compiler, formats, extensions, flags, include path, defines, modes) and the first
// error message, if any. After the first error the remaining words are still read but give no
// further message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

struct ZulcOptions {
    std::string sourceFile = "NONAME.C";
    bool sourceGiven = false;
    std::string compiler = "QOE";  // product name of the compiler library
    uint32_t debugFormat = 3;      // COMPILE's debug-file kind
    uint16_t errorFormat = 1;      // bit 14 shows warnings, bit 15 goes on after errors
    uint32_t outputFormat = 0;     // 255 none
    uint32_t listingFormat = 0;    // 255 none
    uint32_t optimization = 9;
    std::string outputExtension = "HEX";
    std::string listingExtension = "LST";
    uint16_t optionFlags = 0;   // 0 .tre, 1 .sta, 3 keep .$$$, 4 no .pjt, 5, 6 ICD, 7 .err to stderr
    uint16_t holdFlags = 0;     // 7 clean, 6 error, 5 timed; seconds in bits 8-15
    std::string includePath;    // folders separated by ";"
    std::string defines;        // NAME=value entries, each followed by a TAB
    bool showVersions = false;  // +V or --version
    bool listParts = false;     // +Q
    bool openFile = false;      // +X
    bool runSetup = false;      // +SETUP
    bool showHelp = false;      // +?, -? or --help
};

// The compiler product chosen by the letter after "+F"; nullopt for any other letter.
std::optional<std::string> CompilerProductOfLetter(char letter);

// Splits the text of an option file into words: blanks, tabs, CR and LF end a word outside double
// quotes; inside quotes blanks and tabs belong to the word and a line end closes the quote. Double
// quotes stay in the word; other control characters are dropped.
std::vector<std::string> SplitOptionFileWords(const std::string& text);

class ZulcOptionReader {
public:
    // Reads a file's whole text; nullopt when it cannot be read.
    using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
    // True when a path names an existing file or folder.
    using PathExists = std::function<bool(const std::string& path)>;

    ZulcOptionReader(FileReader readFile, PathExists pathExists);

    // One command-line parameter: "@" and an option file, or one option word.
    void applyParameter(const std::string& parameter);
    // An option file: a missing file is an error ("File not found: ").
    void applyOptionFile(const std::string& path);
    // "zulc.ini": read as an option file when it exists; its relative include folders are taken from
    // the folder it is in.
    void applyOptionFileIfPresent(const std::string& path);

    const ZulcOptions& options() const { return options_; }
    ZulcOptions& options() { return options_; }
    const std::optional<std::string>& error() const { return error_; }

private:
    void applyWord(const std::string& word);
    void applyPlusWord(const std::string& upper, const std::string& original);
    void applyMinusWord(const std::string& upper);
    void applyLongWord(const std::string& word);
    void applyPauseWord(const std::string& upper);
    void applyOptimizationWord(const std::string& upper, const std::string& original);
    void applyFormatWord(const std::string& upper, const std::string& original, const char* letters, uint32_t& format,
                         std::string& extension);
    void setSourceFile(const std::string& word);
    void appendInclude(const std::string& folders);
    std::string includeFolders(const std::string& folders) const;
    void fail(const std::string& message);
    bool isPathWord(const std::string& word) const;

    FileReader readFile_;
    PathExists pathExists_;
    ZulcOptions options_;
    std::optional<std::string> error_;
    std::vector<std::string> openFiles_;  // option files being read, to refuse a file that names itself
    std::string installOptionFile_;       // "zulc.ini" while it is read
};

}  // namespace zul
