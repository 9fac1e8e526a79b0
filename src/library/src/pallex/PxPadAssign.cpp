// Assign-file key names and the slot value of one mapping row.
#include "PxPadAssign.h"
#include "PxNumber.h"

#include <cmath>
#include <cstring>

namespace {

// Turns assign-file key names into read slots, and one mapping row plus the joystick state into a
// slot value. The name lookup scans a fixed table, and the evaluation keeps no state, so its
// result depends only on its arguments. The one shared variable is the reader pointer, which
// PxPadServerAssignKey fetches when it is given a text.
struct KeyName {
    const char* name;
    PxSint32    slot;
    PxBool      analog;
};

constexpr KeyName kKeyNames[] = {
    {"PX_PAD_UP", 1, 0},      {"PX_PAD_DOWN", 2, 0},    {"PX_PAD_LEFT", 3, 0},
    {"PX_PAD_RIGHT", 4, 0},   {"PX_PAD_A", 5, 0},       {"PX_PAD_B", 6, 0},
    {"PX_PAD_C", 7, 0},       {"PX_PAD_X", 8, 0},       {"PX_PAD_Y", 9, 0},
    {"PX_PAD_Z", 10, 0},      {"PX_PAD_L", 11, 0},      {"PX_PAD_R", 12, 0},
    {"PX_PAD_START", 13, 0},  {"PX_PAD_SELECT", 14, 0}, {"PX_PAD_L2", 41, 0},
    {"PX_PAD_R2", 42, 0},     {"PX_PAD_AKEY_Y1", 65, 1}, {"PX_PAD_AKEY_X1", 66, 1},
    {"PX_PAD_AKEY_Y2", 67, 1}, {"PX_PAD_AKEY_X2", 68, 1},
};

// ---- module state: the reader the data-tree library installs ----
PxPadAssignReadFunc s_reader;

PxSint32 _clampSlot(PxFloat32 v)
{
    return PxSatCast<PxSint8>(v);   // NaN: a degenerate range (maximum == centre)
}

}  // namespace

PxSint32 PxPadAssignKeySlot(const char* name, PxBool* isAnalog)
{
    // 0 can mean no key because the table's slots start at 1; isAnalog is then left untouched, so
    // test the slot first.
    if (!name) return 0;
    for (const KeyName& k : kKeyNames) {
        if (std::strcmp(k.name, name) == 0) {
            if (isAnalog) *isAnalog = k.analog;
            return k.slot;
        }
    }
    return 0;
}

void PxPadServerSetAssignReader(PxPadAssignReadFunc func) { s_reader = func; }
PxPadAssignReadFunc PxPadServerGetAssignReader() { return s_reader; }

PxSint32 PxPadAssignEvaluate(const PxPadAssignRow& row, PxUint32 buttons, const PxFloat32 axes[PX_JS_MAX_AXES])
{
    switch (row.kind) {
    case PX_PAD_ASSIGN_BUTTON:
        return (buttons >> (row.source % 32u)) & 1u ? 128 : 0;
    case PX_PAD_ASSIGN_AXIS_BELOW:
        return axes[row.source % PX_JS_MAX_AXES] < row.threshold ? 128 : 0;
    case PX_PAD_ASSIGN_AXIS_ABOVE:
        return axes[row.source % PX_JS_MAX_AXES] > row.threshold ? 128 : 0;
    case PX_PAD_ASSIGN_AXIS_ANALOG: {
        const PxFloat32 v = axes[row.source % PX_JS_MAX_AXES];
        const PxFloat32 c = PxFloat32(row.center);
        const PxFloat32 m = PxFloat32(row.minimum);
        const PxFloat32 M = PxFloat32(row.maximum);
        // The two sides of the centre scale separately, and a reversed axis works too. With m =
        // -32767, c = 0 and M = 32767, v = -32767 gives -128 and v = 32767 gives 127. When c
        // equals m neither test holds, so m - c is never a zero divisor.
        if ((c > m && v < c) || (c < m && v > c)) return _clampSlot(-128.0f * (v - c) / (m - c));
        return _clampSlot(127.0f * (v - c) / (M - c));
    }
    }
    return 0;
}
