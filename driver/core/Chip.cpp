/*
 * Holds the images of program memory, data EEPROM and configuration, and drives the unit to erase,
 * write, verify and read them. The common loops call virtual slots, which the PIC16, PIC18, unit
 * firmware and MC classes fill with their own address rules and link commands. A load sorts file
 * blocks through StoreBlock and then lays the configuration blocks over the part's present bytes.
 * PrepareBlocks and TranslateAddresses later regroup and convert the images once, guarded by
 * BlocksPrepared and ConfigAddressTranslated, so code that replaces an image must leave these
 * flags matching its addresses. WriteAll does not write the configuration: WriteConfig follows it
 * and also ends the program write sequence.
 */
#include "Chip.h"

#include "FileLoaders.h"
#include "HexFile.h"
#include "IcdExceptions.h"
#include "Session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace zul::drv {

namespace {

const char kCanceled[] = "Canceled by the user";

// Where char is signed, a byte of 0x80 or more would sign-extend in the shifts and ORs that build
// words; the cast prevents that. The index is not checked, so the caller has to know the size.
uint8_t at(const Bytes& b, size_t i) { return static_cast<uint8_t>(b[i]); }

std::string baseName(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }

// Maps progress into the caller's range. With low 50, high 100 and 1 of 4 bytes done, 62.5 rounds
// away from zero to 63. A total of zero gives low instead of dividing by zero.
int percentOf(int low, int high, size_t done, size_t total) {
    if (total == 0) return low;
    return static_cast<int>(std::lround(low + (high - low) * static_cast<double>(done) / static_cast<double>(total)));
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// Without a callback the answer is true, so a loop runs to its end. A zero from the callback comes
// back as false even when cancelling is not allowed; the loops test cancelAllowed themselves
// before they stop.
bool Progress::Report(int percent, bool cancelAllowed, const std::string& text) const {
    if (!proc) return true;
    TDbgShortString t{};
    WriteShortString(t, text, 255);
    return proc(percent, cancelAllowed ? 1 : 0, t) != 0;
}

// --- fuse facts ---

int ConfigWordCount(const DEVICE_RECORD& record) {
    // Parts outside the PIC18 family count as having one configuration word. Callers double the
    // result to get bytes.
    if (!record.isPic18()) return 1;
    int count = 1;
    // The count is the highest fuse word a keyword names, not the number of keywords: slots naming
    // words 1, 3 and 2 give 3. Keyword 0 ends the list, and a record without keywords gives 1.
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        count = std::max<int>(count, slot.fuseWord);
    }
    return count;
}

std::string FuseKeywordsText(const DEVICE_RECORD& record, const DeviceDatabase& devices, int fuseWord, unsigned word) {
    std::string text;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        if (record.isPic18() && slot.fuseWord != fuseWord) continue;
        if (!record.isPic18() && slot.fuseWord != fuseWord) continue;
        // A zero mask tests no bits; with value 0 it would match whatever the word holds.
        if (slot.mask == 0) continue;
        // The keyword applies when the masked bits equal its value exactly. With mask 0x3000 and
        // value 0x2000, word 0x2ABC matches and 0x3ABC does not. Each name is added with a leading
        // space, so a non-empty result starts with one.
        if ((word & slot.mask) == slot.value) text += " " + devices.GetKeywordName(slot.keyword);
    }
    return text;
}

// Looks for the first keyword named RESERVED. The mask is written only when the result is true, so
// a caller must not read it after false, which is also the answer for PIC18 parts.
bool FuseReservedMask(const DEVICE_RECORD& record, const DeviceDatabase& devices, uint16_t& mask) {
    if (record.isPic18()) return false;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        if (devices.GetKeywordName(slot.keyword) == "RESERVED") {
            mask = slot.value & slot.mask;
            return true;
        }
    }
    return false;
}

// --- TVirtualChip ---

void TVirtualChip::SetDeviceRecord(const DEVICE_RECORD& record) {
    record_ = record;
    recordLoaded_ = true;
}

// The classes here reach the unit through this call, so a chip with no session throws a readable
// error before a command is sent instead of following a null pointer.
Session& TVirtualChip::session() const {
    if (!session_) throw EICDException("No communication has been established");
    return *session_;
}

// A null loader is reported through message and not thrown, so the caller has to look at the text.
// Otherwise the loader gets this chip to fill.
void TVirtualChip::LoadFile(IFileLoader* loader, std::string& message) {
    if (!loader) {
        message = "Internal error in TVirtualChip.LoadFile";
        return;
    }
    loader->Load(*this, message);
}

// --- files ---

std::string TVirtualChip::CheckFileBlock(const memdata& block) const {
    const std::vector<FileSpace> spaces = FileSpaces();
    if (spaces.empty() || block.Kind != 0 || block.Data.empty()) return {};
    // The cast through an unsigned type turns an address with its top bit set into a large
    // positive number, which then falls outside the spaces instead of comparing as negative.
    const int64_t first = static_cast<uint32_t>(block.Address);
    const int64_t end = first + static_cast<int64_t>(block.Data.size());
    // The address the message will name: the block's first byte when no space holds it, or the end
    // of the space it runs out of. A 16-byte block at 0x3FF8 in a space that ends at 0x4000
    // reaches 0x4008, so 4000 is reported.
    int64_t outside = first;
    for (const FileSpace& space : spaces) {
        if (first < space.first || first >= space.end) continue;
        // The block has to fit whole into one space. One that runs on into an adjoining space is
        // refused too.
        if (end <= space.end) return {};
        outside = space.end;
    }
    auto hex = [](int64_t v) {
        char t[16];
        std::snprintf(t, sizeof t, "%04llX", static_cast<unsigned long long>(v));
        return std::string(t);
    };
    std::string text = "address " + hex(outside) + " lies outside the " + PartName() + " (";
    // Space ends are exclusive, while the text shows the last address inside: a single
    // configuration word from 0x400E up to 0x4010 prints as 400E-400F.
    for (size_t i = 0; i < spaces.size(); ++i)
        text +=
            (i ? ", " : "") + std::string(spaces[i].name) + " " + hex(spaces[i].first) + "-" + hex(spaces[i].end - 1);
    return text + ")";
}

// --- TFPIC: images ---

void TFPIC::SetIcdRecord(const DEBUGGER_RECORD& record) {
    IcdRecord = record;
    IcdRecordLoaded = true;
}

// The flags are reset together with the images, because a new load brings HEX addresses again and
// a flag left set would make PrepareBlocks and TranslateAddresses skip them. ConfigImage and the
// pending patches are not touched here.
void TFPIC::ClearImage() {
    ClearProgramImage();
    ClearDataImage();
    BlocksPrepared = ConfigAddressTranslated = false;
    ConfigBlocks.clear();
    DebugExecImage.clear();
}

void TFPIC::addProgramBlock(const memdata& block) { ProgramImage.push_back({block.Address, block.Data}); }

size_t TFPIC::DataByteCount() const {
    size_t n = 0;
    for (const auto& b : DataImage) n += b.Data.size();
    return n;
}

size_t TFPIC::ProgramByteCount() const {
    size_t n = 0;
    for (const auto& b : ProgramImage) n += b.Data.size();
    return n;
}

