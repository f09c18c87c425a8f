// Program layout: vectors and interrupt entry, first-fit placement of every procedure after its
// callees, the procedure address records, label resolution and the address list of the symbol map.
#include "ProgramLayout.h"

#include "BuildControl.h"
#include "BuiltinLibrary.h"
#include "CallTree.h"
#include "CodeLabels.h"
#include "DebugLog.h"
#include "DataMemory.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "HexDigits.h"
#include "IdentifierTable.h"
#include "InstructionSink.h"
#include "InterruptSources.h"
#include "LayoutPassContext.h"
#include "LineTable.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"
#include "TargetLayout.h"
#include "Translator.h"
#include "UserNames.h"

#include <stdexcept>
#include <vector>

namespace zul::compiler {

namespace {

// Erratum "Skip 800-807": the part must not execute these words.
constexpr unsigned kSkipWordsErratum = 7;
constexpr uint32_t kSkippedFirst = 0x800;
constexpr uint32_t kSkippedLast = 0x807;

}  // namespace

// The target must have a layout, since the pointer it answers is dereferenced here. The optimizer
// is made from *this while the constructor is still running.
ProgramLayout::ProgramLayout(const LayoutTables& tables, const CallTree& tree, InstructionSink& sink,
                             Translator& translator)
    : tables_(tables),
      programWords_{tables.part, tables.segmentMap, tables.programMemory, tables.procedures, tables.romData},
      tree_(tree),
      sink_(sink),
      translator_(translator),
      segments_(tables.segmentMap),
      memory_(tables.programMemory),
      target_(*tables.target.layout()),
      optimizer_(target_.MakeSizeOptimizer(*this)) {}

ProgramLayout::~ProgramLayout() = default;

// --- what the target and the call generators read ---------------------------------------------------

uint16_t ProgramLayout::SaveArea() const { return tree_.InterruptSaveArea(); }

// An interrupt can arrive at the deepest point of main, so the two depths add up. A sum equal to
// the stack size still fits: 5 and 3 levels on a stack of 8.
bool ProgramLayout::FitsReturnStack(const std::vector<uint8_t>& extraLevels) const {
    const StackDepths depths = tree_.GetStackDepths(extraLevels);
    return depths.main + depths.worstInterrupt <= tables_.part.PartStackSize();
}

uint16_t ProgramLayout::InterruptEnableSaveByte() const {
    return static_cast<uint16_t>(SaveArea() + target_.InterruptEnableSaveOffset(tables_.part));
}

uint32_t ProgramLayout::InterruptAddress() const { return tables_.buildControl.interruptAddress; }

// GenerateStartupCode emits the compiler's interrupt entry on a true answer, and
// BindGlobalInterruptHandler takes the same answer as a clash with the global routine.
bool ProgramLayout::AnyInterruptHandler() const { return tables_.interrupts.AnyInterruptHandler(true, false, true); }

bool ProgramLayout::SecondPointerFree() const {
    // The general interrupt entry keeps FSR1; a fast handler or the program's own global routine
    // keeps only what it saves itself. A routine that keeps FSR1 across calls (printf's float
    // conversions calling the program's output function) leaves it to that routine.
    return !tables_.interrupts.AnyFastInterrupt() && !tables_.interrupts.HasInterruptHandler(0) &&
           !tables_.builtins.SecondPointerKeptAcrossCalls();
}

bool ProgramLayout::InterruptsHandledByGlobalRoutine() const { return tables_.interrupts.HasInterruptHandler(0); }

uint16_t ProgramLayout::MainProcedure() const {
    // 0 stands for no main, both as identifier and as procedure number; LayoutProgram turns it
    // into NoMainFunction.
    const uint16_t main = tables_.userNames.MainProcId();
    return main == 0 ? 0 : tables_.procedures.FindProcedure(main);
}

std::string ProgramLayout::ProcedureName(uint16_t n) const {
    return tables_.userNames.GetUserIdName(tables_.procedures.procedure(n).identifier);
}

int64_t ProgramLayout::GetLabelAddress(uint16_t label) const {
    // Labels already stored in an image come first, then those of the list being generated. List
    // indexes count from 1, and 0 means not there: index 1 in a procedure starting at 0x100 is
    // address 0x100. A label known to neither gives -1, so callers must be ready for a label that
    // has no address yet.
    const int64_t inImage = memory_.LabelImageAddress(label);
    if (inImage >= 0) return inImage;
    const uint32_t index = sink_.list().LabelInsnIndex(label);
    if (index != 0) return int64_t{index} + procedureStart_ - 1;
    return -1;
}

// --- phase G --------------------------------------------------------------------------------------

void ProgramLayout::LayoutProgram() {
    // The steps share one status: after the first error the remaining placement is passed over,
    // and a single report is made at the end. Exceptions are turned into a status too, so none
    // derived from std::exception leaves the placement steps.
    uint8_t status = code::NoErrors;
    ProcedureStore& store = tables_.procedures;
    failedStatement_ = 0;
    try {
        const SelectedPart& part = tables_.part;
        currentImage_ = 0;
        optimizer_->ResetSharedSequences();
        boundHandler_ = {};
        const uint16_t main = MainProcedure();
        // The kind must be set before the placement loops, because the second one finds main by
        // it.
        if (main != 0) store.procedure(main).kind = proc_kind::Main;

        // The range is claimed before any code is placed, so that later searches for room find it
        // taken.
        if (part.HasErratum(kSkipWordsErratum)) {
            segments_.FindOrgSegment(kSkippedFirst, kSkippedLast);
            segments_.CloseOrgSegment();
        }
        target_.ReserveProgramWords(programWords_);
        currentSegment_ = segments_.FindSegmentWithRoom(1, 4);

        GenerateStartupCode(status);
        // Owner -1 selects the constant tables that belong to no procedure. Owned ones wait until
        // their owner is placed.
        PlaceOwnedConstTables(-1, status);

        if (main == 0 && status == code::NoErrors) status = code::NoMainFunction;
        // Other roots and ConstBT procedures go first, each after its callees, and main goes last.
        // A procedure reached from several of them is placed once, because placed is tested before
        // each placement.
        for (uint16_t n = 1; n <= store.count() && status == code::NoErrors; ++n) {
            const PROC_RECORD& p = store.procedure(n);
            if (p.placed == 0 && (p.kind == proc_kind::ConstBT || p.kind == proc_kind::Root))
                PlaceProcedureTree(n, status);
        }
        for (uint16_t n = 1; n <= store.count() && status == code::NoErrors; ++n)
            if (store.procedure(n).placed == 0 && store.procedure(n).kind == proc_kind::Main)
                PlaceProcedureTree(n, status);
        if (status == code::NoErrors) FinishImagePlacement();
    } catch (const Ecerror& error) {
        // An error without text leaves the diagnostics' context as it is.
        status = error.code();
        if (*error.what() != '\0') tables_.diagnostics.SetErrorContext(error.what());
    } catch (const std::exception&) {
        tables_.diagnostics.SetErrorContext("QO_PR");
        status = code::InternalError;
    }
    if (status != code::NoErrors) reportLayoutError(status);
}

// An error met while a statement's code was made is reported at that statement's line (the
// scanner has long left it); other layout errors where the source ended.
void ProgramLayout::reportLayoutError(uint8_t status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    // Zero means that no statement was being translated when the error arose.
    if (failedStatement_ <= 0) {
        diagnostics.ReportError(status, report::AtErrorPosition);
        return;
    }
    std::vector<IntermediateLine> lines;
    try {
        // The file and line are recovered by reading the intermediate lines back. When that fails,
        // the error is still reported, at the general error position.
        lines = ReadIntermediateLines(tables_.reader.GetDiagnosticsFileName());
    } catch (const std::exception&) {
        diagnostics.ReportError(status, report::AtErrorPosition);
        return;
    }
    const StatementPlace place = PlaceOfStatement(lines, static_cast<uint32_t>(failedStatement_));
    SourcePosition position;
    position.file = place.file;
    position.line = static_cast<uint16_t>(place.line);
    position.column = 1;
    position.length = 0;
    diagnostics.SetReportPosition(position);
    diagnostics.ReportError(status, report::AtReportPosition);
}

// The one instruction list serves the reset vector, the interrupt entry and the start-up code in
// turn. Each part has to be placed before the list is cleared for the next.
void ProgramLayout::GenerateStartupCode(uint8_t& status) {
    const BUILD_CONTROL_RECORD& build = tables_.buildControl;
    sink_.SetCurrentLine(0);
    sink_.ClearInsnList();
    target_.EmitResetVector(*this);
    // With kNoVectors the code is still emitted, but neither vector range is claimed and nothing
    // is stored there.
    if (build.resetAddress != kNoVectors) PlaceVectorCode(build.resetAddress, "for reset", status);

    sink_.ClearInsnList();
    if (status == code::NoErrors && AnyInterruptHandler()) {
        target_.EmitInterruptEntry(*this, status);
        if (status == code::NoErrors && build.resetAddress != kNoVectors)
            PlaceVectorCode(InterruptAddress(), "for ISR", status);
    }
    if (status == code::NoErrors && InterruptsHandledByGlobalRoutine()) BindGlobalInterruptHandler(status);

    // Code between the reset vector and main goes to the first segment with room for it.
    sink_.ClearInsnList();
    // Without a start-up label there is no such code to place. The search needs the finished list,
    // since its length is the room asked for.
    if (status == code::NoErrors && startupLabel_ != 0) {
        target_.EmitStartupCode(*this);
        const uint16_t segment = segments_.FindSegmentWithRoom(1, sink_.list().count());
        if (segment == 0 || segment > segments_.SegmentCount())
            status = code::OutOfRom;
        else
            PlaceInsnsInImage(segment);
    }
}

// The list at a vector address: the range becomes a reserved segment holding it. An address in a
// page above the first goes into the image of its own page.
void ProgramLayout::PlaceVectorCode(uint32_t address, const std::string& context, uint8_t& status) {
    const uint32_t count = sink_.list().count();
    // An empty list claims no segment; without this test last would lie before address.
    if (count == 0) return;
    // Both ends belong to the range: three words at 4 take 4 to 6.
    const uint32_t last = address + count - 1;
    if (!segments_.FindOrgSegment(address, last)) {
        status = segments_.ReportOrgOverlap(address, last, context);
        return;
    }
    // The code must be stored while the range is still the current #org segment, so closing comes
    // after it.
    PlaceInsnsInImage(segments_.CurrentOrgSegment());
    segments_.CloseOrgSegment();
}

// #INT_GLOBAL code starts at the interrupt vector with no context save of the compiler's: it is
// generated there once to learn its size, and the range is bound to it. Placement later takes that
// same code: generated again, with more labels placed and other sequences recorded, it could need
// more words than the range has. Its jump tables go elsewhere in the page.
void ProgramLayout::BindGlobalInterruptHandler(uint8_t& status) {
    // The compiler's interrupt entry and the global routine would both claim the same vector
    // address.
    if (AnyInterruptHandler()) {
        status = code::DuplicateInterruptFunction;
        return;
    }
    const uint16_t handler = tables_.interrupts.GetInterruptHandler(0);
    const uint32_t address = InterruptAddress();
    currentImage_ = memory_.ImageOfPage(memory_.pageOf(address));
    if (currentImage_ < 0) currentImage_ = 0;
    // The records that generation adds are copied and then removed, since ProduceProcedureCode
    // adds them again when the handler is really placed. With 10 records before and 13 after,
    // numbers 11 to 13 are kept here and the count goes back to 10. The copy has to come before
    // the truncation, and both before the status test, so a failed generation leaves no records
    // behind either.
    const uint32_t lineRecords = memory_.LineRecordCount();
    GenerateProcedureCode(handler, address, status);
    boundHandler_ = {handler, address, sink_.list(), {}};
    for (uint32_t r = lineRecords + 1; r <= memory_.LineRecordCount(); ++r)
        boundHandler_.records.push_back(memory_.LineRecord(r));
    memory_.TruncateLineRecords(lineRecords);
    if (status != code::NoErrors) return;
    // Code of no words still binds one word; otherwise the range would end before it starts.
    const uint32_t last = address + std::max<uint32_t>(sink_.list().count(), 1) - 1;
    if (!segments_.FindOrgSegment(address, last)) {
        status = segments_.ReportOrgOverlap(address, last, "for ISR");
        return;
    }
    // The handler is tied to the range while that segment is open. PlaceProcedure then goes to it
    // through orgSegment, at the address the code was made for.
    tables_.procedures.AttachProcedureToOrg(handler);
    segments_.CloseOrgSegment();
}

// Copies the current list to the segment's next free word and moves the segment's fill mark past
// it. The caller must have made sure that the list fits, because no room is checked here.
void ProgramLayout::PlaceInsnsInImage(uint16_t segment) {
    const InsnList& list = sink_.list();
    const uint32_t start = segments_.SegmentNextFree(segment);
    std::vector<isa::InsnEntry> entries;
    for (uint32_t i = 1; i <= list.count(); ++i) entries.push_back(list.entry(i));
    std::vector<ListLabel> labels;
    for (const InsnList::LabelPlace& place : list.labels())
        labels.push_back({place.label, static_cast<uint16_t>(place.index)});
    const int image = memory_.ImageOfPage(memory_.pageOf(start));
    if (image < 0) throw Ecerror(code::InternalError, "vector outside program memory");
    memory_.StoreInsnsInImage(image, memory_.withinPage(start), entries, labels);
    // The sequences become available for sharing once the code holding them has its final place.
    optimizer_->KeepSharedSequences();
    segments_.Segment(segment).used = static_cast<uint16_t>(segments_.Segment(segment).used + list.count());
}

void ProgramLayout::PlaceOwnedConstTables(int32_t owner, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    for (uint16_t t = 1; t <= store.count() && status == code::NoErrors; ++t) {
        const PROC_RECORD& p = store.procedure(t);
        // Tables without calls take no program memory, and those already placed are passed over,
        // so the scan can be repeated.
        if (!IsConstTable(p) || p.owner != owner || TotalCalls(p) == 0 || p.placed != 0) continue;
        // An owned table goes straight to PlaceProcedure, because PlaceProcedureTree passes over
        // procedures whose ownedTable is set.
        if (owner < 0)
            PlaceProcedureTree(t, status);
        else
            PlaceProcedure(t, status);
    }
}

void ProgramLayout::PlaceProcedureTree(uint16_t n, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    // A procedure reached by a second caller ends here, and after an error the whole recursion
    // unwinds without placing more.
    if (status != code::NoErrors || store.procedure(n).placed != 0) return;
    // Callees come first, so that their addresses are known when the caller is generated. Owned
    // tables are left out, as they follow their owner.
    if (tree_.CountCallsExpanded(n) > 0 || store.procedure(n).kind == proc_kind::ConstBT) {
        for (uint16_t callee : tree_.Callees(store.procedure(n)))
            if (callee != 0 && store.procedure(callee).ownedTable == 0) PlaceProcedureTree(callee, status);
    }
    const PROC_RECORD& p = store.procedure(n);
    // Inline and separate assembly procedures get no place of their own, though their callees were
    // placed above.
    if (status != code::NoErrors || p.kind == proc_kind::Inline || p.kind == proc_kind::SeparateAsm ||
        p.ownedTable != 0)
        return;
    PlaceProcedure(n, status);
    // The tables come after the owner because PlaceProcedure reads the owner's image to choose
    // their page.
    if (status == code::NoErrors && store.procedure(n).ownsTables != 0) PlaceOwnedConstTables(n, status);
}

void ProgramLayout::PlaceProcedure(uint16_t n, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    const PROC_RECORD& p = store.procedure(n);
    // An owned table starts in the page of its placed owner. Both placed and imageIndex are
    // tested, since FitProcedureInSegment sets placed before it knows whether the code fits.
    if (p.ownedTable != 0 && p.owner > 0 && store.procedure(static_cast<uint16_t>(p.owner)).imageIndex != kNoImage &&
        store.procedure(static_cast<uint16_t>(p.owner)).placed != 0) {
        const CodeImage& image = memory_.Image(store.procedure(static_cast<uint16_t>(p.owner)).imageIndex);
        currentSegment_ = segments_.FindFreeSegmentInPage(static_cast<uint8_t>(image.page));
    } else if (currentSegment_ == 0 || currentSegment_ > segments_.SegmentCount() ||
               segments_.Segment(currentSegment_).owner != 0) {
        currentSegment_ = segments_.FindSegmentWithRoom(1, 4);
    }

    // A table bound by #org keeps its segment even when another would suit it better.
    if (IsConstTable(p) && p.orgSegment == 0) currentSegment_ = SegmentWhereTableFits(n, currentSegment_);

    std::string segmentsTried;
    bool retry = false;
    // The inline expansions of a generation that is thrown away leave no address records behind.
    const uint32_t lineRecords = memory_.LineRecordCount();
    bool again = false;
    uint16_t fittedSegment = 0;  // where the procedure fitted before it was moved down
    std::set<uint16_t> failedSegments;
    do {
        // Sequences the procedure shared at its last place are forgotten before it is made again.
        if (again) optimizer_->RestoreSharedSequences();
        again = true;
        // Each round makes the code afresh, as its addresses and page depend on the segment. The
        // records of the round before are dropped first, or they would be listed twice.
        memory_.TruncateLineRecords(lineRecords);
        // A procedure bound by #org goes back to its own segment on every round, whatever the
        // search had chosen.
        if (store.procedure(n).orgSegment != 0)
            currentSegment_ = segments_.FindSegmentById(store.procedure(n).orgSegment);
        if (currentSegment_ == 0 || currentSegment_ > segments_.SegmentCount()) currentSegment_ = 1;
        currentImage_ = memory_.ImageOfPage(segments_.Segment(currentSegment_).page);
        ProduceProcedureCode(n, segments_.SegmentNextFree(currentSegment_), status);
        if (status == code::OutOfRom && store.procedure(n).orgSegment == 0 && !IsConstTable(store.procedure(n))) {
            // The page had no room left for what the code needs there besides its own words (the
            // 12-bit core's call vectors): back to where it fitted before a move down, else on to
            // the next segment with room.
            const uint16_t next =
                fittedSegment != 0 ? fittedSegment : segments_.FindSegmentWithRoom(currentSegment_ + 1, 2);
            fittedSegment = 0;
            // A segment that failed once is not tried again, which ends the loop: the second
            // failure in one segment, a next segment that has failed before, or none left lets
            // OutOfRom stand.
            if (next <= segments_.SegmentCount() && failedSegments.insert(currentSegment_).second &&
                failedSegments.count(next) == 0) {
                status = code::NoErrors;
                currentSegment_ = next;
                // Both status and retry must be set before the continue, because it jumps to the
                // loop condition, which tests them.
                retry = true;
                continue;
            }
        }
        const uint16_t tried = currentSegment_;
        movedDown_ = false;
        retry = status == code::NoErrors && FitProcedureInSegment(n, status, segmentsTried);
        // If code fits in segment 5 and is moved down to 2, 5 is remembered. Should generation in
        // 2 run out of room, the next round returns to 5, and movedOnce_ keeps it from being sent
        // down again.
        fittedSegment = retry && movedDown_ ? tried : 0;
    } while (status == code::NoErrors && retry);

    if (status == code::OutOfRom)
        tables_.diagnostics.WriteErrorFileLine("  " + ProcedureName(n) + "\n" + segmentsTried);
    // Stored after the loop only, so the image holds the last generation and none of the discarded
    // ones.
    if (status == code::NoErrors) StoreProcedureInImage(n);
}

// A table whose words cannot all stand where the segment goes on moves to the first segment where they
// can; when none has room, it stays.
uint16_t ProgramLayout::SegmentWhereTableFits(uint16_t n, uint16_t segment) const {
    const PROC_RECORD& p = tables_.procedures.procedure(n);
    const uint16_t count = segments_.SegmentCount();
    // The place must suit the target's own rule for tables as well as have room, so the start
    // address is tested and not just the free words.
    if (segment >= 1 && segment <= count && target_.TableFitsAt(programWords_, n, segments_.SegmentNextFree(segment)))
        return segment;
    for (uint16_t s = 1; s <= count; ++s) {
        if (segments_.Segment(s).owner == 0 && segments_.SegmentFreeWords(s) > p.itemCount &&
            target_.TableFitsAt(programWords_, n, segments_.SegmentNextFree(s)))
            return s;
    }
    return segment;
}

uint32_t ProgramLayout::NeededWords(uint16_t n) const {
    const ProcedureStore& store = tables_.procedures;
    uint32_t words = sink_.list().count();
    // Owned tables are counted with their owner, so that the page has room for both. The bound
    // handler is the exception: its range holds its code alone.
    if (store.procedure(n).ownsTables != 0 && n != boundHandler_.procedure)
        words += store.OwnedConstTablesSize(n, target_.TableOverheadWords());
    return words;
}

int32_t ProgramLayout::PageOfGotoTable(uint16_t n) const {
    const ProcedureStore& store = tables_.procedures;
    const PROC_RECORD& p = store.procedure(n);
    // -1 means that any page will do. Otherwise an owned table must share the page of its owner,
    // and FitProcedureInSegment refuses segments elsewhere.
    if (tables_.target.constants().jumpTableDataWords || p.ownedTable == 0 || p.owner <= 0) return -1;
    const PROC_RECORD& owner = store.procedure(static_cast<uint16_t>(p.owner));
    if (owner.placed == 0 || owner.imageIndex == kNoImage) return -1;
    return static_cast<int32_t>(memory_.Image(owner.imageIndex).page);
}

// Answers whether the procedure is to be generated again at the new current segment.
bool ProgramLayout::FitProcedureInSegment(uint16_t n, uint8_t& status, std::string& segmentsTried) {
    PROC_RECORD& p = tables_.procedures.procedure(n);
    // Set before the outcome is known; on failure imageIndex becomes kNoImage, which is why
    // readers of the owner test both fields.
    p.placed = 1;
    const uint32_t words = NeededWords(n);
    if (currentSegment_ > segments_.SegmentCount()) currentSegment_ = 1;
    const ORG_SEGMENT& current = segments_.Segment(currentSegment_);
    const uint32_t size = uint32_t{current.end} - current.start + 1;
    const int32_t page = PageOfGotoTable(n);
    auto inPage = [&](const ORG_SEGMENT& s) { return page < 0 || static_cast<int32_t>(s.page) == page; };

    // An exact fit is accepted here: 0x20 words in a segment of 0x100 with 0xE0 used stay. The
    // search further down wants more free words than are needed.
    if (current.used + words <= size && inPage(current)) {
        // First fit: code moves down, once, to the lowest segment with room.
        if (movedOnce_.count(n) != 0 || p.ownedTable != 0 || IsConstTable(p) || p.orgSegment != 0) return false;
        movedOnce_.insert(n);
        const uint16_t lower = segments_.FindSegmentWithRoom(1, words);
        if (lower < currentSegment_) {
            currentSegment_ = lower;
            movedDown_ = true;
            return true;
        }
        return false;
    }

    const uint16_t count = segments_.SegmentCount();
    uint16_t segment = currentSegment_;
    uint16_t found = 0;
    do {
        const ORG_SEGMENT& s = segments_.Segment(segment);
        // The used count is capped at the size, so the unsigned subtraction cannot wrap below
        // zero.
        const uint32_t free = uint32_t{s.end} - s.start + 1 - std::min<uint32_t>(s.used, uint32_t{s.end} - s.start + 1);
        // The figures in the message are doubled, turning words into bytes.
        segmentsTried += "  Seg " + ToHex4(segments_.SegmentStartAddress(segment) * 2) + "-" +
                         ToHex4(segments_.SegmentEndAddress(segment) * 2) + ", " + ToHex4(free * 2) + " left, need " +
                         ToHex4(words * 2) + "\n";
        if (s.owner == 0 && segments_.SegmentFreeWords(segment) > words && inPage(s) &&
            (!IsConstTable(p) || target_.TableFitsAt(programWords_, n, segments_.SegmentNextFree(segment)))) {
            found = segment;
            break;
        }
        // The search goes round once from the current segment: with four segments and a start at 3
        // it visits 3, 4, 1 and 2.
        segment = segment >= count ? 1 : static_cast<uint16_t>(segment + 1);
    } while (segment != currentSegment_);

    // A free segment is of no use to a procedure bound by #org: it must not leave its range, so it
    // ends in OutOfRom.
    if (found != 0 && p.orgSegment == 0) {
        currentSegment_ = found;
        return true;
    }
    status = code::OutOfRom;
    p.imageIndex = kNoImage;
    // The size is recorded even though nothing was placed, and covers the owned tables where
    // NeededWords counts them.
    p.codeWords = static_cast<uint16_t>(words);
    return false;
}

void ProgramLayout::StoreProcedureInImage(uint16_t n) {
    PROC_RECORD& p = tables_.procedures.procedure(n);
    const InsnList& list = sink_.list();
    // This is the start the code was generated for, because used is raised only further down.
    // Raising it earlier would store the code away from the addresses it was made with.
    const uint32_t start = segments_.SegmentNextFree(currentSegment_);
    DebugLog& log = tables_.debugLog;
    if (log.isOpen())
        log.WriteLine(
            "ID: " + std::to_string(n) + "  Page: " + std::to_string(segments_.Segment(currentSegment_).page) +
            "  Start: " + std::to_string(memory_.withinPage(start)) + "  Len: " + std::to_string(list.count()));
    std::vector<isa::InsnEntry> entries;
    entries.reserve(list.count());
    for (uint32_t i = 1; i <= list.count(); ++i) entries.push_back(list.entry(i));
    std::vector<ListLabel> labels;
    for (const InsnList::LabelPlace& place : list.labels())
        labels.push_back({place.label, static_cast<uint16_t>(place.index)});
    memory_.StoreInsnsInImage(currentImage_, memory_.withinPage(start), entries, labels);
    optimizer_->KeepSharedSequences();
    ORG_SEGMENT& segment = segments_.Segment(currentSegment_);
    segment.used = static_cast<uint16_t>(segment.used + list.count());
    p.placed = 1;
    p.imageIndex = static_cast<uint8_t>(currentImage_);
    // FinishImagePlacement derives the end of the procedure's address record from this count.
    p.codeWords = static_cast<uint16_t>(list.count());
}

void ProgramLayout::RunProcedurePasses(const PROC_RECORD& p) {
    LayoutPassContext context(tables_.identifiers, tables_.dataMemory, tables_.interrupts, sink_, p,
                              SecondPointerFree());
    // Passes run in the target's order, each on the list its predecessor left, and only when both
    // the optimization level and the facts about the program allow it.
    const uint16_t level = sink_.settings().optimization;
    for (const ProcedurePass& pass : target_.ProcedurePasses())
        if (pass.RunsAt(level) && pass.Allowed(context)) pass.run(context);
}

void ProgramLayout::GenerateProcedureCode(uint16_t n, uint32_t start, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    // Set before anything is emitted, because GetLabelAddress adds it to list positions while the
    // code is being made.
    procedureStart_ = start;
    generating_ = n;
    sink_.ClearInsnList();
    const PROC_RECORD& p = store.procedure(n);
    const int16_t firstLine = p.itemCount != 0 ? store.store().at(p.firstItem).line : 0;
    sink_.SetCurrentLine(static_cast<uint16_t>(firstLine));
    sink_.StartInsnBlock(p.entryLabel);
    target_.EmitProcedureStart(*this, n);
    // Done before the body is translated, with the image this round generates for; a later round
    // in another page sets it again.
    if (p.ownsTables != 0) store.SetOwnedConstTablesFlag(n, static_cast<uint8_t>(currentImage_));

    if (IsConstTable(p)) {
        target_.EmitTableReader(*this, n);
    } else if (p.itemCount != 0) {
        uint32_t index = p.firstItem;
        // The last argument is the final item, included: three items from 10 end at 12.
        translator_.TranslateFunction(n, store.store(), index, status, p.firstItem + p.itemCount - 1);
        // On failure index is read as the item being translated. The first failing statement is
        // kept, and the bound test covers an index past the last item.
        if (status != code::NoErrors && failedStatement_ == 0 && index < store.store().items.size())
            failedStatement_ = store.store().at(index).line;
    }
    if (status == code::NoErrors) target_.EmitProcedureEnding(*this, n);
    // Every jump of the procedure is known now: the core's whole-procedure passes run over its list.
    if (status == code::NoErrors && !IsConstTable(p) && p.ownsTables == 0) RunProcedurePasses(p);
    if (status == code::NoErrors && !IsConstTable(p) && sink_.settings().optimization >= 10)
        optimizer_->OptimizeProcedureCode(start, p.ownsTables != 0);
}

void ProgramLayout::ProduceProcedureCode(uint16_t n, uint32_t start, uint8_t& status) {
    // The stored code is valid at the address it was generated for and nowhere else; at another
    // start the handler is made again.
    if (n != boundHandler_.procedure || start != boundHandler_.start) {
        GenerateProcedureCode(n, start, status);
        return;
    }
    procedureStart_ = start;
    generating_ = n;
    // A copy, so the stored code stays whole if placement asks for it once more.
    sink_.list() = boundHandler_.code;
    for (const ProcedureAddressRecord& r : boundHandler_.records)
        memory_.AddLineRecord(r.function, r.reference, r.start, r.end);
    // Nothing it recorded is offered to later procedures: that generation is long past.
    optimizer_->RestoreSharedSequences();
}

void ProgramLayout::FinishImagePlacement() {
    // The target's vector code may move a page's code: the address records are taken after it.
    target_.FinishImagePlacement(*this);
    ProcedureStore& store = tables_.procedures;
    IdentifierTable& ids = tables_.identifiers;
    sink_.SetCurrentLine(0);
    const uint16_t main = MainProcedure();
    // The lookup has a status of its own, so a procedure without a function identifier does not
    // turn into a layout error.
    auto functionOf = [&](uint16_t n) {
        uint8_t status = code::NoErrors;
        return ids.FindFunctionOrError(store.procedure(n).identifier, status);
    };
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const PROC_RECORD& p = store.procedure(n);
        const uint32_t start = memory_.ProcedureImageAddress(n);
        // Inline procedures and those with no image address have no range of their own to record.
        if (p.placed == 0 || p.kind == proc_kind::Inline || start == kNoImageAddress) continue;
        uint16_t reference = 0;
        // The reference packs two facts into one number: the function this one is jumped to from,
        // added to a base, and a further constant for a root other than main.
        if (p.jumpedFrom != 0) reference = static_cast<uint16_t>(kJumpedFromReference + functionOf(p.jumpedFrom));
        if (p.kind == proc_kind::Root && n != main) reference = static_cast<uint16_t>(reference + kOtherRootReference);
        // The end is the last word, included: 0x10 words at 0x200 end at 0x20F.
        memory_.AddLineRecord(functionOf(n), reference, start, start + p.codeWords - 1);
    }
}

