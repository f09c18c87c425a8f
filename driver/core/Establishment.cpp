/*
 * Opens the link to the unit, finds out what firmware answers, and identifies the target chip.
 * EstablishCommunication makes the transport when there is none, opens it and probes the unit; for
 * working ZUL firmware EstablishZulSession then reads the version, sets the rate and calls
 * DetectTargetChip. RecoverIcdLink is the shared way back to a working link and relies on the rate
 * kept in the state. The link and the state are common to all these steps, and the probe expects a
 * transport that is already open.
 */
#include "Establishment.h"

#include "CommandUtil.h"
#include "IcdExceptions.h"
#include "ZulCommandTable.h"

#include <cstdio>

namespace zul::drv {

namespace {
std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%.4X", v & 0xFFFFu);
    return t;
}
}  // namespace

bool Establishment::OpenFirstDevice() {
    ByteTransport* transport = link_.Transport();
    std::vector<TransportDevice> devices = transport->ListDevices();
    if (devices.empty()) {
        state_.PortText = "No USB Devices found";
        // The open is still tried with nothing listed, so the caller gets the transport's own
        // result and error text.
        return transport->OpenByIndex(0);
    }
    std::string d = devices.front().description;
    // The first four characters of the description are cut off and the spaces at both ends
    // trimmed: "ABCD  Unit 1 " becomes "Unit 1". A description of four characters or fewer leaves
    // the text empty.
    d = d.size() > 4 ? d.substr(4) : std::string();
    const size_t first = d.find_first_not_of(' ');
    const size_t last = d.find_last_not_of(' ');
    state_.PortText = first == std::string::npos ? std::string() : d.substr(first, last - first + 1);
    return transport->OpenByIndex(devices.front().index);
}