// Joins adjoining program blocks into blocks of at most size bytes. With size 64, five 16-byte
// records from address 0 become 64 bytes at 0 and 16 bytes at 64. Adjacency is counted in bytes,
// so this must run before TranslateAddresses, which can change the unit of the addresses and sets
// the flag that turns both calls into no-ops. The size must be above zero, or the loop would make
// no progress.
void TFPIC::PrepareBlocks(int size) {
    if (BlocksPrepared) return;
    TImage out;
    int32_t end = 0;
    for (const StoredMem& source : ProgramImage) {
        size_t offset = 0;
        while (offset < source.Data.size()) {
            const int32_t address = source.Address + static_cast<int32_t>(offset);
            // A gap, a jump backwards or a full block starts a new one; blocks are not sorted, so
            // only neighbours in file order are joined. The test for a full block keeps room above
            // zero below, and each pass then takes at least one byte.
            if (out.empty() || address != end || static_cast<int>(out.back().Data.size()) >= size)
                out.push_back({address, {}});
            const size_t room = static_cast<size_t>(size) - out.back().Data.size();
            const size_t take = std::min(room, source.Data.size() - offset);
            out.back().Data += source.Data.substr(offset, take);
            offset += take;
            end = address + static_cast<int32_t>(take);
        }
    }
    ProgramImage = std::move(out);
    // Data blocks keep their grouping, but one longer than a packet (a COFF EEPROM section) would not
    // fit the frame of one write or read: it is cut into blocks of at most size bytes.
    TImage data;
    for (const StoredMem& block : DataImage)
        for (size_t offset = 0; offset < block.Data.size(); offset += static_cast<size_t>(size))
            data.push_back(
                {block.Address + static_cast<int32_t>(offset), block.Data.substr(offset, static_cast<size_t>(size))});
    DataImage = std::move(data);
}

// Runs once per load, because a second pass would convert device addresses again. The
// configuration has its own flag, since it can be read from the part, already in device addresses,
// while the blocks still hold HEX addresses.
void TFPIC::TranslateAddresses() {
    if (BlocksPrepared) return;
    for (StoredMem& block : ProgramImage) block.Address = HexToDeviceAddress(block.Address);
    if (!ConfigAddressTranslated) ConfigImage.Address = HexToDeviceAddress(ConfigImage.Address);
    BlocksPrepared = ConfigAddressTranslated = true;
}

int TFPIC::WriteBlockSize() {
    const int m = session().zul.GetMaxPacketSize();
    // A unit that reports no packet size gets blocks of 64 bytes.
    if (m == 0) return 64;
    // Rounds down to a multiple of four and takes off four more: a packet of 64 gives 60, and one
    // of 67 gives 67 - 3 - 4 = 60. Packets of 1 to 7 bytes leave zero or less and are refused,
    // since PrepareBlocks needs a positive size.
    const int size = m - (m & 3) - 4;
    if (size <= 0) throw EICDMemoryWriteFailed("The ICD reported a packet size too small to program");
    return size;
}

void TFPIC::ApplyPatch(TImage& image, StoredMem& patch, int bytesPerAddress) {
    if (patch.Data.empty()) return;
    // the patch's byte position in the image's address space
    const int64_t start = static_cast<int64_t>(patch.Address) * bytesPerAddress;
    bool placed = false;
    for (StoredMem& block : image) {
        // Both positions are compared in bytes, because an address may count larger units. With
        // two bytes per address, a patch at 0x10 against a block at 0 starts at byte offset 32.
        const int64_t blockStart = static_cast<int64_t>(block.Address) * bytesPerAddress;
        const int64_t blockEnd = blockStart + static_cast<int64_t>(block.Data.size());
        // The patch's first byte alone decides which block takes it.
        if (start < blockStart || start >= blockEnd) continue;
        const size_t offset = static_cast<size_t>(start - blockStart);
        if (offset + patch.Data.size() > block.Data.size()) block.Data.resize(offset + patch.Data.size());
        block.Data.replace(offset, patch.Data.size(), patch.Data);
        placed = true;
        break;
    }
    // Outside every block: a block of its own, so the bytes reach the part (a burn-time ID in unused
    // memory, a data byte beyond the file's EEPROM).
    if (!placed) image.push_back({patch.Address, patch.Data});
    // The patch is used up here. Otherwise the next write would apply it again, and the patch
    // setters, which append, would add to the old bytes.
    patch = {};
}

// Data EEPROM addresses count single bytes, hence one byte per address.
void TFPIC::ApplyDataPatch() { ApplyPatch(DataImage, DataPatch, 1); }

// Successive calls build up one patch: the bytes are appended and the total so far is returned.
// The address of the latest call stays, so each piece has to be passed with the start address of
// the whole patch. Nothing changes in the image until WriteAll runs ApplyProgramPatch.
int TFPIC::SetProgramPatch(int32_t address, const Bytes& bytes) {
    ProgramPatch.Address = address;
    ProgramPatch.Data += bytes;
    return static_cast<int>(ProgramPatch.Data.size());
}

// Collects pieces as SetProgramPatch does. WriteAll applies them through ApplyDataPatch after the
// blocks are regrouped, with the address taken as a position in DataImage.
int TFPIC::SetDataPatch(int32_t address, const Bytes& bytes) {
    DataPatch.Address = address;
    DataPatch.Data += bytes;
    return static_cast<int>(DataPatch.Data.size());
}

// --- TFPIC: loops ---

bool TFPIC::LoadHexFile(const std::string& fileName, std::string& information, std::string& message) {
    // A failure up to ClearImage leaves the images of the previous load in place. After it, a
    // failure leaves a partly filled image, so the caller must not program the chip when the
    // result is false.
    if (!CheckHexFile(fileName, message)) return false;
    THEXLoader loader;
    if (!loader.Open(fileName)) {
        message = "Could not open file: " + fileName;
        return false;
    }
    ClearImage();
    try {
        memdata block;
        // Record kind 1 marks the end of a HEX file; what follows it is not read.
        while (loader.NextBlock(block) && block.Kind != 1) {
            if (block.Data.empty()) continue;
            if (std::string wrong = CheckFileBlock(block); !wrong.empty()) {
                message = FilePlace(fileName, loader.Line()) + wrong;
                return false;
            }
            StoreBlock(block, nullptr);
        }
    } catch (const std::exception&) {
        // Whatever the parser or StoreBlock throws while blocks are coming in ends up as this one
        // text.
        message = "Bad file format or checksum";
        return false;
    }
    Label = baseName(fileName);
    TakeLoaderFacts(loader);
    // This comes after the last block, because the PIC classes' StoreBlock only sets configuration
    // blocks aside. It lies outside the try block on purpose of control flow: the PIC classes read
    // the connected part here, and a link error passes to the caller as an exception instead of
    // being reported as a bad file.
    MergeFileConfig();
    THEXLoader::GetTrailingComment(fileName, information);
    return true;
}

void TFPIC::WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                     int writeLow, bool verifyCancelAllowed) {
    BeginProgramming();
    if (PartName() != "MCP250XX") EraseBeforeWrite();
    // Regrouping needs byte addresses and so precedes translation. The patches follow both, since
    // they are placed against device addresses, and the totals are counted last so that bytes
    // added by a patch show in the progress.
    PrepareBlocks(WriteBlockSize());
    TranslateAddresses();
    ApplyProgramPatch();
    ApplyDataPatch();
    const size_t total = ProgramByteCount() + DataByteCount();
    size_t done = 0;
    // A cancel ends programming on the part before the exception leaves. When cancelling is not
    // allowed, the host's answer is ignored and the write goes on.
    auto report = [&] {
        if (!progress.Report(percentOf(writeLow, writeHigh, done, total), cancelAllowed, "Write Data: " + Label) &&
            cancelAllowed) {
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceled);
        }
    };
    if (!DataImage.empty()) {
        BeginDataWrite(DataImage.front().Address);
        for (const StoredMem& block : DataImage) {
            WriteDataBlock(block);
            done += block.Data.size();
            report();
        }
        EndDataWrite();
    }
    // The write sequence is left open after this loop: EndProgramWrite comes from WriteConfig,
    // once the configuration has gone out on the same path.
    if (!ProgramImage.empty()) {
        report();
        BeginProgramWrite(ProgramImage.front().Address);
        for (const StoredMem& block : ProgramImage) {
            WriteProgramBlock(block);
            done += block.Data.size();
            report();
        }
    }
    // False here means a cancel only. Differing bytes go to the verification results and do not
    // throw, so a caller has to look there to learn whether the part matches.
    if (VerifyAfterWrite() && !VerifyImage(progress, verifyCancelAllowed, false, false, verifyHigh, verifyLow))
        throw EICDMemoryVerifyFailed(kCanceled);
}

