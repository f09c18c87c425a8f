/*
 * Builds the two key tables and resolves key presses against them. A binding is either one stroke
 * or a Ctrl prefix followed by a second key; EditorKeyMap::press remembers a prefix in pending_
 * and finishes the command on the next call. Tables are searched in order and the first match
 * wins, so their order decides what a key bound in both does. Keys should pass through
 * NormalizeKey first, because the bindings use its forms of Tab, Return and the digits.
 */
#include "EditorKeyTables.h"

#include <QStringList>

namespace zul {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

QKeyCombination combo(Qt::KeyboardModifiers modifiers, Qt::Key key) { return QKeyCombination(modifiers, key); }

// Key_unknown as the second key marks a single-stroke binding; press tests for exactly that value.
KeyBinding bind(Qt::KeyboardModifiers modifiers, Qt::Key key, EditorCommand command, int argument = 0) {
    return {combo(modifiers, key), QKeyCombination(Qt::Key_unknown), {command, argument}};
}

// The prefix is bound with Ctrl and the second key without modifiers, which is the form
// sameSecondKey expects.
KeyBinding bind2(Qt::Key prefix, Qt::Key second, EditorCommand command, int argument = 0) {
    return {combo(kCtrl, prefix), combo(kNone, second), {command, argument}};
}

Qt::Key digitKey(int n) { return Qt::Key(Qt::Key_0 + n); }

// Ctrl and Shift on the pressed key are ignored, so Ctrl+K Ctrl+R matches the same binding as
// Ctrl+K R. Alt or Meta still prevents a match.
bool sameSecondKey(QKeyCombination bound, QKeyCombination pressed) {
    return bound.key() == pressed.key() &&
           (pressed.keyboardModifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier)) == bound.keyboardModifiers();
}

}  // namespace

QKeyCombination NormalizeKey(int key, Qt::KeyboardModifiers modifiers) {
    // Drops modifiers such as the keypad flag, which would otherwise defeat the exact comparison
    // in press.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Qt reports Shift+Tab as Key_Backtab, while the table binds Key_Tab with Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    // With Shift held, Qt can report the symbol instead of the digit. The position in the string
    // is the digit on a US layout: '@' at index 2 turns Ctrl+Shift+@ into Ctrl+Shift+2, which the
    // SetMarker bindings need.
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier)) {
        static const char16_t kShiftedDigits[] = u")!@#$%^&*(";
        for (int n = 0; n < 10; ++n)
            if (key == kShiftedDigits[n]) key = Qt::Key_0 + n;
    }
    return QKeyCombination(modifiers, Qt::Key(key));
}

KeyTable DefaultKeyTable() {
    using C = EditorCommand;
    KeyTable t{QStringLiteral("DEFAULT"), {}};
    auto& b = t.bindings;
    const struct {
        Qt::Key key;
        C plain, ctrl, shift, ctrlShift;
    } moves[] = {
        {Qt::Key_Left, C::Left, C::WordLeft, C::ExtendLeft, C::ExtendWordLeft},
        {Qt::Key_Right, C::Right, C::WordRight, C::ExtendRight, C::ExtendWordRight},
        {Qt::Key_Up, C::Up, C::ScrollUp, C::ExtendUp, C::None},
        {Qt::Key_Down, C::Down, C::ScrollDown, C::ExtendDown, C::None},
        {Qt::Key_Home, C::Home, C::FirstPage, C::ExtendHome, C::ExtendFirstPage},
        {Qt::Key_End, C::End, C::LastPage, C::ExtendEnd, C::ExtendLastPage},
        {Qt::Key_PageUp, C::PrevPage, C::TopOfPage, C::ExtendPrevPage, C::None},
        {Qt::Key_PageDown, C::NextPage, C::BotOfPage, C::ExtendNextPage, C::None},
    };
    for (const auto& m : moves) {
        b.push_back(bind(kNone, m.key, m.plain));
        b.push_back(bind(kCtrl, m.key, m.ctrl));
        b.push_back(bind(kShift, m.key, m.shift));
        // C::None means there is no such binding, so Ctrl+Shift+Up, for example, stays free for
        // the next table or comes back Unbound.
        if (m.ctrlShift != C::None) b.push_back(bind(kCtrl | kShift, m.key, m.ctrlShift));
    }
    b.push_back(bind(kNone, Qt::Key_Backspace, C::Back));
    b.push_back(bind(kShift, Qt::Key_Backspace, C::Back));
    b.push_back(bind(kAlt, Qt::Key_Backspace, C::Undo));
    b.push_back(bind(kNone, Qt::Key_Delete, C::Del));
    b.push_back(bind(kShift, Qt::Key_Delete, C::Cut));
    b.push_back(bind(kNone, Qt::Key_Insert, C::InsertToggle));
    b.push_back(bind(kCtrl, Qt::Key_Insert, C::Copy));
    b.push_back(bind(kShift, Qt::Key_Insert, C::Paste));
    b.push_back(bind(kNone, Qt::Key_Return, C::NewLine));
    b.push_back(bind(kShift, Qt::Key_Return, C::NewLine));
    b.push_back(bind(kNone, Qt::Key_Tab, C::Tab));
    b.push_back(bind(kShift, Qt::Key_Tab, C::Tab));
    b.push_back(bind(kCtrl, Qt::Key_Z, C::Undo));
    b.push_back(bind(kCtrl | kShift, Qt::Key_Z, C::Redo));
    b.push_back(bind(kCtrl, Qt::Key_X, C::Cut));
    b.push_back(bind(kCtrl, Qt::Key_C, C::Copy));
    b.push_back(bind(kCtrl, Qt::Key_V, C::Paste));
    b.push_back(bind(kCtrl, Qt::Key_Y, C::DelLine));
    b.push_back(bind(kCtrl, Qt::Key_T, C::DelWord));
    // Ctrl+Shift+digit sets the marker with that number and Ctrl+digit goes to it; the digit
    // travels as the action's argument.
    for (int n = 0; n < 10; ++n) {
        b.push_back(bind(kCtrl | kShift, digitKey(n), C::SetMarker, n));
        b.push_back(bind(kCtrl, digitKey(n), C::GotoMarker, n));
    }
    return t;
}

