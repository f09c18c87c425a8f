#include "ZulcOptions.h"

#include "AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace zul {

namespace {

constexpr size_t kMaxOptionFileDepth = 8;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// Removes one leading and one trailing double quote.
std::string withoutQuotes(std::string s) {
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

}  // namespace

std::optional<std::string> CompilerProductOfLetter(char letter) {
    struct Product {
        char letter;
        const char* name;
    };
    static const Product products[] = {
        {'B', "QOA"}, {'D', "QOUXA"}, {'G', "QOY"}, {'H', "QOI"}, {'M', "QOE"}, {'S', "QOW"}, {'U', "QOR"},
    };
    for (const auto& p : products)
        if (p.letter == letter) return std::string(p.name);
    return std::nullopt;
}

std::vector<std::string> SplitOptionFileWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    auto endWord = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n') {
            endWord();
            quoted = false;
        } else if (c == ' ' || c == '\t') {
            if (quoted)
                word += ch;
            else
                endWord();
        } else if (c == '"') {
            quoted = !quoted;
            word += ch;
        } else if (c >= 32 && c != 127) {
            word += ch;
        }
    }
    endWord();
    return words;
}

ZulcOptionReader::ZulcOptionReader(FileReader readFile, PathExists pathExists)
    : readFile_(std::move(readFile)), pathExists_(std::move(pathExists)) {}

void ZulcOptionReader::fail(const std::string& message) {
    // A word read from an option file is reported with the file that holds it.
    if (!error_) error_ = openFiles_.empty() ? message : message + " (in " + openFiles_.back() + ")";
}

void ZulcOptionReader::applyParameter(const std::string& parameter) {
    if (parameter.empty()) return;
    if (parameter[0] == '@')
        applyOptionFile(parameter.substr(1));
    else
        applyWord(parameter);
}

void ZulcOptionReader::applyOptionFile(const std::string& path) {
    if (std::find(openFiles_.begin(), openFiles_.end(), path) != openFiles_.end() ||
        openFiles_.size() >= kMaxOptionFileDepth) {
        fail("Option files nested too deeply: " + path);
        return;
    }
    if (!pathExists_(path)) {
        fail("File not found: " + path);
        return;
    }
    auto text = readFile_(path);
    if (!text) {
        fail("Can not read option file: " + path);
        return;
    }
    openFiles_.push_back(path);
    for (const auto& word : SplitOptionFileWords(*text)) applyParameter(word);
    openFiles_.pop_back();
}

void ZulcOptionReader::applyOptionFileIfPresent(const std::string& path) {
    if (!pathExists_(path)) return;
    installOptionFile_ = path;
    applyOptionFile(path);
    installOptionFile_.clear();
}

// The folders of an include word. Those of the install's own option file that are relative belong to
// the install it sits in ("devices/" is <install>devices/), so a copied or moved tree reads its own
// part headers; elsewhere a relative folder stays relative to the source, as the compiler takes it.
std::string ZulcOptionReader::includeFolders(const std::string& folders) const {
    if (installOptionFile_.empty() || openFiles_.empty() || openFiles_.back() != installOptionFile_) return folders;
    const std::string base = installOptionFile_.substr(0, installOptionFile_.find_last_of('/') + 1);
    std::string result;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(';', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const size_t first = folder.find_first_not_of(' ');
        const bool relative = first != std::string::npos && folder[first] != '/' && folder[first] != '\\';
        if (start > 0) result += ';';
        result += relative ? base + folder.substr(first) : folder;
        start = end + 1;
    }
    return result;
}

// A word beginning with "/" is a file when it names an existing path, or, not being an assignment,
// when it goes on into further folders or names a file with an extension; otherwise "/" is an
// option prefix. So a source file that is missing is reported as missing, not as an option.
bool ZulcOptionReader::isPathWord(const std::string& word) const {
    if (pathExists_(word)) return true;
    return word.find_first_of("/.", 1) != std::string::npos && word.find('=') == std::string::npos;
}

