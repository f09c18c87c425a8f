// 14-bit start-up and interrupt entry, constant-table readers, procedure endings, the page
// selection of calls and label resolution.
#include "Pic14Layout.h"

#include "CallGenerators.h"
#include "CodeLabels.h"
#include "BuildControl.h"
#include "ConfigurationWords.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "InterruptSources.h"
#include "PagedSizeOptimizer.h"
#include "Pic14LabelResolution.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Translator.h"
#include "UserNames.h"
#include "WordProcedurePasses.h"

#include <vector>

namespace zul::pic14 {

using namespace wordcore;
using compiler::FileRef;
using compiler::InstructionSink;
using compiler::LayoutTables;
using compiler::PROC_RECORD;
using compiler::ProgramLayout;
using compiler::SelectedPart;
using isa::Dest;
using isa::Op;

namespace {

constexpr uint8_t kProcedureReference = 8;
constexpr uint16_t kBankBytes = 0x80;
// Bank 1 begins at this bit address: an enable or flag bit there is tested through FSR.
constexpr uint16_t kBank1Bits = kBankBytes * 8;
// Words of a table's entry code before its data: PCLATH<2:0> and ADDWF PCL,F; or PCLATH<2:0>,
// ADDLW, the carry into PCLATH and MOVWF PCL.
constexpr uint32_t kShortTableEntryWords = 4;
constexpr uint32_t kCarryTableEntryWords = 7;
// Byte address of the two ROM bytes device 14000 gets.
constexpr uint32_t k14000RomBytes = 8062;

uint8_t pageCount(const LayoutTables& tables) { return tables.part.RomPageCount(); }

// W is kept in 0x7F, which every bank reaches, rather than in the save area: the entry then clears
// STATUS at once, so a handler taken with any bank selected (bank 2 included) saves into bank 0.
bool keepsWInCommonRam(const LayoutTables& tables) {
    return tables.part.record().get(device_field::has_high_sfr) != 0 || pageCount(tables) >= 3 ||
           tables.part.HasSharedBankRam() != 0;
}

// The save-area byte that holds PCLATH.
uint16_t pclathSaveOffset(const LayoutTables& tables) {
    return pageCount(tables) >= 3 ? 0 : static_cast<uint16_t>(3 + tables.part.ScratchSize());
}

void move(InstructionSink& sink, uint16_t from, uint16_t to) {
    sink.EmitFile(Op::MovF, Dest::W, FileRef{from, 0});
    sink.EmitFile(Op::MovWF, FileRef{to, 0});
}

// BCF PCLATH,3 (two or more pages) and BCF PCLATH,4 (more than two): the page-select placeholders
// of a GOTO 49, set to its target's page when labels are resolved.
void pagePlaceholders(InstructionSink& sink, const LayoutTables& tables, uint16_t pageBit0 = sfr::PageBit0,
                      uint16_t pageBit1 = sfr::PageBit1) {
    if (pageCount(tables) >= 2) sink.Emit(Op::BCF, pageBit0);
    if (pageCount(tables) > 2) sink.Emit(Op::BCF, pageBit1);
}

void pagedJump(InstructionSink& sink, const LayoutTables& tables, uint16_t label) {
    pagePlaceholders(sink, tables);
    sink.EmitInsn(sink.CodeOf(Op::PagedGotoLabel), label, isa::InsnFlag::LabelOperand);
}

// A bit test of an interrupt bit: a bank-1 bit is reached through FSR so that no bank is selected.
void testBit(InstructionSink& sink, Op op, uint16_t bit) {
    if (bit < kBank1Bits) {
        sink.Emit(op, bit);
        return;
    }
    sink.Emit(Op::MovLW, static_cast<uint16_t>((bit / 8) & 0xFF));
    sink.EmitFile(Op::MovWF, FileRef{sfr::Fsr, 0});
    sink.Emit(op, static_cast<uint16_t>(sfr::Indf * 8 + bit % 8));
}

uint16_t lineOfItem(const LayoutTables& tables, const PROC_RECORD& p, int32_t position) {
    if (p.itemCount == 0 || position < 0 || static_cast<uint32_t>(position) >= p.itemCount) return 0;
    const int16_t line = tables.procedures.store().at(p.firstItem + static_cast<uint32_t>(position)).line;
    return line == -1 ? 0 : static_cast<uint16_t>(line);
}

uint16_t mainProcedure(const LayoutTables& tables) {
    const uint16_t name = tables.userNames.MainProcId();
    return name == 0 ? 0 : tables.procedures.FindProcedure(name);
}

void emitJumpToMain(InstructionSink& sink, const LayoutTables& tables, uint16_t main) {
    compiler::OPERAND_RECORD target = compiler::NewLabelOperand(tables.procedures.procedure(main).entryLabel);
    target.offset = static_cast<int16_t>(sink.AddScratchRef(0, 1, main, kProcedureReference));
    sink.EmitInsnVar(sink.CodeOf(Op::GotoLabel), target);
}

}  // namespace

// --- the save area --------------------------------------------------------------------------------

uint16_t Pic14Layout::InterruptSaveAreaSize(const SelectedPart& part, bool shared) const {
    const uint16_t n = part.ScratchSize();
    return static_cast<uint16_t>(n + 3 + (part.RomPageCount() < 3 ? 1 : 0) + (shared ? 1 : 0));
}

uint16_t Pic14Layout::InterruptEnableSaveOffset(const SelectedPart& part) const {
    return static_cast<uint16_t>(part.ScratchSize() + 3 + (part.RomPageCount() < 3 ? 1 : 0));
}

// The entry writes the area with bank 0 selected, below the W byte at 0x7F.
uint16_t Pic14Layout::InterruptSaveAreaLimit(const SelectedPart&) const { return sfr::CommonW - 1; }

// --- vectors --------------------------------------------------------------------------------------

// Program words no code takes: the last word of a part with an oscillator calibration, which keeps
// the factory RETLW (a #rom on that word is still written), and on device 14000 the word its two
// fixed ROM bytes go into (ADDWF PCL,F: the entry READ_CALIBRATION calls) and the factory
// calibration words after it, up to the end of program memory.
void Pic14Layout::ReserveProgramWords(const compiler::ProgramWordsTables& tables) const {
    compiler::SegmentMap& segments = tables.segmentMap;
    auto reserve = [&](uint32_t first, uint32_t last) {
        if (segments.FindOrgSegment(first, last)) segments.CloseOrgSegment();
    };
    if (tables.part.record().get(device_field::osccal_location) != 0) {
        const uint32_t last = tables.part.RomSize() - 1;
        reserve(last, last);
    }
    if (tables.part.DeviceNumber() == 14000) {
        uint8_t status = compiler::code::NoErrors;
        compiler::RomData& rom = tables.romData;
        rom.AddRomDataByte(k14000RomBytes, 0x82, status);
        rom.AddRomDataByte(k14000RomBytes + 1, 0x07, status);
        if (status != compiler::code::NoErrors) throw compiler::Ecerror(status);
        reserve(k14000RomBytes / 2, tables.part.RomSize() - 1);
    }
}

// Where the calibration code puts main's page into PCLATH, counted from its label.
static uint32_t calibrationMarkOffset(const LayoutTables& tables) {
    // [MOVLW; MOVWF PCLATH]; CALL; [BSF RP0]; MOVWF OSCCAL; [BCF RP0]; then the MOVLW.
    return (tables.part.RomSize() >= 2048 ? 2 : 0) + 1 +
           (InternalOscillatorCalibration(tables.part, tables.configurationWords) >= 0x80 ? 3 : 1);
}

// PCLATH gets main's page (the MOVLW is set once main is placed), then the jump to main, or first to
// the calibration code of a part of more than one page (one-page parts load it at start-up).
void Pic14Layout::EmitResetVector(ProgramLayout& layout) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const uint16_t main = mainProcedure(tables);
    if (main == 0) return;
    const bool icd = tables.part.IcdMode();
    if (icd) sink.Emit(Op::Nop);
    sink.Emit(Op::MovLW, 0);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pclath, 0});
    if (InternalOscillatorCalibration(tables.part, tables.configurationWords) != 0 && pageCount(tables) > 1) {
        layout.SetStartupLabel(tables.labels.NewLabel());
        sink.EmitInsn(sink.CodeOf(Op::GotoLabel), layout.StartupLabel(), isa::InsnFlag::LabelOperand);
    } else {
        emitJumpToMain(sink, tables, main);
    }
    if (!icd) sink.Emit(Op::Nop);
}

