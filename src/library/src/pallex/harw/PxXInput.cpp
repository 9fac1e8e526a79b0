// X keyboard helpers. The game's key codes are those of the cabinet's X
// server (PC scan code + 8, with its own codes for the cursor block); a
// current server numbers keys differently, so events go through key symbols.
#include "PxXInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// Translates X key events into the cabinet's key codes through a fixed symbol table, and switches
// keyboard auto-repeat. An event's key number is first turned into its unshifted symbol, which is
// then looked up in the table. When the table has no row for it, the display's own code for the
// symbol is used, then the event's raw number. The functions keep no state between calls.
struct KeyRow {
    KeySym  sym;
    PxUint8 code;
};

// The search runs from the top and takes the first match. No row may use code 0, because the
// lookup returns 0 for a symbol it does not find.
constexpr KeyRow kCabinetKeymap[] = {
    {XK_Escape, 9}, {XK_1, 10}, {XK_2, 11}, {XK_3, 12}, {XK_4, 13}, {XK_5, 14}, {XK_6, 15},
    {XK_7, 16}, {XK_8, 17}, {XK_9, 18}, {XK_0, 19}, {XK_minus, 20}, {XK_equal, 21},
    {XK_BackSpace, 22}, {XK_Tab, 23}, {XK_q, 24}, {XK_w, 25}, {XK_e, 26}, {XK_r, 27},
    {XK_t, 28}, {XK_y, 29}, {XK_u, 30}, {XK_i, 31}, {XK_o, 32}, {XK_p, 33},
    {XK_bracketleft, 34}, {XK_bracketright, 35}, {XK_Return, 36}, {XK_Control_L, 37},
    {XK_a, 38}, {XK_s, 39}, {XK_d, 40}, {XK_f, 41}, {XK_g, 42}, {XK_h, 43}, {XK_j, 44},
    {XK_k, 45}, {XK_l, 46}, {XK_semicolon, 47}, {XK_apostrophe, 48}, {XK_grave, 49},
    {XK_Shift_L, 50}, {XK_backslash, 51}, {XK_z, 52}, {XK_x, 53}, {XK_c, 54}, {XK_v, 55},
    {XK_b, 56}, {XK_n, 57}, {XK_m, 58}, {XK_comma, 59}, {XK_period, 60}, {XK_slash, 61},
    {XK_Shift_R, 62}, {XK_KP_Multiply, 63}, {XK_Alt_L, 64}, {XK_space, 65},
    {XK_Caps_Lock, 66}, {XK_F1, 67}, {XK_F2, 68}, {XK_F3, 69}, {XK_F4, 70}, {XK_F5, 71},
    {XK_F6, 72}, {XK_F7, 73}, {XK_F8, 74}, {XK_F9, 75}, {XK_F10, 76}, {XK_Num_Lock, 77},
    {XK_Scroll_Lock, 78}, {XK_KP_7, 79}, {XK_KP_8, 80}, {XK_KP_9, 81}, {XK_KP_Subtract, 82},
    {XK_KP_4, 83}, {XK_KP_5, 84}, {XK_KP_6, 85}, {XK_KP_Add, 86}, {XK_KP_1, 87},
    {XK_KP_2, 88}, {XK_KP_3, 89}, {XK_KP_0, 90}, {XK_KP_Decimal, 91}, {XK_F11, 95},
    {XK_F12, 96}, {XK_Home, 97}, {XK_Up, 98}, {XK_Prior, 99}, {XK_Left, 100},
    {XK_Right, 102}, {XK_End, 103}, {XK_Down, 104}, {XK_Next, 105}, {XK_Insert, 106},
    {XK_Delete, 107}, {XK_KP_Enter, 108}, {XK_Control_R, 109}, {XK_Pause, 110},
    {XK_Print, 111}, {XK_KP_Divide, 112}, {XK_Alt_R, 113},
    // Keypad keys with Num Lock off report their cursor symbols.
    {XK_KP_Home, 79}, {XK_KP_Up, 80}, {XK_KP_Prior, 81}, {XK_KP_Left, 83}, {XK_KP_Begin, 84},
    {XK_KP_Right, 85}, {XK_KP_End, 87}, {XK_KP_Down, 88}, {XK_KP_Next, 89},
    {XK_KP_Insert, 90}, {XK_KP_Delete, 91},
};

}  // namespace

void PxXSetAutoRepeat(Display* display, PxBool on)
{
    if (!display) return;
    if (on) XAutoRepeatOn(display);
    else XAutoRepeatOff(display);
    // Xlib buffers requests, so without the flush the switch could wait until some later call
    // sends it.
    XFlush(display);
}

PxUint8 PxXKeysymToCabinetCode(unsigned long keysym)
{
    KeySym lower, upper;
    XConvertCase(KeySym(keysym), &lower, &upper);
    // The letter rows hold lower-case symbols, so a capital is found through its lower form: XK_A
    // becomes XK_a and gives 38.
    for (const KeyRow& row : kCabinetKeymap) {
        if (row.sym == lower || row.sym == KeySym(keysym)) return row.code;
    }
    return 0;
}

PxUint8 PxXKeyEventToCabinetCode(const XEvent* xevent)
{
    const XKeyEvent* event = &xevent->xkey;
    if (!event->display) return PxUint8(event->keycode);
    // Group 0, level 0 is read whatever modifiers the event carries, so Shift with the 1 key still
    // gives XK_1 and code 10, not the symbol for the exclamation mark.
    const KeySym sym = XkbKeycodeToKeysym(event->display, KeyCode(event->keycode), 0, 0);
    if (sym == NoSymbol) return PxUint8(event->keycode);
    if (const PxUint8 code = PxXKeysymToCabinetCode(sym)) return code;
    // Reached only for a symbol outside the table. XKeysymToKeycode gives 0 when no key carries
    // the symbol, and then the event's number is kept.
    const KeyCode own = XKeysymToKeycode(event->display, sym);
    return own ? PxUint8(own) : PxUint8(event->keycode);
}
