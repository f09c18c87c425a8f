// Test helper: table checks of what sources scan to and which errors they report.
//
// In: cases of a source, the error messages it must report (in order) and, where given, the tokens
// it must scan to. Out: a failure for every case that differs.
#pragma once

#include "ScanHarness.h"
#include "TokenText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct ScanCase {
    ScanCase(std::string source, std::vector<std::string> messages, std::optional<std::string> tokens = std::nullopt)
        : source(std::move(source)), messages(std::move(messages)), tokens(std::move(tokens)) {}
    std::string source;
    std::vector<std::string> messages;
    std::optional<std::string> tokens;  // not checked when empty
};

inline void ExpectScans(ScanHarness& harness, const std::vector<ScanCase>& cases) {
    for (const ScanCase& c : cases) {
        const std::string tokens = TokenText(harness.scan(c.source + "\n"));
        EXPECT_EQ(harness.messages(), c.messages) << c.source.substr(0, 80);
        if (c.tokens) {
            EXPECT_EQ(tokens, *c.tokens) << c.source.substr(0, 80);
        }
    }
}

}  // namespace zul::compiler::test
