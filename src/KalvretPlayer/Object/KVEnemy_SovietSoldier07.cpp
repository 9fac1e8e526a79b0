// The rocket soldier kinds 07 and 12 and their rider variants: identity
// rows, the one attack row, the damage-pattern tables, the rocket made with
// the launcher, and the riders' moves and updates on or off their vehicle.
// Sections: [tables] [shared steps] [classes]
#include "KVEnemy_SovietSoldier07.h"

#include "KVEnemy_Gun.h"
#include "KVEnemy_RPGBullet.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "SMStateAttack.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

// ---- [tables] ----------------------------------------------------------------------

namespace {

// Both rocket kinds share this launcher, so a change to it reaches all four classes.
constexpr SoldierWeapon kLauncher = {1008, KVEnemy_RPGBullet::kModelBank, 0, 3, 1};
constexpr int kGunHitEntry = 12;

// Rows 07 and 12 have the same weapon, gun hit entry and last two action lists. They differ in
// name, model file, second value, the 0.3 against 0.467, and the group of four numbers, 191 to 194
// against 211 to 214.
constexpr SoldierKindRow kRow07 = {
    "SovietSoldier07", 113, 0, 1, -1, 0, 1, false, "m0070_sfu_no.adt", {{1, 0.3f}, {-1, 0.0f}}, kLauncher,
    kGunHitEntry, {191, 192, 193, 194}, {40, 41, 42, 43, 44, 49, 46, 48, 47, 50, 45}, {37, 38, 39},
};
constexpr SoldierKindRow kRow12 = {
    "SovietSoldier12", 104, 0, 1, -1, 0, 1, false, "m0120_sfu_no.adt", {{1, 0.467f}, {-1, 0.0f}}, kLauncher,
    kGunHitEntry, {211, 212, 213, 214}, {40, 41, 42, 43, 44, 49, 46, 48, 47, 50, 45}, {37, 38, 39},
};

// One list per part kind, both postures.
constexpr SoldierDamageTable kDamage07 = {
    false,
    {{4, 2, {16, 18, 15, 17}},
     {3, 2, {19, 20, 21}},
     {5, 2, {24, 26, 23, 25, 27}},
     {3, 2, {28, 29, 30}},
     {4, 3, {31, 33, 51, 32}},
     {4, 3, {34, 36, 52, 35}}},
    {},
};
// Each action is two lower than at the same place in kDamage07, for example 14 for 16 and 22 for
// 24, except 51 and 52, which are equal in both. Copying a list from one kind to the other would
// therefore play wrong actions.
constexpr SoldierDamageTable kDamage12 = {
    false,
    {{4, 2, {14, 16, 13, 15}},
     {3, 2, {17, 18, 19}},
     {5, 2, {22, 24, 21, 23, 25}},
     {3, 2, {26, 27, 28}},
     {4, 3, {29, 31, 51, 30}},
     {4, 3, {32, 34, 52, 33}}},
    {},
};

// The views are functions, not constants: the macros below take the name and call it at each use,
// so construction, initialisation and attack all start from the same global record.
SoldierRecordView View07() { return ViewSoldierRecord(IniFileDecl::g_IniFile_SovietSoldier07); }
SoldierRecordView View12() { return ViewSoldierRecord(IniFileDecl::g_IniFile_SovietSoldier12); }

// ---- [shared steps] ----------------------------------------------------------------

// The family's initialisation; a newly made launcher gets its rocket.
void InitializeRocketSoldier(KVEnemyObjectWithWeapon* pObj, BaseObject*& pGun2, const SoldierKindRow& row,
                             const SoldierRecordView& rec)
{
    // This has to be read before the shared setup, which is what makes a missing launcher.
    // Afterwards a new launcher and an old one would look the same.
    const bool hadLauncher = pObj->pGun_ != nullptr;
    SoldierKindInitialize(pObj, row, rec);
    // The first initialisation finds no launcher, gets one and goes on to make the rocket. The
    // second finds the launcher and stops here. A rocket that is already there, a launcher that
    // was not made or a missing object manager also ends it, so there is never a second rocket.
    if (hadLauncher || !pObj->pGun_ || pGun2 || !Res::g_pObjMgr) return;
    // The rocket is given both the launcher and the soldier, so the launcher has to exist by now.
    auto* rocket = new KVEnemy_RPGBullet(pObj->pGun_, pObj, Res::g_pObjMgr->GetFreeObjectID());
    // The parameter is a reference to the pointer, so this sets the soldier's own pGun2_. By
    // value, the member would stay null and every attack would be refused.
    pGun2 = rocket;
    Res::g_pObjMgr->AddObject(rocket);
    // The rocket's mesh joins the soldier's list once, as the rocket is made once.
    pObj->MeshList_.push_back(rocket->GetActionMesh()->GetCMesh());
}

// Every attack type fires the rocket with entry 0 of the record.
void FireRocket(KVEnemyObject* pObj, BaseObject* launcher, BaseObject* rocket, int action, const SoldierRecordView& rec,
                int Frame)
{
    // The assertion reports the missing weapon, and the test after it still leaves the attack
    // undone where the assertion does not stop the program.
    KALVRET_ASSERT(launcher && rocket, "DoAttack : the launcher of ID = %u is not made", pObj->GetID());
    if (!launcher || !rocket) return;
    // Interpolation and fire frames come from entry 0 whatever the attack type was. Only the
    // action differs between the kinds: 7 for kind 07 and 6 for kind 12, given by the macro lines
    // at the end.
    const int interp = int(rec.AttackInterpFrame[0]);
    const PxUint32 fire = rec.AttackFrame[0];
    const int target = int(pObj->GetAttackTarget());
    // The lambda refers to locals and parameters of this function, so it must be run before the
    // function returns. The rocket is made visible inside it, so it shows only when the firing
    // state is really created.
    SoldierKindAttackFrame(pObj, [&](SMStateMachine* stm) -> SMStateBase* {
        rocket->GetActionMesh()->SetEnable(true);
        return new SMStateAction_FireRPG(stm, pObj, launcher, rocket, action, interp, fire, target, Frame,
                                         g_IniFile_Common.FrameUntilRPGBulletHit);
    });
}

// The rider on its zero point: the bone's place, and its turn when asked.
void PlaceAtZeroPoint(KVEnemyObjectChildWithWeapon* pObj)
{
    // Elements 12, 13 and 14 hold the position. Without UseParentNullDir_ the rider keeps its own
    // rotation and only its place follows the bone.
    const MUMATRIX& zero = pObj->CurrentZeroPoint_;
    pObj->MoveToLocater_.vPos_ = MUVECTOR(zero.m[12], zero.m[13], zero.m[14]);
    if (pObj->UseParentNullDir_) pObj->MoveToLocater_.SetRotMatrix(zero);
}

void DetachSoldierAndLauncher(KVEnemyObjectWithWeapon* pObj)
{
    // The soldier and its launcher are released, each only if it has hit info. The rocket is left
    // alone, so one already fired keeps its collision.
    if (pObj->GetHitInfo()) pObj->GetHitInfo()->DetachObject();
    if (pObj->pGun_ && pObj->pGun_->GetHitInfo()) pObj->pGun_->GetHitInfo()->DetachObject();
}

}  // namespace

