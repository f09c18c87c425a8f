// PIC18 constant tables: the reader code in front of the data words, read with TBLRD.
//
// In: a constant table (its elements, who calls it, whether interrupts may run while it is read).
// Out: for a jump table (the table of a switch: W holds the entry number) a reader that loads
// PCLATH and PCL from the entry; for a byte table (W holds the element number's low byte, TBLPTRH
// its high byte for tables of more than 256 elements) a reader that returns the byte in W; then the
// data words. The readers take the data address from the data label itself, resolved with the other
// labels once everything is placed, so no count of the reader's words is ever relied on and
// shortening branches elsewhere cannot put the reader out of step with its data. A jump table's
// entry number is doubled into 16 bits, so tables of 128 entries and more reach every entry.
#include "Pic18Layout.h"

#include "CallGenerators.h"
#include "CodeLabels.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "SelectedPart.h"
#include "Translator.h"

namespace zul::pic18 {

using compiler::FileRef;
using compiler::LayoutTables;
using compiler::PROC_RECORD;
using compiler::ProgramLayout;
using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kBsrOffset = 8;     // S+8: bit 7 set while no interrupt is served
constexpr uint16_t kIntconOffset = 9;  // S+9: INTCON kept by a guarded read
constexpr uint32_t kByteTableLimit = 256;

// Interrupts are kept off while the table pointer is in use, unless the reader runs inside an
// interrupt (then nothing can interrupt it).
class InterruptGuard {
public:
    InterruptGuard(ProgramLayout& layout, const PROC_RECORD& table)
        : layout_(layout),
          sink_(layout.sink()),
          active_(layout.AnyInterruptHandler() && table.callsFromMain != 0),
          alsoInInterrupts_(active_ && table.callsFromInterrupts != 0) {}

    void Open() {
        if (!active_) return;
        const uint16_t done = SkipInsideAnInterrupt();
        sink_.EmitFilePair(Op::MovFF, FileRef{sfr::Intcon, 0},
                           FileRef{static_cast<uint16_t>(layout_.SaveArea() + kIntconOffset), 0});
        sink_.Emit(Op::BCF, sfr::GlobalInterruptEnable);
        sink_.StartInsnBlock(done);
    }

    // W is kept: the reader's result is in it.
    void Close() {
        if (!active_) return;
        const uint16_t done = SkipInsideAnInterrupt();
        sink_.EmitBit(Op::BTFSC, FileRef{static_cast<uint16_t>(layout_.SaveArea() + kIntconOffset), 0}, 7);
        sink_.Emit(Op::BSF, sfr::GlobalInterruptEnable);
        sink_.StartInsnBlock(done);
    }

private:
    // A reader that interrupt code runs too skips the guard while an interrupt is being served (bit
    // 7 of the saved BSR clear); answers the label where the guard ends.
    uint16_t SkipInsideAnInterrupt() {
        const uint16_t done = layout_.tables().labels.NewLabel();
        if (alsoInInterrupts_) {
            sink_.EmitBit(Op::BTFSS, FileRef{static_cast<uint16_t>(layout_.SaveArea() + kBsrOffset), 0}, 7);
            sink_.EmitJump(done);
        }
        return done;
    }

    ProgramLayout& layout_;
    compiler::InstructionSink& sink_;
    bool active_;
    bool alsoInInterrupts_;
};

void EmitLabelByte(compiler::InstructionSink& sink, Op load, uint16_t label) {
    sink.EmitInsn(sink.CodeOf(load), label, isa::InsnFlag::LabelOperand);
}

// TBLPTR := the data label + the 16-bit offset already in TBLPTRH:TBLPTRL.
void AddDataAddress(compiler::InstructionSink& sink, uint16_t data, bool largeMemory) {
    EmitLabelByte(sink, Op::MovPLW, data);
    sink.EmitFile(Op::AddWF, Dest::F, FileRef{sfr::Tblptrl, 0});
    EmitLabelByte(sink, Op::MovPHW, data);
    sink.EmitFile(Op::AddWFC, Dest::F, FileRef{sfr::Tblptrh, 0});
    if (largeMemory) {
        EmitLabelByte(sink, Op::MovPUW, data);
        sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptru, 0});
    }
}

