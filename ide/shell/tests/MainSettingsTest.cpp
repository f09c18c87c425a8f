#include "IniFile.h"
#include "MainSettings.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(MainSettings, AnEmptyFileGivesTheDefaults) {
    IniFile ini;
    MainSettings s;
    s.Load(ini, "/opt/zul/");
    EXPECT_EQ(s.windowState, 2);
    EXPECT_EQ(s.width, 500);
    EXPECT_EQ(s.height, 400);
    EXPECT_EQ(s.includes, "/opt/zul/devices/;/opt/zul/drivers/");
    EXPECT_EQ(s.currentFolder, "/opt/zul/examples/");
    EXPECT_EQ(s.compilerIndex, 1);
    EXPECT_FALSE(s.recallOpenFiles);
    EXPECT_TRUE(s.openFiles.empty());
}

TEST(MainSettings, WritesItsKeysInOrderAndReadsThemBack) {
    MainSettings s;
    s.windowState = 0;
    s.top = 10, s.left = 20, s.height = 300, s.width = 640;
    s.lastProjectDir = "/w/";
    s.recentFiles.add("/w/a.c");
    s.recentProjects.add("/w/a.pjt");
    s.recallOpenFiles = true;
    s.openFiles = {"/w/a.c", "/w/b.h"};
    s.projectFile = "/w/a.c";
    s.currentFile = "/w/b.h";
    s.includes = "/i/;";
    s.currentFolder = "/w/";
    s.compilerIndex = 2;
    s.findHistory = {"count", "main"};
    IniFile ini;
    s.Save(ini);
    EXPECT_EQ(ini.text(), "[qevform]\nsize=0\ntop=10\nleft=20\nheight=300\nwidth=640\n\n"
                          "[lastproject]\ndir=/w/\n\n"
                          "[MRU]\ncount=1\n0=/w/a.c\n\n[MRUP]\ncount=1\n0=/w/a.pjt\n\n"
                          "[editoptions]\nrecall=1\norderfiles=0\n\n"
                          "[openfiles]\ncount=2\nf1=/w/a.c\nf2=/w/b.h\nprojectfile=/w/a.c\ncurrentfile=/w/b.h\n\n"
                          "[default]\nincludes=/i/;\ndir=/w/\n\n"
                          "[compiler]\nindex=2\n\n"
                          "[findhistory]\n0=count\n1=main\n");
    MainSettings back;
    back.Load(ini, "/opt/");
    EXPECT_EQ(back.openFiles, s.openFiles);
    EXPECT_EQ(back.currentFile, "/w/b.h");
    EXPECT_EQ(back.recentFiles.names(), s.recentFiles.names());
    EXPECT_EQ(back.findHistory, s.findHistory);
    EXPECT_EQ(back.width, 640);
    EXPECT_TRUE(back.recallOpenFiles);

    // Maximized, the normal geometry is not written.
    MainSettings maximized;
    IniFile other;
    maximized.Save(other);
    EXPECT_FALSE(other.valueExists("qevform", "top"));
    EXPECT_EQ(other.readString("qevform", "size"), "2");
}

// On an X server without a window manager a maximized window is only flagged so: it keeps the size
// the user gave it, as a normal window, instead of coming back at the 500 x 400 default.
TEST(MainSettings, AWindowFlaggedMaximizedThatDoesNotFillTheScreenIsKeptAsSized) {
    const MainSettings::Rect sized{40, 30, 1500, 950}, before{0, 0, 500, 400};
    struct Case {
        bool flagged, minimized, fills;
        int state;
        MainSettings::Rect kept;
    } cases[] = {
        {true, false, false, 0, sized},    // flagged maximized, sized by the user: as it is
        {true, false, true, 2, before},    // really maximized: the rectangle before it
        {false, false, false, 0, before},  // normal: its normal rectangle
        {false, true, false, 1, before},   // minimized
    };
    for (const Case& c : cases) {
        MainSettings s;
        s.SetPlacement(c.flagged, c.minimized, c.fills, sized, before);
        EXPECT_EQ(s.windowState, c.state) << c.flagged << c.fills;
        EXPECT_EQ(s.width, c.kept.width) << c.flagged << c.fills;
        EXPECT_EQ(s.height, c.kept.height) << c.flagged << c.fills;
        EXPECT_EQ(s.left, c.kept.left) << c.flagged << c.fills;
    }
}

// Without a stored rectangle (a first start, or a window last closed maximized) the window's normal
// rectangle is 85% of the screen's available area, centred; a stored one is kept as it is.
TEST(MainSettings, TheNormalRectangleFitsTheScreenWhenNoneIsStored) {
    IniFile ini;
    MainSettings s;
    s.Load(ini, "/opt/zul/");
    EXPECT_FALSE(s.placementStored);
    const MainSettings::Rect r = s.NormalRect({0, 24, 1366, 744});
    EXPECT_EQ(r.width, 1161);
    EXPECT_EQ(r.height, 632);
    EXPECT_EQ(r.left, 102);
    EXPECT_EQ(r.top, 24 + 56);
    ini.parse("[qevform]\nsize=0\ntop=5\nleft=6\nheight=300\nwidth=400\n");
    s.Load(ini, "/opt/zul/");
    EXPECT_TRUE(s.placementStored);
    const MainSettings::Rect kept = s.NormalRect({0, 24, 1366, 744});
    EXPECT_EQ(kept.left, 6);
    EXPECT_EQ(kept.top, 5);
    EXPECT_EQ(kept.width, 400);
    EXPECT_EQ(kept.height, 300);
}
