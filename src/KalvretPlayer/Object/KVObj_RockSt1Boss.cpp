// The breakable boss rock: shared damage counters, the burst and the pieces' flight.
#include "KVObj_RockSt1Boss.h"

#include "BaseNoAutoObject.h"
#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "RoutePlayer.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {

constexpr PxUint32 kObjectVarNum = 256;
constexpr int kHiddenForGood = 5000000;
constexpr float kPieceMaxHP = 300000.0f;   // pieces never break
// Sideways speed of the pieces along the screen's right. The sign picks the side: pieces 0 and 2
// go right, 1 and 3 go left, matching the signs of the start offsets in Burst.
constexpr float kSpread[4] = {1.5f, -1.2f, 1.0f, -1.5f};

// One row per rock type, in the order of Variant's fields. The constructor falls back to the first
// row for an unknown type.
const KVObj_RockSt1Boss::Variant kVariants[] = {
    {117, 124, 0, 8, 124, 2, true, 124, 0, 2.0f, "../fs/kalvret/object/m0650_rock_st1.adt"},
    {126, 137, 0, 9, 137, 3, false, 137, 0, 8.0f, nullptr},
    {130, 124, 1, 9, 124, 3, true, 124, 1, 2.0f, nullptr},
    {131, 137, 1, 10, 137, 4, false, 137, 1, 8.0f, nullptr},
    {132, 137, 2, 11, 137, 5, false, 137, 2, 8.0f, nullptr},
};

// Rock world x node 1 of its pose.
PxMatrix NodeOneWorld(CMesh* mesh)
{
    PxMatrix m;
    PxMatrixInit(m);
    if (!mesh) return m;
    m = *mesh->GetWorldMatrix();
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    // Node 1 exists when the pose has at least two nodes. Otherwise the rock's own world matrix is
    // returned, and without a mesh the identity.
    if (shot && shot->m_nNode > 1) PxMatrixMul(m, shot->m_pMtxList[1]);
    return m;
}

// Gives -5.0 to 4.9 in steps of 0.1: a remainder of 0 yields -5.0 and 99 yields 9.9 - 5.0 = 4.9.
float RandAngle() { return float(Res::g_RandGen.rand() % 100u) * 10.0f / 100.0f - 5.0f; }

}  // namespace

const KVObj_RockSt1Boss::Variant* KVObj_RockSt1Boss::FindVariant(unsigned int type)
{
    for (const Variant& v : kVariants)
        if (unsigned(v.type) == type) return &v;
    return nullptr;
}

KVObj_RockSt1Boss::KVObj_RockSt1Boss(const IObjectData* record) : KVEnemyObject(record)
{
    // The factory passes only the rock types; anything else is its bug.
    variant_ = FindVariant(GetType());
    PX_ASSERT(variant_ != nullptr);
    if (!variant_) variant_ = &kVariants[0];
    for (int i = 0; i < kPieceNum; ++i) {
        Rot_[i] = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
        Dir_[i] = MUVECTOR(0.0f, 0.0f, 0.0f);
    }
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    ObjectBriVMVarMgr_.ClearVariable();
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(variant_->bank, variant_->model, variant_->motionEntry, 0, GetID(), variant_->matBank,
                            variant_->matEntry);
    // The hit points come from the common settings, and both players' counters are added up
    // against this one total.
    MaxHP_ = float(variant_->stage1 ? g_IniFile_Common.St1RockHP : g_IniFile_Common.St3RockHP);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) {
        mesh->SetCategory(0);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->SetMaterialMotion(0, 2, 0.0f);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(pActionMesh_->GetCMesh());
    if (variant_->adt) pActionMesh_->LoadActionDataTable(variant_->adt, this);
    Scale_ = 1.0f;
}

