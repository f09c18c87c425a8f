// A PIC part's programming: every slot from its family's facts.
#include "Pic.h"

#include "ChipContext.h"
#include "CommandUtil.h"
#include "FuseInfo.h"
#include "IcdExceptions.h"
#include "ShortString.h"

#include <algorithm>

namespace zul::drv {

namespace {

// The processor-mode configuration byte and what an algorithm that checks the mode writes there first.
constexpr int32_t kProcessorModeConfig = 0x300004;
constexpr char kProcessorModeValue = '\x83';
// The acknowledge of a program write, unless the family has its own for program mode 1.
constexpr uint32_t kProgramWriteMs = 5000;

// Bytes holds plain chars, which may be signed. Without the cast a byte of 0x80 or more would
// widen to a negative number and set the high bits of the value built in valueAt.
uint8_t byteOf(const Bytes& b, size_t i) { return static_cast<uint8_t>(b[i]); }

// A little-endian value of n bytes (1 or 2) from i.
unsigned valueAt(const Bytes& b, size_t i, int n) {
    // There is no bounds check, so callers test the size first. With n = 2 the bytes 34 12 (hex)
    // give 0x1234.
    return n == 2 ? byteOf(b, i) | byteOf(b, i + 1) << 8 : byteOf(b, i);
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

bool hasKeywordWithMask(const DEVICE_RECORD& record, uint16_t mask) {
    // Slots count from 1, and the mask must be equal as a whole; a slot that merely shares some
    // bits does not count.
    for (int i = 1; i <= 50; ++i)
        if (record.keywordSlot(i).mask == mask) return true;
    return false;
}

// Blocks of 16 bytes (the last shorter) of a fill pattern through StoreBlock.
void storeFill(TVirtualChip& chip, int32_t from, int64_t bytes, const Bytes& pattern) {
    // 40 bytes go out as blocks of 16, 16 and 8. The pattern starts afresh in each block, so it
    // stays in step only if its length divides 16, and an empty pattern would never fill data.
    for (int64_t offset = 0; offset < bytes; offset += 16) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(16, bytes - offset));
        Bytes data;
        while (data.size() < n) data += pattern;
        data.resize(n);
        chip.StoreBlock(memdata{from + static_cast<int32_t>(offset), data, 0}, nullptr);
    }
}

}  // namespace

std::shared_ptr<TFPIC> MakeChipForRecord(const DEVICE_RECORD& record) {
    const ChipFamily* family = FamilyOfAlgorithm(record);
    return family ? std::make_shared<TFPIC>(*family, record) : nullptr;
}

bool IsDebugCapable(const TVirtualChip& chip) {
    // The cast is tested first, so the part record is consulted only for a PIC; a null chip is
    // caught by AsDebugCapable before it gets here.
    return dynamic_cast<const TFPIC*>(&chip) != nullptr && chip.Record().get(device_field::icd_type) != 0;
}

std::shared_ptr<TDebugCapable> AsDebugCapable(const std::shared_ptr<TVirtualChip>& chip) {
    return chip && IsDebugCapable(*chip) ? std::static_pointer_cast<TDebugCapable>(chip) : nullptr;
}

// May be null when the family has no entry for the part's algorithm byte, so each caller tests the
// result before using it.
const AlgorithmFacts* TFPIC::algorithm() const {
    return family_->Algorithm(record_.get(device_field::programming_algorithm));
}

int TFPIC::RomAccessIndex() const {
    const AlgorithmFacts* a = algorithm();
    // Modes above 1 have an index only in a family that treats them like mode 1; elsewhere the
    // answer is -1 and EnterProgramMode leaves the unit's ROM access as it was.
    if (!a || (ProgramMode > 1 && !family_->otherModesAsOne)) return -1;
    return ProgramMode != 0 ? a->romAccess1 : a->romAccess0;
}

void TFPIC::EnterProgramMode() {
    // Power comes before the record test, so a part without a record is still powered, but no ROM
    // access is selected for it.
    PowerTarget(zul(), true);
    if (!HasPartRecord()) return;
    const int index = RomAccessIndex();
    if (index >= 0) zul().SetTargetRomAccess(index);
}

