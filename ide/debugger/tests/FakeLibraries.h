// In-process stand-ins of a debugger library and the watch library for the controller tests: plain
// functions over one scripted state each, bound through the proxies' name look-ups.
#pragma once

#include "DbgProxy.h"
#include "WatchProxy.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct Driver {
    std::vector<std::string> calls;
    bool establishOk = true, targetOk = true, downloadOk = true, resetOk = true, eraseOk = true;
    std::string targetName = "PIC18F452";
    std::vector<std::string> options = {"ICD F/W;SR;;ZUL 2.05;Firmware", "Processor;SR;;PIC18F452;Part"};
    uint32_t verifyCount = 0;
    std::string verification;  // the report of a download with verification errors
    uint8_t ram4092 = 0x1F;
    double clock = 20.0;
    double vdd = 5.0;
    std::string error = "driver says no";
    // Not empty: the unit is gone. Every entry that talks to it fails with this text, the establishment
    // with the driver's text for a silent unit, and the option rows are refused; an establishment
    // after the unit is back finds it without breakpoints.
    std::string gone;
    std::vector<std::pair<int, int>> eraseCalls;
    std::set<int32_t> armed, refused;
    int32_t haltPc = 0x100;  // where a run without a reachable breakpoint stops
    std::function<void(int32_t& pc)> step = [](int32_t& pc) { pc += 2; };
    std::function<void()> duringGo;  // runs inside DBG_GO1, as the host's events would
    std::vector<int> progressAnswers;
    int stopCount = 0;

    void Reset() { *this = Driver(); }
};

struct Watch {
    struct Line {
        uint32_t address;
        uint16_t file, line, listLine;
    };
    struct Function {
        uint32_t from, to, runOver;
        std::string name;
    };
    std::vector<std::string> files = {"/src/main.c"};
    std::vector<Line> lines;
    std::vector<Function> functions;
    uint16_t loadCoff = 1, loadCod = 1;
    std::vector<std::string> calls;
    std::string evaluated = "42";

    void Reset() { *this = Watch(); }
};

Driver& D();
Watch& W();
zul::TDbgProxy::Resolver DriverResolver(std::set<std::string> missing = {});
zul::TWatchProxy::Resolver WatchResolver(std::set<std::string> missing = {});

}  // namespace fake
