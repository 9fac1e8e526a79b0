// Item boxes and their items.
// Sections: [tables] [box] [item]
#include "KVItemBox.h"

#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretHud.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "PlayerEffect.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "Resolution.h"
#include "RoutePlayer.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"
#include "sound/SoundMgr.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

// ---- [tables] ----------------------------------------------------------------------
namespace {

// Runs a breakable box and the collectable inside it as two linked objects. Hits on the box add up
// against rising thresholds until it breaks, and the break wakes the item at the box's position.
// From then on the box's update also moves and updates the item, while the item, once collected
// and faded, asks the object manager to put both to sleep. The constant tables choose model,
// nodes, effects and bonus from the object's type, so the rest of the code has few branches on it.
constexpr PxUint32 kObjectVarNum = 256;
// Box 205 gets item 2005, the row without a name, and so breaks open without a bonus.
constexpr unsigned int kItemTypeOffset = 1800;
constexpr float kDegToRad = 3.1415927f / 180.0f;

// The visible list holds node pairs by damage level, and meshSize counts the levels with the
// broken one included. A level with a single node names it twice, as the drum can's level 3 does
// with {7, 7}.
struct BoxVariant {
    int model, motionEntry, matEntry;
    int hideFirst, hideLast;        // nodes hidden at construction
    int meshSize;
    int visible[8];
    int colID;
    const char* hitEffect;
    PxSint32 hitSound;
};
constexpr BoxVariant kDrumCan = {5, 26, 12, 1, 8, 4, {1, 2, 3, 4, 5, 6, 7, 7}, 5, "EF_3D_HT_IRON", 86};
// With three levels the box is broken at level 2, which shows node 5; the last pair only fills the
// array.
constexpr BoxVariant kWoodenBox = {6, 27, 13, 0, 6, 3, {1, 2, 3, 4, 5, 5, 5, 5}, 6, "EF_3D_HT_WOOD_N", 87};

struct ItemRow {
    unsigned int type;
    int model, motionEntry, matEntry, colID;
    const char* name;        // null: gives nothing
    const char* getEffect;
    int hudKind;
    const char* lifeEffect[2];
};
// Row positions matter: row 0 is the fallback for unknown types, and the item constructor tests
// for row 5 by its index. Add or move rows only with both in mind.
constexpr ItemRow kItems[] = {
    {2000, 0, 21, 7, 0, "ISD_LIFE_L", "EF_3D_SNT_ITEM_GET_GREEN", 0,
     {"EF_2D_DSP_LIFE_PLUS_2_1P", "EF_2D_DSP_LIFE_PLUS_2_2P"}},
    {2001, 2, 23, 9, 2, "ISD_HAIRBAND", "EF_3D_SNT_ITEM_GET_RED", 2, {nullptr, nullptr}},
    {2002, 1, 22, 8, 1, "ISD_LIFE_S", "EF_3D_SNT_ITEM_GET_GREEN", 1,
     {"EF_2D_DSP_LIFE_PLUS_1_1P", "EF_2D_DSP_LIFE_PLUS_1_2P"}},
    {2003, 3, 24, 10, 3, "ISD_MEDAL_G", "EF_3D_SNT_ITEM_GET_YELLOW", 3, {nullptr, nullptr}},
    {2004, 4, 25, 11, 4, "ISD_MEDAL_S", "EF_3D_SNT_ITEM_GET_YELLOW", 4, {nullptr, nullptr}},
    {2005, 0, 21, 7, 0, nullptr, nullptr, -1, {nullptr, nullptr}},
};

// Types other than 2001..2004 use the 2000 row's model; 2005 gives nothing.
int ItemRowOf(unsigned int type)
{
    // Type 2003 gives row 3 and 2005 gives row 5, while a type not listed, such as 2010, gives row
    // 0 and with it the full ISD_LIFE_L bonus.
    for (int i = 0; i < int(std::size(kItems)); ++i)
        if (kItems[i].type == type) return i;
    return 0;
}

const BoxVariant& VariantOf(const KVItemBox& box) { return box.IsDrumCan() ? kDrumCan : kWoodenBox; }

void SetAlpha(BaseObject* obj, float alpha)
{
    if (CMesh* mesh = obj->GetActionMesh() ? obj->GetActionMesh()->GetCMesh() : nullptr) mesh->SetAlpha(alpha);
}

// Called at each wake, so path speeds and actions changed since the last one do not carry over.
void SetPathDefaults(BaseObject* obj)
{
    obj->UsePathTrace_ = true;
    obj->PathTraceSpeed_ = obj->GotoPathLabelSpeed_ = 0.0f;
    obj->PathTraceAction_ = obj->GotoPathLabelAction_ = 0;
    obj->PathTraceActionIntrp_ = obj->GotoPathLabelActionIntrp_ = 1;
}

// Picks one of ten steps from the minimum towards the maximum and turns degrees into radians. The
// step runs from 0 to 9, so the maximum itself is not reached: a range of 0 to 100 gives 0, 10, up
// to 90 degrees.
float SpinAngle(int axis, int set)
{
    // The static tables keep addresses, not values, so each call reads the numbers the parameters
    // hold at that time.
    static const float* const kMax[3] = {g_IniFile_Common.DrumCanBlowBack_RotX_Max, g_IniFile_Common.DrumCanBlowBack_RotY_Max,
                                         g_IniFile_Common.DrumCanBlowBack_RotZ_Max};
    static const float* const kMin[3] = {g_IniFile_Common.DrumCanBlowBack_RotX_Min, g_IniFile_Common.DrumCanBlowBack_RotY_Min,
                                         g_IniFile_Common.DrumCanBlowBack_RotZ_Min};
    const float mx = kMax[axis][set];
    const float mn = kMin[axis][set];
    // A range from the parameter file too wide for a float stays between its ends.
    return PxStepBetween(mn, mx, float(Res::g_RandGen.rand() % 10u), 10.0f) * kDegToRad;
}

}  // namespace

