// Calls and the other control items: argument moves, calls and jump-calls with patched returns,
// inline expansion, interrupt protection, returns, jumps, switch chains and in-line machine code.
#include "CallGenerators.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InstructionSink.h"
#include "InterruptHold.h"
#include "InterruptLayout.h"
#include "InterruptSources.h"
#include "OpClasses.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetLayout.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {

constexpr int32_t kPointerCallFlag = 0x8000;
// STATUS on the cores whose page bits a jump-call's return may set before its jump.
constexpr uint16_t kPageBitsRegister = 3;
constexpr unsigned kFirstPageBit = 5;

// Stops the translation of the procedure with an error whose context says why.
[[noreturn]] void Fail(Diagnostics& diagnostics, uint8_t error, const std::string& context) {
    diagnostics.SetErrorContext(context);
    throw Ecerror(error, context);
}

}  // namespace

bool IsJumpTable(const ProcedureStore& procedures, const UserNames& userNames, uint16_t procedure) {
    const PROC_RECORD& p = procedures.procedure(procedure);
    if (!IsConstTable(p)) return false;
    if (p.ownedTable != 0) return true;
    // A switch's table made inside an #org DEFAULT block has the longer name prefix "@@".
    const std::string name = userNames.GetUserIdName(p.identifier);
    const size_t start = name.find_first_not_of('@');
    return start != 0 && start != std::string::npos && name.compare(start, 4, "goto") == 0;
}

CallGenerators::CallGenerators(const CallGeneratorTables& tables, const InterruptLayout& layout)
    : tables_(tables), layout_(layout), target_(*tables.target.layout()) {}

// --- FUNCTION -------------------------------------------------------------------------------------

CallGenerators::Callee CallGenerators::FindCallee(const PR_ITEM& call) const {
    ProcedureStore& store = tables_.procedures;
    IdentifierTable& ids = tables_.identifiers;
    Callee callee;
    if (call.c.value < kPointerCallFlag) {
        callee.procedure = store.FindProcedure(static_cast<uint16_t>(call.a.value));
        callee.parameterOwner = static_cast<uint16_t>(call.c.value);
        return callee;
    }
    // Through a function pointer: the routine that makes the jump; the arguments go to the
    // parameters of the functions of the pointer's signature.
    const uint16_t routine = static_cast<uint16_t>(call.c.offset);
    if (ids.IsDeclaredId(routine)) callee.procedure = store.FindProcedure(ids.GetIdNameNumber(routine));
    uint16_t cursor = 0, name = 0;
    if (tables_.types.FindNextSameSignatureFunction(cursor, static_cast<uint16_t>(call.c.value & 0x7FFF), name))
        callee.parameterOwner = cursor;
    return callee;
}

void CallGenerators::GenFunctionItem(Translator& translator, uint16_t procedure, uint32_t& index) {
    const PR_ITEM call = translator.items().at(index);
    const Callee callee = FindCallee(call);
    ++index;
    if (callee.procedure == 0) {
        // Only the start-up routine may be called without a body (the call tree lets it pass).
        if (tables_.userNames.GetUserIdName(static_cast<uint16_t>(call.a.value)) != "@cinit")
            Fail(tables_.diagnostics, code::InternalError, "call of a function without code");
        while (translator.items().at(index).kind != pk::EndFunc) ++index;
        return;
    }
    switch (tables_.procedures.procedure(callee.procedure).kind) {
    case proc_kind::Inline:
        ExpandInline(translator, procedure, callee, index);
        return;
    case proc_kind::SeparateAsm: {
        while (translator.items().at(index).kind != pk::EndFunc) ++index;
        const OPERAND_RECORD target = CalleeLabelOperand(translator, callee.procedure);
        // Its page is known only once labels are resolved (-1).
        if (!target_.EmitProcedureCall(tables_, translator.sink(), layout_.CurrentPage(), -1, target) &&
            !target_.EmitAsmProcedureCall(translator.sink(), layout_.CurrentPage(), target))
            translator.sink().EmitInsnVar(translator.sink().CodeOf(Op::CallLabel), target,
                                          isa::InsnFlag::AsmProcedureCall);
        return;
    }
    default: {
        const bool interruptsDisabled = GenCallArguments(translator, procedure, callee, index);
        GenProcedureCall(translator, procedure, callee, index, interruptsDisabled);
        return;
    }
    }
}