// The bytes that came back stay in read, so the caller can tell an answer of the wrong length from
// a real difference and list the differing bytes.
bool TFPIC::VerifyProgramBlock(const StoredMem& block, StoredMem& read) {
    ReadProgramBlock(block.Address, static_cast<int>(block.Data.size()), read);
    return read.Data == block.Data;
}

bool TFPIC::VerifyDataBlock(const StoredMem& block, StoredMem& read) {
    ReadDataBlock(block.Address, static_cast<int>(block.Data.size()), read);
    return read.Data == block.Data;
}

// Reads the images back block by block and collects differences instead of stopping at the first
// one. Callers that have just written pass beginReads as false, which leaves out the begin calls
// for reading.
bool TFPIC::VerifyImage(const Progress& progress, bool cancelAllowed, bool beginReads, bool verifyConfig, int high,
                        int low) {
    // The blocks of a file or a blank image are in HEX addresses and as long as a file record or
    // section: regroup and translate them (once per load) so that every read asks for device
    // addresses and at most one packet.
    if (!BlocksPrepared && (!ProgramImage.empty() || !DataImage.empty())) PrepareBlocks(WriteBlockSize());
    TranslateAddresses();
    if (beginReads && !ProgramImage.empty()) BeginProgramRead(ProgramImage.front().Address);
    const std::string text = "Verify Data: " + Label;
    if (!progress.Report(low, cancelAllowed, text) && cancelAllowed) return false;
    const size_t total = ProgramByteCount() + DataByteCount();
    size_t done = 0;
    auto check = [&](const StoredMem& block, const StoredMem& read, bool same, int kind) {
        if (same) return;
        // The length is tested before RecordMismatches, because that method indexes both buffers
        // by the expected length.
        if (read.Data.size() != block.Data.size())
            throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
        // The kind names the memory for the collector: 1 for program memory, 0 for data EEPROM
        // and, from VerifyConfig, 2 for configuration.
        RecordMismatches(block, read, kind);
    };
    for (const StoredMem& block : ProgramImage) {
        StoredMem read;
        check(block, read, VerifyProgramBlock(block, read), 1);
        done += block.Data.size();
        if (!progress.Report(percentOf(low, high, done, total), cancelAllowed, text) && cancelAllowed) return false;
    }
    if (beginReads && !DataImage.empty()) BeginDataRead(DataImage.front().Address);
    for (const StoredMem& block : DataImage) {
        StoredMem read;
        check(block, read, VerifyDataBlock(block, read), 0);
        done += block.Data.size();
        if (!progress.Report(percentOf(low, high, done, total), cancelAllowed, text) && cancelAllowed) return false;
    }
    if (verifyConfig) VerifyConfig();
    return true;
}

// To be called after WriteAll. The configuration goes through the program memory commands and is
// read back at once. EndProgramWrite runs even when there is no configuration to write, so that a
// sequence opened by WriteAll is still closed.
void TFPIC::WriteConfig() {
    if (!ConfigAddressTranslated) {
        // An image set at its HEX address after the blocks were prepared (the calibration
        // configuration) goes to the part's configuration word, not to that address.
        ConfigImage.Address = HexToDeviceAddress(ConfigImage.Address);
        ConfigAddressTranslated = true;
    }
    if (!ConfigImage.Data.empty()) {
        BeginConfigWrite();
        WriteProgramBlock(ConfigImage);
        VerifyConfig();
    }
    EndProgramWrite();
}

void TFPIC::VerifyConfig() {
    if (ConfigImage.Data.empty()) return;
    StoredMem read;
    // On the MCP250XX only the three low bits are compared: 0x3FFD and 0x0005 agree, as both leave
    // 5 under mask 7. Other parts must match in full.
    const bool same =
        PartName() == "MCP250XX" ? VerifyConfigBlock(ConfigImage, read, 7) : VerifyProgramBlock(ConfigImage, read);
    if (same) return;
    if (read.Data.size() != ConfigImage.Data.size())
        throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
    // For kind 2 the PIC16 and PIC18 classes list each configuration byte, matching or not, so one
    // difference brings the whole configuration into the results.
    RecordMismatches(ConfigImage, read, 2);
}

int TFPIC::ReadProgramBytes(int32_t address, int count, Bytes& out) {
    // The result is sized and zero-filled in advance. A short answer from the unit then leaves
    // zeros in place, and callers can index count bytes without a further test. A count of zero or
    // less gives an empty result and sends no command.
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    if (count <= 0) return 0;
    BeginProgramRead(address);
    for (int done = 0; done < count;) {
        const int chunk = std::min(16, count - done);
        StoredMem block;
        // The start is a device address while done counts bytes, so the offset is converted before
        // it is added. Where a device address counts words, 16 bytes further on is 8 addresses
        // further on.
        ReadProgramBlock(address + HexToDeviceAddress(done), chunk, block);
        out.replace(static_cast<size_t>(done), std::min<size_t>(block.Data.size(), static_cast<size_t>(chunk)),
                    block.Data.substr(0, static_cast<size_t>(chunk)));
        done += chunk;
    }
    EndProgramRead();
    return 0;
}

int TFPIC::ReadDataBytes(int32_t address, int count, Bytes& out) {
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    if (count <= 0) return 0;
    BeginProgramRead(address);
    for (int done = 0; done < count;) {
        const int chunk = std::min(16, count - done);
        StoredMem block;
        // EEPROM addresses count bytes, so the offset is added without conversion.
        ReadDataBlock(address + done, chunk, block);
        out.replace(static_cast<size_t>(done), std::min<size_t>(block.Data.size(), static_cast<size_t>(chunk)),
                    block.Data.substr(0, static_cast<size_t>(chunk)));
        done += chunk;
    }
    EndProgramRead();
    // Unlike ReadProgramBytes, this read also ends programming when it is done.
    EndProgramming();
    return 0;
}

// Writes bytes at a device address by making them the whole program image, so a loaded image is
// lost. BlocksPrepared is set to keep the address from being translated. The loop runs over
// ProgramImage and not over bytes, so that whatever PreparePartialWrite makes of the image is what
// gets written. On success, ending the programming is left to the caller.
int TFPIC::WriteProgramBytes(const Progress& progress, const std::string& text, const Bytes& bytes, int32_t address) {
    BlocksPrepared = true;
    ProgramImage = {{address, bytes}};
    BeginPartialWrite();
    PreparePartialWrite();
    BeginPartialProgramWrite(address);
    size_t done = 0;
    for (const StoredMem& block : ProgramImage) {
        // The lower bound of 1 avoids a division by zero for empty input. With 16 of 64 bytes done
        // the host sees 25 percent; it may cancel at each block.
        if (!progress.Report(static_cast<int>(done * 100 / std::max<size_t>(bytes.size(), 1)), true, text)) {
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceled);
        }
        WriteProgramBlock(block);
        done += block.Data.size();
    }
    return static_cast<int>(bytes.size());
}

// Takes over DataImage the way WriteProgramBytes takes over ProgramImage, so a loaded EEPROM image
// is replaced. The return value is the number of bytes passed in.
int TFPIC::WriteDataBytes(const Progress& progress, const std::string& text, const Bytes& bytes, int32_t address) {
    BlocksPrepared = true;
    DataImage = {{address, bytes}};
    BeginPartialWrite();
    PreparePartialWrite();
    size_t done = 0;
    for (const StoredMem& block : DataImage) {
        if (!progress.Report(static_cast<int>(done * 100 / std::max<size_t>(bytes.size(), 1)), true, text)) {
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceled);
        }
        WriteDataBlock(block);
        done += block.Data.size();
    }
    return static_cast<int>(bytes.size());
}

