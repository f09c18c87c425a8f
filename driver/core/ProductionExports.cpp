// DBG_TEST_PRODUCTION: the factory tests of a freshly built unit, one per call. Tests 5 and 8 talk to
// the test fixture on a second serial port ("TVKS.INI" beside the host program, [Production Tests]
// Port, default COM2, 9600 baud).
#include "ExportGuard.h"
#include "IcdExceptions.h"
#include "IniFile.h"
#include "Session.h"

#include <zul/debugger_api.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zul::drv;

namespace {

// One step of the fixture test: the six signal bytes set on the unit, and the five characters the
// fixture must answer.
struct Ttestrec {
    Bytes Command;
    std::string Response;
};

// Takes int values so that bytes above 0x7F can be listed without a cast; each is narrowed to one
// char.
Bytes hexBytes(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b += static_cast<char>(x);
    return b;
}

// The fixture vectors of hardware groups 0 to 5.
std::vector<std::vector<Ttestrec>> InitProductionTests() {
    const std::vector<Ttestrec> a{{hexBytes({0x2F, 0x00, 0x81, 0x00, 0x06, 0x30}), "*HLUL"},
                                  {hexBytes({0x2F, 0x00, 0x81, 0x00, 0x04, 0x0A}), "*LHDP"},
                                  {hexBytes({0x0B, 0x02, 0x98, 0x04, 0x04, 0x01}), "*DUHH"},
                                  {hexBytes({0x2F, 0x02, 0x80, 0x00, 0x04, 0x1B}), "*HHHP"},
                                  {hexBytes({0x0B, 0x02, 0x98, 0x20, 0x04, 0x20}), "*UDLL"}};
    const std::vector<Ttestrec> b{{hexBytes({0x0B, 0x00, 0x99, 0x24, 0x06, 0x02}), "*UUUP"},
                                  {hexBytes({0x0F, 0x00, 0x91, 0x20, 0x06, 0x20}), "*ULUL"},
                                  {hexBytes({0x2B, 0x02, 0x88, 0x04, 0x04, 0x00}), "*LULH"},
                                  {hexBytes({0x2F, 0x02, 0x80, 0x00, 0x04, 0x20}), "*LLLL"}};
    // The index is the hardware group: 3 and 5 use the four vectors of b, the others the five of
    // a.
    return {a, a, a, b, a, b};
}

// A negative max means no limit, and 0 gives an empty string.
std::string cut(const std::string& t, int32_t max) {
    return max >= 0 && t.size() > static_cast<size_t>(max) ? t.substr(0, static_cast<size_t>(max)) : t;
}

// The fixture's port, open at 9600; null with text set when it cannot be opened.
std::unique_ptr<ByteTransport> openFixture(Session& s, std::string& text) {
    zul::IniFile ini(s.app.ExeFolder() + "TVKS.INI");
    ini.load();
    const int port = static_cast<int>(ini.readInteger("Production Tests", "Port", 2));
    try {
        // Any failure to open becomes text and a null pointer here, so callers test the pointer
        // and need no catch of their own for it.
        return s.comPorts.Open(port, 9600);
    } catch (const std::exception& e) {
        text = std::string("Could not set up COMM port: ") + e.what() + ". Try modifying TVKS.INI.";
        return nullptr;
    }
}

// count bytes from the fixture, or nothing when they do not come within timeoutMs.
Bytes ReadFixtureBytes(Session& s, ByteTransport& port, size_t count, uint32_t timeoutMs) {
    // The bytes are checked before the clock, so data that is already waiting is returned even
    // with a timeout of 0.
    const uint64_t start = s.clock().nowMs();
    for (;;) {
        s.app.Idle();
        // Nothing is taken until all count bytes are there. A partial answer stays in the port
        // after a timeout, and the caller has to purge it.
        if (port.BytesAvailable(count) >= count) return port.ReadBytes(count);
        if (s.clock().nowMs() - start >= timeoutMs) return {};
        s.clock().sleepMs(1);
    }
}

// A report too short to hold the byte reads as 0, here and in analogIn. The analog values start at
// byte 3, so input 1 is byte 4.
uint8_t portB(const Bytes& states) { return states.size() > 1 ? static_cast<uint8_t>(states[1]) : 0; }
uint8_t analogIn(const Bytes& states, size_t i) {
    return states.size() > 3 + i ? static_cast<uint8_t>(states[3 + i]) : 0;
}

// With the programming voltage on, sets the unit's signals from each vector in turn, sends the
// fixture the group digit and compares its answer. The first mismatch ends the run.
bool fixturePins(Session& s, uint8_t hardwareType, int32_t maxLen, std::string& text) {
    // The top three bits select the group: 0x60 gives 3 and 0xA0 gives 5. Groups 6 and 7 have no
    // table and are refused before the voltage goes on.
    const int g = hardwareType >> 5;
    const auto table = InitProductionTests();
    if (g >= static_cast<int>(table.size())) {
        text = "No test vectors for hardware group " + std::to_string(g);
        return false;
    }
    try {
        s.link.zul.ProgVoltageOn(0);
        s.link.zul.SetTargetRomAccess(0);
        s.link.layer.WaitMs(1000);
    } catch (const EICDException& e) {
        text = "Could not set the programming voltage: " + e.Message();
        return false;
    }
    // The programming voltage goes off again on every way out.
    bool ok = false;
    {
        // When the port cannot be opened, ok stays false with text already set, and control still
        // reaches ProgVoltageOff below. The port is closed at the end of this block, before the
        // voltage goes off.
        auto port = openFixture(s, text);
        if (port) try {
                ok = true;
                const auto& vectors = table[static_cast<size_t>(g)];
                for (size_t l = 0; l < vectors.size() && ok; ++l) {
                    s.link.zul.SetSignalStates(vectors[l].Command);
                    s.link.layer.WaitMs(500);
                    // The signals have had 500 ms to settle before the fixture is asked; group 3
                    // is sent as the character "3".
                    port->WriteBytes(Bytes(1, static_cast<char>('0' + g)));
                    s.link.layer.WaitMs(500);
                    const Bytes r = ReadFixtureBytes(s, *port, 5, 10000);
                    // Drops late or surplus bytes, which would otherwise be taken for the answer
                    // to the next vector.
                    port->PurgeInput();
                    if (r != vectors[l].Response) {
                        text = r.empty() ? "The test fixture did not provide enough data"
                                         : cut("The test fixture provided an incorrect response: " + r, maxLen);
                        // The test number counts from 0: a failure of the second vector in group 3
                        // reads "for test #1 the response should have been *ULUL rev3". The joined
                        // text is cut again because the addition can pass maxLen.
                        text = cut(text + " for test #" + std::to_string(l) + " the response should have been " +
                                       vectors[l].Response + " rev" + std::to_string(g),
                                   maxLen);
                        ok = false;
                    }
                }
            } catch (const EICDException& e) {
                text = e.Message();
                ok = false;
            }
    }
    try {
        s.link.zul.ProgVoltageOff();
    } catch (const EICDException& e) {
        // An earlier test failure keeps its own text; the result is false either way.
        if (ok) text = "Could not turn off the programming voltage: " + e.Message();
        return false;
    }
    return ok;
}

// Asks the fixture for a reading with "C", converts it to milliamperes and fails above 140.
bool supplyCurrent(Session& s, uint8_t* current, std::string& text) {
    auto port = openFixture(s, text);
    if (!port) return false;
    port->WriteBytes("C");
    s.link.layer.WaitMs(500);
    // Only the first byte is waited for; the loop below then takes whatever else has arrived,
    // which the 500 ms pause before it gives time for.
    Bytes r = ReadFixtureBytes(s, *port, 1, 1000);
    if (r.empty()) {
        text = "The test fixture did not respond to command \"C\"";
        return false;
    }
    while (port->BytesAvailable(1) >= 1) r += port->ReadBytes(1);
    port.reset();
    // The last two characters are dropped before conversion. An answer of two or fewer leaves
    // nothing and is reported as no number.
    r = r.size() >= 2 ? r.substr(0, r.size() - 2) : std::string();
    size_t used = 0;
    long value = 0;
    try {
        // stol stops at the first character that is no digit, so used is compared with the length
        // below to refuse text such as "12x".
        value = std::stol(r, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (r.empty() || used != r.size()) {
        text = "The test fixture's answer to command \"C\" is no number: " + r;
        return false;
    }
    // A higher reading means less current: 242 gives 14 / 256 * 2475, rounded to 135, and passes,
    // while 241 gives 145 and fails.
    const long ma = std::lrint((1.0 - value / 256.0) * 4.95 / 2 * 1000);
    // Stored before the range check, so the caller sees the figure of a failed test too. Only the
    // low byte fits: 300 would be stored as 44, while the message has the full number.
    if (current) *current = static_cast<uint8_t>(ma & 0xFF);
    if (ma > 140) {
        text = "The current(C=" + r + " " + std::to_string(ma) + " ma) is not in range";
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Runs the one test picked by testNumber. The current and analog pointers may be null. An
// EICDException that a test does not handle itself becomes the error text in the outer catch.
uint8_t DBG_TEST_PRODUCTION(uint8_t testNumber, uint8_t hardwareType, uint8_t* versionText, int32_t versionMax,
                            uint8_t* current, uint8_t* analogIn0, uint8_t* analogIn1, uint8_t* errMsg, int32_t maxLen) {
    return guarded(
        "DBG_TEST_PRODUCTION", kBusy | kConnected | kType1, errMsg, maxLen, [&](Session& s, std::string& text) {
            try {
                switch (testNumber) {
                case 1:
                    try {
                        // The start-up packet follows the reset and has to be read before the link
                        // is recovered. A failure in any of the three steps gives the same text.
                        s.link.layer.ResetIcdLink();
                        s.link.layer.ReadStartupPacket();
                        s.establishment.RecoverIcdLink();
                    } catch (const EICDException&) {
                        text = "The device did not reset correctly";
                        return false;
                    }
                    return true;
                case 2:
                    WriteShortString(versionText, cut(s.link.zul.GetFirmwareVersion(500), versionMax), versionMax);
                    return true;
                case 3: {
                    s.link.zul.SetSignalStates(hexBytes({0xFF, 0xDF, 0x99, 0x00, 0xFF, 0x40}));
                    // The level is inverted on the way: RTS off must read as a 1 in bit 4 of port
                    // B, and RTS on as a 0. Both states are tried, so a stuck line fails one of
                    // them.
                    s.link.Transport()->SetRTS(false);
                    if (!(portB(s.link.zul.ReportSignalStates()) & 0x10)) {
                        text = "B4 did not reflect RTS when set high";
                        return false;
                    }
                    s.link.Transport()->SetRTS(true);
                    if (portB(s.link.zul.ReportSignalStates()) & 0x10) {
                        text = "B4 did not reflect RTS when set low";
                        return false;
                    }
                    return true;
                }
                case 4:
                    // The two commands of this test differ only in the fifth byte: 0x00 must turn
                    // CTS on and 0xFF must turn it off.
                    s.link.zul.SetSignalStates(hexBytes({0xFF, 0xDF, 0x99, 0x00, 0x00, 0x40}));
                    if (!s.link.Transport()->GetCTS()) {
                        text = "CTS did not reflect B5 when set to high";
                        return false;
                    }
                    s.link.zul.SetSignalStates(hexBytes({0xFF, 0xDF, 0x99, 0x00, 0xFF, 0x40}));
                    if (s.link.Transport()->GetCTS()) {
                        text = "CTS did not reflect B5 when set to low";
                        return false;
                    }
                    return true;
                case 5:
                    return fixturePins(s, hardwareType, maxLen, text);
                case 6: {
                    const uint8_t v = analogIn(s.link.zul.ReportSignalStates(), 0);
                    if (analogIn0) *analogIn0 = v;
                    if (v < 164) {
                        text = "Analog input 0 (" + std::to_string(v) + ") was not in range";
                        return false;
                    }
                    return true;
                }
                case 7: {
                    Bytes states;
                    try {
                        s.link.zul.ProgVoltageOn(0);
                        s.link.zul.SetTargetRomAccess(0);
                        s.link.layer.WaitMs(500);
                        // The signals are sampled while the voltage is on but judged only after it
                        // is off, so a reading out of range does not leave it on.
                        states = s.link.zul.ReportSignalStates();
                    } catch (const EICDException&) {
                        // the programming voltage goes off on this way out too
                        try {
                            s.link.zul.ProgVoltageOff();
                        } catch (const EICDException&) {}
                        // Passes the first error to the outer catch; a failure to switch off was
                        // swallowed above so that it cannot replace it.
                        throw;
                    }
                    s.link.zul.ProgVoltageOff();
                    const uint8_t v = analogIn(states, 1);
                    if (analogIn1) *analogIn1 = v;
                    if (v < 90) {
                        text = "Analog input 1 (" + std::to_string(v) + ") was not in range";
                        return false;
                    }
                    return true;
                }
                case 8:
                    return supplyCurrent(s, current, text);
                default:
                    text = "This test is not supported in this DLL";
                    return false;
                }
            } catch (const EICDException& e) {
                text = e.Message();
                return false;
            }
        });
}

}  // extern "C"
