// The translator harness: session set-up, items, listing text and the gpsim wrapper.
#include "TranslatorHarness.h"

#include "CodeGenerator.h"
#include "CodeLabels.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InstructionSink.h"
#include "isa/ProgramWords.h"
#include "OpClasses.h"
#include "Pic18Translator.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "Translator.h"
#include "Types.h"
#include "UserNames.h"

#include "HexFile.h"
#include "ToolRun.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace zul::compiler::testing {

using isa::Dest;
using isa::Op;

namespace {

// Word address of the translated code in the test image.
constexpr uint32_t kCodeBase = 0x20;
// CONFIG2H of PIC18F452: the watchdog off.
constexpr uint32_t kConfig2H = 0x300003;
constexpr uint8_t kWatchdogOff = 0x0E;

// At least two upper-case digits and no upper limit: 5 gives 0x05 and 0x1A4 stays 0x1A4. The tests
// compare listing lines as literal text, so a change of width or case here breaks their expected
// lines.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// clang-format off
const char* mnemonic(Op op)
{
    // Label forms print under the same name as the forms with a settled target, so a listing shows
    // GOTO for both GotoLabel and Goto and cannot tell them apart. An operation without a case
    // prints as "?".
    switch (op) {
    case Op::AddWF: return "ADDWF";   case Op::AddWFC: return "ADDWFC"; case Op::AndWF: return "ANDWF";
    case Op::ComF: return "COMF";     case Op::DecF: return "DECF";     case Op::DecFSZ: return "DECFSZ";
    case Op::DcFSNZ: return "DCFSNZ"; case Op::IncF: return "INCF";     case Op::IncFSZ: return "INCFSZ";
    case Op::InFSNZ: return "INFSNZ"; case Op::IorWF: return "IORWF";   case Op::MovF: return "MOVF";
    case Op::RLCF: return "RLCF";     case Op::RLNCF: return "RLNCF";   case Op::RRCF: return "RRCF";
    case Op::RRNCF: return "RRNCF";   case Op::SubFWB: return "SUBFWB"; case Op::SubWF: return "SUBWF";
    case Op::SubWFB: return "SUBWFB"; case Op::SwapF: return "SWAPF";   case Op::XorWF: return "XORWF";
    case Op::ClrF: return "CLRF";     case Op::CpFSEq: return "CPFSEQ"; case Op::CpFSGt: return "CPFSGT";
    case Op::CpFSLt: return "CPFSLT"; case Op::MovWF: return "MOVWF";   case Op::MulWF: return "MULWF";
    case Op::NegF: return "NEGF";     case Op::SetF: return "SETF";     case Op::TstFSZ: return "TSTFSZ";
    case Op::MovFF: return "MOVFF";   case Op::BCF: return "BCF";       case Op::BSF: return "BSF";
    case Op::BTFSC: return "BTFSC";   case Op::BTFSS: return "BTFSS";   case Op::BTG: return "BTG";
    case Op::AddLW: return "ADDLW";   case Op::AndLW: return "ANDLW";   case Op::IorLW: return "IORLW";
    case Op::MovLB: return "MOVLB";   case Op::MovLW: return "MOVLW";   case Op::MulLW: return "MULLW";
    case Op::RetLW: return "RETLW";   case Op::SubLW: return "SUBLW";   case Op::XorLW: return "XORLW";
    case Op::GotoLabel: case Op::Goto: return "GOTO";
    case Op::JumpLabel: case Op::BRA: return "BRA";
    case Op::CallLabel: case Op::Call: return "CALL";
    case Op::RCall: return "RCALL";   case Op::BC: return "BC";         case Op::BNC: return "BNC";
    case Op::BZ: return "BZ";         case Op::BNZ: return "BNZ";       case Op::BN: return "BN";
    case Op::BNN: return "BNN";       case Op::BOV: return "BOV";       case Op::BNOV: return "BNOV";
    case Op::ClrWdt: return "CLRWDT";
    case Op::ClrW: return "CLRW";     case Op::Nop: return "NOP";       case Op::Return: return "RETURN";
    case Op::FNop: return "FNOP";
    default: return "?";
    }
}
// clang-format on

}  // namespace

