// 12-bit call vectors, constant-table readers, procedure endings, the page selection of calls and
// label resolution.
#include "Pic12Layout.h"

#include "CallGenerators.h"
#include "CodeLabels.h"
#include "ConfigurationWords.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InstructionSink.h"
#include "PagedSizeOptimizer.h"
#include "Pic12LabelResolution.h"
#include "Pic12ShadowStores.h"
#include "WordCoreLayout.h"
#include "ProcedureStore.h"
#include "ProgramLayout.h"
#include "ProgramMemory.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Translator.h"
#include "UserNames.h"
#include "WordProcedurePasses.h"

#include <vector>

namespace zul::pic12 {

using compiler::FileRef;
using compiler::InstructionSink;
using compiler::LayoutTables;
using compiler::PROC_RECORD;
using compiler::ProgramLayout;
using isa::Dest;
using isa::Op;

namespace {

// A CALL and a write of PCL reach the words below this in a page.
constexpr uint32_t kCallReach = 256;

uint8_t pageCount(const LayoutTables& tables) { return tables.part.RomPageCount(); }

// The page bits set to `page` where they differ from `from` (every bit the part has when `from` is
// unknown).
void selectPage(InstructionSink& sink, const compiler::SelectedPart& part, int64_t from, uint32_t page) {
    const uint8_t pages = part.RomPageCount();
    const uint32_t bits = pages > 2 ? 3u : pages == 2 ? 1u : 0u;
    const uint32_t other = from < 0 ? page ^ bits : static_cast<uint32_t>(from);
    wordcore::EmitPageSelect(sink, other, page, true, sfr::PageBit0, sfr::PageBit1);
}

uint16_t mainProcedure(const LayoutTables& tables) {
    const uint16_t name = tables.userNames.MainProcId();
    return name == 0 ? 0 : tables.procedures.FindProcedure(name);
}

// Words of the page selection in front of a vector's GOTO (at most).
uint32_t pageSelectWords(const compiler::SelectedPart& part) {
    const uint8_t pages = part.RomPageCount();
    return pages > 2 ? 2 : pages == 2 ? 1 : 0;
}

// The free segment the page's vector block goes in front of: the lowest one of the page, which must
// start below word 256 (where a CALL reaches), at word 0 on page 0 (where execution arrives from the
// last word). Code bound by #org may stand below it.
uint16_t firstSegmentOfPage(compiler::SegmentMap& segments, uint32_t page) {
    uint16_t first = 0;
    for (uint16_t n = 1; n <= segments.SegmentCount(); ++n) {
        const compiler::ORG_SEGMENT& s = segments.Segment(n);
        if (s.page != page || s.owner != 0 || s.start >= kCallReach || (page == 0 && s.start != 0)) continue;
        if (first == 0 || s.start < segments.Segment(first).start) first = n;
    }
    return first;
}

// The page's vector block will move the code of its first segment up: that segment shrinks by the
// block's words as its entries are made, so that everything placed there still fits once the block
// stands in front. Code bound to its address (#org) further up the page stays where it is.
void reserveVectorWords(compiler::SegmentMap& segments, compiler::ProgramMemory& memory, uint32_t page,
                        uint32_t words) {
    const uint16_t first = firstSegmentOfPage(segments, page);
    if (first == 0)
        throw compiler::Ecerror(compiler::code::OutOfRom, "#org code where a page's call vectors must stand");
    if (segments.SegmentFreeWords(first) < words) throw compiler::Ecerror(compiler::code::OutOfRom, "");
    const int image = memory.ImageOfPage(page);
    const uint32_t kept = image >= 0 ? memory.Image(image).vectorWordsReserved : 0;
    compiler::ORG_SEGMENT& s = segments.Segment(first);
    if (s.start + kept + words > kCallReach) throw compiler::Ecerror(compiler::code::OutOfRom, "");
    s.end = static_cast<uint16_t>(s.end - words);
    if (image >= 0) memory.MutableImage(image).vectorWordsReserved += words;
}

// The vector label that calls of `callee` from the page aim at, entered when the page has none;
// `everyPageBit` makes the vector set every page bit (the room kept for a vector allows that).
uint16_t vectorLabel(compiler::ProgramMemory& memory, compiler::SegmentMap& segments, compiler::CodeLabels& labels,
                     const compiler::SelectedPart& part, uint32_t page, uint16_t callee, bool everyPageBit = false) {
    const int image = memory.ImageOfPage(page);
    if (image < 0) throw compiler::Ecerror(compiler::code::InternalError, "call from a page without an image");
    std::vector<compiler::CallVector>& vectors = memory.MutableImage(image).callVectors;
    for (compiler::CallVector& v : vectors) {
        if (v.callee != callee) continue;
        v.everyPageBit = v.everyPageBit || everyPageBit;
        return v.vector;
    }
    reserveVectorWords(segments, memory, page, 1 + pageSelectWords(part));
    vectors.push_back({callee, labels.NewLabel(), everyPageBit});
    return vectors.back().vector;
}

// Puts the page's vector block in front of its code: everything placed in the page moves up.
void placeVectorBlock(ProgramLayout& layout, int imageIndex, uint16_t main) {
    const LayoutTables& tables = layout.tables();
    compiler::ProgramMemory& memory = tables.programMemory;
    InstructionSink& sink = layout.sink();
    compiler::CodeImage& image = memory.MutableImage(imageIndex);
    const uint32_t page = static_cast<uint32_t>(image.page);

    std::vector<compiler::CallVector> vectors = image.callVectors;
    if (page == 0 && main != 0) vectors.insert(vectors.begin(), {tables.procedures.procedure(main).entryLabel, 0});
    const uint16_t osccal = tables.part.record().get(device_field::osccal_location);
    const bool calibrate = page == 0 && osccal != 0;
    if (vectors.empty() && !calibrate) return;

    sink.ClearInsnList();
    sink.SetCodeGenState(3, 1);
    if (calibrate) sink.EmitFile(Op::MovWF, FileRef{osccal, 0});
    std::vector<compiler::ListLabel> labels;
    for (const compiler::CallVector& v : vectors) {
        const int64_t address = memory.LabelImageAddress(v.callee);
        if (v.vector != 0) labels.push_back({v.vector, static_cast<uint16_t>(sink.list().count() + 1)});
        if (address < 0) {
            // Code brought in as an object is placed after the layout: the page bits in front of the
            // jump are placeholders that label resolution sets to the callee's page.
            if (pageCount(tables) > 2) {
                sink.Emit(Op::BCF, sfr::PageBit0);
                sink.Emit(Op::BCF, sfr::PageBit1);
            } else if (pageCount(tables) == 2) {
                sink.Emit(Op::BCF, sfr::PageBit0);
            }
            sink.EmitInsn(sink.CodeOf(Op::PagedGotoLabel), v.callee, isa::InsnFlag::LabelOperand);
            continue;
        }
        selectPage(sink, tables.part, v.everyPageBit ? -1 : int64_t{page},
                   memory.pageOf(static_cast<uint32_t>(address)));
        sink.EmitInsn(sink.CodeOf(Op::GotoLabel), v.callee, isa::InsnFlag::LabelOperand);
    }
    sink.SetCodeGenState(3, 0);
    const uint32_t length = sink.list().count();
    compiler::SegmentMap& segments = tables.segmentMap;
    const uint16_t first = firstSegmentOfPage(segments, page);
    if (first == 0 || length > image.vectorWordsReserved)
        throw compiler::Ecerror(compiler::code::InternalError, "no room kept for the call vectors of a page");
    // The first segment as it was before its words were kept for the block: its code moves up.
    compiler::ORG_SEGMENT& segment = segments.Segment(first);
    const uint32_t regionStart = segment.start;
    const uint32_t regionEnd = segment.end + 1u + image.vectorWordsReserved;
    for (uint32_t i = regionEnd - length; i-- > regionStart;) image.slots[i + length] = image.slots[i];
    for (uint32_t i = 0; i < length; ++i) image.slots[regionStart + i] = sink.list().entry(i + 1);
    for (compiler::ImageLabel& label : image.labels)
        if (label.address >= regionStart && label.address < regionEnd)
            label.address = static_cast<uint16_t>(label.address + length);
    for (const compiler::ListLabel& label : labels)
        image.labels.push_back({label.label, static_cast<uint16_t>(regionStart + label.index - 1)});
    if (image.used <= regionStart)
        image.used = regionStart + length;
    else if (image.used <= regionEnd - length)
        image.used += length;
    image.vectorBlockWords = length;
    segment.used = static_cast<uint16_t>(segment.used + length);
    sink.ClearInsnList();
}

// Tables are entered by a write of PCL: the reader and every element must lie below word 256 of
// the page, at the addresses where they finally stand.
void checkTablesInReach(const LayoutTables& tables) {
    compiler::ProcedureStore& store = tables.procedures;
    compiler::ProgramMemory& memory = tables.programMemory;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& p = store.procedure(n);
        if (!compiler::IsConstTable(p) || p.placed == 0) continue;
        const uint32_t address = memory.ProcedureImageAddress(n);
        if (address == compiler::kNoImageAddress) continue;
        const uint32_t elements = p.itemCount > 0 ? p.itemCount - 1 : 0;
        if (memory.withinPage(address) + elements >= kCallReach) throw compiler::Ecerror(compiler::code::OutOfRom, "");
    }
}

}  // namespace

