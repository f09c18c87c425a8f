/*
 * Carries a part's memory image from a HEX file to the chip, checks it there and reads it back
 * into a file. Loading stores blocks in HEX addresses; before a full write or a verify,
 * PrepareBlocks regroups them to packet size and TranslateAddresses then turns program addresses
 * into device addresses and marks the work as done. The images, those flags and the pending
 * patches are shared between the methods, so the order of calls matters. Progress is reported
 * along the way, and a cancel ends as an exception or, in a verify, as a false result.
 */
#include "VirtualChip.h"

#include "ChipContext.h"
#include "HexFile.h"
#include "IcdExceptions.h"
#include "ShortString.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace zul::drv {

namespace {

// Does not check the index, so the caller must know that the byte exists.
uint8_t at(const Bytes& b, size_t i) { return static_cast<uint8_t>(b[i]); }

std::string baseName(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }

}  // namespace

int Progress::Percent(int low, int high, size_t done, size_t total) {
    // With nothing to do the percentage stays at low. Otherwise the result is rounded: low 50,
    // high 100 and 1 of 3 bytes done give 66.67, hence 67.
    if (total == 0) return low;
    return static_cast<int>(std::lround(low + (high - low) * static_cast<double>(done) / static_cast<double>(total)));
}

// Returns false when the callback asks to stop, whether or not cancelling is allowed; callers that
// can forbid it must combine the result with their own flag. Without a callback the work goes on.
bool Progress::Report(int percent, bool cancelAllowed, const std::string& text) const {
    if (!proc) return true;
    TDbgShortString t{};
    WriteShortString(t, text, 255);
    return proc(percent, cancelAllowed ? 1 : 0, t) != 0;
}

// --- TVirtualChip ---

void TVirtualChip::SetDeviceRecord(const DEVICE_RECORD& record) {
    record_ = record;
    recordLoaded_ = true;
}

ChipContext& TVirtualChip::context() const {
    // zul() and mc() come through here too, so using the unit before a link exists raises this
    // exception instead of following a null pointer.
    if (!context_) throw EICDException("No communication has been established");
    return *context_;
}

ZulCommands& TVirtualChip::zul() const { return context().link.zul; }

McProtocol& TVirtualChip::mc() const { return context().link.mc; }

// --- files ---

std::string TVirtualChip::CheckFileBlock(const memdata& block) const {
    // Returns an empty text when the block is acceptable and otherwise the reason for refusing it.
    // A part that lists no spaces, a record that is not data and an empty block pass unchecked.
    const std::vector<FileSpace> spaces = FileSpaces();
    if (spaces.empty() || block.Kind != 0 || block.Data.empty()) return {};
    // Going through uint32_t keeps an address with its top bit set positive in the 64-bit
    // comparisons.
    const int64_t first = static_cast<uint32_t>(block.Address);
    const int64_t end = first + static_cast<int64_t>(block.Data.size());
    int64_t outside = first;
    auto hex = [](int64_t v) {
        char t[16];
        std::snprintf(t, sizeof t, "%04llX", static_cast<unsigned long long>(v));
        return std::string(t);
    };
    for (const FileSpace& space : spaces) {
        if (first < space.first || first >= space.end) continue;
        // The block starts inside this space but runs past its end. The first address beyond is
        // remembered for the message, and the search goes on in case another space holds the whole
        // block.
        if (end > space.end) {
            outside = space.end;
            continue;
        }
        for (size_t i = 0; i < block.Data.size() && space.stride > 1; ++i) {
            const int64_t address = first + static_cast<int64_t>(i);
            const uint8_t value = at(block.Data, i);
            // With a stride of 2 and a space from 0x4200, the byte at 0x4200 belongs to the part
            // and the one at 0x4201 is filler. Filler may be 00 or FF; another value there means
            // that the file does not fit this part.
            if ((address - space.first) % space.stride == 0 || value == 0x00 || value == 0xFF) continue;
            char t[8];
            std::snprintf(t, sizeof t, "%.2X", value);
            return "address " + hex(address) + " holds " + t + ", but only every " +
                   (space.stride == 2 ? std::string("second") : std::to_string(space.stride) + "th") + " byte of the " +
                   space.name + " (from " + hex(space.first) + ") is a byte of the " + PartName() +
                   ": the bytes between must be 00 or FF";
        }
        // The whole block lies in this space and its filler bytes are acceptable.
        return {};
    }
    std::string text = "address " + hex(outside) + " lies outside the " + PartName() + " (";
    for (size_t i = 0; i < spaces.size(); ++i)
        text +=
            (i ? ", " : "") + std::string(spaces[i].name) + " " + hex(spaces[i].first) + "-" + hex(spaces[i].end - 1);
    return text + ")";
}