// Sets up a complete session for a PIC18F452 with one empty procedure in it, then makes the code
// generator from the session's tables. The order matters: the device file must be named before
// SelectDevice looks the part up, and the part must be selected before the generator is configured
// for it.
TranslatorHarness::TranslatorHarness(uint16_t optimization, uint8_t pointerBytes)
    : session_(target_, arguments_, nullptr) {
    // The session was built in the initializer list, from this same arguments object; the level is
    // filled in afterwards, before the generator is made.
    arguments_.optimization = optimization;
    session_.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
    session_.part().ResetTargetOptions();
    if (!session_.part().SelectDevice("PIC18F452")) throw std::runtime_error("PIC18F452 is not in devices.dat");
    // Only the value 2 selects 16-bit pointers; every other value gives 8-bit ones.
    session_.part().ParseDeviceOptions(pointerBytes == 2 ? "*=16" : "*=8");
    program().labels().ResetLabelCounter();
    // TranslateFunction works on a procedure number, so a generated function is declared and begun
    // here to have one. Its number is kept in procedure_ for Translate.
    const uint16_t name = session_.userNames().InternUserId("test_procedure");
    program().identifiers().DeclareGeneratedFunction(name, 1, 0, type_code::Byte);
    uint8_t status = code::NoErrors;
    program().procedures().BeginProcedure(name, 0, 0, status, false, 0);
    procedure_ = program().procedures().currentProcedure();
    PROC_RECORD& record = program().procedures().procedure(procedure_);
    // Slots count from 1 while addresses count from kSlotBase: slot 1 lies at kSlotBase itself and
    // slot 32 at kSlotBase + 31. Fixed places let a test know where a scratch slot's value ends
    // up.
    for (uint16_t slot = 1; slot <= 32; ++slot) record.scratchSlots[slot] = static_cast<uint16_t>(kSlotBase + slot - 1);
    // The code generator is made from the tables it reads: the session's and the parse stage's own.
    generator_ = target_.MakeCodeGenerator(TranslatorTables{
        .target = session_.target(),
        .arguments = session_.arguments(),
        .directives = parse_.directives(),
        .part = session_.part(),
        .diagnostics = session_.diagnostics(),
        .identifiers = program().identifiers(),
        .types = program().types(),
        .labels = program().labels(),
        .procedures = program().procedures(),
        .segmentMap = program().segmentMap(),
        .programMemory = program().programMemory(),
    });
    generator_->ConfigureForPart();
}

uint16_t TranslatorHarness::Variable(uint16_t address, uint16_t type, bool isVolatile) {
    IdentifierTable& ids = program().identifiers();
    // The size is declared in bits: a Bit variable has 1, a two-byte type 2 * 8 = 16.
    const uint32_t bits = type == type_code::Bit ? 1 : program().types().TypeByteSize(type) * 8u;
    const uint32_t attributes = isVolatile ? AttributeBit(id_attr::Vol) : 0;
    const uint16_t id = ids.DeclareIdentifier(kNoName, id_kind::Var, type, 0, bits, attributes);
    // The test chooses the address itself; nothing here checks it against other variables, the
    // scratch slots or the scratch bytes, so keeping them apart is up to the test.
    ids.entry(id).location = address;
    return id;
}

OPERAND_RECORD TranslatorHarness::Var(uint16_t id, int16_t offset) {
    // The operand takes the type of the whole variable even with an offset: offset 1 into a
    // two-byte variable still makes a two-byte operand. A test that wants a single byte has to
    // change the type itself.
    return NewVarOperand(id, offset, program().identifiers().entry(id).type);
}

