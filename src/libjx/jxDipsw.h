// The main board's switch bank: eight operator switches and two LEDs on the
// chipset's general-purpose I/O lines, reached by port at the I/O bases the
// library core read. Bit k of the switch byte is switch k, 1 = on: bit 0 TEST,
// bit 1 SERVICE, bit 2 guns with vibrators, bits 5-7 the display resolution.
#pragma once
#include "PxTypes.h"

extern const char* jxDipswVersion;

struct JX_DIPSW_CONTEXT {
    PxUint32 available;
    PxUint32 savedUseSelect;     // gpioBase + 0x00
    PxUint32 savedUseSelect2;    // gpioBase + 0x30
    PxUint32 savedThird;         // pmBase + 0x34
};
extern JX_DIPSW_CONTEXT jxDipswContext;

PxSint32 jxDipswInit();                 // 0, or -1 without the chipset's I/O bases
PxSint32 jxDipswExit();                 // 0, or -1 when not available
PxSint32 jxDipswGetData(PxUint8* data); // 0; -2 null (checked first); -1 not available
PxSint32 jxDipswSetLed(PxUint8 leds);   // bit 0 and bit 1 light the two LEDs; 0 or -1
