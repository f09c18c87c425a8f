#include "@FOLDER@/main.h"


void main()
{

   setup_counters(RTCC_INTERNAL,RTCC_DIV_1);

}
