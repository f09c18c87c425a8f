#include "@FOLDER@/main.h"


void main()
{


}
