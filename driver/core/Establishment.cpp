// Opening a session with the unit, the firmware probe, link recovery and target detection.
#include "IcdExceptions.h"
#include "Session.h"

#include <cstdio>

namespace zul::drv {

namespace {
std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%.4X", v & 0xFFFFu);
    return t;
}
}  // namespace

bool Session::OpenFirstDevice() {
    std::vector<TransportDevice> devices = Transport->ListDevices();
    if (devices.empty()) {
        PortText = "No USB Devices found";
        return Transport->OpenByIndex(0);
    }
    std::string d = devices.front().description;
    d = d.size() > 4 ? d.substr(4) : std::string();
    const size_t first = d.find_first_not_of(' ');
    const size_t last = d.find_last_not_of(' ');
    PortText = first == std::string::npos ? std::string() : d.substr(first, last - first + 1);
    return Transport->OpenByIndex(devices.front().index);
}

bool Session::EstablishCommunication(const std::string& settings, std::string& text) {
    if (!Transport) {
        try {
            if (!transportFactory) throw EICDException("No transport back end is available");
            Transport = transportFactory();
        } catch (const std::exception& e) {
            text = e.what();
            return false;
        }
        Transport->settingsText = settings;
        Transport->reconnectCallback = [this](bool) {
            try {
                RecoverIcdLink();
            } catch (const EICDException&) {
                // the operation that made the check fails through its own time-out
            }
        };
        link.SetTransport(Transport.get());
    }
    Transport->Close();
    PcBaudRate = 250000;
    Transport->SetBaudRate(250000);
    ConnectionSettings = {0, 250000, 0};
    if (!OpenFirstDevice()) {
        text = "Could not open the USB port. " + Transport->LastErrorText();
        return false;
    }
    FirmwareType = ProbeIcdFirmware();
    switch (FirmwareType) {
    case 1:
        return EstablishZulSession(text);
    case 2:
        text = "The ZUL firmware needs to be reloaded";
        return true;
    case 0:
        text = "No response from icd";
        return false;
    default:
        text = "The current ICD firmware is not supported";
        return false;
    }
}

uint8_t Session::ProbeIcdFirmware() {
    try {
        link.ResetIcdLink();
        link.WaitMs(500);
        link.ReadStartupPacket();
        return 1;
    } catch (const EICDZULNoRsp&) {
        return 0;
    } catch (const EICDZULBadRsp&) {
        return 3;
    } catch (const EICDZULFirmwareNeedsReloading&) {
        return 2;
    }
}

bool Session::EstablishZulSession(std::string& text) {
    try {
        Transport->PurgeInput();
        FirmwareText = ("ZUL " + zul.GetFirmwareVersion(500)).substr(0, 255);
        zul.ChangeBaudRate(ConnectionSettings.Baud, 1000);
        std::shared_ptr<TVirtualChip> chip = DetectTargetChip(false, text);
        ProcessorText = chip ? chip->PartName() : std::string();
        return true;
    } catch (const EICDException& e) {
        link.SetTransport(nullptr);
        Transport->Close();
        Transport.reset();
        text = e.Message();
        return false;
    }
}

void Session::RecoverIcdLink() {
    if (!Transport) throw EICDException("No communication has been established");
    // Every recovery brings the link back to the session's rate, also after an earlier one failed half-way.
    const int32_t baud = PcBaudRate;
    auto ping = [this] {
        ZULPacket packet;
        BuildPacket(packet, 0x10, {});
        link.SendPacketWait(packet, 200);
        ZULPacket reply;
        link.ReceiveExpected(0x90, 200, reply);
    };
    try {
        try {
            ping();
            return;
        } catch (const EICDZULDifferentCommand&) {
            // a stray reply of an earlier command: clear it and ask once more
            Transport->PurgeInput();
        }
        ping();
        return;
    } catch (const EICDZULDifferentCommand&) {
        throw;
    } catch (const EICDException&) {
        // the unit was reset or lost its rate: restart it and bring it back to the session's rate
    }
    link.ResetIcdLink();
    try {
        link.ReadStartupPacket();
    } catch (const EICDZULFirmwareNeedsReloading&) {
        FirmwareText = "Unknown";
        return;
    }
    zul.ChangeBaudRate(baud, 1000);
}

double Session::ReadTargetVdd() {
    Bytes states = zul.ReportSignalStates();
    return static_cast<uint8_t>(states[3]) * 0.026195;
}

void Session::PowerTarget(bool flag) { zul.ProgVoltageOn(!flag || ReadTargetVdd() < 4.0 ? 1 : 0); }

std::shared_ptr<TVirtualChip> Session::DetectTargetChip(bool keepVoltage, std::string& text) {
    unsigned pic16 = 0, pic18 = 0;
    try {
        RecoverIcdLink();
        if (!ForcedPartName.empty()) {
            std::shared_ptr<TVirtualChip> chip = chips.GetChipByName(ForcedPartName);
            if (chip && keepVoltage) chip->BeginDataRead(0);
            return chip;
        }
        uint8_t families;
        try {
            families = zul.GetSupportedFamily();
        } catch (const EICDException&) {
            families = 3;
        }
        PowerTarget(true);
        link.WaitMs(kProgrammingVoltageSettleMs);
        std::shared_ptr<TVirtualChip> chip;
        if (families & 1) {
            memdata m;
            zul.SetTargetRomAccess(0);
            zul.ReadTargetRom(0x2006, 2, m);
            const unsigned id = static_cast<uint8_t>(m.Data[0]) + 256u * static_cast<uint8_t>(m.Data[1]);
            pic16 = pic18 = id;
            chip = chips.GetChip(static_cast<uint16_t>(id), familyBit(Family14Bit));
            if (!chip) chip = chips.GetChip(static_cast<uint16_t>(id), familyBit(FamilyMemory));
            if (chip) {
                if (!keepVoltage) zul.ProgVoltageOff();
                return chip;
            }
        }
        if (families & 2) {
            memdata m;
            zul.SetTargetRomAccess(7);
            zul.ReadTargetRom(0x3FFFFE, 2, m);
            if (!keepVoltage) zul.ProgVoltageOff();
            pic18 = static_cast<uint8_t>(m.Data[0]) + 256u * static_cast<uint8_t>(m.Data[1]);
            chip = chips.GetChip(static_cast<uint16_t>(pic18), familyBit(FamilyPic18));
        }
        if (!(families & 3)) pic16 = pic18 = 0;
        if (chip) {
            text.clear();
            return chip;
        }
    } catch (const EICDException& e) {
        text = e.Message();
        return nullptr;
    }
    const std::string ending = " if this is a valid id, then make sure the algorithm inside devforge is set correctly.";
    if (pic16 != 0 && pic16 != 0x3FFF)
        text = "Unknown PIC12/16 device, ID: " + hex4(pic16) + ending;
    else if (pic18 != 0 && pic18 != 0xFFFF)
        text = "Unknown PIC18 device, ID: " + hex4(pic18) + ending;
    else
        text = "Could not detect target chip";
    try {
        if (zul.GetSupportedFamily() != 3)
            text += "\r\nMake sure you update the ICD to firmware that supports the target\n\rchip's device family.";
    } catch (const EICDException&) {}
    return nullptr;
}

}  // namespace zul::drv
