#include "NumericEditKeys.h"

#include <gtest/gtest.h>

#include <string>

using namespace zul;

namespace {

constexpr char kDel = 0x7f;  // the Delete key in the key strings below; "\b" is Backspace

NumericEditState At(const char* text, int caret) { return {QString::fromLatin1(text), caret, caret, 0}; }

NumericEditState Selected(const char* text, int start, int length) {
    return {QString::fromLatin1(text), start + length, start, length};
}

NumericEditState Press(const NumericEditKeys& keys, NumericEditState state, const std::string& typed) {
    for (char k : typed) {
        if (k == kDel)
            keys.pressDelete(state);
        else
            keys.typeCharacter(state, k == '\b' ? NumericEditKeys::kBackspace : QChar::fromLatin1(k));
    }
    return state;
}

std::string Show(const NumericEditState& s) {
    std::string text = s.text.toStdString();
    text.insert(size_t(s.caret), "|");
    return text;
}

NumericEditKeys Keys(int decimals, QChar separator = u'.') {
    NumericEditKeys keys(separator);
    keys.setDecimals(decimals);
    return keys;
}

}  // namespace

TEST(NumericEditKeys, KeySequencesKeepTheTextANumber) {
    struct Case {
        int decimals;
        NumericEditState start;
        std::string keys;
        const char* result;
    };
    const Case cases[] = {
        // A new field: typed digits replace the leading zero, then insert before the separator.
        {2, At("0.00", 0), "53", "53|.00"},
        {2, At("53.00", 0), "7", "7|3.00"},   // inside the integer part: overwrite
        {2, At("53.00", 2), "1", "531|.00"},  // at its end: insert
        {2, At("12.00", 0), ".5", "12.5|0"},  // the separator jumps into the decimals
        {2, At("1.25", 4), "3", "1.25|"},     // nothing is typed after the last decimal
        {2, At("1.25", 3), "\b", "1.|50"},    // a deleted decimal shifts in a zero
        {2, At("7.25", 1), "\b", "0|.25"},    // the only integer digit becomes 0
        {2, At("-7.25", 2), "\b", "-|0.25"},
        {2, At("1.25", 2), "\b", "1|.25"},                  // Backspace over the separator moves only
        {2, At("1.25", 1), std::string(1, kDel), "1.|25"},  // Delete over it as well
        {2, At("1.25", 2), std::string(1, kDel), "1.|50"},
        {2, At("1.25", 4), std::string(1, kDel), "1.25|"},  // Delete at the end does nothing
        {2, At("12.00", 1), "-", "-1|2.00"},                // "-" toggles the sign
        {2, At("-12.00", 2), "-", "1|2.00"},
        {2, At("-0.00", 0), "5", "-5|.00"},           // never before the sign; replaces the zero
        {2, At("12.00", 2), "ab+ ", "12|.00"},        // other keys are dropped
        {2, Selected("12.34", 0, 5), "\b", "0|.00"},  // a selection goes one Backspace at a time
        {2, Selected("0.00", 0, 4), "5", "5|.00"},
        {0, At("0", 0), "73", "73|"},
        {0, At("12", 1), ".", "1|2"},  // no decimals: the separator is dropped
        {0, At("-5", 2), "\b", "-|0"},
        {0, At("5", 1), "\b", "0|"},
        {0, At("123", 3), "\b", "12|"},
    };
    for (const auto& c : cases) {
        const NumericEditKeys keys = Keys(c.decimals);
        EXPECT_EQ(Show(Press(keys, c.start, c.keys)), c.result) << Show(c.start) << " keys " << c.keys;
    }
}

TEST(NumericEditKeys, PasteTypesEveryCharacterAndCutRemovesTheSelection) {
    const NumericEditKeys keys = Keys(2);
    NumericEditState state = At("0.00", 0);
    keys.paste(state, QStringLiteral("12ab3"));
    EXPECT_EQ(Show(state), "123|.00");
    state = Selected("123.45", 4, 2);
    EXPECT_EQ(keys.cut(state), QStringLiteral("45"));
    EXPECT_EQ(Show(state), "123.|00");
}

TEST(NumericEditKeys, DecimalsAreClampedAndFormatUsesTheSeparator) {
    NumericEditKeys keys(u',');
    keys.setDecimals(12);
    EXPECT_EQ(keys.decimals(), 9);
    keys.setDecimals(-1);
    EXPECT_EQ(keys.decimals(), 0);
    EXPECT_EQ(keys.format(2.6), QStringLiteral("3"));
    keys.setDecimals(2);
    EXPECT_EQ(keys.format(0), QStringLiteral("0,00"));
    EXPECT_EQ(keys.format(-0.001), QStringLiteral("0,00"));
    EXPECT_EQ(keys.format(-12.5), QStringLiteral("-12,50"));
    EXPECT_EQ(keys.parse(QStringLiteral("-12,50")), -12.5);
    EXPECT_EQ(keys.parse(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(Show(Press(keys, At("12,00", 0), ",7")), "12,7|0");
}
