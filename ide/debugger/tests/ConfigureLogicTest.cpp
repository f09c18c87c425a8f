// The Debug Configure window's rows, their storage in qev.ini and the parsed IDE options.
#include "ConfigureLogic.h"
#include "IniFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {

// Fields are separated by semicolons and GetRowField counts them from 1: in the last row field 3
// is "Hard,Soft", field 4 the value "Hard" and field 5 the hint "How". The SR rows are the
// read-only ones.
const std::vector<std::string> kDriverRows = {"ICD F/W;SR;;ZUL 2.05;Firmware of the unit",
                                              "Processor;SR;;PIC18F452;Target", "Break Style;L;Hard,Soft;Hard;How"};

// Letters go to upper case and blanks to underscores, while a hyphen stays.
TEST(ConfigureLogicTest, IniKeys) {
    EXPECT_EQ(IniKeyOf("TVK-Serial"), "TVK-SERIAL");
    EXPECT_EQ(IniKeyOf("Compile Reload"), "COMPILE_RELOAD");
    EXPECT_EQ(IniKeyOf("Monitor Font Size"), "MONITOR_FONT_SIZE");
}

TEST(ConfigureLogicTest, RowsAreStoredInTheDebuggersSectionAndReadOnlyOnesNever) {
    zul::testing::TempFolder folder;
    IniFile ini(folder / "qev.ini");
    // Planted under the key of a read-only row: it must neither show up in the row nor be
    // overwritten by Apply.
    ini.writeString("TVK-USB", "ICD_F/W", "stale");
    ConfigureLogic c;
    c.SetDebuggers({"/d/zultvku.so"}, {"TVK-USB"}, ini);
    c.RebuildRows(kDriverRows, ini);
    // Seven rows of the IDE's own come first, then the three driver rows at 7 to 9.
    ASSERT_EQ(c.Rows().size(), 10u);
    EXPECT_EQ(c.Rows()[0], "Compile Reload;B;;True;When TRUE the target will be reloaded after every compile");
    EXPECT_EQ(c.GetRowValue("icd f/w"), "ZUL 2.05") << "a stored value of a read-only row is ignored";
    // An unknown row gives a single blank, not an empty string.
    EXPECT_EQ(c.GetRowValue("No such row"), " ");
    EXPECT_EQ(c.GetRowField(9, 3), "Hard,Soft");
    EXPECT_EQ(c.GetRowField(9, 5), "How");

    // Apply takes one value per row in row order, so the unchanged ones have to be passed along.
    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) shown.push_back(c.GetRowField(i, 4));
    shown[0] = "False";
    shown[9] = "Soft";
    c.Apply(shown, ini);
    EXPECT_EQ(ini.readString("TVK-USB", "COMPILE_RELOAD", "?"), "False");
    EXPECT_EQ(ini.readString("TVK-USB", "BREAK_STYLE", "?"), "Soft");
    EXPECT_EQ(ini.readString("TVK-USB", "ICD_F/W", "?"), "stale");
    EXPECT_EQ(ini.readString("TVK-USB", "PROCESSOR", "?"), "?");
    EXPECT_FALSE(c.Options().CompileReload) << "an IDE row takes effect at once";

    // The second object shares nothing but the INI file with the first, so the values it shows
    // must have been stored there.
    ConfigureLogic again;
    again.SetDebuggers({"/d/zultvku.so"}, {"TVK-USB"}, ini);
    again.RebuildRows(kDriverRows, ini);
    EXPECT_EQ(again.GetRowValue("Break Style"), "Soft");
    EXPECT_FALSE(again.Options().CompileReload);
}

TEST(ConfigureLogicTest, IdeOptionsAndAFontSizeThatIsNoNumber) {
    IniFile ini;
    ConfigureLogic c;
    c.SetDebuggers({"a.so"}, {"TVK-USB"}, ini);
    // Collects the sizes reported to the Monitor, starting with the one RebuildRows applies.
    std::vector<int> sizes;
    c.OnMonitorFontSize = [&](int n) { sizes.push_back(n); };
    c.RebuildRows({}, ini);
    EXPECT_TRUE(c.Options().MouseOverEval);
    EXPECT_EQ(c.Options().MonitorFontSize, 9);
    std::vector<std::string> shown;
    // With no driver rows there are just the seven IDE rows. Row 3 holds the radix, row 4 the user
    // stream switch and row 6 the font size.
    for (int i = 0; i < 7; ++i) shown.push_back(c.GetRowField(i, 4));
    shown[3] = "Binary";
    shown[6] = "12";
    c.Apply(shown, ini);
    EXPECT_EQ(c.Options().MouseOverRadix, 2);
    EXPECT_EQ(c.Options().MonitorFontSize, 12);
    // Two bad values around a good one: the radix and the font size keep their old values, and the
    // switch between them still takes effect.
    shown[3] = "Octal";
    shown[4] = "False";
    shown[6] = "large";
    c.Apply(shown, ini);
    EXPECT_EQ(c.Options().MouseOverRadix, 2) << "an unknown radix leaves it";
    EXPECT_FALSE(c.Options().UserstreamEnabled) << "the options before the font size are set";
    EXPECT_EQ(c.Options().MonitorFontSize, 12);
    EXPECT_EQ(c.ApplyIdeOptions(), "\"large\" is no font size; the Monitor keeps size 12.");
    // 9 comes from RebuildRows and 12 from the first Apply. The refused "large" reports no size.
    EXPECT_EQ(sizes, (std::vector<int>{9, 12}));
}

TEST(ConfigureLogicTest, TheSavedDebuggerIsSelectedAndTheSimulatorRecognised) {
    IniFile ini;
    ConfigureLogic c;
    c.SetDebuggers({"a.so", "b.so"}, {"TVK-USB", "SIMULATOR"}, ini);
    // With nothing saved, the first debugger is selected.
    EXPECT_EQ(c.DebuggerFile(), "a.so");
    ini.writeString("qevdebug", "Debugger-type", "SIMULATOR");
    c.SetDebuggers({"a.so", "b.so"}, {"TVK-USB", "SIMULATOR"}, ini);
    EXPECT_EQ(c.DebuggerFile(), "b.so");
    EXPECT_TRUE(c.IsSimulator());
    // A saved name that is not in the list falls back to the first entry, although the second was
    // selected before.
    ini.writeString("qevdebug", "Debugger-type", "Gone");
    c.SetDebuggers({"a.so", "b.so"}, {"TVK-USB", "SIMULATOR"}, ini);
    EXPECT_EQ(c.Selected(), 0);
    c.Select(1);
    c.SaveDebuggerChoice(ini);
    // The choice is stored by name, so it can be found again when the list has another order.
    EXPECT_EQ(ini.readString("qevdebug", "Debugger-type", ""), "SIMULATOR");
}

}  // namespace
