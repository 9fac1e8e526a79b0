// Board library start and end: the library context, the chipset I/O bases and
// the base board's availability.
#pragma once
#include "PxTypes.h"

extern const char* jxLibVersion;
extern PxSint32 jxLibDebugLevel;   // messages above 0; nothing raises it

struct JX_LIB_CONTEXT {
    PxSint32 initialized;   // 1 once jxLibInit has run
    PxSint32 pciRead;       // 1 when the I/O bases were read
    PxUint16 gpioBase;      // chipset general-purpose I/O base, bit 0 cleared
    PxUint16 pmBase;        // chipset power-management I/O base, bit 0 cleared
    PxSint32 baseBoard;     // 1 when the base-board driver was opened and started
};
extern JX_LIB_CONTEXT jxLibContext;

// {ignored, read the PCI bases, open the base board}; null means both.
struct JX_LIB_INIT_PARAM {
    PxSint32 reserved;
    PxSint32 readPci;
    PxSint32 openBaseBoard;
};

PxSint32 jxLibInit(const JX_LIB_INIT_PARAM* params);  // 0, or -1 when the I/O privilege cannot be raised
PxSint32 jxLibExit();                                 // 0
PxSint32 jxLibIsBasebdAvailable();                    // 1 or 0
