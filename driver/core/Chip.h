// The chip model: the driver's picture of one programming target. The part's record and its
// debugger record, the memory images about to be written or just read back (program memory, data
// EEPROM, configuration words, debug executive), and the per-family operations that program, read and
// verify the part through the ZUL command set.
//
// In: blocks from a file loader (HEX byte addresses), the session (its ZUL commands, the host's
// warning callback, the verification collector). Out: the part programmed, verified or read back;
// every failure an EICDException with the text the exports pass on.
//
// Address spaces. Blocks arrive in HEX byte addresses and are translated once per write:
// - 14-bit parts: program word w at HEX address 2w, the configuration word (0x2007) at 0x400E, data
//   EEPROM byte k at 0x4200 + 2k. Device addresses are words for program memory, byte offsets for EEPROM.
// - PIC18: byte addresses; configuration bytes from 0x300000; data EEPROM byte k at 0xF00000 + k.
#pragma once

#include "DebugStructures.h"
#include "DeviceDatabase.h"
#include "ZulCommands.h"

#include <zul/debugger_api.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class THEXLoader;

class Session;
class IFileLoader;

// A memory space of a part as files address it (HEX byte addresses), from first up to before end.
struct FileSpace {
    const char* name;
    int64_t first, end;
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
};

// --- configuration-word facts from the part record ---
int ConfigWordCount(const DEVICE_RECORD& record);
// The keyword names of the slots (of fuse word `fuseWord` on PIC18) whose value the word holds, each
// after a blank.
std::string FuseKeywordsText(const DEVICE_RECORD& record, const DeviceDatabase& devices, int fuseWord, unsigned word);
bool FuseReservedMask(const DEVICE_RECORD& record, const DeviceDatabase& devices, uint16_t& mask);

class TVirtualChip {
public:
    TVirtualChip() = default;
    explicit TVirtualChip(DEVICE_RECORD record) { SetDeviceRecord(record); }
    virtual ~TVirtualChip() = default;

    std::string Label;

    // The part record: its name when one is loaded, else empty.
    void SetDeviceRecord(const DEVICE_RECORD& record);
    const DEVICE_RECORD& Record() const { return record_; }
    bool HasPartRecord() const { return recordLoaded_; }
    std::string PartName() const { return recordLoaded_ ? record_.name() : std::string(); }
    // Through a file loader; message: the loader's text, empty on success.
    void LoadFile(IFileLoader* loader, std::string& message);
    // The session whose unit the chip is programmed through (set by the factory).
    void Attach(Session* session) { session_ = session; }

    // --- the operations every target kind fills in ---
    virtual bool IsDebugEnabled() { return false; }
    virtual void DisableDebug() {}
    virtual bool VerifyAfterWrite() { return false; }
    virtual void BeginConfigWrite() {}
    virtual void BeginProgramming() {}
    virtual void BeginPartialWrite() {}
    virtual void EraseBeforeWrite() {}
    virtual void PreparePartialWrite() {}
    virtual bool StoreBlock(const memdata&, IFileLoader*) { return true; }
    virtual void ClearDataImage() {}
    virtual void ClearProgramImage() {}
    virtual void ClearImage() {}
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
    virtual void MergeFileConfig() {}
    virtual void AdjustHexAddress(int32_t&) {}
    // The spaces a file may fill; none: the chip takes every address (the unit's own firmware).
    virtual std::vector<FileSpace> FileSpaces() const { return {}; }
    // Empty when a data block of a file lies in one of FileSpaces(), else what is wrong with it.
    std::string CheckFileBlock(const memdata& block) const;

protected:
    Session& session() const;
    DEVICE_RECORD record_;
    bool recordLoaded_ = false;
    Session* session_ = nullptr;
};

class TFPIC : public TVirtualChip {
public:
    using TVirtualChip::TVirtualChip;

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

    // --- the operations of every PIC ---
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

    void ClearDataImage() override { DataImage.clear(); }
    void ClearProgramImage() override {
        ProgramImage.clear();
        ProgramCopy.clear();
    }
    void ClearImage() override;
    void MergeFileConfig() override { ConfigBlocks.clear(); }

    // --- loops (the same for every family) ---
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
    // The block size of the write loops: the unit's largest packet less its overhead.
    virtual int WriteBlockSize();

protected:
    // The part's configuration bytes, read without touching the configuration image.
    Bytes PartConfig();
    // Replaces the image bytes from the patch's address; a patch beyond every block becomes a block.
    static void ApplyPatch(TImage& image, StoredMem& patch, int bytesPerAddress);
    void addProgramBlock(const memdata& block);
};

