#include <16F877A.h>
#device adc=8
#use delay(clock=20000000)
#fuses NOWDT,RC, NOPUT, BROWNOUT, LVP, NOCPD, NOWRT, NODEBUG, NOPROTECT
#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)