// ---- [box] -------------------------------------------------------------------------

KVItemBox::KVItemBox(const IObjectData* record) : KVEnemyObject(record)
{
    // The variables are allocated once here; later initializations only clear them.
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    ObjectBriVMVarMgr_.ClearVariable();
    const BoxVariant& v = VariantOf(*this);
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(kBank, v.model, v.motionEntry, 0, GetID(), kBank, v.matEntry);
    CMesh* mesh = pActionMesh_->GetCMesh();
    // Hide the whole range first, then let ShowLevelNodes bring back the pair for level 0. For the
    // drum can, nodes 1 to 8 go dark and 1 and 2 return.
    for (int n = v.hideFirst; n <= v.hideLast; ++n)
        if (mesh) mesh->SetNodeHide(n, PX_TRUE);
    // IsBroken compares against this value, and with the initial 0 it would call a new box broken.
    MeshSize_ = v.meshSize;
    const float* hp = IsDrumCan() ? g_IniFile_Common.ItemDrumCanMaxHP : g_IniFile_Common.ItemBoxMaxHP;
    // The cast saturates, so a parameter too large for an int becomes the largest int instead of
    // an undefined conversion.
    for (int i = 0; i < 4; ++i) MaxHPList_[i] = PxSatCast<int>(hp[i]);
    for (int i = 0; i < 8; ++i) VisibleNode_[i] = v.visible[i];
    ShowLevelNodes(0, true);
    if (mesh) {
        mesh->SetCategory(0);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    pActionMesh_->PlayMotion(0, 0, 0);
    if (mesh) mesh->SetMaterialMotion(0, 2, 0.0f);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(mesh);
    MaxHP_ = float(MaxHPList_[0]);
    VanishFrame_ = VanishLength_ = g_IniFile_Common.DrumCanVanishFrame;
}

KVItemBox::~KVItemBox()
{
    // The slot is released by its mesh, so this must come before the action mesh is deleted.
    if (Res::g_pZelSlotMgr && pActionMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(pActionMesh_->GetCMesh());
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVItemBox::ShowLevelNodes(int level, bool show)
{
    CMesh* mesh = pActionMesh_->GetCMesh();
    // Level -1 and levels from 4 up are ignored, as their pair would lie outside the eight
    // entries.
    if (!mesh || level < 0 || 2 * level + 1 >= 8) return;
    mesh->SetNodeHide(VisibleNode_[2 * level], show ? PX_FALSE : PX_TRUE);
    mesh->SetNodeHide(VisibleNode_[2 * level + 1], show ? PX_FALSE : PX_TRUE);
}

void KVItemBox::OnInitialize()
{
    // Calls BaseObject directly, so KVEnemyObject's own initialization is not run from here.
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    // Nine angles in set order (x, y, z each), then the set.
    float angle[3][3];
    // Ten numbers are always drawn from the shared generator although only three angles are used.
    // Drawing fewer, or in another order, would shift the random results of everything that draws
    // later.
    for (int set = 0; set < 3; ++set)
        for (int axis = 0; axis < 3; ++axis) angle[set][axis] = SpinAngle(axis, set);
    const int set = int(Res::g_RandGen.rand() % 3u);
    MUQUATER qx, qy, qz;
    MUQUATERRotationAxis(&qx, MUVECTOR(1.0f, 0.0f, 0.0f), angle[set][0]);
    MUQUATERRotationAxis(&qy, MUVECTOR(0.0f, 1.0f, 0.0f), angle[set][1]);
    MUQUATERRotationAxis(&qz, MUVECTOR(0.0f, 0.0f, 1.0f), angle[set][2]);
    // Quaternion products depend on their order, so swapping the factors gives a different spin
    // for the same angles.
    BlowBackRot_ = qy * qx * qz;
}

void KVItemBox::OnAwake()
{
    OnInitialize();
    KVEnemyObject::OnAwake();
    HitInfo_->AttachObject(this, kBank, VariantOf(*this).colID);
    // The item is made at the first wake and kept for later ones, which also keeps its mesh from
    // entering MeshList_ twice. Without an object manager there is no item, so other methods test
    // pItem_ before use.
    if (!pItem_ && Res::g_pObjMgr) {
        pItem_ = new KVItemObject(this, GetType() + kItemTypeOffset, Res::g_pObjMgr->GetFreeObjectID());
        Res::g_pObjMgr->AddObject(pItem_);
        MeshList_.push_back(pItem_->GetActionMesh()->GetCMesh());
    }
    SetPathDefaults(this);
    CurrentDamageLevel_ = 0;
    pActionMesh_->SetEnable(true);
}

// A drum can with four levels needs three calls: the first two raise the threshold, the third
// breaks it. Further calls return at once.
void KVItemBox::SetNextDamageLevel()
{
    if (IsBroken()) return;
    const int level = ++CurrentDamageLevel_;
    // This second test sees the raised level, so it holds only in the call that breaks the box.
    if (IsBroken()) {
        // Ends hit detection, so shots at the flying wreck no longer count.
        HitInfo_->DetachObject();
        // Without a route player or a camera curve, the origin stands in for the camera.
        MUVECTOR camera(0.0f, 0.0f, 0.0f);
        if (Res::g_pRoutePlayer) {
            const CameraControlPoint p = Res::g_pRoutePlayer->GetCameraControlPoint();
            if (p.pBezCrv_) camera = p.pBezCrv_->GetPos(p.BezT_);
        }
        MUVECTOR away = MoveToLocater_.vPos_ - camera;
        MUVECTORNormalize(&away, away);
        BlowBackDir_ = away * g_IniFile_Common.DrumCanBlowBack_Z;
        // Overwrites the vertical part after scaling, so the upward launch speed does not depend
        // on the camera's height.
        BlowBackDir_.y = g_IniFile_Common.DrumCanBlowBack_Y;
        StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
        // The item appears where the box stood, before the box is lifted.
        if (pItem_) pItem_->OnAwake();
        MoveToLocater_.vPos_.y += g_IniFile_Common.DrumCanBlowBackHeight;
    } else {
        // Thresholds count total damage from the start, not damage per level, so the hit total is
        // not reset here.
        MaxHP_ = float(MaxHPList_[level]);
    }
    // Hiding comes before showing, so a node listed for both levels would stay visible.
    ShowLevelNodes(level - 1, false);
    ShowLevelNodes(level, true);
}

void KVItemBox::OnMove()
{
    CMesh* mesh = pActionMesh_->GetCMesh();
    // Flight and fade go on only while the mesh is enabled; hiding it at the end of the fade also
    // stops the movement.
    if (IsBroken() && mesh && mesh->GetEnable()) {
        if (VanishFrame_ > 0.0f) {
            // Over the length it was built with: a reload reaches built boxes
            // only when they are built again.
            mesh->SetAlpha(VanishFrame_ / VanishLength_);
            VanishFrame_ -= 1.0f;
        } else {
            pActionMesh_->SetEnable(false);
        }
        MoveToLocater_.qRot_ = MoveToLocater_.qRot_ * BlowBackRot_;
        // Gravity is taken off the speed before the speed moves the box, once per frame.
        BlowBackDir_.y -= g_IniFile_Common.DrumCanG;
        MoveToLocater_.vPos_ += BlowBackDir_;
        const float floor = CurrentHeight_ + g_IniFile_Common.DrumCanBoundHeight;
        if (floor > MoveToLocater_.vPos_.y) {
            // On reaching the floor the box is set just above it, and its vertical speed is turned
            // round and halved: -4 becomes 2.
            MoveToLocater_.vPos_.y = floor + 0.5f;
            BlowBackDir_.y = BlowBackDir_.y / -2.0f;
        }
    }
    HitInfo_->Update();
    // Index 2 asks for a hit by either player; the loop then handles each player apart, so both
    // can score in the same frame.
    if (HitInfo_->IsHit(2)) {
        const BoxVariant& v = VariantOf(*this);
        const HitState* state = HitInfo_->GetHitState();
        for (PxSint32 pid = 0; pid < 2; ++pid) {
            if (!HitInfo_->IsHit(unsigned(pid))) continue;
            PlMgr_addScore(pid, g_IniFile_Common.ScoreHitItemBox);
            // A player in rage mode still scores but gets no hit effect, and without a hit state
            // there is no position to put one at.
            if (!PlMgr_isRageMode(pid) && state)
                KalvretEffect_CreateHit(v.hitEffect, state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
            PlMgr_onHitShot(pid, HITSHOT_NORMAL);
        }
        // The sound plays once even when both players hit. The loop after it lets one strong hit
        // pass several levels: with thresholds 10, 20 and 30, a total of 25 passes two and stops
        // at 30.
        if (pSoundMgr) SoundMgr_Play(v.hitSound);
        while (HitInfo_->GetTotalDamage() >= MaxHP_ && !IsBroken()) SetNextDamageLevel();
    }
    KVEnemyObject::OnMove();
}

void KVItemBox::OnUpdate()
{
    UpdateLocater();
    pActionMesh_->UpdateMotion(IKHeightOn_, CurrentHeight_);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
    // The item moves before it updates, so its locater is built from this frame's position.
    if (IsBroken() && pItem_) {
        pItem_->OnMove();
        pItem_->OnUpdate();
    }
}

void KVItemBox::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
    if (pItem_) pItem_->OnSleep();
}

// ---- [item] ------------------------------------------------------------------------

KVItemObject::KVItemObject(KVEnemyObject* pParentObj, unsigned int Type, unsigned int ID)
    : BaseObject(Type, ID), pParentObj_(pParentObj), row_(ItemRowOf(Type))
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    ObjectBriVMVarMgr_.ClearVariable();
    // The empty item borrows row 0's model, but row_ stays 5, so AddBonus still gives nothing.
    const ItemRow& row = kItems[row_ == 5 ? 0 : row_];
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(KVItemBox::kBank, row.model, row.motionEntry, 0, ID, KVItemBox::kBank, row.matEntry);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) {
        mesh->SetCategory(0);
        mesh->SetType(int(Type));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    pActionMesh_->PlayMotion(0, 0, 2);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->SetMaterialMotion(0, 2, 0.0f);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    NoCollision_ = true;   // the floor pass does not lift the item
    MeshList_.push_back(pActionMesh_->GetCMesh());
}

KVItemObject::~KVItemObject()
{
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVItemObject::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
}

void KVItemObject::OnAwake()
{
    OnInitialize();
    BaseObject::OnAwake();
    HitInfo_->AttachObject(this, KVItemBox::kBank, kItems[row_].colID);
    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    SetPathDefaults(this);
    // Copies the parent's position at this moment, so the box must call this before it lifts
    // itself. The rotation is not copied: the item starts unturned.
    MoveToLocater_.vPos_ = pParentObj_->MoveToLocater_.vPos_;
    MoveToLocater_.qRot_ = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
    MoveToLocater_.vScale_ = pParentObj_->MoveToLocater_.vScale_;
    VanishFrame_ = VanishLength_ = g_IniFile_Common.ItemVanishFrame;
    SetAlpha(this, 1.0f);
    pActionMesh_->SetEnable(true);
}

// Fades a collected item first and looks for new hits after that. A hit that collects sets IsHit_,
// so the fade starts on the next call.
void KVItemObject::OnMove()
{
    HitInfo_->Update();
    if (IsHit_) {
        // The count drops before alpha is set: from 30 the first fade frame shows 29/30 and the
        // last 0, and the call after that puts item and box to sleep.
        if (VanishFrame_ <= 0) {
            HitInfo_->ResetDamage();
            if (Res::g_pObjMgr) {
                Res::g_pObjMgr->SleepObject(pParentObj_->GetID());
                Res::g_pObjMgr->SleepObject(GetID());
            }
            return;
        }
        --VanishFrame_;
        SetAlpha(this, float(VanishFrame_) / float(VanishLength_));
    }
    if (HitInfo_->IsHit(2)) {
        const HitState* state = HitInfo_->GetHitState();
        // A hit of the suicide attack type does not collect. With no hit state the type is
        // unknown, and the hit counts.
        const auto collects = [&](PxUint32 pid) {
            return HitInfo_->IsHit(pid) && (!state || state->getAttackType(pid) != GC_ATK_TYPE_SUICIDE);
        };
        // Player 0 is asked first and gets the item when both hit in the same frame.
        const PxSint32 pid = collects(0) ? 0 : collects(1) ? 1 : -1;
        if (pid >= 0) {
            if (!PlMgr_isRageMode(pid) && state)
                KalvretEffect_CreateHit("EF_3D_HT_ENEMY", state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
            PlMgr_onHitShot(pid, HITSHOT_NORMAL);
            AddBonus(pid);
            KALVRET_LOG("Item Collected : ID = %u Type = %u Player = %d", GetID(), GetType(), pid);
            // Detaching keeps a second shot from giving the bonus again during the fade.
            HitInfo_->DetachObject();
            IsHit_ = true;
        }
    }
    BaseObject::OnMove();
}

void KVItemObject::OnUpdate()
{
    UpdateLocater();
    if (!IsHit_) pActionMesh_->UpdateMotion(IKHeightOn_, CurrentHeight_);   // a collected item freezes
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

void KVItemObject::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
}

void KVItemObject::AddBonus(int PlayerID)
{
    const ItemRow& row = kItems[row_];
    // Turns away the empty item before its null effect name and HUD kind of -1 can be used, and
    // keeps PlayerID within the two lifeEffect entries.
    if (!row.name || PlayerID < 0 || PlayerID > 1) return;
    if (const char* life = row.lifeEffect[PlayerID]) {
        PxFloat32 x = 0.0f, y = 0.0f;
        PlMgr_GetPlayerShot2DPosition(PlayerID, &x, &y, nullptr, nullptr);
        PxUint32 w = 0, h = 0;
        GetSpriteResolution(&w, &h);
        // Turns a screen fraction measured from the top left into pixels from the centre with y
        // upwards. On 1280 by 720, (0.75, 0.25) becomes (320, 180).
        PlayerEffect_Create2D(life, x * float(w) - float(w) / 2.0f, float(h) / 2.0f - y * float(h));
    }
    PxMatrix world, none;
    PxMatrixInit(world);
    PxMatrixInit(none);
    // Without a mesh, the effect is placed by the matrix as PxMatrixInit left it.
    if (CMesh* mesh = pActionMesh_->GetCMesh()) world = *mesh->GetWorldMatrix();
    KalvretEffect_Create3D(row.getEffect, world, none);
    PlMgr_pickupItem(PlayerID, row.name);
    KalvretGetItem(PlayerID, row.hudKind);
}

}  // namespace Kalvret::NativeData