class TDebugCapable : public TFPIC {
public:
    using TFPIC::TFPIC;
    bool Running = false;
    uint32_t LastStopAddress = 0;
    bool ResumeOverBreak = false;
    uint8_t BreakStyle = 0;
    TBreakPointList Breakpoints;
    TAliasList Aliases;
    TUserStream UserStream;
    TByteStack ByteStack;

    void SetIcdRecord(const DEBUGGER_RECORD& record) override;
    bool Pic18() const { return record_.isPic18(); }

    // --- the debug executive and the target's state ---
    void DownloadDebugExecutive(const Progress& progress, bool cancelAllowed, bool pic18, int verifyHigh, int verifyLow,
                                int writeHigh, int writeLow, bool verifyCancelAllowed);
    void ResetTarget();
    uint32_t Step();
    void ReadWRegister(Bytes& out);
    // The mirrored call stack: return addresses, oldest first (three bytes each, low first, on the
    // byte stack).
    std::vector<uint32_t> ReadStack() const;
    // Data memory through the read-algorithm table.
    void ReadRam(int32_t address, int count, Bytes& out);
    void WriteRam(const StoredMem& block);
    // flags[i] for address start + i: 1 when the address reads a register of the part, else 0.
    void ValidRamMap(int32_t start, int count, uint8_t* flags) const;
    void ReadDebugEeprom(int32_t address, int count, StoredMem& out);
    void WriteDebugEeprom(const StoredMem& block);
    double MeasureClock();
    void AddInput(uint8_t b) { UserStream.AddInput(b); }
    void SetOutputCallback(TDbgTargetOutputProc callback) { UserStream.Output = callback; }
    // One frame of a running target, without waiting for it: true for a packet (in packet), false for
    // a user-stream frame handled here or nothing at all.
    bool PollPacket(ZULPacket& packet);
    void PrepareCalibrationProgram();
    void SetCalibrationConfig();

    // --- run control and breakpoints ---
    virtual bool Go(uint32_t& stopAddress, bool userStream);
    virtual void RequestStop() { Running = false; }
    virtual int MaxBreakpoints() { return BreakStyle == 1 ? -1 : BreakStyle == 0 ? 1 : 0; }
    virtual void Calibrate(uint16_t& word, double& mhz);
    virtual bool AddBreakpoint(uint32_t address);
    virtual bool RemoveBreakpoint(uint32_t address);
    virtual void SetBreakStyle(uint8_t style);
    // The style a new chip starts with (no breakpoints to convert, no reset).
    void InitBreakStyle(uint8_t style) { BreakStyle = Breakpoints.Style = style; }
    virtual void CopyProgramImage() {}

protected:
    uint32_t executiveStart() const;
    uint16_t breakWord() const { return Pic18() ? 0x00E0 : 0x0061; }
    void writeFlashBreak(TBreakPoint& bp);
    void restoreFlashBreak(const TBreakPoint& bp);
    void handleStreamFrame(const ZULPacket& frame);
    bool gotPacket_ = false;
};

class TFPIC16 : public TDebugCapable {
public:
    using TDebugCapable::TDebugCapable;
    bool IsDebugEnabled() override;
    void DisableDebug() override;
    void IgnoreDebugBit() override;
    bool VerifyAfterWrite() override { return true; }
    void BeginConfigWrite() override;
    void BeginProgramming() override { EnterProgramMode(); }
    void BeginPartialWrite() override { EnterProgramMode(); }
    void EraseBeforeWrite() override;
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    void BeginProgramWrite(int32_t) override;
    void BeginProgramRead(int32_t) override { EnterProgramMode(); }
    void WriteProgramBlock(const StoredMem& block) override;
    void WriteDataBlock(const StoredMem& block) override;
    void ReadProgramBlock(int32_t address, int count, StoredMem& out) override;
    void ReadDataBlock(int32_t address, int count, StoredMem& out) override;
    void BeginDataWrite(int32_t) override;
    void BeginDataRead(int32_t) override { EnterProgramMode(); }
    void EndProgramming() override;
    void MergeFileConfig() override;
    void AdjustHexAddress(int32_t& address) override;
    std::vector<FileSpace> FileSpaces() const override;
    void ApplyProgramPatch() override { ApplyPatch(ProgramImage, ProgramPatch, 2); }
    void KeepFactoryConfigBits() override;
    void MaskConfigWord() override;
    void EnterProgramMode() override;
    int32_t HexToDeviceAddress(int32_t address) override { return address >> 1; }
    int32_t DeviceToHexAddress(int32_t address) override { return (address & 0x4200) != 0 ? address : address * 2; }
    void ReadConfigBits() override;
    void RecordMismatches(const StoredMem& expected, const StoredMem& read, int kind) override;
    void LoadBlankImage() override;
    void LoadBlankProgramImage() override;
    void LoadBlankDataImage() override;
    uint16_t CalcChecksum() override;
    void ToHexBlock(const StoredMem& block, StoredMem& out) override;
    bool VerifyConfigBlock(const StoredMem& block, StoredMem& read, uint16_t mask) override;
    // The unit's ROM-access index for this part and program mode; -1 for none.
    int RomAccessIndex() const;
};

