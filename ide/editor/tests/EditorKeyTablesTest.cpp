/*
 * Presses key combinations on an EditorKeyMap and compares the command and argument that come
 * back. A helper sends a whole sequence to one map, so the prefix stored by a first key carries
 * over to the second press. The tests cover two-key sequences, which table answers when both bind
 * a key, and the normalizing of a raw key before it is pressed.
 */
#include "EditorKeyTables.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

QKeyCombination ctrl(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); }
QKeyCombination plain(Qt::Key key) { return QKeyCombination(Qt::NoModifier, key); }

// The result of the last press decides: for Ctrl+K R the first press stores the prefix and the
// second must give Command. An unbound sequence or an empty list gives a default EditorAction, so
// it compares equal to EditorAction{}.
EditorAction pressAll(EditorKeyMap& map, std::initializer_list<QKeyCombination> keys) {
    EditorAction action;
    EditorKeyMap::Result result = EditorKeyMap::Result::Unbound;
    for (QKeyCombination key : keys) result = map.press(key, action);
    return result == EditorKeyMap::Result::Command ? action : EditorAction{};
}

}  // namespace

TEST(EditorKeyTables, WordStarSequencesRunUserCommandsInEitherTableOrder) {
    for (bool wordStarFirst : {false, true}) {
        EditorKeyMap map;
        map.setWordStarFirst(wordStarFirst);
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_K), plain(Qt::Key_R)}), (EditorAction{EditorCommand::User, 256}));
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_K), ctrl(Qt::Key_W)}), (EditorAction{EditorCommand::User, 257}));
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_K), plain(Qt::Key_3)}), (EditorAction{EditorCommand::SetMarker, 3}));
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_Q), plain(Qt::Key_3)}), (EditorAction{EditorCommand::GotoMarker, 3}));
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_K), plain(Qt::Key_P)}), EditorAction{});  // an unbound second key
        // The unbound P must also drop the prefix, or the Ctrl+S below would be taken as the
        // second key of a Ctrl+K sequence.
        EXPECT_FALSE(map.pendingPrefix());
        EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_S)}), (EditorAction{EditorCommand::Left, 0}));
    }
}

TEST(EditorKeyTables, TheFirstTableWinsWhereBothBindAKey) {
    EditorKeyMap map;
    EXPECT_EQ(map.tableOrder(), (QStringList{"DEFAULT", "WORDSTAR"}));
    EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_C)}).command, EditorCommand::Copy);
    map.setWordStarFirst(true);
    EXPECT_EQ(map.tableOrder(), (QStringList{"WORDSTAR", "DEFAULT"}));
    EXPECT_EQ(pressAll(map, {ctrl(Qt::Key_C)}).command, EditorCommand::NextPage);
    EXPECT_EQ(pressAll(map, {plain(Qt::Key_Left)}).command, EditorCommand::Left);
}

TEST(EditorKeyTables, KeysAreNormalizedAsTheTablesKnowThem) {
    EXPECT_EQ(NormalizeKey(Qt::Key_Backtab, Qt::ShiftModifier), QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab));
    EXPECT_EQ(NormalizeKey(Qt::Key_Enter, Qt::KeypadModifier), plain(Qt::Key_Return));
    // Shift+1 arrives as '!', while the binding is stored under the digit. Both modifiers stay,
    // and the press below then finds SetMarker 1.
    EXPECT_EQ(NormalizeKey(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier),
              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1));
    EditorKeyMap map;
    EditorAction action;
    EXPECT_EQ(map.press(NormalizeKey(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier), action),
              EditorKeyMap::Result::Command);
    EXPECT_EQ(action, (EditorAction{EditorCommand::SetMarker, 1}));
}
