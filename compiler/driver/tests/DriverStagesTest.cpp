// The compile driver with its link and output stages replaced: the phase order and conditions, and
// what becomes of an Ecerror or an unexpected exception in the output stage.
#include "CompileRunner.h"

#include "CodegenLinkPhases.h"
#include "CompileDriver.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "LinkPhases.h"
#include "OutputWriters.h"
#include "Pic18Target.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zul::compiler {
namespace {

using test::readLines;
using test::TempFolder;

// Records the phases run; one phase can report an error or throw.
struct PhaseLog {
    // One letter per phase, appended in call order, so a single string compare checks both which
    // phases ran and in what order.
    std::string phases;
    std::string symbolFile;
    bool symbolIsMap = false;
};

class RecordingLink : public LinkPhases {
public:
    RecordingLink(PhaseLog& log, Diagnostics& diagnostics, uint8_t errorInLayout)
        : log_(log), diagnostics_(diagnostics), errorInLayout_(errorInLayout) {}
    void BuildCallTree() override { log_.phases += 'A'; }
    void AllocateProcedureRam() override { log_.phases += 'B'; }
    void PlaceReturnAndAliases() override { log_.phases += 'C'; }
    void PlaceImportedRam() override { log_.phases += 'D'; }
    void BuildCinitRoutine(unsigned) override { log_.phases += 'E'; }
    void DumpProcedureTable() override { log_.phases += 'F'; }
    // G is logged before the error is reported, so it shows in the log even when layout fails. The
    // error goes through the running compile's own diagnostics, as an error of the real layout
    // would. Zero means no error, so table code 0 cannot be injected here.
    void LayoutProgram() override {
        log_.phases += 'G';
        if (errorInLayout_ != 0) diagnostics_.ReportError(errorInLayout_, report::AtErrorPosition);
    }
    void PlaceImportedCode() override { log_.phases += 'I'; }
    void WriteImportedCode() override { log_.phases += 'J'; }
    void ResolveCodeLabels() override { log_.phases += 'K'; }

private:
    PhaseLog& log_;
    Diagnostics& diagnostics_;
    uint8_t errorInLayout_;
};

class RecordingWriters : public OutputWriters {
public:
    RecordingWriters(PhaseLog& log, char failIn, bool failWithEcerror)
        : log_(log), failIn_(failIn), failWithEcerror_(failWithEcerror) {}
    void WriteHexOutput(const LinkedProgram&, const std::string&, uint16_t) override { step('L'); }
    void WriteSymbolFile(const LinkedProgram&, const std::string& path, bool isMap) override {
        // step comes first: if it throws, symbolFile and symbolIsMap keep the values they had.
        step('M');
        log_.symbolFile = path;
        log_.symbolIsMap = isMap;
    }
    void WriteListingFile(const LinkedProgram&, const std::string&, const std::string&, uint16_t, const std::string&,
                          const std::string&) override {
        step('N');
    }
    void WriteDebugFile(const LinkedProgram&, const std::string&, const std::string&, uint8_t kind) override {
        // A test that wants this writer to fail must set failIn to Q for kind 2 and to O for other
        // kinds.
        step(kind == 2 ? 'Q' : 'O');
    }
    void WriteProjectFile(const LinkedProgram&, const std::string&, const std::string&, const std::string&, uint8_t,
                          const std::string&) override {
        step('P');
    }
    // Does not go through step, so a failIn of 's' or 't' throws nothing.
    void WriteTreeOrStatsFile(const LinkedProgram&, const std::string&, bool statistics) override {
        log_.phases += statistics ? 's' : 't';
    }

private:
    // The letter is logged before the throw, so a failing phase still appears in the log. A failIn
    // of 0 matches no letter, which lets the default case run through.
    void step(char phase) {
        log_.phases += phase;
        if (phase != failIn_) return;
        // An Ecerror brings a table code and a detail text; the runtime_error below has nothing
        // but its what() text, so the driver must supply the code itself.
        if (failWithEcerror_) throw Ecerror(114, "/nowhere/prog.hex");
        throw std::runtime_error("disk gone");
    }

