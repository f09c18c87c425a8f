// The command-line compiler zulc.
//
// In: the command line, "zulc.ini" in the install folder and "@" option files. Out: one of the modes
// +V or --version (compiler versions), -? or --help (the options and the supported parts), +X (open a
// file), +Q (supported parts), +SETUP (first-run set-up), or a
// compile through the compile driver, whose status goes to the output stream and whose first error
// also goes to the error stream as "file:line:col: error: text".
//
// Exit status: 0 success and the information modes, 1 the source has errors, 2 usage or option
// error, 3 environment error (library, devices.dat or source missing, I/O failure).
#pragma once

#include "InstallDirs.h"
#include "Messages.h"
#include "PartList.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zul {

enum ZulcExit { kExitSuccess = 0, kExitSourceErrors = 1, kExitUsage = 2, kExitEnvironment = 3 };

struct ZulcEnvironment {
    InstallDirs& dirs;
    std::ostream& out;
    std::ostream& err;
    MessagePresenter& presenter;
    PartEnumerator parts;
    // Starts a program that shows a file, without waiting; returns an error text on failure.
    std::function<std::optional<std::string>(const std::string& file)> openInViewer;
    // Standard input is a terminal: a missing source file is asked for. Otherwise zulc says what to
    // type and ends with the usage status.
    bool canAsk = true;
};

int RunZulc(const std::vector<std::string>& arguments, ZulcEnvironment& environment);

}  // namespace zul
