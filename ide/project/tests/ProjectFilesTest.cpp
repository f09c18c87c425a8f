// Projects: the symbol file's project list, the main file and compiler a project names, include
// lists, the templates and the stub of a new main file.
#include "ProjectFiles.h"

#include "IniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

namespace {

// The list ends at the line holding only blanks, since leading blanks are removed before the test
// for emptiness; "/w/not.c" behind it must stay out. The line ahead of "Project Files:" is
// skipped, and the CR of each CR LF must not end up in a name.
TEST(ProjectFileList, ReadFromTheSymbolFileUpToTheFirstEmptyLine) {
    TempFolder folder;
    const std::string sym =
        folder.writeFile("p.sym", "000 x\r\nProject Files:\r\n    /w/main.c\r\n  /w/lib.h\r\n   \r\n/w/not.c\r\n");
    EXPECT_EQ(ReadProjectFileList(sym), (std::vector<std::string>{"/w/main.c", "/w/lib.h"}));
    // Bare LF line ends, and a last name without any line end, still count.
    EXPECT_EQ(ReadProjectFileList(folder.writeFile("q.sym", "Project Files:\n a.c")),
              (std::vector<std::string>{"a.c"}));
    // A readable file without the heading gives an engaged but empty list, which a caller can tell
    // from the nullopt of an unreadable file below.
    EXPECT_EQ(ReadProjectFileList(folder.writeFile("r.sym", "no list\n")), std::vector<std::string>{});
    EXPECT_FALSE(ReadProjectFileList(folder / "missing.sym"));
}

TEST(ProjectFileList, MainFileOfTheFileList) {
    TempFolder folder;
    // Each row is written over the same p.pjt, so a bare name must resolve against the temporary
    // folder. "C:\src\main.c" has a folder of its own and only gets its "\" turned into "/".
    const struct {
        const char* project;
        std::string main;
    } cases[] = {
        {"[Target Data]\nFileList=main.c;lib.c\n", folder / "main.c"},
        {"[Target Data]\nFileList=C:\\src\\main.c\n", "C:/src/main.c"},
        {"[Target Data]\nFileList=/src/m.c;x.c\n", "/src/m.c"},
        {"[PROJECT]\nProcessor=0x452A\n", folder / "noname.c"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectMainFile(folder.writeFile("p.pjt", c.project)), c.main) << c.project;
}

TEST(ProjectFileList, AProjectIsCheckedWholeBeforeItIsOpened) {
    TempFolder folder;
    // Both main files that the good rows lead to must exist, the named one and the default
    // noname.c; gone.c is left out on purpose, so that only its row fails on the main file.
    folder.writeFile("main.c", "void main() {}\n");
    folder.writeFile("noname.c", "");
    // The literal is split after \x7F because a hex escape takes in every hex digit that follows,
    // and the "E" of "ELF" is one.
    const char bytes[] = "\x7F"
                         "ELF\x02\x01\x01\0\0\0=x\n\xFF\xFE[";
    // The length is passed because the bytes hold zeros, at which a plain C string would end; the
    // 1 taken off is the literal's own terminator.
    const std::string garbage(bytes, sizeof bytes - 1);
    const struct {
        std::string bytes;
        std::string problem;  // after the project's path
    } cases[] = {
        {"[Target Data]\nFileList=main.c\n", ""},
        {"[PROJECT]\nProcessor=0x452F\n", ""},  // no FileList: noname.c of the folder
        {"[Directories]\nInclude=\n", ""},
        {garbage, " is not a project file: it has none of the sections [PROJECT], [Target Data] and [Directories]"},
        {"", " is not a project file: it has none of the sections [PROJECT], [Target Data] and [Directories]"},
        {"[Target Data]\nFileList=gone.c\n", ": its main file " + folder / "gone.c" + " does not exist"},
    };
    for (const auto& c : cases) {
        const std::string project = folder.writeFile("p.pjt", c.bytes);
        const std::string problem = ProjectOpenProblem(project);
        // An empty text needs its own branch: find would give npos, npos plus the path's length
        // wraps to a position past the end, and substr would throw.
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.bytes;
        else
            EXPECT_EQ(problem.substr(problem.find(project) + project.size()), c.problem) << c.bytes;
    }
    EXPECT_EQ(ProjectOpenProblem(folder / "missing.pjt"),
              "Cannot open the project " + folder / "missing.pjt" + ": the file does not exist");
}

// Several letters may choose one compiler ("S" and "C" both give "QOW"), so the letter cannot be
// regained from the name. "+F" as the last characters has no letter to read and gives the empty
// name.
TEST(ProjectFileList, CompilerChosenByTheLetterAfterPlusF) {
    const struct {
        const char* options;
        const char* compiler;
    } cases[] = {
        {"-p +FM", "QOE"}, {"-p +FH", "QOI"}, {"+FB", "QOA"}, {"+FS", "QOW"}, {"+FC", "QOW"}, {"+FA", "QOV"},
        {"+FG", "QOY"},    {"+FU", ""},       {"-p", ""},     {"+F", ""},     {"+FZ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CompilerForOptionString(c.options), c.compiler) << c.options;
    std::string letters;
    // Families 0 to 5 in order. Family 2 writes "U", for which CompilerForOptionString names no
    // compiler, so the two functions are not inverses for every family.
    for (int family = 0; family <= 5; ++family) letters += CompilerLetterForFamily(family);
    EXPECT_EQ(letters, "BMUHSA");
    EXPECT_EQ(CompilerLetterForFamily(6), 0);
}

// An empty text has no entries, not one empty entry. Joining "a;b" gives "a;b;", and because a ";"
// at the end adds no entry, splitting that again gives the same two entries.
TEST(ProjectFileList, IncludeEntriesSplitAndJoined) {
    EXPECT_EQ(SplitIncludeEntries("a;b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitIncludeEntries("a;;b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitIncludeEntries("a;b;"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitIncludeEntries(""), std::vector<std::string>{});
    EXPECT_EQ(JoinIncludeEntries(SplitIncludeEntries("a;b")), "a;b;");
    EXPECT_EQ(JoinIncludeEntries(SplitIncludeEntries("a;;b")), "a;;b;");
}

// googletest builds a new fixture for each test, so every test starts with its own temporary
// folder and an empty "mivc" compiler folder.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { compiler = folder.makeFolder("mivc"); }
    // Writes the template, expands it and returns the text of the file made. An existing target is
    // left alone, so a test calling this twice for one kind needs another base the second time, or
    // it reads back the first result. The check is EXPECT and not ASSERT because ASSERT cannot be
    // used in a function that returns a value.
    std::string expand(const std::string& templateText, ProjectTemplateValues values,
                       ProjectTemplate kind = ProjectTemplate::Project) {
        folder.writeFile(kind == ProjectTemplate::Project ? "mivc/default.pjt" : "mivc/default.mcp", templateText);
        std::string target, error;
        EXPECT_TRUE(ExpandProjectTemplate(compiler, kind, values, &error, &target)) << error;
        return readFile(target);
    }
    TempFolder folder;
    std::string compiler;
};

TEST_F(TemplateTest, MacrosOfTheIdeTable) {
    const ProjectTemplateValues values{folder / "main", "c", 0x7F70, "/inc;/lib;", 3};
    // %P writes the digits only, the "0x" is the template's own text; %S drops the folder of the
    // base; family 3 turns %O into "+FH"; and "%M%" vanishes altogether.
    EXPECT_EQ(expand("Processor=0x%P\nFileList=%S\nInclude=%I\nOptionString=-p %O\nT=%F.%E\nM=%M%\n", values),
              "Processor=0x7F70\nFileList=main.c\nInclude=/inc;/lib;\nOptionString=-p +FH\nT=main.c\nM=\n");
}

TEST_F(TemplateTest, FamilyOutsideTheTableWritesNoCompilerOption) {
    // Family 9 has no letter, so %O leaves nothing, not even a zero character, while the blank
    // before it stays.
    const ProjectTemplateValues values{folder / "main", "c", 0x0001, "", 9};
    EXPECT_EQ(expand("FileList=%S\nOptionString=-p %O\n", values), "FileList=main.c\nOptionString=-p \n");
}

// A value holding "%" is written as it is: a substituted text is never taken for a macro again.
TEST_F(TemplateTest, SubstitutedPercentIsNotExpandedAgain) {
    const ProjectTemplateValues values{folder / "main", "c", 0x1234, "%F%I", 1};
    EXPECT_EQ(expand("Include=%I\n", values), "Include=%F%I\n");
}

TEST_F(TemplateTest, LongLinesAndFolderNamesWithDotsAreKeptWhole) {
    // 8 characters of "Comment=" and 62 of "x" make the 70.
    const std::string seventy = "Comment=" + std::string(62, 'x');
    ASSERT_EQ(seventy.size(), 70u);
    // Cutting at the last "." of the whole path would take "v1.2/main" for "v1" and put the
    // project outside its folder.
    const std::string project = folder.makeFolder("v1.2");
    ProjectTemplateValues values{project + "main", "c", 0x7F70, "", 1};
    EXPECT_EQ(expand(seventy + "\nTarget=%F.hex\n", values), seventy + "\nTarget=main.hex\n");
    EXPECT_TRUE(fileExists(project + "main.pjt"));
    // Once ".C" is dropped the target is main.pjt again, which the call above made, so this one
    // succeeds without writing; the check that follows shows that no main.C.pjt appears.
    values.base = project + "main.C";
    EXPECT_TRUE(ExpandProjectTemplate(compiler, ProjectTemplate::Project, values));
    EXPECT_FALSE(fileExists(project + "main.C.pjt"));
    // An MPLAB project loses only the file's extension too.
    values.base = project + "motor.c";
    EXPECT_EQ(expand("[HEADER]\nfile=%F\n", values, ProjectTemplate::Mplab), "[HEADER]\nfile=motor\n");
    EXPECT_TRUE(fileExists(project + "motor.mcp"));
}

// The template would write 0x7F70, so the 0x452A read back proves that the file was not touched.
// The call still succeeds and reports the path, so a caller can go on to open the project.
TEST_F(TemplateTest, AnExistingProjectIsNeverOverwritten) {
    const std::string existing = folder.writeFile("main.pjt", "[PROJECT]\nProcessor=0x452A\n");
    std::string target;
    folder.writeFile("mivc/default.pjt", "Processor=0x%P\n");
    EXPECT_TRUE(ExpandProjectTemplate(compiler, ProjectTemplate::Project, {folder / "main", "c", 0x7F70, "", 3},
                                      nullptr, &target));
    EXPECT_EQ(target, existing);
    EXPECT_EQ(readFile(existing), "[PROJECT]\nProcessor=0x452A\n");
}

TEST_F(TemplateTest, NoTemplateMakesAnEmptyProjectAndAnUnwritableFolderIsReported) {
    std::string error;
    // The folder "none/" does not exist, so there is no template to read; that counts as success
    // with an empty file.
    EXPECT_TRUE(
        ExpandProjectTemplate(folder / "none/", ProjectTemplate::Project, {folder / "main", "c", 1, "", 1}, &error));
    EXPECT_EQ(readFile(folder / "main.pjt"), "");
    // Here the target's own folder is missing, so nothing can be created, and the error text must
    // name the path.
    EXPECT_FALSE(
        ExpandProjectTemplate(compiler, ProjectTemplate::Project, {folder / "gone/main", "c", 1, "", 1}, &error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

TEST(ManualProject, StubAndMainFileName) {
    EXPECT_EQ(ManualProjectStub("PIC16F877"), "#include <16F877.h>\n\nvoid main() {\n\n}\n");
    // Characters 4 to 13 of the part's name: ten at most.
    EXPECT_EQ(ManualProjectStub("PIC18F45K22ABCDEF").substr(0, 23), "#include <18F45K22AB.h>");
    // The "." of "v1.2" belongs to a folder and does not split the name; "cpp1" is cut to its
    // first three characters.
    const struct {
        const char* name;
        const char* base;
        const char* extension;
    } cases[] = {
        {"/w/main.c", "/w/main", "c"},
        {"/w/v1.2/main", "/w/v1.2/main", ""},
        {"/w/a.b.cpp1", "/w/a.b", "cpp"},
        {"noname", "noname", ""},
    };
    for (const auto& c : cases) {
        const MainFileName split = SplitMainFileName(c.name);
        EXPECT_EQ(split.base, c.base) << c.name;
        EXPECT_EQ(split.extension, c.extension) << c.name;
    }
}

// The new list replaces the old value in its place: comparing the whole file shows that no second
// Include line is added and that the other section keeps its text and order.
TEST(ProjectIncludeList, WrittenIntoTheProjectKeepingTheRest) {
    TempFolder folder;
    const std::string project = folder.writeFile("p.pjt", "[PROJECT]\nProcessor=0x452A\n[Directories]\nInclude=a;\n");
    EXPECT_EQ(ReadProjectIncludeList(project), "a;");
    std::string error;
    EXPECT_TRUE(WriteProjectIncludeList(project, "x;y;", &error)) << error;
    EXPECT_EQ(readFile(project), "[PROJECT]\nProcessor=0x452A\n[Directories]\nInclude=x;y;\n");
}

}  // namespace
