// Building the line map from the line records and the line/address table.
#include "LineMap.h"

#include "EncodedProgram.h"
#include "ProgramMemory.h"
#include "SourceReader.h"
#include "Target.h"

#include <algorithm>
#include <cctype>

namespace zul::compiler {

void ParseLineAnnotation(std::string& annotations, char& mark, uint16_t& number) {
    mark = annotations.empty() ? ' ' : annotations[0];
    size_t end = annotations.empty() ? 0 : 1;
    uint32_t value = 0;
    while (end < annotations.size() && std::isdigit(static_cast<unsigned char>(annotations[end])))
        value = value * 10 + static_cast<uint32_t>(annotations[end++] - '0');
    number = static_cast<uint16_t>(value);
    annotations.erase(0, end);
}

namespace {

class LineMapBuilder {
public:
    explicit LineMapBuilder(const LineMapInputs& inputs);

    std::vector<LINE_MAP_RECORD> build();

private:
    // One record per pending annotation (at least one), all on the same listing line.
    void write(LINE_MAP_RECORD record);
    void writeCodeRecord(bool listed);
    bool inCompilerRoutine(size_t j) const {
        return in_.inCompilerRoutine && in_.inCompilerRoutine(records_[j].codeAddress);
    }
    // The line of record j's word: 0 in a routine the compiler made.
    uint16_t lineOf(size_t j) const { return inCompilerRoutine(j) ? 0 : static_cast<uint16_t>(records_[j].sourceLine); }