void TFPIC::ReadAll(const Progress& progress, bool cancelAllowed, bool includeData) {
    ClearImage();
    const bool mcp = PartName() == "MCP250XX";
    // The record counts words, while n is in bytes: 8192 words give 16384. For PIC18 parts the
    // doubling is done on the next line. Without a part record n stays 0 and the program loop does
    // not run.
    int64_t n = HasPartRecord() ? DeviceToHexAddress(static_cast<int32_t>(record_.maxCodeSize())) : 0;
    if (record_.isPic18()) n *= 2;
    // The record gives the EEPROM size in units of 16 bytes, so a value of 16 means 256 bytes.
    const int64_t eeprom = includeData ? 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom)) : 0;
    // The ID locations go with the rest of a part read back into a file, so that programming the file
    // again gives the part its IDs too.
    std::optional<FileSpace> ids;
    if (includeData)
        for (const FileSpace& space : FileSpaces())
            if (std::string(space.name) == "ID locations") ids = space;
    const int64_t total = n + eeprom + (ids ? ids->end - ids->first : 0);
    // Program memory is read a whole packet at a time (one frame of the unit's largest size carries the
    // most data per acknowledge) and kept in blocks of 16 bytes, the records of the file.
    const int packet = n > 0 ? std::max(16, WriteBlockSize()) : 16;
    int64_t done = 0;
    const std::string text = "Read Data: " + Label;
    auto report = [&] {
        if (!progress.Report(percentOf(0, 100, static_cast<size_t>(done), static_cast<size_t>(total)), cancelAllowed,
                             text) &&
            cancelAllowed) {
            EndProgramming();
            throw EICDMemoryReadFailed(kCanceled);
        }
    };
    // On the MCP250XX reading starts at 32 and the blocks are stored from 0, the reverse of the 32
    // that AdjustHexAddress adds.
    int32_t e = mcp ? 32 : 0;
    BeginProgramRead(e);
    for (int64_t remaining = n; remaining > 0;) {
        report();
        const int chunk = static_cast<int>(std::min<int64_t>(packet, remaining));
        StoredMem block;
        ReadProgramBlock(HexToDeviceAddress(e), chunk, block);
        // A packet need not be a multiple of 16: a chunk of 60 bytes is stored as 16, 16, 16 and
        // 12, and the next chunk begins at 60.
        for (size_t at = 0; at < block.Data.size(); at += 16)
            StoreBlock(memdata{(mcp ? e - 32 : e) + static_cast<int32_t>(at), block.Data.substr(at, 16), 0}, nullptr);
        // The position moves on by the count asked for, not by the count returned, so a short
        // answer leaves a gap and does not shift the bytes that follow.
        e += chunk;
        done += chunk;
        remaining -= chunk;
    }
    // The ID locations and the configuration are read with the program memory commands, so both
    // come before EndProgramRead.
    if (ids) {
        StoredMem block;
        ReadProgramBlock(HexToDeviceAddress(static_cast<int32_t>(ids->first)), static_cast<int>(ids->end - ids->first),
                         block);
        StoreBlock(memdata{static_cast<int32_t>(ids->first), block.Data, 0}, nullptr);
        done += ids->end - ids->first;
    }
    ReadConfigBits();
    EndProgramRead();
    if (eeprom > 0) {
        BeginDataRead(0);
        for (int32_t offset = 0; offset < eeprom;) {
            report();
            const int chunk = static_cast<int>(std::min<int64_t>(8, eeprom - offset));
            StoredMem block;
            ReadDataBlock(offset, chunk, block);
            // Stored directly, because the offset is already an EEPROM address; StoreBlock would
            // take it for a HEX address and sort it into program memory.
            DataImage.push_back({offset, block.Data});
            offset += chunk;
            done += chunk;
        }
        EndDataRead();
    }
    EndProgramming();
}

// Expects the program blocks still in HEX addresses, as ReadAll leaves them, since they go out
// unchanged. EEPROM blocks and the configuration are held in device addresses and are converted
// here. Label becomes the file name as given, path included.
bool TFPIC::SaveHexFile(const std::string& fileName) {
    Label = fileName;
    THEXWriter writer;
    for (const StoredMem& block : ProgramImage) writer.Add(memdata{block.Address, block.Data, 0});
    for (const StoredMem& block : DataImage) {
        StoredMem hex;
        ToHexBlock(block, hex);
        writer.Add(memdata{hex.Address, hex.Data, 0});
    }
    if (!ConfigImage.Data.empty()) writer.Add(memdata{DeviceToHexAddress(ConfigImage.Address), ConfigImage.Data, 0});
    return writer.Save(fileName, ";" + PartName(), PartName().starts_with("PIC18"));
}

Bytes TFPIC::PartConfig() {
    // ReadConfigBits delivers into ConfigImage and may set the address flag, so both are put aside
    // and restored around the read.
    const StoredMem image = ConfigImage;
    const bool translated = ConfigAddressTranslated;
    ReadConfigBits();
    const Bytes part = ConfigImage.Data;
    ConfigImage = image;
    ConfigAddressTranslated = translated;
    return part;
}

// To be called before an erase, with RestoreCalibrationWord after it. The value 0 stands for
// nothing saved, which is also the outcome for parts whose record gives no calibration location.
void TFPIC::SaveCalibrationWord() {
    CalibrationWord = 0;
    if (!HasPartRecord() || record_.get(device_field::osccal_location) == 0) return;
    Bytes b;
    // The word sits in the last program address: with 1024 words that is 0x3FF. Its low byte comes
    // first, so the bytes 80 34 give 0x3480.
    ReadProgramBytes(static_cast<int32_t>(record_.maxCodeSize()) - 1, 2, b);
    CalibrationWord = static_cast<uint16_t>(at(b, 0) | at(b, 1) << 8);
}

void TFPIC::RestoreCalibrationWord() {
    if (CalibrationWord == 0 || !HasPartRecord() || record_.get(device_field::osccal_location) == 0) return;
    const int32_t last = static_cast<int32_t>(record_.maxCodeSize()) - 1;
    Bytes b;
    ReadProgramBytes(last, 2, b);
    // Writes only over an erased word, which reads 0x3FFF with its 14 bits set. A word that
    // survived the erase, or that the file supplied, is left as it is.
    if ((at(b, 0) | at(b, 1) << 8) != 0x3FFF) return;
    Bytes word{static_cast<char>(CalibrationWord & 0xFF), static_cast<char>(CalibrationWord >> 8)};
    // This replaces ProgramImage, so the restore has to wait until the loaded image is no longer
    // needed for writing or verifying.
    WriteProgramBytes(Progress{}, "", word, last);
}

// --- TDebugCapable ---

// The debugging operations are in DebugCapable.cpp.

// --- the factory's choice of class ---

// clang-format off
std::shared_ptr<TFPIC> MakeChipForRecord(const DEVICE_RECORD& record) {
    // The two groups hold the same algorithm numbers that RomAccessIndex knows in each class, so a
    // new number has to be added in both places. An unknown one gives null, which the caller must
    // test for.
    switch (record.get(device_field::programming_algorithm)) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        return std::make_shared<TFPIC16>(record);
    case 3: case 4: case 5: case 14: case 15:
        return std::make_shared<TFPIC18>(record);
    default:
        return nullptr;
    }
}
// clang-format on

// --- TFZULICD ---

bool TFZULICD::StoreBlock(const memdata& block, IFileLoader*) {
    // Only program memory is kept. A block at the configuration address, or in the range where
    // files put EEPROM data, is passed over and still answered with true, since leaving it out is
    // no error.
    if (Pic18Image) {
        if (block.Address == 0x300000) return true;
        if (block.Address < 0xF00000) addProgramBlock(block);
    } else {
        if (block.Address == 0x400E) return true;
        if (block.Address < 0x4200) addProgramBlock(block);
    }
    return true;
}

