// Test helper: scanned tokens as one line of text, so a table can say what a source scans to.
//
// In: tokens from the scan harness. Out: their texts joined by blanks: a number in decimal, a name,
// a string literal between double quotes, an operator's own text, "#asm" / "#endasm", and
// "<kind>:<value>" for any other token.
#pragma once

#include "ScanHarness.h"

#include <string>
#include <vector>

namespace zul::compiler::test {

std::string TokenText(const std::vector<ScannedToken>& tokens);

}  // namespace zul::compiler::test
