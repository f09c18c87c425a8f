#include <12F509.h>
#use delay(clock=20000000)
#fuses NOWDT,
#use rs232(baud=9600,parity=N,xmit=PIN_B0,rcv=PIN_B0,bits=8)