    PhaseLog& log_;
    char failIn_;
    bool failWithEcerror_;
};

// The tests fill this by position, so the field order matters: {0, false, 63} lets the writers
// succeed and makes layout report error 63.
struct StageCase {
    char failIn = 0;
    bool failWithEcerror = false;
    uint8_t errorInLayout = 0;
};

class DriverStages : public ::testing::Test {
protected:
    // Runs the real driver on a one-line source. The fakes are built inside the callback because
    // the diagnostics they report to come from the tables of the compile in progress. The log is
    // appended to and not cleared, so a test that compiles twice must reset it in between.
    CompileOutcome compile(CompileArguments arguments, const StageCase& stages = {}) {
        arguments.sourcePath = folder.write("prog.c", "#device PIC18F452\n");
        arguments.compilerDirectory = test::writeInstallFolder(folder.file("install"), test::testParts());
        arguments.hexExtension = "HEX";
        arguments.listingExtension = "LST";
        return RunCompile(target, arguments, nullptr, [&](const LinkPhaseTables& tables, CompileStages& replaced) {
            replaced.link = std::make_unique<RecordingLink>(log, tables.diagnostics, stages.errorInLayout);
            replaced.writers = std::make_unique<RecordingWriters>(log, stages.failIn, stages.failWithEcerror);
        });
    }
    std::vector<std::string> errorFile() { return readLines(folder.file("prog.err")); }

