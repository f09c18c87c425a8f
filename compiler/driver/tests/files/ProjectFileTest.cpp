// The project file: template lines, an existing project brought up to date, a new one made from the
// template, and the files that cannot be written.
#include "OutputFixture.h"

#include "OutputFiles.h"
#include "ProjectFile.h"
#include "SessionWriters.h"

#include "IniFile.h"

#include <filesystem>

namespace zul::compiler {
namespace {

using test::OutputFixture;
using test::readFile;
using test::readLines;

// Checks template expansion first as plain text functions, then ProjectFile on a compile session
// whose output goes to a test folder. The fixture tests share one pattern: put a starting state
// into the folder, call write(), then read back the resulting file, the session's diagnostics and
// its list of output files. An existing project is edited and stays out of that list, while one
// made from a template is added to it. The expected processor text is taken from the session's
// part through processorLine().
const ProjectMacros kMacros{
    .extension = "c",
    .fileName = "motor",
    .developmentMode = "2",
    .compilerOption = "+FH",
    .processor = "452A",
    .sourcePath = "/work/motor.c",
};

TEST(ProjectTemplate, EachMacroAndEveryOtherPercentInOnePass) {
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"Processor=0x%P", "Processor=0x452A"},
        {"1=%F.%E", "1=motor.c"},
        {"Development_Mode=%M", "Development_Mode=2"},
        {"OptionString=-p %O", "OptionString=-p +FH"},
        {"FileList=%S", "FileList=/work/motor.c"},
        {"a%Xb", "ab"},   // an unknown macro disappears with its letter
        {"%%P", "P"},     // "%%" is an unknown macro; the "P" after it is plain text
        {"end%", "end"},  // a "%" at the end of the line disappears
        {"no macros", "no macros"},
    };
    // The template line is streamed out so that a failure names its row in the table.
    for (const auto& c : cases) EXPECT_EQ(ExpandTemplateLine(c.line, kMacros), c.expanded) << c.line;
}

// Values that contain percent signs must come through untouched. With the file name "50%F%", a
// second pass over the result would replace the inner %F again and swallow the last percent.
TEST(ProjectTemplate, ReplacementTextIsNotExpandedAgain) {
    ProjectMacros macros = kMacros;
    macros.fileName = "50%F%";
    EXPECT_EQ(ExpandTemplateLine("Target=%F.hex", macros), "Target=50%F%.hex");
    macros.sourcePath = "/w/%S%P";
    EXPECT_EQ(ExpandTemplateLine("%S", macros), "/w/%S%P");
}

// Just the one character after the first "+F" changes, so the later "+FB" keeps its B. Text
// without "+F", or with nothing after it, comes back as it was.
TEST(ProjectTemplate, CompilerLetterAfterTheFirstPlusF) {
    EXPECT_EQ(WithCompilerLetter("+FM +Y9 +FB", 'H'), "+FH +Y9 +FB");
    EXPECT_EQ(WithCompilerLetter("-p +FB", 'H'), "-p +FH");
    EXPECT_EQ(WithCompilerLetter("-p +EA", 'H'), "-p +EA");
    EXPECT_EQ(WithCompilerLetter("-p +F", 'H'), "-p +F");
}

class ProjectFileTest : public OutputFixture {
protected:
    // Four upper-case hex digits padded with zeros, as the project file writes them. The tests
    // compare whole lines with this, so padding and case count.
    std::string processorLine() {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", session.part().ProcessorId());
        return std::string("Processor=0x") + digits;
    }
    void write() {
        // The temporaries live to the end of this statement. The parsed program is therefore on
        // loan for the whole of WriteProjectFile and is moved back into the parse stage before
        // write() returns.
        ProjectFile(SessionLinked(session, tables), FileOutputOf(session), session.paths())
            .WriteProjectFile(base(), "c");
    }
};

