/*
 * Turns the controller's breakpoint list into window texts, ini keys and snapshot lines, and
 * passes the window's actions back to the controller. No list is kept here: every call reads the
 * controller's current one, so an index is good only until the next add or delete. Editor
 * positions come from, and jumps go to, the editors object.
 */
#include "BreaksLogic.h"

#include "SnapshotLogic.h"

#include "IniFile.h"

#include <cstdio>

namespace zul {

// Four digits are a minimum: 0x14 gives "0014", 0x12345 gives "12345".
std::string BreaksLogic::ItemText(const DebugController::Breakpoint& item) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X", static_cast<uint32_t>(item.address));
    return std::string(address) + "   " + item.file + ":" + std::to_string(item.line);
}

std::vector<std::string> BreaksLogic::ItemTexts() const {
    std::vector<std::string> texts;
    for (const auto& item : controller_.Breakpoints()) texts.push_back(ItemText(item));
    return texts;
}

int BreaksLogic::Add() {
    std::string file;
    int line = 0;
    if (!editors_.ActivePosition(file, line)) return -1;
    return controller_.AddBreakAt(file, line);
}

void BreaksLogic::Delete(int selected) {
    if (selected >= 0) controller_.DeleteBreak(selected);
}

void BreaksLogic::ShowItem(int index) {
    if (index < 0 || index >= Count()) return;
    // A copy, so the item stays valid even if the list changes while the editors open or activate
    // a file.
    const DebugController::Breakpoint item = Item(index);
    const std::string active = editors_.ActiveFile();
    if (!active.empty()) {
        if (controller_.IsProjectListFile(active)) {
            editors_.GotoLine(active, item.listLine, true);
            return;
        }
        // The test for >= 0 keeps a file without a number from matching an item that has none
        // either.
        if (controller_.FileNumberOf(active) >= 0 && controller_.FileNumberOf(active) == item.fileNumber) {
            editors_.GotoLine(active, item.cLine, true);
            return;
        }
    }
    if (!editors_.IsOpen(item.file) && !editors_.Open(item.file)) return;
    editors_.Activate(item.file);
    editors_.GotoLine(item.file, controller_.IsProjectListFile(item.file) ? item.listLine : item.cLine, true);
}

bool BreaksLogic::SessionStarted() {
    controller_.DeleteAllBreaks();
    return true;
}

bool BreaksLogic::SessionEnded() {
    controller_.ForgetBreaks();
    return true;
}

bool BreaksLogic::LoadSettings(IniFile& ini) {
    controller_.DeleteAllBreaks();
    // Without a count the loop does not run, but the old breakpoints are already gone.
    const long count = ini.readInteger("debugbreak", "count", -1);
    for (long i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        controller_.AddBreakAt(ini.readString("debugbreak", "f" + n),
                               static_cast<int>(ini.readInteger("debugbreak", "l" + n, 0)));
    }
    return true;
}

bool BreaksLogic::SaveSettings(IniFile& ini) {
    ini.eraseSection("debugbreak");  // no keys left over from a longer list
    ini.writeInteger("debugbreak", "count", Count());
    // Keys count from 1 and items from 0: Item(0) goes to "f1" and "l1", as LoadSettings expects.
    for (int i = 0; i < Count(); ++i) {
        const std::string n = std::to_string(i + 1);
        ini.writeString("debugbreak", "f" + n, Item(i).file);
        ini.writeInteger("debugbreak", "l" + n, Item(i).line);
    }
    return true;
}

std::vector<std::string> BreaksLogic::SnapshotLines() const {
    std::vector<std::string> lines = {"", "   Breaks:"};
    for (const std::string& text : ItemTexts()) lines.push_back("   Break set at " + text);
    lines.emplace_back();
    return lines;
}

std::vector<std::string> BreaksLogic::SnapshotLines(SnapshotRequest&) const {
    return SnapshotSectionBody(SnapshotLines(), true);
}

}  // namespace zul
