#include "@FOLDER@/main.h"
#use fast_io(A)
#use fast_io(B)
#use fast_io(C)
#use fast_io(D)
#use fast_io(E)

#int_rb0
rb0_isr() {

}


#int_rb3
rb3_isr() {

}


#int_t2_comp
t2_comp_isr() {

}



void main() {

   set_mode_A(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);
   set_mode_B(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);
   set_mode_C(mTTLIN,mOUTPUT,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);
   set_mode_D(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);
   setup_counters(RTCC_INTERNAL,WDT_36MS);
   setup_timer_1(tPWM,DIV_BY_1,25000,25000);
   setup_timer_2(tCC|CAPT_L2H|COMP_INT,DIV_BY_1,500,65535);
   read_comp(COMP_ENABLE|CMP_RB0);
   setup_miwu(miwuOFF,miwuOFF,miwuOFF,miwuOFF,miwuL2H,miwuOFF,miwuOFF,miwuH2L);

}
