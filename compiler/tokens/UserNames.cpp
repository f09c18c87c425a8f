// The user-name table with an index by upper-cased name; numbering and case rules are those of a
// linear search from 1.
#include "UserNames.h"

#include "AsciiCase.h"

namespace zul::compiler {

std::string UserNames::key(const std::string& name) { return zul::UpperCaseAscii(name); }

void UserNames::Reset() {
    names_.clear();
    kinds_.clear();
    index_.clear();
    caseSensitive_ = false;
    namesAfterDefines_ = namesBeforeSource_ = 0;
}

uint16_t UserNames::FindUserId(bool fold, const std::string& name) const {
    auto found = index_.find(key(name));
    if (found == index_.end()) return 0;
    if (!caseSensitive_) return found->second.front();
    const std::string wanted = fold ? zul::LowerCaseAscii(name) : name;
    for (uint16_t number : found->second)
        if (names_[number - 1] == wanted) return number;
    return 0;
}

uint16_t UserNames::InternUserId(const std::string& name) {
    if (uint16_t number = FindUserId(false, name)) return number;
    return append(name, K_C_ID);
}

uint16_t UserNames::append(const std::string& name, NameKind kind) {
    names_.push_back(name.substr(0, kMaxNameLength));
    kinds_.push_back(kind);
    const auto number = static_cast<uint16_t>(names_.size());
    index_[key(names_.back())].push_back(number);
    return number;
}

void UserNames::Forget(uint16_t number) {
    auto found = index_.find(key(names_.at(number - 1)));
    if (found == index_.end()) return;
    std::erase(found->second, number);
    if (found->second.empty()) index_.erase(found);
}

void UserNames::LowerCaseName(uint16_t number) {
    // The index is keyed by the upper-cased name, which lower-casing does not change.
    names_.at(number - 1) = zul::LowerCaseAscii(names_.at(number - 1));
}

std::string UserNames::GetUserIdName(uint16_t number) const {
    if (number == 0 || number > names_.size()) return "??" + std::to_string(number);
    return names_[number - 1];
}

}  // namespace zul::compiler
