// The sfr.txt section reader and parser: sections, register and bit-group lines, conditions, value
// names, the formatted lines, and the part's sections and features.
#include "SfrParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::debugger {
namespace {

// A line end at the end of the text adds no empty last line, and an empty text gives no lines at
// all.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(SfrParserTest, SectionRunsFromItsTagToAnEmptyLineOrTheNextTag) {
    // The text mixes CR LF with a lone CR after "#IR", and its last line has no line end. ":V"
    // follows an empty line and precedes the next tag, so it belongs to no section.
    const std::string file =
        "#ADC\r\n:A,1,FF\r\n#TIMER0\r\n:T,2,FF\r\n:U,3,FF\r\n\r\n:V,4,FF\r\n#OSR \r\n:W,5,FF\r\n#IR\r:X,6,FF";
    struct Case {
        const char* tag;
        std::vector<std::string> lines;
    } cases[] = {
        {"#ADC", {":A,1,FF"}}, {"#TIMER0", {":T,2,FF", ":U,3,FF"}},  // ends at the empty line
        {"#OSR", {}},                                                // the tag line has a trailing blank: no match
        {"#IR", {":X,6,FF"}},                                        // CR line ends, and the end of file
        {"#adc", {}},                                                // tags are case-sensitive
        {"#USB", {}},
    };
    for (const Case& c : cases) {
        // Reading consumes the stream, so each tag gets a new one that starts at the top of the
        // text.
        std::istringstream in(file);
        EXPECT_EQ(ReadPeripheralSection(in, c.tag), c.lines) << c.tag;
    }
}

// RAM image: byte a = a for the first 0x40 addresses.
std::vector<uint8_t> ram() {
    // With 0x40 bytes, 0x3F is the last address that has a value and 0x40 the first that has none.
    // Since each byte equals its address, expected bits can be worked out by hand: address 0B
    // reads 00001011.
    std::vector<uint8_t> bytes(0x40);
    for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = uint8_t(a);
    return bytes;
}

// The mask changes the bit pattern but not the value column: 0x0B under mask 3C shows XX0010XX and
// still 0x0B. In a group's field text the number after the dash is the first bit plus the width,
// so E.1:A shows as 1-11.
struct ProcessCase {
    const char* what;
    const char* section;
    // Register lines come first, then two empty lines, then group lines. The two empty lines are
    // there even when nothing was defined.
    std::vector<std::string> out;
};

// clang-format off
const ProcessCase kProcessCases[] = {
    {"one register, then the two empty lines", ":PORTB,06,FF", {"PORTB      06    00000110   0x06  ", "", ""}},
    {"mask bits shown as X, blanks and comments ignored", " : ST AT , 0B , 3C // status\n// only a comment\n",
     {"STAT       0B    XX0010XX   0x0B  ", "", ""}},
    {"address of three digits, a long name is not cut", ":VERYLONGNAME1,10A,FF\n:B,3F,0F",
     {"VERYLONGNAME1 10A   --------   --    ", "B          3F    XXXX1111   0x3F  ", "", ""}},
    {"two fields: bits 0-1 of PORTB, then bit 4",
     ":PORTB,0B,FF\n!G,PORTB.0:2, PORTB.4\n0:zero\n3: three",
     {"PORTB      0B    00001011   0x0B  ", "", "", "G          0B.0-2,0B.4     3    three"}},
    {"group value beyond the names, and an empty name", ":R,1F,FF\n!G,R.0:5\n0:a\n!H,R.0:2\n5:e",
     {"R          1F    00011111   0x1F  ", "", "", "G          1F.0-5          31  ", "H          1F.0-2          3   "}},
    {"conditions: every one must hold; ! means absent; case counts",
     ":A,1,FF(PIC18)\n:B,2,FF(PIC16)\n:C,3,FF(PIC16)(COMP)\n:D,4,FF(pic16)\n:E,5,FF\n!G,E.0(!PIC18)\n1:one\n!H,E.2(!PIC16)\n1:one",
     {"B          02    00000010   0x02  ", "C          03    00000011   0x03  ", "E          05    00000101   0x05  ",
      "", "", "G          05.0            1   one"}},
    {"a failed group closes it: its value names are ignored", ":E,5,FF\n!G,E.0(XX)\n1:one\n!G,E.0\n",
     {"E          05    00000101   0x05  ", "", "", "G          05.0            1   "}},
    {"a second group line replaces the fields and keeps the names",
     ":E,5,FF\n:F,6,FF\n!G,E.0\n1:one\n0:zero\n!G,F.0",
     {"E          05    00000101   0x05  ", "F          06    00000110   0x06  ", "", "", "G          06.0            0   zero"}},
    {"undefined registers are skipped; redefinition overwrites",
     ":E,5,FF\n!G,Q.0,E.1\n:E,7,0F\n", {"E          07    XXXX0111   0x07  ", "", "", "G          07.1            1   "}},
    {"malformed lines define nothing", ":A,1\n:B,2,fF\n:C,G,FF\n:,1,FF\n:D,1,FF(PIC16\n!G\n!H,.1\n!I,A.\n!J,A.0(X\n",
     {"", ""}},
    {"a line without a colon closes the group", ":E,5,FF\n!G,E.0\nword\n1:one", {"E          05    00000101   0x05  ", "", "", "G          05.0            1   "}},
    {"value names without a group are ignored", "1:one\n:E,5,FF\n2:two", {"E          05    00000101   0x05  ", "", ""}},
    {"hex bit and width", ":E,3F,FF\n!G,E.A\n!H,E.1:A", {"E          3F    00111111   0x3F  ", "", "", "G          3F.10           0   ", "H          3F.1-11         31  "}},
};
// clang-format on

