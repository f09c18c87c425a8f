// The link test behind DBG_TEST_COMM: a port test, a reset test, a packet test and a baud-rate test,
// each one line of the report, with the session's transport parked around them and the link brought
// back to the session's rate afterwards.
//
// In: the session and a COM port number. Out: the report lines, and whether every line says ok.
// The serial build opens a fresh port for every test; the USB build runs every test on its transport.
#pragma once

#include "ByteTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class Session;

class TComDiagnostics {
public:
    explicit TComDiagnostics(Session& session) : s_(session) {}

    void Park();
    std::string PortTest(int n);
    std::string ResetTest(int n);
    std::string PacketTest(int n);
    std::string BaudTest(int n, std::vector<int>& failed);
    void Restore();
    // Frees the test port of the serial build; waits 100 ms.
    void CleanUp();

    // The whole test: the report's lines; allOk tells whether every one says ok.
    static std::vector<std::string> Run(Session& s, int port, bool& allOk);

private:
    // Serial build: a test port n at 19200 as the session's transport; USB build: a purge. "" or the failure.
    std::string prepare(int n);

    Session& s_;
    std::unique_ptr<ByteTransport> parked_;
    bool parkedAny_ = false;
};

}  // namespace zul::drv