// Sends the image through the unit's firmware reload commands in blocks of 64 bytes, with no
// erase, patch, configuration or verify step. An empty image returns before a reload is started.
void TFZULICD::WriteAll(const Progress& progress, bool cancelAllowed, int, int, int writeHigh, int writeLow, bool) {
    PrepareBlocks(64);
    TranslateAddresses();
    if (ProgramImage.empty()) return;
    const size_t total = ProgramByteCount();
    size_t done = 0;
    auto report = [&] {
        if (!progress.Report(percentOf(writeLow, writeHigh, done, total), cancelAllowed, "Update Firmware") &&
            cancelAllowed)
            throw EICDMemoryWriteFailed(kCanceled);
    };
    // This first report comes before StartFirmwareReload, so a cancel here stops before any reload
    // command goes out.
    report();
    Session& s = session();
    s.zul.StartFirmwareReload(1000);
    for (const StoredMem& block : ProgramImage) {
        s.zul.WriteIcdRom(memdata{block.Address, block.Data, 0});
        done += block.Data.size();
        report();
    }
    s.zul.FinishFirmwareReload();
}

// --- TFPIC16 ---

int TFPIC16::RomAccessIndex() const {
    // ProgramMode chooses between two indexes for algorithms 1, 2, 8 and 11; the others have one.
    // Algorithm 8, for example, gives 6 for a nonzero mode and 5 for mode 0. An unknown algorithm
    // gives -1, and EnterProgramMode then selects nothing.
    const bool p = ProgramMode != 0;
    switch (record_.get(device_field::programming_algorithm)) {
    case 1:
        return p ? 1 : 0;
    case 2:
        return p ? 3 : 2;
    case 6:
        return 4;
    case 7:
        return 10;
    case 8:
        return p ? 6 : 5;
    case 9:
        return 11;
    case 10:
        return 15;
    case 11:
        return p ? 17 : 16;
    case 12:
        return 18;
    case 13:
        return 19;
    default:
        return -1;
    }
}

void TFPIC16::EnterProgramMode() {
    // The target is powered first, and also when no part record is loaded; the access can be
    // chosen only with a record.
    session().PowerTarget(true);
    if (!HasPartRecord()) return;
    const int index = RomAccessIndex();
    if (index >= 0) session().zul.SetTargetRomAccess(index);
}

// The debug bit is bit 3 of the high byte and means enabled when clear: 0x37FF is enabled, 0x3FFF
// is not. An image shorter than one word counts as not enabled.
bool TFPIC16::IsDebugEnabled() { return ConfigImage.Data.size() > 1 && (at(ConfigImage.Data, 1) & 0x08) == 0; }

namespace {
// Tells whether the record has a fuse on bit 0x0800. DisableDebug and IgnoreDebugBit ask this
// first, so that they leave the bit alone on parts without such a fuse.
bool HasDebugKeyword(const DEVICE_RECORD& record) {
    for (int i = 1; i <= 50; ++i)
        if (record.keywordSlot(i).mask == 0x0800) return true;
    return false;
}
}  // namespace

void TFPIC16::DisableDebug() {
    if (ConfigImage.Data.size() < 2 || !HasDebugKeyword(record_)) return;
    ConfigImage.Data[1] = static_cast<char>(at(ConfigImage.Data, 1) | 0x08);
}

// Takes the debug bit from the part and the other bits from the image: high byte 0x3F in the image
// and 0x37 in the part give 0x37. It changes the image itself, so it belongs before a verification
// and not before a write.
void TFPIC16::IgnoreDebugBit() {
    if (ConfigImage.Data.size() < 2 || !HasDebugKeyword(record_)) return;
    const Bytes part = PartConfig();
    if (part.size() < 2) return;
    ConfigImage.Data[1] = static_cast<char>((at(ConfigImage.Data, 1) & ~0x08) | (at(part, 1) & 0x08));
}

void TFPIC16::BeginConfigWrite() {
    // Algorithm 2 writes its configuration with access 2, the index RomAccessIndex gives for
    // ProgramMode 0, whatever mode the program memory was written in.
    if (record_.get(device_field::programming_algorithm) == 2) session().zul.SetTargetRomAccess(2);
}

void TFPIC16::EraseBeforeWrite() {
    memdata m;
    session().zul.ReadTargetRom(0x2007, 2, m);
    // An answer of fewer than two bytes counts as 0x3FFF, which by itself does not call for an
    // erase.
    const unsigned word = m.Data.size() >= 2 ? at(m.Data, 0) | at(m.Data, 1) << 8 : 0x3FFF;
    // The erase runs in EraseMode 0, or in any mode when both bits of 0x3000 are clear in the
    // part's present word. In EraseMode 1 with those bits set, nothing is erased here;
    // BeginProgramWrite and BeginDataWrite then erase just the memory they are about to fill.
    if (HasPartRecord() && ((word & 0x3000) == 0 || EraseMode == 0)) {
        auto& zul = session().zul;
        zul.EraseTarget(2);
        zul.EraseTarget(0);
        zul.EraseTarget(1);
    }
}

bool TFPIC16::StoreBlock(const memdata& block, IFileLoader*) {
    if (block.Kind != 0) return false;
    // HEX addresses are twice the word address, so 0x400E is word 0x2007. Configuration blocks are
    // only set aside here; MergeFileConfig places them once the whole file is in.
    if (block.Address >= 0x400E && block.Address < 0x400E + 2 * ConfigWordCount(record_)) {
        ConfigBlocks.push_back({block.Address, block.Data});
    } else if (block.Address > 0x41FF) {
        Bytes low;
        // A file spends a whole word on each EEPROM byte and the low byte carries the value: 12 00
        // 34 00 becomes 12 34. The address is halved and cut to the offset, so 0x4210 becomes 8.
        for (size_t i = 0; i < block.Data.size(); i += 2) low += block.Data[i];
        DataImage.push_back({(block.Address / 2) & 0xFF, low});
    } else {
        addProgramBlock(block);
    }
    return true;
}

void TFPIC16::BeginProgramWrite(int32_t) {
    // In EraseMode 1 a memory is erased only when the image has something for it, so a file
    // without program blocks leaves program memory as it was.
    if (EraseMode == 1 && !ProgramImage.empty()) session().zul.EraseTarget(0);
}

void TFPIC16::BeginDataWrite(int32_t) {
    if (EraseMode == 1 && !DataImage.empty()) session().zul.EraseTarget(1);
}

void TFPIC16::WriteProgramBlock(const StoredMem& block) {
    session().zul.WriteTargetRom(memdata{block.Address, block.Data, 0}, 5000);
}

void TFPIC16::WriteDataBlock(const StoredMem& block) {
    session().zul.WriteTargetEeprom(memdata{block.Address, block.Data, 0});
}

void TFPIC16::ReadProgramBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    // The count is passed on in one byte, so a request must not exceed 255 bytes. The same holds
    // for the other block reads of the PIC classes.
    session().zul.ReadTargetRom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC16::ReadDataBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    session().zul.ReadTargetEeprom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC16::EndProgramming() {
    try {
        session().zul.ProgVoltageOff();
    } catch (const EICDException&) {
        // cleanup after another error must not replace that error
    }
}

void TFPIC16::MergeFileConfig() {
    // Starting from the part's present configuration lets a file that gives only some of the bytes
    // keep the rest.
    ReadConfigBits();
    // The read leaves device address 0x2007. It is set back to a HEX address so that the offsets
    // of the file's blocks below come out in bytes, and the flag is cleared so that a later write
    // or verify translates it again.
    ConfigImage.Address = DeviceToHexAddress(0x2007);
    ConfigAddressTranslated = false;
    TImage blocks;
    // The swap empties ConfigBlocks, so a second merge cannot apply the same blocks again.
    blocks.swap(ConfigBlocks);
    for (const StoredMem& block : blocks) {
        const int32_t offset = block.Address - ConfigImage.Address;
        // A block must start inside the configuration that was read. An empty read therefore makes
        // any configuration block in the file an error, while bytes running past the end are
        // dropped below.
        if (offset < 0 || offset >= static_cast<int32_t>(ConfigImage.Data.size()))
            throw EICDZULInvalidCheckSum("Bad HEX file config bits");
        for (size_t i = 0; i < block.Data.size() && offset + i < ConfigImage.Data.size(); ++i)
            ConfigImage.Data[offset + i] = block.Data[i];
    }
}