bool Pic12Layout::KeepsCalibrationWord(const LayoutTables& tables) {
    const compiler::ConfigurationWords& fuses = tables.configurationWords;
    return fuses.FuseKeywordState("INTRC") == 2 || fuses.FuseKeywordState("INTRC_IO") == 2;
}

// The last program word is where execution starts: it keeps the calibration MOVLW or gets GOTO 0,
// and never code.
void Pic12Layout::ReserveProgramWords(const compiler::ProgramWordsTables& tables) const {
    const uint32_t last = tables.part.RomSize() - 1;
    compiler::SegmentMap& segments = tables.segmentMap;
    if (segments.FindOrgSegment(last, last)) segments.CloseOrgSegment();
    // Page 0's block: the calibration store and main's vector.
    const bool calibrate = tables.part.record().get(device_field::osccal_location) != 0;
    reserveVectorWords(tables.segmentMap, tables.programMemory, 0,
                       (calibrate ? 1 : 0) + 1 + pageSelectWords(tables.part));
}

// The reader and every element below word 256 of the page, also once the page's call vectors (as
// many as are kept so far) stand in front of the code of its first segment.
bool Pic12Layout::TableFitsAt(const compiler::ProgramWordsTables& tables, uint16_t table, uint32_t address) const {
    compiler::ProgramMemory& memory = tables.programMemory;
    const PROC_RECORD& p = tables.procedures.procedure(table);
    const uint32_t elements = p.itemCount > 0 ? p.itemCount - 1 : 0;
    const uint32_t page = memory.pageOf(address);
    uint32_t within = memory.withinPage(address);
    compiler::SegmentMap& segments = tables.segmentMap;
    const int image = memory.ImageOfPage(page);
    if (const uint16_t first = firstSegmentOfPage(segments, page); first != 0 && image >= 0) {
        const compiler::CodeImage& code = memory.Image(image);
        const compiler::ORG_SEGMENT& region = segments.Segment(first);
        if (within >= region.start && within <= region.end + code.vectorWordsReserved)
            within += code.vectorWordsReserved;
    }
    return within + elements < kCallReach;
}

