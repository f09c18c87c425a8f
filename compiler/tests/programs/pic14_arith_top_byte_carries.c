// The top byte of 16- and 32-bit sums and differences into a variable of their own, with the carry
// or borrow from the byte below coming in at 0xFF and 0x00 (a wrap of the top byte), constants on
// either side and one operand read through a pointer.
// expect sum16+0:2 256
// expect sum16+2:2 0
// expect sum16+4:2 32768
// expect sum16+6:2 4368
// expect dif16+0:2 65282
// expect dif16+2:2 2
// expect dif16+4:2 32258
// expect dif16+6:2 60584
// expect ksum16+0:2 0
// expect ksum16+2:2 65280
// expect ksum16+4:2 32768
// expect ksum16+6:2 4405
// expect kdif16+0:2 510
// expect kdif16+2:2 254
// expect kdif16+4:2 33278
// expect kdif16+6:2 4915
// expect rdif16+0:2 4353
// expect rdif16+2:2 4609
// expect rdif16+4:2 37121
// expect rdif16+6:2 65484
// expect psum16+0:2 256
// expect psum16+2:2 0
// expect psum16+4:2 32768
// expect psum16+6:2 4368
// expect sum32+0:4 0
// expect sum32+4:4 0
// expect sum32+8:4 0
// expect dif32+0:4 2
// expect dif32+4:4 4261412866
// expect dif32+8:4 3684127504
// levels 0 1 9 16
#device PIC16F877A
unsigned int16 ua[4] = {0x00FF, 0xFFFF, 0x80FF, 0x1234};
unsigned int16 ub[4] = {0x0001, 0x0001, 0xFF01, 0xFEDC};
unsigned int32 la[3] = {0xFFFFFFFF, 0x00FFFFFF, 0x12345678};
unsigned int32 lb[3] = {0x00000001, 0xFF000001, 0xEDCBA988};
unsigned int16 sum16[4], dif16[4], ksum16[4], kdif16[4], rdif16[4], psum16[4];
unsigned int32 sum32[3], dif32[3];

void main()
{
   unsigned int8 i;
   unsigned int16 *p;
   for (i = 0; i < 4; i++) {
      sum16[i] = ua[i] + ub[i];
      dif16[i] = ub[i] - ua[i];
      ksum16[i] = ua[i] + 0xFF01;
      kdif16[i] = ua[i] - 0xFF01;
      rdif16[i] = 0x1200 - ua[i];
      p = &ub[i];
      psum16[i] = ua[i] + *p;
   }
   for (i = 0; i < 3; i++) {
      sum32[i] = la[i] + lb[i];
      dif32[i] = lb[i] - la[i];
   }
   while (1) ;
}
