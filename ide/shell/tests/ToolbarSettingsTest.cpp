// The rules of toolbars and key assignments: default visibility, stored names, shortcut texts,
// separators and the default rows.
#include "ToolbarSettings.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

TEST(ToolbarSettings, DefaultTableLooksUpWithoutCaseAndFileAsGeneral) {
    EXPECT_TRUE(DefaultToolbarVisible(QStringLiteral("General New")));
    // Tries two rules at once: case is ignored, and "File" finds the entries of "General".
    EXPECT_TRUE(DefaultToolbarVisible(QStringLiteral("file new")));
    EXPECT_TRUE(DefaultToolbarVisible(QStringLiteral("File")));
    EXPECT_FALSE(DefaultToolbarVisible(QStringLiteral("General Save As")));
    EXPECT_FALSE(DefaultToolbarVisible(QStringLiteral("Tools")));
    EXPECT_FALSE(DefaultToolbarVisible(QStringLiteral("Tools Anything")));
    EXPECT_TRUE(DefaultToolbarVisible(QStringLiteral("Compiler-Select")));
    // "General" is stored as "File", while a name such as "Edit Cut" passes unchanged.
    EXPECT_EQ(StoredToolbarName(QStringLiteral("General New")), QStringLiteral("File New"));
    EXPECT_EQ(StoredToolbarName(QStringLiteral("Edit Cut")), QStringLiteral("Edit Cut"));
    // The "&" of a caption is dropped before the toolbar name is put in front with one blank.
    EXPECT_EQ(ToolbarButtonName(QStringLiteral("General"), QStringLiteral("Save &As")),
              QStringLiteral("General Save As"));
    EXPECT_EQ(CommandKey(QStringLiteral("&File"), QStringLiteral("&New")), QStringLiteral("File New"));
    EXPECT_FALSE(IsListedCommand(QStringLiteral("&0")));
    EXPECT_FALSE(IsListedCommand(QStringLiteral("-")));
    EXPECT_TRUE(IsListedCommand(QStringLiteral("&Undo")));
}

TEST(ToolbarSettings, ShortcutTextsJoinWithBackslashTAndReadBothModifierOrders) {
    const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::SHIFT | Qt::Key_F11),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    const QString text = ShortcutsText(keys);
    // The separator is the two characters backslash and "t", not a tab character.
    EXPECT_EQ(text, QStringLiteral("Ctrl+F4\\tShift+F11\\tCtrl+Shift+S"));
    EXPECT_EQ(ParseShortcutsText(text), keys);
    EXPECT_EQ(ParseShortcutsText(QStringLiteral("Shift+Ctrl+S")), QList<QKeySequence>{keys[2]});
    // Nothing in front of the first separator gives an empty sequence, so F3 keeps its second
    // place in the list.
    EXPECT_EQ(ParseShortcutsText(QStringLiteral("\\tF3")),
              (QList<QKeySequence>{QKeySequence(), QKeySequence(Qt::Key_F3)}));
}

TEST(ToolbarSettings, SeparatorsShowOnlyBetweenVisibleButtons) {
    // The first value marks a separator, the second tells whether the slot is visible.
    const ToolbarSlot sep{true, true}, shown{false, true}, hidden{false, false};
    EXPECT_EQ(ShownSeparators({shown, sep, shown}), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ShownSeparators({hidden, sep, shown}), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(ShownSeparators({shown, sep, hidden}), (std::vector<bool>{false, false, false}));
    // With the middle button hidden two separators would meet, so the first one stays and the
    // second is dropped.
    EXPECT_EQ(ShownSeparators({shown, sep, hidden, sep, shown}), (std::vector<bool>{false, true, false, false, false}));
}

TEST(ToolbarSettings, DefaultRowsPutEditOnTheSecondRow) {
    const QStringList names{QStringLiteral("General"), QStringLiteral("Project"), QStringLiteral("Edit"),
                            QStringLiteral("Compiler-Select"), QStringLiteral("View")};
    // All five widths add up to 850, far below 2000, so the only break is the fixed one before
    // "Edit".
    EXPECT_EQ(DefaultRowBreaks(names, {200, 100, 300, 150, 100}, 2000),
              (std::vector<bool>{false, false, true, false, false}));
    // A toolbar that would reach within 75 pixels of the edge goes to a new row.
    EXPECT_EQ(DefaultRowBreaks(names, {200, 100, 300, 150, 100}, 600),
              (std::vector<bool>{false, false, true, false, true}));
}

}  // namespace
}  // namespace zul