// A main-line call of a procedure that interrupt code runs too, when that procedure has data of its
// own or calls further: interrupts are kept off while it runs.
bool CallGenerators::NeedsInterruptProtection(uint16_t caller, uint16_t callee) const {
    const ProcedureStore& store = tables_.procedures;
    const PROC_RECORD& from = store.procedure(caller);
    const PROC_RECORD& to = store.procedure(callee);
    const bool mainLineOnly = from.callsFromMain != 0 && from.callsFromInterrupts == 0;
    return mainLineOnly && to.callsFromInterrupts != 0 && (to.totalBytes != 0 || to.callList != 0);
}

// The output routine of SPRINTF, whichever name prefix it was made with.
bool CallGenerators::IsSprintfOutputRoutine(uint16_t procedure) const {
    const std::string name = tables_.userNames.GetUserIdName(tables_.procedures.procedure(procedure).identifier);
    const size_t start = name.find_first_not_of('@');
    return start != 0 && start != std::string::npos && name.compare(start, std::string::npos, "SPRINTF") == 0;
}

// A conversion routine that writes through the SPRINTF output routine runs only inside a SPRINTF
// statement: a main-line one holds interrupts off over all of it wherever they must be, so the
// routine's own calls of the output routine need no protection (which would also reuse the save byte
// the statement keeps the interrupt enable in).
bool CallGenerators::CalledUnderInterruptHold(uint16_t caller, uint16_t callee) const {
    const std::string name = tables_.userNames.GetUserIdName(tables_.procedures.procedure(caller).identifier);
    return !name.empty() && name.front() == '@' && IsSprintfOutputRoutine(callee);
}

void CallGenerators::EmitInterruptsOff(InstructionSink& sink) const {
    const uint16_t save = layout_.InterruptEnableSaveByte();
    const uint16_t gie = target_.GlobalInterruptEnableBit();
    sink.EmitFile(Op::ClrF, FileRef{save, 0});
    sink.Emit(Op::BTFSC, gie);
    sink.EmitBit(Op::BSF, FileRef{save, 0}, 7);
    sink.Emit(Op::BCF, gie);
}

void CallGenerators::EmitInterruptsRestored(InstructionSink& sink) const {
    sink.EmitBit(Op::BTFSC, FileRef{layout_.InterruptEnableSaveByte(), 0}, 7);
    sink.Emit(Op::BSF, target_.GlobalInterruptEnableBit());
}

// The identifier of "@sprintf_string", 0 in a program without SPRINTF.
uint16_t CallGenerators::SprintfPointer() {
    if (!sprintfPointer_) {
        const uint16_t name = tables_.userNames.FindUserId(false, "@sprintf_string");
        sprintfPointer_ = name == 0 ? 0 : tables_.identifiers.FindIdentifierAnyScope(name);
    }
    return *sprintfPointer_;
}

// The store into "@sprintf_string" that begins a SPRINTF statement of main-line code, when the
// statement's output routine (named by its closing mark, the first after the store with no other
// store into the pointer between) is one interrupt code runs too: interrupts go off before the store
// and stay off up to the mark, so that an interrupt's own SPRINTF between two output calls cannot
// move the pointer.
bool CallGenerators::OpensInterruptHold(Translator& translator, uint16_t procedure, uint32_t index) {
    const PR_TYPE& items = translator.items();
    const PR_ITEM& item = items.at(index);
    if (item.a.kind != ok::Var) return false;
    const uint16_t pointer = SprintfPointer();
    if (pointer == 0 || item.a.value != pointer) return false;
    for (uint32_t i = index + 1; i <= translator.lastIndex(); ++i) {
        const PR_ITEM& later = items.at(i);
        if (later.a.kind == ok::Var && later.a.value == pointer) return false;
        if (!IsInterruptHoldMark(later)) continue;
        const uint16_t output = tables_.procedures.FindProcedure(static_cast<uint16_t>(later.c.value));
        if (output == 0 || !NeedsInterruptProtection(procedure, output)) return false;
        translator.sink().SetCurrentLine(static_cast<uint16_t>(item.line));
        EmitInterruptsOff(translator.sink());
        return true;
    }
    return false;
}

