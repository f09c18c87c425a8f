// The fuzz entry of the driver's receive path: whatever bytes a unit may send, the link layer, the
// command set and the log decoder must end in a packet or an EICDException, never read out of bounds
// or hang.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zul::drv {

// Plays data as the unit's side of the line against the receive operations. Always returns 0.
int ReceiveFuzzOne(const uint8_t* data, size_t size);

}  // namespace zul::drv
