// The #define table: the predefined names, the command-line defines, #define and #undef.
#include "Preprocessor.h"

#include "CharacterClass.h"
#include "CompilerVersion.h"
#include "Diagnostics.h"
#include "DirectiveHandler.h"
#include "ErrorTable.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "Target.h"
#include "UserNames.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace zul::compiler {

namespace {

// A command-line define's name is taken up to this many characters.
constexpr size_t kMaxCommandLineName = 40;

// The quotes become part of the macro's text, so __DATE__ and __TIME__ expand to string literals.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "dd-mmm-yy" and "hh:nn:ss" of the moment the compile began.
std::string compileDate(const std::tm& now) {
    static const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[16];
    // tm_mon counts from 0 and so indexes kMonths directly. tm_year counts from 1900, so 124 % 100
    // gives the two digits 24.
    std::snprintf(text, sizeof text, "%02d-%s-%02d", now.tm_mday, kMonths[static_cast<size_t>(now.tm_mon)],
                  now.tm_year % 100);
    return text;
}

std::string compileTime(const std::tm& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

}  // namespace

Preprocessor::Preprocessor(const Target& target, SourceReader& reader, Scanner& scanner, Diagnostics& diagnostics,
                           UserNames& userNames)
    : target_(target), reader_(reader), scanner_(scanner), diagnostics_(diagnostics), userNames_(userNames) {}

// Puts the preprocessor in its starting state for one compile. The predefined names have to be
// entered before the command-line ones, and into a user-name table without earlier names, because
// the constants in namespace predefined rely on their getting numbers 1 to 7. The directive
// handler and the environment are set separately and stay as they are.
void Preprocessor::Reset(const std::string& commandLineDefines) {
    table_.clear();
    commandLineTexts_.clear();
    depth_ = 0;
    ifLine_ = false;
    registerPredefinedNames();
    registerCommandLineDefines(commandLineDefines);
    userNames_.markDefinesEnd();
}

// User names 1 to 7, all #define names; the table holds the first five.
void Preprocessor::registerPredefinedNames() {
    UserNames& names = userNames_;
    // One clock reading serves both texts, so __DATE__ and __TIME__ describe the same moment even
    // when the compile starts around midnight.
    std::time_t seconds = std::time(nullptr);
    std::tm now{};
    localtime_r(&seconds, &now);
    const struct {
        const char* name;
        std::string text;
    } kNames[] = {
        {target_.constants().versionMacro, quoted(kCompilerVersion)},
        {"__DEVICE__", ""},
        {"__DATE__", quoted(compileDate(now))},
        {"__TIME__", quoted(compileTime(now))},
        {"__FILE__", ""},
        {"__LINE__", ""},
        {"GETENV", ""},
    };
    for (const auto& predefinedName : kNames) {
        const uint16_t number = names.append(predefinedName.name, K_DEFINE);
        // __LINE__ and GETENV get a user-name number but no row. __DEVICE__ gets a row with empty
        // text, which SetDeviceText fills later.
        if (number <= predefined::File) table_.push_back({number, predefinedName.text});
    }
}

// Entries NAME=value separated by TABs; the value without a leading double quote and without one
// trailing double quote, ending at a TAB or "=".
void Preprocessor::registerCommandLineDefines(const std::string& defines) {
    Scanner& scanner = scanner_;
    size_t start = 0;
    // Each round handles one entry. The last one needs no TAB behind it, since the end of the
    // string closes it too.
    while (start < defines.size()) {
        size_t end = defines.find('\t', start);
        if (end == std::string::npos) end = defines.size();
        const std::string entry = defines.substr(start, end - start);
        start = end + 1;
        const size_t equals = entry.find('=');
        // An entry without "=", or with nothing before it, is passed over without a message; this
        // also covers the empty entry between two TABs.
        if (equals == std::string::npos || equals == 0) continue;
        const std::string name = entry.substr(0, std::min(equals, kMaxCommandLineName));
        std::string value = entry.substr(equals + 1);
        // The order of these steps matters: the leading quote goes first, then everything from the
        // next "=" on, then a trailing quote if one is left. For N="a=b" the value goes from "a=b"
        // in quotes to a=b with a closing quote, and then to a.
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        value = value.substr(0, value.find('='));
        if (!value.empty() && value.back() == '"') value.pop_back();
        // RegisterName leaves the name's number in the scanner's look-ahead, from where the next
        // line fetches it.
        scanner.RegisterName(name, true, true);
        table_.push_back({static_cast<uint16_t>(scanner.PeekTokenValue()), value});
        commandLineTexts_.push_back("#define " + name + " " + value);
    }
    // Clears the last define's name out of the look-ahead; otherwise a following GetToken would
    // hand it out as an identifier of the program.
    scanner.SetLookAhead(token::Nothing);
}

// Linear search for the first row with this number, null when there is none. The pointer goes into
// table_, so it must not be kept across a push_back or an erase.
DefineEntry* Preprocessor::findEntry(uint16_t name) {
    auto found = std::find_if(table_.begin(), table_.end(), [name](const DefineEntry& e) { return e.name == name; });
    return found == table_.end() ? nullptr : &*found;
}

const DefineEntry* Preprocessor::findEntry(uint16_t name) const {
    // The non-const overload changes nothing, so the cast just shares its search; the result is
    // const again for the caller.
    return const_cast<Preprocessor*>(this)->findEntry(name);
}

void Preprocessor::removeEntry(uint16_t name) {
    // Erases every row with this number, not just the first. Command-line defines are appended
    // without a search, so a name given twice there has two rows, and a row left behind would be
    // found by findEntry.
    std::erase_if(table_, [name](const DefineEntry& e) { return e.name == name; });
}

void Preprocessor::SetDeviceText(const std::string& text) {
    // Does nothing when the row is gone, as after an #undef of __DEVICE__.
    if (DefineEntry* entry = findEntry(predefined::Device)) entry->text = text;
}

std::string Preprocessor::GetDefineText(size_t entry) const {
    // Entry n is row n - 1. An #undef closes the gap in the table, so the entries behind the
    // removed one move down by one number.
    if (entry < 1 || entry > table_.size()) return {};
    const DefineEntry& e = table_[entry - 1];
    return userNames_.GetUserIdName(e.name) + " " + e.text;
}

bool Preprocessor::isMacro(uint16_t name) const {
    const UserNames& names = userNames_;
    // Number 0 means "not found" in FindUserId, so the range is tested before kind() is asked. A
    // name that is both a macro and a C name counts as a macro.
    return name >= 1 && name <= names.count() && names.kind(name) != K_C_ID;
}

bool Preprocessor::isFunctionLike(uint16_t name) const {
    const DefineEntry* entry = findEntry(name);
    // Relies on the blank that HandleDefineDirective puts before an object-like body: "(a) a+1" is
    // function-like, " (1+2)" is not.
    return entry && !entry->text.empty() && entry->text.front() == '(';
}

void Preprocessor::report(uint8_t code) { diagnostics_.ReportDirectiveError(code, report::AtScannedToken); }

// A name of the directive line: letters, digits and "_" after blanks and tabs, at most 64 kept.
static std::string readName(SourceReader& reader) {
    reader.SkipBlanks();
    std::string name;
    // A name that starts with a digit or other character gives an empty result and leaves that
    // character unread, for the caller to consume with the rest of the line.
    if (!IsLetter(reader.PeekChar()) && reader.PeekChar() != '_') return name;
    while (IsNameChar(reader.PeekChar())) {
        const unsigned char c = reader.ReadCharT();
        // Characters past the limit are still consumed, so they don't turn up in the directive's
        // text; two names that differ only there are the same name.
        if (name.size() < kMaxNameLength) name += static_cast<char>(c);
    }
    return name;
}

// Each parameter: blanks and tabs, a name, blanks and tabs, then "," or ")"; "()" has none.
bool Preprocessor::checkParameterList(const std::string& text) const {
    // Expects text to begin with "(", which the caller has tested. For "(a, b) a+b" the first ")"
    // is at 5 and the list is "a, b".
    const size_t close = text.find(')');
    if (close == std::string::npos) return false;
    const std::string list = text.substr(1, close - 1);
    if (list.find_first_not_of(" \t") == std::string::npos) return true;
    size_t start = 0;
    for (;;) {
        size_t end = list.find(',', start);
        const std::string parameter = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t first = parameter.find_first_not_of(" \t");
        // Catches the empty parameter in "(a,,b)" and the one after the comma in "(a,)".
        if (first == std::string::npos) return false;
        const size_t last = parameter.find_last_not_of(" \t");
        const unsigned char lead = static_cast<unsigned char>(parameter[first]);
        if (!IsLetter(lead) && lead != '_') return false;
        // Blanks were trimmed at the ends only, so one inside, as in "(a b)", fails here.
        for (size_t i = first; i <= last; ++i)
            if (!IsNameChar(static_cast<unsigned char>(parameter[i]))) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Registers the name first, then reads and checks the text, and undoes the registration if the
// parameter list is wrong. The table row is written last, so a failed #define leaves no row
// behind.
void Preprocessor::HandleDefineDirective() {
    SourceReader& reader = reader_;
    Scanner& scanner = scanner_;
    UserNames& names = userNames_;
    DirectiveHandler& directives = *directives_;
    const std::string name = readName(reader);
    if (name.empty()) {
        // The rest of the line is read and dropped, so that it is not scanned as program text
        // after the error.
        directives.ReadDirectiveText(false);
        return report(code::ExpectingIdentifier);
    }
    // Looked up before RegisterName can add the name: 0 here means that a failed #define must
    // forget it, anything else that it goes back to being a C name.
    const uint16_t known = names.FindUserId(false, name);
    const bool created = scanner.RegisterName(name, true, true);
    const auto number = static_cast<uint16_t>(scanner.PeekTokenValue());
    scanner.SetLookAhead(token::Nothing);
    std::string text = directives.ReadDirectiveText(false);
    // RegisterName returns false when the name is a macro already. The old text stays in force,
    // and the line has been read to its end by now.
    if (!created) return report(code::DuplicateDefine);
    if (!text.empty() && text.front() == '(') {
        if (!checkParameterList(text)) {
            // The name is what it was before this directive.
            if (known == 0)
                names.Forget(number);
            else
                names.setKind(number, K_C_ID);
            return report(code::DefineSyntaxError);
        }
    } else {
        const size_t first = text.find_first_not_of(" \t");
        text.erase(0, first == std::string::npos ? text.size() : first);
        // The blank marks the body as object-like: "#define X (1+2)" is stored as " (1+2)", which
        // isFunctionLike would otherwise take for a parameter list.
        if (!text.empty() && text.front() == '(') text = " " + text;
    }
    if (DefineEntry* entry = findEntry(number))
        entry->text = text;
    else
        table_.push_back({number, text});
}

// A #define name that is no C name is never found again; a name that is both becomes a C name
// only; a name that is no macro stays as it is.
void Preprocessor::HandleUndefDirective() {
    SourceReader& reader = reader_;
    UserNames& names = userNames_;
    const std::string name = readName(reader);
    // The line is read to its end before the first return, so each path leaves the reader behind
    // the directive.
    directives_->ReadDirectiveText(false);
    scanner_.SetLookAhead(token::Nothing);
    if (name.empty()) return report(code::ExpectingIdentifier);
    const uint16_t number = names.FindUserId(false, name);
    // The test for 0 comes first because 0 is no valid number for kind().
    if (number == 0 || names.kind(number) == K_C_ID) return;
    if (names.kind(number) == K_BOTH)
        names.setKind(number, K_C_ID);
    else
        names.Forget(number);
    // Needed in both cases: a name that lives on as a C name must lose its replacement text as
    // well.
    removeEntry(number);
}

}  // namespace zul::compiler
