// The debugger unit itself as a programming target, when its firmware is replaced: the unit's own ZUL
// firmware (TFZULICD), and a unit running Microchip ICD-1 (MC) firmware (TFMCICD); and a target part
// programmed through a unit that runs MC firmware (TFMCTARGET).
//
// In: the firmware file's blocks (HEX byte addresses). Out: the firmware written with the boot loader's
// commands (ZUL 0x31-0x33) or the MC unit-memory writes; the target part with the MC target writes.
// Nothing is verified.
#pragma once

#include "ChipFamily.h"
#include "VirtualChip.h"

namespace zul::drv {

// The unit's own ZUL firmware: the image of its controller, a 14-bit part or (PIC18 image) a PIC18.
class TFZULICD : public TVirtualChip {
public:
    bool Pic18Image = false;
    void SetPic18Image(bool flag) { Pic18Image = flag; }
    bool VerifyAfterWrite() override { return false; }
    bool StoreBlock(const memdata& block, IFileLoader* loader) override;
    int32_t HexToDeviceAddress(int32_t address) override { return address >> imageFamily().addressShift; }
    void WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                  int writeLow, bool verifyCancelAllowed) override;

private:
    const ChipFamily& imageFamily() const { return Pic18Image ? ChipFamilyPic18() : ChipFamily14Bit(); }
};

// A unit running ICD-1 (MC) firmware as the target of a firmware reload: the program words of the
// file go to the unit's memory with the MC unit-memory writes, the switch code (the file's
// SWITCH_CODE_START and SWITCH_CODE_LENGTH comments) last. Blocks keep the file's word addresses.
class TFMCICD : public TVirtualChip {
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
class TFMCTARGET : public TVirtualChip {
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

}  // namespace zul::drv
