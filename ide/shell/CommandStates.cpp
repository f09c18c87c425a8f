/*
 * Turns a snapshot of the pages and output files into enable states, without touching a window
 * itself. One function answers events and sets only what that event decides; the other works out
 * every Edit state afresh on each call.
 */
#include "CommandStates.h"

namespace zul {

namespace {

// A kind is a set of flags, so it is tested by mask: an editor page may carry pkReadOnly too.
bool isEditor(PageKinds kind) { return kind & pkEditor; }
bool isViewer(PageKinds kind) { return kind & pkViewer; }

}  // namespace

CommandGroupStates UpdateCommandStates(int kind, const PageSituation& pages, const OutputFiles& outputs) {
    CommandGroupStates s;
    const bool open = pages.pageCount > 0;
    switch (kind) {
    case 0:
        if (open) {
            s.groups[1] = true;
            s.groups[2] = isEditor(pages.activeKind);
            s.groups[3] = pages.anyEditor;
        } else {
            // Without pages even the groups of existing outputs go off; opening a page does not
            // bring groups 4 to 7 back, only kind 1 does.
            for (int g = 1; g <= 7; ++g) s.groups[size_t(g)] = false;
            s.dbgEnable = false;
            s.dbgDisable = false;
        }
        break;
    case 1:
        s.projectIncludeDirs = true;
        s.groups[4] = outputs.sym;
        s.groups[6] = outputs.tre;
        s.groups[7] = outputs.sta;
        s.groups[5] = outputs.lst;
        s.dbgEnable = outputs.lst;
        break;
    case 2:
        // With no active page group 2 stays unset and so keeps its state.
        if (pages.activeKind != 0) s.groups[2] = isEditor(pages.activeKind);
        break;
    default:
        break;
    }
    return s;
}

IdleCommandStates IdleStates(const PageSituation& pages) {
    IdleCommandStates s;
    const PageKinds active = pages.activeKind;
    const bool open = pages.pageCount > 0;
    const bool editorOrViewer = isEditor(active) || isViewer(active);
    const bool writableEditor = isEditor(active) && !(active & pkReadOnly);
    s.copy = s.cut = editorOrViewer && pages.activeHasSelection;
    s.paste = writableEditor && pages.clipboardHasText;
    s.gotoLine = open && !(active & pkHexView);
    s.nextWindow = s.prevWindow = s.matchBrace = s.matchBraceExt = s.selectAll = s.find = s.findNext = open;
    s.indentSelection = writableEditor && pages.activeHasSelection;
    s.undo = s.replace = isEditor(active);
    s.outputMessagesChecked = pages.outputShowing;
    return s;
}

}  // namespace zul