// W holds the element number: the write of PCL jumps to the element, a RETLW of a byte table or a
// GOTO of a jump table, all of them below word 256 of the page.
void Pic12Layout::EmitTableReader(ProgramLayout& layout, uint16_t table) const {
    InstructionSink& sink = layout.sink();
    const LayoutTables& tables = layout.tables();
    const PROC_RECORD& p = tables.procedures.procedure(table);
    const uint32_t elements = p.itemCount > 0 ? p.itemCount - 1 : 0;
    const uint32_t within = tables.programMemory.withinPage(layout.ProcedureStart() + sink.list().count());
    if (within + elements >= kCallReach) throw compiler::Ecerror(compiler::code::OutOfRom, "");
    sink.SetCodeGenState(3, 1);
    sink.EmitFile(Op::AddWF, Dest::F, FileRef{sfr::Pcl, 0});
    wordcore::EmitTableElements(layout, table);
    sink.SetCodeGenState(3, 0);
}

void Pic12Layout::EmitProcedureEnding(ProgramLayout& layout, uint16_t procedure) const {
    const LayoutTables& tables = layout.tables();
    if (compiler::IsConstTable(tables.procedures.procedure(procedure))) return;
    if (!wordcore::EmitSharedProcedureEnding(layout, procedure, sfr::PageBit0, sfr::PageBit1))
        layout.sink().Emit(Op::RetLW, 0);
    const std::optional<uint16_t> copy = tables.part.PointerBits() == 8 ? tables.part.FsrShadowAddress() : std::nullopt;
    if (copy && layout.sink().settings().optimization >= 1) compiler::DropUnreadPointerCopyStores(layout.sink(), *copy);
}

