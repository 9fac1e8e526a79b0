// On a PC the kernel manages swap on its own: nothing is ever taken back here.
#include "pgswap.h"

int pgswap_collect(int) { return 0; }