// PCLATH is cleared by the reset vector: the CALL's page comes from the word's own high bits, and
// the calibration register may lie in bank 1.
void Pic14Layout::EmitStartupCode(ProgramLayout& layout) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const uint16_t osccal = InternalOscillatorCalibration(tables.part, tables.configurationWords);
    const uint32_t word = CalibrationWord(tables.part);
    sink.SetCodeGenState(3, 1);
    sink.StartInsnBlock(layout.StartupLabel());
    if (tables.part.RomSize() >= 2048) {
        sink.Emit(Op::MovLW, static_cast<uint16_t>(word >> 8));
        sink.EmitFile(Op::MovWF, FileRef{sfr::Pclath, 0});
    }
    sink.Emit(Op::Call, static_cast<uint16_t>(word & 0x7FF));
    if (osccal >= 0x80) sink.Emit(Op::BSF, sfr::Rp0Bit);
    sink.EmitFile(Op::MovWF, FileRef{osccal, 0});
    if (osccal >= 0x80) sink.Emit(Op::BCF, sfr::Rp0Bit);
    sink.Emit(Op::MovLW, 0);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pclath, 0});
    emitJumpToMain(sink, tables, mainProcedure(tables));
    sink.SetCodeGenState(3, 0);
}

void Pic14Layout::FinishImagePlacement(ProgramLayout& layout) const {
    const LayoutTables& tables = layout.tables();
    const uint16_t main = mainProcedure(tables);
    const uint32_t reset = tables.buildControl.resetAddress;
    compiler::ProgramMemory& memory = tables.programMemory;
    if (main == 0 || reset == compiler::kNoVectors) return;
    const uint32_t mainAddress = memory.ProcedureImageAddress(main);
    if (mainAddress == compiler::kNoImageAddress) return;
    uint32_t mark = reset + (tables.part.IcdMode() ? 1 : 0);
    if (layout.StartupLabel() != 0) {
        const int64_t startup = layout.GetLabelAddress(layout.StartupLabel());
        if (startup < 0) return;
        mark = static_cast<uint32_t>(startup) + calibrationMarkOffset(tables);
    }
    isa::InsnEntry entry = memory.GetCodeImageEntry(mark);
    if (entry.code != tables.target.instructionSet()->code(Op::MovLW)) return;
    entry.operand = static_cast<uint16_t>(memory.pageOf(mainAddress) * 8);
    memory.PutCodeImageEntry(entry, mark);
}

