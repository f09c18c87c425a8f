// The session of the loaded library: created on first use (the steady clock, the USB build) unless
// the build's library installed its own when it was loaded; tests install theirs.
#pragma once

#include "Session.h"

#include <memory>

namespace zul::drv {

Session& CurrentSession();
// Replaces the session (nullptr: none until the next CurrentSession).
void InstallSession(std::unique_ptr<Session> session);

}  // namespace zul::drv