void TFPIC::BeginProgramming() {
    if (family_->programModeOnBegin) EnterProgramMode();
}

void TFPIC::BeginConfigWrite() {
    if (const AlgorithmFacts* a = algorithm(); a && a->configAccess >= 0) zul().SetTargetRomAccess(a->configAccess);
}

// --- the debug fuse ---

bool TFPIC::HasDebugFuse() const {
    return family_->debugKeywordMask == 0 || hasKeywordWithMask(record_, family_->debugKeywordMask);
}

bool TFPIC::IsDebugEnabled() {
    const size_t n = ConfigImage.Data.size();
    const size_t byte = static_cast<size_t>(family_->debugFuseByte);
    // The fuse is active low: a 0 bit means debugging is enabled. An image shorter than the part's
    // full configuration counts as not enabled, so a partly filled image cannot pass for a debug
    // build.
    return n >= 2 * static_cast<size_t>(ConfigWordCount(record_)) && n > byte &&
           (byteOf(ConfigImage.Data, byte) & family_->debugFuseBit) == 0;
}

void TFPIC::DisableDebug() {
    const size_t byte = static_cast<size_t>(family_->debugFuseByte);
    if (ConfigImage.Data.size() <= byte) return;
    if (family_->debugKeywordMask != 0 && !hasKeywordWithMask(record_, family_->debugKeywordMask)) return;
    // Setting the bit to 1 turns debugging off. The tests above leave the image alone when it is
    // too short or the part has no such fuse, where the same bit could mean something else.
    ConfigImage.Data[byte] = static_cast<char>(byteOf(ConfigImage.Data, byte) | family_->debugFuseBit);
}

void TFPIC::IgnoreDebugBit() {
    const size_t byte = static_cast<size_t>(family_->debugFuseByte);
    const uint8_t bit = family_->debugFuseBit;
    if (ConfigImage.Data.size() <= byte) return;
    if (family_->debugKeywordMask != 0 && !hasKeywordWithMask(record_, family_->debugKeywordMask)) return;
    const Bytes part = PartConfig();
    if (part.size() <= byte) return;
    // The image takes over the part's own debug bit, so the two agree on it whatever the file
    // said. With bit 0x08, image FF and part F7 give F7; the other seven bits stay the image's.
    ConfigImage.Data[byte] = static_cast<char>((byteOf(ConfigImage.Data, byte) & ~bit) | (byteOf(part, byte) & bit));
}

// --- the erase before a write ---

void TFPIC::EraseBeforeWrite() {
    switch (family_->eraseCheck) {
    case ChipFamily::EraseCheck::ConfigWord:
        return eraseIfConfigWordProtects();
    case ChipFamily::EraseCheck::ProtectionBytes:
        return eraseIfBlocksProtected();
    }
}

// Codes 0 and 1 are the erases that BeginProgramWrite and BeginDataWrite send singly in erase mode
// 1; here both follow code 2, whatever the images hold.
void TFPIC::bulkErase() {
    zul().EraseTarget(2);
    zul().EraseTarget(0);
    zul().EraseTarget(1);
}

// A code-protected part (its protection bits all 0) is always bulk-erased, as is any part in erase mode 0.
void TFPIC::eraseIfConfigWordProtects() {
    memdata m;
    zul().ReadTargetRom(family_->protectDevice, 2, m);
    // A reply shorter than a word is taken as 0xFFFF, which reads as unprotected, so a failed read
    // does not by itself cause a bulk erase.
    const unsigned word = m.Data.size() >= 2 ? valueAt(m.Data, 0, 2) : 0xFFFF;
    if (HasPartRecord() && ((word & family_->protectMask) == 0 || EraseMode == 0)) bulkErase();
}

