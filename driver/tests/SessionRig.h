// Test helper: the loaded library's session on a virtual clock, with the pipe to an emulated unit as
// its transport back end, a small devices.dat and chip models made from the matched records.
#pragma once

#include "ComPort.h"
#include "DriverBuild.h"
#include "EmulatedUnit.h"
#include "PipeTransport.h"
#include "LibrarySession.h"
#include "TempFolder.h"

#include <zul/debugger_api.h>

#include "DeviceFileImage.h"

#include <functional>
#include <memory>

namespace zul::drv::testing {

// The host's idle procedure, exported by the test program; runs onIdle when set.
extern std::function<void()> onIdle;

// Fields not set here keep what a new DEVICE_RECORD holds. The mask picks the id bits that count:
// 0x0E20 under 0x3FE0 leaves out the low five bits, where a PIC keeps its revision.
inline DEVICE_RECORD partRecord(const std::string& name, DEVICE_FAMILY family, uint16_t id, uint16_t mask) {
    DEVICE_RECORD r;
    r.setName(name);
    r.set(device_field::family, family);
    r.set(device_field::hw_device_id, id);
    r.set(device_field::hw_device_mask, mask);
    return r;
}

struct SessionRig {
    zul::testing::TempFolder folder;
    // Borrowed: the session owns the clock, so this pointer is good for as long as the rig's
    // session is installed.
    VirtualClock* clock = nullptr;
    std::unique_ptr<emu::EmulatedUnit> unit;
    // Null until the session first asks for a transport, then the newest one made; the rig does
    // not own it.
    emu::PipeTransport* pipe = nullptr;
    // Copied into a transport when the factory makes it, so it has to be set before the
    // establishment that is meant to fail.
    bool failOpen = false;

    explicit SessionRig(bool chipModels = true) {
        auto ownClock = std::make_unique<VirtualClock>();
        clock = ownClock.get();
        unit = std::make_unique<emu::EmulatedUnit>(*clock);
        unit->target = {"PIC16F877A", 0x0E20, false};
        // The factory keeps the address of this rig, so a rig must stay where it was constructed.
        auto session = std::make_unique<Session>(std::move(ownClock), [this] {
            auto p = std::make_unique<emu::PipeTransport>(*unit);
            p->failOpen = failOpen;
            pipe = p.get();
            return p;
        });
        DeviceFileImage image = DeviceFileImage::newDatabase("devices.dat");
        image.writeRecord(2, partRecord("PIC16F877A", Family14Bit, 0x0E20, 0x3FE0));
        image.writeRecord(3, partRecord("PIC18F452", FamilyPic18, 0x0420, 0xFFE0));
        image.writeRecord(4, partRecord("PIC16F84A", Family14Bit, 0x0560, 0x3FE0));
        image.save(folder / "devices.dat");
        session->comPorts = SerialComPorts();
        session->build = MakeUsbBuild();
        if (chipModels)
            session->chips.makeChip = [](const DEVICE_RECORD& r) { return std::make_shared<TVirtualChip>(r); };
        // Installed before setDirectory, because the DBG_ entries work on the installed session.
        InstallSession(std::move(session));
        setDirectory(folder / "devices.dat");
        onIdle = nullptr;
    }
    ~SessionRig() {
        onIdle = nullptr;
        // Takes the session away while the unit that its pipe refers to still exists; the members
        // are destroyed after this body.
        InstallSession(nullptr);
    }
    Session& session() { return CurrentSession(); }

    static void setDirectory(const std::string& path) {
        TDbgShortString s;
        WriteShortString(s, path, 255);
        DBG_SET_DIRECTORY(s);
    }
    // DBG_ESTABLISH_COMMUNICATION with empty settings; text: ErrMsg.
    bool establish(std::string& text) {
        TDbgShortString settings{}, err{};
        bool ok = DBG_ESTABLISH_COMMUNICATION(settings, err, 255) != 0;
        text = ReadShortString(err);
        return ok;
    }
    std::vector<std::string> options(bool& ok) {
        auto list = std::make_unique<TDbgOptionList>();
        // Stays at -1 if the entry fails without setting it, and the loop below then adds no
        // lines.
        int32_t count = -1;
        ok = DBG_GET_OPTIONS(list.get(), &count) != 0;
        std::vector<std::string> lines;
        for (int32_t i = 0; i < count; ++i) lines.push_back(ReadShortString(list->slots[i]));
        return lines;
    }
};

}  // namespace zul::drv::testing
