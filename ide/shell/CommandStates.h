// Which commands of the main window are enabled, from what the notebook shows and which outputs of
// the main file exist.
//
// In: the pages (how many, the active one's kind, whether any is an editor, the active selection,
// text on the clipboard, the Output window shown) and the existence of base path + ".sym", ".lst",
// ".tre" and ".sta". Out: UpdateCommandStates: the command groups 1 to 7 of the tool bars (a group
// not named keeps its state) and the debugger's enable actions; the idle rules: the Edit actions.
#pragma once

#include "PageKinds.h"

#include <array>
#include <optional>

namespace zul {

struct PageSituation {
    int pageCount = 0;
    PageKinds activeKind = 0;  // 0 when no page is active
    bool anyEditor = false;
    bool activeHasSelection = false;
    bool clipboardHasText = false;
    bool outputShowing = false;
};

struct OutputFiles {
    bool sym = false, lst = false, tre = false, sta = false;
};

struct CommandGroupStates {
    std::array<std::optional<bool>, 8> groups;  // index 1..7; nullopt leaves the group as it is
    std::optional<bool> dbgEnable, dbgDisable, projectIncludeDirs;
};

// Kind 0: after pages came or went; kind 1: after the main file changed or a compile; kind 2: after
// the active page changed.
CommandGroupStates UpdateCommandStates(int kind, const PageSituation& pages, const OutputFiles& outputs);

struct IdleCommandStates {
    bool copy = false, cut = false, paste = false, gotoLine = false, nextWindow = false, prevWindow = false,
         matchBrace = false, matchBraceExt = false, selectAll = false, find = false, findNext = false,
         indentSelection = false, undo = false, replace = false, outputMessagesChecked = false;
};

IdleCommandStates IdleStates(const PageSituation& pages);

}  // namespace zul