std::vector<FileSpace> TFPIC16::FileSpaces() const {
    if (!HasPartRecord() || PartName() == "MCP250XX") return {};
    std::vector<FileSpace> spaces{{"program memory", 0, 2 * static_cast<int64_t>(record_.maxCodeSize())}};
    // The record holds a word address. An ID address of 0x2000 gives the HEX range 0x4000 to
    // 0x4007, which is four words.
    if (const int64_t id = record_.get(device_field::ID_ADDR); id != 0)
        spaces.push_back({"ID locations", 2 * id, 2 * id + 8});
    spaces.push_back({"configuration", 0x400E, 0x400E + 2 * ConfigWordCount(record_)});
    // Each EEPROM byte takes two bytes of the file. A record value of 8 means 128 bytes and so the
    // range 0x4200 to 0x42FF.
    if (const int64_t eeprom = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom)); eeprom > 0)
        spaces.push_back({"data EEPROM", 0x4200, 0x4200 + 2 * eeprom});
    return spaces;
}

void TFPIC16::AdjustHexAddress(int32_t& address) {
    // The configuration address is fixed and stays; other MCP250XX addresses move up by 32.
    if (PartName() == "MCP250XX" && address != 0x400E) address += 32;
}

void TFPIC16::KeepFactoryConfigBits() {
    if (!isOneOf(PartName(), {"PIC12F675", "PIC12F629", "PIC16F630", "PIC16F676"}) || ConfigImage.Data.size() < 2)
        return;
    Bytes b;
    ReadProgramBytes(0x2007, 2, b);
    const unsigned part = at(b, 0) | at(b, 1) << 8;
    const unsigned image = at(ConfigImage.Data, 0) | at(ConfigImage.Data, 1) << 8;
    // Bits 12 and 13 survive only where the part has them set, and the lower 12 bits come from the
    // image. Part 0x1FFF and image 0x31C4 give 0x11C4. As this is an AND, a bit clear in the image
    // stays clear.
    const unsigned kept = image & ((part & 0x3000) | 0x0FFF);
    ConfigImage.Data[0] = static_cast<char>(kept & 0xFF);
    ConfigImage.Data[1] = static_cast<char>(kept >> 8);
}

void TFPIC16::MaskConfigWord() {
    uint16_t mask;
    // The mask has no value until FuseReservedMask returns true, so that test must stay in this
    // condition, ahead of the mask's use.
    if (ConfigImage.Data.size() < 2 || !FuseReservedMask(record_, session().devices, mask)) return;
    const unsigned word = (at(ConfigImage.Data, 0) | at(ConfigImage.Data, 1) << 8) & mask;
    ConfigImage.Data[0] = static_cast<char>(word & 0xFF);
    ConfigImage.Data[1] = static_cast<char>(word >> 8);
}

void TFPIC16::ReadConfigBits() {
    StoredMem block;
    ReadProgramBlock(0x2007, 2 * ConfigWordCount(record_), block);
    ConfigImage = block;
    // The image now holds device address 0x2007; without the flag TranslateAddresses would convert
    // it a second time.
    ConfigAddressTranslated = true;
}

void TFPIC16::RecordMismatches(const StoredMem& expected, const StoredMem& read, int kind) {
    TVerificationResults& results = session().verification;
    results.SetDevice(record_);
    if (kind == 1) {
        // Program memory is compared as words, low byte first, and the address rises by one per
        // two bytes: a difference in bytes 4 and 5 of a block at 0x100 is recorded at 0x102.
        for (size_t i = 0; i + 1 < expected.Data.size(); i += 2) {
            const unsigned e = at(expected.Data, i) | at(expected.Data, i + 1) << 8;
            const unsigned r = at(read.Data, i) | at(read.Data, i + 1) << 8;
            if (e != r)
                results.Add(expected.Address + static_cast<int32_t>(i / 2), static_cast<int32_t>(e), 2,
                            static_cast<int32_t>(r));
        }
    } else if (kind == 0) {
        for (size_t i = 0; i < expected.Data.size(); ++i)
            if (expected.Data[i] != read.Data[i])
                results.Add(expected.Address + static_cast<int32_t>(i), at(expected.Data, i), 0, at(read.Data, i));
    } else {
        for (size_t i = 0; i < expected.Data.size(); ++i)
            results.Add(expected.Address + static_cast<int32_t>(i), at(expected.Data, i), 3, at(read.Data, i));
    }
}

namespace {
// Blocks of 16 bytes (the last shorter) of a fill pattern through StoreBlock.
void storeFill(TFPIC& chip, int32_t from, int64_t bytes, const Bytes& pattern) {
    // The pattern restarts in each block, so its length has to divide 16 to stay in step across
    // blocks. It must not be empty, or the inner loop would not end.
    for (int64_t offset = 0; offset < bytes; offset += 16) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(16, bytes - offset));
        Bytes data;
        while (data.size() < n) data += pattern;
        data.resize(n);
        chip.StoreBlock(memdata{from + static_cast<int32_t>(offset), data, 0}, nullptr);
    }
}
}  // namespace

void TFPIC16::LoadBlankProgramImage() {
    ClearImage();
    // An erased word is 0x3FFF, stored low byte first as FF 3F.
    storeFill(*this, 0, DeviceToHexAddress(static_cast<int32_t>(record_.maxCodeSize())), Bytes("\xFF\x3F", 2));
    // With no configuration bytes, WriteConfig writes none and VerifyConfig returns at once, so a
    // blank image leaves the fuses alone.
    ConfigImage = {};
    Label = "Blank Program";
}

void TFPIC16::LoadBlankDataImage() {
    ClearImage();
    const int64_t bytes = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom));
    for (int64_t offset = 0; offset < bytes; offset += 16)
        DataImage.push_back(
            {static_cast<int32_t>(offset), Bytes(static_cast<size_t>(std::min<int64_t>(16, bytes - offset)), '\xFF')});
    ConfigImage = {};
    Label = "Blank EEPROM";
}

void TFPIC16::LoadBlankImage() {
    // Both blank loaders clear the images first, so the EEPROM blocks are copied aside and put
    // back after the second call. Label is set last because each loader sets its own.
    LoadBlankDataImage();
    TImage data = DataImage;
    LoadBlankProgramImage();
    DataImage = data;
    Label = "Blank";
}

uint16_t TFPIC16::CalcChecksum() {
    // Program words are added low byte first and the sum is cut to 16 bits at the end: eight words
    // of 0x3FFF make 0x1FFF8 and count as 0xFFF8.
    unsigned sum = 0;
    for (const StoredMem& block : ProgramImage)
        for (size_t i = 0; i + 1 < block.Data.size(); i += 2)
            sum += at(block.Data, i) | (at(block.Data, i + 1) & 0xFF) << 8;
    for (char c : ConfigImage.Data) sum += static_cast<uint8_t>(c) & 3;
    return static_cast<uint16_t>(sum);
}

void TFPIC16::ToHexBlock(const StoredMem& block, StoredMem& out) {
    // The reverse of what StoreBlock does to EEPROM data: offset 8 becomes 0x4210, and each byte
    // is followed by a zero byte. The OR works as an addition only for offsets up to 0xFF.
    out.Address = 2 * block.Address | 0x4200;
    out.Data.clear();
    for (char c : block.Data) {
        out.Data += c;
        out.Data += '\0';
    }
}