// --- images ---

void TVirtualChip::SetIcdRecord(const DEBUGGER_RECORD& record) {
    IcdRecord = record;
    IcdRecordLoaded = true;
}

void TVirtualChip::ClearImage() {
    ClearProgramImage();
    ClearDataImage();
    // The next image arrives in HEX addresses, so both flags must fall or it would be neither
    // regrouped nor translated.
    BlocksPrepared = ConfigAddressTranslated = false;
    ConfigBlocks.clear();
    DebugExecImage.clear();
}

void TVirtualChip::addProgramBlock(const memdata& block) { ProgramImage.push_back({block.Address, block.Data}); }

size_t TVirtualChip::DataByteCount() const {
    size_t n = 0;
    for (const auto& b : DataImage) n += b.Data.size();
    return n;
}

size_t TVirtualChip::ProgramByteCount() const {
    size_t n = 0;
    for (const auto& b : ProgramImage) n += b.Data.size();
    return n;
}

// Joins adjoining file records and cuts them at size bytes: four records of 16 bytes from address
// 0 with a size of 60 become a block of 60 at 0 and one of 4 at 60. It must run before
// TranslateAddresses, since it counts one address per byte. That method also sets the flag tested
// here. size must be positive.
void TVirtualChip::PrepareBlocks(int size) {
    if (BlocksPrepared) return;
    TImage out;
    int32_t end = 0;
    for (const StoredMem& source : ProgramImage) {
        size_t offset = 0;
        while (offset < source.Data.size()) {
            const int32_t address = source.Address + static_cast<int32_t>(offset);
            // A new block starts at the beginning, after a gap in the addresses or when the
            // current block is full. Gaps are thus not filled with bytes the file does not hold.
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

void TVirtualChip::TranslateAddresses() {
    // Translating twice would give wrong addresses, so the flag set at the end makes a second call
    // do nothing. The configuration has a flag of its own because its image can be replaced later.
    if (BlocksPrepared) return;
    for (StoredMem& block : ProgramImage) block.Address = HexToDeviceAddress(block.Address);
    if (!ConfigAddressTranslated) ConfigImage.Address = HexToDeviceAddress(ConfigImage.Address);
    BlocksPrepared = ConfigAddressTranslated = true;
}

int TVirtualChip::WriteBlockSize() {
    const int m = zul().GetMaxPacketSize();
    if (m == 0) return 64;
    // Rounds down to a multiple of 4 and then keeps 4 bytes back: both 64 and 67 give 60. A
    // reported size of 0 selects 64, and a size below 8 is refused because nothing would be left
    // for data.
    const int size = m - (m & 3) - 4;
    if (size <= 0) throw EICDMemoryWriteFailed("The ICD reported a packet size too small to program");
    return size;
}

void TVirtualChip::ApplyPatch(TImage& image, StoredMem& patch, int bytesPerAddress) {
    if (patch.Data.empty()) return;
    // the patch's byte position in the image's address space
    const int64_t start = static_cast<int64_t>(patch.Address) * bytesPerAddress;
    bool placed = false;
    for (StoredMem& block : image) {
        const int64_t blockStart = static_cast<int64_t>(block.Address) * bytesPerAddress;
        const int64_t blockEnd = blockStart + static_cast<int64_t>(block.Data.size());
        if (start < blockStart || start >= blockEnd) continue;
        const size_t offset = static_cast<size_t>(start - blockStart);
        // Only the start of the patch has to lie in the block; if the patch runs past the end, the
        // block grows to hold it.
        if (offset + patch.Data.size() > block.Data.size()) block.Data.resize(offset + patch.Data.size());
        block.Data.replace(offset, patch.Data.size(), patch.Data);
        placed = true;
        break;
    }
    // Outside every block: a block of its own, so the bytes reach the part (a burn-time ID in unused
    // memory, a data byte beyond the file's EEPROM).
    if (!placed) image.push_back({patch.Address, patch.Data});
    // The patch is used up, so a second write does not apply it again and SetProgramPatch or
    // SetDataPatch starts from empty data.
    patch = {};
}

void TVirtualChip::ApplyDataPatch() { ApplyPatch(DataImage, DataPatch, 1); }

int TVirtualChip::SetProgramPatch(int32_t address, const Bytes& bytes) {
    // Pieces are appended, but the address is overwritten on each call, so the address of the last
    // call places the whole run. Callers sending a patch in pieces must repeat its start address.
    // The result is the length gathered so far.
    ProgramPatch.Address = address;
    ProgramPatch.Data += bytes;
    return static_cast<int>(ProgramPatch.Data.size());
}

int TVirtualChip::SetDataPatch(int32_t address, const Bytes& bytes) {
    DataPatch.Address = address;
    DataPatch.Data += bytes;
    return static_cast<int>(DataPatch.Data.size());
}

// --- loops ---

bool TVirtualChip::LoadHexFile(const std::string& fileName, std::string& information, std::string& message) {
    // The check comes before ClearImage, so a file it refuses leaves the image already loaded
    // untouched.
    if (!CheckHexFile(fileName, message)) return false;
    THEXLoader loader;
    if (!loader.Open(fileName)) {
        message = "Could not open file: " + fileName;
        return false;
    }
    // From here on the old image is gone. A failure further down can leave a part of the new one,
    // so after false the image must not be programmed.
    ClearImage();
    try {
        memdata block;
        // A record of kind 1 ends the file; what follows it is not loaded.
        while (loader.NextBlock(block) && block.Kind != 1) {
            if (block.Data.empty()) continue;
            if (std::string wrong = CheckFileBlock(block); !wrong.empty()) {
                message = FilePlace(fileName, loader.Line()) + wrong;
                return false;
            }
            StoreBlock(block, nullptr);
        }
    } catch (const std::exception&) {
        message = "Bad file format or checksum";
        return false;
    }
    Label = baseName(fileName);
    TakeLoaderFacts(loader);
    MergeFileConfig();
    THEXLoader::GetTrailingComment(fileName, information);
    return true;
}

void TVirtualChip::WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                            int writeLow, bool verifyCancelAllowed) {
    // Blocks are regrouped before they are translated, and patches are merged before the totals
    // are taken, so that progress counts their bytes too. The configuration is not written here
    // but by WriteConfig.
    BeginProgramming();
    if (PartName() != "MCP250XX") EraseBeforeWrite();
    PrepareBlocks(WriteBlockSize());
    TranslateAddresses();
    ApplyProgramPatch();
    ApplyDataPatch();
    const size_t total = ProgramByteCount() + DataByteCount();
    size_t done = 0;
    auto report = [&] {
        if (!progress.Report(Progress::Percent(writeLow, writeHigh, done, total), cancelAllowed,
                             "Write Data: " + Label) &&
            cancelAllowed) {
            // Programming is ended before the exception leaves, so a cancelled write does not keep
            // the session open.
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceledByUser);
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
    if (!ProgramImage.empty()) {
        report();
        BeginProgramWrite(ProgramImage.front().Address);
        for (const StoredMem& block : ProgramImage) {
            WriteProgramBlock(block);
            done += block.Data.size();
            report();
        }
    }
    // The verify runs within the open session, hence no new read start, and it skips the
    // configuration, which has not been written yet. False from VerifyImage means a cancel;
    // mismatches are recorded and do not raise an exception.
    if (VerifyAfterWrite() && !VerifyImage(progress, verifyCancelAllowed, false, false, verifyHigh, verifyLow))
        throw EICDMemoryVerifyFailed(kCanceledByUser);
}

bool TVirtualChip::VerifyProgramBlock(const StoredMem& block, StoredMem& read) {
    ReadProgramBlock(block.Address, static_cast<int>(block.Data.size()), read);
    // A reply of the wrong length also compares as different. read stays available so that the
    // caller can tell that case from wrong bytes.
    return read.Data == block.Data;
}

bool TVirtualChip::VerifyDataBlock(const StoredMem& block, StoredMem& read) {
    ReadDataBlock(block.Address, static_cast<int>(block.Data.size()), read);
    return read.Data == block.Data;
}

bool TVirtualChip::VerifyImage(const Progress& progress, bool cancelAllowed, bool beginReads, bool verifyConfig,
                               int high, int low) {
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
        // Bytes can be compared one by one only when the lengths agree, so a reply of another
        // length ends the verify. Otherwise the differences are recorded and the next block
        // follows.
        if (read.Data.size() != block.Data.size())
            throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
        RecordMismatches(block, read, kind);
    };
    for (const StoredMem& block : ProgramImage) {
        StoredMem read;
        // read is passed by reference and the verify call is evaluated before check runs, so check
        // sees the bytes just read. The same holds for the data blocks below.
        check(block, read, VerifyProgramBlock(block, read), 1);
        done += block.Data.size();
        if (!progress.Report(Progress::Percent(low, high, done, total), cancelAllowed, text) && cancelAllowed)
            return false;
    }
    if (beginReads && !DataImage.empty()) BeginDataRead(DataImage.front().Address);
    for (const StoredMem& block : DataImage) {
        StoredMem read;
        check(block, read, VerifyDataBlock(block, read), 0);
        done += block.Data.size();
        if (!progress.Report(Progress::Percent(low, high, done, total), cancelAllowed, text) && cancelAllowed)
            return false;
    }
    if (verifyConfig) VerifyConfig();
    return true;
}

void TVirtualChip::WriteConfig() {
    if (!ConfigAddressTranslated) {
        // An image set at its HEX address after the blocks were prepared (the calibration
        // configuration) goes to the part's configuration word, not to that address.
        ConfigImage.Address = HexToDeviceAddress(ConfigImage.Address);
        ConfigAddressTranslated = true;
    }
    // Without configuration data nothing is written or checked, but the program write begun
    // earlier is still ended. With data, the check runs before that end.
    if (!ConfigImage.Data.empty()) {
        BeginConfigWrite();
        WriteProgramBlock(ConfigImage);
        VerifyConfig();
    }
    EndProgramWrite();
}

void TVirtualChip::VerifyConfig() {
    if (ConfigImage.Data.empty()) return;
    StoredMem read;
    const bool same =
        PartName() == "MCP250XX" ? VerifyConfigBlock(ConfigImage, read, 7) : VerifyProgramBlock(ConfigImage, read);
    if (same) return;
    if (read.Data.size() != ConfigImage.Data.size())
        throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
    RecordMismatches(ConfigImage, read, 2);
}

int TVirtualChip::ReadProgramBytes(int32_t address, int count, Bytes& out) {
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    if (count <= 0) return 0;
    BeginProgramRead(address);
    for (int done = 0; done < count;) {
        const int chunk = std::min(16, count - done);
        StoredMem block;
        // done counts bytes while address is a device address, so the offset is converted before
        // it is added. Adding done directly would skip memory on a part whose addresses count
        // words.
        ReadProgramBlock(address + HexToDeviceAddress(done), chunk, block);
        // The replaced span and the inserted bytes have the same length, so out keeps its size. A
        // short reply leaves zeros in its place and the bytes after it stay at their proper
        // offsets.
        out.replace(static_cast<size_t>(done), std::min<size_t>(block.Data.size(), static_cast<size_t>(chunk)),
                    block.Data.substr(0, static_cast<size_t>(chunk)));
        done += chunk;
    }
    EndProgramRead();
    return 0;
}

int TVirtualChip::ReadDataBytes(int32_t address, int count, Bytes& out) {
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    if (count <= 0) return 0;
    BeginProgramRead(address);
    for (int done = 0; done < count;) {
        const int chunk = std::min(16, count - done);
        StoredMem block;
        ReadDataBlock(address + done, chunk, block);
        out.replace(static_cast<size_t>(done), std::min<size_t>(block.Data.size(), static_cast<size_t>(chunk)),
                    block.Data.substr(0, static_cast<size_t>(chunk)));
        done += chunk;
    }
    EndProgramRead();
    // Unlike ReadProgramBytes, this also ends the programming session, so a caller that wants to
    // go on must begin it again.
    EndProgramming();
    return 0;
}

int TVirtualChip::WriteProgramBytes(const Progress& progress, const std::string& text, const Bytes& bytes,
                                    int32_t address) {
    // The caller gives a device address, and the flag keeps later calls from regrouping or
    // translating it. The program image loaded before is replaced by these bytes, so a full write
    // or verify afterwards needs a fresh load.
    BlocksPrepared = true;
    ProgramImage = {{address, bytes}};
    BeginPartialWrite();
    PreparePartialWrite();
    BeginPartialProgramWrite(address);
    WritePartialImage(progress, text, ProgramImage, &TVirtualChip::WriteProgramBlock);
    return static_cast<int>(bytes.size());
}

int TVirtualChip::WriteDataBytes(const Progress& progress, const std::string& text, const Bytes& bytes,
                                 int32_t address) {
    // As in WriteProgramBytes, the address is taken as it stands. Here the data image is replaced
    // and the program image is kept.
    BlocksPrepared = true;
    DataImage = {{address, bytes}};
    BeginPartialWrite();
    PreparePartialWrite();
    WritePartialImage(progress, text, DataImage, &TVirtualChip::WriteDataBlock);
    return static_cast<int>(bytes.size());
}

// The blocks of a partial write, the progress reported before each; a cancel ends programming.
void TVirtualChip::WritePartialImage(const Progress& progress, const std::string& text, const TImage& image,
                                     void (TVirtualChip::*write)(const StoredMem&)) {
    size_t total = 0;
    for (const StoredMem& block : image) total += block.Data.size();
    size_t done = 0;
    for (const StoredMem& block : image) {
        // The max avoids a division by zero when the image holds only empty blocks. Cancelling is
        // allowed here without a flag, so a false answer is enough to stop.
        if (!progress.Report(static_cast<int>(done * 100 / std::max<size_t>(total, 1)), true, text)) {
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceledByUser);
        }
        (this->*write)(block);
        done += block.Data.size();
    }
}

void TVirtualChip::ReadAll(const Progress& progress, bool cancelAllowed, bool includeData) {
    ClearImage();
    const bool mcp = PartName() == "MCP250XX";
    // The device span is converted to HEX addresses, so n counts bytes, as the progress and the
    // loop below do. Without a part record there is no program memory to read.
    const int64_t n = HasPartRecord() ? DeviceToHexAddress(ProgramDeviceSpan()) : 0;
    // The record counts data EEPROM in units of 16 bytes: a field of 16 means 256 bytes.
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
        if (!progress.Report(Progress::Percent(0, 100, static_cast<size_t>(done), static_cast<size_t>(total)),
                             cancelAllowed, text) &&
            cancelAllowed) {
            EndProgramming();
            throw EICDMemoryReadFailed(kCanceledByUser);
        }
    };
    // For MCP250XX the reads start at 32 while the blocks are stored from 0, so the 32 is taken
    // off again when storing. Other parts use the same HEX address for both.
    int32_t e = mcp ? 32 : 0;
    BeginProgramRead(e);
    for (int64_t remaining = n; remaining > 0;) {
        report();
        const int chunk = static_cast<int>(std::min<int64_t>(packet, remaining));
        StoredMem block;
        ReadProgramBlock(HexToDeviceAddress(e), chunk, block);
        // A packet need not be a multiple of 16: one of 60 bytes is stored as blocks of 16, 16, 16
        // and 12.
        for (size_t at = 0; at < block.Data.size(); at += 16)
            StoreBlock(memdata{(mcp ? e - 32 : e) + static_cast<int32_t>(at), block.Data.substr(at, 16), 0}, nullptr);
        e += chunk;
        done += chunk;
        remaining -= chunk;
    }
    if (ids) {
        StoredMem block;
        ReadProgramBlock(HexToDeviceAddress(static_cast<int32_t>(ids->first)), static_cast<int>(ids->end - ids->first),
                         block);
        StoreBlock(memdata{static_cast<int32_t>(ids->first), block.Data, 0}, nullptr);
        done += ids->end - ids->first;
    }
    // The configuration is read before the program read is ended, and the data EEPROM gets a read
    // start of its own afterwards.
    ReadConfigBits();
    EndProgramRead();
    if (eeprom > 0) {
        BeginDataRead(0);
        for (int32_t offset = 0; offset < eeprom;) {
            report();
            const int chunk = static_cast<int>(std::min<int64_t>(8, eeprom - offset));
            StoredMem block;
            ReadDataBlock(offset, chunk, block);
            DataImage.push_back({offset, block.Data});
            offset += chunk;
            done += chunk;
        }
        EndDataRead();
    }
    EndProgramming();
}

