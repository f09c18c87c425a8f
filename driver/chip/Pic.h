// A PIC part as the chip model programs and debugs it, whatever its core: the slots of TVirtualChip
// filled in from the part's row of family facts (ChipFamily.h), and the debugging support: the debug
// executive, run control, single steps, breakpoints in hardware or as break words in program memory,
// data memory through the debugger record's read-algorithm table, data EEPROM through the running
// executive, the mirrored call stack, the user stream, the target clock and the oscillator calibration.
//
// In: the part record (its algorithm byte chose the family) and its debugger record; the chip context.
// Out: the part programmed, read, verified and debugged with the ZUL command set; failures as
// EICDException. Programming is in Pic.cpp, debugging in PicDebugging.cpp.
#pragma once

#include "ChipFamily.h"
#include "DebugStructures.h"
#include "VirtualChip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zul::drv {

class TFPIC : public TVirtualChip {
public:
    explicit TFPIC(const ChipFamily& family) : family_(&family) {}
    TFPIC(const ChipFamily& family, DEVICE_RECORD record) : TVirtualChip(std::move(record)), family_(&family) {}

    const ChipFamily& Family() const { return *family_; }

    // --- programming (Pic.cpp) ---
    bool IsDebugEnabled() override;
    // Whether the part has a debug fuse at all (the family's place in its configuration holds one).
    bool HasDebugFuse() const;
    void DisableDebug() override;
    void IgnoreDebugBit() override;
    bool VerifyAfterWrite() override { return true; }
    void BeginConfigWrite() override;
    void BeginProgramming() override;
    void BeginPartialWrite() override { EnterProgramMode(); }
    void EraseBeforeWrite() override;
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    void ClearProgramImage() override {
        TVirtualChip::ClearProgramImage();
        erasedHalves_.clear();
    }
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
    void ApplyProgramPatch() override { ApplyPatch(ProgramImage, ProgramPatch, 1 << family_->addressShift); }
    void SetIcdRecord(const DEBUGGER_RECORD& record) override;
    void KeepFactoryConfigBits() override;
    void MaskConfigWord() override;
    void EnterProgramMode() override;
    int32_t HexToDeviceAddress(int32_t address) override { return address >> family_->addressShift; }
    int32_t DeviceToHexAddress(int32_t address) override {
        return (address & family_->hexPassThrough) != 0 ? address : address << family_->addressShift;
    }
    int32_t ProgramDeviceSpan() const override;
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

    // --- debugging (PicDebugging.cpp) ---
    bool Running = false;
    uint32_t LastStopAddress = 0;
    bool ResumeOverBreak = false;
    uint8_t BreakStyle = 0;
    TBreakPointList Breakpoints;
    TAliasList Aliases;
    TUserStream UserStream;
    TByteStack ByteStack;

    // Whether a debug download adds the executive: the part record is of the family's own (a memory
    // device programmed by the family's algorithms is not debugged).
    bool TakesDebugExecutive() const;
    void DownloadDebugExecutive(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow,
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
    // True when the target halted by itself, false when the host stopped it.
    bool Go(uint32_t& stopAddress, bool userStream);
    void RequestStop() { Running = false; }
    int MaxBreakpoints() const { return BreakStyle == 1 ? -1 : BreakStyle == 0 ? 1 : 0; }
    void Calibrate(uint16_t& word, double& mhz);
    bool AddBreakpoint(uint32_t address);
    bool RemoveBreakpoint(uint32_t address);
    void SetBreakStyle(uint8_t style);
    // The style a new chip starts with (no breakpoints to convert, no reset).
    void InitBreakStyle(uint8_t style) { BreakStyle = Breakpoints.Style = style; }
    // Keeps a copy of the program image where flash breaks are written (families that patch it).
    void CopyProgramImage();

private:
    const AlgorithmFacts* algorithm() const;
    void eraseIfConfigWordProtects();
    void eraseIfBlocksProtected();
    void bulkErase();
    void processorModeWarning();
    uint32_t executiveStart() const;
    void writeFlashBreak(TBreakPoint& bp);
    void restoreFlashBreak(const TBreakPoint& bp);
    void handleStreamFrame(const ZULPacket& frame);
    void storeProgramBlock(const memdata& block);
    // The byte of the program image at a HEX address, when a block holds it.
    std::optional<char> programImageByte(int32_t address) const;

    const ChipFamily* family_;
    bool gotPacket_ = false;
    // HEX addresses of program bytes the file left out of a word, held erased in the program image.
    std::set<int32_t> erasedHalves_;
};

// A PIC part the driver can debug: one whose part record names a debugger style (icd_type not 0). A
// part without one is programmed, never debugged: it has no debug executive and no read-algorithm table
// through which its data memory is reached.
using TDebugCapable = TFPIC;

// The chip as a debug-capable PIC, or none (not a PIC, or a part without a debugger style).
std::shared_ptr<TDebugCapable> AsDebugCapable(const std::shared_ptr<TVirtualChip>& chip);
bool IsDebugCapable(const TVirtualChip& chip);

// The chip model of a part record by its programming-algorithm byte; none for an algorithm no family
// has.
std::shared_ptr<TFPIC> MakeChipForRecord(const DEVICE_RECORD& record);

}  // namespace zul::drv
