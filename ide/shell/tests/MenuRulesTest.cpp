// The decisions of the Help and Debug menus: help on the word at the caret and the facts of a
// symbol file.
#include "MenuRules.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

TEST(KeywordHelp, TopicsIndexAndErrorPage) {
    // With an editor and an error shown, the error wins over the word and gives a message page.
    // Without an editor the result is the default request, whatever the word and even with an
    // error shown; an empty word gives that same default.
    const struct {
        bool editor, errorShown;
        const char* word;
        HelpRequest expected;
    } cases[] = {
        {true, false, "#use delay", {HelpRequest::Topic, 0, QStringLiteral("_USE_delay")}},
        {true, false, "#use  \trs232", {HelpRequest::Topic, 0, QStringLiteral("_USE_rs232")}},
        {true, false, "#USE delay", {HelpRequest::Topic, 0, QStringLiteral("_USE_delay")}},
        {true, false, "#device", {HelpRequest::Topic, 0, QStringLiteral("_device")}},
        {true, false, "printf", {HelpRequest::Topic, 0, QStringLiteral("printf")}},
        {true, false, "", {}},
        {false, false, "printf", {}},
        {false, true, "printf", {}},
        {true, true, "printf", {HelpRequest::Message, 1012, {}}},
    };
    // The error number 12 is passed for every row but matters just in the last, where the page
    // number is 1000 + 12 = 1012.
    for (const auto& c : cases)
        EXPECT_EQ(KeywordHelp(c.editor, c.errorShown, 12, QString::fromLatin1(c.word)), c.expected) << c.word;
}

TEST(KeywordHelp, TheWordAfterUseTakesTheDirective) {
    // The last argument is the column where the word starts, counted from 1: "delay" follows the
    // five characters of "#use ", so it is 6.
    EXPECT_EQ(HelpWordAt(QStringLiteral("#use delay(clock=20000000)"), QStringLiteral("delay"), 6),
              QStringLiteral("#use delay"));
    // The directive keeps its upper case, but the tab after it becomes one blank in the result.
    EXPECT_EQ(HelpWordAt(QStringLiteral("  #USE\trs232(baud=9600)"), QStringLiteral("rs232"), 8),
              QStringLiteral("#USE rs232"));
    EXPECT_EQ(HelpWordAt(QStringLiteral("x = delay(1);"), QStringLiteral("delay"), 5), QStringLiteral("delay"));
    EXPECT_EQ(HelpWordAt(QStringLiteral("#use delay"), QStringLiteral("#use delay"), 1), QStringLiteral("#use delay"));
    // "#use" counts only as the first thing on the line apart from blanks. Here "a" stands before
    // it, so the word stays alone.
    EXPECT_EQ(HelpWordAt(QStringLiteral("a #use b"), QStringLiteral("b"), 8), QStringLiteral("b"));
}

TEST(KeywordHelp, HelpFileOfTheCompiler) {
    EXPECT_EQ(HelpFileForCompiler(QStringLiteral("Scenix SX")), "qow");
    EXPECT_EQ(HelpFileForCompiler(QStringLiteral("Microchip PIC18")), "zulc");
}

TEST(DebugFacts, ReadFromTheSymbolFile) {
    const DebugFacts none = ReadDebugFacts({"Project Files:", "    /w/a.c"});
    EXPECT_FALSE(none.compilerSettings || none.icdProvisions || none.debugFormat);
    const DebugFacts all = ReadDebugFacts({"", "Compiler Settings:", "    Processor:      PIC18F452",
                                           "    ICD Provisions: Yes", "Output Files:", "    Debug/COFF:   /w/a.cof"});
    EXPECT_TRUE(all.compilerSettings && all.icdProvisions && all.debugFormat);
    // A format line is accepted outside "Output Files" too. It is the eCOD line that counts here:
    // plain COD does not satisfy the check, as the last case shows, where the COFF line is
    // indented by two blanks instead of four and is passed over.
    const DebugFacts cod = ReadDebugFacts(
        {"Compiler Settings:", "    ICD Provisions: No", "    Debug/COD:    a.cod", "    Debug/eCOD:   a.cod"});
    EXPECT_FALSE(cod.icdProvisions);
    EXPECT_TRUE(cod.debugFormat);
    EXPECT_FALSE(ReadDebugFacts({"Compiler Settings:", "  Debug/COFF: x", "    Debug/COD:  x"}).debugFormat);
}

}  // namespace
