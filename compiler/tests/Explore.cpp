/*
 * Parses five small sources with #bit, #byte, #locate, #reserve, #org and #rom lines and prints
 * the resulting identifiers, RAM map, program segments, procedures and diagnostics. It makes no
 * assertions, so a changed table shows up in the output and not as a failed test. Each source gets
 * a harness of its own, so nothing declared by one appears under the next.
 */
#include "ProgramHarness.h"
#include "codegen/ProcedureStore.h"
#include "codegen/ProgramMemory.h"
#include "frontend/IdentifierTable.h"
#include "frontend/SelectedPart.h"
#include "frontend/UserNames.h"
#include <gtest/gtest.h>
#include <iostream>
namespace zul::compiler::test {
namespace {
TEST(Explore, Dump)
{
    const char* sources[] = {
        "#bit flag = 0x06.3\n#bit f2 = 6.3\n#byte PORTB = 0x0F81\nlong w;\n#locate w = 0x20\nint v;\n#bit vb = v.2\n#bit vb2 = v + 1.5\n#byte vh = v + 1\n#reserve 0x30, 0x40:0x42\nvoid main() { }",
        "#org 0x1000, 0x10FF {}\n#org 0x2000, 0x20FF\nvoid inorg(void) { }\n#org 0x3000, 0x3FFF default\nvoid d1(void) { }\nvoid d2(void) { }\n#org default\nvoid main() { }",
        "#rom 0x2000 = {1, 2}\n",
        "#org 0x2000, 0x20FF {}\n#rom 0x2000 = {1, 2}\n",
        "#rom 0xF00000 = {1, 2}\n",
    };
    for (const char* source : sources) {
        ProgramHarness h;
        h.parse(source);
        std::cout << "\"" << source << "\"\n";
        auto& ids = h.session().identifiers();
        // The names belong to the first source; where one is not declared, id() gives 0 and it is
        // left out.
        for (const char* n : {"flag", "f2", "PORTB", "w", "vb", "vb2", "vh", "v"})
            if (uint16_t id = h.id(n)) std::cout << "   " << n << " loc " << ids.entry(id).location << " attrs " << std::hex << ids.entry(id).attributes << std::dec << " alias " << int(ids.side(id).aliasOffset) << "\n";
        const auto& map = h.session().part().RamMap();
        std::cout << "   ram:";
        // Samples the cells at w (0x20), the reserved 0x30 and 0x40 to 0x42, and neighbours such
        // as 0x43 just past the range.
        for (unsigned a : {0x20u, 0x21u, 0x30u, 0x31u, 0x40u, 0x42u, 0x43u}) std::cout << " " << std::hex << a << "=" << int(map[a]) << std::dec;
        std::cout << "\n";
        auto& pm = h.session().programMemory();
        // Segment numbers start at 1, so the count itself is a valid number.
        for (uint16_t n = 1; n <= pm.SegmentCount(); ++n) std::cout << "   seg " << n << " " << std::hex << pm.SegmentStartAddress(n) << "-" << pm.SegmentEndAddress(n) << std::dec << " used " << pm.Segment(n).used << " owner " << pm.Segment(n).owner << "\n";
        for (const char* f : {"inorg", "d1", "d2", "main"})
            if (h.procedure(f)) std::cout << "   " << f << " kind " << int(h.procedure(f)->kind) << " seg " << h.procedure(f)->orgSegment << "\n";
        for (auto& d : h.diagnostics()) std::cout << "  ! " << d << "\n";
    }
}
}
}
