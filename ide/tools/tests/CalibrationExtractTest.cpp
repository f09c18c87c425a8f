// Calibration extraction from HEX files gpasm writes for the windowed parts.
#include "CalibrationExtract.h"

#include "Gputils.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Assembles the source, extracts one group and returns the text written. A failed extraction is
// recorded with its error text, but does not stop the test.
std::string extracted(const std::string& source, const std::string& part, CalibrationGroup group) {
    testing::ScratchFolder folder;
    const auto hex = testing::assembleWithGpasm(source, part, folder.path());
    const std::string output = (folder.path() / "cal.h").string();
    std::string error;
    EXPECT_TRUE(ExtractCalibration(hex.string(), output, group, &error)) << error;
    return testing::readTextFile(output);
}

// The expected address is the last word of each memory size, such as 0x1FF for 512 words. RETLW on
// the 14-bit parts has 0x34 as its upper byte, so retlw 0x80 must appear as 0x3480, opcode
// included.
TEST(CalibrationExtract, OneWordGroupsHoldTheTrueWords) {
    // MOVLW 0x24 is stored as the characters 240C: the word is 0x0C24 whatever its opcode
    EXPECT_EQ(extracted("  org 0x1FF\n  movlw 0x24\n  end\n", "p12c508", CalibrationGroup::Words512),
              "#rom 0x1ff={0x0C24}\n");
    EXPECT_EQ(extracted("  org 0x3FF\n  retlw 0x80\n  end\n", "p12c671", CalibrationGroup::Words1024),
              "#rom 0x3ff={0x3480}\n");
    EXPECT_EQ(extracted("  org 0x7FF\n  retlw 0x5C\n  end\n", "p12c672", CalibrationGroup::Words2048),
              "#rom 0x7ff={0x345C}\n");
    // a part without the word: 0x0000
    EXPECT_EQ(extracted("  org 0\n  nop\n  end\n", "p12c508", CalibrationGroup::Words512), "#rom 0x1ff={0x0000}\n");
}

// Each RETLW carries one byte and four bytes make a float, exponent first. For Kbg, 7F A0 00 00
// has exponent 0, the sign in the top bit of A0 and a fraction of 0.25, hence -1.25. Fosc and Twdt
// are whole words with their opcode: 0x3412 is 13330 and 0x3456 is 13398.
TEST(CalibrationExtract, The14000ConstantsAreDecoded) {
    // Kref 0.5, Kbg -1.25, Ktherm 1/3, Ktc 2/3 in Microchip's float layout, then Fosc and Twdt words
    const std::string source = R"(  org 0xFC0
  retlw 0x7E
  retlw 0x00
  retlw 0x00
  retlw 0x00
  retlw 0x7F
  retlw 0xA0
  retlw 0x00
  retlw 0x00
  retlw 0x7D
  retlw 0x2A
  retlw 0xAA
  retlw 0xAB
  retlw 0x7E
  retlw 0x2A
  retlw 0xAA
  retlw 0xAB
  retlw 0x12
  retlw 0x34
  retlw 0x56
  retlw 0x78
  end
)";
    EXPECT_EQ(extracted(source, "p14000", CalibrationGroup::Pic14000),
              "#rom 0x0FC0={0x347E,0x3400,0x3400,0x3400} // Kref= 5.0000000E-01\n"
              "#rom 0x0FC4={0x347F,0x34A0,0x3400,0x3400} // Kbg=-1.2500000E+00\n"
              "#rom 0x0FC8={0x347D,0x342A,0x34AA,0x34AB} // Ktherm= 3.3333334E-01\n"
              "#rom 0x0FCC={0x347E,0x342A,0x34AA,0x34AB} // Ktc= 6.6666668E-01\n"
              "#rom 0x0FD0={0x3412,0x3434,0x3456,0x3478} // Fosc=13330, Twdt=13398\n");
}

// Positive values and infinity start with a space where a minus sign would stand, so the texts
// line up.
TEST(CalibrationExtract, FloatTexts) {
    EXPECT_EQ(MicrochipFloatText(0x00000000), " 0.0000000E+00");
    EXPECT_EQ(MicrochipFloatText(0x7F000000), " 1.0000000E+00");
    EXPECT_EQ(MicrochipFloatText(0x8C200000), " 1.0240000E+04");  // 1.25 * 2^13
    EXPECT_EQ(MicrochipFloatText(0xFF000000), " INF");
}

TEST(CalibrationExtract, FirstRecordKeepsAWordAndFilesFail) {
    testing::TempFolder folder;
    // Byte address 0x03FE is twice word address 0x1FF, and the bytes 24 0C, low byte first, make
    // the word 0x0C24 expected below.
    const std::string hex = folder.writeFile("two.hex", ":0203FE00240CCD\n:0203FE00FF0FCD\n:00000001FF\n");
    std::string error;
    ASSERT_TRUE(ExtractCalibration(hex, folder / "cal.h", CalibrationGroup::Words512, &error));
    EXPECT_EQ(testing::readFile(folder / "cal.h"), "#rom 0x1ff={0x0C24}\n");
    // An input that cannot be opened must fail before an output file is created.
    EXPECT_FALSE(ExtractCalibration(folder / "none.hex", folder / "x.h", CalibrationGroup::Words512, &error));
    EXPECT_EQ(error, "Can not open input file");
    EXPECT_FALSE(testing::fileExists(folder / "x.h"));
    EXPECT_FALSE(ExtractCalibration(hex, folder / "no/folder/x.h", CalibrationGroup::Words512, &error));
    EXPECT_EQ(error, "Can not open output file");
}

}  // namespace
}  // namespace zul