void CallGenerators::CloseInterruptHold(Translator& translator) { EmitInterruptsRestored(translator.sink()); }

bool CallGenerators::GenCallArguments(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index) {
    InstructionSink& sink = translator.sink();
    const bool protect = NeedsInterruptProtection(caller, callee.procedure);
    // Where interrupts are held off already, the call keeps them off as they are.
    const bool disable = protect && !translator.InterruptsHeld() && !CalledUnderInterruptHold(caller, callee.procedure);
    if (disable) EmitInterruptsOff(sink);
    if (protect) {
        if (layout_.InterruptsHandledByGlobalRoutine()) Fail(tables_.diagnostics, code::UnprotectedCallInGlobal, {});
        PROC_RECORD& target = tables_.procedures.procedure(callee.procedure);
        if (target.argumentFlag == 0) {
            target.argumentFlag = 1;
            tables_.diagnostics.SetErrorContext(tables_.userNames.GetUserIdName(target.identifier));
            tables_.diagnostics.ReportError(code::InterruptsDisabledDuringCall, report::AtErrorPosition);
        }
    }
    for (uint16_t k = 1; translator.items().at(index).kind != pk::EndFunc; ++k, ++index) {
        const PR_ITEM argument = translator.items().at(index);
        GenArgumentMove(translator, caller, static_cast<uint16_t>(callee.parameterOwner + k), argument, false);
    }
    return disable;
}

void CallGenerators::GenArgumentMove(Translator& translator, uint16_t caller, uint16_t parameter,
                                     const PR_ITEM& argument, bool alwaysPlain) {
    IdentifierTable& ids = tables_.identifiers;
    if (!ids.IsDeclaredId(parameter) || ids.entry(parameter).kind != id_kind::Para)
        Fail(tables_.diagnostics, code::InternalError, "argument without a parameter");
    bool isBit = false;
    const uint16_t address = ids.GetIdAddress(parameter, isBit);
    const uint32_t bits = ids.GetIdBitSize(parameter);
    // The parameter's reference, like the argument's code, belongs to the argument's line.
    translator.sink().SetCurrentLine(static_cast<uint16_t>(argument.line));
    OPERAND_RECORD destination;
    destination.kind = ok::Addr;
    destination.value = address;
    OPERAND_RECORD count = NewNoneOperand();
    uint8_t size = 1;
    if (bits > 32 && !ids.IdHasAttribute(id_attr::Array, parameter)) {
        // A block of bytes.
        destination.type = type_code::Byte;
        size = static_cast<uint8_t>((bits + 7) / 8);
        count = NewConstOperand(static_cast<int32_t>(size));
    } else if (bits > 7) {
        destination.type = tables_.types.IdOperandType(parameter);
        size = static_cast<uint8_t>((bits + 7) / 8);
    } else if (isBit) {
        destination.type = type_code::Bit;
        destination.bit = 254;
    } else {
        destination.type = type_code::Byte;
    }
    destination.offset = static_cast<int16_t>(
        translator.sink().AddScratchRef(isBit ? static_cast<uint16_t>(address / 8) : address, size, parameter, 4));

    OPERAND_RECORD source = translator.ResolveOperand(caller, argument.a, argument.line);
    uint8_t kind = pk::Move;
    if (!alwaysPlain && IsSignedType(argument.a.type)) {
        kind = pk::MoveSE;
        if (source.kind == ok::Const) source.type = type_code::SDWord;
    }
    translator.GenMove(kind, destination, source, count);
}

OPERAND_RECORD CallGenerators::CalleeLabelOperand(Translator& translator, uint16_t callee) {
    const uint16_t label = tables_.procedures.procedure(callee).entryLabel;
    OPERAND_RECORD operand = NewLabelOperand(label);
    operand.offset = static_cast<int16_t>(translator.sink().AddScratchRef(label, 1, callee, 8));
    return operand;
}

