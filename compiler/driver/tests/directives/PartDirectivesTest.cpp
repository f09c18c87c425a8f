// The part and hardware directives against the staged devices.dat: #device with its options, #fuses,
// #id, #use and #task; and the serial-number and HEX-comment directives.
#include "ScanExpectations.h"
#include "TokenText.h"

#include "ConfigurationWords.h"
#include "Directives.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// A part of another family is refused with the name of the build that knows it. The part can be
// chosen once: a second name is an error even on the same line, while a later #device holding only
// options is fine. A #use line fixes the choice too, even when its library is not found, so a
// #device after it comes too late.
TEST(PartDirectives, DeviceSelectsAPartOfThisBuildsFamily) {
    ScanHarness harness;
    harness.scan("#device PIC18F452 *=8\n");
    const SelectedPart& part = harness.session().part();
    EXPECT_TRUE(harness.errors().empty());
    EXPECT_TRUE(part.IsDeviceSelected());
    EXPECT_EQ(part.DeviceNumber(), 452);
    EXPECT_EQ(part.ProcessorId(), 0x452F);
    EXPECT_EQ(part.PointerBits(), 8);
    ExpectScans(harness,
                {
                    {"#device PIC99X", {"Unknown device type  \"PIC99X\""}},
                    {"#device pic16f877a", {"Unknown device type    -- Try QOE"}},
                    {"#device PIC12F509", {"Unknown device type    -- Try QOA"}},
                    {"#device *=16 PIC18F452", {"A #DEVICE required before this line"}},
                    {"#device PIC18F452\n#device PIC18F4520", {"Can not change device type this far into the code"}},
                    {"#device PIC18F452 PIC18F4520", {"Can not change device type this far into the code"}},
                    {"#device PIC18F452 SPEED=FAST", {"Extra characters on preprocessor command line"}},
                    {"#device PIC18F452\n#device ADC=10 WRITE_EEPROM=ASYNC EMULATOR=TRUE", {}},
                    {"#use nothing(a)\n#device PIC18F452",
                     {"Library in USE not found   \"NOTHING\"", "Can not change device type this far into the code"}},
                });
    // The part name may come from a macro, which is expanded before the name is looked up.
    harness.scan("#define PART PIC18F4520\n#device PART ADC=16\n");
    EXPECT_EQ(harness.session().part().DeviceName(), "PIC18F4520");
    EXPECT_EQ(harness.session().part().AdcResultBits(), 16);
}

// The debugger option: the debugger's forced fuses and its reserved program memory, or warning 146
// for a part without debugger support.
TEST(PartDirectives, DebuggerOption) {
    ScanHarness harness;
    // The 0x4000 bit asks for warnings to be shown; the second half of the test looks for one
    // among the errors.
    harness.setErrorFormat(0xC002);
    harness.scan("#device PIC18F452 ICD=TRUE\nGETENV(\"ICD\") GETENV(\"PROGRAM_MEMORY\")\n");
    EXPECT_TRUE(harness.errors().empty());
    EXPECT_TRUE(harness.session().part().IcdMode());
    // The debugger takes 576 bytes off the end of the part's 32768, which leaves 32192 for the
    // program.
    EXPECT_EQ(TokenText(harness.scan("#device PIC18F452 ICD=TRUE\nGETENV(\"ICD\") GETENV(\"PROGRAM_MEMORY\")\n")),
              "1 32192");
    const ConfigurationWords& words = harness.session().configurationWords();
    // No #fuses line was scanned; the fuses forced by the debugger option count as given.
    EXPECT_TRUE(words.fusesGiven());
    EXPECT_EQ(words.fuseWord(4), 0x01);    // NOLVP forced, DEBUG on (its bit clear), STVREN as it was
    EXPECT_EQ(words.fuseWord(5), 0xC00F);  // NOPROTECT

    // For this part the option is dropped with a warning and the part stays selected. The harness
    // lists warnings with the errors, so one entry is expected: errors() has the whole line with
    // its number, messages() the text alone.
    harness.scan("#device PIC18F4550 ICD=1\n");
    EXPECT_FALSE(harness.session().part().IcdMode());
    ASSERT_EQ(harness.errors().size(), 1u);
    EXPECT_NE(harness.errors()[0].find(">>> Warning 223 "), std::string::npos) << harness.errors()[0];
    EXPECT_EQ(harness.messages(), std::vector<std::string>{"Selected part does not have ICD debug capability"});
}

