// Script natives of vehicles and the tank: the vehicles' and mounted guns'
// hit flash and its colour, the gunship missile's scale, the tank's gun turns, flashes, gun hit points and collision, and
// the track's material animation. A script naming an object that is not
// loaded stops the debug build; release gives the native's failure value (0,
// or 0.0 for float queries), logged. An object of a kind outside a native's
// list stops the debug build with the kind check and is ignored in release
// (logged).
// Sections: [helpers] [vehicles] [missile] [tank] [track] [registration]
#include "BaseNoAutoObject.h"
#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "IniFileDecl.h"
#include "KVEnemy_Tank.h"
#include "KVEnemy_Vehicle.h"
#include "KVObj_HindMissile.h"
#include "KVObj_VehicleGun.h"
#include "KalvretAssert.h"
#include "KalvretPlayerInit.h"
#include "ObjectTypeID.h"
#include "PxError.h"

using namespace Kalvret::NativeData;
using namespace BriObjectNative;

namespace BriVM {
namespace {

// ---- [helpers] -------------------------------------------------------------------
// The kind check as the scripts' object lists know them: the debug build
// stops with the check's text; release logs and skips the object.
bool KindCheck(bool ok, const char* exprText, const char* native, const BaseObject* obj)
{
#if PX_DEBUG
    // The file and line given to the stop are this helper's own for every caller, so the
    // expression text is what tells the checks apart. The native's name reaches only the release
    // log below.
    if (!ok) _pxErrorAssertStop(exprText, __FILE__, __LINE__);
#else
    (void)exprText;
#endif
    // Reads the object for its message, so callers must have ruled out a null object first.
    if (!ok) KALVRET_LOG("%s : wrong kind : ID = %u Type = %u", native, obj->GetID(), obj->GetType());
    return ok;
}

// Finds an object in two steps, first by type number and then by C++ class. A missing object, a
// wrong type and a wrong class all come back as null, so a native needs only one test before it
// uses the result.
template <class T>
T* FindKind(PxSint32 ID, unsigned int type, const char* exprText, const char* native)
{
    BaseObject* obj = FindObject(ID, native);
    // The null test must stay first: KindCheck's arguments already call GetType() on the object.
    if (!obj || !KindCheck(obj->GetType() == type, exprText, native, obj)) return nullptr;
    // A matching type number alone does not prove the class. The dynamic_cast turns a mismatch
    // into null, where a static_cast would give a pointer to the wrong layout.
    T* as = dynamic_cast<T*>(obj);
    if (!as) KALVRET_LOG("%s : wrong class : ID = %d Type = %u", native, ID, obj->GetType());
    return as;
}

KVEnemy_Tank* FindTank(PxSint32 ID, const char* native)
{
    return FindKind<KVEnemy_Tank>(ID, OBJ_TYPE_TANK, "pTargetObj->GetType() == OBJ_TYPE_TANK", native);
}

KVEnemy_TankCaterpillar* FindTrack(PxSint32 ID, const char* native)
{
    return FindKind<KVEnemy_TankCaterpillar>(ID, OBJ_TYPE_TANK_CATERPILLAR,
                                             "pTargetObj->GetType() == OBJ_TYPE_TANK_CATERPILLAR", native);
}

// The mounted guns of the gunships, the boss helicopter and the patrol ships.
bool IsMountedGunType(unsigned int t)
{
    // These numbers do not overlap the two sets below: 134 and 139 sit just outside the props' 135
    // to 138. An object therefore falls into one branch of the flash natives, whatever order the
    // branches are tested in.
    switch (t) {
    case 70: case 71: case 76: case 77: case 84: case 85: case 134: case 139: return true;
    default: return false;
    }
}
// The generic jeep and truck props.
bool IsVehiclePropType(unsigned int t) { return t >= 135 && t <= 138; }
// The vehicles the flash natives accept (the gunships are not among them).
bool IsFlashVehicleType(unsigned int t)
{
    switch (t) {
    case 60: case 61: case 62: case 63: case 69: case 75: case 92: return true;
    default: return t >= 118 && t <= 123;
    }
}

// A tank part 0..2 (body, left gun, right gun); another index is the script's bug, logged.
bool PartIndex(PxSint32 part, const char* native)
{
    // The part is signed and indexes the tank's arrays directly, so both bounds are needed: -1
    // would pass the upper test alone.
    if (part >= 0 && part < KVEnemy_Tank::kPartNum) return true;
    KALVRET_LOG("%s : no part %d", native, part);
    return false;
}

// The gun a side flag names: 0 the left gun, any other value the right.
ObjectHitInfoAdapter* GunHit(KVEnemy_Tank* tank, PxSint32 side)
{
    return side ? tank->HitInfoRightGun_ : tank->HitInfoLeftGun_;
}
// Returns a reference so that the getter and the setter share one choice of side:
// Obj_SetTankGunMaxHP assigns through it. The tank must not be null.
float& GunMaxHP(KVEnemy_Tank* tank, PxSint32 side) { return side ? tank->MaxHPRightGun_ : tank->MaxHPLeftGun_; }

// ---- [vehicles] ------------------------------------------------------------------
int BRF_VehicleObj_SetFlashEnable(BriVMTask& VM)
{
    // The last script argument is on top of the stack, so the flag comes off before the ID. Both
    // are popped before any early return, which keeps the stack level on the failure paths too;
    // the two pops match the argument count of row 248.
    const bool flag = PopInt(VM) != 0;
    BaseObject* obj = FindObject(PopInt(VM), "VehicleObj_SetFlashEnable");
    if (!obj) return PushInt(VM, 0);
    const unsigned int t = obj->GetType();
    if (!KindCheck(IsFlashVehicleType(t) || IsVehiclePropType(t) || IsMountedGunType(t),
                   "IsVehicle(pTargetObj->GetType())", "VehicleObj_SetFlashEnable", obj))
        return PushInt(VM, 0);
    // The flash switch is a different field in each of the three classes, so the type picks the
    // cast. If the cast fails, the object is left as it was.
    if (IsMountedGunType(t)) {
        if (auto* gun = dynamic_cast<KVObj_VehicleGun*>(obj)) gun->FlashEnable_ = flag;
    } else if (IsVehiclePropType(t)) {
        if (auto* prop = dynamic_cast<BaseNoAutoObject*>(obj)) prop->UseFlash_ = flag;
    } else if (auto* vehicle = dynamic_cast<KVEnemy_Vehicle*>(obj)) {
        vehicle->FlashEnable_ = flag;
    }
    return PushInt(VM, 0);
}

int BRF_VehicleObj_SetFlashColor(BriVMTask& VM)
{
    // Script order is ID, r, g, b, a, hence the reversed pops. Each has its own statement because
    // C++ leaves the evaluation order of function arguments unspecified; popping inside the
    // DvColorReal call could swap the channels.
    const float a = PopFloat(VM);
    const float b = PopFloat(VM);
    const float g = PopFloat(VM);
    const float r = PopFloat(VM);
    BaseObject* obj = FindObject(PopInt(VM), "VehicleObj_SetFlashColor");
    if (!obj) return PushInt(VM, 0);
    const unsigned int t = obj->GetType();
    // Mounted guns are not accepted here: type 70 passes VehicleObj_SetFlashEnable but fails this
    // check.
    if (!KindCheck(IsFlashVehicleType(t) || IsVehiclePropType(t), "IsVehicle(pTargetObj->GetType())",
                   "VehicleObj_SetFlashColor", obj))
        return PushInt(VM, 0);
    if (IsVehiclePropType(t)) {
        if (auto* prop = dynamic_cast<BaseNoAutoObject*>(obj)) prop->FlashColor_ = DvColorReal(r, g, b, a);
    } else if (auto* vehicle = dynamic_cast<KVEnemy_Vehicle*>(obj)) {
        vehicle->FlashColor_ = DvColorReal(r, g, b, a);
    }
    return PushInt(VM, 0);
}

// ---- [missile] -------------------------------------------------------------------
int BRF_MissileObj_SetScale(BriVMTask& VM)
{
    const float end = PopFloat(VM);
    const float start = PopFloat(VM);
    const PxSint32 frames = PopInt(VM);
    // The ID lies under the other three arguments, so it is popped last, inside the condition.
    if (auto* missile = FindKind<KVObj_HindMissile>(PopInt(VM), OBJ_TYPE_HELI_MISSILE,
                                                    "pObj->GetType() == OBJ_TYPE_HELI_MISSILE", "MissileObj_SetScale"))
        missile->SetScale(frames, start, end);
    return PushInt(VM, 0);
}

// ---- [tank] ----------------------------------------------------------------------
int BRF_Obj_SetTankGunRotate(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    const float angle = PopFloat(VM);
    const PxSint32 side = PopInt(VM);
    if (KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_SetTankGunRotate")) {
        // Any nonzero side means the right gun, the same convention as GunHit and GunMaxHP.
        if (side) tank->SetRightGunRotate(angle, frames);
        else tank->SetLeftGunRotate(angle, frames);
    }
    return PushInt(VM, 0);
}

int BRF_Obj_TankSetDamageFlashColor(BriVMTask& VM)
{
    const float b = PopFloat(VM);
    const float g = PopFloat(VM);
    const float r = PopFloat(VM);
    const PxSint32 part = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_TankSetDamageFlashColor");
    // The script passes no alpha; it is taken from the common ini settings at the time of the
    // call. With no tank the part is not examined, so a single failure is reported.
    if (tank && PartIndex(part, "Obj_TankSetDamageFlashColor"))
        tank->DamageFlashColor_[part].SetARGB(IniFileDecl::g_IniFile_Common.FlashColor[0], r, g, b);
    return PushInt(VM, 0);
}

int BRF_Obj_SetTankFlashEnable(BriVMTask& VM)
{
    const bool flag = PopInt(VM) != 0;
    const PxSint32 part = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_SetTankFlashEnable");
    // Parts count differently from sides: part 0 is the body and part 1 the left gun, while side 0
    // is the left gun.
    if (tank && PartIndex(part, "Obj_SetTankFlashEnable")) tank->FlashEnable_[part] = flag;
    return PushInt(VM, 0);
}

int BRF_Obj_GetTankGunMaxHP(BriVMTask& VM)
{
    const PxSint32 side = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_GetTankGunMaxHP");
    return PushFloat(VM, tank ? GunMaxHP(tank, side) : 0.0f);
}

int BRF_Obj_SetTankGunMaxHP(BriVMTask& VM)
{
    const float hp = PopFloat(VM);
    const PxSint32 side = PopInt(VM);
    const PxSint32 ID = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(ID, "Obj_SetTankGunMaxHP");
    if (!tank) return PushFloat(VM, 0.0f);
    // A refused value leaves the old maximum, and the push below then returns that. Current hit
    // points are derived from the maximum, so changing it moves them too: with 30 damage, going
    // from 100 to 150 takes them from 70 to 120.
    if (FiniteHitPoints(hp, "Obj_SetTankGunMaxHP", ID)) GunMaxHP(tank, side) = hp;
    return PushFloat(VM, GunMaxHP(tank, side));
}

int BRF_Obj_GetTankGunNowHP(BriVMTask& VM)
{
    const PxSint32 side = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_GetTankGunNowHP");
    // Current hit points are not stored; they are the maximum less the damage taken, with no
    // clamp: 100 with 120 damage gives -20.
    return PushFloat(VM, tank ? GunMaxHP(tank, side) - GunHit(tank, side)->GetTotalDamage() : 0.0f);
}

int BRF_Obj_SetTankGunNowHP(BriVMTask& VM)
{
    const float hp = PopFloat(VM);
    const PxSint32 side = PopInt(VM);
    const PxSint32 ID = PopInt(VM);
    KVEnemy_Tank* tank = FindTank(ID, "Obj_SetTankGunNowHP");
    if (!tank) return PushFloat(VM, 0.0f);
    ObjectHitInfoAdapter* hit = GunHit(tank, side);
    if (!FiniteHitPoints(hp, "Obj_SetTankGunNowHP", ID)) return PushFloat(VM, GunMaxHP(tank, side) - hit->GetTotalDamage());
    // Both players' damage is overwritten, half each.
    const float d = GunMaxHP(tank, side) - hp;
    // With a maximum of 100 and hp 40, d is 60 and each player's slot gets 30. An hp above the
    // maximum gives negative damage: 120 stores -10 in each.
    hit->SetDamage(0, d / 2.0f);
    hit->SetDamage(1, d / 2.0f);
    return PushFloat(VM, GunMaxHP(tank, side) - hit->GetTotalDamage());
}

int BRF_Obj_SetTankCollision(BriVMTask& VM)
{
    // Script order is ID, body, guns, so the guns' flag is on top.
    const bool guns = PopInt(VM) != 0;
    const bool body = PopInt(VM) != 0;
    if (KVEnemy_Tank* tank = FindTank(PopInt(VM), "Obj_SetTankCollision")) {
        tank->AttachBodyCollision(body);
        tank->AttachGunCollision(guns);
    }
    return PushInt(VM, 0);
}

// ---- [track] ---------------------------------------------------------------------
int BRF_Obj_TankPlayMaterialAnim(BriVMTask& VM)
{
    const PxSint32 anim = PopInt(VM);
    // The ID must be that of the track object itself; the tank's own ID fails the type check in
    // FindTrack.
    if (KVEnemy_TankCaterpillar* track = FindTrack(PopInt(VM), "Obj_TankPlayMaterialAnim"))
        track->PlayMaterialAnimation(anim);
    return PushInt(VM, 0);
}

int BRF_Obj_TankPlayMaterialAnimFrame(BriVMTask& VM)
{
    // Frame is the last script argument and comes off first, but the method takes the animation
    // before the frame.
    const PxSint32 frame = PopInt(VM);
    const PxSint32 anim = PopInt(VM);
    if (KVEnemy_TankCaterpillar* track = FindTrack(PopInt(VM), "Obj_TankPlayMaterialAnimFrame"))
        track->PlayMaterialAnimationFrame(anim, frame);
    return PushInt(VM, 0);
}

int BRF_Obj_TankSetMaterialAnimSpeed(BriVMTask& VM)
{
    const float speed = PopFloat(VM);
    if (KVEnemy_TankCaterpillar* track = FindTrack(PopInt(VM), "Obj_TankSetMaterialAnimSpeed"))
        track->SetMaterialAnimationSpeed(speed);
    return PushInt(VM, 0);
}

}  // namespace
}  // namespace BriVM