const SoldierKindRow& SovietSoldier07Row() { return kRow07; }
const SoldierKindRow& SovietSoldier12Row() { return kRow12; }

// The standing soldier and the rider of a kind share this lookup, which keeps their reactions the
// same.
int SovietSoldier07GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage07);
}
int SovietSoldier12GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage12);
}

// ---- [classes] ---------------------------------------------------------------------

// What the standing kinds and the riders share, over their base class.
#define ROCKET_KIND_METHODS(Name, Base, kRow, View, Action, Patern)                                   \
    Name::Name(const IObjectData* pObjData) : Base(pObjData)                                           \
    {                                                                                                  \
        SoldierKindConstruct(this, kRow, View());                                                      \
        pGun2_ = nullptr;                                                                              \
    }                                                                                                  \
    Name::~Name() { SoldierKindDestroy(this); }                                                        \
    void Name::OnInitialize()                                                                          \
    {                                                                                                  \
        Base::OnInitialize();                                                                          \
        InitializeRocketSoldier(this, pGun2_, kRow, View());                                           \
    }                                                                                                  \
    void Name::OnSleep()                                                                               \
    {                                                                                                  \
        Base::OnSleep();                                                                               \
        if (pGun2_) pGun2_->OnSleep();                                                                 \
    }                                                                                                  \
    void Name::DetachAllCollision() { DetachSoldierAndLauncher(this); }                                \
    void Name::DoAttack(int, int Frame, int) { FireRocket(this, pGun_, pGun2_, Action, View(), Frame); } \
    void Name::GetDamagePatern(int HitPart, int& ActionNo) { ActionNo = Patern(this, HitPart); }

