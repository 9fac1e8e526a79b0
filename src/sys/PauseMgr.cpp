// Pause levels and the developers' pause toggle.
#include "PauseMgr.h"
#include "PxError.h"
#include "ZtPrint.h"
#include "io/Pad.h"

CPauseMgr g_CPauseMgr;

#if PX_DEBUG
namespace {

// Both pad keys exist only under PX_DEBUG, so in release the pause can change only through
// PauseRequest.
constexpr PxPadKey kStart = PX_PAD_START;   // 0x1000
constexpr PxPadKey kStep = PX_PAD_Y;        // 0x100

// A missing pad 0 counts as not pressed.
PxBool PadPressed(PxPadKey key) { return g_pPads[0] && g_pPads[0]->Press(key); }

}  // namespace
#endif

// The index is checked against the array, not against levelIdx, so an entry above the top can be
// written; the next PushLevel that reaches it overwrites it.
void CPauseMgr::SetLevel(PxUint16 plev, PxSint16 idx)
{
    if (idx < 0 || idx >= LEVEL_MAX) {
        PxErrorPrint("CPauseMgr::SetLevel: entry %d refused", idx);
        return;
    }
    level[idx] = plev;
}

// Pushes and pops beyond the stack are callers' bugs: the debug configuration
// stops before anything is written, with the place its message has always
// named; release refuses and reports them, so the stack never leaves its
// four entries.
#if PX_DEBUG
#define PAUSEMGR_STOP(line) _pxErrorAssertStop("0", "sys/pausemgr", line)
#else
#define PAUSEMGR_STOP(line) ((void)0)
#endif

PxBool CPauseMgr::PushLevel(PxUint16 plev)
{
    // Entry 0 is always in use, so three pushes fit: with levelIdx 3 the next index would be 4,
    // one past the array.
    if (levelIdx + 1 >= LEVEL_MAX) {
        PAUSEMGR_STOP(262);
        PxErrorPrint("CPauseMgr::PushLevel: stack full, level %d refused", plev);
        return PX_FALSE;
    }
    level[++levelIdx] = plev;
    return PX_TRUE;
}

PxBool CPauseMgr::PopLevel()
{
    if (levelIdx <= 0) {
        PAUSEMGR_STOP(274);
        PxErrorPrint("CPauseMgr::PopLevel: nothing to pop");
        return PX_FALSE;
    }
    --levelIdx;
    return PX_TRUE;
}

void CPauseMgr::InitLevel()
{
    // Entries above 0 keep old values, which is harmless because PushLevel writes an entry before
    // it becomes the top.
    levelIdx = 0;
    level[0] = 0;
}

void CPauseMgr::Init()
{
    InitLevel();
    enable = 1;
    flag = 0;
    reqFlag = 0;
    koma = 0;
    counter = 2;
}

PxBool CPauseMgr::CheckPauseOn()
{
    if (counter > 0) --counter;
#if PX_DEBUG
    // Only this test looks at enable. Switching it off blocks a new START pause, but one already
    // on can still be left, and PauseRequest still works.
    if (enable && PadPressed(kStart)) {
        counter = 2;
        return PX_TRUE;
    }
#endif
    return PX_FALSE;
}

PxBool CPauseMgr::CheckPauseOff()
{
    if (counter > 0) --counter;
#if PX_DEBUG
    // After a START press sets counter to 2, the first check here lowers it to 1 and refuses; the
    // second reaches 0 and reads the pad.
    if (counter != 0) return PX_FALSE;
    if (PadPressed(kStart)) {
        counter = 2;
        return PX_TRUE;
    }
    if (PadPressed(kStep) || g_Mouse.Press(PX_MOUSE_BUTTON_CENTER)) {
        koma = 1;
        counter = 2;
        return PX_TRUE;
    }
#endif
    return PX_FALSE;
}

void CPauseMgr::Main()
{
    // The Main before this one popped the level for a single step, so the pause is put back first.
    // Clearing reqFlag also drops a request made during that frame.
    if (koma) {
        PushLevel(3);
        flag = 1;
        koma = 0;
        reqFlag = 0;
    }
    if (flag) {
        if (!reqFlag) {
            if (!CheckPauseOff()) return;
            reqFlag = 1;
            // A START release waits with reqFlag set and pops in the next Main. A step falls
            // through and pops now, so the game runs until the next Main pushes level 3 again.
            if (koma != 1) return;
        }
        PopLevel();
        flag = 0;
        reqFlag = 0;
    } else if (reqFlag) {
        PushLevel(3);
        flag = 1;
        reqFlag = 0;
    } else if (CheckPauseOn()) {
        reqFlag = 1;
    }
}

const char* CPauseMgr::LevelName(PxUint16 plev)
{
    switch (plev) {
    case 1: return "Normal Pause !";
    case 2: return "Continue Pause !";
    case 3: return "Debug Pause !";
    case 4: return "All Pause !";
    case 5: return "Zel Pause !";
    default: return nullptr;
    }
}

void CPauseMgr::Draw() const
{
#if PX_DEBUG
    // The toggle's own text comes before the level name; levels without a name draw nothing.
    const char* name = flag ? "Pause !" : LevelName(GetLevel());
    if (name) ZtPrint(400, 240, "%s", name);
#endif
}