// ---- [registration] ----------------------------------------------------------------
#define VEHICLE_NATIVES(X)                                                                                    \
    X(158, Obj_SetTankGunRotate) X(160, Obj_TankPlayMaterialAnim) X(161, Obj_TankPlayMaterialAnimFrame)         \
    X(162, Obj_TankSetMaterialAnimSpeed) X(163, Obj_TankSetDamageFlashColor) X(168, Obj_GetTankGunMaxHP)        \
    X(169, Obj_SetTankGunMaxHP) X(170, Obj_GetTankGunNowHP) X(171, Obj_SetTankGunNowHP)                         \
    X(197, Obj_SetTankFlashEnable) X(248, VehicleObj_SetFlashEnable) X(250, Obj_SetTankCollision)               \
    X(257, MissileObj_SetScale) X(263, VehicleObj_SetFlashColor)

// Must run before a script calls one of these rows, since until then each holds the seam that
// stops. A native missing from the list above keeps its seam.
void KalvretRegisterVehicleNatives()
{
// Row 158 becomes BriSetCallFunc(158, "Obj_SetTankGunRotate", BriVM::BRF_Obj_SetTankGunRotate),
// and the call compares that string with the table's name for the row. The handlers sit in an
// unnamed namespace, so this expansion has to stay in the same source file.
#define REGISTER_NATIVE(row, name) BriSetCallFunc(row, #name, BriVM::BRF_##name);
    VEHICLE_NATIVES(REGISTER_NATIVE)
#undef REGISTER_NATIVE
}