bool Establishment::EstablishCommunication(const std::string& settings, std::string& text) {
    if (!link_.Transport()) {
        std::unique_ptr<ByteTransport> made;
        try {
            if (!transportFactory_) throw EICDException("No transport back end is available");
            made = transportFactory_();
        } catch (const std::exception& e) {
            text = e.what();
            return false;
        }
        made->settingsText = settings;
        // The callback captures this object, so it must outlive the transport. Exceptions of type
        // EICDException are stopped here and do not reach the transport.
        made->reconnectCallback = [this](bool) {
            try {
                RecoverIcdLink();
            } catch (const EICDException&) {
                // the operation that made the check fails through its own time-out
            }
        };
        link_.UseTransport(std::move(made));
    }
    ByteTransport* transport = link_.Transport();
    transport->Close();
    state_.PcBaudRate = 250000;
    transport->SetBaudRate(250000);
    state_.ConnectionSettings = {0, 250000, 0};
    if (!OpenFirstDevice()) {
        text = "Could not open the USB port. " + transport->LastErrorText();
        return false;
    }
    link_.FirmwareType = ProbeIcdFirmware();
    switch (link_.FirmwareType) {
    case 1:
        return EstablishZulSession(text);
    case 2:
        // Success with a text: the link stays open so that a reload can follow.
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

uint8_t Establishment::ProbeIcdFirmware() {
    try {
        // Reset, wait, then read the startup packet; the kind of exception tells the outcome.
        // Other exception types pass through to the caller.
        link_.layer.ResetIcdLink();
        link_.layer.WaitMs(500);
        link_.layer.ReadStartupPacket();
        return 1;
    } catch (const EICDZULNoRsp&) {
        return 0;
    } catch (const EICDZULBadRsp&) {
        return 3;
    } catch (const EICDZULFirmwareNeedsReloading&) {
        return 2;
    }
}

bool Establishment::EstablishZulSession(std::string& text) {
    try {
        link_.Transport()->PurgeInput();
        state_.FirmwareText = ("ZUL " + link_.zul.GetFirmwareVersion(500)).substr(0, 255);
        // The rate is changed before the chip is looked for, as DetectTargetChip may need many
        // exchanges over the link.
        link_.zul.ChangeBaudRate(state_.ConnectionSettings.Baud, 1000);
        // A missing chip does not fail the session: the text says why, ProcessorText becomes empty
        // and the result is still true.
        std::shared_ptr<TVirtualChip> chip = DetectTargetChip(false, text);
        state_.ProcessorText = chip ? chip->PartName() : std::string();
        return true;
    } catch (const EICDException& e) {
        // The transport is taken from the link, closed and destroyed, so the next attempt starts
        // with a new one.
        std::unique_ptr<ByteTransport> released = link_.TakeTransport();
        released->Close();
        text = e.Message();
        return false;
    }
}

void Establishment::RecoverIcdLink() {
    if (!link_.Transport()) throw EICDException("No communication has been established");
    // Every recovery brings the link back to the session's rate, also after an earlier one failed half-way.
    const int32_t baud = state_.PcBaudRate;
    // Asking for the firmware version serves as the test; only the arrival of the matching reply
    // counts, its content is not used.
    auto ping = [this] {
        ZULPacket packet;
        BuildPacket(packet, protocol::kGetFirmwareVersion, {});
        link_.layer.SendPacketWait(packet, 200);
        ZULPacket reply;
        link_.layer.ReceiveExpected(protocol::CommandOf(protocol::kGetFirmwareVersion).reply, 200, reply);
    };
    try {
        try {
            ping();
            return;
        } catch (const EICDZULDifferentCommand&) {
            // a stray reply of an earlier command: clear it and ask once more
            link_.Transport()->PurgeInput();
        }
        ping();
        return;
    } catch (const EICDZULDifferentCommand&) {
        // A second wrong reply, after the input was emptied, goes to the caller instead of causing
        // a reset.
        throw;
    } catch (const EICDException&) {
        // the unit was reset or lost its rate: restart it and bring it back to the session's rate
    }
    link_.layer.ResetIcdLink();
    try {
        link_.layer.ReadStartupPacket();
    } catch (const EICDZULFirmwareNeedsReloading&) {
        // Returns normally and without a rate change, so callers learn of this state from
        // FirmwareText alone.
        state_.FirmwareText = "Unknown";
        return;
    }
    link_.zul.ChangeBaudRate(baud, 1000);
}

std::shared_ptr<TVirtualChip> Establishment::DetectTargetChip(bool keepVoltage, std::string& text) {
    ZulCommands& zul = link_.zul;
    unsigned pic16 = 0, pic18 = 0;
    try {
        RecoverIcdLink();
        // A forced part name skips reading the ID. If the name is not known, the result is null.
        if (!state_.ForcedPartName.empty()) {
            std::shared_ptr<TVirtualChip> chip = chips_.GetChipByName(state_.ForcedPartName);
            if (chip && keepVoltage) chip->BeginDataRead(0);
            return chip;
        }
        uint8_t families;
        try {
            families = zul.GetSupportedFamily();
        } catch (const EICDException&) {
            // If the unit cannot say what it supports, both families are tried.
            families = 3;
        }
        PowerTarget(zul, true);
        link_.layer.WaitMs(kProgrammingVoltageSettleMs);
        std::shared_ptr<TVirtualChip> chip;
        if (families & 1) {
            memdata m;
            zul.SetTargetRomAccess(0);
            zul.ReadTargetRom(0x2006, 2, m);
            // The low byte comes first: 24 10 gives 0x1024. The casts keep bytes above 0x7F from
            // being sign-extended.
            const unsigned id = static_cast<uint8_t>(m.Data[0]) + 256u * static_cast<uint8_t>(m.Data[1]);
            // Also stored as the PIC18 ID for the message below; the PIC18 read replaces it if it
            // takes place.
            pic16 = pic18 = id;
            chip = chips_.GetChip(static_cast<uint16_t>(id), familyBit(Family14Bit));
            // The same ID is looked up in a second family before the PIC18 address is tried.
            if (!chip) chip = chips_.GetChip(static_cast<uint16_t>(id), familyBit(FamilyMemory));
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
            chip = chips_.GetChip(static_cast<uint16_t>(pic18), familyBit(FamilyPic18));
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
    // Zero and all ones, 0x3FFF for 14 bits and 0xFFFF for 16, count as no answer from a chip
    // rather than as an unknown ID.
    if (pic16 != 0 && pic16 != 0x3FFF)
        text = "Unknown PIC12/16 device, ID: " + hex4(pic16) + ending;
    else if (pic18 != 0 && pic18 != 0xFFFF)
        text = "Unknown PIC18 device, ID: " + hex4(pic18) + ending;
    else
        text = "Could not detect target chip";
    try {
        // This only adds a hint, so a failure of the query is ignored and the text already built
        // stands.
        if (zul.GetSupportedFamily() != 3)
            text += "\r\nMake sure you update the ICD to firmware that supports the target\n\rchip's device family.";
    } catch (const EICDException&) {}
    return nullptr;
}

}  // namespace zul::drv