void Pic14Layout::EmitInterruptEntry(ProgramLayout& layout, uint8_t& status) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const compiler::InterruptSources& interrupts = tables.interrupts;
    compiler::ProcedureStore& store = tables.procedures;
    const uint16_t s = layout.SaveArea();
    const uint16_t n = tables.part.ScratchSize();
    const uint8_t pages = pageCount(tables);
    const bool highSfrs = tables.part.record().get(device_field::has_high_sfr) != 0;
    const uint16_t pclathSave = static_cast<uint16_t>(s + pclathSaveOffset(tables));
    const FileRef save{s, 0};
    const FileRef statusSave{static_cast<uint16_t>(s + 1), 0};
    const FileRef commonW{sfr::CommonW, 0};
    const FileRef statusReg{sfr::Status, 0};

    // Context save: nothing may change W or STATUS before they are kept.
    if (pages >= 3) {
        sink.EmitFile(Op::MovWF, commonW);
        sink.EmitFile(Op::SwapF, Dest::W, statusReg);
        sink.EmitFile(Op::ClrF, statusReg);
        sink.EmitFile(Op::MovWF, statusSave);
        move(sink, sfr::Pclath, s);
        sink.EmitFile(Op::ClrF, FileRef{sfr::Pclath, 0});
    } else if (keepsWInCommonRam(tables)) {
        sink.EmitFile(Op::MovWF, commonW);
        sink.EmitFile(Op::SwapF, Dest::W, statusReg);
        sink.EmitFile(Op::ClrF, statusReg);
        sink.EmitFile(Op::MovWF, statusSave);
        move(sink, sfr::CommonW, s);
        move(sink, sfr::Pclath, pclathSave);
        sink.EmitFile(Op::ClrF, FileRef{sfr::Pclath, 0});
        sink.EmitFile(Op::SwapF, Dest::F, save);
    } else {
        // Banks 0 and 1 only (RP1 is never set): W and STATUS are kept in bank 0 whichever bank was
        // selected, RP0 being recorded in the swapped STATUS copy.
        const uint16_t inBank1 = tables.labels.NewLabel();
        const uint16_t saved = tables.labels.NewLabel();
        sink.Emit(Op::BTFSC, sfr::Rp0Bit);
        sink.EmitJump(inBank1);
        sink.EmitFile(Op::MovWF, save);
        sink.EmitFile(Op::SwapF, Dest::W, statusReg);
        sink.EmitFile(Op::MovWF, statusSave);
        sink.EmitJump(saved);
        sink.StartInsnBlock(inBank1);
        sink.Emit(Op::BCF, sfr::Rp0Bit);
        sink.EmitFile(Op::MovWF, save);
        sink.EmitFile(Op::SwapF, Dest::W, statusReg);
        sink.EmitFile(Op::MovWF, statusSave);
        sink.EmitBit(Op::BSF, statusSave, 1);
        sink.StartInsnBlock(saved);
        move(sink, sfr::Pclath, pclathSave);
        sink.EmitFile(Op::ClrF, FileRef{sfr::Pclath, 0});
        sink.Emit(Op::BCF, sfr::IrpBit);
        sink.EmitFile(Op::SwapF, Dest::F, save);
    }
    move(sink, sfr::Fsr, static_cast<uint16_t>(s + 2));
    const uint16_t scratch = tables.part.ScratchAddress();
    for (uint16_t i = 0; i < n; ++i) move(sink, static_cast<uint16_t>(scratch + i), static_cast<uint16_t>(s + 3 + i));
    if (highSfrs) sink.Emit(Op::BCF, sfr::IrpBit);
    sink.Emit(Op::BCF, sfr::Rp0Bit);

    // Dispatch in priority order: a source whose interrupt is enabled and flagged runs its handler.
    struct Stub {
        uint16_t label;
        uint16_t handler;
    };
    std::vector<Stub> stubs;
    for (int k = 1; k <= compiler::kInterruptPositions; ++k) {
        const int slot = interrupts.InterruptAtPriority(k);
        if (slot < 1 || !interrupts.HasInterruptHandler(slot)) continue;
        const uint16_t next = tables.labels.NewLabel();
        const uint16_t handler = store.procedure(interrupts.GetInterruptHandler(slot)).entryLabel;
        testBit(sink, Op::BTFSS, interrupts.InterruptEnableBit(slot));
        sink.EmitJump(next);
        testBit(sink, Op::BTFSC, interrupts.InterruptFlagBit(slot));
        if (pages >= 2) {
            stubs.push_back({tables.labels.NewLabel(), handler});
            sink.EmitJump(stubs.back().label);
        } else {
            sink.EmitJump(handler);
        }
        sink.StartInsnBlock(next);
    }
    if (interrupts.HasInterruptHandler(-1))
        pagedJump(sink, tables, store.procedure(interrupts.GetInterruptHandler(-1)).entryLabel);

    // Restore, where every handler ends.
    layout.SetInterruptExitAddress(layout.InterruptAddress() + sink.list().count());
    sink.SetCurrentLine(0);
    move(sink, static_cast<uint16_t>(s + 2), sfr::Fsr);
    for (uint16_t i = 0; i < n; ++i) move(sink, static_cast<uint16_t>(s + 3 + i), static_cast<uint16_t>(scratch + i));
    move(sink, pclathSave, sfr::Pclath);
    sink.EmitFile(Op::SwapF, Dest::W, statusSave);
    sink.EmitFile(Op::MovWF, statusReg);
    if (keepsWInCommonRam(tables)) {
        sink.EmitFile(Op::SwapF, Dest::F, commonW);
        sink.EmitFile(Op::SwapF, Dest::W, commonW);
    } else {
        sink.Emit(Op::BCF, sfr::Rp0Bit);
        sink.EmitFile(Op::SwapF, Dest::W, save);
        sink.EmitBit(Op::BTFSC, statusSave, 1);
        sink.Emit(Op::BSF, sfr::Rp0Bit);
    }
    sink.Emit(Op::RetFIE);
    for (const Stub& stub : stubs) {
        sink.StartInsnBlock(stub.label);
        pagedJump(sink, tables, stub.handler);
    }
    (void)status;
}

