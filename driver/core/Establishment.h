// Opening a session with the unit, the firmware probe, link recovery and target detection.
//
// In: the link, the chip factory, the entries' state (the rate, the connection settings, the forced
// part; the firmware and processor texts it sets), and the build's transport factory. Out: the link
// open at the session's rate, the link's firmware type, the detected chip; failures as texts
// (EstablishCommunication, DetectTargetChip) or as EICDException (RecoverIcdLink).
#pragma once

#include "ByteTransport.h"
#include "ChipFactory.h"
#include "Link.h"
#include "SessionState.h"

#include <functional>
#include <memory>
#include <string>

namespace zul::drv {

class Establishment {
public:
    using TransportFactory = std::function<std::unique_ptr<ByteTransport>()>;

    Establishment(Link& link, TGetPic& chips, SessionState& state, const TransportFactory& transportFactory)
        : link_(link), chips_(chips), state_(state), transportFactory_(transportFactory) {}

    // DBG_ESTABLISH_COMMUNICATION of the USB build after its busy guard; text: ErrMsg (also on success).
    bool EstablishCommunication(const std::string& settings, std::string& text);
    // 0 no answer, 1 the ZUL firmware runs, 2 it must be reloaded, 3 an answer that is no packet.
    uint8_t ProbeIcdFirmware();
    // Type 1: the version, the session's rate, the target; false with text and the transport released.
    bool EstablishZulSession(std::string& text);
    // Brings a reset or lost unit back to the session's rate; raises when it cannot.
    void RecoverIcdLink();
    // The chip model of the part in the socket (or the forced part); none with a reason in text.
    std::shared_ptr<TVirtualChip> DetectTargetChip(bool keepVoltage, std::string& text);
    // Lists the transport's devices and opens the first (index 0 when none); remembers the port text.
    bool OpenFirstDevice();

private:
    Link& link_;
    TGetPic& chips_;
    SessionState& state_;
    const TransportFactory& transportFactory_;
};

}  // namespace zul::drv