// After the unit's type is read and, for the algorithms that check it, the file's processor mode: a
// part whose every block is protected is always bulk-erased, as is any part in erase mode 0.
void TFPIC::eraseIfBlocksProtected() {
    if (!HasPartRecord()) return;
    memdata m;
    zul().ReadIcdEeprom(0, 1, m);
    if (const AlgorithmFacts* a = algorithm(); a && a->modeWarning) {
        // Asked before this method writes or erases anything, because the user's cancel leaves by
        // an exception.
        processorModeWarning();
        EnterProgramMode();
        zul().WriteTargetRom(memdata{kProcessorModeConfig, Bytes(1, kProcessorModeValue), 0},
                             ProgramMode == 0 ? family_->longWriteMs : kProgramWriteMs);
    }
    // Done whether or not the mode byte was written above, so the protection bits are read with
    // the ROM access that belongs to the current program mode.
    EnterProgramMode();
    zul().ReadTargetRom(family_->protectDevice, 2, m);
    const unsigned protect = (m.Data.size() >= 2 ? valueAt(m.Data, 0, 2) : 0xFFFF) & family_->protectMask;
    if (EraseMode == 0 || protect == 0) bulkErase();
}

void TFPIC::processorModeWarning() {
    if (ConfigImage.Data.size() <= 4) return;
    // The two low bits select the mode: 0x82 & 3 = 2 leads to the second message, while 0 and 3
    // return without a message.
    const unsigned mode = byteOf(ConfigImage.Data, 4) & 3;
    std::string text;
    if (mode == 1)
        text = "The file being downloaded is for Microprocessor Boot Block mode. Any code beyond the boot block will "
               "cause verification errors.";
    else if (mode == 2)
        text =
            "The file being downloaded is for Microprocessor mode. Only the data EEPROM and the fuses will be written.";
    else
        return;
    ChipContext& s = context();
    // With no warning callback the programming simply goes on. A callback's answer of 1 means
    // cancel.
    if (s.host.warning) {
        TDbgShortString t{}, caption{};
        WriteShortString(t, text, 255);
        WriteShortString(caption, "ICD Warning", 255);
        if (s.host.warning(t, caption) == 1) throw EICDException(kCanceledByUser);
    }
    // Reached only when the user did not cancel, and also when there was nobody to ask. With the
    // program image empty, BeginProgramWrite skips its erase too.
    if (mode == 2) ClearProgramImage();
}

// --- files and images ---

bool TFPIC::StoreBlock(const memdata& block, IFileLoader*) {
    if (block.Kind != 0) return false;
    const ChipFamily& f = *family_;
    // Tested before the EEPROM range, so a configuration area lying above eepromHex is still
    // recognised. Only the block's start decides. The blocks wait in ConfigBlocks until
    // MergeFileConfig lays them over the part's configuration.
    if (block.Address >= f.configHex && block.Address < f.configHex + 2 * ConfigWordCount(record_)) {
        ConfigBlocks.push_back({block.Address, block.Data});
    } else if (block.Address >= f.eepromHex) {
        // Data EEPROM byte k is the file byte at eepromHex + k x stride, whatever byte the block starts
        // at; the bytes between hold nothing (CheckFileBlock refuses a file that gives them a value).
        const int32_t stride = f.eepromStride, offset = block.Address - f.eepromHex;
        // Distance to the next address that carries a data byte. With stride 2 and offset 3 it is
        // 1, so the first byte kept is EEPROM byte (3 + 1) / 2 = 2. The outer remainder makes it
        // 0, not a whole stride, when the block already starts on one.
        const int32_t skip = (stride - offset % stride) % stride;
        Bytes data;
        for (size_t i = static_cast<size_t>(skip); i < block.Data.size(); i += static_cast<size_t>(stride))
            data += block.Data[i];
        if (!data.empty()) DataImage.push_back({((offset + skip) / stride) & f.eepromOffsetMask, data});
    } else {
        storeProgramBlock(block);
    }
    return true;
}

std::optional<char> TFPIC::programImageByte(int32_t address) const {
    // The first block holding the address answers. Blocks can overlap in completed words, and
    // storeProgramBlock keeps those in agreement.
    for (const StoredMem& b : ProgramImage)
        if (address >= b.Address && address - b.Address < static_cast<int32_t>(b.Data.size()))
            return b.Data[static_cast<size_t>(address - b.Address)];
    return std::nullopt;
}

