// #device options through the staged PIC18 library and the staged devices.dat: what each line is
// accepted or refused with.
#include "CompileRunner.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

constexpr uint32_t kShowWarnings = 0x4000;

struct OptionCase {
    const char* source;
    uint16_t status;
    const char* inErrorFile;  // a text the error file must hold; empty for none
};

TEST(DeviceOptions, AcceptedAndRefusedOptionLines) {
    const OptionCase cases[] = {
        {"#device PIC18F452 *=16 ADC=10\n", 147, ""},
        {"#device PIC18F452 *=8 WRITE_EEPROM=ASYNC EMULATOR=TRUE\n", 147, ""},
        {"#device PIC18F452\n#device ADC=16 ICD=TRUE\n", 147, ""},
        {"#device pic18f452 icd=1\n", 147, ""},
        {"#device PIC18F452 FOO=1\n", 91, "Extra characters on preprocessor command line"},
        {"#device *=16 PIC18F452\n", 113, "A #DEVICE required before this line"},
        {"#device PIC18F8722 ICD=TRUE\n", 147, "Selected part does not have ICD debug capability"},
        {"#device PIC18F8722 PIC18F452\n", 18, "Can not change device type this far into the code"},
        {"#device PIC18F999\n", 19, "Unknown device type  \"PIC18F999\""},
    };
    TempFolder folder;
    CompilerLibrary library("qoi");
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.source);
        CompileRequest request;
        request.source = folder.write("options.c", std::string(c.source) + kEmptyMain);
        request.errorFormat = 2 | kShowWarnings;
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, c.status) << reply.firstErrorText;
        const std::string errors = readFile(folder.file("options.err"));
        if (*c.inErrorFile != '\0') {
            EXPECT_NE(errors.find(c.inErrorFile), std::string::npos) << errors;
        }
    }
}

// An unknown part name ends its line: one error 19 naming it, however many words follow (names,
// options, a known part); the words after it are not looked up one by one.
TEST(DeviceOptions, AnUnknownPartEndsItsLineWithOneError) {
    std::string line = "#device NOSUCHPART";
    for (int k = 0; k < 2000; ++k)
        line += k % 4 == 0 ? " PIC18F452" : k % 4 == 1 ? " *=16" : k % 4 == 2 ? " ICD=TRUE" : " W" + std::to_string(k);
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("many.c", line + "\n" + kEmptyMain);
    request.errorFormat = 2 | kShowWarnings;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 19);
    EXPECT_EQ(reply.firstErrorText, "Unknown device type  \"NOSUCHPART\"");
    const std::vector<std::string> lines = readLines(folder.file("many.err"));
    ASSERT_EQ(lines.size(), 2u) << readFile(folder.file("many.err"));
    EXPECT_NE(lines[0].find("Unknown device type  \"NOSUCHPART\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "      1 Errors,  0 Warnings.");
}

// A database whose part names a debugger style it has no record for: the option is an error, not a
// debugging build without the debugger's reservations.
TEST(DeviceOptions, AMissingDebuggerRecordStopsTheCompile) {
    TempFolder folder;
    CompileRequest request;
    request.compilerDirectory = writeInstallFolder(folder.file("install"), {{"PIC18F452", 3, 452, 0x452A, 6}});
    request.source = folder.write("icd.c", "#device PIC18F452 ICD=TRUE\n");
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 19);
    EXPECT_EQ(reply.firstErrorText, "Unknown device type  \"@ICDF\"");
}

}  // namespace
}  // namespace zul::compiler::test
