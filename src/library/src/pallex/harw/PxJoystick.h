// Linux joystick devices "/dev/input/js%d": open with the axis and button
// counts, and non-blocking reads of the driver's 8-byte events. Tests replace
// the opener to feed events through a pipe.
#pragma once
#include "PxTypes.h"

// One driver event, decoded from its 8 little-endian bytes.
struct PxJoystickEvent {
    PxUint32 time;     // ms
    PxSint16 value;
    PxUint8  type;     // 1 button, 2 axis; 0x80 marks the initial state
    PxUint8  number;
};

constexpr PxUint8 PX_JS_EVENT_BUTTON = 0x01;
constexpr PxUint8 PX_JS_EVENT_AXIS   = 0x02;
constexpr PxUint8 PX_JS_EVENT_INIT   = 0x80;

// Returns a descriptor or -1 (no device: normal, nothing printed). The
// counts are written only when the device answers them.
typedef PxSint32 (*PxJoystickOpenFunc)(PxSint32 port, PxSint32* numAxes, PxSint32* numButtons);

// Opens the port's device (or asks the installed opener) and makes the
// descriptor non-blocking.
PxSint32 PxJoystickOpen(PxSint32 port, PxSint32* numAxes, PxSint32* numButtons);
// Reads one whole event without blocking; 0 when none is pending.
PxBool PxJoystickReadEvent(PxSint32 fd, PxJoystickEvent* event);
void PxJoystickClose(PxSint32 fd);
// Null restores the device opener.
void PxJoystickSetOpenFunc(PxJoystickOpenFunc func);
// Decodes 8 bytes of the driver's layout.
PxJoystickEvent PxJoystickDecodeEvent(const PxUint8 bytes[8]);
