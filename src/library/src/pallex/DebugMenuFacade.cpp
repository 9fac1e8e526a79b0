// The debug menu's flat interface: each call goes to the registered menu, or
// answers neutral without one.
#include "DebugMenuFacade.h"
#include "DebugInfo.h"

// Holds the storage for the debug switches and passes each menu request on through a single
// function-table pointer. DebugMenuFacade_Set installs the table; after that every function tests
// the pointer and its own entry before calling, so a table may be filled only in part. Overloads
// that differ by variable type go to separately named entries, because table members cannot be
// overloaded. Nothing is queued: an add made while no table is installed is lost, and the caller
// has to repeat it later.
DEBUGINFO DebugInfo;

namespace {
// Null before any constructor runs, so a call from another file's static constructor finds no
// table and does nothing.
const DebugMenuFacadeFuncs* s_funcs = nullptr;
}  // namespace

// The do-while makes the expansion one statement, which keeps an unbraced if/else around a call
// intact. The arguments are evaluated only when the entry exists.
#define DEBUGMENU_CALL(entry, ...) \
    do { if (s_funcs && s_funcs->entry) s_funcs->entry(__VA_ARGS__); } while (0)
// Contains the return itself, so it has to be the last statement of the function. The neutral
// value must share a type with the entry's result: nullptr fits the pointers, and PxBool(0) keeps
// the flag's type.
#define DEBUGMENU_ANSWER(entry, neutral, ...) \
    return s_funcs && s_funcs->entry ? s_funcs->entry(__VA_ARGS__) : (neutral)

// Takes effect with the next call. The table's owner passes null before the table goes away, since
// later calls still read through this pointer.
void DebugMenuFacade_Set(const DebugMenuFacadeFuncs* funcs) { s_funcs = funcs; }

// The pointer's type picks the entry, which is how the menu learns the width of the variable it
// reads and writes.
void DebugMenuAddToggle(const char* menu, const char* name, PxUint32* value) { DEBUGMENU_CALL(addToggleU32, menu, name, value); }
void DebugMenuAddToggle(const char* menu, const char* name, int* value) { DEBUGMENU_CALL(addToggleInt, menu, name, value); }
void DebugMenuAddToggle(const char* menu, const char* name, short* value) { DEBUGMENU_CALL(addToggleShort, menu, name, value); }
// The bit number goes on unchanged, so 35 arrives as 35; reducing it modulo 32 is left to the
// registered function.
void DebugMenuAddToggleBit(const char* menu, const char* name, PxUint32* value, int bitnum)
{
    DEBUGMENU_CALL(addToggleBit, menu, name, value, bitnum);
}
void DebugMenuAddCommand(const char* menu, const char* name, DebugMenuFunc func, void* data)
{
    DEBUGMENU_CALL(addCommand, menu, name, func, data);
}
void DebugMenuAddCommand1Int(const char* menu, const char* name, DebugMenuFunc1Int func, void* data, int value)
{
    DEBUGMENU_CALL(addCommand1Int, menu, name, func, data, value);
}
// The limits are passed on as given, with no check here that lower is at most upper.
void DebugMenuAddAdjust(const char* menu, const char* name, int* value, int lower, int upper, const char* format,
                        DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustInt, menu, name, value, lower, upper, format, post, postData);
}
void DebugMenuAddAdjust(const char* menu, const char* name, unsigned short* value, unsigned short lower,
                        unsigned short upper, const char* format, DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustUShort, menu, name, value, lower, upper, format, post, postData);
}
void DebugMenuAddAdjust(const char* menu, const char* name, unsigned char* value, unsigned char lower,
                        unsigned char upper, const char* format, DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustUChar, menu, name, value, lower, upper, format, post, postData);
}
// Two numbers before the format select this overload, three select the next. It supplies a step of
// 1 ahead of the limits: 0 and 0xFFFF arrive as 1, 0, 0xFFFF.
void DebugMenuAddAdjustA(const char* menu, const char* name, unsigned short* value, unsigned short lower,
                         unsigned short upper, const char* format, DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustA, menu, name, value, 1, lower, upper, format, post, postData);
}
void DebugMenuAddAdjustA(const char* menu, const char* name, unsigned short* value, unsigned short step,
                         unsigned short lower, unsigned short upper, const char* format, DebugMenuFunc post,
                         void* postData)
{
    DEBUGMENU_CALL(addAdjustA, menu, name, value, step, lower, upper, format, post, postData);
}
// Both float overloads share one entry that takes a step value and a step pointer; the null
// pointer here marks the value as the one to use. A plain 0 as step fits both overloads equally
// and does not compile, so write 0.0f.
void DebugMenuAddAdjustB(const char* menu, const char* name, float* value, float step, float lower, float upper,
                         const char* format, DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustFloat, menu, name, value, step, nullptr, lower, upper, format, post, postData);
}
// The 0.0f only fills the value's place. The step variable has to live as long as the item, just
// like the adjusted one.
void DebugMenuAddAdjustB(const char* menu, const char* name, float* value, float* step, float lower, float upper,
                         const char* format, DebugMenuFunc post, void* postData)
{
    DEBUGMENU_CALL(addAdjustFloat, menu, name, value, 0.0f, step, lower, upper, format, post, postData);
}
// The raw integer and the real-unit limits go on unconverted. With 12 fraction bits a stored 4096
// means 1.0, and a step of 0.5 is 2048 raw.
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, int* value, int fractionBits, float step,
                                      float lower, float upper, const char* format, DebugMenuFunc post,
                                      void* postData)
{
    DEBUGMENU_CALL(addAdjustFixS32, menu, name, value, fractionBits, step, lower, upper, format, post, postData);
}
// The limits are not checked against the type: with 12 fraction bits a short reaches only from -8
// to just under 8.
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, short* value, int fractionBits,
                                      float step, float lower, float upper, const char* format, DebugMenuFunc post,
                                      void* postData)
{
    DEBUGMENU_CALL(addAdjustFixS16, menu, name, value, fractionBits, step, lower, upper, format, post, postData);
}
// With 4 fraction bits a signed char covers -8 to 7.9375.
void DebugMenuAddAdjustAsFixedDecimal(const char* menu, const char* name, signed char* value, int fractionBits,
                                      float step, float lower, float upper, const char* format, DebugMenuFunc post,
                                      void* postData)
{
    DEBUGMENU_CALL(addAdjustFixS8, menu, name, value, fractionBits, step, lower, upper, format, post, postData);
}
void DebugMenuAddSet(const char* menu, const char* name, int* target, int value) { DEBUGMENU_CALL(addSetInt, menu, name, target, value); }
void DebugMenuAddSet(const char* menu, const char* name, float* target, float value) { DEBUGMENU_CALL(addSetFloat, menu, name, target, value); }
// The target selects the overload and the value is converted to match, so an int of 70000 would
// typically arrive as 4464.
void DebugMenuAddSet(const char* menu, const char* name, short* target, short value) { DEBUGMENU_CALL(addSetShort, menu, name, target, value); }
void DebugMenuAddSet(const char* menu, const char* name, unsigned short* target, unsigned short value)
{
    DEBUGMENU_CALL(addSetUShort, menu, name, target, value);
}
// Plain char and signed char are distinct types, so a signed char target matches none of these
// overloads.
void DebugMenuAddSet(const char* menu, const char* name, char* target, char value) { DEBUGMENU_CALL(addSetChar, menu, name, target, value); }
void DebugMenuAddSet(const char* menu, const char* name, unsigned char* target, unsigned char value)
{
    DEBUGMENU_CALL(addSetUChar, menu, name, target, value);
}
// Other pointer types do not convert to void** by themselves; the caller has to cast the address
// of a typed pointer.
void DebugMenuAddSet(const char* menu, const char* name, void** target, void* value) { DEBUGMENU_CALL(addSetPointer, menu, name, target, value); }
void DebugMenuAddCancel(const char* menu, const char* name) { DEBUGMENU_CALL(addCancel, menu, name); }
void DebugMenuAddString(const char* menu, const char* name, char* buffer, unsigned size, const char* charSet)
{
    DEBUGMENU_CALL(addString, menu, name, buffer, size, charSet);
}

