// The user-name table: every identifier and macro name of a compile, numbered from 1.
//
// In: names as the scanner, #define and the predefined names meet them. Out: the name's number,
// which is the identifier's value everywhere in the compiler, and its kind (an ordinary name, a
// #define name, or a name known before and then #defined). While the compile is not case-sensitive
// (the default) names compare without regard to case; after #case, exactly.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zul::compiler {

enum NameKind : uint8_t { K_C_ID = 0, K_DEFINE = 1, K_BOTH = 2 };

// Names are at most this many characters; further identifier characters are dropped.
inline constexpr size_t kMaxNameLength = 64;

class UserNames {
public:
    void Reset();
    void setCaseSensitive(bool on) { caseSensitive_ = on; }
    bool caseSensitive() const { return caseSensitive_; }

    // The name's number, or 0. In a case-sensitive compile the fold flag lower-cases the name first.
    uint16_t FindUserId(bool fold, const std::string& name) const;
    // FindUserId without folding, else the name appended as an ordinary name.
    uint16_t InternUserId(const std::string& name);
    uint16_t append(const std::string& name, NameKind kind);
    // The number of "main" in a case-sensitive compile, of "MAIN" in any case otherwise; 0 while the
    // name has not been met.
    uint16_t MainProcId() const { return FindUserId(false, caseSensitive_ ? "main" : "MAIN"); }
    // The name, or "??" + number when out of range.
    std::string GetUserIdName(uint16_t number) const;
    NameKind kind(uint16_t number) const { return kinds_.at(number - 1); }
    void setKind(uint16_t number, NameKind kind) { kinds_.at(number - 1) = kind; }
    size_t count() const { return names_.size(); }
    // #undef of a macro that is no C name: the name is never found again; its number stays taken.
    void Forget(uint16_t number);
    // #case: the name as stored, letters A to Z turned to lower case.
    void LowerCaseName(uint16_t number);

    // The names registered after the command-line defines and before the source proper began
    // (numbers from namesAfterDefines() + 1 to namesBeforeSource()); #case lower-cases them.
    void markDefinesEnd() { namesAfterDefines_ = count(); }
    void markSourceStart() { namesBeforeSource_ = count(); }
    size_t namesAfterDefines() const { return namesAfterDefines_; }
    size_t namesBeforeSource() const { return namesBeforeSource_; }

private:
    static std::string key(const std::string& name);

    std::vector<std::string> names_;
    std::vector<NameKind> kinds_;
    // Numbers by upper-cased name, in order of appending.
    std::unordered_map<std::string, std::vector<uint16_t>> index_;
    bool caseSensitive_ = false;
    size_t namesAfterDefines_ = 0;
    size_t namesBeforeSource_ = 0;
};

}  // namespace zul::compiler