// Several single strokes here clash with the default table: Ctrl+C is NextPage here but Copy
// there, and Ctrl+V is InsertToggle here but Paste there. Ctrl+Q and Ctrl+K are used only as
// prefixes and have no single-stroke binding in either table, so the two-key commands work in both
// orders.
KeyTable WordStarKeyTable() {
    using C = EditorCommand;
    KeyTable t{QStringLiteral("WORDSTAR"), {}};
    auto& b = t.bindings;
    const struct {
        Qt::Key key;
        C command;
    } singles[] = {
        {Qt::Key_S, C::Left},     {Qt::Key_D, C::Right},      {Qt::Key_E, C::Up},           {Qt::Key_X, C::Down},
        {Qt::Key_A, C::WordLeft}, {Qt::Key_F, C::WordRight},  {Qt::Key_R, C::PrevPage},     {Qt::Key_C, C::NextPage},
        {Qt::Key_W, C::ScrollUp}, {Qt::Key_Z, C::ScrollDown}, {Qt::Key_G, C::Del},          {Qt::Key_H, C::Back},
        {Qt::Key_T, C::DelWord},  {Qt::Key_Y, C::DelLine},    {Qt::Key_V, C::InsertToggle},
    };
    for (const auto& s : singles) b.push_back(bind(kCtrl, s.key, s.command));
    const struct {
        Qt::Key key;
        C command;
    } quick[] = {
        {Qt::Key_S, C::Home},      {Qt::Key_D, C::End},       {Qt::Key_R, C::FirstPage}, {Qt::Key_C, C::LastPage},
        {Qt::Key_E, C::TopOfPage}, {Qt::Key_X, C::BotOfPage}, {Qt::Key_Y, C::DelEol},    {Qt::Key_H, C::DelBol},
    };
    for (const auto& q : quick) b.push_back(bind2(Qt::Key_Q, q.key, q.command));
    // The numbers tell the two User commands apart; press hands them on unchanged in the action.
    b.push_back(bind2(Qt::Key_K, Qt::Key_R, C::User, 256));
    b.push_back(bind2(Qt::Key_K, Qt::Key_W, C::User, 257));
    for (int n = 0; n < 10; ++n) {
        b.push_back(bind2(Qt::Key_K, digitKey(n), C::SetMarker, n));
        b.push_back(bind2(Qt::Key_Q, digitKey(n), C::GotoMarker, n));
    }
    return t;
}

EditorKeyMap::EditorKeyMap() : tables_{DefaultKeyTable(), WordStarKeyTable()} {}

// Swaps only when the wanted order differs from the current one, so repeated calls with the same
// value change nothing. The test depends on the name given in WordStarKeyTable.
void EditorKeyMap::setWordStarFirst(bool on) {
    const bool wordStarFirst = tables_.front().name == QLatin1String("WORDSTAR");
    if (on != wordStarFirst) std::swap(tables_[0], tables_[1]);
}

QStringList EditorKeyMap::tableOrder() const {
    QStringList names;
    for (const KeyTable& t : tables_) names.append(t.name);
    return names;
}

// Writes `action` only when it returns Result::Command; for Prefix and Unbound the caller's value
// stays as it was.
EditorKeyMap::Result EditorKeyMap::press(QKeyCombination key, EditorAction& action) {
    if (pendingPrefix()) {
        const QKeyCombination prefix = pending_;
        // Cleared before the search, so a second key that matches nothing also ends the prefix.
        // That key is used up: it is not tried again as a single stroke.
        pending_ = QKeyCombination(Qt::Key_unknown);
        // Both tables are searched for the second key, whichever one supplied the prefix.
        for (const KeyTable& t : tables_) {
            for (const KeyBinding& b : t.bindings) {
                if (b.first == prefix && sameSecondKey(b.second, key)) {
                    action = b.action;
                    return Result::Command;
                }
            }
        }
        return Result::Unbound;
    }
    for (const KeyTable& t : tables_) {
        for (const KeyBinding& b : t.bindings) {
            if (b.first != key) continue;
            // The first binding with this first key decides. A single-stroke binding for a prefix
            // key in an earlier table would therefore hide all its two-key commands.
            if (b.second.key() != Qt::Key_unknown) {
                pending_ = key;
                return Result::Prefix;
            }
            action = b.action;
            return Result::Command;
        }
    }
    return Result::Unbound;
}

}  // namespace zul
