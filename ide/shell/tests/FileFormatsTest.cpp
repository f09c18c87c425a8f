/*
 * Checks the file format choices as they pass from settings text through Load() into the fields,
 * and from there into the values handed on by HoldValue() and get_error_format() or back into
 * settings by Save(). Load() replaces choices that are out of range and applies the same rule as
 * ErrorOptionChange(). A test that sets the error fields directly has to call ErrorOptionChange()
 * itself before it reads the word.
 */
#include "FileFormats.h"
#include "IniFile.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

FileFormats loaded(const std::string& text) {
    IniFile ini;
    ini.parse(text);
    FileFormats f;
    f.Load(ini);
    return f;
}

}  // namespace

TEST(FileFormats, AFreshSettingsFileGivesTheDefaultsAndTheFirstOkTurnsForceCoffOff) {
    const FileFormats f = loaded("");
    EXPECT_EQ(f.debugFormat, FileFormats::kDebugCoff);
    EXPECT_EQ(f.errorFormat, 1);
    EXPECT_EQ(f.objectFormat, 0);
    EXPECT_EQ(f.listFormat, 0);
    EXPECT_TRUE(f.keepSta);
    EXPECT_TRUE(f.keepTre);
    EXPECT_FALSE(f.keepScratch);
    EXPECT_EQ(f.noErrors, 3);
    EXPECT_EQ(f.onError, 0);
    EXPECT_EQ(f.HoldValue(), 0x3A0);
    EXPECT_EQ(f.get_error_format(), 1u);
    EXPECT_EQ(FileFormats::get_object_ext(), "HEX");
    EXPECT_EQ(FileFormats::get_list_ext(), "LST");

    IniFile written;
    // No "forcecoff" was read, which counts as on, so this Save writes forcecoff=0 along with the
    // other keys.
    f.Save(written);
    EXPECT_EQ(written.text(),
              "[fileformats]\nforcecoff=0\ndebug=4\nerror=1\nobject=0\nlist=0\nscratch=0\nsta=1\ntre=1\n"
              "allerrors=0\nallwarnings=0\nstayupne=3\nstayupoe=0\n");
    // Read back, "debug" counts now: a choice of None stays None.
    FileFormats again = loaded(written.text());
    EXPECT_FALSE(again.forceCoffRead);
    again.debugFormat = 0;
    IniFile second;
    again.Save(second);
    EXPECT_FALSE(second.valueExists("fileformats", "forcecoff"));  // written once, by the first OK
    // This file still holds forcecoff=0 from the first Save, so the new debug=0 is read back
    // instead of being overruled.
    again.Save(written);
    EXPECT_EQ(loaded(written.text()).debugFormat, 0);
    // While "forcecoff" is on, "debug" is not read.
    EXPECT_EQ(loaded("[fileformats]\nforcecoff=1\ndebug=1\n").debugFormat, FileFormats::kDebugCoff);
}

TEST(FileFormats, TheHoldValueFollowsTheTwoWindowChoices) {
    struct Case {
        int noErrors, onError;
        uint16_t hold;
    };
    // Choices 1 to 5 give the number times 0x100 plus 0xA0, so 3 gives 0x3A0. Choices 6 and 7 put
    // 0xA and 0xF in the place of that number, and 8 gives 0x80 alone. An onError of 1 adds 0x40:
    // 0xAA0 becomes 0xAE0.
    const Case cases[] = {
        {0, 0, 0},     {1, 0, 0x1A0}, {2, 0, 0x2A0}, {3, 0, 0x3A0}, {4, 0, 0x4A0}, {5, 0, 0x5A0}, {6, 0, 0xAA0},
        {7, 0, 0xFA0}, {8, 0, 0x80},  {6, 1, 0xAE0}, {3, 1, 0x3E0}, {8, 1, 0xC0},  {0, 1, 0x40},
    };
    for (const Case& c : cases) {
        FileFormats f;
        f.noErrors = c.noErrors;
        f.onError = c.onError;
        EXPECT_EQ(f.HoldValue(), c.hold) << c.noErrors << "/" << c.onError;
    }
    // Older settings without "stayupne": three seconds, or held up with "stayup".
    EXPECT_EQ(loaded("[fileformats]\nstayupoe=1\n").HoldValue(), 0x3A0);
    // Without "stayupne" the "stayupoe" key is not counted, or this would be 0xC0.
    EXPECT_EQ(loaded("[fileformats]\nstayup=1\nstayupoe=1\n").HoldValue(), 0x80);
    // With "stayupne" present it does count: 0xAA0 plus 0x40.
    EXPECT_EQ(loaded("[fileformats]\nstayupne=6\nstayupoe=1\n").HoldValue(), 0xAE0);
}

TEST(FileFormats, MultiLinesAlwaysPassesAtLeastOneOfItsBits) {
    struct Case {
        int format;
        bool all, warnings;
        bool allAfter, warningsAfter;
        uint32_t word;
    };
    // For format 2 the word is made of the two flags, 0x8000 for errors and 0x4000 for warnings.
    // For the other formats it is the format number itself.
    const Case cases[] = {
        {2, false, false, true, true, 0xC000},  // both cleared: both checked again
        {2, true, false, true, false, 0x8000}, {2, false, true, false, true, 0x4000},
        {1, true, true, false, false, 1},  // the other formats clear both
        {0, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        FileFormats f;
        f.errorFormat = c.format;
        f.errorsAll = c.all;
        f.warningsAll = c.warnings;
        f.ErrorOptionChange();
        EXPECT_EQ(f.errorsAll, c.allAfter) << c.format;
        EXPECT_EQ(f.warningsAll, c.warningsAfter) << c.format;
        EXPECT_EQ(f.get_error_format(), c.word) << c.format;
        EXPECT_EQ(f.errorChecksEnabled(), c.format == 2);
    }
    // Loading runs the rule too.
    EXPECT_EQ(loaded("[fileformats]\nerror=2\n").get_error_format(), 0xC000u);
}

TEST(FileFormats, ChoicesOutsideTheListsReadAsTheDefaults) {
    // forcecoff=0 is needed here: without it "debug" would not be read, and the 9 would not be
    // tested.
    const FileFormats f = loaded("[fileformats]\nforcecoff=0\ndebug=9\nerror=-1\nobject=3\nlist=40\nstayupne=12\n");
    EXPECT_EQ(f.debugFormat, FileFormats::kDebugCoff);
    EXPECT_EQ(f.errorFormat, 1);
    EXPECT_EQ(f.objectFormat, 0);
    EXPECT_EQ(f.listFormat, 0);
    EXPECT_EQ(f.HoldValue(), 0x3A0);
}
