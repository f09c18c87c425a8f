// Reading the line records and building the line/address table.
#include "LineTable.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zul::compiler {

namespace {

constexpr char kEndOfInputCharacter = 26;
// The record after the source text: file letter, line number in 5 columns, list flag.
constexpr size_t kRecordLength = 7;

}  // namespace

bool ParseIntermediateLine(std::string raw, IntermediateLine& parsed) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!raw.empty() && raw.front() == kEndOfInputCharacter) return false;
    const size_t colon = raw.rfind(':');
    if (colon == std::string::npos) return false;
    parsed = IntermediateLine{};
    parsed.annotations = raw.substr(colon + 1);
    std::string text = raw.substr(0, colon);
    parsed.listed = text.empty() || text.back() != 'N';
    if (text.size() < kRecordLength) {
        parsed.text = text;
        return true;
    }
    const size_t record = text.size() - kRecordLength;
    const char letter = text[record];
    if (letter >= 'A' && letter <= 'Z') parsed.file = static_cast<uint8_t>(letter - 'A');
    const std::string digits = text.substr(record + 1, 5);
    const size_t first = digits.find_first_not_of(' ');
    if (first != std::string::npos && digits.find_first_not_of("0123456789", first) == std::string::npos) {
        parsed.line = static_cast<uint16_t>(std::stoul(digits.substr(first)));
        text.erase(record);
    }
    parsed.text = text;
    return true;
}

std::vector<IntermediateLine> ReadIntermediateLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the line records " + path);
    std::vector<IntermediateLine> lines;
    std::string raw;
    IntermediateLine parsed;
    while (std::getline(in, raw) && ParseIntermediateLine(raw, parsed)) lines.push_back(parsed);
    if (in.bad()) throw std::runtime_error("cannot read the line records " + path);
    return lines;
}

void LineAddressTable::Build(const std::vector<std::pair<uint32_t, uint16_t>>& wordLines) {
    records_.clear();
    highestStatement_ = 0;
    for (const auto& [address, statement] : wordLines) {
        records_.push_back(LINE_ADDRESS_RECORD{.codeAddress = address, .statement = statement});
        highestStatement_ = std::max(highestStatement_, statement);
    }
    SortLineAddresses();
}

// By line index, equal indexes by address: addresses are unique, so the order is the only one.
void LineAddressTable::SortLineAddresses() {
    std::sort(records_.begin(), records_.end(), [](const LINE_ADDRESS_RECORD& a, const LINE_ADDRESS_RECORD& b) {
        return a.statement != b.statement ? a.statement < b.statement : a.codeAddress < b.codeAddress;
    });
}

namespace {

// After reading line k (k counted from 1) the statements of line indexes up to k belong to the line
// before it; what is left after the last line belongs to the last line. `assign(s, place)` gives
// the place of the statements below s, in rising s; the last call has s = 0 (all the rest).
template <typename Assign>
void walkStatementPlaces(const std::vector<IntermediateLine>& lines, Assign assign) {
    StatementPlace current, previous;
    uint32_t s = 1;
    for (const IntermediateLine& line : lines) {
        if (line.file) {
            previous.file = current.file;
            current.file = *line.file;
        }
        if (line.line) {
            previous.line = current.line;
            current.line = *line.line;
        }
        ++s;
        if (!assign(s, previous)) return;
    }
    assign(0, current);
}

}  // namespace

void LineAddressTable::AssignSourceLines(const std::vector<IntermediateLine>& lines) {
    size_t j = 0;
    walkStatementPlaces(lines, [&](uint32_t s, const StatementPlace& place) {
        for (; j < records_.size() && (s == 0 || records_[j].statement < s); ++j) {
            records_[j].sourceFile = place.file;
            records_[j].sourceLine = place.line;
        }
        return true;
    });
}

StatementPlace PlaceOfStatement(const std::vector<IntermediateLine>& lines, uint32_t statement) {
    StatementPlace found;
    walkStatementPlaces(lines, [&](uint32_t s, const StatementPlace& place) {
        if (s != 0 && statement >= s) return true;
        found = place;
        return false;
    });
    return found;
}

uint8_t ListingLayout(uint8_t format) { return format == 1 || format == 2 ? format : 0; }

}  // namespace zul::compiler
