/*
 * Sets and reads a terminal's rate as a plain number through termios2.
 */
#include "LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zul::drv {

bool SetLineSpeed(int fd, int baud) {
    struct termios2 t;
    if (baud <= 0 || ioctl(fd, TCGETS2, &t) != 0) return false;
    // Both speed fields, the input one shifted by IBSHIFT, get BOTHER, so the kernel takes the
    // rates from c_ispeed and c_ospeed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

int GetLineSpeed(int fd) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return static_cast<int>(t.c_ospeed);
}

}  // namespace zul::drv