void Pic12Layout::FinishImagePlacement(ProgramLayout& layout) const {
    const LayoutTables& tables = layout.tables();
    compiler::ProgramMemory& memory = tables.programMemory;
    const uint16_t main = mainProcedure(tables);
    for (int image = 0; image < memory.ImageCount(); ++image)
        if (memory.Image(image).page >= 0) placeVectorBlock(layout, image, main);
    checkTablesInReach(tables);
    if (!KeepsCalibrationWord(tables)) {
        isa::InsnEntry jump = memory.EmptyEntry();
        jump.code = tables.target.instructionSet()->code(Op::Goto).value_or(jump.code);
        jump.operand = 0;
        memory.PutCodeImageEntry(jump, tables.part.RomSize() - 1);
    }
}

void Pic12Layout::EmitCallPageSelect(InstructionSink& sink, uint32_t fromPage, uint32_t toPage, bool before) const {
    wordcore::EmitPageSelect(sink, fromPage, toPage, before, sfr::PageBit0, sfr::PageBit1);
}

// CALL to the callee's vector in this page, which sets the page bits for the callee; they are set
// back after it returns (both of them when the callee's page is not known yet: a procedure brought in
// as object code). A call made under the fixed-cost mode word (a delay routine's) costs the same
// wherever caller and callee lie: it always runs through the vector, which sets every page bit, and
// every page bit is set back after it.
bool Pic12Layout::EmitProcedureCall(const compiler::CallGeneratorTables& tables, InstructionSink& sink, uint32_t page,
                                    int64_t calleePage, const compiler::OPERAND_RECORD& target) const {
    const bool fixedCost = sink.settings().modeWord == isa::kFixedCostCallMode;
    compiler::OPERAND_RECORD vector = target;
    vector.value = vectorLabel(tables.programMemory, tables.segmentMap, tables.labels, tables.part, page,
                               static_cast<uint16_t>(target.value), fixedCost);
    sink.EmitInsnVar(sink.CodeOf(Op::CallLabel), vector, fixedCost ? isa::InsnFlag::ThroughVector : 0);
    if (fixedCost)
        selectPage(sink, tables.part, -1, page);
    else if (calleePage != static_cast<int64_t>(page))
        selectPage(sink, tables.part, calleePage, page);
    return true;
}

