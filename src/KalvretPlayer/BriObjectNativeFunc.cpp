// Script natives on one level object given by ID: hit points and state,
// move paths, rotation and posture, actions, motions, meshes and display.
// A script naming an object that is not loaded stops the program in every
// build. A native meant for another family of object stops the debug build
// and is ignored (logged) in release.
// Sections: [helpers] [hit points and state] [paths and posture] [actions and meshes] [registration]
#include "BaseObject.h"
#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvMatrixShot.h"
#include "KVEnemyObject.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"

#include <cmath>
#include <limits>

namespace Res = Kalvret::NativeData::Resource;
using Kalvret::NativeData::BaseObject;
using Kalvret::NativeData::KVEnemyObject;
using namespace Kalvret::NativeData;
using namespace BriObjectNative;

namespace {

// ---- [helpers] -------------------------------------------------------------------
KVEnemyObject* FindEnemy(PxSint32 ID, const char* native)
{
    BaseObject* obj = FindObject(ID, native);
    if (!obj) return nullptr;
    // A loaded object of another kind makes the cast yield null. Callers therefore test the
    // result, and still push an answer so that the script's stack stays balanced.
    KVEnemyObject* enemy = dynamic_cast<KVEnemyObject*>(obj);
    PX_ASSERT(enemy != NULL);
    if (!enemy) KALVRET_LOG("%s : not an enemy : ID = %d", native, ID);
    return enemy;
}

// Entry Mesh of the object's mesh list; null (logged) outside it.
CMesh* ListMesh(BaseObject* obj, PxSint32 Mesh, const char* native)
{
    // The sign is tested before the cast to size_t, and an empty slot is treated like a number
    // outside the list. With three entries, 0 to 2 are accepted if their slots are filled.
    if (Mesh >= 0 && size_t(Mesh) < obj->MeshList_.size() && obj->MeshList_[size_t(Mesh)])
        return obj->MeshList_[size_t(Mesh)];
    KALVRET_LOG("%s : no mesh %d : ID = %u", native, Mesh, obj->GetID());
    return nullptr;
}

// For natives that can do without a mesh: a missing action mesh and an action mesh without a CMesh
// both give null, which the caller has to test. The play natives use ActionMesh instead.
CMesh* MainCMesh(BaseObject* obj) { return obj->pActionMesh_ ? obj->pActionMesh_->GetCMesh() : nullptr; }

// The object's action mesh with its CMesh; the level runtime stops without one.
KalvretActionMesh* ActionMesh(BaseObject* obj)
{
    // The pointer is tested before GetCMesh is called through it. Callers dereference the returned
    // mesh at once, without a test of their own.
    KALVRET_ASSERT_EXP(obj->pActionMesh_ && obj->pActionMesh_->GetCMesh(), "pMesh_ != __null", "%s", "");
    return obj->pActionMesh_;
}

// Pops the arguments of a native that takes (id, value) and only looks the object up.
int LookUpOnly(BriVMTask& VM, const char* native)
{
    // The value is popped and dropped because the ID lies beneath it. The lookup's result is
    // unused; it is made for its stop on an ID that is not loaded.
    PopInt(VM);
    FindObject(PopInt(VM), native);
    return PushInt(VM, 0);
}

// Object type numbers that the assertion in Obj_SetMedal accepts. The two rock dust values are the
// ends of an inclusive range, 101 to 104.
constexpr PxSint32 kObjTypeSovietSoldier01B = 20, kObjTypeSovietSoldier11St1Boss = 81,
                   kObjTypeVietnamSoldier15 = 14, kObjTypeRockDust1 = 101, kObjTypeRockDust4 = 104;

}  // namespace

