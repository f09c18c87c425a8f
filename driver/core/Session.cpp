/*
 * Builds and tears down one driver session, guards its entries with a busy flag and picks the path
 * of its log. The destructor order matters: the transport is closed and released first, and the
 * log is finished last.
 */
#include "Session.h"

#include "IcdExceptions.h"
#include "InstallDirs.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zul::drv {

Session::Session(std::unique_ptr<Clock> clock, TransportFactory factory, DriverFlavour flavourIn)
    : clock_(std::move(clock)),
      log(*clock_),
      link(*clock_, app, log),
      flavour(std::move(flavourIn)),
      transportFactory(std::move(factory)) {
    chips.context = &chipContext;
}

Session::~Session() {
    ParkedTransport.reset();
    if (std::unique_ptr<ByteTransport> transport = link.TakeTransport()) {
        transport->Close();
        transport.reset();
        clock_->sleepMs(100);
    }
    link.layer.ClearRxHistory();
    std::string ignored;
    log.Finish(ignored);
}

// The flag ends up set either way, but BusyCommand changes only when it was free, so BusyText
// still names the entry that got in first.
bool Session::SetBusy(const std::string& name) {
    const bool free = state.BusyFlag == 0;
    if (free) state.BusyCommand = name;
    state.BusyFlag = 1;
    return free;
}

std::string Session::BusyText() const {
    return "Cannot perform command, the ICD is still executing the last command: " + state.BusyCommand;
}

std::string Session::LogPath() const {
    std::string folder = XdgUserFolder(
        [](const std::string& name) -> std::optional<std::string> {
            const char* v = std::getenv(name.c_str());
            return v ? std::optional<std::string>(v) : std::nullopt;
        },
        "XDG_CONFIG_HOME", ".config");
    if (folder.empty()) folder = app.ExeFolder();
    std::error_code ec;
    // With ec a failed creation throws nothing, and the path is returned all the same.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return folder + flavour.logFileName;
}

}  // namespace zul::drv
