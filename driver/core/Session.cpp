#include "Session.h"

#include "InstallDirs.h"
#include "IcdExceptions.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zul::drv {

namespace {
std::unique_ptr<Session>& slot() {
    static std::unique_ptr<Session> session;
    return session;
}
}  // namespace

Session::Session(std::unique_ptr<Clock> clock, TransportFactory factory, DriverFlavour flavourIn)
    : log(*clock),
      link(*clock, app, log),
      zul(link, FirmwareType),
      flavour(std::move(flavourIn)),
      transportFactory(std::move(factory)),
      build(MakeUsbBuild()),
      clock_(std::move(clock)) {
    chips.session = this;
}

Session::~Session() {
    ParkedTransport.reset();
    if (Transport) {
        Transport->Close();
        Transport.reset();
        clock_->sleepMs(100);
    }
    link.SetTransport(nullptr);
    link.ClearRxHistory();
    std::string ignored;
    log.Finish(ignored);
}

Session& CurrentSession() {
    if (!slot()) slot() = std::make_unique<Session>(std::make_unique<SteadyClock>());
    return *slot();
}

void InstallSession(std::unique_ptr<Session> session) { slot() = std::move(session); }

bool Session::SetBusy(const std::string& name) {
    const bool free = BusyFlag == 0;
    if (free) BusyCommand = name;
    BusyFlag = 1;
    return free;
}

std::string Session::BusyText() const {
    return "Cannot perform command, the ICD is still executing the last command: " + BusyCommand;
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
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return folder + flavour.logFileName;
}

void WriteShortString(uint8_t* buffer, const std::string& text, int32_t maxLen) {
    if (!buffer) return;
    const size_t room = maxLen <= 0 ? 0 : static_cast<size_t>(std::min<int32_t>(maxLen, 255));
    const size_t n = std::min(text.size(), room);
    buffer[0] = static_cast<uint8_t>(n);
    std::memcpy(buffer + 1, text.data(), n);
}

std::string ReadShortString(const uint8_t* buffer) {
    if (!buffer) return {};
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

}  // namespace zul::drv
