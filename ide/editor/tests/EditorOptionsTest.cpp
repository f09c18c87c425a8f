/*
 * Checks how editor options and their colour set are loaded from and saved to an IniFile held in
 * memory. One test makes a full round trip, others read colours through the automatic fallbacks
 * and the built-in schemes, and the last converts the older colour keys before loading. Colours
 * are addressed by an element index and a flag, true for foreground and false for background.
 */
#include "EditorOptions.h"
#include "IniFile.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(EditorOptions, AnEmptySettingsFileGivesTheDefaultsAndSavedOptionsReadBack) {
    IniFile ini;
    EditorOptions options;
    options.Load(ini);
    EXPECT_EQ(options, EditorOptions());
    EXPECT_EQ(options.tabSize, 3);
    EXPECT_EQ(options.font.name, "Fixedsys");
    EXPECT_EQ(options.leftMarginWidth, 25);
    EXPECT_EQ(options.colors.color(0, true), ColorValue(0, 0, 0));

    // The values set here differ from the defaults, so a key that Save or Load leaves out makes
    // the final comparison fail. LoadScheme is called as well because colorScheme holds just the
    // number.
    options.wordStarKeys = true;
    options.tabSize = 4;
    options.keepTabs = true;
    options.font = {"DejaVu Sans Mono", 12, true, false, true};
    options.colorScheme = 2;
    options.colors.LoadScheme(2);
    options.Save(ini);
    // Options are spread over two sections with similar names, "editoroptions" and "editoptions",
    // so the section matters as much as the key.
    EXPECT_EQ(ini.readString("editoroptions", "tabsize"), "4");
    EXPECT_EQ(ini.readString("editoptions", "wordstar"), "1");
    EXPECT_EQ(ini.readString("editoptions", "realtabs"), "1");
    EXPECT_EQ(ini.readString("editoptions", "clrspeed"), "2");
    EXPECT_EQ(ini.readString("font", "italic"), "1");
    EXPECT_EQ(ini.readString("colors", "fgFont"), std::to_string(ColorValue(255, 255, 255)));
    EXPECT_EQ(ini.readString("colors", "bgBrace_matching"), std::to_string(ColorValue(0, 255, 0)));
    EXPECT_EQ(ini.readString("colors", "bgComments"), "536870911");
    EditorOptions back;
    back.Load(ini);
    EXPECT_EQ(back, options);
}

TEST(EditorOptions, AutomaticColoursResolveThroughTheFontPairThenBlackOnWhite) {
    ColorSet colors;
    EXPECT_EQ(colors.ElementColors(2), (ColorPair{ColorValue(128, 128, 128), ColorValue(255, 255, 255)}));
    EXPECT_EQ(colors.ElementColors(5), (ColorPair{ColorValue(0, 0, 0), ColorValue(0, 255, 0)}));
    // An element whose colour is kColorNone takes the one of element 0. When element 0 has
    // kColorNone too, the result is black on white, as the next step shows for element 3.
    colors.setColor(3, true, kColorNone);
    EXPECT_EQ(colors.ElementColors(3).foreground, colors.color(0, true));
    colors.setColor(0, true, kColorNone);
    colors.setColor(0, false, kColorNone);
    EXPECT_EQ(colors.ElementColors(3), (ColorPair{ColorValue(0, 0, 0), ColorValue(255, 255, 255)}));
    EXPECT_EQ(colors.GetColorPairs()[3], colors.ElementColors(3));
    EXPECT_EQ(ColorSet::ColorKey(5, true), "fgBrace_matching");
    EXPECT_EQ(ColorSet::ColorKey(4, false), "bgPreprocessors");
}

TEST(EditorOptions, TheFiveSchemesHoldTheirColours) {
    EXPECT_STREQ(ColorSchemeName(0), "Default");
    EXPECT_STREQ(ColorSchemeName(4), "Visual Studio (TM)");
    ColorSet colors;
    colors.LoadScheme(1);  // Classic: yellow on navy
    EXPECT_EQ(colors.ElementColors(0), (ColorPair{ColorValue(255, 255, 0), ColorValue(0, 0, 128)}));
    EXPECT_EQ(colors.ElementColors(5), (ColorPair{ColorValue(0, 0, 0), ColorValue(255, 0, 255)}));
    colors.LoadScheme(3);  // Ocean: keywords black, comments on the font background
    EXPECT_EQ(colors.ElementColors(3), (ColorPair{ColorValue(0, 0, 0), ColorValue(0, 255, 255)}));
    EXPECT_EQ(colors.ElementColors(1), (ColorPair{ColorValue(0, 255, 255), ColorValue(0, 0, 255)}));
}

TEST(EditorOptions, OldColourKeysMoveToTheTwelveKeys) {
    IniFile ini;
    ini.parse("[font]\nname=Courier\ncolor=255\n[colors]\nselection=8421376\n");
    EXPECT_TRUE(MigrateOldColorKeys(ini));
    EXPECT_EQ(ini.readString("colors", "fgFont"), "255");
    // The old key held a single colour, which becomes the background here. The foreground key is
    // still written, with 536870911, so that both halves of the pair exist.
    EXPECT_EQ(ini.readString("colors", "fgSelection"), "536870911");
    EXPECT_EQ(ini.readString("colors", "bgSelection"), "8421376");
    EXPECT_FALSE(ini.valueExists("font", "color"));
    EXPECT_FALSE(ini.valueExists("colors", "selection"));
    // No old background key was present, so none is made up; Load then takes the scheme's white.
    EXPECT_FALSE(ini.valueExists("colors", "bgFont"));
    EditorOptions options;
    options.Load(ini);
    EXPECT_EQ(options.colors.color(0, false), ColorValue(255, 255, 255));  // scheme "Default"
    EXPECT_EQ(options.colors.color(2, true), ColorValue(128, 128, 128));
    // The old keys are gone after the first call, so a second one reports that nothing was moved
    // and can be run at each start.
    EXPECT_FALSE(MigrateOldColorKeys(ini));

    IniFile all;
    // Each old key gets its own number, so a value that lands under the wrong new key shows in the
    // table below. Five of the six old keys lie in "colors"; the font colour lies in "font".
    all.parse("[font]\ncolor=1\n[colors]\nbackground=2\ncomments=3\nkeywords=4\npreproc=5\nbracematch=6\n");
    MigrateOldColorKeys(all);
    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"fgFont", "1"},
                    {"bgFont", "2"},
                    {"fgComments", "3"},
                    {"bgComments", "536870911"},
                    {"fgKeywords", "4"},
                    {"bgKeywords", "536870911"},
                    {"fgPreprocessors", "5"},
                    {"bgPreprocessors", "536870911"},
                    {"fgBrace_matching", "536870911"},
                    {"bgBrace_matching", "6"}};
    for (const auto& e : expected) EXPECT_EQ(all.readString("colors", e.key), e.value) << e.key;
    for (const char* old : {"background", "comments", "keywords", "preproc", "bracematch"})
        EXPECT_FALSE(all.valueExists("colors", old)) << old;
    // Ten keys and not twelve: there was no old selection key, so neither half of the selection
    // pair is written.
    EXPECT_EQ(all.keys("colors").size(), 10u);
}