void ZulcOptionReader::applyWord(const std::string& word) {
    const char first = word[0];
    if ((first == '+' || first == '/') && word.size() >= 2) {
        if (first == '/' && isPathWord(word)) {
            setSourceFile(word);
            return;
        }
        std::string upper = UpperCaseAscii(word);
        if (upper == "/ICD") {  // "/" stands for "+" in every form but +ICD
            fail("Unknown option: " + word);
            return;
        }
        upper[0] = '+';
        applyPlusWord(upper, word);
    } else if (startsWith(word, "--")) {
        applyLongWord(word);
    } else if (first == '-' && word.size() >= 2) {
        applyMinusWord(UpperCaseAscii(word));
    } else if (first == '+' || first == '/' || first == '-') {
        fail("Invalid option: " + word);
    } else if (startsWith(word, "I=") || startsWith(word, "i=")) {
        options_.includePath = includeFolders(withoutQuotes(word.substr(2)));
    } else if (startsWith(word, "I+=") || startsWith(word, "i+=")) {
        appendInclude(includeFolders(withoutQuotes(word.substr(3))));
    } else if (first == '#' && word.find('=') != std::string::npos) {
        options_.defines += word.substr(1) + "\t";
    } else if (word.find('=') != std::string::npos) {
        fail("Invalid option: " + word);
    } else {
        setSourceFile(word);
    }
}

void ZulcOptionReader::setSourceFile(const std::string& word) {
    if (options_.sourceGiven) {
        fail("Duplicate filename on command line. \"" + options_.sourceFile + "\" and \"" + word + "\"");
        return;
    }
    options_.sourceFile = word;
    options_.sourceGiven = true;
}

void ZulcOptionReader::appendInclude(const std::string& folders) {
    if (!options_.includePath.empty()) options_.includePath += ";";
    options_.includePath += folders;
}

// clang-format off
void ZulcOptionReader::applyPlusWord(const std::string& w, const std::string& original) {
    const std::string invalid = "Invalid option: " + original;
    auto setFlag = [&](uint16_t bit, bool on) {
        if (w.size() != 2) return fail(invalid);
        if (on) options_.optionFlags |= bit;
        else options_.optionFlags &= static_cast<uint16_t>(~bit);
    };
    auto setMode = [&](bool& mode) {
        if (w.size() != 2) return fail(invalid);
        mode = true;
    };
    switch (w[1]) {
        case 'F':
            if (w.size() > 3) return fail(invalid);
            if (w.size() == 3)
                if (auto product = CompilerProductOfLetter(w[2])) options_.compiler = *product;
            return;
        case 'D': {
            static const char kLetters[] = "NSMCF6";
            if (w.size() == 2) options_.debugFormat = 3;
            else if (w.size() == 3 && std::strchr(kLetters, w[2]) && w[2])
                options_.debugFormat = static_cast<uint32_t>(std::strchr(kLetters, w[2]) - kLetters);
            else fail(invalid);
            return;
        }
        case 'E':
            if (w == "+E" || w == "+EO") options_.errorFormat = 1;
            else if (w == "+EA") options_.errorFormat = 0xC000;
            else if (w == "+EW") options_.errorFormat |= 0x4000;
            else if (w == "+ES") options_.errorFormat = 0;
            else fail(invalid);
            return;
        case 'L': return applyFormatWord(w, original, "NSOY", options_.listingFormat, options_.listingExtension);
        case 'O': return applyFormatWord(w, original, "8WB", options_.outputFormat, options_.outputExtension);
        case 'Y': return applyOptimizationWord(w, original);
        case 'T': return setFlag(0x01, true);
        case 'A': return setFlag(0x02, true);
        case 'Z': return setFlag(0x08, true);
        case 'J': return setFlag(0x10, false);
        case 'M': return setFlag(0x20, false);
        case 'I':
            if (w == "+ICD") options_.optionFlags |= 0x40;
            else fail("Unknown option: " + original);
            return;
        case 'S':
            if (startsWith(w, "+ST")) options_.optionFlags |= 0x80;
            else options_.runSetup = true;
            return;
        case 'P': return applyPauseWord(w);
        case 'Q': return setMode(options_.listParts);
        case 'V': return setMode(options_.showVersions);
        case 'X': return setMode(options_.openFile);
        case '?': return setMode(options_.showHelp);
        case '#':
        case 'G': options_.defines += w.substr(2) + "\t"; return;
        default: return fail(invalid);
    }
}
// clang-format on

