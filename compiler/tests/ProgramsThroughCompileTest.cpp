// Whole programs through COMPILE: the parse runs end to end from the top-level loop, the link phases
// find every procedure in the store, and errors come back as COMPILE's first error.
#include "CompileRunner.h"

#include "CodegenLinkPhases.h"
#include "CompileDriver.h"
#include "LinkPhases.h"
#include "Pic18Target.h"
#include "ProcedureStore.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

const char* const kProgram = R"(#device PIC18F452
int x, total;
int table[4];
struct point { int h; long v; } where;

int twice(int v)
{
   return v + v;
}

void fill(void)
{
   int i;
   for (i = 0; i < 4; i++)
      table[i] = i;
}

void main()
{
   fill();
   total = 0;
   while (x < 4) {
      total += table[x];
      x++;
   }
   switch (total) {
      case 6: where.h = twice(3); break;
      default: where.h = 0;
   }
}
)";

// What the link phases see: the procedures in the store, and main's line for the start-up routine.
struct LinkView {
    std::vector<std::string> procedures;
    uint32_t mainItems = 0;
    unsigned cinitLine = 0;
};

class ViewingLink : public LinkPhases {
public:
    ViewingLink(LinkView& view, const ProcedureStore& procedures, const UserNames& userNames)
        : view_(view), procedures_(procedures), userNames_(userNames) {}
    void BuildCallTree() override {
        const ProcedureStore& store = procedures_;
        for (uint16_t n = 1; n <= store.count(); ++n) {
            const std::string name = userNames_.GetUserIdName(store.procedure(n).identifier);
            view_.procedures.push_back(name);
            if (name == "main") view_.mainItems = store.procedure(n).itemCount;
        }
    }
    void BuildCinitRoutine(unsigned mainLine) override { view_.cinitLine = mainLine; }

private:
    LinkView& view_;
    const ProcedureStore& procedures_;
    const UserNames& userNames_;
};

TEST(ProgramsThroughCompile, EveryFunctionReachesTheLinkPhases) {
    TempFolder folder;
    CompileArguments arguments;
    arguments.sourcePath = folder.write("prog.c", kProgram);
    arguments.compilerDirectory = stageDirectory();
    arguments.errorFormat = 2;
    arguments.hexKind = 255;
    arguments.hexExtension = "HEX";
    arguments.listingExtension = "LST";
    Pic18Target target;
    LinkView view;
    size_t proceduresWhenMade = 0;
    const CompileOutcome outcome =
        RunCompile(target, arguments, nullptr, [&](const LinkPhaseTables& tables, CompileStages& stages) {
            proceduresWhenMade = tables.procedures.count();
            stages.link = std::make_unique<ViewingLink>(view, tables.procedures, tables.placed.userNames);
        });
    EXPECT_EQ(outcome.results.status, 147) << outcome.results.firstErrorText;
    EXPECT_EQ(view.procedures, (std::vector<std::string>{"twice", "fill", "main"}));
    // The stages are made once the parse has ended: every function is in the store by then.
    EXPECT_EQ(proceduresWhenMade, view.procedures.size());
    EXPECT_GT(view.mainItems, 20u);
    // The line after main's "{".
    EXPECT_NE(view.cinitLine, 1u);
}

TEST(ProgramsThroughCompile, TheFirstErrorComesBack) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", std::string(kProgram) + "void late(void) { x = ; }\n");
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 43);
    EXPECT_EQ(reply.firstErrorText, "A numeric expression must appear here");
    EXPECT_EQ(reply.line, 31);

    request.source = folder.write("ok.c", kProgram);
    const CompileReply clean = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(clean.status, 147) << clean.firstErrorText;
}

}  // namespace
}  // namespace zul::compiler::test
