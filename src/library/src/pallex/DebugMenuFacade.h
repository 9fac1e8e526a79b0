// The debug menu's flat interface, callable from every layer: a component
// registers its variables and commands under a path such as
// "GunMgr|1p control|adjust" and deletes its menu when it ends. The debug
// menu (debug configuration) registers its functions when it starts; until
// then, after it ends, and in the release configuration every add, delete,
// find and select does nothing and answers null or 0.
//
// Paths: levels separated by '\\', '/' or '|', compared without regard to
// letter case; a null or empty menu path is the root menu. Items keep raw
// pointers to the caller's variables: keep them alive until the menu or the
// item is deleted.
#pragma once
#include "PxTypes.h"

class DebugMenu;
class DebugMenuItem;

typedef void (*DebugMenuFunc)(void*);
typedef void (*DebugMenuFunc1Int)(void*, int);

// On/off toggles; a toggle's variable is true when not 0.
void DebugMenuAddToggle(const char* menu, const char* name, PxUint32* value);
void DebugMenuAddToggle(const char* menu, const char* name, int* value);
void DebugMenuAddToggle(const char* menu, const char* name, short* value);
void DebugMenuAddToggleBit(const char* menu, const char* name, PxUint32* value, int bitnum);   // bit modulo 32
// Commands: called in the frame after the user decides on them.
void DebugMenuAddCommand(const char* menu, const char* name, DebugMenuFunc func, void* data);
void DebugMenuAddCommand1Int(const char* menu, const char* name, DebugMenuFunc1Int func, void* data, int value);
// Adjusters; the post function (may be null) runs every frame the item stays
// entered. The format is the caller's text and is not copied.
void DebugMenuAddAdjust(const char* menu, const char* name, int* value, int lower, int upper, const char* format,
                        DebugMenuFunc post = nullptr, void* postData = nullptr);
void DebugMenuAddAdjust(const char* menu, const char* name, unsigned short* value, unsigned short lower,
                        unsigned short upper, const char* format, DebugMenuFunc post = nullptr,
                        void* postData = nullptr);
void DebugMenuAddAdjust(const char* menu, const char* name, unsigned char* value, unsigned char lower,
                        unsigned char upper, const char* format, DebugMenuFunc post = nullptr,
                        void* postData = nullptr);
// 16-bit binary angles: no limits apply, the value wraps.
void DebugMenuAddAdjustA(const char* menu, const char* name, unsigned short* value, unsigned short lower,
                         unsigned short upper, const char* format, DebugMenuFunc post = nullptr,
                         void* postData = nullptr);
void DebugMenuAddAdjustA(const char* menu, const char* name, unsigned short* value, unsigned short step,
                         unsigned short lower, unsigned short upper, const char* format,
                         DebugMenuFunc post = nullptr, void* postData = nullptr);
void DebugMenuAddAdjustB(const char* menu, const char* name, float* value, float step, float lower, float upper,
                         const char* format, DebugMenuFunc post = nullptr, void* postData = nullptr);
// The step is read through the pointer at every change.
void DebugMenuAddAdjustB(const char* menu, const char* name, float* value, float* step, float lower, float upper,
                         const char* format, DebugMenuFunc post = nullptr, void* postData = nullptr);
// Fixed-point values of fractionBits fraction bits, limits and step in real units.
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, int* value, int fractionBits, float step,
                                      float lower, float upper, const char* format, DebugMenuFunc post = nullptr,
                                      void* postData = nullptr);
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, short* value, int fractionBits,
                                      float step, float lower, float upper, const char* format,
                                      DebugMenuFunc post = nullptr, void* postData = nullptr);
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, signed char* value, int fractionBits,
                                      float step, float lower, float upper, const char* format,
                                      DebugMenuFunc post = nullptr, void* postData = nullptr);
// Choices: deciding stores the value; the row is highlighted while it is stored.
void DebugMenuAddSet(const char* menu, const char* name, int* target, int value);
void DebugMenuAddSet(const char* menu, const char* name, float* target, float value);
void DebugMenuAddSet(const char* menu, const char* name, short* target, short value);
void DebugMenuAddSet(const char* menu, const char* name, unsigned short* target, unsigned short value);
void DebugMenuAddSet(const char* menu, const char* name, char* target, char value);
void DebugMenuAddSet(const char* menu, const char* name, unsigned char* target, unsigned char value);
void DebugMenuAddSet(const char* menu, const char* name, void** target, void* value);
// Leaves the menu that holds it.
void DebugMenuAddCancel(const char* menu, const char* name);
// Edits the caller's text of size bytes (terminator included) in place;
// charSet null: the 96 characters 0x20 .. 0x7F.
void DebugMenuAddString(const char* menu, const char* name, char* buffer, unsigned size, const char* charSet);