// A jump-call: a table read by a computed jump, which never returns; or a procedure with one call
// site whose closing jump comes back here.
bool CallGenerators::IsGotoCall(uint16_t callee) const {
    const PROC_RECORD& p = tables_.procedures.procedure(callee);
    if (IsJumpTable(tables_.procedures, tables_.userNames, callee)) return true;
    return !IsConstTable(p) && TotalCalls(p) == 1 && p.returnLabel != 0;
}

void CallGenerators::GenProcedureCall(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index,
                                      bool interruptsDisabled) {
    InstructionSink& sink = translator.sink();
    const PROC_RECORD& p = tables_.procedures.procedure(callee.procedure);
    const uint16_t slot = tables_.interrupts.FindInterruptOfHandler(callee.procedure);
    const OPERAND_RECORD target = CalleeLabelOperand(translator, callee.procedure);
    if (p.kind == proc_kind::Root && slot >= 1 && slot <= kInterruptPositions) {
        // Calling an interrupt handler requests its interrupt.
        sink.Emit(Op::BSF, tables_.interrupts.InterruptFlagBit(slot));
    } else {
        // A callee in another program-memory page: the page bits are set for it and set back after.
        const uint32_t here = layout_.CurrentPage();
        const uint32_t address = tables_.programMemory.ProcedureImageAddress(callee.procedure);
        const uint32_t there = address == kNoImageAddress ? here : tables_.programMemory.pageOf(address);
        const bool gotoCall = IsGotoCall(callee.procedure);
        const int64_t calleePage = address == kNoImageAddress ? -1 : int64_t{there};
        if (p.fixedCostCalls != 0 && !gotoCall && target_.EmitFixedCostCall(tables_, sink, here, target)) {
            // The same cycles wherever the two lie: the core's own form.
        } else if (gotoCall || !target_.EmitProcedureCall(tables_, sink, here, calleePage, target)) {
            target_.EmitCallPageSelect(sink, here, there, true);
            if (gotoCall)
                GenGotoCall(translator, caller, callee.procedure, index, target);
            else
                sink.EmitInsnVar(sink.CodeOf(Op::CallLabel), target);
            target_.EmitCallPageSelect(sink, here, there, false);
        }
    }
    if (interruptsDisabled) EmitInterruptsRestored(sink);
}