// The unit writes program memory in whole words: a block that starts or ends inside a word is
// completed to whole words, each half the file leaves out taken from an earlier block that holds it,
// else erased. A half completed with the erased value is remembered, so that a later block that gives
// it puts its byte into every earlier block holding that word as well: all blocks of one word agree,
// and every byte of the file lands at its own address.
void TFPIC::storeProgramBlock(const memdata& block) {
    const int32_t unit = 1 << family_->addressShift;
    // A family addressed by bytes has no half words to complete.
    if (unit == 1) return addProgramBlock(block);
    const int32_t start = block.Address, end = start + static_cast<int32_t>(block.Data.size());
    // Handles the halves this block now supplies. The loop header has no increment because erase
    // returns the next element. Example with 2-byte words: three bytes at 0x10 leave 0x13 erased
    // and remembered; a later single byte at 0x13 is copied into that first block here, and 0x13
    // is forgotten.
    for (auto it = erasedHalves_.lower_bound(start); it != erasedHalves_.end() && *it < end;) {
        for (StoredMem& b : ProgramImage)
            if (*it >= b.Address && *it - b.Address < static_cast<int32_t>(b.Data.size()))
                b.Data[static_cast<size_t>(*it - b.Address)] = block.Data[static_cast<size_t>(*it - start)];
        it = erasedHalves_.erase(it);
    }
    // Start rounds down and end rounds up to a word; the outer remainder keeps an aligned end
    // where it is. In the example above, the byte at 0x13 gives first 0x12 and last 0x14, and
    // half(0x12) finds its byte in the first block.
    const int32_t first = start - start % unit, last = end + (unit - end % unit) % unit;
    auto half = [&](int32_t address) {
        // A half already held as erased is found here as well and stays in erasedHalves_, so a
        // later block can still replace it everywhere.
        if (std::optional<char> held = programImageByte(address)) return *held;
        erasedHalves_.insert(address);
        return family_->blankWord[static_cast<size_t>(address % unit)];
    };
    Bytes data;
    for (int32_t a = first; a < start; ++a) data += half(a);
    data += block.Data;
    for (int32_t a = end; a < last; ++a) data += half(a);
    ProgramImage.push_back({first, data});
}

std::vector<FileSpace> TFPIC::FileSpaces() const {
    if (!HasPartRecord() || PartName() == "MCP250XX") return {};
    const ChipFamily& f = *family_;
    std::vector<FileSpace> spaces{{"program memory", 0, 2 * static_cast<int64_t>(record_.maxCodeSize())}};
    // The record's ID address is in device units and is shifted to a HEX address, e.g. 0x2000
    // becomes 0x4000 with a shift of 1; idHex is used as it stands. If both are 0, no ID space is
    // listed.
    const int64_t id =
        f.idHex != 0 ? f.idHex : static_cast<int64_t>(record_.get(device_field::ID_ADDR)) << f.addressShift;
    if (id != 0) spaces.push_back({"ID locations", id, id + 8});
    spaces.push_back({"configuration", f.configHex, f.configHex + 2 * ConfigWordCount(record_)});
    // The record counts data EEPROM in units of 16 bytes. A value of 16 means 256 bytes, which
    // span 512 HEX addresses with stride 2.
    if (const int64_t eeprom = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom)); eeprom > 0)
        spaces.push_back({"data EEPROM", f.eepromHex, f.eepromHex + f.eepromStride * eeprom, f.eepromStride});
    return spaces;
}

void TFPIC::AdjustHexAddress(int32_t& address) {
    if (PartName() == "MCP250XX" && address != family_->configHex) address += 32;
}

int32_t TFPIC::ProgramDeviceSpan() const {
    return static_cast<int32_t>(record_.maxCodeSize()) * family_->deviceUnitsPerWord;
}

void TFPIC::ToHexBlock(const StoredMem& block, StoredMem& out) {
    const ChipFamily& f = *family_;
    // The reverse of the EEPROM branch of StoreBlock: with stride 2, bytes AA BB at address 5
    // become AA 00 BB 00 at offset 10. The OR acts as an addition only while the offset shares no
    // set bits with eepromHex.
    out.Address = block.Address * f.eepromStride | f.eepromHex;
    out.Data.clear();
    for (char c : block.Data) {
        out.Data += c;
        out.Data.append(static_cast<size_t>(f.eepromStride - 1), '\0');
    }
}