TEST(SfrParserTest, ProcessedSections) {
    // Conditions in the table are tested against this list: (PIC16)(COMP) holds because both are
    // present, (pic16) fails on case, and (!PIC16) fails because the feature is present.
    const std::vector<std::string> features{"PIC16", "COMP", "PIC16F877A"};
    // The redefinition case shows that a group reads its register as it stands after the whole
    // section: E moves from address 5 to 7 below the group line, and E.1 then gives 1 (0x07),
    // where 0x05 would give 0.
    for (const ProcessCase& c : kProcessCases)
        EXPECT_EQ(ProcessPeripheralSection(ram(), features, split(c.section)), c.out) << c.what;
}

TEST(SfrParserTest, RegisterOutsideTheRamImageShowsNoValue) {
    // IN sits on the last byte of the image and OUT just past it. OUT's mask F0 shows "-" for the
    // bits that exist and X for the others. One field without a value is enough to leave the whole
    // group without one, although IN.0 could be read.
    const auto out = ProcessPeripheralSection(ram(), {}, split(":IN,3F,FF\n:OUT,40,F0\n!G,OUT.0:2,IN.0\n1:one"));
    EXPECT_EQ(out, (std::vector<std::string>{"IN         3F    00111111   0x3F  ", "OUT        40    ----XXXX   --    ",
                                             "", "", "G          40.0-2,3F.0     -   "}));
}

TEST(SfrParserTest, ValueNumberThatIsNoDecimalIntegerIsAnError) {
    // The bad numbers cover text, a hex prefix, a sign, a fraction, the first value past the 65535
    // limit and one too large for 32 bits. The group line comes first because value names count
    // only while a group is open.
    for (const char* bad : {"x:one", "0x1:one", "-1:one", "99999999999:one", "65536:one", "1.5:one"})
        EXPECT_THROW(ProcessPeripheralSection(ram(), {}, split(std::string(":E,5,FF\n!G,E.0\n1:a\n") + bad)), SfrError)
            << bad;
    EXPECT_NO_THROW(ProcessPeripheralSection(ram(), {}, split(":E,5,FF\n!G,E.0\n65535:last")));
    // Index 3 is the group line, after one register line and two empty ones. Blanks around the
    // number are dropped, but the one after the colon stays in the name, hence the extra space
    // before "one".
    EXPECT_EQ(ProcessPeripheralSection(ram(), {}, split(":E,5,FF\n!G,E.0\n 1 : one two"))[3],
              "G          05.0            1    one two");
}

TEST(SfrParserTest, UnreadableFileNamesTheFile) {
    try {
        LoadPeripheralSection("/nonexistent/mivc/sfr.txt", "#ADC");
        // Reached only when the call did not throw.
        FAIL();
    } catch (const SfrError& e) {
        EXPECT_STREQ(e.what(), "Error reading /nonexistent/mivc/sfr.txt");
    }
}

TEST(SfrParserTest, SectionsAndFeaturesOfAPart) {
    DeviceFileRecord part;
    part.setName("PIC16F877A");
    part.bytes[530] = 1;   // 14-bit
    part.bytes[535] = 4;   // 10-bit A/D
    part.bytes[543] = 2;   // two CCP
    part.bytes[541] = 1;   // timer 1
    part.bytes[536] = 16;  // data EEPROM
    part.bytes[539] = 1;   // comparators
    part.bytes[546] = 1;   // no TRIS instruction
    // Vectors compare element by element, so the order is checked as well as the content. Two CCP
    // units still give a single "#CCP" section.
    EXPECT_EQ(PeripheralSectionsOf(part), (std::vector<PeripheralSectionTag>{{"#ADC", "Analog/Digital Conv"},
                                                                             {"#CCP", "Capture/Compare/PWM"},
                                                                             {"#TIMER0", "Timer 0"},
                                                                             {"#TIMER1", "Timer 1"},
                                                                             {"#EEPROM", "EEPROM"},
                                                                             {"#OSR", "Misc MPU Registers"},
                                                                             {"#IR", "Interrupts"}}));
    // The two CCP units appear here as separate features, so conditions can tell a part with one
    // from a part with two. The part name must come last.
    EXPECT_EQ(PeripheralFeaturesOf(part),
              (std::vector<std::string>{"PIC16", "INTS", "A/D10BIT", "CCP1", "CCP2", "TIM1", "COMP", "PIC16F877A"}));
}

}  // namespace
}  // namespace zul::debugger
