/*
 * Checks which commands are on, off or left alone for a given set of pages, with plain values
 * instead of windows. The first test calls UpdateCommandStates with three update kinds, the second
 * runs IdleStates over a table of page situations. An empty optional in a result means that the
 * update says nothing about that group, which differs from switching it off.
 */
#include "CommandStates.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

PageSituation Pages(int count, PageKinds active, bool anyEditor, bool selection = false, bool clipboard = false) {
    return {count, active, anyEditor, selection, clipboard, false};
}

}  // namespace

TEST(CommandStates, UpdateCommandStatesFollowsPagesAndOutputFiles) {
    // Kind 0 with pages: group 1 on, group 2 by the active page, group 3 when any page is an editor.
    CommandGroupStates s = UpdateCommandStates(0, Pages(2, pkViewer | pkReadOnly | pkHexView, true), {});
    EXPECT_EQ(s.groups[1], true);
    EXPECT_EQ(s.groups[2], false);
    EXPECT_EQ(s.groups[3], true);
    EXPECT_EQ(s.groups[4], std::nullopt);
    EXPECT_EQ(s.dbgEnable, std::nullopt);
    // Kind 0 without pages: groups 1-7 and both debugger actions off.
    s = UpdateCommandStates(0, Pages(0, 0, false), {});
    for (int g = 1; g <= 7; ++g) EXPECT_EQ(s.groups[size_t(g)], false) << g;
    EXPECT_EQ(s.dbgEnable, false);
    EXPECT_EQ(s.dbgDisable, false);
    // Kind 1: by the output files of the main file.
    s = UpdateCommandStates(1, Pages(1, pkEditor, true), {true, false, true, false});
    // The four output file flags map in order to groups 4 to 7: true, false, true, false here.
    EXPECT_EQ(s.groups[4], true);
    EXPECT_EQ(s.groups[5], false);
    EXPECT_EQ(s.groups[6], true);
    EXPECT_EQ(s.groups[7], false);
    EXPECT_EQ(s.dbgEnable, false);
    EXPECT_EQ(s.projectIncludeDirs, true);
    EXPECT_EQ(s.groups[1], std::nullopt);
    // The second flag, which also drives group 5, turns dbgEnable on, and it does so without
    // pages.
    EXPECT_EQ(UpdateCommandStates(1, Pages(0, 0, false), {false, true, false, false}).dbgEnable, true);
    // Kind 2: group 2 by the active page, nothing without one.
    EXPECT_EQ(UpdateCommandStates(2, Pages(1, pkEditor | pkReadOnly, true), {}).groups[2], true);
    EXPECT_EQ(UpdateCommandStates(2, Pages(0, 0, false), {}).groups[2], std::nullopt);
}

TEST(CommandStates, IdleRulesByTheActivePage) {
    struct Case {
        PageSituation pages;
        bool copy, paste, gotoLine, indent, undo, find;
    };
    // The clipboard is full in the first row, yet without a page nothing is on. The read-only
    // editor loses paste and indent but keeps undo; the viewer loses undo as well, and the hex
    // view also loses gotoLine.
    const Case cases[] = {
        {Pages(0, 0, false, false, true), false, false, false, false, false, false},
        {Pages(1, pkEditor, true, true, true), true, true, true, true, true, true},
        {Pages(1, pkEditor, true, false, false), false, false, true, false, true, true},
        {Pages(1, pkEditor | pkReadOnly, true, true, true), true, false, true, false, true, true},
        {Pages(2, pkViewer | pkReadOnly, true, true, true), true, false, true, false, false, true},
        {Pages(1, pkViewer | pkReadOnly | pkHexView, false, true, true), true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const IdleCommandStates s = IdleStates(c.pages);
        const int kind = c.pages.activeKind;
        EXPECT_EQ(s.copy, c.copy) << kind;
        // The copy column is also the expected value for cut, as undo is for replace and find for
        // nextWindow.
        EXPECT_EQ(s.cut, c.copy) << kind;
        EXPECT_EQ(s.paste, c.paste) << kind;
        EXPECT_EQ(s.gotoLine, c.gotoLine) << kind;
        EXPECT_EQ(s.indentSelection, c.indent) << kind;
        EXPECT_EQ(s.undo, c.undo) << kind;
        EXPECT_EQ(s.replace, c.undo) << kind;
        EXPECT_EQ(s.find, c.find) << kind;
        EXPECT_EQ(s.nextWindow, c.find) << kind;
    }
    PageSituation output;
    output.outputShowing = true;
    EXPECT_TRUE(IdleStates(output).outputMessagesChecked);
}
