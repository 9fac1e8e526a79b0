// Writer of pad assign files ("gamepad.def"): ports of key entries built as a
// data tree and written with the data-tree writer, so what it writes is what
// the pad server reads.
#pragma once
#include <string>
#include <vector>

struct GamepadDefKey {
    enum Kind { BUTTON, AXIS_BELOW, AXIS_ABOVE, AXIS_ANALOG };
    std::string name;     // assign-file key name, e.g. "PX_PAD_A"
    Kind        kind;
    int         source;   // button or axis number
    float       threshold = 0.0f;                   // AXIS_BELOW / AXIS_ABOVE
    int         minimum = 0, center = 0, maximum = 0;   // AXIS_ANALOG
};

struct GamepadDefPort {
    char                       letter;   // 'A' (js0) to 'D' (js3)
    std::vector<GamepadDefKey> keys;
};

// The file's text: one top-level entry "PAD_ASSIGN" holding the ports.
std::string GamepadDefWrite(const std::vector<GamepadDefPort>& ports);
// A common two-stick USB pad on ports A and B: buttons 0-9, the left stick
// as direction keys and both sticks as analog keys.
std::vector<GamepadDefPort> GamepadDefDefault();
