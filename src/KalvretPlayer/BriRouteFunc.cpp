// Script natives of the route player and the players' keys: route choice and
// change-over, route task kills, camera shakes, camera attachment, and the
// button masks. Arguments are popped last first; each pushes one result.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "GunMgr.h"
#include "IKControler.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Object/RcCollisionMng.h"
#include "RoutePlayer.h"

namespace Res = Kalvret::NativeData::Resource;

// Named as the table's rows; registered at start-up through BriSetCallFunc.
namespace BriVM {

namespace {

// Returns a reference, so the natives that go through here need g_pRoutePlayer to be set before a
// script calls them. BRF_AttachCamera and BRF_DetachCamera test the pointer themselves instead and
// do nothing without it.
RoutePlayer& Player()
{
    KALVRET_ASSERT0(Res::g_pRoutePlayer != __null);
    return *Res::g_pRoutePlayer;
}

// Mask bits 16..23: players 1 and 2, trigger, side button (twice), start.
typedef PxBool (*ButtonQuery)(PxUint8 pid, PxUint8 org);
// Tests each requested key with the query for its button and keeps the bits whose query answers
// yes, so the result is a subset of the mask and nonzero when at least one requested key matches.
// For mask 0x900000, bits 20 and 23 ask for the second player's trigger and start; with only the
// trigger down the result is 0x100000.
int KeyMask(PxSint32 mask, ButtonQuery shot, ButtonQuery side, ButtonQuery start)
{
    int result = 0;
    // Mask bits outside 16..23 are ignored and never appear in the result.
    for (int bit = 16; bit < 24; ++bit) {
        if (!(mask & (1 << bit))) continue;
        const int pid = bit < 20 ? 0 : 1;
        // Each player has four bits, so bits 17 and 18, or 21 and 22, give 1 and 2, and both fall
        // through to the side query.
        const int button = (bit - 16) % 4;
        const ButtonQuery query = button == 0 ? shot : (button == 3 ? start : side);
        if (query(PxUint8(pid), 0)) result |= 1 << bit;
    }
    return result;
}

// Fields stand in the order the script passes them, which is also the order StartShakeYaw and
// StartShakePitch take them.
struct ShakeArgs {
    float StartMax, StartMin, EndMax, EndMin, CycleFrame, ShakeFrame;
    bool  Random;
};

// Pops one statement at a time because the last argument, Random, is on top of the stack. A braced
// initialiser would run in field order and give StartMax the value meant for Random.
ShakeArgs PopShake(BriVMTask& VM)
{
    ShakeArgs a;
    a.Random = VM.Stack_.Pop().GetIntVal() != 0;
    a.ShakeFrame = VM.Stack_.Pop().GetFloatVal();
    a.CycleFrame = VM.Stack_.Pop().GetFloatVal();
    a.EndMin = VM.Stack_.Pop().GetFloatVal();
    a.EndMax = VM.Stack_.Pop().GetFloatVal();
    a.StartMin = VM.Stack_.Pop().GetFloatVal();
    a.StartMax = VM.Stack_.Pop().GetFloatVal();
    return a;
}

}  // namespace

// Differs from BRF_IsKeyPush only in the queries it hands to KeyMask: press queries here,
// held-state queries there.
int BRF_IsKeyTrg(BriVMTask& VM)
{
    const PxSint32 mask = VM.Stack_.Pop().GetIntVal();
    VM.Stack_.Push(BriVMStackValue(KeyMask(mask, GunMgr_GetShotPless, GunMgr_GetSWPress, GunMgr_GetStartPless)));
    return 0;
}

int BRF_IsKeyPush(BriVMTask& VM)
{
    const PxSint32 mask = VM.Stack_.Pop().GetIntVal();
    VM.Stack_.Push(BriVMStackValue(KeyMask(mask, GunMgr_GetShotOn, GunMgr_GetSWOn, GunMgr_GetStartOn)));
    return 0;
}

int BRF_SetRoute(BriVMTask& VM)
{
    // Script integers are signed, so a negative number wraps: -1 arrives as 4294967295.
    const PxUint32 no = PxUint32(VM.Stack_.Pop().GetIntVal());
    Player().SetRoute(no);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BRF_ChangeRoute(BriVMTask& VM)
{
    const PxUint32 no = PxUint32(VM.Stack_.Pop().GetIntVal());
    Player().ChangeRoute(no);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

// Works on the route player's own task manager. A kill asked for while that manager is in its pass
// is only reserved, and the script gets 0 whether or not the ID was found.
int BRF_Route_KillBriVMTask(BriVMTask& VM)
{
    const PxUint32 id = PxUint32(VM.Stack_.Pop().GetIntVal());
    Player().GetBriVMTaskManager()->KillBriVMTask(id);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BRF_StartShakeYaw(BriVMTask& VM)
{
    const ShakeArgs a = PopShake(VM);
    Player().StartShakeYaw(a.StartMax, a.StartMin, a.EndMax, a.EndMin, a.CycleFrame, a.ShakeFrame, a.Random);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BRF_StartShakePitch(BriVMTask& VM)
{
    const ShakeArgs a = PopShake(VM);
    Player().StartShakePitch(a.StartMax, a.StartMin, a.EndMax, a.EndMin, a.CycleFrame, a.ShakeFrame, a.Random);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BRF_AttachCamera(BriVMTask& VM)
{
    // The script passes object, mesh, node, so they come off the stack in reverse.
    const PxSint32 node = VM.Stack_.Pop().GetIntVal();
    const PxSint32 mesh = VM.Stack_.Pop().GetIntVal();
    const PxSint32 obj = VM.Stack_.Pop().GetIntVal();
    // The arguments are already popped and the result is pushed below in either case, so the stack
    // stays balanced without a route player.
    if (Res::g_pRoutePlayer) Res::g_pRoutePlayer->AttachParentObject(obj, mesh, node);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BRF_DetachCamera(BriVMTask& VM)
{
    if (Res::g_pRoutePlayer) Res::g_pRoutePlayer->DetachParentObject();
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

}  // namespace BriVM

// The function given with each number and name must pop exactly the arguments its scripts push and
// leave one result.
void KalvretRegisterRouteNatives()
{
    using namespace BriVM;
    BriSetCallFunc(7, "IsKeyTrg", BRF_IsKeyTrg);
    BriSetCallFunc(8, "IsKeyPush", BRF_IsKeyPush);
    BriSetCallFunc(9, "SetRoute", BRF_SetRoute);
    BriSetCallFunc(10, "ChangeRoute", BRF_ChangeRoute);
    BriSetCallFunc(11, "Route_KillBriVMTask", BRF_Route_KillBriVMTask);
    BriSetCallFunc(12, "StartShakeYaw", BRF_StartShakeYaw);
    BriSetCallFunc(13, "StartShakePitch", BRF_StartShakePitch);
    BriSetCallFunc(252, "AttachCamera", BRF_AttachCamera);
    BriSetCallFunc(253, "DetachCamera", BRF_DetachCamera);
}

// Registers the route natives itself, so a caller of this function need not do so separately.
void KalvretPlayerInit(KalvretFileServerLetterFunc fileServerLetter)
{
    KalvretSetFileServerLetter(fileServerLetter);
    KalvretRegisterRouteNatives();
    IKControler_SetFloorHeightFunc(&RcIKFloorHeight);   // the soldiers' foot IK stands on the stage floor
    KalvretRegisterObjectFramework();
}