// Null can mean that no menu is registered as well as that nothing was found, so callers must
// allow for it even for items they have added.
DebugMenuItem* FindMenuItem(const char* menu, const char* name) { DEBUGMENU_ANSWER(findMenuItem, nullptr, menu, name); }
// Does nothing once the table is withdrawn, so a component may end after the debug menu does.
void DebugMenuDelete(const char* menu, const char* name) { DEBUGMENU_CALL(remove, menu, name); }
void DebugMenuSetSelected(const char* menu, const char* name) { DEBUGMENU_CALL(setSelected, menu, name); }
DebugMenu* DebugMenuFindAddMenu(const char* path, unsigned color) { DEBUGMENU_ANSWER(findAddMenu, nullptr, path, color); }
DebugMenu* DebugMenuFindAddMenuTop(const char* path, unsigned color) { DEBUGMENU_ANSWER(findAddMenuTop, nullptr, path, color); }
DebugMenu* DebugMenuFindAddMenuAfter(const char* path, const char* after, unsigned color)
{
    DEBUGMENU_ANSWER(findAddMenuAfter, nullptr, path, after, color);
}
DebugMenu* DebugMenuFindAddMenuBefore(const char* path, const char* before, unsigned color)
{
    DEBUGMENU_ANSWER(findAddMenuBefore, nullptr, path, before, color);
}
PxBool IsDebugMenuActive() { DEBUGMENU_ANSWER(isActive, PxBool(0)); }
void DebugMenuGetCurrentSelection(char* buf, unsigned maxsize)
{
    // Written out because the macro would leave the caller's buffer untouched without a menu; here
    // it becomes an empty string. A null buffer or a size of 0 is skipped only on the neutral
    // path, while a registered function receives both as given.
    if (s_funcs && s_funcs->getCurrentSelection) {
        s_funcs->getCurrentSelection(buf, maxsize);
    } else if (buf && maxsize) {
        buf[0] = '\0';
    }
}
