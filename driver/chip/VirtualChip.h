// The base of the chip model: one programming target of the driver. The part's record and its debugger
// record, the memory images about to be written or just read back (program memory, data EEPROM,
// configuration words, debug executive), the loops that write, verify and read them (the same for
// every target), and the slots each kind of target fills in.
//
// In: blocks from a file loader (HEX byte addresses), the chip context (the link's ZUL and MC commands,
// the device database, the host's warning callback, the verification collector). Out: the target
// programmed, verified or read back; every failure an EICDException with the text the exports pass on.
//
// Address spaces. Blocks arrive in HEX byte addresses and are translated once per write
// (HexToDeviceAddress): a part's family says how (ChipFamily.h); the unit's own firmware has its rule.
//
// A TVirtualChip of its own has no kind: every slot does nothing. The kinds are TFPIC (a PIC part,
// Pic.h) and the unit's own firmware as a target (FirmwareTargets.h).
#pragma once

#include "DeviceDatabase.h"
#include "ZulCommands.h"

#include <zul/debugger_api.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class THEXLoader;

struct ChipContext;

// The text of a loop the host cancelled.
inline constexpr char kCanceledByUser[] = "Canceled by the user";
class McProtocol;
class IFileLoader;

// A memory space of a part as files address it (HEX byte addresses), from first up to before end.
// With a stride above 1 only the bytes at first + k x stride are bytes of the part; a file byte between
// them has no place and must be 00 or FF (what writers put there).
struct FileSpace {
    const char* name;
    int64_t first, end;
    int stride = 1;
};

// One block of an image.
struct StoredMem {
    int32_t Address = 0;
    Bytes Data;
};
using TImage = std::vector<StoredMem>;

// The progress callback of a loop, with the percent range its caller gives.
struct Progress {
    TDbgProgressProc proc = nullptr;
    // Reports text at percent; false when the host asked to cancel.
    bool Report(int percent, bool cancelAllowed, const std::string& text) const;
    // The percent of done bytes of total in [low, high] (low when there are none).
    static int Percent(int low, int high, size_t done, size_t total);
};

class TVirtualChip {
public:
    TVirtualChip() = default;
    explicit TVirtualChip(DEVICE_RECORD record) { SetDeviceRecord(record); }
    virtual ~TVirtualChip() = default;

    std::string Label;
    uint8_t EraseMode = 0;
    uint8_t ProgramMode = 1;
    uint16_t CalibrationWord = 0;
    DEBUGGER_RECORD IcdRecord;
    bool IcdRecordLoaded = false;
    TImage DataImage, ProgramImage, ProgramCopy, DebugExecImage;
    StoredMem ConfigImage;
    TImage ConfigBlocks;
    bool BlocksPrepared = false, ConfigAddressTranslated = false;
    StoredMem ProgramPatch, DataPatch;

    // The part record: its name when one is loaded, else empty.
    void SetDeviceRecord(const DEVICE_RECORD& record);
    const DEVICE_RECORD& Record() const { return record_; }
    bool HasPartRecord() const { return recordLoaded_; }
    std::string PartName() const { return recordLoaded_ ? record_.name() : std::string(); }
    // Through a file loader (FileLoaders.cpp); message: the loader's text, empty on success.
    void LoadFile(IFileLoader* loader, std::string& message);
    // The context whose unit the chip is programmed through (set by the factory).
    void Attach(ChipContext* context) { context_ = context; }

