/*
 * Runs the serial link tests by sending numbered low-level operations through one callback and
 * turning each failure into a result line. StartTest clears the list and locks the controls;
 * FinishTest adds the success text only if the list is still empty, then unlocks. Between the two,
 * the tests go on after a failed step, so one run can list several problems.
 */
#include "CommDiag.h"

#include "ZulCommandTable.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace zul {

namespace {

std::string HexBytes(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

}  // namespace

uint8_t BaudCode(int rate) { return static_cast<uint8_t>(protocol::BaudToCode(rate)); }

std::string Tcommdiagwnd::OpenArguments(int rate) const {
    return "Port=" + std::to_string(view_.PortNumber()) + "\n\rBaud=" + std::to_string(rate);
}

// Empties the reply first, so bytes from an earlier operation are not taken for this one's.
bool Tcommdiagwnd::Call(int32_t op, const std::string& args, std::string& reply, const std::string& prefix) {
    std::string error;
    reply.clear();
    if (ll_(op, args, reply, error)) return true;
    view_.AddResult(prefix + error);
    return false;
}

void Tcommdiagwnd::StartTest() {
    view_.ClearResults();
    busy_ = true;
    view_.SetControlsEnabled(false);
}

void Tcommdiagwnd::FinishTest(const std::string& success) {
    if (view_.ResultsEmpty()) view_.AddResult(success);
    view_.Flash();
    busy_ = false;
    view_.SetControlsEnabled(true);
}

void Tcommdiagwnd::Shown() {
    StartTest();
    std::string reply;
    Call(0, "", reply);
    FinishTest("Troubleshooter initialized");
}

void Tcommdiagwnd::Hidden() {
    StartTest();
    std::string reply;
    // Success depends on this call alone, so the text is added here and FinishTest with its flash
    // is not used.
    if (Call(1, "", reply)) view_.AddResult("Troubleshooter closed");
    busy_ = false;
    view_.SetControlsEnabled(true);
}

void Tcommdiagwnd::PortTest() {
    StartTest();
    std::string reply;
    Call(2, OpenArguments(19200), reply);
    Call(3, "", reply);
    FinishTest("Port test finished sucessfully");
}

void Tcommdiagwnd::ResetTest() {
    StartTest();
    std::string reply;
    Call(2, OpenArguments(19200), reply);
    Call(4, "", reply);
    Call(3, "", reply);
    FinishTest("Reset test finished sucessfully");
}

void Tcommdiagwnd::BaudRateTest() {
    StartTest();
    std::string reply;
    Call(2, OpenArguments(19200), reply);
    Call(4, "", reply);
    // Each rate that accepts the command leaves the port reopened at that rate, and the next
    // change command goes out over it.
    for (int rate : {9600, 19200, 38400, 57600, 115200}) TestBaudRate(rate);
    Call(3, "", reply);
    FinishTest("Baud rate test finished sucessfully");
}

void Tcommdiagwnd::TestBaudRate(int rate) {
    const std::string prefix = "Baud " + std::to_string(rate) + ": ";
    const std::string args{static_cast<char>(protocol::kChangeBaudRate), static_cast<char>(BaudCode(rate))};
    std::string reply;
    if (!Call(5, args, reply, prefix)) return;
    // The empty check comes first because reply[0] is read next.
    if (reply.empty() || static_cast<unsigned char>(reply[0]) != protocol::kAck)
        view_.AddResult(prefix + "No ack for baud rate command: " + HexBytes(reply));
    Call(7, args, reply, prefix);
    if (reply.size() < 5 ||
        static_cast<unsigned char>(reply[2]) != protocol::CommandOf(protocol::kChangeBaudRate).reply)
        view_.AddResult(prefix + "Bad rsp for baud rate command: " + HexBytes(reply));
    // The pause comes before the port is reopened at the new rate.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Call(2, OpenArguments(rate), reply, prefix);
}

}  // namespace zul
