// The Monitor's key handling and the hint's pointer tracking and placement.
#include "HintLogic.h"
#include "MonitorLogic.h"

#include <gtest/gtest.h>

using namespace zul;

// Checks the Monitor's key decision against a table of cases, then the hint's movement threshold
// and its placement near the screen's edges. The functions take plain values and a callback, so no
// window is needed.
TEST(MonitorLogicTest, KeysAreSentOnlyWhileConnectedAndNotHalted) {
    struct Case {
        uint8_t key;
        bool connected;
        int state;
        bool echoOption;
        bool driverOk;
        bool sent, echo, consumed;
    };
    const Case cases[] = {
        {'a', true, 4, false, true, true, false, true},  // a letter while running, echo off: sent, not shown
        {' ', true, 4, false, true, true, true, true},   // a blank is shown as well
        {200, true, 4, false, true, true, true, true},
        {'a', true, 4, true, true, true, true, true},
        {'a', true, 3, true, true, false, false, false},  // halted: the editor takes the key
        {'a', false, 4, true, true, false, false, false},
        {'a', true, 4, true, false, false, false, false},  // the driver refuses: the key goes to the editor
    };
    for (const Case& c : cases) {
        int sends = 0;
        const MonitorKeyResult r =
            MonitorKeyPress(c.key, c.connected, c.state, c.echoOption, [&](uint8_t, std::string& e) {
                ++sends;
                // The text is set even when the send succeeds, so the check on the error shows
                // that it is passed on only after a refusal.
                e = "busy";
                return c.driverOk;
            });
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_EQ(r.echo, c.echo);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(sends, c.connected && c.state != 3 ? 1 : 0);
        EXPECT_EQ(r.error, c.connected && c.state != 3 && !c.driverOk ? "busy" : "");
    }
}

TEST(HintLogicTest, OnePixelOfJitterIsNoMove) {
    HintMouseTracker t;
    EXPECT_FALSE(t.Move(100, 100));
    EXPECT_FALSE(t.Move(101, 99));
    EXPECT_FALSE(t.Move(100, 100));
    // Two pixels from 100 on one axis are enough, while the one pixel on both axes before was not.
    EXPECT_TRUE(t.Move(102, 100));
    EXPECT_TRUE(t.Move(102, 98));
}

TEST(HintLogicTest, PlacementKeepsTheHintOnTheScreen) {
    HintGeometry g = PlaceHint(100, 100, 80, 16, 1, 1024, 768);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 116);
    EXPECT_EQ(g.width, 84);
    EXPECT_EQ(g.height, 23);
    // 1000 + 84 would pass 1024, so the hint goes to the left of the pointer: 1000 - 84 = 916.
    g = PlaceHint(1000, 100, 80, 16, 1, 1024, 768);
    EXPECT_EQ(g.x, 916);
    // A text 2000 wide is limited to 482, and starting at 760 the hint must move up to end within
    // 768.
    g = PlaceHint(100, 760, 2000, 16, 3, 1024, 768);
    EXPECT_EQ(g.width, 482);
    EXPECT_LE(g.y + g.height, 768);
    EXPECT_EQ(g.x, 105);
    // The tab becomes two blanks.
    EXPECT_EQ(HintText("s.b[2]", "\t7"), "s.b[2]=  7");
}
