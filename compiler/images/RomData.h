// The extra bytes of the program image: #rom data, the configuration words, the PAR word and the ID
// words, and the #fill_rom value.
//
// In: the bytes #rom places, the #fill_rom value, and at link time the fuse and ID words of #fuses and
// #id (ConfigurationWords). Out: the ROM data records (a start byte address and its bytes each, in the
// order they were added, with a second order by address), which the HEX, binary and debug-file
// writers read, and the fill value for unused program memory.
//
// The ID checksum of #id CHECKSUM and CHECKSUM_PROGRAM sums the program words as the image holds
// them, so it is taken once the program is final (labels resolved, imported code written): the
// configuration phase places the ID bytes, and CompleteIdChecksum fills them in afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

class ConfigurationWords;
class Diagnostics;
class ProgramMemory;
class SelectedPart;
class Target;

struct ROM_DATA_RECORD {
    uint32_t address = 0;  // byte address of the first byte
    std::vector<uint8_t> bytes{};
    uint16_t order = 0;  // record number (from 1) that is this one's rank in address order
};

// At most this many records (more is error 99).
inline constexpr size_t kMaxRomDataRecords = 999;
inline constexpr uint32_t kConfigurationAddress = 0x300000;
inline constexpr uint32_t kIdAddress = 0x200000;
inline constexpr uint32_t kParAddress = 0xFFFE;
inline constexpr uint32_t kParIdAddress = 0x4000;

// The four ID words of a checksum: 0xF000 with one hexadecimal digit of the sum each, high digit first.
std::array<uint16_t, 4> ChecksumIdWords(uint16_t sum, uint16_t mark = 0xF000);

class RomData {
public:
    // The configuration words give the fuse and ID words; program memory the words the ID checksum sums.
    RomData(const Target& target, SelectedPart& part, const ConfigurationWords& fuses, ProgramMemory& memory,
            Diagnostics& diagnostics)
        : target_(target), part_(part), fuses_(fuses), memory_(memory), diagnostics_(diagnostics) {}

    // Appends a byte; it joins the last record when it follows that record's last byte. A 1000th
    // record is refused with status 99.
    void AddRomDataByte(uint32_t address, uint8_t byte, uint8_t& status);
    // #fill_rom: the word written into unused program memory; -1 for none.
    void SetRomFillValue(int32_t value) { fill_ = value; }
    std::optional<uint16_t> fillValue() const;
    // Fills the order fields: record k's order names the record that is k-th by address.
    void SortRomDataRecords();
    // Configuration, PAR and ID bytes (the ID words of a checksum still 0), then the sort.
    void AddFuseAndIdData();
    // With #id CHECKSUM or CHECKSUM_PROGRAM: the ID words from the program memory as the image holds
    // it (one word per program word, unused words as the fill value or 0xFFFF, #rom bytes laid over
    // them), plus, for CHECKSUM, the configuration words as the image holds them.
    void CompleteIdChecksum(std::span<const uint16_t> programMemory);
    // The same on the compile's program memory, once labels are resolved and imported code written.
    void CompleteIdChecksum();

    const std::vector<ROM_DATA_RECORD>& records() const { return records_; }
    // The configuration words as written to the image (bytes exchanged with SWAP).
    std::vector<uint16_t> ImageFuseWords() const;
    // The words of program memory as the image holds them (see CompleteIdChecksum), from the encoded
    // program: `used` tells which words hold something.
    std::vector<uint16_t> ProgramMemoryContents(std::span<const uint16_t> words, const std::vector<bool>& used) const;

private:
    void addWordBytes(uint32_t address, uint16_t word);
    void addIdWords();

    const Target& target_;
    SelectedPart& part_;
    const ConfigurationWords& fuses_;
    ProgramMemory& memory_;
    Diagnostics& diagnostics_;
    std::vector<ROM_DATA_RECORD> records_;
    int32_t fill_ = -1;
    // Where the eight ID bytes went (record index, byte index), while a checksum is pending.
    std::vector<std::pair<size_t, size_t>> pendingIdBytes_;
};

}  // namespace zul::compiler
