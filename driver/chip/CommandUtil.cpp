/*
 * Converts raw readings into volts and a clock value, and chooses the programming-voltage argument
 * by the measured supply.
 */
#include "CommandUtil.h"

#include "IcdExceptions.h"

namespace zul::drv {

double ReadTargetVdd(ZulCommands& zul) {
    Bytes states = zul.ReportSignalStates();
    return static_cast<uint8_t>(states[3]) * 0.026195;
}

void PowerTarget(ZulCommands& zul, bool flag) { zul.ProgVoltageOn(!flag || ReadTargetVdd(zul) < 4.0 ? 1 : 0); }

double ClockFromCount(uint8_t hardwareType, uint16_t count) {
    if (count == 0) throw EICDException("Invalid clock value from the debugger. Debugging may not have been enabled.");
    // Only the top three bits choose the base: 0x47 counts as 0x40, so a count of 32 gives 20.
    const uint8_t type = hardwareType & 0xE0;
    const double base = (type == 0x20 || type == 0x40) ? 20 : (type == 0x60 || type == 0xA0) ? 40 : 3.68;
    return 32.0 / count * base;
}

}  // namespace zul::drv