namespace BriVM {

// ---- [hit points and state] ---------------------------------------------------------
int BRF_Obj_GetMaxHP(BriVMTask& VM)
{
    KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_GetMaxHP");
    return PushFloat(VM, e ? e->MaxHP_ : 0.0f);
}

// Answers the maximum in force after the call, so a refused value returns the old one. Recorded
// damage is left alone, which means the current hit points move with the maximum: with 30 damage,
// raising it from 100 to 150 changes Obj_GetNowHP from 70 to 120.
int BRF_Obj_SetMaxHP(BriVMTask& VM)
{
    const float hp = PopFloat(VM);
    const PxSint32 ID = PopInt(VM);
    KVEnemyObject* e = FindEnemy(ID, "Obj_SetMaxHP");
    if (!e) return PushFloat(VM, 0.0f);
    if (FiniteHitPoints(hp, "Obj_SetMaxHP", ID)) e->MaxHP_ = hp;
    return PushFloat(VM, e->MaxHP_);
}

int BRF_Obj_GetNowHP(BriVMTask& VM)
{
    KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_GetNowHP");
    if (!e || !e->HitInfo_) return PushInt(VM, 0);
    // Current hit points are not stored but derived from the maximum and the damage taken. Nothing
    // is clamped here, so damage above the maximum gives a negative answer.
    return PushFloat(VM, e->MaxHP_ - e->HitInfo_->GetTotalDamage());
}

// Sets the current hit points by rewriting the damage, because Obj_GetNowHP derives them from it.
// MaxHP_ stays as it is.
int BRF_Obj_SetNowHP(BriVMTask& VM)
{
    const float hp = PopFloat(VM);
    const PxSint32 ID = PopInt(VM);
    KVEnemyObject* e = FindEnemy(ID, "Obj_SetNowHP");
    if (e && e->HitInfo_ && FiniteHitPoints(hp, "Obj_SetNowHP", ID)) {
        // Overwrites both players' damage: earlier damage is lost.
        const float d = e->MaxHP_ - hp;
        // The missing hit points are split evenly between the two players. With a maximum of 100
        // and hp 40, d is 60 and each player is given 30. An hp above the maximum makes d
        // negative: 120 gives each player -10.
        e->HitInfo_->SetDamage(0, d / 2.0f);
        e->HitInfo_->SetDamage(1, d / 2.0f);
    }
    return PushInt(VM, 0);
}

// This native and the four after it change nothing on the object. They take their two arguments,
// check that the object is loaded and answer 0.
int BRF_Obj_SetMaxBlowBack(BriVMTask& VM) { return LookUpOnly(VM, "Obj_SetMaxBlowBack"); }
int BRF_Obj_SetMaxKnockBack(BriVMTask& VM) { return LookUpOnly(VM, "Obj_SetMaxKnockBack"); }
int BRF_Obj_SetVanish(BriVMTask& VM) { return LookUpOnly(VM, "Obj_SetVanish"); }
int BRF_Obj_SetCollisionToWall(BriVMTask& VM) { return LookUpOnly(VM, "Obj_SetCollisionToWall"); }
int BRF_Obj_SetCollisionToEnemy(BriVMTask& VM) { return LookUpOnly(VM, "Obj_SetCollisionToEnemy"); }

int BRF_Obj_IsBlowBack(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_IsBlowBack");
    if (!obj) return PushInt(VM, 0);
    // The upper 16 bits of a state ID are its group, and groups 8 and 9 both count as blown back.
    // An ID of 0x00080003 gives 8, so the answer is 1. The cast to unsigned makes the shift fill
    // with zeros.
    const PxUint32 group = PxUint32(obj->StmAction_.GetNowStateID()) >> 16;
    return PushInt(VM, group == 8 || group == 9 ? 1 : 0);
}

int BRF_Obj_IsKnockBack(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_IsKnockBack");
    // Compares the whole state ID, so only this one state counts, unlike the group test in
    // Obj_IsBlowBack.
    return PushInt(VM, obj && obj->StmAction_.GetNowStateID() == STID_ACT_KNOCKBACK ? 1 : 0);
}

int BRF_Obj_SetAutoMode(BriVMTask& VM)
{
    // The argument is dropped unread and no object is looked up, so an ID that is not loaded does
    // not stop the program here. The pop is still needed to keep the stack balanced.
    PopInt(VM);
    return PushInt(VM, 0);
}

int BRF_Obj_SetItemDrop(BriVMTask& VM)
{
    // Both arguments have to leave the stack although neither is used; one left behind would be
    // popped later as if it belonged to another call.
    PopInt(VM);
    PopInt(VM);
    return PushInt(VM, 0);
}

int BRF_Obj_IsDamageState(BriVMTask& VM)
{
    KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_IsDamageState");
    if (!e) return PushInt(VM, 0);
    // State group 4 of StmBlain_ is enough by itself, whatever hit points remain. Other groups
    // fall through to the hit point test below.
    if ((PxUint32(e->StmBlain_.GetNowStateID()) >> 16) == 4) return PushInt(VM, 1);
    // Without a hit view the enemy has taken no damage.
    const float damage = e->HitInfo_ ? e->HitInfo_->GetTotalDamage() : 0.0f;
    // Exactly zero hit points left already counts. An enemy whose maximum was set to 0 by
    // Obj_SetDead therefore answers 1 even if it took no damage.
    return PushInt(VM, e->MaxHP_ - damage <= 0.0f ? 1 : 0);
}

int BRF_Obj_SetDead(BriVMTask& VM)
{
    if (KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_SetDead")) {
        // Sets the flag and also empties the hit points: with a maximum of 0, any recorded damage
        // of zero or more leaves nothing. The object is not removed here, so its ID can still be
        // looked up after this call.
        e->KillFlag_ = true;
        e->MaxHP_ = 0.0f;
    }
    return PushInt(VM, 0);
}

int BRF_Obj_SetVoiceHandle(BriVMTask& VM)
{
    const PxSint32 handle = PopInt(VM);
    if (KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_SetVoiceHandle")) e->VoiceHandle_ = sndHandle(handle);
    return PushInt(VM, 0);
}

int BRF_Obj_SetTextHandle(BriVMTask& VM)
{
    const PxSint32 handle = PopInt(VM);
    // The script's signed integer is stored as unsigned with the same bits, so -1 is kept as
    // 0xFFFFFFFF.
    if (KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_SetTextHandle")) e->TextHandle_ = PxUint32(handle);
    return PushInt(VM, 0);
}

// A native that sets one field of an object: pops the value, then the ID.
#define OBJ_FIELD_SETTER(native, field, pop)                                  \
    int BRF_Obj_##native(BriVMTask& VM)                                         \
    {                                                                           \
        const auto value = pop(VM);                                             \
        if (BaseObject* obj = FindObject(PopInt(VM), "Obj_" #native)) obj->field = value; \
        return PushInt(VM, 0);                                                  \
    }

// Serves as the pop argument of OBJ_FIELD_SETTER for bool fields: any value other than 0 becomes
// true.
bool PopFlag(BriVMTask& VM) { return PopInt(VM) != 0; }

// Expands to BRF_Obj_SetUseAlphaIfDead. The macro pops the value in a statement of its own before
// the ID, since the order of the two pops decides which argument is which.
OBJ_FIELD_SETTER(SetUseAlphaIfDead, DeadWithAlpha_, PopFlag)

int BRF_Obj_SetMedal(BriVMTask& VM)
{
    const PxSint32 count = PopInt(VM);
    if (KVEnemyObject* e = FindEnemy(PopInt(VM), "Obj_SetMedal")) {
        // The type is needed only by the assertion, and the attribute prevents an unused variable
        // warning in builds where the assertion compiles to nothing. The count is then stored for
        // any enemy type.
        [[maybe_unused]] const PxSint32 t = PxSint32(e->GetType());
        PX_ASSERT(t == kObjTypeSovietSoldier01B || t == kObjTypeSovietSoldier11St1Boss ||
                  t == kObjTypeVietnamSoldier15 || (t >= kObjTypeRockDust1 && t <= kObjTypeRockDust4));
        e->MedalNum_ = count;
    }
    return PushInt(VM, 0);
}

// ---- [paths and posture] -------------------------------------------------------------
int BRF_Obj_SetMovePath(BriVMTask& VM)
{
    // The script passes ID, path, label and frame in that order, so they come off the stack in
    // reverse.
    const PxSint32 frame = PopInt(VM);
    const PxSint32 label = PopInt(VM);
    const PxSint32 path = PopInt(VM);
    BaseObject* obj = FindObject(PopInt(VM), "Obj_SetMovePath");
    if (!obj) return PushInt(VM, 0);
    const IObjectData* data = obj->GetObjectData();
    // The path number is checked against the object's own data before it is used as an index.
    // Missing object data, a negative number, one past the end and a null path all end in the same
    // dropped call, and the path player keeps what it had.
    const IObjectMovePath* p =
        data && path >= 0 && PxUint32(path) < data->GetMovePathNum() ? data->GetMovePath(PxUint32(path)) : nullptr;
    // Without the path the player would have nothing to run: the call is dropped.
    if (!p) {
        KALVRET_LOG("Obj_SetMovePath : no path %d : ID = %u", path, obj->GetID());
        return PushInt(VM, 0);
    }
    // Only the path number has been checked by now; label and frame go to the path player as they
    // came, cast to unsigned.
    obj->PathPlayer_.SetMovePath(p, PxUint32(label), PxUint32(frame));
    return PushInt(VM, 0);
}

// A path speed that is not finite would leave the path player's distances
// not finite for good: it is refused and the speed before kept.
#define OBJ_SPEED_SETTER(native, field)                                                          \
    int BRF_Obj_##native(BriVMTask& VM)                                                            \
    {                                                                                              \
        const float value = PopFloat(VM);                                                          \
        BaseObject* obj = FindObject(PopInt(VM), "Obj_" #native);                                  \
        if (obj && !PxSetIfFinite(obj->field, value))                                              \
            KALVRET_LOG("Obj_" #native " : speed %f is not finite, %f kept : ID = %u", double(value), \
                        double(obj->field), obj->GetID());                                          \
        return PushInt(VM, 0);                                                                     \
    }

// Speeds go through the setter that refuses values that are not finite, while action numbers and
// their interpolation values are integers and are stored unchecked. The PathTrace and
// GotoPathLabel fields are separate sets, so setting one leaves the other unchanged.
OBJ_SPEED_SETTER(SetPathTraceSpeed, PathTraceSpeed_)
OBJ_FIELD_SETTER(SetPathTraceAction, PathTraceAction_, PopInt)
OBJ_FIELD_SETTER(SetPathTraceActionIntrp, PathTraceActionIntrp_, PopInt)
OBJ_SPEED_SETTER(SetGotoPathLabelSpeed, GotoPathLabelSpeed_)
#undef OBJ_SPEED_SETTER
OBJ_FIELD_SETTER(SetGotoPathLabelAction, GotoPathLabelAction_, PopInt)
OBJ_FIELD_SETTER(SetGotoPathLabelActionIntrp, GotoPathLabelActionIntrp_, PopInt)

int BRF_Obj_SetGotoLabel(BriVMTask& VM)
{
    const PxSint32 label = PopInt(VM);
    // Addresses the same PathPlayer_ that Obj_SetMovePath fills; only the label is passed, not a
    // path.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetGotoLabel")) obj->PathPlayer_.SetGotoLabel(PxUint32(label));
    return PushInt(VM, 0);
}

int BRF_Obj_SetRotIntrpFrame(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetRotIntrpFrame")) obj->SetLocaterRotIntrpFrame(unsigned(frames));
    return PushInt(VM, 0);
}

int BRF_Obj_SetRotIntrpEnable(BriVMTask& VM)
{
    const PxSint32 flag = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetRotIntrpEnable")) obj->SetLocaterRotIntrpEnable(flag != 0);
    return PushInt(VM, 0);
}

int BRF_Obj_KillBriVMTask(BriVMTask& VM)
{
    const PxSint32 task = PopInt(VM);
    // The task number is handed to the named object's own task manager, which need not be the one
    // running this script.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_KillBriVMTask")) obj->BriVMTaskMgr_.KillBriVMTask(PxUint32(task));
    return PushInt(VM, 0);
}

namespace {
constexpr float kPi = 3.1415927f;
// Yaw, pitch and roll differ only in the path player method they call. That method is the template
// argument, so the unit conversion and the refusal of bad angles exist once.
template <void (ObjectMovePathPlayer::*Set)(float, PxUint32)>
int SetRelative(BriVMTask& VM, const char* native)
{
    const PxSint32 frames = PopInt(VM);
    const float degrees = PopFloat(VM);
    BaseObject* obj = FindObject(PopInt(VM), native);
    // Scripts give degrees and the path player receives radians: 90 becomes about 1.5708. The
    // finite test below looks at this product rather than the input, so it also catches a finite
    // angle whose multiplication overflows, such as 2e38 in single precision.
    const float radians = degrees * kPi / 180.0f;
    // An angle that is not finite would turn the object by NaN for as long
    // as the ramp runs and start the next ramp from NaN: it is refused.
    if (!PxIsFinite(radians)) {
        KALVRET_LOG("%s : angle %f is not finite, the turn before kept : ID = %u", native, double(degrees), obj->GetID());
        return PushInt(VM, 0);
    }
    (obj->PathPlayer_.*Set)(radians, PxUint32(frames));
    return PushInt(VM, 0);
}
}  // namespace

// Script arguments for this native and the next two are ID, angle in degrees and frame count.
int BRF_Obj_SetRelativeYaw(BriVMTask& VM) { return SetRelative<&ObjectMovePathPlayer::SetRelativeYaw>(VM, "Obj_SetRelativeYaw"); }
int BRF_Obj_SetRelativePitch(BriVMTask& VM) { return SetRelative<&ObjectMovePathPlayer::SetRelativePitch>(VM, "Obj_SetRelativePitch"); }
int BRF_Obj_SetRelativeRoll(BriVMTask& VM) { return SetRelative<&ObjectMovePathPlayer::SetRelativeRoll>(VM, "Obj_SetRelativeRoll"); }

int BRF_Obj_GetLocaterY(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_GetLocaterY");
    // Reads the object's locater, not a mesh, so it also works for an object without one.
    return PushFloat(VM, obj ? obj->GetLocater().vPos_.y : 0.0f);
}

int BRF_Obj_GetDistFromCam(BriVMTask& VM)
{
    const PxSint32 horizontal = PopInt(VM);
    const PxSint32 ID = PopInt(VM);
    // The target object is required but takes no part in the distance. The check comes before the
    // lookup, so without a target this stops first, even when the ID is not loaded as well.
    KALVRET_ASSERT_EXP(Res::g_pTargetObj != nullptr, "Kalvret::NativeData::Resource::g_pTargetObj != __null", "%s", "");
    BaseObject* obj = FindObject(ID, "Obj_GetDistFromCam");
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    // Without a camera the answer is 0.0, which a script cannot tell from a true distance of zero.
    if (!obj || !cam) return PushFloat(VM, 0.0f);
    const PxVector* c = cam->GetPosition();
    const auto& p = obj->GetLocater().vPos_;
    const float vx = c->x - p.x;
    // A nonzero flag leaves out the height difference. For offsets of 3, 12 and 4 the full
    // distance is 13 and the horizontal one 5.
    const float vy = horizontal != 0 ? 0.0f : c->y - p.y;
    // The camera's z has the opposite sign to the level's, so it is negated before the
    // subtraction: camera z -10 and object z 4 are 6 apart.
    const float vz = -c->z - p.z;   // the camera in level coordinates
    return PushFloat(VM, std::sqrt(vx * vx + vy * vy + vz * vz));
}

OBJ_FIELD_SETTER(SetIsSitting, IsSitting_, PopFlag)
#undef OBJ_FIELD_SETTER

int BRF_Obj_SetIKStanding(BriVMTask& VM)
{
    const PxSint32 flag = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetIKStanding")) {
        obj->IKHeightOn_ = flag != 0;
        // The object keeps the flag even if it has no mesh; when there is one, it is told at once
        // so that both agree.
        if (CMesh* mesh = MainCMesh(obj)) mesh->SetIKEnable(obj->IKHeightOn_);
    }
    return PushInt(VM, 0);
}

int BRF_Obj_SetIKAiming(BriVMTask& VM)
{
    const float frames = PopFloat(VM);
    const PxSint32 flag = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetIKAiming")) {
        // The switch is set before the time is examined, so a NaN time still turns aiming on or
        // off and only leaves the speed alone.
        obj->IKAimOn_ = flag != 0;
        // A time that is not a number would make the aim's rate one for good: the
        // speed before is kept. No time, of either sign, is at once.
        if (std::isnan(frames)) return PushInt(VM, 0);
        // The speed is the share of the change made per frame: 20 frames give 0.05. Zero is
        // handled apart because dividing by -0.0 would give negative infinity; the comparison
        // matches both zeros and yields positive infinity.
        const float speed = frames == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / frames;
        // Turning on and turning off have their own speeds, and a call changes only the one for
        // the direction it asks for.
        if (flag != 0) obj->IKAimOnSpeed_ = speed;
        else obj->IKAimOffSpeed_ = speed;
    }
    return PushInt(VM, 0);
}

int BRF_Obj_GetHeight(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_GetHeight");
    return PushFloat(VM, obj ? obj->GetCurrentHeight() : 0.0f);
}

int BRF_GetHeight(BriVMTask& VM)
{
    // Takes a position instead of an object ID, so no object has to be loaded. The script passes
    // x, y, z and the pops run backwards.
    const float z = PopFloat(VM);
    const float y = PopFloat(VM);
    const float x = PopFloat(VM);
    float height;
    // The variable has no initial value, so this call has to write it on every path, including the
    // one where no floor is found.
    RcIKFloorHeight(x, y, z, &height);   // the no-floor height without a floor
    return PushFloat(VM, height);
}

// ---- [actions and meshes] ------------------------------------------------------------
int BRF_Obj_PlayAction(BriVMTask& VM)
{
    const PxSint32 intrp = PopInt(VM);
    const PxSint32 action = PopInt(VM);
    // An object without an action mesh or CMesh stops at the assertion in ActionMesh. The motion
    // speed natives below skip such an object instead.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_PlayAction")) ActionMesh(obj)->PlayAction(action, intrp);
    return PushInt(VM, 0);
}

int BRF_Obj_PlayActionFrame(BriVMTask& VM)
{
    // The frame is the script's last argument, after ID, action and interpolation, so it pops
    // first. The other three pop as in Obj_PlayAction.
    const PxSint32 frame = PopInt(VM);
    const PxSint32 intrp = PopInt(VM);
    const PxSint32 action = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_PlayActionFrame")) ActionMesh(obj)->PlayAction(action, intrp, frame);
    return PushInt(VM, 0);
}

int BRF_Obj_PlayMotion(BriVMTask& VM)
{
    const PxSint32 intrp = PopInt(VM);
    const PxSint32 motion = PopInt(VM);
    // The third argument is fixed at 0 here and in Obj_PlayMotionFrame; scripts have no way to
    // choose it.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_PlayMotion")) ActionMesh(obj)->PlayMotion(motion, intrp, 0);
    return PushInt(VM, 0);
}

int BRF_Obj_PlayMotionFrame(BriVMTask& VM)
{
    const PxSint32 frame = PopInt(VM);
    const PxSint32 intrp = PopInt(VM);
    const PxSint32 motion = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_PlayMotionFrame")) ActionMesh(obj)->PlayMotion(motion, intrp, 0, frame);
    return PushInt(VM, 0);
}

int BRF_Obj_SetMotionSpeed(BriVMTask& VM)
{
    const float speed = PopFloat(VM);
    BaseObject* obj = FindObject(PopInt(VM), "Obj_SetMotionSpeed");
    // Needs only the action mesh, not its CMesh. For an object without one the speed is dropped
    // silently and the script still gets its result.
    if (obj && obj->pActionMesh_) obj->pActionMesh_->SetMotionSpeed(speed);
    return PushInt(VM, 0);
}

int BRF_Obj_GetMotionSpeed(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_GetMotionSpeed");
    return PushFloat(VM, obj && obj->pActionMesh_ ? obj->pActionMesh_->GetMostionSpeed() : 0.0f);
}

int BRF_Obj_GetMotionLength(BriVMTask& VM)
{
    BaseObject* obj = FindObject(PopInt(VM), "Obj_GetMotionLength");
    CMesh* mesh = obj ? MainCMesh(obj) : nullptr;
    // The length comes from the CMesh, one level below the action mesh that holds the speed. If
    // either is absent the answer is 0.0.
    return PushFloat(VM, mesh ? mesh->GetMotionMax() : 0.0f);
}

int BRF_Obj_SetNodeHide(BriVMTask& VM)
{
    const PxSint32 hide = PopInt(VM);
    const PxSint32 node = PopInt(VM);
    const PxSint32 meshNo = PopInt(VM);
    // The mesh number is an index into the object's mesh list, and a wrong one is logged and
    // ignored. The node number is not checked here but passed on to the mesh.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetNodeHide"))
        if (CMesh* mesh = ListMesh(obj, meshNo, "Obj_SetNodeHide")) mesh->SetNodeHide(node, hide != 0);
    return PushInt(VM, 0);
}

int BRF_Obj_SetSelfShadow(BriVMTask& VM)
{
    const PxSint32 on = PopInt(VM);
    const PxSint32 meshNo = PopInt(VM);
    // The script says whether the shadow is on, while the mesh takes whether it is disabled, so
    // the flag is inverted: 0 passes true and any other value passes false.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetSelfShadow"))
        if (CMesh* mesh = ListMesh(obj, meshNo, "Obj_SetSelfShadow")) mesh->ForceDisableCastShadow(on == 0);
    return PushInt(VM, 0);
}

int BRF_Obj_SetCircleShadow(BriVMTask& VM)
{
    const PxSint32 on = PopInt(VM);
    const PxSint32 meshNo = PopInt(VM);
    // Inverts the flag in the same way as Obj_SetSelfShadow, but for the circle shadow; the two
    // settings are independent calls on the mesh.
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetCircleShadow"))
        if (CMesh* mesh = ListMesh(obj, meshNo, "Obj_SetCircleShadow")) mesh->ForceDisableCircleShadow(on == 0);
    return PushInt(VM, 0);
}

namespace {
// Code = mesh × 1000 + bone; the bone's world position, or 0.0 for a mesh
// or bone the object does not have.
int PushBoneAxis(BriVMTask& VM, int axis, const char* native)
{
    const PxSint32 code = PopInt(VM);
    BaseObject* obj = FindObject(PopInt(VM), native);
    if (!obj) return PushFloat(VM, 0.0f);
    // Code 2015 means mesh 2, bone 15, so only bones 0 to 999 can be named. Division rounds toward
    // zero: -5 gives mesh 0 and bone -5, refused by the bone test, and -1005 gives mesh -1,
    // refused by ListMesh.
    const PxSint32 meshNo = code / 1000;
    const PxSint32 bone = code - 1000 * meshNo;
    CMesh* mesh = ListMesh(obj, meshNo, native);
    const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr;
    // Has to come before the matrix list is read, since the bone number is used there as a plain
    // index.
    if (!shot || bone < 0 || bone >= shot->m_nNode) return PushFloat(VM, 0.0f);
    PxMatrix m;
    PxMatrixInit(m);
    // Starting from identity, the first product is just the mesh's world matrix, and the bone's
    // matrix is then applied within it. Matrix products do not commute, so swapping the two calls
    // would give a different position.
    PxMatrixMul(m, *mesh->GetWorldMatrix());
    PxMatrixMul(m, shot->m_pMtxList[bone]);
    // Elements 12, 13 and 14 hold the translation, so axis 0, 1 or 2 picks x, y or z.
    return PushFloat(VM, m.m[12 + axis]);
}
}  // namespace

// Each of the three natives takes the ID and code again and rebuilds the whole matrix to return
// one coordinate.
int BRF_Obj_GetObjBoneX(BriVMTask& VM) { return PushBoneAxis(VM, 0, "Obj_GetObjBoneX"); }
int BRF_Obj_GetObjBoneY(BriVMTask& VM) { return PushBoneAxis(VM, 1, "Obj_GetObjBoneY"); }
int BRF_Obj_GetObjBoneZ(BriVMTask& VM) { return PushBoneAxis(VM, 2, "Obj_GetObjBoneZ"); }

int BRF_MeshMan_ShowAll(BriVMTask& VM)
{
    const PxSint32 show = PopInt(VM);
    // Acts on the mesh manager as a whole, so there is no object ID to pop. Without a manager the
    // call does nothing.
    if (g_pMeshMan) g_pMeshMan->ShowAll(show != 0);
    return PushInt(VM, 0);
}

}  // namespace BriVM

// ---- [registration] -----------------------------------------------------------------
#define OBJECT_NATIVES(X)                                                                         \
    X(23, Obj_GetMaxHP) X(24, Obj_SetMaxHP) X(25, Obj_GetNowHP) X(26, Obj_SetNowHP)                 \
    X(27, Obj_SetMaxBlowBack) X(28, Obj_SetMaxKnockBack) X(29, Obj_SetMovePath)                     \
    X(30, Obj_SetPathTraceSpeed) X(31, Obj_SetPathTraceAction) X(32, Obj_SetPathTraceActionIntrp)  \
    X(33, Obj_SetGotoPathLabelSpeed) X(34, Obj_SetGotoPathLabelAction)                               \
    X(35, Obj_SetGotoPathLabelActionIntrp) X(36, Obj_SetGotoLabel) X(43, Obj_IsBlowBack)            \
    X(44, Obj_IsKnockBack) X(45, Obj_SetAutoMode) X(46, Obj_SetRotIntrpFrame)                         \
    X(47, Obj_SetRotIntrpEnable) X(48, Obj_KillBriVMTask) X(49, Obj_PlayAction) X(50, Obj_PlayMotion) \
    X(51, Obj_SetVanish) X(52, Obj_IsDamageState) X(53, Obj_SetRelativeYaw)                           \
    X(54, Obj_SetRelativePitch) X(55, Obj_SetRelativeRoll) X(56, Obj_SetCollisionToWall)             \
    X(57, Obj_SetCollisionToEnemy) X(58, Obj_GetLocaterY) X(59, Obj_PlayActionFrame)                  \
    X(60, Obj_PlayMotionFrame) X(61, Obj_GetDistFromCam) X(64, Obj_SetItemDrop) X(153, Obj_SetDead)  \
    X(154, Obj_SetIsSitting) X(155, Obj_SetIKStanding) X(156, Obj_SetIKAiming)                        \
    X(188, Obj_GetObjBoneX) X(189, Obj_GetObjBoneY) X(190, Obj_GetObjBoneZ)                           \
    X(216, Obj_SetMotionSpeed) X(217, Obj_GetMotionSpeed) X(218, Obj_GetMotionLength)                 \
    X(219, Obj_SetNodeHide) X(243, Obj_SetVoiceHandle) X(244, Obj_SetTextHandle)                      \
    X(245, Obj_SetSelfShadow) X(246, Obj_SetCircleShadow) X(251, Obj_SetUseAlphaIfDead)               \
    X(256, Obj_GetHeight) X(259, MeshMan_ShowAll) X(262, Obj_SetMedal) X(264, GetHeight)

// Called by KalvretRegisterObjectFramework. A new native needs its BRF_ function in namespace
// BriVM and a row in OBJECT_NATIVES; without the row this function does not register it.
void KalvretRegisterObjectStateNatives()
{
#define REGISTER_NATIVE(row, name) BriSetCallFunc(row, #name, BriVM::BRF_##name);
    // Each row turns into one call: X(23, Obj_GetMaxHP) becomes BriSetCallFunc(23, "Obj_GetMaxHP",
    // BriVM::BRF_Obj_GetMaxHP). The script name and the function name come from the same token, so
    // they cannot drift apart, and the macro brings its own semicolon because the rows have no
    // separators.
    OBJECT_NATIVES(REGISTER_NATIVE)
#undef REGISTER_NATIVE
}