// --- constant tables ------------------------------------------------------------------------------

// W holds the element number; the entry jumps to the element: a RETLW of a byte table, a GOTO of a
// jump table. PCLATH<2:0> get the high bits of the data's address in its page. When every element
// lies in the 256-word block where the data starts, ADDWF PCL,F adds the number to the address that
// follows it; otherwise the element's low byte is computed with ADDLW and its carry goes into
// PCLATH. An entry that would end just short of a block end is moved past it by NOPs first.
void Pic14Layout::EmitTableReader(ProgramLayout& layout, uint16_t table) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const PROC_RECORD& p = tables.procedures.procedure(table);
    const uint32_t elements = p.itemCount > 0 ? p.itemCount - 1 : 0;
    if (elements > 256) {
        if (compiler::IsJumpTable(tables.procedures, tables.userNames, table))
            throw compiler::Ecerror(compiler::code::InternalError, "jump table of more than 256 entries");
        EmitLargeTableReader(layout, table);
        return;
    }
    // The reader and its data are written as they stand: no W tracking, no bank selection.
    sink.SetCodeGenState(3, 1);
    uint32_t at = (layout.ProcedureStart() + sink.list().count()) % 2048;
    auto loadPclathLow = [&](uint32_t data) {
        for (unsigned bit = 0; bit < 3; ++bit)
            sink.Emit((data >> (8 + bit)) & 1 ? Op::BSF : Op::BCF, static_cast<uint16_t>(sfr::Pclath * 8 + bit));
    };
    uint32_t data = at + kShortTableEntryWords;
    if (elements + (data & 0xFF) <= 256) {
        loadPclathLow(data);
        sink.EmitFile(Op::AddWF, Dest::F, FileRef{sfr::Pcl, 0});
    } else {
        // An entry at 0xF8..0xFA of a block starts at 0xFB instead, its data at 0x02 of the next.
        if (((at + kCarryTableEntryWords + 1) & 0xFF) < 3) {
            for (uint32_t pad = 251 - (at & 0xFF); pad > 0; --pad, ++at) sink.Emit(Op::Nop);
        }
        data = at + kCarryTableEntryWords;
        loadPclathLow(data);
        sink.Emit(Op::AddLW, static_cast<uint16_t>(data & 0xFF));
        sink.Emit(Op::BTFSC, sfr::CarryBit);
        sink.EmitFile(Op::IncF, Dest::F, FileRef{sfr::Pclath, 0});
        sink.EmitFile(Op::MovWF, FileRef{sfr::Pcl, 0});
    }
    if ((layout.ProcedureStart() + sink.list().count()) % 2048 != data % 2048)
        throw compiler::Ecerror(compiler::code::InternalError, "constant table reader out of step with its data");
    EmitTableElements(layout, table);
    // The code placed after the table is generated as usual again.
    sink.SetCodeGenState(3, 0);
}

