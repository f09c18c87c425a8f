/*
 * Sorts mismatches into one list per kind and renders them as text. Add appends in call order,
 * Clear empties the lists, and GetReport walks them in a fixed sequence, so rows of one kind keep
 * the order in which they were found. Configuration bytes are read back in twos, which makes their
 * meaning depend on the order of the Add calls.
 */
#include "VerificationResults.h"

#include "FuseInfo.h"

#include <cstdio>

namespace zul::drv {

void TVerificationResults::Add(int32_t address, int32_t expected, uint8_t kind, int32_t read) {
    // kind indexes the four lists, so a larger value is dropped rather than stored past the array.
    if (kind > 3) return;
    lists_[kind].push_back({address, expected, read, kind});
}

void TVerificationResults::Clear() {
    for (auto& list : lists_) list.clear();
}

bool TVerificationResults::Empty() const {
    for (const auto& list : lists_)
        if (!list.empty()) return false;
    return true;
}

namespace {

std::string row(const TRecordedProblem& p) {
    static const int kAddressDigits[] = {4, 8, 4, 8};
    static const int kValueDigits[] = {2, 2, 4, 2};
    char text[64];
    // The precision is a minimum digit count: kind 2 with address 0x2007, read 0x3FFF and expected
    // 0x3184 prints 2007, 3FFF and 3184.
    std::snprintf(text, sizeof text, "%.*X\t%.*X\t%.*X\t", kAddressDigits[p.Kind], static_cast<unsigned>(p.Address),
                  kValueDigits[p.Kind], static_cast<unsigned>(p.Read), kValueDigits[p.Kind],
                  static_cast<unsigned>(p.Expected));
    return text;
}

std::string tabbed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    for (char& c : text)
        if (c == ' ') c = '\t';
    return text;
}

}  // namespace

std::string TVerificationResults::GetReport(const DeviceDatabase& devices) const {
    if (Empty()) return {};
    std::string report;
    auto line = [&](const std::string& text) { report += text + "\r\n"; };
    for (const auto& p : lists_[1]) line(row(p));
    for (const auto& p : lists_[2]) line(row(p));
    line("");
    for (const auto& p : lists_[0]) line(row(p));
    line("");
    const auto& config = lists_[3];
    // Pairs are formed by position, low byte first: 0x84 then 0x31 make 0x3184. The bound keeps i
    // + 1 inside the list.
    for (size_t i = 0; i + 1 < config.size(); i += 2) {
        const int n = static_cast<int>(i / 2 + 1);
        line(row(config[i]));
        line(row(config[i + 1]));
        const unsigned read = (config[i + 1].Read & 0xFF) * 256u + (config[i].Read & 0xFF);
        const unsigned expected = (config[i + 1].Expected & 0xFF) * 256u + (config[i].Expected & 0xFF);
        line(tabbed(FuseKeywordsText(record_, devices, n, read)));
        line(tabbed(FuseKeywordsText(record_, devices, n, expected)));
    }
    return report;
}

}  // namespace zul::drv
