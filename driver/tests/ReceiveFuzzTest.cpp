// The fuzz entry of the receive path in the normal suite: a few thousand random unit byte streams and
// some built to reach deep, each must end without a crash (ASan and UBSan builds check the reads).
#include "ReceiveFuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(ReceiveFuzz, RandomUnitBytes) {
    std::mt19937 random(20261215);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> data(random() % 200);
        // Mostly valid-looking bytes: start bytes, small lengths, ACKs, done and stream bytes.
        for (auto& b : data) {
            const unsigned r = random() % 10;
            b = r < 2   ? static_cast<uint8_t>(3 + r)
                : r < 4 ? static_cast<uint8_t>(random() % 9)
                        : static_cast<uint8_t>(random());
        }
        zul::drv::ReceiveFuzzOne(data.data(), data.size());
    }
}

TEST(ReceiveFuzz, BuiltStreams) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0},
        {1, 0, 0x03, 0x00, 0x00},                    // LEN 0
        {0, 0, 0x06, 0x03, 0xFF},                    // LEN past the input
        {1, 3, 0x06, 0x03, 0x01, 0x90, 0x91},        // a version reply without payload
        {0, 0, 0x06, 0x03, 0x02, 0xC4, 0x06, 0xC0},  // a ROM reply too short for its address
        {0, 0, 0x08, 0x02, 0x08},                    // user stream cut off
        {0, 0, 0x06, 0x03, 0x01, 0xD0, 0xD1},        // target status without status
    };
    for (const auto& data : inputs) zul::drv::ReceiveFuzzOne(data.data(), data.size());
}
