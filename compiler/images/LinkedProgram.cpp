// The linked program: the parsed program, moved in, with the line map of its image.
#include "LinkedProgram.h"

#include "LineMap.h"

namespace zul::compiler {

LinkedProgram::LinkedProgram(ParsedProgram&& program, const Ground& ground, PlacedAddresses placed, Facts facts)
    : program_(std::make_unique<ParsedProgram>(std::move(program))),
      ground_(ground),
      lineMap_(std::make_unique<LineMap>(ground.target, ground.part, program_->programMemory(), ground.reader)),
      placed_(std::move(placed)),
      facts_(std::move(facts)) {}

LinkedProgram::~LinkedProgram() = default;
LinkedProgram::LinkedProgram(LinkedProgram&&) noexcept = default;

uint32_t LinkedProgram::memoryStart() const { return program_->buildControl().memoryStart; }

}  // namespace zul::compiler