// A standing kind needs nothing beyond the shared methods. Its base class KVEnemyObjectWithRPG is
// the only thing fixed here; moving and updating are not defined for it by these macros, unlike
// for the riders below.
#define ROCKET_SOLDIER_METHODS(Name, kRow, View, Action, Patern) \
    ROCKET_KIND_METHODS(Name, KVEnemyObjectWithRPG, kRow, View, Action, Patern)

// Attached, the vehicle's update places the rider on its bone and runs it;
// detached, the rider runs itself from the last place on that bone.
#define ROCKET_RIDER_METHODS(Name, kRow, View, Action, Patern)                                        \
    ROCKET_KIND_METHODS(Name, KVEnemyObjectChildWithWeapon, kRow, View, Action, Patern)                \
    void Name::OnAwake()                                                                               \
    {                                                                                                  \
        KVEnemyObjectChildWithWeapon::OnAwake();                                                       \
        if (pGun2_) pGun2_->OnAwake();                                                                 \
    }                                                                                                  \
    void Name::OnMove()                                                                                \
    {                                                                                                  \
        if (!IsAttached_) OnMoveDefault();                                                             \
    }                                                                                                  \
    void Name::OnUpdate() { UpdateOnZeroPoint(IsMatrixInited_, !IsAttached_); }                       \
    void Name::OnMoveFromParent() { OnMoveDefault(); }                                                 \
    void Name::OnUpdateFromParent()                                                                    \
    {                                                                                                  \
        FollowParentBone();                                                                            \
        UpdateOnZeroPoint(pParentObj_ != nullptr, true);                                               \
    }                                                                                                  \
    void Name::UpdateOnZeroPoint(bool Place, bool Run)                                                 \
    {                                                                                                  \
        if (Place) PlaceAtZeroPoint(this);                                                             \
        if (Run) OnUpdateDefault();                                                                    \
    }                                                                                                  \
    void Name::OnMoveDefault() { RocketSoldierSteps::Move(this, pGun2_); }                             \
    void Name::OnUpdateDefault() { RocketSoldierSteps::Update(this, pGun2_, true); }                   \
    void Name::OnMoveRPG(BaseObject* pGun, bool IsBullet) { RocketSoldierSteps::Weapon(this, pGun, IsBullet); }

// These lines generate all methods of the four classes, so row, view, action and damage lookup of
// one kind must agree within a line. The constructor nulls pGun2_, which the rocket setup relies
// on. For a rider, OnUpdate places it once its matrix is set but runs it only when detached, while
// OnUpdateFromParent follows the bone, places it if it has a parent and runs it in any case. An
// attached rider is thus run once a frame, by its vehicle.
ROCKET_SOLDIER_METHODS(KVEnemy_SovietSoldier07, kRow07, View07, 7, SovietSoldier07GetDamagePatern)
ROCKET_SOLDIER_METHODS(KVEnemy_SovietSoldier12, kRow12, View12, 6, SovietSoldier12GetDamagePatern)
ROCKET_RIDER_METHODS(KVEnemy_SovietSoldier07b, kRow07, View07, 7, SovietSoldier07GetDamagePatern)
ROCKET_RIDER_METHODS(KVEnemy_SovietSoldier12b, kRow12, View12, 6, SovietSoldier12GetDamagePatern)

}  // namespace Kalvret::NativeData
