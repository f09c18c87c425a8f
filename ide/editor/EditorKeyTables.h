// The editor's key tables: which key (or two-key sequence) runs which editor command.
//
// In: key presses with their modifiers. Out: the command to run, a note that the key began a
// two-key sequence, or that no table binds it. Two tables exist: "DEFAULT" (the usual PC keys) and
// "WORDSTAR" (the WordStar control-key diamond and the Ctrl+K / Ctrl+Q sequences, among them Ctrl+K R
// for user command 256 and Ctrl+K W for 257). They are scanned in order; the WordStar option puts
// "WORDSTAR" first. The second key of a sequence matches with or without Ctrl and Shift.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <vector>

namespace zul {

// clang-format off
enum class EditorCommand {
    None,
    Left, Right, Up, Down, WordLeft, WordRight, Home, End, PrevPage, NextPage, TopOfPage, BotOfPage,
    FirstPage, LastPage,
    ExtendLeft, ExtendRight, ExtendUp, ExtendDown, ExtendWordLeft, ExtendWordRight, ExtendHome, ExtendEnd,
    ExtendPrevPage, ExtendNextPage, ExtendFirstPage, ExtendLastPage,
    ScrollUp, ScrollDown,
    Back, Del, DelBol, DelEol, DelLine, DelWord, NewLine, Tab,
    Undo, Redo, Cut, Copy, Paste, InsertToggle,
    SetMarker,   // argument: bookmark 0..9
    GotoMarker,  // argument: bookmark 0..9
    User,        // argument: the user command number (256, 257)
};
// clang-format on

struct EditorAction {
    EditorCommand command = EditorCommand::None;
    int argument = 0;
    bool operator==(const EditorAction&) const = default;
};

struct KeyBinding {
    QKeyCombination first;
    QKeyCombination second;  // Qt::Key_unknown for a single key
    EditorAction action;
};

struct KeyTable {
    QString name;
    std::vector<KeyBinding> bindings;
};

KeyTable DefaultKeyTable();
KeyTable WordStarKeyTable();

class EditorKeyMap {
public:
    EditorKeyMap();

    // "WORDSTAR" before "DEFAULT" when on.
    void setWordStarFirst(bool on);
    QStringList tableOrder() const;

    enum class Result { Command, Prefix, Unbound };
    // One key press; `action` is set for Result::Command.
    Result press(QKeyCombination key, EditorAction& action);
    bool pendingPrefix() const { return pending_.key() != Qt::Key_unknown; }

private:
    std::vector<KeyTable> tables_;
    QKeyCombination pending_{Qt::Key_unknown};
};

// The combination of a key event as the tables know it: Backtab becomes Shift+Tab, the keypad flag
// goes (so keypad Enter is Enter), and Ctrl+Shift with a shifted digit of the US layout is the digit.
QKeyCombination NormalizeKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace zul
