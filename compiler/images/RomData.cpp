// The ROM data records, the configuration and ID bytes and the ID checksum.
#include "RomData.h"

#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "EncodedProgram.h"
#include "ErrorTable.h"
#include "isa/IdChecksum.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

namespace {

// Gathers bytes to be written beside the program code into runs of adjacent addresses, adds the
// configuration, PAR and ID bytes, and ranks the runs by address. For a checksum ID,
// AddFuseAndIdData first places zeros and notes their positions in pendingIdBytes_;
// CompleteIdChecksum later overwrites them in place. Those positions are indexes into records_, so
// records must not be moved or removed between the two calls.
uint16_t exchangeBytes(uint16_t word) { return static_cast<uint16_t>(word << 8 | word >> 8); }

}  // namespace

std::array<uint16_t, 4> ChecksumIdWords(uint16_t sum, uint16_t mark) { return isa::idChecksumWords(sum, mark); }

void RomData::AddRomDataByte(uint32_t address, uint8_t byte, uint8_t& status) {
    if (!records_.empty()) {
        ROM_DATA_RECORD& last = records_.back();
        // Only the newest record can grow. Bytes at 0x10, 0x11 and 0x20 make two records, and a
        // later byte at 0x12 starts a third.
        if (address == last.address + last.bytes.size()) {
            last.bytes.push_back(byte);
            return;
        }
    }
    // Tested after the attempt to join, so the last record can still grow at the limit. status is
    // written only on refusal; the caller must set it beforehand.
    if (records_.size() >= kMaxRomDataRecords) {
        status = code::CompilerLimitReached;
        return;
    }
    records_.push_back(ROM_DATA_RECORD{.address = address, .bytes = {byte}});
}

std::optional<uint16_t> RomData::fillValue() const {
    if (fill_ == -1) return std::nullopt;
    return static_cast<uint16_t>(fill_);
}

// A Shell sort over record numbers; the records themselves keep their places.
void RomData::SortRomDataRecords() {
    const size_t count = records_.size();
    for (size_t k = 0; k < count; ++k) records_[k].order = static_cast<uint16_t>(k + 1);
    // The order field at position p names the record of rank p, not the rank of record p:
    // addresses 0x30, 0x10, 0x20 end with orders 2, 3, 1.
    auto addressAt = [&](size_t position) { return records_[records_[position].order - 1].address; };
    for (size_t gap = count / 2; gap > 0; gap /= 2) {
        for (size_t i = gap; i < count; ++i) {
            for (size_t j = i; j >= gap && addressAt(j - gap) > addressAt(j); j -= gap)
                std::swap(records_[j - gap].order, records_[j].order);
        }
    }
}

// Low byte first: 0x1234 at 0x100 puts 0x34 at 0x100 and 0x12 at 0x101.
void RomData::addWordBytes(uint32_t address, uint16_t word) {
    uint8_t ignored = code::NoErrors;
    AddRomDataByte(address, static_cast<uint8_t>(word & 0xFF), ignored);
    AddRomDataByte(address + 1, static_cast<uint8_t>(word >> 8), ignored);
}

std::vector<uint16_t> RomData::ImageFuseWords() const {
    std::vector<uint16_t> words;
    const size_t count = std::min<size_t>(part_.FuseWordCount(), kMaxFuseWords);
    // Configuration words are numbered from 1. With swapped bytes 0x1234 goes out as 0x3412.
    for (size_t k = 1; k <= count; ++k)
        words.push_back(fuses_.swapBytes() ? exchangeBytes(fuses_.fuseWord(k)) : fuses_.fuseWord(k));
    return words;
}

void RomData::AddFuseAndIdData() {
    if (!target_.constants().writesConfigurationData && (fuses_.fusesGiven() || fuses_.idMode() != IdMode::None)) {
        // The configuration and ID addresses here are the PIC18 ones; the other cores keep theirs
        // elsewhere, and writing them here would put them at the wrong addresses.
        Diagnostics& diagnostics = diagnostics_;
        diagnostics.SetErrorContext("CONFIGURATION DATA of this core is not available");
        diagnostics.ReportError(code::InternalError, report::AtErrorPosition);
        return;
    }
    if (fuses_.fusesGiven()) {
        const std::vector<uint16_t> words = ImageFuseWords();
        for (size_t k = 0; k < words.size(); ++k)
            addWordBytes(target_.constants().configurationByteAddress + 2 * static_cast<uint32_t>(k), words[k]);
        if (fuses_.parWord()) addWordBytes(kParAddress, part_.FusesParWord());
    }
    if (fuses_.idMode() != IdMode::None) addIdWords();
    // Comes last so that the ranks take in the bytes just added.
    SortRomDataRecords();
}