// The callee is entered by a jump; the jump that ends it, already in its image, is pointed back
// here (or straight to where the caller goes next).
void CallGenerators::GenGotoCall(Translator& translator, uint16_t caller, uint16_t callee, uint32_t& index,
                                 const OPERAND_RECORD& target) {
    InstructionSink& sink = translator.sink();
    ProgramMemory& memory = tables_.programMemory;
    // Calls are made with bank 0, and the callee comes back with bank 0.
    sink.SetCodeGenState(1, 0);
    sink.EmitInsnVar(sink.isa().code(Op::JumpLabel).value_or(sink.CodeOf(Op::GotoLabel)), target,
                     isa::InsnFlag::GotoCall);
    PROC_RECORD& p = tables_.procedures.procedure(callee);
    if (p.returnLabel == 1) return;
    p.jumpedFrom = caller;

    uint32_t page = 0, within = 0;
    if (!memory.FindImageOfLabel(p.returnLabel, 0, page, within))
        Fail(tables_.diagnostics, code::InternalError, "return jump of a jump-called procedure not placed");
    uint32_t exit = memory.fullAddress(page, within);
    auto opOf = [&](uint32_t address) {
        const std::optional<isa::OpForm> form = sink.isa().operation(memory.GetCodeImageEntry(address).code);
        return form ? form->op : Op::EmptySlot;
    };
    // The bank selection (STATUS bits on the 14-bit core, FSR bits on the 12-bit core) and the page
    // bits set before the jump back.
    auto selectsBankOrPage = [&](uint32_t address) {
        const uint16_t operand = memory.GetCodeImageEntry(address).operand;
        const uint16_t file = operand / 8;
        return (opOf(address) == Op::BCF || opOf(address) == Op::BSF) &&
               (file == kPageBitsRegister || file == translator.registers().pointerLow) && operand % 8 >= kFirstPageBit;
    };
    while (selectsBankOrPage(exit)) ++exit;
    for (int k = 0; k < 2 && !op_class::EndsStraightCode(opOf(exit)); ++k) ++exit;
    if (opOf(exit) != Op::GotoLabel && opOf(exit) != Op::JumpLabel && opOf(exit) != Op::PagedGotoLabel)
        Fail(tables_.diagnostics, code::InternalError, "no return jump in a jump-called procedure");

    uint16_t back = 0;
    uint32_t next = index + 1;
    // A statement's closing mark that holds nothing makes no code: the jump after it is the one
    // that follows. One that ends held interrupts is where the callee must come back to.
    if (next < translator.lastIndex() && IsInterruptHoldMark(translator.items().at(next)) &&
        !translator.InterruptsHeld())
        ++next;
    const PR_ITEM* following = next < translator.items().items.size() ? &translator.items().at(next) : nullptr;
    // The jump back comes with bank 0: it goes straight on only to a label entered with bank 0 (or
    // with the bank not known), which a label not met yet becomes.
    auto entersWithBankZero = [&](uint16_t label) {
        const uint8_t recorded = sink.list().GetLabelBank(label);
        if (recorded == kNoLabelBank) sink.list().SetLabelBank(label, 0);
        return recorded == kNoLabelBank || recorded == 0 || recorded == kUnknownBank;
    };
    if (sink.settings().optimization > 7 && following != nullptr && next <= translator.lastIndex() &&
        following->kind == pk::Goto && following->label == 0 && following->a.kind == ok::Lab &&
        entersWithBankZero(static_cast<uint16_t>(following->a.value))) {
        back = static_cast<uint16_t>(following->a.value);
        index = next;
    } else {
        back = tables_.labels.NewLabel();
        sink.StartInsnBlock(back);
    }
    isa::InsnEntry jump = memory.GetCodeImageEntry(exit);
    jump.operand = back;
    jump.fileAddress = back;
    jump.flags |= isa::InsnFlag::LabelOperand;
    memory.PutCodeImageEntry(jump, exit);
}

// --- inline expansion -----------------------------------------------------------------------------

uint16_t CallGenerators::ParameterCount(uint16_t function) const {
    const IdentifierTable& ids = tables_.identifiers;
    uint16_t count = 0;
    for (uint16_t id = static_cast<uint16_t>(function + 1); ids.IsDeclaredId(id) && ids.entry(id).kind == id_kind::Para;
         ++id)
        ++count;
    return count;
}