// A byte table of more than 256 elements: W holds the element number's low byte, scratch byte S4
// its high byte, read in bank 0, which every call enters with. The sum with the data's address is formed in W and S4
// (exchanged through three XORs), PCLATH takes its high byte, PCL its low one.
void Pic14Layout::EmitLargeTableReader(ProgramLayout& layout, uint16_t table) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    constexpr uint32_t kReaderWords = 10;
    const FileRef high{static_cast<uint16_t>(tables.part.ScratchAddress() + 3), 0};
    if (high.address >= kBankBytes)
        throw compiler::Ecerror(compiler::code::InternalError, "constant table reader's scratch byte outside bank 0");
    sink.SetCodeGenState(3, 1);
    const uint32_t first = sink.list().count();
    const uint32_t data = layout.ProcedureStart() + first + kReaderWords;
    sink.Emit(Op::AddLW, static_cast<uint16_t>(data & 0xFF));
    sink.Emit(Op::BTFSC, sfr::CarryBit);
    sink.EmitFile(Op::IncF, Dest::F, high);
    sink.EmitFile(Op::XorWF, Dest::F, high);
    sink.EmitFile(Op::XorWF, Dest::W, high);
    sink.EmitFile(Op::XorWF, Dest::F, high);
    sink.Emit(Op::AddLW, static_cast<uint16_t>((data >> 8) & 0xFF));
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pclath, 0});
    sink.EmitFile(Op::MovF, Dest::W, high);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pcl, 0});
    if (sink.list().count() - first != kReaderWords)
        throw compiler::Ecerror(compiler::code::InternalError, "constant table reader out of step with its data");
    EmitTableElements(layout, table);
    sink.SetCodeGenState(3, 0);
}

