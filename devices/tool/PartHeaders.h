// The part headers that programs include (18F452.h, 16F877A.h ...).
//
// In: a device database. Out: one header per 12-bit, 14-bit and PIC18 part, named after the part without
// its "PIC" prefix, holding the #device line and a PIN_<port><bit> constant for every pin the part has
// (bit address = port address * 8 + bit, with the port addresses the compilers use). A PIC18 header
// also names the constants of the interrupt built-ins: INT_<source> for each interrupt source of the
// part, GLOBAL, and the edges L_TO_H and H_TO_L; and those of the peripheral built-ins the part has,
// with its registers' bits: A/D ports and clocks (by the A/D kind), comparator modes, the voltage
// reference, SPI, the parallel slave port and the oscillator.
#pragma once

#include "DeviceFileImage.h"

#include <filesystem>
#include <string>

namespace zul::devices {

// The file name and the text of one part's header.
std::string partHeaderName(const DEVICE_RECORD& part);
std::string partHeaderText(const DEVICE_RECORD& part);

// Writes the headers of every part of the database into folder; returns how many.
int writePartHeaders(const DeviceFileImage& image, const std::filesystem::path& folder);

}  // namespace zul::devices