void CallGenerators::ExpandInline(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index) {
    IdentifierTable& ids = tables_.identifiers;
    ProcedureStore& store = tables_.procedures;
    std::vector<Substitute> substitutes(ParameterCount(callee.parameterOwner) + 1u);
    for (uint16_t k = 1; translator.items().at(index).kind != pk::EndFunc; ++k, ++index) {
        const PR_ITEM argument = translator.items().at(index);
        const uint16_t parameter = static_cast<uint16_t>(callee.parameterOwner + k);
        if (k >= substitutes.size()) Fail(tables_.diagnostics, code::InternalError, "argument without a parameter");
        if (ids.IdHasAttribute(id_attr::Refi, parameter)) {
            substitutes[k].substituted = true;
            substitutes[k].operand = argument.a;
        } else {
            GenArgumentMove(translator, caller, parameter, argument, true);
        }
        uint16_t type = ids.entry(parameter).type;
        substitutes[k].aggregate = ResolveToUserType(tables_.types, type);
    }

    // The copy, with the arguments in place of the reference parameters.
    const PROC_RECORD body = store.procedure(callee.procedure);
    PR_TYPE& inlineWork = translator.InlineWorkArray();
    const uint32_t before = inlineWork.count();
    for (uint32_t i = 0; i < body.itemCount; ++i) {
        PR_ITEM item = store.store().at(body.firstItem + i);
        SubstituteInlineOperand(item.a, callee, substitutes);
        SubstituteInlineOperand(item.b, callee, substitutes);
        SubstituteInlineOperand(item.c, callee, substitutes);
        inlineWork.items.push_back(item);
    }
    uint32_t last = inlineWork.count();
    while (last > before && inlineWork.at(last).kind == pk::Nop) --last;
    if (tables_.part.IcdMode() && last > before && inlineWork.at(last).kind == pk::EndFunc) {
        // The end of every copy has an instruction of its own for the debugger.
        PR_ITEM nop = inlineWork.at(last);
        nop.label = 0;
        nop.kind = pk::MachCode;
        nop.b = NewConstOperand(translator.sink().CodeOf(Op::Nop));
        nop.c = NewConstOperand(0);
        inlineWork.items.push_back(nop);
    }

    // Fresh labels for every label the copy defines, so two copies never share one.
    std::map<uint16_t, uint16_t> renamed;
    for (uint32_t i = before + 1; i <= inlineWork.count(); ++i) {
        PR_ITEM& item = inlineWork.at(i);
        if (item.label != 0) {
            const uint16_t fresh = tables_.labels.NewLabel();
            renamed[item.label] = fresh;
            item.label = fresh;
        }
    }
    for (uint32_t i = before + 1; i <= inlineWork.count(); ++i) {
        for (OPERAND_RECORD* operand : {&inlineWork.at(i).a, &inlineWork.at(i).b, &inlineWork.at(i).c}) {
            if (operand->kind != ok::Lab) continue;
            const auto found = renamed.find(static_cast<uint16_t>(operand->value));
            if (found != renamed.end()) operand->value = found->second;
        }
    }

    InstructionSink& sink = translator.sink();
    sink.list().ClearScratchRefs();
    const uint16_t start = tables_.labels.NewLabel();
    sink.StartInsnBlock(start);
    uint8_t status = code::NoErrors;
    uint32_t first = before + 1;
    if (first <= inlineWork.count())
        translator.TranslateFunction(callee.procedure, inlineWork, first, status, inlineWork.count());
    store.procedure(callee.procedure).entryLabel = start;
    inlineWork.items.resize(before + 1);
    if (status != code::NoErrors) throw Ecerror(status);

    const uint16_t end = tables_.labels.NewLabel();
    sink.StartInsnBlock(end);
    uint8_t lookup = code::NoErrors;
    const uint16_t callerFunction = ids.FindFunctionOrError(store.procedure(caller).identifier, lookup);
    const uint16_t calleeFunction = ids.FindFunctionOrError(body.identifier, lookup);
    tables_.programMemory.AddLineRecord(calleeFunction, static_cast<uint16_t>(kLabelRangeReference | callerFunction),
                                        start, end);
}

void CallGenerators::SubstituteInlineOperand(OPERAND_RECORD& operand, const Callee& callee,
                                             const std::vector<Substitute>& substitutes) const {
    if (operand.kind != ok::Var && operand.kind != ok::VarAddress) return;
    const int32_t k = operand.value - callee.parameterOwner;
    if (k < 1 || k >= static_cast<int32_t>(substitutes.size()) || !substitutes[static_cast<size_t>(k)].substituted)
        return;
    const Substitute& s = substitutes[static_cast<size_t>(k)];
    const uint8_t kind = operand.kind;
    const uint16_t type = operand.type;
    if (s.aggregate || operand.bit != 0 || operand.offset != 0) {
        operand.value = s.operand.value;
        if (operand.offset == 0) operand.offset = s.operand.offset;
    } else {
        operand = s.operand;
    }
    if (kind == ok::VarAddress) operand.kind = ok::VarAddress;
    if (type == type_code::Bit) operand.type = type_code::Bit;
}

// --- Return ---------------------------------------------------------------------------------------

