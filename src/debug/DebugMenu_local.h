// What the menu's own files share: the input the menu and its items read
// (the first player's pad, the keyboard, the mouse) and the path helpers.
#pragma once
#include "PxTypes.h"

#include <cstddef>

namespace debugmenu {

PxBool PadPress(unsigned long long keys);
PxBool PadOn(unsigned long long keys);
PxBool PadRepeat(unsigned long long keys);
PxBool KeyPress(unsigned code);
PxBool KeyOn(unsigned code);
// Decide held: the pad's virtual decide key or Return.
PxBool DecideHeld();
// Any movement of the pointer or the wheel, or any button held.
PxBool PointerActivity();

// A path's first level: up to the first of '\\', '/', '|'. rest: after that
// one separator, or null without one.
struct Level {
    char        name[128];   // at most 127 characters
    const char* rest;
};
Level SplitLevel(const char* path);
PxBool isName(const char* a, const char* b);   // ASCII letters without regard to case

}  // namespace debugmenu