// A write of PCL clears bit 8 of the program counter: the jump takes the page bits from address
// bits 9 and 10 (bits 1 and 2 of the high byte) and lands below word 256 of that page. Every code
// address loaded into W on this core is a vector's (GenCoreMachCode), which lies there.
bool Pic12Layout::GenComputedJump(compiler::Translator& translator, const compiler::ResolvedItem& item) const {
    InstructionSink& sink = translator.sink();
    const compiler::TranslatorTables& tables = translator.tables();
    compiler::WRecord w;
    // A one-byte address lies in page 0.
    const compiler::ByteRef high = translator.SizeOf(item.a) >= 2 || item.a.kind == compiler::operand_kind::Const
                                       ? translator.GetOperandByte(item.a, 1, w)
                                       : compiler::ByteRef::Constant(0);
    if (!high.isFile() && !high.isConst())
        throw compiler::Ecerror(compiler::code::InternalError, "computed jump through W");
    const uint32_t bits = pageSelectWords(tables.part);
    for (uint32_t k = 0; k < bits; ++k) {
        const uint16_t pageBit = k == 0 ? sfr::PageBit0 : sfr::PageBit1;
        if (high.isConst()) {
            sink.Emit((high.value >> (1 + k)) & 1 ? Op::BSF : Op::BCF, pageBit);
            continue;
        }
        sink.Emit(Op::BCF, pageBit);
        sink.Emit(Op::BTFSC, static_cast<uint16_t>(high.value * 8 + 1 + k));
        sink.Emit(Op::BSF, pageBit);
    }
    translator.GenMoveByteViaW(compiler::ByteRef::File(sfr::Pcl), translator.GetOperandByte(item.a, 0, w));
    return true;
}

// The address of a label loaded into W (the real-time kernel's resume addresses) is that of a
// vector in page 0, below word 256, which a computed jump reaches and which jumps on to the label.
bool Pic12Layout::GenCoreMachCode(compiler::Translator& translator, uint8_t code,
                                  const compiler::OPERAND_RECORD& operand, uint32_t&) const {
    InstructionSink& sink = translator.sink();
    if (operand.kind != compiler::operand_kind::Lab ||
        (code != sink.CodeOf(Op::MovPLW) && code != sink.CodeOf(Op::MovPHW)))
        return false;
    compiler::OPERAND_RECORD vector = operand;
    const compiler::TranslatorTables& tables = translator.tables();
    vector.value = vectorLabel(tables.programMemory, tables.segmentMap, tables.labels, tables.part, 0,
                               static_cast<uint16_t>(operand.value));
    sink.EmitInsnVar(code, vector);
    return true;
}

// A subroutine the size optimizer makes is called directly (not through a vector): it is kept only
// where it stays below word 256 of its page once the vector block is in front, with a vector for
// every procedure and for main, and the calibration store.
std::span<const compiler::ProcedurePass> Pic12Layout::ProcedurePasses() const {
    return wordcore::WordProcedurePasses();
}

std::unique_ptr<compiler::SizeOptimizer> Pic12Layout::MakeSizeOptimizer(ProgramLayout& layout) const {
    const LayoutTables& tables = layout.tables();
    const compiler::PagedSizeOptimizer::Core core{
        .bankMask = 0x1F,
        .pcl = sfr::Pcl,
        .pageRegister = sfr::Status,
        .pageBit0 = sfr::PageBit0 % 8,
        .pageBits = static_cast<uint8_t>(pageSelectWords(tables.part)),
        .pageWords = 512,
        .callReach = kCallReach,
        .reachMargin = [&tables] { return (tables.procedures.count() + 1u) * (1 + pageSelectWords(tables.part)) + 1u; },
        .returnKeepsW = false,
        .ramFrom = 0x08,
        .interrupts = {}};
    return std::make_unique<compiler::PagedSizeOptimizer>(
        layout.sink(), tables.labels, [&layout](uint16_t label) { return layout.GetLabelAddress(label); },
        compiler::ProcedureStackRoom(layout), core);
}

void Pic12Layout::ResolveCodeLabels(const compiler::LabelResolutionTables& tables, uint8_t& status) const {
    compiler::ResolvePic12CodeLabels(tables, status);
}

}  // namespace zul::pic12
