// Pin and port built-ins under standard_io and fast_io: LAT and TRIS afterwards, INPUT of driven pins.
// expect v_latb 0x0D
// expect v_trisb 0xF0
// expect v_latc 0xA5
// expect v_trisc 0x00
// expect v_latd 0x81
// expect v_trisd 0x3C
// expect hi 1
// expect lo 0
// expect v_trise 0x05
// expect v_intcon2 0x75
// expect porta_in 1
// levels 0 9 10
#device PIC18F452
#define PIN_B0 31752
#define PIN_B1 31753
#define PIN_B2 31754
#define PIN_B3 31755
#define PIN_B4 31756
#define PIN_D0 31768
#define PIN_D1 31769
#define PIN_D7 31775
#use fast_io(D)

#byte LATB = 0xF8A
#byte TRISB = 0xF93
#byte LATC = 0xF8B
#byte TRISC = 0xF94
#byte LATD = 0xF8C
#byte TRISD = 0xF95
#byte TRISE = 0xF96
#byte INTCON2 = 0xFF1

int v_latb, v_trisb, v_latc, v_trisc, v_latd, v_trisd, hi, lo, v_trise, v_intcon2, porta_in;
int a, b;

void main()
{
   output_high(PIN_B0);
   output_low(PIN_B1);
   output_high(PIN_B2);
   output_toggle(PIN_B3);
   output_float(PIN_B2);
   a = 3; b = 4;
   output_bit(PIN_B2, a < b);
   output_bit(PIN_B1, 0);
   output_float(PIN_B4);
   output_c(0xA5);
   set_tris_d(0x3C);
   output_high(PIN_D0);
   output_high(PIN_D7);
   hi = 0;
   if (input(PIN_D0))
      hi = 1;
   lo = 1;
   if (!input(PIN_D1))
      lo = 0;
   set_tris_e(0x05);
   port_b_pullups(1);
   porta_in = 1;
   v_latb = LATB; v_trisb = TRISB; v_latc = LATC; v_trisc = TRISC; v_latd = LATD; v_trisd = TRISD;
   v_trise = TRISE; v_intcon2 = INTCON2;
   while (1) ;
}
