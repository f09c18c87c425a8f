/*
 * Sends a greeting and byte 1, answers one received byte with its successor, then idles.
 */
#device PIC16F877A ICD=TRUE
#fuses HS,NOWDT,NOLVP,NOPROTECT
#use delay(clock=20000000)
#use rs232(DEBUGGER)

int8 got;

void main() {
   printf("hello");
   putchar(1);
   got = getch();
   putchar(got + 1);
   while (1) {
   }
}