// --- procedures -----------------------------------------------------------------------------------

void Pic14Layout::EmitProcedureEnding(ProgramLayout& layout, uint16_t procedure) const {
    const LayoutTables& tables = layout.tables();
    InstructionSink& sink = layout.sink();
    const compiler::InterruptSources& interrupts = tables.interrupts;
    PROC_RECORD& p = tables.procedures.procedure(procedure);
    if (compiler::IsConstTable(p)) return;
    const int32_t lastItem = static_cast<int32_t>(p.itemCount) - 1;
    const uint16_t slot = interrupts.FindInterruptOfHandler(procedure);

    if (p.kind == compiler::proc_kind::Root && slot != compiler::kNoHandlerSlot) {
        sink.SetCurrentLine(static_cast<uint16_t>(lineOfItem(tables, p, lastItem) - 1));
        if (slot == 0) {
            sink.Emit(Op::RetFIE);
            return;
        }
        const bool source = slot != compiler::kDefaultHandlerSlot;
        if (source && (interrupts.InterruptOptions(slot) & compiler::interrupt_option::NoClear) == 0)
            sink.Emit(Op::BCF, interrupts.InterruptFlagBit(slot));
        sink.SetCodeGenState(1, 0);
        if (pageCount(tables) >= 2) sink.Emit(Op::BCF, sfr::PageBit0);
        if (pageCount(tables) > 2) sink.Emit(Op::BCF, sfr::PageBit1);
        sink.Emit(Op::Goto, static_cast<uint16_t>(layout.InterruptExitAddress() % 2048));
        return;
    }
    if (!EmitSharedProcedureEnding(layout, procedure, sfr::PageBit0, sfr::PageBit1)) sink.Emit(Op::RetLW, 0);
}

// --- calls ----------------------------------------------------------------------------------------

uint16_t Pic14Layout::GlobalInterruptEnableBit() const { return sfr::GlobalInterruptEnable; }

std::span<const compiler::ProcedurePass> Pic14Layout::ProcedurePasses() const {
    return wordcore::WordProcedurePasses();
}

std::unique_ptr<compiler::SizeOptimizer> Pic14Layout::MakeSizeOptimizer(compiler::ProgramLayout& layout) const {
    const LayoutTables& tables = layout.tables();
    const uint8_t pages = pageCount(tables);
    const compiler::PagedSizeOptimizer::Core core{.bankMask = 0x7F,
                                                  .pcl = sfr::Pcl,
                                                  .pageRegister = sfr::Pclath,
                                                  .pageBit0 = sfr::PageBit0 % 8,
                                                  .pageBits = static_cast<uint8_t>(pages > 2    ? 2
                                                                                   : pages == 2 ? 1
                                                                                                : 0),
                                                  .pageWords = 2048,
                                                  .callReach = 2048,
                                                  .reachMargin = {},
                                                  .interrupts = [&layout] { return layout.AnyInterruptHandler(); }};
    return std::make_unique<compiler::PagedSizeOptimizer>(
        layout.sink(), tables.labels, [&layout](uint16_t label) { return layout.GetLabelAddress(label); },
        compiler::ProcedureStackRoom(layout), core);
}

