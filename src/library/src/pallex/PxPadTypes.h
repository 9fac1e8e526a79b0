// Pad key masks, analog keys, support levels and the configuration records
// shared by the pad server, its ports and the pad clients.
#pragma once
#include "PxTypes.h"

typedef PxUint64 PxPadKey;         // one bit a key
typedef PxSint16 PxPadAnalogKey;   // stick and hat keys run -128..127

enum : PxPadKey {
    PX_PAD_UP     = 1ull << 0,
    PX_PAD_DOWN   = 1ull << 1,
    PX_PAD_LEFT   = 1ull << 2,
    PX_PAD_RIGHT  = 1ull << 3,
    PX_PAD_A      = 1ull << 4,
    PX_PAD_B      = 1ull << 5,
    PX_PAD_C      = 1ull << 6,
    PX_PAD_X      = 1ull << 7,
    PX_PAD_Y      = 1ull << 8,
    PX_PAD_Z      = 1ull << 9,
    PX_PAD_L      = 1ull << 10,
    PX_PAD_R      = 1ull << 11,
    PX_PAD_START  = 1ull << 12,
    PX_PAD_SELECT = 1ull << 13,
    PX_PAD_L2     = 1ull << 40,
    PX_PAD_R2     = 1ull << 41,
};

// Analog keys: 0 stick 1 vertical (up positive), 1 stick 1 horizontal, 2 and
// 3 stick 2, 4 to 11 further axes, 12 hat angle, 13 hat cosine, 14 hat sine.
enum : PxSint32 {
    PX_PAD_AKEY_Y1 = 0,
    PX_PAD_AKEY_X1 = 1,
    PX_PAD_AKEY_Y2 = 2,
    PX_PAD_AKEY_X2 = 3,
    PX_PAD_AKEY_HAT = 12,
    PX_PAD_AKEY_MAX = 15,
};

enum PxPadSupportLevel : PxUint32 {
    PX_PAD_SUPPORT_NOTHING = 0,
    PX_PAD_SUPPORT_NORMAL  = 1,
    PX_PAD_SUPPORT_NEVER   = 255,
};

enum PxPadDevType {
    PX_PAD_DEVTYPE_PAD = 0,
    PX_PAD_DEVTYPE_KEYBOARD = 1,
    PX_PAD_DEVTYPE_MOUSE = 2,
    PX_PAD_DEVTYPE_OTHER = 3,
    PX_PAD_DEVTYPE_UNKNOWN = 4,
    MAX_PX_PAD_DEVTYPE = 5,
};

constexpr PxSint32 PX_PAD_PORT_MAX = 4;

struct PxPadAnalogConfig {
    PxSint16 center;
    PxSint16 minimum;     // dead-zone half-width around the centre
    PxSint16 quantify;    // hysteresis step
    PxSint16 threshold;   // distance from the centre that reports a key
    PxPadKey key_forward;
    PxPadKey key_backward;
};

// A row sets `setkey` while any bit of `checkkey` is held; a row of two
// zeros ends a table.
struct PxPadVirtualKeyConfig {
    PxPadKey checkkey;
    PxPadKey setkey;
};

// Keyboard key code to a pad key mask (the high half too, so a key can stand
// for L2 and R2); a row of two zeros ends a map (at most 256 rows are read).
struct PxPadKeybdMap {
    PxUint32 keybdkey;
    PxPadKey padkey;
};
