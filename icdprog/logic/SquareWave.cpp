/*
 * Repeats driver calls until a stop is requested or a call fails, sending the whole memo text
 * through the report callback each time. The device ID worker first takes three readings and lets
 * DeviceIdReference settle on one of them, then compares each later reading with it. Replies
 * become numbers in DeviceIdReading, whose -1 marks an unreadable reply and is rejected as a
 * reference.
 */
#include "SquareWave.h"

#include "AdvancedControl.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace zul {

namespace {

// These values are never accepted as a reference, though they may still turn up later and count as
// incorrect readings.
bool Valid(int64_t r) { return r != 0 && r != 0x3FFF && r != 0xFFFF && r != -1; }

std::string Hex8(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
    return text;
}

// 2 decimals with thousands separators.
std::string Percentage(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    const size_t dot = s.find('.');
    // Works from right to left, so an insertion does not shift the positions still to come:
    // 1234.50 has its point at 4 and gets a comma at 1, giving 1,234.50, while 100.00 stays as it
    // is.
    for (int i = static_cast<int>(dot) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

}  // namespace

int64_t DeviceIdReading(const std::string& reply) {
    const std::string value = DeviceIdValue(reply, reply.find("PIC16") != std::string::npos ? "PIC16" : "PIC18");
    const size_t x = value.find('x');
    const std::string digits = x == std::string::npos ? value : value.substr(x + 1);
    if (digits.empty()) return -1;
    int64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + d;
        // Checked after each digit, so the value stays within 32 bits before the next
        // multiplication and cannot overflow int64_t. The digits 1A2 give 1, 26 and 418.
        if (v > 0xFFFFFFFFll) return -1;
    }
    return v;
}

std::optional<int64_t> DeviceIdReference(const std::vector<int64_t>& r) {
    if (r.size() != 3) return std::nullopt;
    const int a1 = Valid(r[0]), a2 = Valid(r[1]), a3 = Valid(r[2]);
    // A valid reading weighs 2, plus 1 for each later reading equal to it. Readings A, B, B weigh
    // 2, 3, 2, so B is chosen. Three different valid readings tie at 2 and the first wins, because
    // only a greater weight replaces the best.
    const int w[3] = {2 * a1 + a2 * (r[1] == r[0]) + a3 * (r[2] == r[0]), 2 * a2 + a3 * (r[2] == r[1]), 2 * a3};
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (w[i] > w[best]) best = i;
    if (w[best] == 0) return std::nullopt;
    return r[static_cast<size_t>(best)];
}

void RunSquareWaveMclr(const DbgEntries& dbg, const SquareWaveReports& out) {
    const std::string lines = "Now generating a 13v square wave on MCLR.\nClick on the same button again to stop";
    out.report(lines);
    uint8_t error[256] = {0};
    // The stop request is polled only between full on and off pairs, so a stop does not fall
    // between the two calls.
    while (!out.terminated()) {
        if (!dbg.DBG_SET_PROGRAMMING_VOLTAGE(1, error, 255) || !dbg.DBG_SET_PROGRAMMING_VOLTAGE(0, error, 255)) {
            out.error(FromShortString(error));
            out.report(FromShortString(error));
            return;
        }
        out.report(lines);
    }
    out.report("Operation complete");
}

void RunSquareWaveIcd(const DbgEntries& dbg, int family, const SquareWaveReports& out) {
    const std::string head = "Now generating a signal on B6 and B7.\nClick on the same button again to stop\n";
    std::string third;
    out.report(head + third);
    // The driver takes a bit mask of families: 1 becomes 2, and 2 becomes 4.
    const uint8_t families = static_cast<uint8_t>(1 << family);
    uint8_t text[256] = {0}, error[256] = {0};
    std::optional<int64_t> reference;
    long correct = 0, incorrect = 0;
    bool failed = false;
    std::string message;
    // A driver failure sets the flag that ends both loops. An unreadable reply is no failure: it
    // returns true with the reading -1.
    auto read = [&](int64_t& reading) {
        if (!dbg.DBG_GET_DEVICE_ID(families, text, 255, error, 255)) {
            message = FromShortString(error);
            out.error(message);
            failed = true;
            return false;
        }
        reading = DeviceIdReading(FromShortString(text));
        return true;
    };
    if (!out.terminated()) {
        std::vector<int64_t> readings;
        for (int i = 0; i < 3 && !failed; ++i) {
            int64_t r = 0;
            if (read(r)) readings.push_back(r);
        }
        // Without a valid reading the reference stays empty. The loop below still reads, which
        // keeps the signal going, but counts nothing.
        if (!failed) reference = DeviceIdReference(readings);
    }
    while (!failed && !out.terminated()) {
        third = reference ? "Device ID: " + Hex8(*reference) + " Correct count: " + std::to_string(correct) +
                                " Incorrect count: " + std::to_string(incorrect)
                          : "Correct result counting is disabled due to an incorrect device ID";
        out.report(head + third);
        int64_t r = 0;
        if (!read(r)) break;
        if (reference) (r == *reference ? correct : incorrect)++;
        out.report(head + third);
    }
    if (failed) {
        out.report(message);
        return;
    }
    if (reference) {
        const long total = correct + incorrect;
        // The three readings that chose the reference are not in the total. Three correct and one
        // incorrect give 75.00; a stop before the first counted reading gives 0.00 instead of a
        // division by zero.
        message = "Device ID: " + Hex8(*reference) + " Correct count: " + std::to_string(correct) +
                  " Incorrect count: " + std::to_string(incorrect) +
                  " Percentage correct: " + Percentage(total ? 100.0 * correct / total : 0);
    } else {
        message = "A valid device ID could not be found";
    }
    out.report(message);
}

}  // namespace zul
