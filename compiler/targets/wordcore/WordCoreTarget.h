// A word core's target: the Target interface over the pieces the core names (its constants, part
// model, instruction set, layout, sequences, built-ins and code generator); the 14-bit and 12-bit
// targets differ only in those pieces.
//
// In: the core's pieces. Out: them through the Target interface, and the relocator of an imported
// object's part.
#pragma once

#include "Target.h"

namespace zul::compiler {

struct WordCorePieces {
    const TargetConstants& constants;
    const PartModelRules& partModel;
    const isa::InstructionSet& instructionSet;
    const TargetLayout& layout;
    const TargetSequences& sequences;
    const BuiltinSet& builtinSet;
    std::unique_ptr<CodeGenerator> (*makeCodeGenerator)(const TranslatorTables& tables);
};

class WordCoreTarget : public Target {
public:
    explicit WordCoreTarget(const WordCorePieces& pieces) : pieces_(pieces) {}

    const TargetConstants& constants() const override { return pieces_.constants; }
    const PartModelRules& partModel() const override { return pieces_.partModel; }
    const isa::InstructionSet* instructionSet() const override { return &pieces_.instructionSet; }
    const TargetLayout* layout() const override { return &pieces_.layout; }
    const TargetSequences* sequences() const override { return &pieces_.sequences; }
    const BuiltinSet* builtinSet() const override { return &pieces_.builtinSet; }
    const BuiltinSequences* builtinSequences() const override;
    std::unique_ptr<CodeGenerator> MakeCodeGenerator(const TranslatorTables& tables) const override {
        return pieces_.makeCodeGenerator(tables);
    }
    // An imported object is relocated by the relocator of its own part's core.
    const CoffRelocator* coffRelocator(const DeviceFileRecord& objectPart) const override;

private:
    const WordCorePieces& pieces_;
};

}  // namespace zul::compiler
