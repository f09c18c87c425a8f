#include <18F452.h>
#device adc = 8
#use delay(clock = 20000000)
#fuses NOWDT, WDT128, RC_IO, NOOSCSEN, NOPUT, BROWNOUT, BORV20, CCP2MX, STVREN, LVP, NODEBUG, NOPROTECT, NOCPB, NOCPD, \
    NOWRT, NOWRTC, NOWRTB, NOWRTD, NOEBTR, NOEBTRB
#use rs232(baud = 9600, parity = N, xmit = PIN_C6, rcv = PIN_C7, bits = 8)
