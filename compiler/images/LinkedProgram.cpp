// The linked program: the parsed program, moved in, with the line map of its image.
#include "LinkedProgram.h"

#include "IdentifierTable.h"
#include "LineMap.h"
#include "UserNames.h"

namespace zul::compiler {

// Moves the parsed program to the heap before making the line map, which is handed its program
// memory and a callback holding its raw pointer; both stay good when the LinkedProgram moves.
LinkedProgram::LinkedProgram(ParsedProgram&& program, const Ground& ground, PlacedAddresses placed, Facts facts)
    : program_(std::make_unique<ParsedProgram>(std::move(program))),
      ground_(ground),
      lineMap_(std::make_unique<LineMap>(ground.target, ground.part, program_->programMemory(), ground.reader,
                                         [parsed = program_.get(), &names = ground.userNames](uint16_t function) {
                                             const IdentifierTable& ids = parsed->identifiers();
                                             if (!ids.IsDeclaredId(function)) return false;
                                             const uint16_t name = ids.entry(function).name;
                                             // Searching back from position 0 tests the first
                                             // character alone: "@mul" gives 0 and matches, "a@b"
                                             // gives npos and does not.
                                             return name != kNoName && names.GetUserIdName(name).rfind('@', 0) == 0;
                                         })),
      placed_(std::move(placed)),
      facts_(std::move(facts)) {}

// Defaulted here because unique_ptr can delete LineMap only where its full type is known.
LinkedProgram::~LinkedProgram() = default;
LinkedProgram::LinkedProgram(LinkedProgram&&) noexcept = default;

uint32_t LinkedProgram::memoryStart() const { return program_->buildControl().memoryStart; }

}  // namespace zul::compiler