TEST(PartDirectives, FusesSetTheConfigurationWords) {
    ScanHarness harness;
    harness.scan("#device PIC18F452\n");
    const ConfigurationWords& words = harness.session().configurationWords();
    // Selecting the part loads its default words without counting as fuses given.
    EXPECT_FALSE(words.fusesGiven());
    EXPECT_EQ(words.fuseWord(1), 0x2700);
    EXPECT_EQ(words.fuseWord(2), 0x0F0F);
    EXPECT_EQ(words.idMode(), IdMode::None);

    // Keywords are taken in any case and after macro expansion, so OSC stands for HS. The second
    // #fuses line adds to the first and does not replace it.
    harness.scan("#device PIC18F452\n#define OSC HS\n#fuses OSC, nowdt,brownout\n#fuses SWAP,PAR\n");
    const ConfigurationWords& set = harness.session().configurationWords();
    EXPECT_TRUE(harness.errors().empty());
    EXPECT_TRUE(set.fusesGiven());
    // HS changes only the low three bits of the upper byte, from 7 to 2: 0x2700 becomes 0x2200.
    EXPECT_EQ(set.fuseWord(1), 0x2200);
    // NOWDT clears bit 8, so 0x0F0F becomes 0x0E0F; BROWNOUT leaves the word at its default.
    EXPECT_EQ(set.fuseWord(2), 0x0E0F);
    EXPECT_TRUE(set.swapBytes());
    EXPECT_TRUE(set.parWord());

    // An unknown keyword is reported; the others still take effect.
    harness.scan("#device PIC18F452\n#fuses HS,,NOWDT\n");
    // The empty item between the two commas is the unknown keyword. NOWDT comes after it and still
    // clears its bit.
    EXPECT_EQ(harness.messages(), std::vector<std::string>{"Unknown keyword in #FUSES"});
    EXPECT_EQ(harness.session().configurationWords().fuseWord(2), 0x0E0F);
}

TEST(PartDirectives, IdWords) {
    struct Case {
        const char* list;
        IdMode mode;
        // The expected ID words in order, the first being idValue(1).
        std::array<uint16_t, 4> ids;
    };
    // A single number is split into its four hex digits, one to a word: 0x1234 gives 1, 2, 3, 4.
    // With two or more, each number fills a word whole, missing ones are 0 and a fifth is dropped
    // without an error. A number read from a file is split like a single one: 43981 is 0xABCD and
    // gives A, B, C, D.
    const Case cases[] = {
        {"0x1234", IdMode::Numbers, {1, 2, 3, 4}},
        {"1,2,3,4", IdMode::Numbers, {1, 2, 3, 4}},
        {"0x1111,0x2222", IdMode::Numbers, {0x1111, 0x2222, 0, 0}},
        {"1,2,3,4,5", IdMode::Numbers, {1, 2, 3, 4}},
        {"checksum", IdMode::Checksum, {0, 0, 0, 0}},
        {"CHECKSUM_PROGRAM", IdMode::ChecksumProgram, {0, 0, 0, 0}},
        {"\"serial.txt\"", IdMode::FromFile, {0xA, 0xB, 0xC, 0xD}},
    };
    for (const Case& c : cases) {
        ScanHarness harness;
        // The number is found after leading blanks, and the word behind it is ignored. The file is
        // written for every case, though only the last one names it.
        harness.folder().write("serial.txt", "  43981 next\n");
        harness.scan(std::string("#device PIC18F452\n#id ") + c.list + "\n");
        const ConfigurationWords& words = harness.session().configurationWords();
        EXPECT_TRUE(harness.errors().empty()) << c.list;
        EXPECT_EQ(words.idMode(), c.mode) << c.list;
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would split it into several macro arguments.
        EXPECT_EQ((std::array<uint16_t, 4>{words.idValue(1), words.idValue(2), words.idValue(3), words.idValue(4)}),
                  c.ids)
            << c.list;
    }
    ScanHarness harness;
    harness.folder().write("empty.txt", "none\n");
    // The second file opens but holds no number, so its message differs from that of the missing
    // one. Digits with a letter attached, as in 12x, are not accepted as a number either.
    ExpectScans(harness, {
                             {"#device PIC18F452\n#id \"missing.txt\"", {"File can not be opened"}},
                             {"#device PIC18F452\n#id \"empty.txt\"", {"A numeric expression must appear here"}},
                             {"#device PIC18F452\n#id 12x", {"A numeric expression must appear here"}},
                         });
}

// These messages show that the options reach the library. The library name is looked up in
// capitals, so nothing is reported as NOTHING. #task needs a #use rtos before it, and its rate
// must be a multiple of the minor cycle: 15 ms is not a multiple of 10 ms.
TEST(PartDirectives, UseAndTaskHandTheirTextToTheLibrary) {
    ScanHarness harness;
    ExpectScans(harness,
                {
                    {"#device PIC18F452\n#use delay (clock = 20000000)", {}},
                    {"#device PIC18F452\n#use delay (speed = 20000000)", {"Option invalid   Expecting \"CLOCK\""}},
                    {"#device PIC18F452\n#use nothing(x)", {"Library in USE not found   \"NOTHING\""}},
                    {"#device PIC18F452\n#task rate=1ms", {"Expecting a ("}},
                    {"#device PIC18F452\n#task (rate=1ms)",
                     {"USE parameter value is out of range   \"#USE RTOS must appear before #TASK\""}},
                    {"#device PIC18F452\n#use rtos(minor_cycle=10ms)\n#task (rate=15ms)",
                     {"USE parameter value is out of range   RATE must be multiple of MINOR_CYCLE"}},
                });
    harness.scan("#device PIC18F452\n#use rs232(baud=9600)\n");
    // A #use that succeeds locks the part, just as the failing one does in the device test.
    EXPECT_TRUE(harness.session().part().IsDeviceLocked());
}