void EmitJumpTableReader(ProgramLayout& layout, const PROC_RECORD& table, bool largeMemory) {
    compiler::InstructionSink& sink = layout.sink();
    const compiler::PR_TYPE& items = layout.tables().procedures.store();
    InterruptGuard guard(layout, table);
    guard.Open();
    // Offset = 2 * entry over 16 bits: the doubling's carry goes into TBLPTRH.
    sink.EmitFile(Op::AddWF, Dest::W, FileRef{sfr::Wreg, 0});
    sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptrl, 0});
    sink.EmitFile(Op::ClrF, FileRef{sfr::Tblptrh, 0});
    sink.EmitFile(Op::RLCF, Dest::F, FileRef{sfr::Tblptrh, 0});
    AddDataAddress(sink, table.tableDataLabel, largeMemory);
    if (largeMemory && table.itemCount > 1) {
        // The targets lie in the code the table belongs to: PCLATU from the first target's address.
        EmitLabelByte(sink, Op::MovPUW, static_cast<uint16_t>(items.at(table.firstItem + 1).c.value));
        sink.EmitFile(Op::MovWF, FileRef{sfr::Pclatu, 0});
    }
    // The entry's high byte first (the data label is even, so +1 sets bit 0), then its low byte.
    sink.EmitBit(Op::BSF, FileRef{sfr::Tblptrl, 0}, 0);
    sink.Emit(Op::TblRdPostDec);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pclath, 0});
    sink.Emit(Op::TblRd);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    guard.Close();
    sink.EmitFile(Op::MovWF, FileRef{sfr::Pcl, 0});

    sink.SetCodeGenState(3, 0);
    sink.StartInsnBlock(table.tableDataLabel);
    for (uint32_t k = 1; k < table.itemCount; ++k)
        sink.EmitInsn(sink.CodeOf(Op::DataLabel), static_cast<uint16_t>(items.at(table.firstItem + k).c.value),
                      isa::InsnFlag::LabelOperand);
}

void EmitByteTableReader(ProgramLayout& layout, uint16_t n, const PROC_RECORD& table, bool largeMemory) {
    compiler::InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const uint32_t elements = table.itemCount > 0 ? table.itemCount - 1 : 0;
    InterruptGuard guard(layout, table);
    guard.Open();
    if (elements <= kByteTableLimit) sink.EmitFile(Op::ClrF, FileRef{sfr::Tblptrh, 0});
    sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptrl, 0});
    AddDataAddress(sink, table.tableDataLabel, largeMemory);
    sink.Emit(Op::TblRdPostInc);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    guard.Close();
    sink.Emit(Op::Return);
    if (tables.part.HasErratum(erratum::FillerAfterTransfer)) sink.Emit(Op::FNop);

    sink.SetCodeGenState(3, 0);
    sink.StartInsnBlock(table.tableDataLabel);
    compiler::PR_TYPE& items = tables.procedures.store();
    uint16_t word = 0;
    for (uint32_t k = 0; k < elements; ++k) {
        const compiler::PR_ITEM& element = items.at(table.firstItem + 1 + k);
        const compiler::OPERAND_RECORD value = layout.translator().ResolveOperand(n, element.c, element.line);
        if (value.kind != compiler::operand_kind::Const)
            throw compiler::Ecerror(compiler::code::InternalError, "constant table element is no constant");
        const uint16_t byte = static_cast<uint16_t>(value.value & 0xFF);
        if (k % 2 == 0) {
            word = byte;
        } else {
            sink.EmitInsn(sink.CodeOf(Op::DataWord), static_cast<uint16_t>(word | byte << 8), isa::InsnFlag::RawWord);
            word = 0;
        }
    }
    if (elements % 2 != 0) sink.EmitInsn(sink.CodeOf(Op::DataWord), word, isa::InsnFlag::RawWord);
}

}  // namespace

void Pic18Layout::EmitTableReader(ProgramLayout& layout, uint16_t table) const {
    const LayoutTables& tables = layout.tables();
    const PROC_RECORD& p = tables.procedures.procedure(table);
    const bool largeMemory = tables.part.RomSize() > kPageWords;
    layout.sink().SetCodeGenState(3, 1);
    if (compiler::IsJumpTable(tables.procedures, tables.userNames, table))
        EmitJumpTableReader(layout, p, largeMemory);
    else
        EmitByteTableReader(layout, table, p, largeMemory);
}

}  // namespace zul::pic18
