// The error table, the error-file line styles and the small pure rules beside them.
#include "CompileRunner.h"

#include "CompileDriver.h"
#include "ErrorTable.h"
#include "OutputFiles.h"
#include "SelectedPart.h"

#include <gtest/gtest.h>

#include <set>

namespace zul::compiler {
namespace {

TEST(ErrorTable, Holds164DistinctCodesWithoutCodes106And107) {
    const std::vector<ErrorTableEntry>& table = ErrorTableEntries();
    std::set<int> codes;
    for (const ErrorTableEntry& entry : table) codes.insert(entry.code);
    // Equal sizes of table and set prove that no code occurs twice. With 165 as the highest code
    // there are 166 possible values from 0; less 106 and 107 that is 164, so every other code in
    // the range must be present.
    EXPECT_EQ(table.size(), 164u);
    EXPECT_EQ(codes.size(), 164u);
    EXPECT_EQ(codes.count(106), 0u);
    EXPECT_EQ(codes.count(107), 0u);
    EXPECT_EQ(*codes.rbegin(), 165);
}

// code is the value used inside the compiler and returned as the status, shownNumber the one
// printed in the error file. They differ for most entries: code 9 is printed as 12 and code 36 as
// 44.
struct EntryCase {
    uint8_t code;
    uint16_t errorClass;
    int32_t shownNumber;
    const char* message;
};

TEST(ErrorTable, EntriesCarryTheirClassNumberAndExactText) {
    const EntryCase cases[] = {
        {0, 1, 1, "Illegal C character in input file"},
        {3, 5, 6, "String too long"},
        {9, 1, 12, "Undefined identifier"},
        {12, 2, 17, "Too many nested #INCLUDEs"},
        {13, 1, 18, "File can not be opened"},
        {14, 1, 19, "Filename must terminate with \" or >"},
        {19, 2, 24, "Unknown device type"},
        {33, 1, 40,
         "Type speci"
         "fication not valid for a function"},
        {36, 2, 44, "Internal Error - Contact ZUL"},
        {41, 1, 49, "Expecting LVALUE such as a variable name  or  * expression"},
        {60, 2, 71, "Out of ROM, A segment or the program is too large"},
        {99, 2, 113, "Internal compiler limit reached"},
        {113, 2, 128, "A #DEVICE required before this line"},
        {116, 1, 131, "Macro is defined recursivly"},
        {123, 1, 146, "Import error"},
        {133, 1, 202, "Variable never used"},
        {142, 1, 214, "Operator precedance rules may not be as intended, use () to clarify"},
        {145, 0, 300, "More info: "},
        {146, 1, 223, "Selected part does not have ICD debug capability"},
        {147, 0, 0, "No Errors"},
        {153, 1, 217, "Linker Warning: '%s' already defined in object '%s'; second definition ignored."},
        {165, 1, 158, "Linker Error: ('%s') '%s' cannot be used as the destination of a MOVFF instruction."},
    };
    for (const EntryCase& c : cases) {
        const ErrorTableEntry& entry = FindErrorEntry(c.code);
        // Checked first because an unknown code yields the "No Errors" entry instead of a failure,
        // and the checks below would then compare the wrong entry.
        EXPECT_EQ(entry.code, c.code);
        EXPECT_EQ(entry.errorClass, c.errorClass) << int(c.code);
        EXPECT_EQ(entry.shownNumber, c.shownNumber) << int(c.code);
        // The texts are compared character by character, so a changed message in the table has to
        // be changed here too.
        EXPECT_STREQ(entry.message, c.message) << int(c.code);
    }
}

// Class 2 marks a fatal entry. The whole set is compared, so giving an entry class 2 or taking it
// away fails here until the list is updated.
TEST(ErrorTable, FatalCodesAreExactlyTheListedOnes) {
    std::set<int> fatal;
    for (const ErrorTableEntry& entry : ErrorTableEntries())
        if (entry.errorClass == 2) fatal.insert(entry.code);
    EXPECT_EQ(fatal, (std::set<int>{12, 19, 36, 59, 60, 62, 67, 99, 113}));
}

TEST(ErrorTable, UnknownCodeIsReportedAsNoErrors) {
    // 106 and 107 are the gaps inside the table, 166 is the first value past its end and 255 the
    // largest a uint8_t can hold.
    for (uint8_t code : {106, 107, 166, 255}) EXPECT_EQ(FindErrorEntry(code).code, code::NoErrors) << int(code);
}

// Severity depends on the shown number, not on the class: code 146 has class 1 like ordinary
// errors, yet its number 223 makes it a warning.
TEST(ErrorTable, SeverityFollowsTheShownNumber) {
    const std::pair<int32_t, Severity> cases[] = {
        {0, Severity::Plain},     {1, Severity::Error},     {99, Severity::Error},        {158, Severity::Error},
        {202, Severity::Warning}, {223, Severity::Warning}, {300, Severity::Information},
    };
    for (const auto& [number, severity] : cases) EXPECT_EQ(SeverityOf(number), severity) << number;
}

TEST(ErrorTable, LineStyleIsChosenByTheWholeFormatWord) {
    EXPECT_EQ(LineStyleOf(0), ErrorLineStyle::OneLine);
    EXPECT_EQ(LineStyleOf(1), ErrorLineStyle::Mplab);
    // 0x4001 shows that the word is not masked: its low bit is set as in format 1, but the style
    // is still multi-line.
    for (uint32_t word : {2u, 0x4000u, 0x8000u, 0xC000u, 0x4001u})
        EXPECT_EQ(LineStyleOf(word), ErrorLineStyle::MultiLine) << word;
}

struct LineCase {
    ErrorLineStyle style;
    Severity severity;
    int32_t number;
    const char* expected;
};

// The one-line style writes "Error" even for a warning and gives an empty text for a plain line,
// while the other two styles pass a plain text through unchanged. The Mplab style also writes
// "Error" for information; only the multi-line style tells the severities apart and shows the
// columns.
TEST(ErrorTable, FourLineStyles) {
    const LineCase cases[] = {
        {ErrorLineStyle::OneLine, Severity::Error, 12, "*** \"/s/a.c\" Line 12: Error #12: Undefined identifier  x"},
        {ErrorLineStyle::OneLine, Severity::Warning, 202,
         "*** \"/s/a.c\" Line 12: Error #202: Undefined identifier  x"},
        {ErrorLineStyle::OneLine, Severity::Plain, 0, ""},
        {ErrorLineStyle::Mplab, Severity::Error, 12, "Error[12]   /s/a.c 12 : Undefined identifier  x"},
        {ErrorLineStyle::Mplab, Severity::Information, 300, "Error[300]   /s/a.c 12 : Undefined identifier  x"},
        {ErrorLineStyle::Mplab, Severity::Plain, 0, "Undefined identifier  x"},
        {ErrorLineStyle::MultiLine, Severity::Error, 12,
         "*** Error 12 \"/s/a.c\" Line 12(4,9): Undefined identifier  x"},
        {ErrorLineStyle::MultiLine, Severity::Warning, 202,
         ">>> Warning 202 \"/s/a.c\" Line 12(4,9): Undefined identifier  x"},
        {ErrorLineStyle::MultiLine, Severity::Information, 300,
         "--- Info 300 \"/s/a.c\" Line 12(4,9): Undefined identifier  x"},
        {ErrorLineStyle::MultiLine, Severity::Plain, 0, "Undefined identifier  x"},
    };
    for (const LineCase& c : cases) {
        ErrorLine line{c.severity, c.number, "/s/a.c", 12, 4, 9, "Undefined identifier  x"};
        EXPECT_EQ(FormatErrorLine(c.style, line), c.expected);
    }
}

TEST(ErrorTable, NumberTextIsAtMostFiveCharacters) {
    ErrorLine line{Severity::Information, 1234567, "f", 1, 0, 1, "m"};
    // The number is cut after its first five digits, so 1234567 becomes 12345.
    EXPECT_EQ(FormatErrorLine(ErrorLineStyle::Mplab, line), "Error[12345]   f 1 : m");
}

TEST(ErrorTable, PlaceholdersAreFilledInOrder) {
    EXPECT_EQ(FormatErrorMessage(151, {"sym", "mod.o"}),
              "Linker Error: Unresolved external symbol 'sym' inside the module 'mod.o'.");
    // A placeholder without an argument is filled with an empty text, leaving the quotes in place.
    EXPECT_EQ(FormatErrorMessage(150, {}), "Linker Error: Cannot open file ''.");
}

// The colon is part of the 13 characters. "Errors:" has 7 and gets 6 blanks; "Debug/COFF12:" fills
// the width exactly, so the path follows with no blank. A label of 13 characters leaves no room
// for the colon, which is cut off.
TEST(OutputFileList, LabelIsPaddedToThirteenCharacters) {
    EXPECT_EQ(OutputFileListLine("Errors", "/s/a.err"), "Errors:      /s/a.err");
    EXPECT_EQ(OutputFileListLine("List/Opcode", "/s/a.lst"), "List/Opcode: /s/a.lst");
    EXPECT_EQ(OutputFileListLine("Debug/COFF12", "/s/a.cof"), "Debug/COFF12:/s/a.cof");
    EXPECT_EQ(OutputFileListLine("Diagnostics13", "/s/a.$$$"), "Diagnostics13/s/a.$$$");
}

TEST(OutputFileList, RemoveTakesEveryLineBeginningWithTheLabel) {
    OutputFiles files;
    files.AddListLine("Diagnostics", "/s/a.$$$");
    files.AddListLine("Errors", "/s/a.err");
    files.AddListLine("Diagnostics2", "/s/b.$$$");
    // The label is matched as a prefix without its colon, so the Diagnostics2 line goes as well.
    files.RemoveOutputFile("Diagnostics");
    ASSERT_EQ(files.list().size(), 1u);
    EXPECT_EQ(files.list()[0], "Errors:      /s/a.err");
    // An empty label is a prefix of every line and therefore empties the list.
    files.RemoveOutputFile("");
    EXPECT_TRUE(files.list().empty());
}

// A created file keeps the bytes it had until its writer replaces it whole; the list is appended
// only to a file the compile wrote; no output replaces an input or another output.
TEST(OutputFileList, CreatedFilesAreListedAndTheListAppendedToAFileTheCompileWrote) {
    test::TempFolder folder;
    const std::string symbols = folder.write("prog.sym", "old text\n");
    const std::string source = folder.write("prog.c", "void main() {}\n");
    OutputFiles files;
    files.AddInputFile(source);
    // The file exists on disk, but this compile has not created it yet, so nothing may be
    // appended.
    EXPECT_FALSE(files.AppendOutputFileList(symbols));
    std::string path = folder.path().string() + "\\prog.sym";
    // The path is passed by reference and rewritten, here from a backslash to a slash. That is why
    // the calls below use copies: symbols and source are still needed for the comparisons.
    ASSERT_EQ(files.CreateOutputFile(path, "Symbols"), OutputFiles::kCreated);
    EXPECT_EQ(path, symbols);
    EXPECT_EQ(test::readFile(symbols), "old text\n");
    std::string again = symbols;
    // Another label does not help: the path alone decides whether a file is already taken.
    EXPECT_EQ(files.CreateOutputFile(again, "List/Sym"), OutputFiles::kWrittenAlready);
    std::string overSource = source;
    EXPECT_EQ(files.CreateOutputFile(overSource, "INHX32"), OutputFiles::kInputOfCompile);
    EXPECT_EQ(test::readFile(source), "void main() {}\n");
    std::string missingFolder = folder.file("none/x.hex");
    EXPECT_EQ(files.CreateOutputFile(missingFolder, "INHX32"), 1);
    std::string empty;
    EXPECT_EQ(files.CreateOutputFile(empty, "Binary"), 1);

    EXPECT_TRUE(files.AppendOutputFileList(symbols));
    // Only the Symbols line appears, so the refused requests above left nothing in the list.
    EXPECT_EQ(test::readFile(symbols), "old text\n\nOutput Files:\n    Symbols:     " + symbols + "\n");
    EXPECT_FALSE(files.AppendOutputFileList(folder.file("absent.sym")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("absent.sym")));
}

// Both ends count, so equal times give 1 second. An end before the start means that midnight has
// passed and a day of 86400 seconds is added: from 86399 to 1 is 1 - 86399 + 86400 + 1 = 3.
TEST(CompileTime, CountsAcrossMidnight) {
    EXPECT_EQ(ElapsedCompileSeconds(100, 100), 1u);
    EXPECT_EQ(ElapsedCompileSeconds(100, 160), 61u);
    EXPECT_EQ(ElapsedCompileSeconds(86399, 1), 3u);
    EXPECT_EQ(ElapsedCompileSeconds(86000, 0), 401u);
}

TEST(SelectedPart, FamilyProductNames) {
    const char* expected[] = {"QOA", "QOE", "QOR", "QOI", "QOW", "QOV", "QOUXA"};
    for (uint8_t family = 0; family < 7; ++family) {
        EXPECT_EQ(FamilyProductName(family), expected[family]);
        // The top bit of the family byte is ignored: 0x82 gives the same name as 2.
        EXPECT_EQ(FamilyProductName(static_cast<uint8_t>(family | 0x80)), expected[family]);
    }
    EXPECT_EQ(FamilyProductName(7), "");
}

}  // namespace
}  // namespace zul::compiler