// menu and name (name may be null) joined with '|'; menu must not be null.
DebugMenuItem* FindMenuItem(const char* menu, const char* name);
void DebugMenuDelete(const char* menu, const char* name);        // name null: the whole menu
void DebugMenuSetSelected(const char* menu, const char* name);   // enters the levels by name
// The menu at the path, made as needed with the display colour (0xAARRGGBB,
// 0: the print colour); null, with a message, when the path runs through an
// item that is not a menu.
DebugMenu* DebugMenuFindAddMenu(const char* path, unsigned color);
DebugMenu* DebugMenuFindAddMenuTop(const char* path, unsigned color);
DebugMenu* DebugMenuFindAddMenuAfter(const char* path, const char* after, unsigned color);
DebugMenu* DebugMenuFindAddMenuBefore(const char* path, const char* before, unsigned color);
PxBool IsDebugMenuActive();   // the menu is open: others ignore their own input
void DebugMenuGetCurrentSelection(char* buf, unsigned maxsize);   // "GunMgr|1p control"; "" when none

// ---- [registration] --------------------------------------------------------------
// What the debug menu fills when it starts. A null entry answers as above.
struct DebugMenuFacadeFuncs {
    void (*addToggleU32)(const char*, const char*, PxUint32*);
    void (*addToggleInt)(const char*, const char*, int*);
    void (*addToggleShort)(const char*, const char*, short*);
    void (*addToggleBit)(const char*, const char*, PxUint32*, int);
    void (*addCommand)(const char*, const char*, DebugMenuFunc, void*);
    void (*addCommand1Int)(const char*, const char*, DebugMenuFunc1Int, void*, int);
    void (*addAdjustInt)(const char*, const char*, int*, int, int, const char*, DebugMenuFunc, void*);
    void (*addAdjustUShort)(const char*, const char*, unsigned short*, unsigned short, unsigned short, const char*,
                            DebugMenuFunc, void*);
    void (*addAdjustUChar)(const char*, const char*, unsigned char*, unsigned char, unsigned char, const char*,
                           DebugMenuFunc, void*);
    void (*addAdjustA)(const char*, const char*, unsigned short*, unsigned short, unsigned short, unsigned short,
                       const char*, DebugMenuFunc, void*);
    void (*addAdjustFloat)(const char*, const char*, float*, float, float*, float, float, const char*,
                           DebugMenuFunc, void*);
    void (*addAdjustFixS32)(const char*, const char*, int*, int, float, float, float, const char*, DebugMenuFunc,
                            void*);
    void (*addAdjustFixS16)(const char*, const char*, short*, int, float, float, float, const char*,
                            DebugMenuFunc, void*);
    void (*addAdjustFixS8)(const char*, const char*, signed char*, int, float, float, float, const char*,
                           DebugMenuFunc, void*);
    void (*addSetInt)(const char*, const char*, int*, int);
    void (*addSetFloat)(const char*, const char*, float*, float);
    void (*addSetShort)(const char*, const char*, short*, short);
    void (*addSetUShort)(const char*, const char*, unsigned short*, unsigned short);
    void (*addSetChar)(const char*, const char*, char*, char);
    void (*addSetUChar)(const char*, const char*, unsigned char*, unsigned char);
    void (*addSetPointer)(const char*, const char*, void**, void*);
    void (*addCancel)(const char*, const char*);
    void (*addString)(const char*, const char*, char*, unsigned, const char*);
    DebugMenuItem* (*findMenuItem)(const char*, const char*);
    void (*remove)(const char*, const char*);
    void (*setSelected)(const char*, const char*);
    DebugMenu* (*findAddMenu)(const char*, unsigned);
    DebugMenu* (*findAddMenuTop)(const char*, unsigned);
    DebugMenu* (*findAddMenuAfter)(const char*, const char*, unsigned);
    DebugMenu* (*findAddMenuBefore)(const char*, const char*, unsigned);
    PxBool (*isActive)();
    void (*getCurrentSelection)(char*, unsigned);
};
// Not copied: keep it alive. Null: the neutral answers.
void DebugMenuFacade_Set(const DebugMenuFacadeFuncs* funcs);
