// The PIC18 target of the compiler (library dll/qoi.so).
//
// In: nothing. Out: the PIC18 build's constants through the Target interface.
#pragma once

#include "Target.h"

namespace zul::compiler {

class Pic18Target final : public Target {
public:
    const TargetConstants& constants() const override;
    const PartModelRules& partModel() const override;
    const isa::InstructionSet* instructionSet() const override;
    const TargetLayout* layout() const override;
    const TargetSequences* sequences() const override;
    const BuiltinSet* builtinSet() const override;
    const BuiltinHooks* builtinHooks() const override;
    const BuiltinSequences* builtinSequences() const override;
    std::unique_ptr<CodeGenerator> MakeCodeGenerator(const TranslatorTables& tables) const override;
    const CoffRelocator* coffRelocator(const DeviceFileRecord& objectPart) const override;
};

}  // namespace zul::compiler