// +L / +O: a format letter, then up to three characters of file extension.
void ZulcOptionReader::applyFormatWord(const std::string& w, const std::string& original, const char* letters,
                                       uint32_t& format, std::string& extension) {
    if (w.size() == 2) {
        format = 0;
        return;
    }
    const char* at = std::strchr(letters, w[2]);
    if (!at || w.size() > 6) return fail("Invalid option: " + original);
    format = static_cast<uint32_t>(at - letters);
    if (w.size() > 3) extension = w.substr(3);
}

void ZulcOptionReader::applyOptimizationWord(const std::string& w, const std::string& original) {
    if (w.size() == 2) return;  // +Y alone changes nothing
    if (w.size() == 3 && isDigit(w[2])) {
        options_.optimization = static_cast<uint32_t>(w[2] - '0');
    } else if (w[2] == '=' && w.size() <= 5 && allDigits(w.substr(3))) {
        options_.optimization = static_cast<uint32_t>(std::stoi(w.substr(3)));
    } else {
        fail("Invalid option: " + original);
    }
}

void ZulcOptionReader::applyPauseWord(const std::string& w) {
    if (w == "+P")
        options_.holdFlags |= 0xC0;
    else if (w == "+PN")
        options_.holdFlags |= 0x80;
    else if (w == "+PE")
        options_.holdFlags |= 0x40;
    else if (allDigits(w.substr(2))) {
        // The number modulo 256, however many digits it has.
        unsigned seconds = 0;
        for (char c : w.substr(2)) seconds = (seconds * 10 + static_cast<unsigned>(c - '0')) % 256;
        options_.holdFlags = static_cast<uint16_t>((options_.holdFlags & 0xFF) | 0x20 | (seconds << 8));
    } else if (w.size() == 3 && !isDigit(w[2]))
        fail("Invalid pause setting.");
    else
        fail("Invalid pause number");
}

// The two long words a Linux user tries first; any other word beginning with "--" is refused, so it
// never falls through to the file prompt.
void ZulcOptionReader::applyLongWord(const std::string& word) {
    if (word == "--help")
        options_.showHelp = true;
    else if (word == "--version")
        options_.showVersions = true;
    else
        fail("Unknown option: " + word);
}

// clang-format off
void ZulcOptionReader::applyMinusWord(const std::string& w) {
    auto clear = [&](uint16_t bit) { options_.optionFlags &= static_cast<uint16_t>(~bit); };
    switch (w[1]) {
        case 'D': options_.debugFormat = 0; return;
        case 'E':
            if (w == "-EW") options_.errorFormat &= static_cast<uint16_t>(~0x4000);
            else options_.errorFormat &= static_cast<uint16_t>(~0x8000);
            return;
        case 'L': options_.listingFormat = 255; return;
        case 'O': options_.outputFormat = 255; return;
        case 'T': return clear(0x01);
        case 'A': return clear(0x02);
        case 'Z': return clear(0x08);
        case 'J': options_.optionFlags |= 0x10; return;
        case 'M': options_.optionFlags |= 0x20; return;
        case 'P': options_.holdFlags &= 0x003F; return;
        case '?': options_.showHelp = true; return;
        default: return;  // a "-" word with a letter not in the table is ignored
    }
}
// clang-format on

}  // namespace zul