// Appends one item stamped with the current line_, and returns the stored copy rather than the
// local one, so a caller can still set further fields before translating.
PR_ITEM& TranslatorHarness::Add(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                                uint16_t label) {
    PR_ITEM item;
    item.kind = kind;
    item.a = a;
    item.b = b;
    item.c = c;
    item.label = label;
    item.line = line_;
    items_.items.push_back(item);
    return items_.items.back();
}

void TranslatorHarness::Label(uint16_t label) {
    // A label needs an item to carry it, so it rides on a Nop without operands; whatever is added
    // next follows the label.
    Add(pr_kind::Nop, NewNoneOperand(), NewNoneOperand(), NewNoneOperand(), label);
}

uint16_t TranslatorHarness::NewLabel() { return program().labels().NewLabel(); }

uint8_t TranslatorHarness::Translate() {
    CodeGenerator& generator = codeGenerator();
    // Emptying the list first makes a second call start over instead of appending to the code of
    // the first.
    generator.sink().ClearInsnList();
    uint8_t status = code::NoErrors;
    // Items are numbered from 1, so the range handed over is 1 to items_.count(), both included.
    uint32_t index = 1;
    generator.translator().TranslateFunction(procedure_, items_, index, status, items_.count());
    translated_ = true;
    return status;
}

const InsnList& TranslatorHarness::list() { return codeGenerator().sink().list(); }

// clang-format off
std::vector<std::string> TranslatorHarness::Listing()
{
    const InsnList& insns = list();
    InstructionSink& sink = codeGenerator().sink();
    const uint16_t scratch = session_.part().ScratchAddress();
    // Labels are renumbered in the order the text first mentions them, as a target or as a
    // definition: if label 7 is met first and then label 3, they print as L1 and L2. Expected
    // listings therefore don't depend on how many labels the translator drew. An already known
    // label keeps its number, since emplace leaves an existing key alone.
    std::map<uint16_t, unsigned> renamed;
    auto label = [&](uint16_t number) {
        auto [it, added] = renamed.emplace(number, static_cast<unsigned>(renamed.size() + 1));
        return "L" + std::to_string(it->second);
    };
    // A named register wins over the scratch test, and the four scratch bytes print as s0 to s3,
    // so expected lines hold wherever the part's scratch area lies. Other addresses print in hex.
    auto file = [&](unsigned address) -> std::string {
        static const std::map<unsigned, const char*> kNames = {
            {0xFD8, "STATUS"}, {0xFE8, "WREG"},    {0xFE9, "FSR0L"},   {0xFEA, "FSR0H"},
            {0xFEC, "PREINC0"}, {0xFED, "POSTDEC0"}, {0xFEE, "POSTINC0"}, {0xFEF, "INDF0"},
            {0xFF2, "INTCON"}, {0xF81, "PORTB"},   {0xFF9, "PCL"},      {0xFFA, "PCLATH"}};
        if (auto it = kNames.find(address); it != kNames.end()) return it->second;
        if (address >= scratch && address < scratch + 4u) return "s" + std::to_string(address - scratch);
        return hex(address);
    };
    std::vector<std::string> lines;
    // Runs one step past the last instruction, because a label may stand at the end of the list
    // (index count + 1). The break below keeps that extra step from reading an entry that doesn't
    // exist.
    for (uint32_t i = 1; i <= insns.count() + 1; ++i) {
        for (const InsnList::LabelPlace& place : insns.labels())
            if (place.index == i) lines.push_back(label(place.label) + ":");
        if (i > insns.count()) break;
        const isa::InsnEntry& e = insns.entry(i);
        const std::optional<isa::OpForm> form = sink.FormOf(e.code);
        // The second word of a two-word instruction belongs to the line before it, so line numbers
        // in the listing fall behind list indexes: a GOTO is two entries but one line.
        if (!form || form->op == Op::SecondWord) continue;
        std::string text = mnemonic(form->op);
        switch (form->op) {
        case Op::BCF: case Op::BSF: case Op::BTFSC: case Op::BTFSS: case Op::BTG:
            // A bit operand is file * 8 + bit. 0xFD8 * 8 + 2 thus prints as STATUS,Z and 0xFD8 * 8
            // as STATUS,C, while bit 4 of the same register takes the other branch and prints as
            // STATUS,4.
            if (e.operand / 8 == 0xFD8 && (e.operand % 8 == 0 || e.operand % 8 == 2))
                text += std::string(" STATUS,") + (e.operand % 8 == 0 ? "C" : "Z");
            else
                text += " " + file(e.operand / 8) + "," + std::to_string(e.operand % 8);
            break;
        case Op::AddLW: case Op::AndLW: case Op::IorLW: case Op::MovLW: case Op::MulLW: case Op::RetLW:
        case Op::SubLW: case Op::XorLW:
            text += " " + hex(e.operand & 0xFF);
            break;
        case Op::MovLB:
            text += " " + std::to_string(e.operand);
            break;
        case Op::GotoLabel: case Op::JumpLabel: case Op::CallLabel: case Op::BRA: case Op::RCall: case Op::BC:
        case Op::BNC: case Op::BZ: case Op::BNZ: case Op::BN: case Op::BNN: case Op::BOV: case Op::BNOV:
            text += " " + label(e.operand);
            break;
        case Op::MovFF:
            // The source is in this entry and the destination in the next, which the loop then
            // skips as a second word. The index check guards a list that ends after the first
            // word.
            text += " " + file(e.operand) + "," + file(i + 1 <= insns.count() ? insns.entry(i + 1).operand : 0);
            break;
        case Op::Nop: case Op::ClrW: case Op::Return: case Op::FNop: case Op::ClrWdt:
            break;
        default:
            text += " " + file(e.operand);
            // Instructions without a choice of destination get no suffix: INCF 0x22,F but MOVWF
            // 0x21.
            if (op_class::HasDestination(form->op)) text += form->dest == Dest::F ? ",F" : ",W";
            break;
        }
        lines.push_back(text);
    }
    return lines;
}
// clang-format on