    const LineMapInputs& in_;
    const std::vector<LINE_ADDRESS_RECORD>& records_;
    // For each record, the first record from it on that is not in a routine the compiler made (the
    // record count when none is left).
    std::vector<size_t> nextOwn_;
    std::vector<LINE_MAP_RECORD> map_;
    uint32_t listingLine_;
    std::string annotations_;
    size_t j_ = 0;
    uint8_t blockStart_ = 0;
    uint32_t lastAddress_ = 0xFFFF;
};

LineMapBuilder::LineMapBuilder(const LineMapInputs& inputs)
    : in_(inputs),
      records_(inputs.table.records()),
      nextOwn_(records_.size() + 1),
      listingLine_(inputs.headerLines + 1) {
    nextOwn_[records_.size()] = records_.size();
    for (size_t j = records_.size(); j-- > 0;) nextOwn_[j] = inCompilerRoutine(j) ? nextOwn_[j + 1] : j;
}

void LineMapBuilder::write(LINE_MAP_RECORD record) {
    record.listingLine = listingLine_;
    do {
        if (!annotations_.empty()) {
            ParseLineAnnotation(annotations_, record.annotationMark, record.annotationNumber);
            if (record.annotationMark == '{' || record.annotationMark == '}')
                record.annotationNumber = static_cast<uint16_t>(in_.labelAddress(record.annotationNumber));
        }
        map_.push_back(record);
    } while (!annotations_.empty());
    if (record.listedFlag == 1) ++listingLine_;
}

// A two-word instruction is one record: the first word's address, the second word's line. A word
// of a routine the compiler made has no line.
void LineMapBuilder::writeCodeRecord(bool listed) {
    const bool noLine = inCompilerRoutine(j_);
    const LINE_ADDRESS_RECORD* source = &records_[j_];
    const uint32_t address = source->codeAddress;
    if (in_.startsTwoWord(address) && j_ + 1 < records_.size()) source = &records_[++j_];
    lastAddress_ = source->codeAddress;
    write(LINE_MAP_RECORD{.codeAddress = address,
                          .sourceFile = noLine ? uint8_t(0) : source->sourceFile,
                          .sourceLine = noLine ? uint16_t(0) : static_cast<uint16_t>(source->sourceLine),
                          .codeFlag = 1,
                          .listedFlag = listed ? uint8_t(1) : uint8_t(0),
                          .blockStart = blockStart_});
    blockStart_ = 0;
    ++j_;
}

// In the order of a format-0 listing: the code of line index n after the n-th line record, shown
// when its own source line is shown. A source line's record names the next word of code not in a
// routine the compiler made: the first word of the line's own code when it has code.
std::vector<LINE_MAP_RECORD> LineMapBuilder::build() {
    uint32_t s = 1;
    bool previousListed = true;
    uint16_t lastLine = 0;
    uint8_t lastFile = 0;
    for (const IntermediateLine& line : in_.lines) {
        ++s;
        annotations_ = line.annotations;
        lastFile = line.file.value_or(lastFile);
        lastLine = line.line.value_or(lastLine);
        while (j_ < records_.size() && records_[j_].statement < s) {
            const uint32_t address = records_[j_].codeAddress;
            if (in_.listingFormat == 0 && previousListed &&
                static_cast<uint16_t>(address) != static_cast<uint16_t>(lastAddress_ + 1)) {
                write(LINE_MAP_RECORD{.codeAddress = address, .sourceFile = 0, .sourceLine = lineOf(j_)});
                blockStart_ = 1;
            }
            writeCodeRecord(previousListed);
        }
        blockStart_ = 1;
        const size_t own = j_ < records_.size() ? nextOwn_[j_] : records_.size();
        write(LINE_MAP_RECORD{.codeAddress = own < records_.size() ? records_[own].codeAddress : 0,
                              .sourceFile = lastFile,
                              .sourceLine = lastLine,
                              .listedFlag = line.listed ? uint8_t(1) : uint8_t(0),
                              .blockStart = blockStart_});
        previousListed = line.listed;
    }
    blockStart_ = 0;
    while (j_ < records_.size()) writeCodeRecord(previousListed);
    return map_;
}

}  // namespace

std::vector<LINE_MAP_RECORD> BuildLineMap(const LineMapInputs& inputs) { return LineMapBuilder(inputs).build(); }

const std::vector<IntermediateLine>& LineMap::IntermediateLines() {
    LineAddresses();
    return lines_;
}

const LineAddressTable& LineMap::LineAddresses() {
    if (tableBuilt_) return table_;
    lines_ = ReadIntermediateLines(reader_.GetDiagnosticsFileName());
    table_.Build(WordLines(memory_, EncodeProgramMemory(memory_, target_, part_)));
    table_.AssignSourceLines(lines_);
    tableBuilt_ = true;
    return table_;
}

void LineMap::SetListingLayout(uint8_t format, unsigned headerLines) {
    listingFormat_ = ListingLayout(format);
    headerLines_ = headerLines;
    DeleteLineMapFile();
}

// The word ranges (first, last word) of the routines the compiler made: its procedures with code of
// their own; a range inside another procedure (the start-up code at the top of main) belongs to it.
std::vector<std::pair<uint32_t, uint32_t>> LineMap::CompilerRoutineWords() const {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    if (!compilerMade_) return ranges;
    const uint32_t unit = target_.constants().programAddressUnit();
    ProcedureAddressRecord range;
    for (uint32_t n = 1; memory_.GetLineAddressRange(n, range); ++n) {
        // A procedure that was not placed has the start 0xFFFF or 0xFFFE.
        const uint32_t placed = memory_.LineRecord(n).start;
        if ((range.reference & kLabelRangeReference) != 0 || placed == 0xFFFF || placed == 0xFFFE ||
            range.end < range.start || !compilerMade_(range.function))
            continue;
        const uint32_t first = range.start / unit, last = range.end / unit;
        // The last instruction may take two words.
        const isa::InstructionSet* isa = target_.instructionSet();
        const bool two = isa && isa->isTwoWord(memory_.GetCodeImageEntry(last).code);
        ranges.emplace_back(first, last + (two ? 1 : 0));
    }
    return ranges;
}

bool LineMap::NextLineMapRecord(LINE_MAP_RECORD& record) {
    if (!mapBuilt_) {
        const ProgramMemory& memory = memory_;
        const isa::InstructionSet* isa = target_.instructionSet();
        const std::vector<std::pair<uint32_t, uint32_t>> routines = CompilerRoutineWords();
        map_ = BuildLineMap(LineMapInputs{
            .lines = IntermediateLines(),
            .table = LineAddresses(),
            .listingFormat = listingFormat_,
            .headerLines = headerLines_,
            .startsTwoWord =
                [&](uint32_t address) { return isa && isa->isTwoWord(memory.GetCodeImageEntry(address).code); },
            .labelAddress =
                [&](uint16_t label) {
                    const int64_t address = memory.LabelImageAddress(label);
                    return address < 0 ? 0u : static_cast<uint32_t>(address);
                },
            .inCompilerRoutine =
                [&](uint32_t address) {
                    return std::any_of(routines.begin(), routines.end(),
                                       [&](const auto& r) { return r.first <= address && address <= r.second; });
                },
        });
        mapBuilt_ = true;
        next_ = 0;
    }
    if (next_ >= map_.size()) {
        DeleteLineMapFile();
        return false;
    }
    record = map_[next_++];
    return true;
}

void LineMap::DeleteLineMapFile() {
    mapBuilt_ = false;
    map_.clear();
    next_ = 0;
}

}  // namespace zul::compiler