class TFPIC18 : public TDebugCapable {
public:
    using TDebugCapable::TDebugCapable;
    bool IsDebugEnabled() override;
    void DisableDebug() override;
    void IgnoreDebugBit() override;
    bool VerifyAfterWrite() override { return true; }
    void BeginPartialWrite() override { EnterProgramMode(); }
    void EraseBeforeWrite() override;
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    void BeginProgramWrite(int32_t) override;
    void BeginProgramRead(int32_t) override { EnterProgramMode(); }
    void WriteProgramBlock(const StoredMem& block) override;
    void WriteDataBlock(const StoredMem& block) override;
    void ReadProgramBlock(int32_t address, int count, StoredMem& out) override;
    void ReadDataBlock(int32_t address, int count, StoredMem& out) override;
    void BeginDataWrite(int32_t) override;
    void BeginDataRead(int32_t) override { EnterProgramMode(); }
    void EndProgramming() override;
    void MergeFileConfig() override;
    std::vector<FileSpace> FileSpaces() const override;
    void ApplyProgramPatch() override { ApplyPatch(ProgramImage, ProgramPatch, 1); }
    void EnterProgramMode() override;
    void ReadConfigBits() override;
    void RecordMismatches(const StoredMem& expected, const StoredMem& read, int kind) override;
    void LoadBlankImage() override;
    void LoadBlankProgramImage() override;
    void LoadBlankDataImage() override;
    uint16_t CalcChecksum() override;
    void ToHexBlock(const StoredMem& block, StoredMem& out) override;
    void CopyProgramImage() override { ProgramCopy = ProgramImage; }
    int RomAccessIndex() const;

private:
    void processorModeWarning();
};

// The debugger unit's own ZUL firmware as a programming target.
class TFZULICD : public TFPIC {
public:
    bool Pic18Image = false;
    void SetPic18Image(bool flag) { Pic18Image = flag; }
    bool VerifyAfterWrite() override { return false; }
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    int32_t HexToDeviceAddress(int32_t address) override { return Pic18Image ? address : address >> 1; }
    void WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                  int writeLow, bool verifyCancelAllowed) override;
};

// A unit running ICD-1 (MC) firmware as the target of a firmware reload: the program words of the
// file go to the unit's memory with the MC unit-memory writes, the switch code (the file's
// SWITCH_CODE_START and SWITCH_CODE_LENGTH comments) last. Blocks keep the file's word addresses.
class TFMCICD : public TFPIC {
public:
    int32_t SwitchCodeStart = 0, SwitchCodeLength = 0;
    bool VerifyAfterWrite() override { return false; }
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    void TakeLoaderFacts(const THEXLoader& loader) override;
    void WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                  int writeLow, bool verifyCancelAllowed) override;
};

// A 14-bit target part programmed through MC firmware: data EEPROM first, then program memory, with
// the MC target writes; no erase command, no verification, the configuration word left alone.
class TFMCTARGET : public TFPIC {
public:
    bool VerifyAfterWrite() override { return false; }
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    int32_t HexToDeviceAddress(int32_t address) override { return address / 2; }
    int WriteBlockSize() override { return 64; }
    void BeginProgramWrite(int32_t address) override;
    void WriteProgramBlock(const StoredMem& block) override;
    void EndProgramWrite() override;
    void BeginDataWrite(int32_t address) override;
    void WriteDataBlock(const StoredMem& block) override;
    void EndDataWrite() override;
    void WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                  int writeLow, bool verifyCancelAllowed) override;

private:
    bool programOpen_ = false;
};

// The class of a part record by its programming-algorithm byte; none for an unknown algorithm.
std::shared_ptr<TFPIC> MakeChipForRecord(const DEVICE_RECORD& record);

}  // namespace zul::drv