    TempFolder folder;
    Pic18Target target;
    PhaseLog log;
};

// Output-stage errors carry the position where reading ended; only the rest of the line is checked.
bool startsAndEnds(const std::string& text, const std::string& start, const std::string& end) {
    // The size check must come first: it keeps the subtraction below from wrapping and stops start
    // and end from matching overlapping characters.
    return text.size() >= start.size() + end.size() && text.rfind(start, 0) == 0 &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

CompileArguments withFormats(uint8_t debugKind, uint16_t hexKind, uint16_t listing, uint16_t flags) {
    CompileArguments arguments;
    arguments.debugKind = debugKind;
    arguments.hexKind = hexKind;
    arguments.listingFormat = listing;
    arguments.outputFlags = flags;
    // Format 1 gives error-file lines of the form Error[129]; a test that needs another style
    // overwrites it afterwards.
    arguments.errorFormat = 1;
    return arguments;
}

TEST_F(DriverStages, PhasesRunInOrderByTheFormatsAsked) {
    struct Case {
        uint8_t debugKind;
        uint16_t hexKind, listing, flags;
        const char* phases;
    };
    // A hex or listing value of 255 drops L or N, and debug kind 5 drops O, which leaves M and P
    // in the second row. NoSymbolFile removes M for kind 4, but kind 1 still writes it. The call
    // tree comes before the statistics, both after the project file. F is expected in no row.
    const Case cases[] = {
        {4, 0, 0, 0, "ABCDEGIJKLMNOP"},
        {5, 255, 255, 0, "ABCDEGIJKMP"},
        {2, 0, 255, output_flag::NoProjectFile, "ABCDEGIJKLMQ"},
        {4, 0, 255, output_flag::NoSymbolFile, "ABCDEGIJKLOP"},
        {1, 0, 255, output_flag::NoSymbolFile, "ABCDEGIJKLMOP"},
        {5, 255, 255, output_flag::CallTree | output_flag::Statistics, "ABCDEGIJKMPts"},
    };
    for (const Case& c : cases) {
        log = PhaseLog{};
        const CompileOutcome outcome = compile(withFormats(c.debugKind, c.hexKind, c.listing, c.flags));
        // 147 is the table's "No Errors" code, so success is not zero.
        EXPECT_EQ(outcome.results.status, 147);
        EXPECT_EQ(log.phases, c.phases) << int(c.debugKind) << " " << c.flags;
    }
}

TEST_F(DriverStages, SymbolFileTakesTheOutputBaseAndKnowsTheMapKind) {
    compile(withFormats(2, 0, 255, 0));
    EXPECT_EQ(log.symbolFile, folder.file("prog.sym"));
    EXPECT_TRUE(log.symbolIsMap);
}

TEST_F(DriverStages, AnErrorStopsTheCleanPhasesButNotTheSymbolFileAfterError63) {
    compile(withFormats(4, 0, 0, output_flag::CallTree), {0, false, 63});
    EXPECT_EQ(log.phases, "ABCDEGM");
    log = PhaseLog{};
    compile(withFormats(4, 0, 0, output_flag::CallTree), {0, false, 60});
    EXPECT_EQ(log.phases, "ABCDEGt");
    log = PhaseLog{};
    compile(withFormats(4, 0, 0, output_flag::CallTree), {0, false, 9});
    EXPECT_EQ(log.phases, "ABCDEG");
}

TEST_F(DriverStages, EcerrorInTheOutputStageIsReportedAndCounted) {
    const CompileOutcome outcome = compile(withFormats(5, 0, 255, 0), {'L', true, 0});
    // The status is the table code 114, while the error file shows the printed number 129 for the
    // same error.
    EXPECT_EQ(outcome.results.status, 114);
    EXPECT_EQ(outcome.results.firstErrorText, "File can not be opened for write  /nowhere/prog.hex");
    // The error is charged to the source file; the output path appears only in the message text.
    EXPECT_EQ(outcome.results.firstErrorFile, folder.file("prog.c"));
    const std::vector<std::string> lines = errorFile();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(startsAndEnds(lines[0], "Error[129]   " + folder.file("prog.c") + " ",
                              " : File can not be opened for write  /nowhere/prog.hex"))
        << lines[0];
}

TEST_F(DriverStages, UnexpectedExceptionBecomesMoreInfoAndInternalErrorWithThePhaseLetter) {
    CompileArguments arguments = withFormats(5, 0, 255, 0);
    // Any format word other than 0 and 1 selects the multi-line style, which is what puts the Info
    // line and the closing count into the expected file.
    arguments.errorFormat = 0x8000;
    const CompileOutcome outcome = compile(arguments, {'M', false, 0});
    // Code 36 is printed as 44. The exception's own text goes into the Info line before it, and
    // the letter at the end of the message names the phase that threw.
    EXPECT_EQ(outcome.results.status, 36);
    EXPECT_EQ(outcome.results.firstErrorText, "Internal Error - Contact ZUL  OUTPUT FILE M");
    const std::string file = folder.file("prog.c");
    const std::vector<std::string> lines = errorFile();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(startsAndEnds(lines[0], "--- Info 300 \"" + file + "\" Line ", ": More info:   disk gone")) << lines[0];
    EXPECT_TRUE(
        startsAndEnds(lines[1], "*** Error 44 \"" + file + "\" Line ", ": Internal Error - Contact ZUL  OUTPUT FILE M"))
        << lines[1];
    // The Info line is not counted, so two reported lines give one error.
    EXPECT_EQ(lines[2], "      1 Errors,  0 Warnings.");
}

TEST(Diagnostics, AWarningNeverAsksTheParserToStop) {
    Pic18Target target;
    CompileArguments arguments;
    CompileSession session(target, arguments, nullptr);
    for (uint16_t format : {0x4000, 0x4002, 0xC000}) {
        session.diagnostics().Reset(format);
        // Code 146 has the shown number 223, which makes it a warning. ReportError then answers
        // 147, the "No Errors" code, instead of the code it was given.
        EXPECT_EQ(session.diagnostics().ReportError(146, report::AtErrorPosition), 147) << format;
        // Reset clears the counts as well as setting the format; without that the second round
        // would find 2 here.
        EXPECT_EQ(session.diagnostics().warningCount(), 1u);
        EXPECT_EQ(session.diagnostics().errorCount(), 0u);
    }
}

}  // namespace
}  // namespace zul::compiler