void Pic14Layout::EmitCallPageSelect(InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before) const {
    EmitPageSelect(sink, fromPage, toPage, before, sfr::PageBit0, sfr::PageBit1);
}

// The two placeholders are set to the callee's page when labels are resolved; bank 0 is selected
// before them, so that no bank selection comes between them and the CALL.
bool Pic14Layout::EmitAsmProcedureCall(InstructionSink& sink, uint32_t page,
                                       const compiler::OPERAND_RECORD& target) const {
    sink.SetCodeGenState(1, 0);
    sink.Emit(Op::BCF, sfr::PageBit1);
    sink.Emit(Op::BCF, sfr::PageBit0);
    sink.EmitInsnVar(sink.CodeOf(Op::CallLabel), target, isa::InsnFlag::AsmProcedureCall);
    sink.Emit((page & 2) != 0 ? Op::BSF : Op::BCF, sfr::PageBit1);
    sink.Emit((page & 1) != 0 ? Op::BSF : Op::BCF, sfr::PageBit0);
    return true;
}

namespace {
// The page bits a fixed-cost call sets: PCLATH,3 on parts of two pages, PCLATH,4 too on more.
uint32_t fixedCallPageBits(const compiler::SelectedPart& part) {
    const uint32_t pages = part.RomPageCount();
    return pages > 2 ? 2 : pages == 2 ? 1 : 0;
}
}  // namespace

std::optional<compiler::FixedCostCall> Pic14Layout::FixedCostCallForm(const compiler::SelectedPart& part) const {
    const uint32_t selects = 2 * fixedCallPageBits(part);
    return compiler::FixedCostCall{selects, selects};
}

// Every page bit the part has is set before the CALL (placeholders, set to the callee's page when
// labels are resolved) and set back to this page after it, whether or not the pages differ. Such a
// callee reaches no RAM but the scratch bytes: where they lie in RAM every bank shares, it runs in
// the caller's bank and the call keeps it (no selection); else bank 0 is selected first, so that
// nothing comes between the placeholders and the CALL. The mode word keeps the peephole pass off.
bool Pic14Layout::EmitFixedCostCall(const compiler::CallGeneratorTables& tables, InstructionSink& sink, uint32_t page,
                                    const compiler::OPERAND_RECORD& target) const {
    const uint32_t bits = fixedCallPageBits(tables.part);
    const uint16_t mode = sink.settings().modeWord;
    const bool keepBank = ScratchInSharedRam(tables.part);
    const uint8_t bank = sink.BankInForce();
    sink.SetCodeGenState(keepBank ? 5 : 1, 0);
    sink.SetCodeGenState(4, 1);
    if (bits > 1) sink.Emit(Op::BCF, sfr::PageBit1);
    if (bits > 0) sink.Emit(Op::BCF, sfr::PageBit0);
    sink.EmitInsnVar(sink.CodeOf(Op::CallLabel), target, bits > 0 ? isa::InsnFlag::AsmProcedureCall : 0);
    if (bits > 1) sink.Emit((page & 2) != 0 ? Op::BSF : Op::BCF, sfr::PageBit1);
    if (bits > 0) sink.Emit((page & 1) != 0 ? Op::BSF : Op::BCF, sfr::PageBit0);
    sink.SetCodeGenState(4, mode);
    if (keepBank) sink.SetCodeGenState(5, bank);
    return true;
}

void Pic14Layout::ResolveCodeLabels(const compiler::LabelResolutionTables& tables, uint8_t& status) const {
    compiler::ResolvePic14CodeLabels(tables, status);
}

}  // namespace zul::pic14