TEST_F(ProjectFileTest, ExistingProjectKeepsEverythingButProcessorAndCompilerLetter) {
    // The stale processor and the letter M are what must change. The leading comment, the empty
    // line and the unrelated section show whether the rest survives.
    folder.write("prog.pjt",
                 "; kept comment\r\n[PROJECT]\r\nTarget=prog.hex\r\nProcessor=0x1234\r\n\r\n[Directories]\r\n"
                 "Include=/inc;/lib\r\n[Target Data]\r\nOptionString=-p +FM +Y9\r\n[Other]\r\nKey=Value\r\n");
    write();
    EXPECT_EQ(session.diagnostics().errorCount(), 0u);
    zul::IniFile project(folder.file("prog.pjt"));
    ASSERT_TRUE(project.load());
    // The key is put back in front of the value so that it can be compared with a whole
    // processorLine().
    EXPECT_EQ("Processor=" + project.readString("PROJECT", "Processor"), processorLine());
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH +Y9");
    EXPECT_EQ(project.readString("PROJECT", "Target"), "prog.hex");
    EXPECT_EQ(project.readString("Directories", "Include"), "/inc;/lib");
    EXPECT_EQ(project.readString("Other", "Key"), "Value");
    // The comment belongs to no section or key, so it is looked for in the raw lines.
    EXPECT_EQ(readLines(folder.file("prog.pjt")).front(), "; kept comment");
    // An existing project file is not a new output file.
    EXPECT_TRUE(session.outputFiles().list().empty());
}

TEST_F(ProjectFileTest, ExistingProjectWithoutOptionsGetsTheDefaultOptionText) {
    // The upper-case name must still be found as the project of prog, and there is no [Target
    // Data] section to take options from.
    folder.write("PROG.PJT", "[PROJECT]\nProcessor=0x1\n");
    write();
    zul::IniFile project(folder.file("PROG.PJT"));
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH");
    // The update goes into the file that was found, with no lower-case twin made beside it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.pjt")));
}

TEST_F(ProjectFileTest, NewProjectFromTheStagedTemplate) {
    write();
    EXPECT_EQ(session.diagnostics().errorCount(), 0u);
    const std::vector<std::string> lines = readLines(folder.file("prog.pjt"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), processorLine()), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OptionString=-p +FH"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "FileList=" + folder.file("prog.c")), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1=prog.c"), lines.end());
    // Every macro must have been replaced or dropped, so no percent sign may be left in any line.
    for (const std::string& line : lines) EXPECT_EQ(line.find('%'), std::string::npos) << line;
    ASSERT_EQ(session.outputFiles().list().size(), 1u);
    EXPECT_EQ(session.outputFiles().list()[0], OutputFileListLine("Project", folder.file("prog.pjt")));
}

TEST_F(ProjectFileTest, TemplateFallsBackToDefaultPjtOfTheCompilerFolder) {
    const test::TempFolder install;
    // "Name=%F%" covers both rules at once: %F gives "prog" and the lone percent at the end
    // disappears, leaving "Name=prog".
    install.write("default.pjt", "[PROJECT]\r\nProcessor=0x%P\r\nName=%F%\r\n");
    useCompilerDirectory(install.path().string() + "/");
    write();
    EXPECT_EQ(readLines(folder.file("prog.pjt")),
              (std::vector<std::string>{"[PROJECT]", processorLine(), "Name=prog"}));
}

TEST_F(ProjectFileTest, NoTemplateLeavesAnEmptyProjectAndNoError) {
    const test::TempFolder install;
    // This compiler folder is empty, so there is no default.pjt to fall back to; the project is
    // still created, with no content.
    useCompilerDirectory(install.path().string() + "/");
    write();
    EXPECT_EQ(session.diagnostics().errorCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder.file("prog.pjt")));
    EXPECT_EQ(readFile(folder.file("prog.pjt")), "");
}

// A project path that cannot be written (here a folder of that name) is error 114 naming the path.
TEST_F(ProjectFileTest, UnwritableProjectIsError114) {
    // A folder in the file's place makes the open fail without relying on access rights.
    std::filesystem::create_directory(folder.file("prog.pjt"));
    write();
    EXPECT_EQ(firstErrorCode(), code::CannotOpenForWrite);
    EXPECT_NE(session.diagnostics().GetFirstError().message.find(folder.file("prog.pjt")), std::string::npos);
    // A project that could not be opened must not be listed as an output.
    EXPECT_TRUE(session.outputFiles().list().empty());
}

}  // namespace
}  // namespace zul::compiler
