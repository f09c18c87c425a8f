// The disassembler's decoder of a core whose every instruction is one word (the 12-bit and 14-bit
// cores), over the core's own instruction tables: the compiler's code table finds the instruction a
// word holds and its operand, the assembler table names it.
//
// In: the core's tables, the first word wider than its instructions, and how the core selects the
// page of a CALL or GOTO. Out: the CoreWordDecoder of the core.
#pragma once

#include "CoreWordDecoder.h"

#include "isa/AsmTable.h"
#include "isa/CodeTable.h"

namespace zul {

struct OneWordCoreTables {
    std::span<const isa::CodeRow> codes;
    std::span<const isa::AsmRecord> assembler;
    isa::WordLayout layout;
    uint32_t wordLimit;  // words from here up are wider than the core's instructions
    // The word address a branch at `address` reaches, given the in-page target bits it holds: its
    // own page, changed by the page-select instructions just before it.
    uint16_t (*resolvePage)(CodeWords image, uint16_t address, uint16_t target);
};

class OneWordCoreDecoder : public CoreWordDecoder {
public:
    explicit OneWordCoreDecoder(const OneWordCoreTables& core) : core_(core) {}

    std::optional<uint16_t> BranchTarget(CodeWords image, uint16_t address) const override;
    std::string InstructionText(CodeWords image, uint16_t address, const ListingFormat& format) const override;

private:
    OneWordCoreTables core_;
};

}  // namespace zul