zul::testing::SimResult TranslatorHarness::Run(uint64_t cycles) {
    // A list that Translate has already produced is run as it stands; otherwise it is translated
    // here, and a failure ends the test with an exception rather than simulating incomplete code.
    if (!translated_) {
        const uint8_t status = Translate();
        if (status != code::NoErrors)
            throw std::runtime_error("translation failed with status " + std::to_string(status));
    }
    InstructionSink& sink = codeGenerator().sink();
    const InsnList& insns = list();
    auto entry = [&](Op op, uint16_t operand, Dest dest = Dest::W) {
        isa::InsnEntry e;
        e.code = sink.CodeOf(op, dest);
        e.operand = operand;
        return e;
    };
    // Reset vector, padding up to the code, FSR0H and BSR cleared (as the start-up code does).
    std::vector<isa::InsnEntry> image;
    // The image is encoded from address 0, so a slot's index is its word address, and everything
    // below relies on that. The GOTO fills slots 0 and 1, and NOPs pad slots 2 to 0x1F.
    image.push_back(entry(Op::Goto, kCodeBase));
    image.push_back(entry(Op::SecondWord, 0));
    while (image.size() < kCodeBase) image.push_back(entry(Op::Nop, 0));
    // These two fill 0x20 and 0x21, so the first translated instruction lies at 0x22.
    image.push_back(entry(Op::ClrF, 0xFEA));
    image.push_back(entry(Op::MovLB, 0));
    // gpsim 0.31 reads a stale value for ADDWF on an indirect register (the value of the previous
    // indirect access): each such ADDWF goes to gpsim as the equivalent BCF STATUS,C; ADDWFC.
    auto isIndirect = [](uint16_t file) { return file == 0xFEF || (file >= 0xFEB && file <= 0xFEE); };
    // Maps a list index to its image slot. Indexes start at 1 and a label may stand one past the
    // end, hence two extra elements.
    std::vector<uint32_t> position(insns.count() + 2, 0);
    std::vector<std::pair<size_t, uint16_t>> jumps;  // image slot of a label jump, its label
    for (uint32_t i = 1; i <= insns.count(); ++i) {
        // Taken before anything is pushed for this entry, so a label on an ADDWF that is replaced
        // below leads to the BCF and not past it.
        position[i] = static_cast<uint32_t>(image.size());
        isa::InsnEntry e = insns.entry(i);
        const std::optional<isa::OpForm> form = sink.FormOf(e.code);
        if (form && (form->op == Op::GotoLabel || form->op == Op::JumpLabel || form->op == Op::CallLabel)) {
            // Label jumps become absolute ones, whose reach doesn't depend on distance. The target
            // may lie further on and have no address yet, so the slot is noted and filled in after
            // the loop. The second entry is copied along with the first, and ++i keeps the loop
            // from visiting it again.
            e.code = sink.CodeOf(form->op == Op::CallLabel ? Op::Call : Op::Goto);
            jumps.emplace_back(image.size(), e.operand);
            image.push_back(e);
            image.push_back(insns.entry(++i));
            continue;
        }
        if (form && form->op == Op::AddWF && isIndirect(e.fileAddress)) {
            // A skip passes over one instruction: it would drop only the BCF and still run the
            // ADDWFC. Such a pair can't be replaced one for one, so it is refused.
            const std::optional<isa::OpForm> before = i > 1 ? sink.FormOf(insns.entry(i - 1).code) : std::nullopt;
            if (before && op_class::IsSkip(*before)) throw std::runtime_error("an indirect ADDWF after a skip");
            // With carry cleared, ADDWFC adds file + W + 0, the same sum as ADDWF, and the
            // destination is kept.
            image.push_back(entry(Op::BCF, 0xFD8 * 8));
            e.code = sink.CodeOf(Op::AddWFC, form->dest);
        }
        image.push_back(e);
    }
    // A label after the last instruction leads to the closing loop, which starts at exactly this
    // slot.
    position[insns.count() + 1] = static_cast<uint32_t>(image.size());
    std::map<uint16_t, uint32_t> labelAddress;
    for (const InsnList::LabelPlace& place : insns.labels())
        labelAddress.emplace(place.label, position.at(place.index));
    // The low 16 bits of the word address go into the first entry and the rest into the second:
    // target 0x25 gives 0x25 and 0. A label that is used but never placed makes at() throw.
    for (const auto& [slot, label] : jumps) {
        const uint32_t target = labelAddress.at(label);
        image[slot].operand = static_cast<uint16_t>(target & 0xFFFF);
        image[slot + 1].operand = static_cast<uint16_t>(target >> 16);
    }
    // A GOTO to itself holds the processor here once the code has run through, so the results stay
    // as they are until the simulation ends.
    const uint32_t loop = static_cast<uint32_t>(image.size());
    image.push_back(entry(Op::Goto, static_cast<uint16_t>(loop)));
    image.push_back(entry(Op::SecondWord, 0));

    isa::EncodeContext context;
    context.accessBankSplit = session_.part().AccessBankSplit();
    const std::vector<uint16_t> words = isa::encodeProgramWords(*session_.target().instructionSet(), image, 0, context);
    zul::testing::HexImage hexImage = zul::testing::imageOfWords(words, 0);
    // Added after the conversion because the configuration byte lies far outside the program
    // words.
    hexImage[kConfig2H] = kWatchdogOff;
    // Must live until runHex has returned, since the hex file is inside it.
    zul::testing::ScratchFolder folder;
    const std::filesystem::path hexPath = folder.path() / "translated.hex";
    zul::testing::writeInhx32(hexPath, hexImage);
    // The variable holds the path of a file, not of a folder; the copy there is for looking at the
    // image after the run.
    if (const char* keep = std::getenv("ZUL_KEEP_HEX")) zul::testing::writeInhx32(keep, hexImage);
    return zul::testing::runHex(hexPath, "p18f452", cycles);
}

}  // namespace zul::compiler::testing