bool TVirtualChip::SaveHexFile(const std::string& fileName) {
    Label = fileName;
    THEXWriter writer;
    // Program blocks go out under the address they hold, so they must still be in HEX addresses,
    // as ReadAll leaves them. Data blocks and the configuration are converted on the way out.
    for (const StoredMem& block : ProgramImage) writer.Add(memdata{block.Address, block.Data, 0});
    for (const StoredMem& block : DataImage) {
        StoredMem hex;
        ToHexBlock(block, hex);
        writer.Add(memdata{hex.Address, hex.Data, 0});
    }
    if (!ConfigImage.Data.empty()) writer.Add(memdata{DeviceToHexAddress(ConfigImage.Address), ConfigImage.Data, 0});
    return writer.Save(fileName, ";" + PartName(), PartName().starts_with("PIC18"));
}

Bytes TVirtualChip::PartConfig() {
    // ReadConfigBits stores its result in ConfigImage, so the image and its translation flag are
    // set aside and put back. The caller gets the part's bytes while the configuration to be
    // programmed stays as it was.
    const StoredMem image = ConfigImage;
    const bool translated = ConfigAddressTranslated;
    ReadConfigBits();
    const Bytes part = ConfigImage.Data;
    ConfigImage = image;
    ConfigAddressTranslated = translated;
    return part;
}

