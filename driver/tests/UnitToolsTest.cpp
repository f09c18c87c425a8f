// On the virtual clock, against the emulated unit: the entries that look after the unit itself (its
// self-test, the target supply, the families it programs, the revision byte, the reload of its own
// firmware) and the launch of the set-up program.
#include "IcdExceptions.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

using namespace zul::drv;
using zul::drv::testing::SessionRig;

namespace {

std::string text(const uint8_t* b) { return ReadShortString(b); }

bool startsWith(const std::string& t, const std::string& head) { return t.rfind(head, 0) == 0; }

}  // namespace

TEST(UnitTools, SelfTestSupplyAndFamilies) {
    SessionRig rig;
    std::string msg;
    TDbgShortString e{};
    // Before an establishment every one of them refuses.
    double volts = 0;
    EXPECT_FALSE(DBG_READ_VDD(&volts, e, 255));
    EXPECT_EQ(text(e), "No communication has been established");
    uint8_t families = 0, raw = 0;
    EXPECT_FALSE(DBG_GET_SUPPORTED_TARGETS(&families, &raw, e, 255));
    EXPECT_EQ(text(e), "No communication has been established");

    ASSERT_TRUE(rig.establish(msg)) << msg;
    EXPECT_TRUE(DBG_TEST_ICD(e, 255)) << text(e);

    rig.unit->analog[0] = 191;
    ASSERT_TRUE(DBG_READ_VDD(&volts, e, 255)) << text(e);
    EXPECT_DOUBLE_EQ(volts, 191 * 0.026195);
    rig.unit->analog[0] = 255;
    ASSERT_TRUE(DBG_READ_VDD(&volts, e, 255)) << text(e);
    EXPECT_NEAR(volts, 6.68, 0.005);

    const struct {
        uint8_t unit, families;
    } cases[] = {{0x03, 0x06}, {0x04, 0x10}, {0x01, 0x02}, {0x00, 0x00}, {0x07, 0x16}};
    for (const auto& c : cases) {
        rig.unit->families = c.unit;
        families = raw = 0xAA;
        ASSERT_TRUE(DBG_GET_SUPPORTED_TARGETS(&families, &raw, e, 255)) << text(e);
        EXPECT_EQ(raw, c.unit);
        EXPECT_EQ(families, c.families) << int(c.unit);
    }

    // A link that loses data fails the self-test with the command's own text behind the entry's.
    rig.unit->faults.onlyCommand = 0x12;
    rig.unit->faults.shortPayloadReplies = 1;
    EXPECT_FALSE(DBG_TEST_ICD(e, 255));
    EXPECT_TRUE(startsWith(text(e), "ICD test failed: ")) << text(e);
    rig.unit->faults = {};

    // A unit that needs a firmware reload is no type-1 unit.
    rig.session().FirmwareType = 2;
    EXPECT_FALSE(DBG_TEST_ICD(e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
    EXPECT_FALSE(DBG_READ_VDD(&volts, e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
}

TEST(UnitTools, RevisionByteIsWrittenAndReadBack) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    TDbgShortString e{};
    ASSERT_TRUE(DBG_WRITE_REVISION(0x61, e, 255)) << text(e);
    EXPECT_EQ(rig.unit->eeprom[0], 0x61);
    uint8_t revision = 0;
    ASSERT_TRUE(DBG_READ_REVISION(&revision, e, 255)) << text(e);
    EXPECT_EQ(revision, 0x61);
    // An erased byte reads as what it is.
    rig.unit->eeprom[0] = 0xFF;
    ASSERT_TRUE(DBG_READ_REVISION(&revision, e, 255)) << text(e);
    EXPECT_EQ(revision, 0xFF);

    // A read that brings no byte is a failure, never 255 reported as read.
    for (int fault = 0; fault < 2; ++fault) {
        rig.unit->faults = {};
        rig.unit->faults.onlyCommand = 0x18;
        if (fault == 0) {
            rig.unit->faults.shortPayloadReplies = 10;
            rig.unit->faults.shortBy = 1;
        } else {
            rig.unit->faults.dropAfterAck = 10;
        }
        revision = 0x12;
        e[0] = 0;
        EXPECT_FALSE(DBG_READ_REVISION(&revision, e, 255)) << fault;
        EXPECT_TRUE(startsWith(text(e), "Could not read the revision number: ")) << text(e);
        EXPECT_EQ(revision, 0x12);
    }
    rig.unit->faults = {};

    // A unit that does not take the write even after a reset of the link.
    rig.unit->faults.onlyCommand = 0x17;
    rig.unit->faults.dropAfterAck = 100;
    EXPECT_FALSE(DBG_WRITE_REVISION(0x22, e, 255));
    EXPECT_TRUE(startsWith(text(e), "Could not write the revision number: ")) << text(e);
    rig.unit->faults = {};

    rig.session().FirmwareType = 2;
    EXPECT_FALSE(DBG_WRITE_REVISION(0x22, e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
}

TEST(UnitTools, LaunchConfigurationRunsTheProgramAndReadsItsSettings) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    std::string dir = rig.folder.path();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    TDbgShortString folder{}, e{};
    WriteShortString(folder, dir, 255);
    TDbgLaunchResult settings{-1, -1};

    // No program in the folder: the transport stays closed.
    EXPECT_FALSE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255));
    EXPECT_EQ(text(e), "Could not run " + dir + "/icd: Could not start the program");
    EXPECT_EQ(settings.Port, -1);
    EXPECT_FALSE(rig.session().Transport->IsOpen());

    // A stand-in for the program that leaves its settings behind.
    const std::string program = rig.folder.writeFile(
        "icd", "#!/bin/sh\nprintf '[CONNECTION]\\nPort=4\\nBaud=57600\\n' > \"$(dirname \"$0\")/tvks.ini\"\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const int opens = rig.pipe->opens;
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 4);
    EXPECT_EQ(settings.Baud, 57600);
    EXPECT_GT(rig.pipe->opens, opens);
    EXPECT_TRUE(rig.session().Transport->IsOpen());

    // A settings file without the section gives the defaults.
    rig.folder.writeFile("icd", "#!/bin/sh\nprintf '[OTHER]\\nPort=9\\n' > \"$(dirname \"$0\")/tvks.ini\"\n");
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 1);
    EXPECT_EQ(settings.Baud, 19200);
}

TEST(UnitTools, LaunchConfigurationBeforeAnyEstablishmentOnlyRunsTheProgram) {
    SessionRig rig;
    std::string dir = rig.folder.path();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    const std::string program = rig.folder.writeFile("icd", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    TDbgShortString folder{}, e{};
    WriteShortString(folder, dir, 255);
    TDbgLaunchResult settings{-1, -1};
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 1);
    EXPECT_EQ(settings.Baud, 19200);
    EXPECT_FALSE(rig.session().Transport);
}
