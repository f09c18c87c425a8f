// Any baud rate on a terminal device (termios2 with BOTHER), also the ones termios has no constant
// for (250000). Kept apart because <asm/termbits.h> and <termios.h> cannot share a file.
#pragma once

namespace zul::drv {

// Sets input and output speed of fd to baud; false when the device refuses.
bool SetLineSpeed(int fd, int baud);
// The output speed of fd in baud; 0 when it cannot be read. A pty master reports the slave's speed.
int GetLineSpeed(int fd);

}  // namespace zul::drv
