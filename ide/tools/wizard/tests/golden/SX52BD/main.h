#include <SX52BD.h>
#use delay(clock=50000000)
#fuses XT,WDT
#use rs232(baud=19200,parity=E,xmit=PIN_C6,rcv=PIN_C7)
#use i2c(master,sda=PIN_C4,scl=PIN_C3)