void TFPIC::LoadBlankProgramImage() {
    ClearImage();
    // The fill goes through StoreBlock, so it takes HEX byte addresses; hence the span is
    // converted from device units first.
    storeFill(*this, 0, DeviceToHexAddress(ProgramDeviceSpan()), family_->blankWord);
    ConfigImage = {};
    Label = "Blank Program";
}

void TFPIC::LoadBlankDataImage() {
    ClearImage();
    const int64_t bytes = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom));
    // These blocks go straight into DataImage, so their addresses are plain EEPROM byte numbers,
    // without eepromHex or the stride.
    for (int64_t offset = 0; offset < bytes; offset += 16)
        DataImage.push_back(
            {static_cast<int32_t>(offset), Bytes(static_cast<size_t>(std::min<int64_t>(16, bytes - offset)), '\xFF')});
    ConfigImage = {};
    Label = "Blank EEPROM";
}

void TFPIC::LoadBlankImage() {
    LoadBlankDataImage();
    // The copy is needed because LoadBlankProgramImage begins with ClearImage; the data blocks are
    // put back after it, and the label is set last to replace the one it leaves.
    TImage data = DataImage;
    LoadBlankProgramImage();
    DataImage = data;
    Label = "Blank";
}

uint16_t TFPIC::CalcChecksum() {
    unsigned sum = 0;
    for (const StoredMem& block : ProgramImage)
        for (size_t i = 0; i + 1 < block.Data.size(); i += 2) sum += valueAt(block.Data, i, 2);
    // Only the two low bits of each configuration byte count. The total is cut to 16 bits, and an
    // odd last byte of a program block is left out.
    for (char c : ConfigImage.Data) sum += static_cast<uint8_t>(c) & 3;
    return static_cast<uint16_t>(sum);
}

// --- the unit's commands ---

void TFPIC::BeginProgramWrite(int32_t) {
    // Erase mode 1 erases just the area about to be written, and an empty image leaves the part's
    // program memory as it is. Mode 0 has already erased everything in EraseBeforeWrite.
    if (EraseMode == 1 && !ProgramImage.empty()) zul().EraseTarget(0);
}

void TFPIC::BeginDataWrite(int32_t) {
    if (EraseMode == 1 && !DataImage.empty()) zul().EraseTarget(1);
}

void TFPIC::WriteProgramBlock(const StoredMem& block) {
    zul().WriteTargetRom(memdata{block.Address, block.Data, 0},
                         ProgramMode == 1 ? family_->longWriteMs : kProgramWriteMs);
}

void TFPIC::WriteDataBlock(const StoredMem& block) { zul().WriteTargetEeprom(memdata{block.Address, block.Data, 0}); }

void TFPIC::ReadProgramBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    // The count travels as one byte, so it must not exceed 255; 256 would ask for 0 bytes. The
    // block returned holds what was received, so callers check its size.
    zul().ReadTargetRom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC::ReadDataBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    zul().ReadTargetEeprom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC::EndProgramming() {
    if (!family_->quietEnd) return zul().ProgVoltageOff();
    try {
        zul().ProgVoltageOff();
    } catch (const EICDException&) {
        // cleanup after another error must not replace that error
    }
}

// --- the configuration ---

void TFPIC::ReadConfigBits() {
    StoredMem block;
    ReadProgramBlock(family_->configDevice, 2 * ConfigWordCount(record_), block);
    // The address kept is the device address, which the flag set below records; MergeFileConfig
    // converts it and clears the flag.
    ConfigImage = block;
    ConfigAddressTranslated = true;
}

