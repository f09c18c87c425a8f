/*
 * Runs the properties dialog and the go-to-line dialog as a user would and checks what they show,
 * store and paint. The settings tests put an ini file into a temporary folder, let the dialog work
 * on it through a SettingsFile, and read the result back with a separate IniFile, so that only
 * what reached the disk counts. The sample test measures colours in a grabbed image of the
 * embedded editor. The number tests type into the field with simulated keys.
 */
#include "EditorPropertiesDialog.h"
#include "EditorTestSupport.h"
#include "GotoLineDialog.h"
#include "GroupedNumberEdit.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "QtColors.h"
#include "TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

namespace {

std::string iniPath(const TempFolder& folder, const std::string& text) { return folder.writeFile("qev.ini", text); }

}  // namespace

TEST(EditorPropertiesDialog, CreationMovesOldColourKeysInTheSettingsFile) {
    TempFolder folder;
    SettingsFile ini(iniPath(folder, "[font]\ncolor=255\n[colors]\nselection=8421376\n"), "");
    EditorPropertiesDialog dialog(ini);
    // Read back without accepting the dialog: the constructor alone must have written the moved
    // keys.
    IniFile written(folder / "qev.ini");
    written.load();
    EXPECT_EQ(written.readString("colors", "fgFont"), "255");
    // The old section held one selection value, 8421376, which becomes the background; the
    // foreground has no old key and gets this fixed value.
    EXPECT_EQ(written.readString("colors", "fgSelection"), "536870911");
    EXPECT_EQ(written.readString("colors", "bgSelection"), "8421376");
    EXPECT_FALSE(written.valueExists("font", "color"));
    EXPECT_FALSE(written.valueExists("colors", "selection"));
    // Only the foreground, 255, was in the file, so the white background of the first pair is
    // filled in by the dialog.
    EXPECT_EQ(dialog.GetColorPairs()[0], (ColorPair{255, ColorValue(255, 255, 255)}));
}

TEST(EditorPropertiesDialog, OkWritesTheKeysAndCancelReloadsThem) {
    TempFolder folder;
    SettingsFile ini(iniPath(folder, "[editoptions]\nwordstar=0\n"), "");
    EditorPropertiesDialog dialog(ini);
    auto* wordStar = dialog.findChild<QCheckBox*>(QStringLiteral("chkWordstarKeys"));
    auto* scheme = dialog.findChild<QComboBox*>(QStringLiteral("comboColorSpeedSetting"));
    ASSERT_TRUE(wordStar && scheme);

    dialog.show();
    wordStar->setChecked(true);
    dialog.reject();
    // The file still says wordstar=0, so cancelling must bring the box back from checked to
    // unchecked.
    EXPECT_FALSE(wordStar->isChecked());

    dialog.show();
    wordStar->setChecked(true);
    scheme->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends it by hand; the same holds for the other combo boxes here.
    emit scheme->activated(2);
    // Another window writes the file while the dialog is open: OK keeps its keys.
    folder.writeFile("qev.ini", "[editoptions]\nwordstar=0\n[compiler]\nindex=2\n");
    // The file now holds wordstar=0 from the other writer and the dialog holds 1: the dialog wins
    // for its own keys, and compiler/index, which it does not own, has to survive.
    dialog.accept();
    IniFile written(folder / "qev.ini");
    written.load();
    EXPECT_EQ(written.readString("compiler", "index"), "2");
    EXPECT_EQ(written.readString("editoptions", "wordstar"), "1");
    EXPECT_EQ(written.readString("editoptions", "clrspeed"), "2");
    EXPECT_EQ(written.readString("colors", "fgFont"), std::to_string(ColorValue(255, 255, 255)));
    // Neither the tab size nor the font name was in the file or touched in the dialog, so OK also
    // writes settings left at their defaults.
    EXPECT_EQ(written.readString("editoroptions", "tabsize"), "3");
    EXPECT_EQ(written.readString("font", "name"), "Fixedsys");
    EXPECT_TRUE(dialog.GetWordStarKeys());

    // Reopened: "Twilight" is still shown after one colour was changed and saved.
    dialog.show();
    auto* foreground = dialog.findChild<QComboBox*>(QStringLiteral("colorForeground"));
    foreground->setCurrentIndex(1);
    emit foreground->activated(1);
    dialog.accept();
    dialog.LoadSettings();
    // The first foreground went from white to black, yet the scheme keeps its name after a reload,
    // so the name cannot depend on the colours still matching the scheme.
    EXPECT_EQ(scheme->currentText(), QStringLiteral("Twilight"));
    EXPECT_EQ(dialog.GetColorPairs()[0].foreground, ColorValue(0, 0, 0));
}

