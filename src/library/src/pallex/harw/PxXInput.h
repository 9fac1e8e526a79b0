// X keyboard helpers of the platform layer: auto-repeat switching and the
// translation of key events into the cabinet's key codes.
#pragma once
#include "PxTypes.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

void PxXSetAutoRepeat(Display* display, PxBool on);

// The key's base symbol (modifiers ignored) through the cabinet's keymap; a
// symbol the keymap lacks falls back to the display's own code for it, and a
// key without a symbol to the event's code.
PxUint8 PxXKeyEventToCabinetCode(const XEvent* event);

// The cabinet's key code of a key symbol, or 0 when its keymap has none.
PxUint8 PxXKeysymToCabinetCode(unsigned long keysym);
