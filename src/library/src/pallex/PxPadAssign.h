// The pad assign file ("gamepad.def") as the pad server uses it: key names and
// read slots, and the mapping rows read from the file. The data-tree library
// lies above the framework, so it installs the reader that turns the file's
// text into rows (VlTdlPadAssignInstall); the framework only applies rows.
#pragma once
#include <vector>
#include "PxTypes.h"

constexpr PxSint32 PX_PAD_READ_SLOT_MAX = 76;
constexpr PxSint32 PX_JS_MAX_AXES = 16;

enum PxPadAssignKind : PxUint8 {
    PX_PAD_ASSIGN_BUTTON,        // digital key from a button: 128 while held
    PX_PAD_ASSIGN_AXIS_BELOW,    // digital key: 128 while the axis is below the threshold
    PX_PAD_ASSIGN_AXIS_ABOVE,    // digital key: 128 while the axis is above the threshold
    PX_PAD_ASSIGN_AXIS_ANALOG,   // analog key: the axis scaled to -128..127
};

struct PxPadAssignRow {
    PxUint8         port;     // 0..3
    PxUint8         slot;     // read slot of the key name
    PxPadAssignKind kind;
    PxUint32        source;   // button number (used modulo 32) or axis 0..15
    PxFloat32       threshold;
    PxSint32        minimum, center, maximum;
};

// The rows in file order up to the first structure error, and that error's
// number (-1 for none): the rows apply every frame, then the error's
// message is written, as the file is re-read each frame.
struct PxPadAssignTable {
    std::vector<PxPadAssignRow> rows;
    PxSint32 error = -1;
};

// The read slot of an assign-file key name ("PX_PAD_A" 5 ...), 0 when the
// name is none; isAnalog tells the four analog names apart.
PxSint32 PxPadAssignKeySlot(const char* name, PxBool* isAnalog);

// Turns an assign text into rows; null when the text does not parse (the
// reader reports why). The caller owns the table.
typedef PxPadAssignTable* (*PxPadAssignReadFunc)(const char* text);
void PxPadServerSetAssignReader(PxPadAssignReadFunc func);
PxPadAssignReadFunc PxPadServerGetAssignReader();

// The slot value of one row for the joystick state.
PxSint32 PxPadAssignEvaluate(const PxPadAssignRow& row, PxUint32 buttons, const PxFloat32 axes[PX_JS_MAX_AXES]);
