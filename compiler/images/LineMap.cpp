// Building the line map from the line records and the line/address table.
#include "LineMap.h"

#include "EncodedProgram.h"
#include "ProgramMemory.h"
#include "SourceReader.h"
#include "Target.h"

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
    explicit LineMapBuilder(const LineMapInputs& inputs)
        : in_(inputs), records_(inputs.table.records()), listingLine_(inputs.headerLines + 1) {}

    std::vector<LINE_MAP_RECORD> build();

private:
    // One record per pending annotation (at least one), all on the same listing line.
    void write(LINE_MAP_RECORD record);
    void writeCodeRecord(bool listed);

    const LineMapInputs& in_;
    const std::vector<LINE_ADDRESS_RECORD>& records_;
    std::vector<LINE_MAP_RECORD> map_;
    uint32_t listingLine_;
    std::string annotations_;
    size_t j_ = 0;
    uint8_t blockStart_ = 0;
    uint32_t lastAddress_ = 0xFFFF;
};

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

// A two-word instruction is one record: the first word's address, the second word's line.
void LineMapBuilder::writeCodeRecord(bool listed) {
    const LINE_ADDRESS_RECORD* source = &records_[j_];
    const uint32_t address = source->codeAddress;
    if (in_.startsTwoWord(address) && j_ + 1 < records_.size()) source = &records_[++j_];
    lastAddress_ = source->codeAddress;
    write(LINE_MAP_RECORD{.codeAddress = address,
                          .sourceFile = source->sourceFile,
                          .sourceLine = static_cast<uint16_t>(source->sourceLine),
                          .codeFlag = 1,
                          .listedFlag = listed ? uint8_t(1) : uint8_t(0),
                          .blockStart = blockStart_});
    blockStart_ = 0;
    ++j_;
}

// In the order of a format-0 listing: the code of line index n after the n-th line record, shown
// when its own source line is shown.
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
                write(LINE_MAP_RECORD{.codeAddress = address,
                                      .sourceFile = 0,
                                      .sourceLine = static_cast<uint16_t>(records_[j_].sourceLine)});
                blockStart_ = 1;
            }
            writeCodeRecord(previousListed);
        }
        blockStart_ = 1;
        write(LINE_MAP_RECORD{.codeAddress = j_ < records_.size() ? records_[j_].codeAddress : 0,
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

bool LineMap::NextLineMapRecord(LINE_MAP_RECORD& record) {
    if (!mapBuilt_) {
        const ProgramMemory& memory = memory_;
        const isa::InstructionSet* isa = target_.instructionSet();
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
