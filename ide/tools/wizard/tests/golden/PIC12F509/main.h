#include <12F509.h>
#use delay(clock=20000000)
#fuses NOWDT,

