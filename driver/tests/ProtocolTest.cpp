// The protocol's one table of commands against its reference, the golden frames of
// driver/emulator/README.md: each request built by the codec, each row's operation, time-outs and reply
// code, and the emulated unit's answers, byte for byte. A wrong row cannot agree with itself here: the
// frames are written out in the reference.
#include "EmulatedUnit.h"
#include "ZulCommandTable.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zul::protocol {
namespace {

struct GoldenFrame {
    int line;
    uint8_t code;
    std::string operation;
    std::string ackMs, replyMs;
    Bytes request, answer;
};

Bytes parseBytes(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out += static_cast<char>(std::stoul(word, nullptr, 16));
    return out;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" `");
    const size_t b = s.find_last_not_of(" `");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The lines of the README's golden-frame table.
std::vector<GoldenFrame> readGoldenFrames() {
    std::ifstream in(ZUL_SOURCE_DIR "/driver/emulator/README.md");
    std::vector<GoldenFrame> frames;
    std::string line;
    bool inSection = false, inTable = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Golden frames";
        if (!inSection) continue;
        if (line.rfind("| Code |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("| 0x", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trim(cell));
        if (cells.size() < 6) {
            ADD_FAILURE() << "README.md:" << number << ": a golden frame needs six cells";
            continue;
        }
        frames.push_back({number, static_cast<uint8_t>(std::stoul(cells[0], nullptr, 16)), cells[1], cells[2], cells[3],
                          parseBytes(cells[4]), parseBytes(cells[5])});
    }
    return frames;
}

std::string hex(const Bytes& b) {
    std::string s;
    char t[4];
    for (char c : b) {
        std::snprintf(t, sizeof t, "%02X ", static_cast<uint8_t>(c));
        s += t;
    }
    return s;
}

TEST(Protocol, GoldenFramesOfTheReference) {
    const std::vector<GoldenFrame> frames = readGoldenFrames();
    ASSERT_GT(frames.size(), 30u) << "the golden-frame table of driver/emulator/README.md";
    drv::VirtualClock clock;
    emu::EmulatedUnit unit(clock);
    std::set<uint8_t> shown;
    for (const GoldenFrame& g : frames) {
        SCOPED_TRACE("README.md:" + std::to_string(g.line));
        // The request: a whole frame of the codec.
        ASSERT_GE(g.request.size(), 4u);
        ZULPacket packet;
        packet.Data = g.request.substr(1, g.request.size() - 2);
        packet.Checksum = static_cast<uint8_t>(g.request.back());
        uint8_t cmd = 0;
        Bytes payload;
        ParsePacket(packet, cmd, payload);
        EXPECT_EQ(cmd, g.code);
        EXPECT_EQ(hex(CommandFrame(g.code, payload)), hex(g.request));

        // The unit's answer: its acknowledge first, then the rest as the row says.
        unit.FromPc(g.request, 19200);
        const Bytes answer = unit.TakeDue(19200);
        EXPECT_EQ(hex(answer), hex(g.answer));
        ASSERT_FALSE(g.answer.empty());
        EXPECT_EQ(static_cast<uint8_t>(g.answer[0]), kAck);
        const Bytes rest = g.answer.substr(1);
        uint8_t replyCode = kNoReply;
        if (!rest.empty()) {
            if (static_cast<uint8_t>(rest[0]) == kDone) {
                replyCode = kDone;
            } else {
                ASSERT_GE(rest.size(), 4u);
                EXPECT_EQ(static_cast<uint8_t>(rest[0]), kReplyStart);
                EXPECT_TRUE(FrameChecksumGood(rest.substr(0, 3 + static_cast<uint8_t>(rest[1]))));
                replyCode = static_cast<uint8_t>(rest[2]);
            }
        }
        if (g.operation.rfind("refused", 0) == 0) {
            EXPECT_EQ(replyCode, kReplyWrongMode);
            continue;
        }

        // The row of the command.
        const CommandRow* row = FindCommand(g.code);
        ASSERT_NE(row, nullptr);
        shown.insert(g.code);
        EXPECT_EQ(row->name, g.operation);
        EXPECT_EQ(std::to_string(row->ackMs), g.ackMs);
        EXPECT_EQ(row->reply, replyCode);
        if (row->reply == kNoReply) {
            EXPECT_EQ(g.replyMs, "–");
        } else {
            std::string expected = std::to_string(row->replyMs);
            if (row->replyMsPerByte) expected += "+" + std::to_string(row->replyMsPerByte) + "/byte";
            EXPECT_EQ(expected, g.replyMs);
        }
    }
    // Every command the driver sends has its golden frame and its handler in the unit; the unit runs
    // no command the table lacks.
    std::set<uint8_t> codes;
    for (const CommandRow& row : Commands()) {
        EXPECT_TRUE(codes.insert(row.code).second) << "two rows for " << int(row.code);
        if (!row.sent) continue;
        EXPECT_TRUE(shown.count(row.code)) << row.name << " has no golden frame";
        EXPECT_TRUE(emu::EmulatedUnit::RunsCommand(row.code)) << row.name << " has no handler in the unit";
    }
    for (int code = 0; code < 256; ++code) {
        if (!emu::EmulatedUnit::RunsCommand(static_cast<uint8_t>(code))) continue;
        EXPECT_NE(FindCommand(static_cast<uint8_t>(code)), nullptr) << "the unit runs " << code;
    }
}

// The rates of the baud-rate command, both ways, and the 24 programming algorithms of command 0x41.
TEST(Protocol, RatesAndProgrammingAlgorithms) {
    const std::map<int, int> rates = {{9600, 0}, {19200, 1}, {38400, 2}, {57600, 3}, {115200, 6}, {250000, 7}};
    for (const auto& [rate, code] : rates) {
        EXPECT_EQ(BaudToCode(rate), code);
        EXPECT_EQ(BaudFromCode(code), rate);
    }
    EXPECT_EQ(BaudToCode(4800), 255);
    EXPECT_EQ(BaudFromCode(5), 0);
    const Bytes codes(
        "\x11\x10\x13\x12\x14\x16\x15\x28\x29\x2A\x17\x1B\x2B\x2C\x2D\x18\x1A\x19\x1C\x1F\x20\x2E\x21\x2F");
    ASSERT_EQ(RomAccessTable().size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(RomAccessTable()[i].code, static_cast<uint8_t>(codes[i])) << i;
}

}  // namespace
}  // namespace zul::protocol