KVObj_RockSt1Boss::~KVObj_RockSt1Boss()
{
    if (Res::g_pZelSlotMgr && pActionMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(pActionMesh_->GetCMesh());
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

// Makes the pieces the first time an object manager is there and keeps them for later wakes, as
// filled slots are skipped. Piece 0 is type 101 with model 2, piece 3 is type 104 with model 5.
void KVObj_RockSt1Boss::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    ObjectManager* mgr = Res::g_pObjMgr;
    for (int i = 0; i < kPieceNum; ++i) {
        if (SmallRock_[i] || !mgr) continue;
        auto* piece = new BaseNoAutoObject(mgr->GetFreeObjectID(), 101 + i, kPieceBank, i + 2, i + 18, kPieceBank, i + 2,
                                           "../fs/kalvret/object/m102_rock_fl.adt", 0, 0, false, -1, -1);
        mgr->AddObject(piece);
        SmallRock_[i] = piece;
        CMesh* mesh = piece->GetActionMesh()->GetCMesh();
        MeshList_.push_back(mesh);
        if (mesh) mesh->SetNodeHide(1, PX_TRUE);
    }
}

// Restores everything a previous burst used up: the collision, the flight count and the damage
// counters. Counters left at their old totals would make IsBroken true at once, and the rock would
// start its flight count without being shot.
void KVObj_RockSt1Boss::OnAwake()
{
    OnInitialize();
    KVEnemyObject::OnAwake();
    HitInfo_->AttachObject(this, variant_->colBank, variant_->colID);
    // Taken from the variant, 2 or 8. It sizes the flying pieces and the offsets they start from,
    // not the rock's own mesh.
    Scale_ = variant_->scale;
    KillFlag_ = false;
    IsDamageFineShot_ = Is1PDamage_ = Is2PDamage_ = IsDamageGun_ = false;
    PathPlayer_.ResetRelativeRot();
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 1.0f;
    PathTraceAction_ = GotoPathLabelAction_ = 1;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;
    BrokenCount_ = kFlightFrames;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    P2Damage_ = P1Damage_ = 0;
}

// Handles hits first, then the base move, then the flight. A rock that bursts in this call
// therefore moves its pieces in the same call: the count goes from 180 to 179 on the burst frame,
// the 180th move brings it to 0, and the call after that puts the rock to sleep.
void KVObj_RockSt1Boss::OnMove()
{
    if (HitInfo_) {
        HitInfo_->Update();
        if (HitInfo_->IsHit(2)) {
            const float* c = g_IniFile_Common.FlashColor;
            // The setting stores alpha first, so c[0] goes to a and c[1] to c[3] fill r, g and b.
            DvColorReal color;
            color.r = c[1];
            color.g = c[2];
            color.b = c[3];
            color.a = c[0];
            if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->Flash(3, &color);
            const HitState* state = HitInfo_->GetHitState();
            for (PxSint32 pid = 0; pid < 2; ++pid) {
                if (!HitInfo_->IsHit(unsigned(pid))) continue;
                int& counter = pid == 0 ? P1Damage_ : P2Damage_;
                PlMgr_onHitShot(pid, HITSHOT_NORMAL);
                // Rage mode adds its own damage amount and shows no hit effect; a normal hit shows
                // the effect at the hit position.
                if (PlMgr_isRageMode(pid)) {
                    counter = PxAddSat(counter, g_IniFile_Common.DamageHitRockRage);
                } else {
                    if (state)
                        KalvretEffect_CreateHit("EF_3D_HT_ENEMY", state->getPosition(PxUint32(pid)),
                                                state->getNormal(PxUint32(pid)));
                    counter = PxAddSat(counter, g_IniFile_Common.DamageHitRockNormal);
                }
                // Passes the player's running total, not the damage of this hit.
                HitInfo_->SetDamage(unsigned(pid), float(counter));
                PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
                PlMgr_addScore(pid, g_IniFile_Common.ScoreHitRock);
            }
            // Tested after both players are counted, so hits landing in the same frame add up
            // before the decision.
            if (IsBroken()) Burst();
        }
    }
    KVEnemyObject::OnMove();
    if (!IsBroken()) return;
    if (BrokenCount_ <= 0) {
        if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(GetID());
        return;
    }
    --BrokenCount_;
    for (int i = 0; i < kPieceNum; ++i) {
        BaseNoAutoObject* piece = SmallRock_[i];
        if (!piece) continue;
        piece->OnMove();
        // Written after the piece's own OnMove, so the rock has the last word on its scale,
        // rotation and position.
        piece->MoveToLocater_.vScale_ = MUVECTOR(Scale_, Scale_, Scale_);
        piece->MoveToLocater_.qRot_ = piece->MoveToLocater_.qRot_ * Rot_[i];
        // Gravity lowers the velocity before it is applied. With a vertical speed of 0.6 and a
        // setting of 0.1, the piece rises 0.5 in this frame.
        Dir_[i].y -= g_IniFile_Common.WeaponDefaultG;
        piece->MoveToLocater_.vPos_ += Dir_[i];
    }
}

// Rewards the deciding player, swaps the rock for its pieces and gives them their start values,
// which OnMove then applies frame by frame. When both players hit in this frame, player 0 gets the
// reward.
void KVObj_RockSt1Boss::Burst()
{
    const PxSint32 pid = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;
    if (pid >= 0) {
        PlMgr_addScore(pid, g_IniFile_Common.ScoreBreakRock);
        PlMgr_addMedals(pid, 1);
        if (PlMgr_isRageMode(pid)) PlMgr_addScore(pid, g_IniFile_Common.ScoreBeatEnemyRage);
    }
    // IsBroken stays true for the whole flight and OnMove calls Burst on a hit while it holds, so
    // the rock gives up its collision here.
    HitInfo_->DetachObject();
    CMesh* mesh = pActionMesh_->GetCMesh();
    const PxMatrix m = NodeOneWorld(mesh);
    PxMatrix none;
    PxMatrixInit(none);
    KalvretEffect_Create3D("EF_3D_EXP_L_A", m, none);

    // The screen's rightward direction.
    MUVECTOR side(1.0f, 0.0f, 0.0f);
    // Without a route player, the world's x axis serves as the sideways direction.
    if (Res::g_pRoutePlayer)
        side = RotateVec3_FromQuaternion(Res::g_pRoutePlayer->GetCameraControlPoint().CamInfo_.qDirection_, side);
    MUVECTORNormalize(&side, side);

    for (int i = 0; i < kPieceNum; ++i) {
        BaseNoAutoObject* piece = SmallRock_[i];
        if (!piece) continue;
        // The wake comes first so that the position, hit points and null states set below are not
        // overwritten by it.
        piece->OnAwake();
        piece->GetActionMesh()->SetEnable(true);
        // Locater positions have the opposite z sign to the mesh matrix: a translation of (1, 2,
        // 3) becomes the position (1, 2, -3).
        piece->MoveToLocater_.vPos_ = MUVECTOR(m.m[12], m.m[13], -m.m[14]);
        piece->MaxHP_ = kPieceMaxHP;
        // Upward speed from 0.5 to 0.995, so every piece starts by rising.
        const float up = float(Res::g_RandGen.rand() % 100u) * 0.5f / 100.0f + 0.5f;
        // With side (1, 0, 0), piece 1 gets (-1.2, up, 0).
        Dir_[i] = MUVECTOR(side.x * kSpread[i], up, side.z * kSpread[i]);
        const float ax = RandAngle();
        const float ay = RandAngle();
        const float az = RandAngle();
        MUQUATER qx, qy, qz;
        MUQUATERRotationAxis(&qx, MUVECTOR(1.0f, 0.0f, 0.0f), ax);
        MUQUATERRotationAxis(&qy, MUVECTOR(0.0f, 1.0f, 0.0f), ay);
        MUQUATERRotationAxis(&qz, MUVECTOR(0.0f, 0.0f, 1.0f), az);
        // Made once per burst. OnMove multiplies it onto the rotation each frame, which gives a
        // steady spin.
        Rot_[i] = qy * qx * qz;
        SMStateMachine* brain = piece->GetBlainStateMachine();
        SMStateMachine* action = piece->GetActionStateMachine();
        brain->ChangeState(SMStatePtr(new SMState_NULL(brain)), true);
        action->ChangeState(SMStatePtr(new SMState_NULL(action)), true);
    }
    // Spreads the start positions so the pieces do not all begin at one point. With scale 2 and
    // side (1, 0, 0), e is 10 and the offsets are (10, 10, 0), (-10, 10, 0), (10, 0, 0) and (-10,
    // 0, 0).
    const float e = Scale_ * 5.0f;
    const MUVECTOR push[kPieceNum] = {{side.x * e, e, side.z * e},
                                      {-side.x * e, e, -side.z * e},
                                      {side.x * e, 0.0f, side.z * e},
                                      {-side.x * e, 0.0f, -side.z * e}};
    for (int i = 0; i < kPieceNum; ++i)
        if (SmallRock_[i]) SmallRock_[i]->MoveToLocater_.vPos_ += push[i];
    // Just the rock's mesh is switched off. The object itself must stay awake, because its OnMove
    // drives the pieces and ends the flight.
    pActionMesh_->SetEnable(false);
    FirstRender_ = kHiddenForGood;
}

void KVObj_RockSt1Boss::OnUpdate()
{
    BaseObject::OnUpdate();
    pActionMesh_->UpdateEffectAndSound();
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
    // Before the burst the pieces get no update from here, and none once the count has run out.
    if (IsBroken() && BrokenCount_ > 0)
        for (BaseNoAutoObject* piece : SmallRock_)
            if (piece) piece->OnUpdate();
}

// Also reached when the rock sleeps unbroken, so it detaches the collision and hides the mesh
// itself instead of relying on Burst. The pieces go to sleep too but stay allocated for the next
// wake.
void KVObj_RockSt1Boss::OnSleep()
{
    SleepAttackMarker();
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
    for (BaseNoAutoObject* piece : SmallRock_)
        if (piece) piece->OnSleep();
}

}  // namespace Kalvret::NativeData