void TFPIC::MergeFileConfig() {
    // The part is read first so that bytes the file does not give keep the part's values.
    ReadConfigBits();
    ConfigImage.Address = DeviceToHexAddress(family_->configDevice);
    ConfigAddressTranslated = false;
    TImage blocks;
    // Swapping empties ConfigBlocks, so the file's blocks are merged once, even if the merge then
    // throws.
    blocks.swap(ConfigBlocks);
    for (const StoredMem& block : blocks) {
        const int32_t offset = block.Address - ConfigImage.Address;
        // A block must start inside the configuration just read, or the file is refused; bytes
        // running past its end are dropped by the loop below.
        if (offset < 0 || offset >= static_cast<int32_t>(ConfigImage.Data.size()))
            throw EICDZULInvalidCheckSum("Bad HEX file config bits");
        for (size_t i = 0; i < block.Data.size() && offset + i < ConfigImage.Data.size(); ++i)
            ConfigImage.Data[offset + i] = block.Data[i];
    }
}

void TFPIC::KeepFactoryConfigBits() {
    if (!isOneOf(PartName(), {"PIC12F675", "PIC12F629", "PIC16F630", "PIC16F676"}) || ConfigImage.Data.size() < 2)
        return;
    Bytes b;
    ReadProgramBytes(family_->configDevice, 2, b);
    const unsigned part = valueAt(b, 0, 2);
    const unsigned image = valueAt(ConfigImage.Data, 0, 2);
    // Bits 12 and 13 stay set only where the part has them set, bits 0-11 come from the image, and
    // bits 14 and 15 become 0. Image 0x31FF with part 0x1000 gives 0x31FF & 0x1FFF = 0x11FF.
    const unsigned kept = image & ((part & 0x3000) | 0x0FFF);
    ConfigImage.Data[0] = static_cast<char>(kept & 0xFF);
    ConfigImage.Data[1] = static_cast<char>(kept >> 8);
}

void TFPIC::MaskConfigWord() {
    uint16_t mask;
    // The mask has no value until FuseReservedMask succeeds, so its failure must end the method
    // here.
    if (ConfigImage.Data.size() < 2 || !FuseFamilyOf(record_).reservedConfigBits ||
        !FuseReservedMask(record_, context().devices, mask))
        return;
    const unsigned word = valueAt(ConfigImage.Data, 0, 2) & mask;
    ConfigImage.Data[0] = static_cast<char>(word & 0xFF);
    ConfigImage.Data[1] = static_cast<char>(word >> 8);
}

// A configuration word compared under a mask (parts whose configuration reads back other bits).
bool TFPIC::VerifyConfigBlock(const StoredMem& block, StoredMem& read, uint16_t mask) {
    ReadProgramBlock(block.Address, static_cast<int>(block.Data.size()), read);
    // Only the first word is compared. A short reply counts as a mismatch, and the bytes read stay
    // in read for the caller.
    if (read.Data.size() < 2 || block.Data.size() < 2) return false;
    return (valueAt(block.Data, 0, 2) & mask) == (valueAt(read.Data, 0, 2) & mask);
}

// Program differences by the family's device unit (words or bytes), data differences by byte, and
// every configuration byte, equal or not.
void TFPIC::RecordMismatches(const StoredMem& expected, const StoredMem& read, int kind) {
    TVerificationResults& results = context().verification;
    results.SetDevice(record_);
    if (kind == 1) {
        const int unit = 1 << family_->addressShift;
        const uint8_t resultKind = static_cast<uint8_t>(family_->programResultKind);
        // Nothing checks the length of read, which must be at least that of expected. A mismatch
        // at i = 6 in a block at 0x100 is reported at 0x103 with 2-byte units.
        for (size_t i = 0; i + static_cast<size_t>(unit) <= expected.Data.size(); i += static_cast<size_t>(unit)) {
            const unsigned e = valueAt(expected.Data, i, unit), r = valueAt(read.Data, i, unit);
            if (e != r)
                results.Add(expected.Address + static_cast<int32_t>(i) / unit, static_cast<int32_t>(e), resultKind,
                            static_cast<int32_t>(r));
        }
    } else {
        // Kind 2 is the configuration: its bytes are added even when equal, under result kind 3,
        // while data differences go under 0.
        for (size_t i = 0; i < expected.Data.size(); ++i)
            if (kind == 2 || expected.Data[i] != read.Data[i])
                results.Add(expected.Address + static_cast<int32_t>(i), byteOf(expected.Data, i), kind == 0 ? 0 : 3,
                            byteOf(read.Data, i));
    }
}

}  // namespace zul::drv
