// Main-board switch bank over the chipset's general-purpose I/O ports.
#include "jxDipsw.h"
#include "jxHost.h"
#include "jxLib.h"

#include <cstring>

const char* jxDipswVersion = "\njxDipsw Ver.0.03 Build:" __DATE__ " " __TIME__ "\n";
JX_DIPSW_CONTEXT jxDipswContext;

namespace {

constexpr PxUint16 kUseSelect = 0x00, kLevel1 = 0x0C, kUseSelect2 = 0x30, kLevel2 = 0x38;
constexpr PxUint16 kThird = 0x34;              // from the power-management base
constexpr PxUint32 kLedLines = 0x00180000u;    // lines 19 and 20
constexpr PxUint32 kSwitchLines = 0x00000F9Cu; // lines 34-36 and 39-43
constexpr int kSwitchBit[8] = {2, 3, 4, 7, 8, 9, 10, 11};

// Each access is followed by a write to port 0x80, the usual short I/O delay.
PxUint32 In32(PxUint16 port)
{
    JxHost* host = jxHostGet();
    if (!host) return 0xFFFFFFFFu;
    const PxUint32 value = host->PortRead32(port);
    host->PortWrite8(0x80, 0);
    return value;
}

void Out32(PxUint16 port, PxUint32 value)
{
    JxHost* host = jxHostGet();
    if (!host) return;
    host->PortWrite32(port, value);
    host->PortWrite8(0x80, 0);
}

PxUint16 Gpio(PxUint16 offset) { return PxUint16(jxLibContext.gpioBase + offset); }
PxUint16 Pm(PxUint16 offset) { return PxUint16(jxLibContext.pmBase + offset); }

// Sets `bits` of a register and returns its old value.
PxUint32 SetBits(PxUint16 port, PxUint32 bits)
{
    const PxUint32 old = In32(port);
    Out32(port, old | bits);
    return old;
}

void RestoreBits(PxUint16 port, PxUint32 bits, PxUint32 saved)
{
    Out32(port, (In32(port) & ~bits) | (saved & bits));
}

}  // namespace

PxSint32 jxDipswInit()
{
    memset(&jxDipswContext, 0, sizeof jxDipswContext);
    if (!jxLibContext.initialized || !jxLibContext.pciRead) return -1;
    jxDipswContext.available = 1;
    jxDipswContext.savedUseSelect = SetBits(Gpio(kUseSelect), kLedLines);
    jxDipswContext.savedUseSelect2 = SetBits(Gpio(kUseSelect2), kSwitchLines);
    jxDipswContext.savedThird = SetBits(Pm(kThird), kSwitchLines);
    return 0;
}

PxSint32 jxDipswExit()
{
    if (!jxDipswContext.available) return -1;
    RestoreBits(Gpio(kUseSelect), kLedLines, jxDipswContext.savedUseSelect);
    RestoreBits(Gpio(kUseSelect2), kSwitchLines, jxDipswContext.savedUseSelect2);
    RestoreBits(Pm(kThird), kSwitchLines, jxDipswContext.savedThird);
    return 0;
}

PxSint32 jxDipswGetData(PxUint8* data)
{
    if (!data) return -2;
    if (!jxDipswContext.available) return -1;
    // A switch that is on pulls its line low.
    const PxUint32 level = ~In32(Gpio(kLevel2));
    PxUint8 bits = 0;
    for (int k = 0; k < 8; ++k)
        if (level & (1u << kSwitchBit[k])) bits |= PxUint8(1u << k);
    *data = bits;
    return 0;
}

PxSint32 jxDipswSetLed(PxUint8 leds)
{
    if (!jxDipswContext.available) return -1;
    PxUint32 level = In32(Gpio(kLevel1));
    // An LED lights when its line is driven low.
    level = (leds & 1u) ? level & ~(1u << 19) : level | (1u << 19);
    level = (leds & 2u) ? level & ~(1u << 20) : level | (1u << 20);
    Out32(Gpio(kLevel1), level);
    return 0;
}
