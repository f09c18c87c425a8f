// Test helper: an install folder holding copies of the fake driver library under the names icd
// looks for, and the way to the fake's knobs.
#pragma once

#include "DriverBinding.h"
#include "FakeDriverControl.h"
#include "FakePresenter.h"
#include "TempFolder.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace zul::testing {

// The fake library's file: ZUL_FAKE_DRIVER, or the variant without DBG_MODIFY_EEPROM.
inline void InstallFakeDriver(const std::string& target, bool complete = true) {
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(complete ? ZUL_FAKE_DRIVER : ZUL_FAKE_DRIVER_NOEEPROM, target,
                               std::filesystem::copy_options::overwrite_existing);
}

inline FakeDriverControl* ControlOf(const DriverBinding& binding, int index) {
    void* handle = binding.Handle(index);
    if (!handle) return nullptr;
    auto fn = reinterpret_cast<FakeDriverControl* (*)()>(dlsym(handle, "FAKE_DRIVER_CONTROL"));
    return fn ? fn() : nullptr;
}

class ScriptedWarningDialog : public IWarningDialog {
public:
    bool Ask(const std::string& text, const std::string& caption, bool& showWarnings) override {
        asked.push_back(caption + ": " + text);
        showWarnings = keepShowing;
        return answerContinue;
    }
    std::vector<std::string> asked;
    bool answerContinue = true;
    bool keepShowing = true;
};

// A folder in `folder` (made here) whose path followed by `leaf` is `length` characters long: the
// way to a file name at the driver's 255-character limit and just past it.
inline std::string FolderForLength(const TempFolder& folder, size_t length, const std::string& leaf) {
    std::string path = folder.path();
    if (length < path.size() + leaf.size() + 2) throw std::invalid_argument("the temporary folder is too long");
    size_t left = length - path.size() - leaf.size();  // folder names and their slashes
    for (char letter = 'd'; left > 0; ++letter) {
        const size_t name = left <= 201 ? left - 1 : std::min<size_t>(200, left - 3);
        path += std::string(name, letter) + "/";
        left -= name + 1;
    }
    std::filesystem::create_directories(path);
    return path;
}

// An install folder with the serial build in debuggers/ZULICD/ and the USB build in dll/.
struct FakeInstall {
    explicit FakeInstall(bool serial = true, bool usb = true) {
        if (serial) InstallFakeDriver(folder / "debuggers/ZULICD/zulicd.so");
        if (usb) InstallFakeDriver(folder / "dll/zultvku.so");
    }
    TempFolder folder;
    FakePresenter presenter;
    ScriptedWarningDialog warnings;
};

}  // namespace zul::testing
