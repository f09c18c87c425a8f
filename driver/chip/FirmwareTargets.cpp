/*
 * Sends firmware images to the debugger unit, or a program to a target behind MC firmware. In each
 * class StoreBlock sorts the file's blocks into images while loading, and WriteAll later sends
 * them, reporting progress by bytes written. The two unit classes replace the base write loop with
 * their own; TFMCTARGET keeps it, supplying the begin, block and end steps, and closes the program
 * write itself.
 */
#include "FirmwareTargets.h"

#include "ChipContext.h"
#include "HexFile.h"
#include "IcdExceptions.h"

namespace zul::drv {

// --- TFZULICD ---

// The configuration block is not written; blocks below data EEPROM are the program image.
bool TFZULICD::StoreBlock(const memdata& block, IFileLoader*) {
    // Blocks that are left out also return true, so leaving them out does not count as a failure.
    const ChipFamily& family = imageFamily();
    if (block.Address == family.configHex) return true;
    if (block.Address < family.eepromHex) addProgramBlock(block);
    return true;
}

void TFZULICD::WriteAll(const Progress& progress, bool cancelAllowed, int, int, int writeHigh, int writeLow, bool) {
    PrepareBlocks(64);
    TranslateAddresses();
    // Leaves before the reload is started, so an empty image sends the unit no reload command.
    if (ProgramImage.empty()) return;
    const size_t total = ProgramByteCount();
    size_t done = 0;
    auto report = [&] {
        // A false from Report cancels only when cancelling is allowed; otherwise the write goes
        // on.
        if (!progress.Report(Progress::Percent(writeLow, writeHigh, done, total), cancelAllowed, "Update Firmware") &&
            cancelAllowed)
            throw EICDMemoryWriteFailed(kCanceledByUser);
    };
    // Reported once before the reload starts, so a cancel at this point comes before any reload
    // command.
    report();
    ChipContext& s = context();
    s.link.zul.StartFirmwareReload(1000);
    for (const StoredMem& block : ProgramImage) {
        s.link.zul.WriteIcdRom(memdata{block.Address, block.Data, 0});
        done += block.Data.size();
        report();
    }
    s.link.zul.FinishFirmwareReload();
}

// --- TFMCTARGET ---

bool TFMCTARGET::StoreBlock(const memdata& block, IFileLoader*) {
    // File addresses count bytes: 0x400E is word 0x2007 and is dropped, and 0x4210 is word 0x2108,
    // which goes to data offset 0x08. Program blocks are passed on with their byte address.
    const int32_t word = block.Address / 2;
    if (word == 0x2007) return true;
    if (word >= 0x2100 && word <= 0x21FF)
        DataImage.push_back({word & 0xFF, block.Data});
    else
        addProgramBlock(block);
    return true;
}

void TFMCTARGET::BeginProgramWrite(int32_t address) {
    mc().StartTargetWrite(address);
    // Remembers that a write sequence is open, so EndProgramWrite sends the finish command once
    // and does nothing if no program write began.
    programOpen_ = true;
}

void TFMCTARGET::WriteProgramBlock(const StoredMem& block) { mc().WriteTargetProgram(block.Address, block.Data); }

void TFMCTARGET::EndProgramWrite() {
    if (!programOpen_) return;
    // Cleared before the command goes out, so a finish that throws is not sent again.
    programOpen_ = false;
    mc().FinishTargetWrite();
}

void TFMCTARGET::BeginDataWrite(int32_t address) { mc().StartDataWrite(address); }

void TFMCTARGET::WriteDataBlock(const StoredMem& block) { mc().WriteTargetData(block.Address, block.Data); }

void TFMCTARGET::EndDataWrite() { mc().FinishDataWrite(); }

// The write sequence the loop started is finished here: nothing after the loop does it on this road.
void TFMCTARGET::WriteAll(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow, int writeHigh,
                          int writeLow, bool verifyCancelAllowed) {
    // Drops a mark left by an earlier write that ended in an exception.
    programOpen_ = false;
    TVirtualChip::WriteAll(progress, cancelAllowed, verifyHigh, verifyLow, writeHigh, writeLow, verifyCancelAllowed);
    EndProgramWrite();
}

// --- TFMCICD ---

bool TFMCICD::StoreBlock(const memdata& block, IFileLoader*) {
    // Both images take word addresses here, unlike TFMCTARGET, which keeps program blocks in
    // bytes.
    const int32_t word = block.Address / 2;
    if (word == 0x2007) return true;
    if (word > 0x2100)
        DataImage.push_back({word, block.Data});
    else
        ProgramImage.push_back({word, block.Data});
    return true;
}

// Has to run after the loader has read the file's comments and before WriteAll, which refuses a
// length of 0.
void TFMCICD::TakeLoaderFacts(const THEXLoader& loader) {
    SwitchCodeStart = loader.SwitchCodeStart();
    SwitchCodeLength = loader.SwitchCodeLength();
}

void TFMCICD::WriteAll(const Progress& progress, bool cancelAllowed, int, int, int writeHigh, int writeLow, bool) {
    BeginProgramming();
    // A file without its switch code is no firmware of this unit: writing nothing is no success.
    if (SwitchCodeLength == 0)
        throw EICDMemoryWriteFailed("The firmware file names no switch code (SWITCH_CODE_LENGTH): nothing was written");
    TImage moved, kept;
    for (const StoredMem& block : ProgramImage) {
        // A block is judged by its start address alone and is not split. With the switch code at
        // 0x700, blocks 0x000, 0x700, 0x010 are sent as 0x000, 0x010, 0x700; within both groups
        // the file's order stays.
        const bool inSwitch = block.Address >= SwitchCodeStart && block.Address <= SwitchCodeStart + SwitchCodeLength;
        (inSwitch ? moved : kept).push_back(block);
    }
    ProgramImage = kept;
    ProgramImage.insert(ProgramImage.end(), moved.begin(), moved.end());
    TranslateAddresses();
    if (!ProgramImage.empty()) {
        McProtocol& mc = this->mc();
        size_t total = 0, done = 0;
        for (const StoredMem& block : ProgramImage) total += block.Data.size();
        auto report = [&](int percent) {
            if (!progress.Report(percent, cancelAllowed, "Update Firmware") && cancelAllowed) {
                // Programming mode is ended before the exception leaves, since nothing after the
                // loop will run.
                EndProgramming();
                throw EICDMemoryWriteFailed(kCanceledByUser);
            }
        };
        report(writeLow);
        // The write opens at the first block's address, so it has to follow the reordering and the
        // translation.
        mc.StartIcdWrite(ProgramImage.front().Address);
        for (const StoredMem& block : ProgramImage) {
            mc.WriteIcdBlock(block.Address, block.Data);
            done += block.Data.size();
            report(Progress::Percent(writeLow, writeHigh, done, total));
        }
    }
    ChipContext& s = context();
    s.link.layer.WaitMs(1000);
    // Without a transport the command is skipped, but both waits still take place.
    if (ByteTransport* t = s.link.layer.Transport()) {
        t->SetRTS(true);
        t->WriteBytes("$6308\r");
    }
    s.link.layer.WaitMs(1000);
}

}  // namespace zul::drv