void CallGenerators::GenReturn(Translator& translator, const ResolvedItem& item, uint32_t index) {
    const OPERAND_RECORD& value = item.a;
    const unsigned size = value.kind == ok::None ? 0 : translator.SizeOf(value);
    const FileRef scratch0 = translator.ScratchByte(0);
    const FileRef scratch1 = translator.ScratchByte(1);
    const FileRef scratch2 = translator.ScratchByte(2);
    InstructionSink& sink = translator.sink();
    auto isScratch = [&](const FileRef& file) { return value.kind == ok::Addr && value.value == file.address; };

    if (size == 2 && isScratch(scratch0)) {
        sink.EmitFile(Op::MovF, Dest::W, scratch1);
        sink.EmitFile(Op::MovWF, scratch2);
        sink.EmitFile(Op::MovF, Dest::W, scratch0);
        sink.EmitFile(Op::MovWF, scratch1);
    } else if (size == 1 || size == 2) {
        translator.GenCopyToFile(scratch1, scratch2, value.type, value);
    } else if (size >= 3 && value.kind != ok::W && !isScratch(scratch1)) {
        OPERAND_RECORD destination;
        destination.kind = ok::Addr;
        destination.type = value.type;
        destination.value = size == 4 ? scratch0.address : scratch1.address;
        OPERAND_RECORD source = value;
        uint32_t bytes = size;
        if (size > 4) {
            // Wider values come back by address.
            bytes = tables_.part.PointerSize();
            destination.type = type_code::PointerToByteType;
            source.type = type_code::PointerToByteType;
        }
        translator.GenMove(pk::Move, destination, source, NewConstOperand(static_cast<int32_t>(bytes)));
    }

    const uint16_t exit = static_cast<uint16_t>(item.b.value);
    const PR_TYPE& items = translator.items();
    const uint32_t last = translator.lastIndex();
    const bool nextDefines = index + 1 <= last && items.at(index + 1).label == exit;
    const bool afterNextDefines =
        index + 2 <= last && items.at(index + 2).kind == pk::Nop && items.at(index + 2).label == exit;
    if (item.b.kind == ok::Lab && !nextDefines && !afterNextDefines) sink.EmitJump(exit);
}

// --- GOTO and DISP --------------------------------------------------------------------------------

void CallGenerators::GenGoto(Translator& translator, const ResolvedItem& item) {
    if (item.kind == pk::Goto && item.a.kind == ok::Lab) {
        translator.sink().EmitJump(static_cast<uint16_t>(item.a.value));
        return;
    }
    // A computed jump to the code address in A: the high byte into PCLATH (and, where the part has
    // more, the byte above into PCLATU), then the write of the low byte into PCL jumps.
    const CoreRegisters& registers = translator.registers();
    if (registers.pclath == kNoRegister && target_.GenComputedJump(translator, item)) return;
    if (registers.pclath == kNoRegister)
        Fail(tables_.diagnostics, code::InternalError, "computed jump on a core without PCLATH");
    WRecord w;
    if (const uint16_t upper = target_.UpperProgramCounter(tables_.part); upper != 0) {
        if (translator.SizeOf(item.a) >= 3)
            translator.GenMoveByteViaW(ByteRef::File(upper), translator.GetOperandByte(item.a, 2, w));
        else
            translator.sink().EmitFile(Op::ClrF, FileRef{upper, 0});
    }
    translator.GenMoveByteViaW(ByteRef::File(registers.pclath), translator.GetOperandByte(item.a, 1, w));
    translator.GenJumpByteClearingPointerBank(ByteRef::File(registers.pcl), translator.GetOperandByte(item.a, 0, w));
}

// --- Switch ---------------------------------------------------------------------------------------

