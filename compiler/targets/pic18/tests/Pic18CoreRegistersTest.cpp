// The PIC18 core registers' indirect-access files against gputils' header of every PIC18 part: each
// of INDFn, POSTINCn, POSTDECn, PREINCn and PLUSWn (n = 0..2) reaches memory through a pointer, and
// the PLUSWn add W; no other special register the header names does either.
#include "GputilsHeaders.h"
#include "Pic18Translator.h"

#include <gtest/gtest.h>

#include <regex>

namespace zul::compiler::test {
namespace {

TEST(Pic18CoreRegisters, IndirectFilesAreTheHeadersOnes) {
    const CoreRegisters& registers = Pic18Registers();
    const std::regex indirect("(INDF|POSTINC|POSTDEC|PREINC|PLUSW)[0-2]");
    const std::regex plusW("PLUSW[0-2]");
    const int parts = testing::forEachPartWithHeader(
        std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", FamilyPic18,
        [&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            int found = 0;
            for (const auto& [name, address] : header) {
                if (address < 0xF60) continue;  // bit numbers, configuration values, other RAM
                const bool isIndirect = std::regex_match(name, indirect);
                found += isIndirect;
                EXPECT_EQ(registers.ThroughPointer(address), isIndirect) << record.name() << " " << name;
                EXPECT_EQ(registers.AddsWToPointer(address), std::regex_match(name, plusW))
                    << record.name() << " " << name;
            }
            EXPECT_EQ(found, 15) << record.name();
        });
    EXPECT_GT(parts, 0);
}

}  // namespace
}  // namespace zul::compiler::test