// --- phase K and the symbol map ---------------------------------------------------------------------

void ProgramLayout::ResolveCodeLabels() {
    uint8_t status = code::NoErrors;
    const LabelResolutionTables resolution{
        .diagnostics = tables_.diagnostics,
        .part = tables_.part,
        .programMemory = tables_.programMemory,
        .buildControl = tables_.buildControl,
    };
    // The target reports through status, and the error is raised here at the general position,
    // since no single statement belongs to it.
    target_.ResolveCodeLabels(resolution, status);
    if (status != code::NoErrors) tables_.diagnostics.ReportError(status, report::AtErrorPosition);
}

void WriteProcedureAddressList(const PlacedAddressTables& tables, std::ostream& out, bool column) {
    if (!column) out << "\n";
    const ProcedureStore& store = tables.procedures;
    const ProgramMemory& memory = tables.programMemory;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        const uint32_t address = memory.ProcedureImageAddress(n);
        if (address == kNoImageAddress) continue;
        // Image addresses count words and the list shows bytes. Word 0x7FFF prints as FFFE, while
        // 0x8000 becomes 0x10000 and takes six digits.
        const uint32_t bytes = address * 2;
        const std::string text = ToHexDigits(bytes, bytes >= 0x10000 ? 6 : 4);
        const std::string name = tables.userNames.GetUserIdName(store.procedure(n).identifier);
        // Names are padded to 60 characters; a longer one is printed whole and pushes its address
        // to the right, as the guard keeps the subtraction from wrapping.
        if (column)
            out << name << std::string(name.size() < 60 ? 60 - name.size() : 0, ' ') << " ADDR   " << text << "\n";
        else
            out << text << "  " << name << "\n";
    }
}

}  // namespace zul::compiler
