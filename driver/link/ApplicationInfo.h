// What the driver knows of the program that loaded it: the path of its executable and its idle
// procedure.
//
// In: the process (/proc/self/exe) and the symbol "zul_host_idle" of the loading program. Out: ExeName
// and Idle(), which every wait of the driver calls on each pass so the host's windows stay alive.
//
// A host that wants its events processed during the driver's waits exports
//     extern "C" void zul_host_idle(void);
// (Qt hosts call processEvents there, on their GUI thread). A program without it gets a no-op. The
// lookup is made once, when the object is built.
#pragma once

#include <functional>
#include <string>

namespace zul::drv {

class TApplicationInfo {
public:
    TApplicationInfo();

    const std::string& ExeName() const { return exeName_; }
    // Another program path (tests put the host program in a folder of their own).
    void SetExeName(std::string path) { exeName_ = std::move(path); }
    // The folder of ExeName, ending with "/".
    std::string ExeFolder() const;

    void Idle() {
        if (idle_) idle_();
    }
    bool hasHostIdle() const { return static_cast<bool>(idle_); }

private:
    std::string exeName_;
    std::function<void()> idle_;
};

}  // namespace zul::drv