// The ID words of a checksum are 0 here; their places are kept for CompleteIdChecksum.
void RomData::addIdWords() {
    const bool checksum = fuses_.idMode() == IdMode::Checksum || fuses_.idMode() == IdMode::ChecksumProgram;
    pendingIdBytes_.clear();
    // A core whose ID words have no fixed place keeps them at the part's ID locations (after PAR,
    // at the PAR programmer's fixed address).
    uint32_t idAddress = target_.constants().idByteAddress;
    // Addresses here count bytes, so the part's ID_ADDR is doubled.
    if (idAddress == 0) idAddress = fuses_.parWord() ? kParIdAddress : 2u * part_.record().get(device_field::ID_ADDR);
    for (size_t k = 1; k <= 4; ++k) {
        const uint32_t address = idAddress + 2 * static_cast<uint32_t>(k - 1);
        addWordBytes(address, checksum ? 0 : fuses_.idValue(k));
        if (!checksum || records_.empty()) continue;
        // The two bytes just added end the last record.
        const ROM_DATA_RECORD& last = records_.back();
        // Confirms that both bytes were really added. If the record limit refused them, no
        // position is noted, the list stays short of eight and CompleteIdChecksum changes nothing.
        if (last.address + last.bytes.size() == address + 2 && last.bytes.size() >= 2) {
            pendingIdBytes_.emplace_back(records_.size() - 1, last.bytes.size() - 2);
            pendingIdBytes_.emplace_back(records_.size() - 1, last.bytes.size() - 1);
        }
    }
}

std::vector<uint16_t> RomData::ProgramMemoryContents(std::span<const uint16_t> words,
                                                     const std::vector<bool>& used) const {
    const uint16_t unused = fillValue().value_or(0xFFFF);
    std::vector<uint16_t> memory(words.size());
    // used may be shorter than words; a word without a flag counts as unused.
    for (size_t i = 0; i < words.size(); ++i) memory[i] = i < used.size() && used[i] ? words[i] : unused;
    // #rom bytes inside program memory are written after the program words, so they win.
    for (const ROM_DATA_RECORD& record : records_) {
        for (size_t b = 0; b < record.bytes.size(); ++b) {
            // Widened to 64 bits so that a record near the top of the address range cannot wrap
            // round into low memory.
            const uint64_t byteAddress = uint64_t(record.address) + b;
            const uint64_t word = byteAddress / 2;
            // Bytes beyond program memory are left out of the result.
            if (word >= memory.size()) continue;
            const unsigned shift = byteAddress % 2 ? 8 : 0;
            // An odd address replaces the high byte: 0xAB at byte address 5 goes to word 2 with
            // shift 8, turning 0x1234 into 0xAB34.
            memory[word] = static_cast<uint16_t>((memory[word] & ~(0xFF << shift)) | record.bytes[b] << shift);
        }
    }
    return memory;
}

void RomData::CompleteIdChecksum() {
    // Saves encoding the whole program when no checksum is pending.
    if (pendingIdBytes_.empty()) return;
    const EncodedProgram program = EncodeProgramMemory(memory_, target_, part_);
    // The ID bytes are still 0 when the records are laid over the words, so the sum does not
    // depend on its own result.
    CompleteIdChecksum(ProgramMemoryContents(program.image.words, program.image.used));
}

void RomData::CompleteIdChecksum(std::span<const uint16_t> programMemory) {
    if (pendingIdBytes_.size() != 8) return;
    uint16_t sum = isa::wordSum(programMemory);
    // The addition wraps at 16 bits: 0xFFF0 plus 0x0020 gives 0x0010.
    if (fuses_.idMode() == IdMode::Checksum) sum = static_cast<uint16_t>(sum + isa::wordSum(ImageFuseWords()));
    const std::array<uint16_t, 4> ids = ChecksumIdWords(sum, target_.constants().idChecksumMark);
    for (size_t k = 0; k < 4; ++k) {
        // Positions were noted low byte then high byte for each word, so word k = 1 uses entries 2
        // and 3.
        const auto [lowRecord, lowByte] = pendingIdBytes_[2 * k];
        const auto [highRecord, highByte] = pendingIdBytes_[2 * k + 1];
        records_[lowRecord].bytes[lowByte] = static_cast<uint8_t>(ids[k] & 0xFF);
        records_[highRecord].bytes[highByte] = static_cast<uint8_t>(ids[k] >> 8);
    }
    // With the list empty a second call returns early and the finished ID words stay.
    pendingIdBytes_.clear();
}

}  // namespace zul::compiler