void CallGenerators::GenSwitch(Translator& translator, const ResolvedItem& item, uint32_t& index) {
    InstructionSink& sink = translator.sink();
    const uint16_t zero = translator.registers().statusZeroBit;
    const OPERAND_RECORD& value = item.b;
    const unsigned size = translator.SizeOf(value);
    const bool wide = size == 2;
    // A value of more than two bytes is compared byte by byte in scratch bytes 0 to 3, where a
    // 4-byte W value already is.
    const bool long32 = size > 2;
    const FileRef low = translator.ScratchByte(0);
    const FileRef high = translator.ScratchByte(3);
    if (long32) {
        if (value.kind != ok::W) translator.GenMove(pk::Move, NewWOperandTyped(value.type), value, NewNoneOperand());
    } else if (wide) {
        translator.GenCopyToFile(low, high, value.type, value);
    } else if (value.kind == ok::Const) {
        sink.Emit(Op::MovLW, static_cast<uint16_t>(value.value & 0xFF));
    } else if (value.kind == ok::Addr) {
        sink.EmitFile(Op::MovF, Dest::W,
                      FileRef{static_cast<uint16_t>(value.value), static_cast<uint16_t>(value.offset)});
    }

    uint32_t previous = 0;
    const PR_TYPE& items = translator.items();
    while (index + 1 <= translator.lastIndex() &&
           (items.at(index + 1).kind == pk::Case || items.at(index + 1).kind == pk::Default)) {
        ++index;
        const PR_ITEM& entry = items.at(index);
        const uint16_t label = static_cast<uint16_t>(entry.b.value);
        if (entry.kind == pk::Default) {
            sink.EmitJump(label);
            continue;
        }
        const uint32_t c = static_cast<uint32_t>(entry.a.value);
        const uint16_t l = static_cast<uint16_t>(c & 0xFF);
        uint16_t next = 0;
        if (long32) {
            // The bytes above the lowest first: any that differs leaves for the next case.
            next = tables_.labels.NewLabel();
            for (unsigned n = std::min(size, 4u) - 1; n >= 1; --n) {
                const uint16_t h = static_cast<uint16_t>((c >> (8 * n)) & 0xFF);
                if (h != 0) {
                    sink.Emit(Op::MovLW, h);
                    sink.EmitFile(Op::SubWF, Dest::W, translator.ScratchByte(n));
                } else {
                    sink.EmitFile(Op::MovF, Dest::W, translator.ScratchByte(n));
                }
                sink.Emit(Op::BTFSS, zero);
                sink.EmitJump(next);
            }
            if (l == 0) {
                sink.EmitFile(Op::MovF, Dest::F, low);
            } else {
                sink.Emit(Op::MovLW, l);
                sink.EmitFile(Op::SubWF, Dest::W, low);
            }
        } else if (wide) {
            next = tables_.labels.NewLabel();
            const uint16_t h = static_cast<uint16_t>((c >> 8) & 0xFF);
            if (h != 0) {
                sink.Emit(Op::MovLW, h);
                sink.EmitFile(Op::SubWF, Dest::W, high);
            } else {
                sink.EmitFile(Op::MovF, Dest::W, high);
            }
            sink.Emit(Op::BTFSS, zero);
            sink.EmitJump(next);
            if (l == 0) {
                sink.EmitFile(Op::MovF, Dest::F, low);
            } else {
                sink.Emit(Op::MovLW, l);
                sink.EmitFile(Op::SubWF, Dest::W, low);
            }
        } else {
            // W holds the value XOR the previous case's: one instruction per test.
            sink.Emit(Op::XorLW, static_cast<uint16_t>((l ^ previous) & 0xFF));
            previous = l;
        }
        sink.SetCodeGenState(1, 0);
        sink.Emit(Op::BTFSC, zero);
        sink.EmitJump(label);
        if (next != 0) sink.StartInsnBlock(next);
    }
}

// --- Mach Code and the initial-value block --------------------------------------------------------

// An instruction given by the core's code; the core emits those that need more than one item.
void CallGenerators::GenMachCode(Translator& translator, const ResolvedItem& item, uint32_t& index) {
    const uint8_t code = static_cast<uint8_t>(item.b.value);
    if (code == tables_.target.constants().emptyWordCode) return;
    if (item.a.kind == operand_kind::Const && item.a.value == kInterruptGuardMark && !layout_.AnyInterruptHandler())
        return;
    OPERAND_RECORD operand = item.c;
    operand.value = target_.MachCodeOperand(code, operand.value);
    if (target_.GenCoreMachCode(translator, code, operand, index)) return;
    translator.sink().EmitInsnVar(code, operand);
}

void CallGenerators::GenOptimizedBlock(Translator& translator, uint32_t& index) {
    target_.GenOptimizedBlock(translator, index);
}

}  // namespace zul::compiler
