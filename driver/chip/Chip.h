// The chip model: the driver's picture of one programming target, in two levels. TVirtualChip
// (VirtualChip.h) holds the part's records, the memory images and the loops every target shares;
// beneath it, TFPIC (Pic.h), a PIC part of either core, whose differences are its row of family facts
// (ChipFamily.h), and the debugger unit's own firmware as a target (FirmwareTargets.h). The factory
// (ChipFactory.h) hands out the chip of the part in the socket.
#pragma once

#include "ChipFamily.h"
#include "FirmwareTargets.h"
#include "Pic.h"
#include "VirtualChip.h"