bool TFPIC16::VerifyConfigBlock(const StoredMem& block, StoredMem& read, uint16_t mask) {
    ReadProgramBlock(block.Address, static_cast<int>(block.Data.size()), read);
    // An answer or image shorter than one word is no match, which leaves it to VerifyConfig to
    // report. Only the first word is compared.
    if (read.Data.size() < 2 || block.Data.size() < 2) return false;
    const unsigned e = at(block.Data, 0) | at(block.Data, 1) << 8;
    const unsigned r = at(read.Data, 0) | at(read.Data, 1) << 8;
    return (e & mask) == (r & mask);
}

// --- TFPIC18 ---

int TFPIC18::RomAccessIndex() const {
    // Modes above 1 select no access at all, unlike PIC16, where any nonzero mode counts as 1.
    if (ProgramMode > 1) return -1;
    const bool p = ProgramMode == 1;
    switch (record_.get(device_field::programming_algorithm)) {
    case 3:
        return p ? 12 : 7;
    case 4:
        return p ? 13 : 8;
    case 5:
        return p ? 14 : 9;
    case 14:
        return p ? 21 : 20;
    case 15:
        return p ? 23 : 22;
    default:
        return -1;
    }
}

void TFPIC18::EnterProgramMode() {
    session().PowerTarget(true);
    if (!HasPartRecord()) return;
    const int index = RomAccessIndex();
    if (index >= 0) session().zul.SetTargetRomAccess(index);
}

bool TFPIC18::IsDebugEnabled() {
    // The debug bit is the top bit of configuration byte 6 and means enabled when clear: 0x05 is
    // enabled, 0x85 is not. An image that lacks some of the configuration words counts as not
    // enabled.
    return static_cast<int>(ConfigImage.Data.size()) >= 2 * ConfigWordCount(record_) && ConfigImage.Data.size() > 6 &&
           (at(ConfigImage.Data, 6) & 0x80) == 0;
}

void TFPIC18::DisableDebug() {
    if (ConfigImage.Data.size() > 6) ConfigImage.Data[6] = static_cast<char>(at(ConfigImage.Data, 6) | 0x80);
}

void TFPIC18::IgnoreDebugBit() {
    if (ConfigImage.Data.size() <= 6) return;
    const Bytes part = PartConfig();
    if (part.size() <= 6) return;
    // Same exchange as for PIC16: image 0x85 and part 0x05 give 0x05, so the debug bit cannot show
    // up as a difference.
    ConfigImage.Data[6] = static_cast<char>((at(ConfigImage.Data, 6) & ~0x80) | (at(part, 6) & 0x80));
}

// The two low bits of configuration byte 4 tell the processor mode the file wants. Mode 1 only
// warns, mode 2 also drops the program image, and other values pass silently. A callback result of
// 1 cancels by exception, before the image is changed.
void TFPIC18::processorModeWarning() {
    if (ConfigImage.Data.size() <= 4) return;
    const unsigned mode = at(ConfigImage.Data, 4) & 3;
    std::string text;
    if (mode == 1)
        text = "The file being downloaded is for Microprocessor Boot Block mode. Any code beyond the boot block will "
               "cause verification errors.";
    else if (mode == 2)
        text =
            "The file being downloaded is for Microprocessor mode. Only the data EEPROM and the fuses will be written.";
    else
        return;
    Session& s = session();
    if (s.WarningCallback) {
        TDbgShortString t{}, caption{};
        WriteShortString(t, text, 255);
        WriteShortString(caption, "ICD Warning", 255);
        if (s.WarningCallback(t, caption) == 1) throw EICDException(kCanceled);
    }
    // Done even when the host gave no callback. EraseBeforeWrite runs before WriteAll regroups and
    // counts the blocks, so the emptied image is simply skipped there.
    if (mode == 2) ClearProgramImage();
}

void TFPIC18::EraseBeforeWrite() {
    if (!HasPartRecord()) return;
    Session& s = session();
    memdata m;
    s.zul.ReadIcdEeprom(0, 1, m);
    if (record_.get(device_field::programming_algorithm) == 4) {
        processorModeWarning();
        EnterProgramMode();
        // The low two bits of this byte are 3, so the part is in neither of the modes
        // processorModeWarning acts on while it is being erased and written. Program mode is
        // entered before the write and again after it.
        s.zul.WriteTargetRom(memdata{0x300004, Bytes(1, '\x83'), 0}, ProgramMode == 0 ? 8000 : 5000);
    }
    EnterProgramMode();
    s.zul.ReadTargetRom(0x300008, 2, m);
    // Zero only when the whole low byte and the top bit of the word are clear: 0xC00F leaves
    // 0x800F, 0x4000 leaves 0. Zero forces the erase in any EraseMode, and a short answer is taken
    // as nonzero.
    const unsigned protect = m.Data.size() >= 2 ? (at(m.Data, 1) * 256u + at(m.Data, 0)) & 0x80FF : 0x80FF;
    if (EraseMode == 0 || protect == 0) {
        s.zul.EraseTarget(2);
        s.zul.EraseTarget(0);
        s.zul.EraseTarget(1);
    }
}

bool TFPIC18::StoreBlock(const memdata& block, IFileLoader*) {
    if (block.Kind != 0) return false;
    // Configuration blocks wait for MergeFileConfig. Other blocks below 0xF00000, the ID locations
    // at 0x200000 among them, go to program memory, and the rest is EEPROM data kept by offset:
    // 0xF00010 becomes 0x10.
    if (block.Address >= 0x300000 && block.Address < 0x300000 + 2 * ConfigWordCount(record_))
        ConfigBlocks.push_back({block.Address, block.Data});
    else if (block.Address < 0xF00000)
        addProgramBlock(block);
    else
        DataImage.push_back({block.Address - 0xF00000, block.Data});
    return true;
}

void TFPIC18::BeginProgramWrite(int32_t) {
    if (EraseMode == 1 && !ProgramImage.empty()) session().zul.EraseTarget(0);
}

void TFPIC18::BeginDataWrite(int32_t) {
    if (EraseMode == 1 && !DataImage.empty()) session().zul.EraseTarget(1);
}

void TFPIC18::WriteProgramBlock(const StoredMem& block) {
    session().zul.WriteTargetRom(memdata{block.Address, block.Data, 0}, ProgramMode == 1 ? 8000 : 5000);
}

void TFPIC18::WriteDataBlock(const StoredMem& block) {
    session().zul.WriteTargetEeprom(memdata{block.Address, block.Data, 0});
}

void TFPIC18::ReadProgramBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    session().zul.ReadTargetRom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC18::ReadDataBlock(int32_t address, int count, StoredMem& out) {
    memdata m;
    session().zul.ReadTargetEeprom(address, static_cast<uint8_t>(count), m);
    out = {address, m.Data};
}

void TFPIC18::EndProgramming() { session().zul.ProgVoltageOff(); }

std::vector<FileSpace> TFPIC18::FileSpaces() const {
    if (!HasPartRecord()) return {};
    std::vector<FileSpace> spaces{{"program memory", 0, 2 * static_cast<int64_t>(record_.maxCodeSize())},
                                  {"ID locations", 0x200000, 0x200008},
                                  {"configuration", 0x300000, 0x300000 + 2 * ConfigWordCount(record_)}};
    // Here a file byte is an EEPROM byte, without the doubling PIC16 files have: a record value of
    // 16 gives 0xF00000 to 0xF000FF.
    if (const int64_t eeprom = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom)); eeprom > 0)
        spaces.push_back({"data EEPROM", 0xF00000, 0xF00000 + eeprom});
    return spaces;
}

void TFPIC18::MergeFileConfig() {
    // The part's bytes are the base, as on PIC16. The configuration address is 0x300000 both in
    // files and on the link, so it needs no resetting, and a file block at 0x300006 lands at
    // offset 6.
    ReadConfigBits();
    TImage blocks;
    blocks.swap(ConfigBlocks);
    for (const StoredMem& block : blocks) {
        const int32_t offset = block.Address - ConfigImage.Address;
        if (offset < 0 || offset >= static_cast<int32_t>(ConfigImage.Data.size()))
            throw EICDZULInvalidCheckSum("Bad HEX file config bits");
        for (size_t i = 0; i < block.Data.size() && offset + i < ConfigImage.Data.size(); ++i)
            ConfigImage.Data[offset + i] = block.Data[i];
    }
}

