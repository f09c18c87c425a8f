/*
 * Holds the library's one session in a function-local static, built on first use; installing
 * another destroys the old one, so references to it end there.
 */
#include "LibrarySession.h"

#include "DriverBuild.h"

namespace zul::drv {

namespace {
std::unique_ptr<Session>& slot() {
    static std::unique_ptr<Session> session;
    return session;
}
}  // namespace

Session& CurrentSession() {
    if (!slot()) {
        slot() = std::make_unique<Session>(std::make_unique<SteadyClock>());
        slot()->build = MakeUsbBuild();
    }
    return *slot();
}

void InstallSession(std::unique_ptr<Session> session) { slot() = std::move(session); }

}  // namespace zul::drv
