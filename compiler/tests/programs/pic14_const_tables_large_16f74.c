// Constant tables of more than 256 bytes on the 16F74, whose banks share no RAM: the reader takes
// the element number's high byte in a scratch byte of bank 0, the bank every call enters with.
// Elements of bytes, words and double words read by a run-time index past 255, every element of a
// word table summed in a loop, rows of a two-dimensional string table copied by strcpy and memcpy
// from an offset past 255, and a long string printed through the UART; the tables lie in page 1.
// expect c1 121
// expect c2 105
// expect w1:2 20283
// expect w2:2 4188
// expect l1:4 0x458AD06A
// expect sum:2 26084
// expect row:4 0x45425956
// expect row+4:4 0x514E4B48
// expect part:4 0x5855524F
// expect part+4:4 0x4A474441
// expect done 1
// uart afkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydi|VYBEHKNQT|
// levels 0 5 9 10
// cycles 3000000
#include <16F74.h>
#fuses HS,NOWDT
#use delay(clock=20000000)
#use rs232(baud=115200, xmit=PIN_C6, rcv=PIN_C7)
#org 0x100, 0x7FF {}

const char text[300] = "afkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydinsxchmrwbglqvafkpuzejotydi";
const char names[30][10] = {"ADGJMPSVY","HKNQTWZCF","ORUXADGJM","VYBEHKNQT","CFILORUXA","JMPSVYBEH","QTWZCFILO","XADGJMPSV","EHKNQTWZC","LORUXADGJ","SVYBEHKNQ","ZCFILORUX","GJMPSVYBE","NQTWZCFIL","UXADGJMPS","BEHKNQTWZ","ILORUXADG","PSVYBEHKN","WZCFILORU","DGJMPSVYB","KNQTWZCFI","RUXADGJMP","YBEHKNQTW","FILORUXAD","MPSVYBEHK","TWZCFILOR","ADGJMPSVY","HKNQTWZCF","ORUXADGJM","VYBEHKNQT"};
const unsigned int16 words[200] = {5,1014,2023,3032,4041,5050,6059,7068,8077,9086,10095,11104,12113,13122,14131,15140,16149,17158,18167,19176,20185,21194,22203,23212,24221,25230,26239,27248,28257,29266,30275,31284,32293,33302,34311,35320,36329,37338,38347,39356,40365,41374,42383,43392,44401,45410,46419,47428,48437,49446,50455,51464,52473,53482,54491,55500,56509,57518,58527,59536,60545,61554,62563,63572,64581,54,1063,2072,3081,4090,5099,6108,7117,8126,9135,10144,11153,12162,13171,14180,15189,16198,17207,18216,19225,20234,21243,22252,23261,24270,25279,26288,27297,28306,29315,30324,31333,32342,33351,34360,35369,36378,37387,38396,39405,40414,41423,42432,43441,44450,45459,46468,47477,48486,49495,50504,51513,52522,53531,54540,55549,56558,57567,58576,59585,60594,61603,62612,63621,64630,103,1112,2121,3130,4139,5148,6157,7166,8175,9184,10193,11202,12211,13220,14229,15238,16247,17256,18265,19274,20283,21292,22301,23310,24319,25328,26337,27346,28355,29364,30373,31382,32391,33400,34409,35418,36427,37436,38445,39454,40463,41472,42481,43490,44499,45508,46517,47526,48535,49544,50553,51562,52571,53580,54589,55598,56607,57616,58625,59634,60643,61652,62661,63670,64679,152,1161,2170,3179,4188};
const unsigned int32 longs[70] = {17,16909078,33818139,50727200,67636261,84545322,101454383,118363444,135272505,152181566,169090627,185999688,202908749,219817810,236726871,253635932,270544993,287454054,304363115,321272176,338181237,355090298,371999359,388908420,405817481,422726542,439635603,456544664,473453725,490362786,507271847,524180908,541089969,557999030,574908091,591817152,608726213,625635274,642544335,659453396,676362457,693271518,710180579,727089640,743998701,760907762,777816823,794725884,811634945,828544006,845453067,862362128,879271189,896180250,913089311,929998372,946907433,963816494,980725555,997634616,1014543677,1031452738,1048361799,1065270860,1082179921,1099088982,1115998043,1132907104,1149816165,1166725226};
char row[10], part[10];
unsigned int8 c1, c2, k, done;
unsigned int16 i, w1, w2, sum;
unsigned int32 l1;

void main()
{
   i = 270;
   c1 = text[i];
   i = 298;
   c2 = text[i];
   i = 150;
   w1 = words[i];
   w2 = words[199];
   i = 69;
   l1 = longs[i];
   sum = 0;
   for (i = 0; i < 200; i++)
      sum += words[i];
   k = 29;
   strcpy(row, names[k]);
   memcpy(part, names[28], 8);
   printf("%s|", text);
   printf("%s|", names[k]);
   done = 1;
   while (1) ;
}