TEST(EditorPropertiesDialog, TheSampleShowsLine9SelectedAndTheBracketsOfLine3) {
    TempFolder folder;
    SettingsFile ini(iniPath(folder, ""), "");
    EditorPropertiesDialog dialog(ini);
    dialog.resize(480, 640);
    dialog.show();
    // The window must be on screen before its image is grabbed; the short waits after each tab
    // change let the new page paint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveGrab(dialog, QStringLiteral("editor-properties-general"));
    dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
    QTest::qWait(30);
    SaveGrab(dialog, QStringLiteral("editor-properties-display"));
    dialog.findChild<QTabWidget*>()->setCurrentIndex(2);
    QTest::qWait(30);
    SaveGrab(dialog, QStringLiteral("editor-properties-color"));
    SyntaxEditor* sample = dialog.sampleEditor();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->lineCount(), 14);
    EXPECT_EQ(sample->lineText(3), QStringLiteral("int function(long param)           "));
    const QImage image = SaveGrab(*sample, QStringLiteral("editor-properties-sample"));
    const ColorPairs pairs = dialog.GetColorPairs();
    // Pair 1 holds the selection colours and pair 5 those of the matched brackets.
    const QColor selection = ToQColor(pairs[1].background);
    const QColor brace = ToQColor(pairs[5].background);
    EXPECT_GT(Share(image, CharacterRect(*sample, 9, 1, 20), selection), 0.5);
    // Counting in "int function(long param)", "(" is column 13 and ")" column 24. Columns 14 to 23
    // between them must show none of the bracket colour, so the pair is marked and not the range.
    // The limits are shares of the pixels because the glyphs cover part of the background.
    EXPECT_GT(Share(image, CharacterRect(*sample, 3, 13, 13), brace), 0.3);
    EXPECT_GT(Share(image, CharacterRect(*sample, 3, 24, 24), brace), 0.3);
    EXPECT_EQ(Share(image, CharacterRect(*sample, 3, 14, 23), brace), 0.0);
    EXPECT_EQ(Share(image, CharacterRect(*sample, 8, 1, 20), selection), 0.0);

    // Changing the scheme re-colours the sample; hiding the dialog frees it.
    auto* scheme = dialog.findChild<QComboBox*>(QStringLiteral("comboColorSpeedSetting"));
    scheme->setCurrentIndex(1);
    emit scheme->activated(1);
    QTest::qWait(20);
    const QImage classic = SaveGrab(*sample, QStringLiteral("editor-properties-sample-classic"));
    EXPECT_GT(Share(classic, CharacterRect(*sample, 1, 1, 2), QColor(0, 0, 128)), 0.3);
    dialog.hide();
    // From the hide on, the local pointer `sample` is dangling; images and checks of the sample
    // have to come before it.
    EXPECT_EQ(dialog.sampleEditor(), nullptr);
}

TEST(GotoLineDialog, TheNumberIsGroupedAndRounded) {
    // Grouping follows the locale, so it is fixed before the dialog is built; otherwise "1,234"
    // would depend on the machine. The default is process-wide and stays set after this test.
    QLocale::setDefault(QLocale::c());
    GotoLineDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.SelectNumber();
    EXPECT_EQ(dialog.numberField()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.LineNumber(), 0);
    QTest::keyClicks(dialog.numberField(), QStringLiteral("1234"));
    SaveGrab(dialog, QStringLiteral("goto-line-typed"));
    QTest::keyClick(dialog.numberField(), Qt::Key_Return);
    // Return groups the typed digits and accepts the dialog, while the line number stays the plain
    // 1234.
    EXPECT_EQ(dialog.numberField()->text(), QStringLiteral("1,234"));
    EXPECT_EQ(dialog.LineNumber(), 1234);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    GotoLineDialog fraction;
    fraction.show();
    fraction.SelectNumber();
    QTest::keyClicks(fraction.numberField(), QStringLiteral("12.6"));
    // Read without pressing Return, so the number comes from the text as typed; 12.6 rounds up to
    // 13.
    EXPECT_EQ(fraction.LineNumber(), 13);
    QTest::keyClick(&fraction, Qt::Key_Escape);
    // A plain QDialog closes on Escape; this one has to stay open.
    EXPECT_TRUE(fraction.isVisible());

    EXPECT_EQ(GroupedNumberEdit::FormatGrouped(-1234567, QLocale::c()), QStringLiteral("(1,234,567)"));
    EXPECT_EQ(GroupedNumberEdit::ParseGrouped(QStringLiteral("(1,234)"), QLocale::c()), -1234.0);
    // Unreadable text gives no value instead of 0, so it can be told from a typed zero.
    EXPECT_EQ(GroupedNumberEdit::ParseGrouped(QStringLiteral("x"), QLocale::c()), std::nullopt);
}