void TFPIC18::ReadConfigBits() {
    StoredMem block;
    ReadProgramBlock(0x300000, 2 * ConfigWordCount(record_), block);
    ConfigImage = block;
}

void TFPIC18::RecordMismatches(const StoredMem& expected, const StoredMem& read, int kind) {
    TVerificationResults& results = session().verification;
    results.SetDevice(record_);
    // PIC18 program addresses count bytes, so the comparison runs by bytes and program memory gets
    // result kind 1, where PIC16 records words as kind 2. Configuration becomes 3 and is listed in
    // full.
    const uint8_t resultKind = kind == 1 ? 1 : kind == 0 ? 0 : 3;
    for (size_t i = 0; i < expected.Data.size(); ++i)
        if (kind == 2 || expected.Data[i] != read.Data[i])
            results.Add(expected.Address + static_cast<int32_t>(i), at(expected.Data, i), resultKind, at(read.Data, i));
}

void TFPIC18::LoadBlankProgramImage() {
    ClearImage();
    storeFill(*this, 0, 2 * static_cast<int64_t>(record_.maxCodeSize()), Bytes(1, '\xFF'));
    ConfigImage = {};
    Label = "Blank Program";
}

void TFPIC18::LoadBlankDataImage() {
    ClearImage();
    const int64_t bytes = 16 * static_cast<int64_t>(record_.get(device_field::data_eeprom));
    for (int64_t offset = 0; offset < bytes; offset += 16)
        DataImage.push_back(
            {static_cast<int32_t>(offset), Bytes(static_cast<size_t>(std::min<int64_t>(16, bytes - offset)), '\xFF')});
    ConfigImage = {};
    Label = "Blank EEPROM";
}

void TFPIC18::LoadBlankImage() {
    LoadBlankDataImage();
    TImage data = DataImage;
    LoadBlankProgramImage();
    DataImage = data;
    Label = "Blank";
}

uint16_t TFPIC18::CalcChecksum() {
    unsigned sum = 0;
    for (const StoredMem& block : ProgramImage)
        for (size_t i = 0; i + 1 < block.Data.size(); i += 2) sum += at(block.Data, i) | at(block.Data, i + 1) << 8;
    for (char c : ConfigImage.Data) sum += static_cast<uint8_t>(c) & 3;
    return static_cast<uint16_t>(sum);
}

void TFPIC18::ToHexBlock(const StoredMem& block, StoredMem& out) {
    out.Address = block.Address | 0xF00000;
    out.Data = block.Data;
}

}  // namespace zul::drv

namespace zul::drv {

// --- TFMCTARGET ---

bool TFMCTARGET::StoreBlock(const memdata& block, IFileLoader*) {
    // The word address serves only to sort the block. Program blocks keep their HEX byte address,
    // while data blocks get the EEPROM offset: 0x4220 is word 0x2110 and becomes 0x10. The
    // configuration word is dropped.
    const int32_t word = block.Address / 2;
    if (word == 0x2007) return true;
    if (word >= 0x2100 && word <= 0x21FF)
        DataImage.push_back({word & 0xFF, block.Data});
    else
        addProgramBlock(block);
    return true;
}

void TFMCTARGET::BeginProgramWrite(int32_t address) {
    session().mc.StartTargetWrite(address);
    programOpen_ = true;
}

void TFMCTARGET::WriteProgramBlock(const StoredMem& block) {
    session().mc.WriteTargetProgram(block.Address, block.Data);
}

// Sends the finish command only for a sequence that BeginProgramWrite opened, so WriteAll and a
// later WriteConfig may both call it. The flag is cleared first, so a finish that throws is not
// sent again.
void TFMCTARGET::EndProgramWrite() {
    if (!programOpen_) return;
    programOpen_ = false;
    session().mc.FinishTargetWrite();
}

void TFMCTARGET::BeginDataWrite(int32_t address) { session().mc.StartDataWrite(address); }

void TFMCTARGET::WriteDataBlock(const StoredMem& block) { session().mc.WriteTargetData(block.Address, block.Data); }

void TFMCTARGET::EndDataWrite() { session().mc.FinishDataWrite(); }

// The write sequence the loop started is finished here: nothing after the loop does it on this road.
void TFMCTARGET::WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                          int writeLow, bool verifyCancelAllowed) {
    // An earlier write that ended in an exception can leave the flag set. With an empty program
    // image, EndProgramWrite would then finish a sequence this run never opened.
    programOpen_ = false;
    TFPIC::WriteAll(progress, cancelAllowed, verifyHigh, verifyLow, writeHigh, writeLow, verifyCancelAllowed);
    EndProgramWrite();
}

// --- TFMCICD ---

bool TFMCICD::StoreBlock(const memdata& block, IFileLoader*) {
    // Unlike TFMCTARGET, this class stores word addresses, which WriteAll then compares with the
    // range of the switch code.
    const int32_t word = block.Address / 2;
    if (word == 0x2007) return true;
    if (word > 0x2100)
        DataImage.push_back({word, block.Data});
    else
        ProgramImage.push_back({word, block.Data});
    return true;
}

void TFMCICD::TakeLoaderFacts(const THEXLoader& loader) {
    SwitchCodeStart = loader.SwitchCodeStart();
    SwitchCodeLength = loader.SwitchCodeLength();
}

void TFMCICD::WriteAll(const Progress& progress, bool cancelAllowed, int, int, int writeHigh, int writeLow, bool) {
    BeginProgramming();
    // A file without its switch code is no firmware of this unit: writing nothing is no success.
    if (SwitchCodeLength == 0)
        throw EICDMemoryWriteFailed("The firmware file names no switch code (SWITCH_CODE_LENGTH): nothing was written");
    // Blocks that start in the switch code's range are moved behind the others, so they are
    // written last; order within both groups is kept. With start 0x1F00 and length 0x80, blocks
    // starting at 0x1F00 through 0x1F80 are moved. Only the start address counts, not where a
    // block ends.
    TImage moved, kept;
    for (const StoredMem& block : ProgramImage) {
        const bool inSwitch = block.Address >= SwitchCodeStart && block.Address <= SwitchCodeStart + SwitchCodeLength;
        (inSwitch ? moved : kept).push_back(block);
    }
    ProgramImage = kept;
    ProgramImage.insert(ProgramImage.end(), moved.begin(), moved.end());
    TranslateAddresses();
    if (!ProgramImage.empty()) {
        McProtocol& mc = session().mc;
        size_t total = 0, done = 0;
        for (const StoredMem& block : ProgramImage) total += block.Data.size();
        auto report = [&](int percent) {
            if (!progress.Report(percent, cancelAllowed, "Update Firmware") && cancelAllowed) {
                EndProgramming();
                throw EICDMemoryWriteFailed(kCanceled);
            }
        };
        // Reported before StartIcdWrite, so a cancel at this point sends no write command.
        report(writeLow);
        mc.StartIcdWrite(ProgramImage.front().Address);
        for (const StoredMem& block : ProgramImage) {
            mc.WriteIcdBlock(block.Address, block.Data);
            done += block.Data.size();
            report(percentOf(writeLow, writeHigh, done, total));
        }
    }
    Session& s = session();
    s.link.WaitMs(1000);
    // Without a transport the closing command is left out and only the two waits remain. This part
    // also runs when the image held no program blocks.
    if (ByteTransport* t = s.link.Transport()) {
        t->SetRTS(true);
        t->WriteBytes("$6308\r");
    }
    s.link.WaitMs(1000);
}

}  // namespace zul::drv