void TVirtualChip::SaveCalibrationWord() {
    // 0 stands for no saved word, which makes RestoreCalibrationWord do nothing for a part without
    // a calibration location.
    CalibrationWord = 0;
    if (!HasPartRecord() || record_.get(device_field::osccal_location) == 0) return;
    Bytes b;
    // The word sits in the last program location. ReadProgramBytes sizes b to the 2 bytes asked
    // for even after a short reply, so both at() calls are in range.
    ReadProgramBytes(static_cast<int32_t>(record_.maxCodeSize()) - 1, 2, b);
    CalibrationWord = static_cast<uint16_t>(at(b, 0) | at(b, 1) << 8);
}

void TVirtualChip::RestoreCalibrationWord() {
    if (CalibrationWord == 0 || !HasPartRecord() || record_.get(device_field::osccal_location) == 0) return;
    const int32_t last = static_cast<int32_t>(record_.maxCodeSize()) - 1;
    Bytes b;
    ReadProgramBytes(last, 2, b);
    // The saved word is written only when the location reads 0x3FFF, all 14 bits set. Any other
    // content is left alone, so a word still in place is not programmed again.
    if ((at(b, 0) | at(b, 1) << 8) != 0x3FFF) return;
    // Low byte first, as the word was read: 0x34BC is written as BC 34. WriteProgramBytes also
    // replaces ProgramImage, so a loaded program image does not survive the restore.
    Bytes word{static_cast<char>(CalibrationWord & 0xFF), static_cast<char>(CalibrationWord >> 8)};
    WriteProgramBytes(Progress{}, "", word, last);
}

}  // namespace zul::drv