    // --- the slots every target kind fills in ---
    virtual bool IsDebugEnabled() { return false; }
    virtual void DisableDebug() {}
    virtual bool VerifyAfterWrite() { return false; }
    virtual void BeginConfigWrite() {}
    virtual void BeginProgramming() {}
    virtual void BeginPartialWrite() {}
    virtual void EraseBeforeWrite() {}
    virtual void PreparePartialWrite() {}
    virtual bool StoreBlock(const memdata&, IFileLoader*) { return true; }
    virtual void ClearDataImage() { DataImage.clear(); }
    virtual void ClearProgramImage() {
        ProgramImage.clear();
        ProgramCopy.clear();
    }
    virtual void ClearImage();
    virtual void BeginProgramWrite(int32_t) {}
    virtual void BeginProgramRead(int32_t) {}
    virtual void BeginPartialProgramWrite(int32_t) {}
    virtual void WriteProgramBlock(const StoredMem&) {}
    virtual void WriteDataBlock(const StoredMem&) {}
    virtual void ReadProgramBlock(int32_t, int, StoredMem&) {}
    virtual void ReadDataBlock(int32_t, int, StoredMem&) {}
    virtual void EndProgramWrite() {}
    virtual void EndDataWrite() {}
    virtual void EndProgramRead() {}
    virtual void EndDataRead() {}
    virtual void BeginDataWrite(int32_t) {}
    virtual void BeginDataRead(int32_t) {}
    virtual void EndProgramming() {}
    virtual void MergeFileConfig() { ConfigBlocks.clear(); }
    virtual void AdjustHexAddress(int32_t&) {}
    // The spaces a file may fill; none: the chip takes every address (the unit's own firmware).
    virtual std::vector<FileSpace> FileSpaces() const { return {}; }
    virtual void WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                          int writeLow, bool verifyCancelAllowed);
    virtual void ApplyProgramPatch() {}
    virtual void SetIcdRecord(const DEBUGGER_RECORD& record);
    virtual void KeepFactoryConfigBits() {}
    // What a HEX file says besides its blocks (the switch code of a unit's firmware), after a load.
    virtual void TakeLoaderFacts(const THEXLoader&) {}
    virtual void MaskConfigWord() {}
    // The DEBUG bit of the configuration image as the part holds it: a download sets that bit on
    // purpose (debugging off unless a debug session asked for it), so a verification against the file
    // does not count it as a difference.
    virtual void IgnoreDebugBit() {}
    virtual void EnterProgramMode() {}
    virtual int32_t HexToDeviceAddress(int32_t address) { return address; }
    virtual int32_t DeviceToHexAddress(int32_t address) { return address; }
    // Program memory in device addresses (a part's words, in the units its device addresses count).
    virtual int32_t ProgramDeviceSpan() const { return static_cast<int32_t>(record_.maxCodeSize()); }
    virtual void ReadConfigBits() { ConfigImage = {}; }
    virtual void RecordMismatches(const StoredMem&, const StoredMem&, int) {}
    virtual void LoadBlankImage() {}
    virtual void LoadBlankProgramImage() {}
    virtual void LoadBlankDataImage() {}
    virtual uint16_t CalcChecksum() { return 0; }
    virtual void ToHexBlock(const StoredMem& block, StoredMem& out) { out = block; }
    virtual bool VerifyDataBlock(const StoredMem& block, StoredMem& read);
    virtual bool VerifyProgramBlock(const StoredMem& block, StoredMem& read);
    virtual bool VerifyConfigBlock(const StoredMem&, StoredMem&, uint16_t) { return false; }
    // The block size of the write loops: the unit's largest packet less its overhead.
    virtual int WriteBlockSize();
    // Empty when a data block of a file lies in one of FileSpaces() and gives no value to a byte that has
    // no place there, else what is wrong with it.
    std::string CheckFileBlock(const memdata& block) const;

    // --- loops (the same for every target) ---
    bool LoadHexFile(const std::string& fileName, std::string& information, std::string& message);
    void ProgramAll(const Progress& progress, bool cancelAllowed, bool verifyCancelAllowed) {
        WriteAll(progress, cancelAllowed, 100, 0, 100, 0, verifyCancelAllowed);
    }
    void VerifyAll(const Progress& progress, bool cancelAllowed, bool beginReads, bool verifyConfig) {
        VerifyImage(progress, cancelAllowed, beginReads, verifyConfig, 100, 0);
    }
    // False when the host cancelled.
    bool VerifyImage(const Progress& progress, bool cancelAllowed, bool beginReads, bool verifyConfig, int high,
                     int low);
    void WriteConfig();
    void VerifyConfig();
    int ReadProgramBytes(int32_t address, int count, Bytes& out);
    int ReadDataBytes(int32_t address, int count, Bytes& out);
    int WriteProgramBytes(const Progress& progress, const std::string& text, const Bytes& bytes, int32_t address);
    int WriteDataBytes(const Progress& progress, const std::string& text, const Bytes& bytes, int32_t address);
    void WritePartialImage(const Progress& progress, const std::string& text, const TImage& image,
                           void (TVirtualChip::*write)(const StoredMem&));
    int SetProgramPatch(int32_t address, const Bytes& bytes);
    int SetDataPatch(int32_t address, const Bytes& bytes);
    void ApplyDataPatch();
    void PrepareBlocks(int size);
    void TranslateAddresses();
    // Program memory and configuration; with includeData also the data EEPROM and the ID locations
    // (the whole part, as an upload keeps it), without them what the checksum sums.
    void ReadAll(const Progress& progress, bool cancelAllowed, bool includeData);
    bool SaveHexFile(const std::string& fileName);
    void SaveCalibrationWord();
    void RestoreCalibrationWord();
    size_t DataByteCount() const;
    size_t ProgramByteCount() const;
    StoredMem GetConfigImage() const { return ConfigImage; }

protected:
    ChipContext& context() const;
    ZulCommands& zul() const;
    McProtocol& mc() const;
    // The part's configuration bytes, read without touching the configuration image.
    Bytes PartConfig();
    // Replaces the image bytes from the patch's address; a patch beyond every block becomes a block.
    static void ApplyPatch(TImage& image, StoredMem& patch, int bytesPerAddress);
    void addProgramBlock(const memdata& block);

    DEVICE_RECORD record_;
    bool recordLoaded_ = false;
    ChipContext* context_ = nullptr;
};

}  // namespace zul::drv
