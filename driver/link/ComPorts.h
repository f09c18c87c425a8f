// The PC's numbered COM ports as the driver reaches them. Both builds use them (the serial build for
// its link, each build for the production-test fixture, the link test's port test and
// DBG_IS_PORT_AVALIBLE); the build's library installs the COM-port transport behind them.
//
// In: a port number (COM1 = 1), a rate. Out: whether the port can be had, or the port opened as a
// transport; a port that cannot be opened is an exception with the back end's text.
#pragma once

#include "ByteTransport.h"

#include <functional>
#include <memory>
#include <string>

namespace zul::drv {

struct ComPorts {
    // Whether port n is free, or held open by this library.
    std::function<bool(int n)> available;
    // Port n opened at baud.
    std::function<std::unique_ptr<ByteTransport>(int n, int baud)> open;

    bool Available(int n) const { return available && available(n); }
    std::unique_ptr<ByteTransport> Open(int n, int baud) const;
};

// The number of a port name "COMn" (any case, leading blanks allowed, 1..99); 0 for anything else.
int ParseComPortName(const std::string& text);

}  // namespace zul::drv
