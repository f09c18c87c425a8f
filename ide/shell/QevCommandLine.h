// The command line of qev.
//
// In: the arguments after the program name, each compared in upper case, in order. Out: the trace
// levels in order ("+DEBUGLOG" 3, "+DEBUG" 1, "-TOOLBAR" 2; the last one counts, 0 without any),
// the lines per printed page asked for with "PRINTLINES=" and two digits, the file to open (the
// last argument holding ".C" or ".PJT"), whether "--help" asked for the usage, and the messages for
// arguments that could not be taken. Other arguments are ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

struct QevCommandLine {
    std::vector<int> traceLevels;  // every trace switch in order; the last one counts
    int traceLevel() const { return traceLevels.empty() ? 0 : traceLevels.back(); }
    std::optional<int> printLines;  // the number after "PRINTLINES="; a page then holds one line less
    std::string file;
    bool help = false;                  // "--help": print kQevUsage and end
    std::vector<std::string> messages;  // for standard error
};

// What "qev --help" prints.
extern const char* const kQevUsage;

QevCommandLine ParseQevCommandLine(const std::vector<std::string>& arguments);

}  // namespace zul
