// Starting programs for the IDE's tools with QProcess: the program and its arguments are handed to
// the system as they are, never through a shell.
//
// In: a program path and its argument words. Out: the program started and left to run (detached),
// or started and waited for.
#pragma once

#include "ExternalTools.h"

namespace zul {

class QtProgramLauncher : public ProgramLauncher {
public:
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override;
    void runAndWait(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace zul