TEST(SerialDirectives, HexCommentsAndSerialNumberRequests) {
    ScanHarness harness;
    // The macro V is expanded in the comment text. The log name holds a comma and parentheses,
    // which the quotes keep from ending the item or the list.
    harness.scan("#define V 7\n#hexcomment version V\n#serialize(dataee=0x10, binary=2, next=\"5\")\n"
                 "#serialize ( DATAEE = 32 , string = 4 , log = \"l, (x).txt\" , prompt=\"Number?\" )\n"
                 "#serialize(dataee=0x20,file=\"next.txt\")\n");
    // The streamed errors()[0] is evaluated only when the check fails, and then the list has a
    // first entry.
    EXPECT_TRUE(harness.errors().empty()) << harness.errors()[0];
    // A request holds the first and last EEPROM address in hex: 0x10 with 2 bytes gives 010,011,
    // 32 with 4 characters gives 020,023, and without a size one binary byte is taken, 020,020.
    // Its text is in capitals, quoted parts included, while the plain comment keeps its case.
    // PROMPT comes before LOG whatever the order in the source. The literals are split after \x1f
    // because the B of BURNTIME is a hex digit and would be read into the escape.
    EXPECT_EQ(harness.parse().directives().hexComments(),
              (std::vector<std::string>{
                  "version 7",
                  "\x1f"
                  "BURNTIME 010,011 BINARY EEPROM NEXT=\"5\" ",
                  "\x1f"
                  "BURNTIME 020,023 STRING EEPROM PROMPT=\"NUMBER?\" LOG=\"L, (X).TXT\" ",
                  "\x1f"
                  "BURNTIME 020,020 BINARY EEPROM NEXTFILE=\"NEXT.TXT\" ",
              }));
}

// ID= names a constant table of the program: its request carries the table's id, and the table is
// marked as serialized.
TEST(SerialDirectives, RequestForAConstantTable) {
    ScanHarness harness;
    uint16_t table = 0;
    // The table has to exist before the directive is read, or its name would be undefined. The
    // hook declares it ahead of the scan and hands the id out through the captured variable,
    // because the expected text below is built from it.
    harness.setBeforeScan([&table](CompileSession& session, ParseStage& parse) {
        const uint16_t name = session.userNames().InternUserId("serials");
        table = parse.program().identifiers().DeclareIdentifier(name, id_kind::Var, type_code::Byte, 0, 8 * 4,
                                                                AttributeBit(id_attr::Const));
    });
    harness.scan("#serialize(id=serials, next=\"1\", log=\"burn.log\")\n");
    EXPECT_TRUE(harness.errors().empty());
    // A table request starts with \x1e where an EEPROM request has \x1f, and the decimal id takes
    // the place of the address range.
    EXPECT_EQ(harness.parse().directives().hexComments(),
              std::vector<std::string>{"\x1e" + std::to_string(table) + " NEXT=\"1\" LOG=\"BURN.LOG\" "});
    EXPECT_TRUE(harness.program().identifiers().IdHasAttribute(id_attr::Vol, table));
}

TEST(SerialDirectives, Errors) {
    ScanHarness harness;
    // Either id or dataee says where the number goes, and giving both is as wrong as giving
    // neither. FILE and NEXT exclude each other in the same way. A prompt must be quoted, and a
    // size of 0 is refused.
    ExpectScans(harness,
                {
                    {"#serialize(file=\"a.txt\")", {"Option invalid   A ID=xxx is required"}},
                    {"#serialize(id=table, dataee=5)", {"Option invalid   Incompatible options"}},
                    {"#serialize(dataee=5, file=\"a\", next=\"1\")", {"Option invalid   Incompatible options"}},
                    {"#serialize(id=table)", {"Undefined identifier   TABLE"}},
                    {"#serialize(bogus=1)", {"Option invalid   \"BOGUS\""}},
                    {"#serialize(dataee=5, prompt=x)", {"Option invalid   Expecting \""}},
                    {"#serialize(dataee=zz)", {"Option invalid   \"DATAEE=ZZ\""}},
                    {"#serialize(dataee=5, binary=0)", {"Option invalid   \"BINARY=0\""}},
                    {"#serialize dataee=5", {"Expecting a ("}},
                    {"#serialize(dataee=5", {"Expecting a close paren"}},
                    {"#serialize(dataee=5) more", {"Extra characters on preprocessor command line"}},
                });
    // This looks at the last case: its option list is valid, yet the extra word after the
    // parenthesis keeps the request from being stored.
    EXPECT_TRUE(harness.parse().directives().hexComments().empty());
}

}  // namespace
}  // namespace zul::compiler::test
