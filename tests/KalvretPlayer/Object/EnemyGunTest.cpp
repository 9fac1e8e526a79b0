// The soldiers' weapon object: made by its holder, held on the holder's node
// 38 without lag, knocked out of the hand into a flight that bounces once on
// the holder's floor and then sleeps, and back in the hand at the next wake.
#include "EnemyKindFixture.h"

#include "DvMatrixShot.h"
#include "SMStateBlain.h"

#include <climits>

namespace kindtest {
namespace {

// A holder of the framework's own on the 40-node chain, making its weapon as
// the kinds do: type 1000 from bank 28, collision 8.
class Holder : public KVEnemyObjectWithWeapon {
public:
    explicit Holder(unsigned id) : KVEnemyObjectWithWeapon(0u, id)
    {
        ObjectBriVMVarMgr_.AllocVariable(16);
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(19, 0, 2, 0, id, -1, -1);
        pActionMesh_->SetEnable(false);
        pActionMesh_->PlayMotion(0, 0, 0);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        HitInfo_ = new ObjectHitInfoAdapter();
        HitInfo_->Initialize();
    }
    ~Holder() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
    void OnInitialize() override
    {
        KVEnemyObjectWithWeapon::OnInitialize();
        MaxHP_ = 1.0f;
        if (!pGun_) {
            pGun_ = new KVEnemy_Gun(this, Res::g_pObjMgr->GetFreeObjectID(), 1000, 28, 0, 2, 8);
            Res::g_pObjMgr->AddObject(pGun_);
            MeshList_.push_back(pGun_->GetActionMesh()->GetCMesh());
        }
        pActionMesh_->LoadActionDataTable("kalvret/object/soldier.adt", this);
    }
    void DoAttack(int, int, int) override {}
};

class EnemyGun : public EnemyKinds {
protected:
    Holder* MakeHolder()
    {
        auto* h = new Holder(8);
        mgr_.AddObject(h);
        Wake(h);
        return h;
    }
    static KVEnemy_Gun* GunOf(Holder* h) { return static_cast<KVEnemy_Gun*>(h->pGun_); }
    // Knocks the weapon away as the holder's framework does, with the given
    // launch, spin and bounce radius; the holder's floor at floorY.
    static void KnockAway(Holder* h, MUVECTOR launch, float radius, float floorY)
    {
        h->CurrentHeight_ = floorY;
        SMStateMachine* stm = h->pGun_->GetActionStateMachine();
        stm->ChangeState(SMStatePtr(new SMStateGunAction_Damage(stm, h->pGun_, h, launch, MUVECTOR(0.1f, 0.2f, 0.3f),
                                                                radius)),
                         true);
    }
    static SMStateGunAction_Damage* Flight(BaseObject* gun)
    {
        return dynamic_cast<SMStateGunAction_Damage*>(gun->GetActionStateMachine()->GetNowState().get());
    }
};

}  // namespace

TEST_F(EnemyGun, TheHolderMakesOneHiddenWeaponThatTheManagerOwns)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetType(), 1000u);
    EXPECT_EQ(gun->BankID_, 28);
    EXPECT_EQ(gun->CollisionID_, 8);
    EXPECT_EQ(gun->pParentObj_, h);
    EXPECT_TRUE(mgr_.IsObjectExist(gun->GetID()));
    EXPECT_NE(gun->GetID(), h->GetID());
    CMesh* mesh = gun->GetActionMesh()->GetCMesh();
    EXPECT_EQ(mesh->GetCategory(), 1);
    EXPECT_EQ(mesh->GetType(), 1000);
    EXPECT_EQ(mesh->GetBaseObject(), gun);
    EXPECT_EQ(mesh->GetCircleShadowType(), 4);
    EXPECT_TRUE(gun->NoCollision_);
    EXPECT_EQ(gun->GetObjectVariableManager()->GetSize(), 256u);
    h->OnSleep();
    h->OnAwake();
    EXPECT_EQ(h->pGun_, gun) << "a second wake keeps the weapon";
    EXPECT_EQ(h->MeshList_.size(), 2u);
}

TEST_F(EnemyGun, AHeldWeaponSitsOnNode38OfTheHoldersPoseOfTheSameFrame)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    EXPECT_EQ(gun->GetActionStateMachine()->GetNowStateID(), STID_ACT_IDLING);
    auto* held = dynamic_cast<SMStateGunAction_Held*>(gun->GetActionStateMachine()->GetNowState().get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->BoneNum_, 38);
    EXPECT_EQ(held->pParentObj_, h);
    h->GetActionMesh()->SetMotionSpeed(1.0f);   // the holder moves: the weapon follows without lag
    h->CurrentHeight_ = 4.5f;
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        Frame(h);
        h->OnUpdate();
        MUMATRIX bone;
        GetBoneMatrix(h, &bone, MUVECTOR(0, 0, 0), 38);
        EXPECT_FLOAT_EQ(gun->GetLocater().vPos_.x, bone.m[12]);
        EXPECT_FLOAT_EQ(gun->GetLocater().vPos_.y, bone.m[13]);
        EXPECT_FLOAT_EQ(gun->GetLocater().vPos_.z, bone.m[14]);
        EXPECT_FLOAT_EQ(gun->GetActionMesh()->GetCMesh()->GetWorldMatrix()->m[12], bone.m[12]);
        EXPECT_FLOAT_EQ(gun->CurrentHeight_, 4.5f);
    }
    EXPECT_TRUE(gun->GetActionMesh()->GetCMesh()->GetEnable()) << "shown from the third update after the wake";

    // An offset given at construction is kept, but the weapon sits on the node itself.
    SMStateMachine* stm = gun->GetActionStateMachine();
    stm->ChangeState(SMStatePtr(new SMStateGunAction_Held(stm, gun, h, MUVECTOR(1, 2, 3), 38)), true);
    Frame(h);
    MUMATRIX bone;
    GetBoneMatrix(h, &bone, MUVECTOR(0, 0, 0), 38);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.x, bone.m[12]);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.y, bone.m[13]);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.z, bone.m[14]);
}

// The node matrix rule on known matrices: the world and node matrices are
// mirrored in Z, multiplied, turned half about Y and offset.
TEST_F(EnemyGun, TheNodeMatrixIsMirroredInZTurnedHalfAboutYAndOffset)
{
    Holder* h = MakeHolder();
    CMesh* mesh = h->GetActionMesh()->GetCMesh();
    DvQnMatrixShot* shot = mesh->GetMatrixShot();
    ASSERT_NE(shot, nullptr);
    ASSERT_GT(shot->m_nNode, 38);
    struct Case {
        const char* name;
        float world[3], node[3], offset[3];
        float expect[16];
    };
    const Case cases[] = {
        {"identity, offset (1, 2, 3)", {0, 0, 0}, {0, 0, 0}, {1, 2, 3},
         {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1}},
        {"node translated (4, 5, 6)", {0, 0, 0}, {4, 5, 6}, {0, 0, 0},
         {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 4, 5, -6, 1}},
        {"world (1, 0, 2), node (0, 3, 4), offset (0, 0, 1)", {1, 0, 2}, {0, 3, 4}, {0, 0, 1},
         {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 3, -5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PxMatrix& w = *mesh->GetWorldMatrix();
        PxMatrixUnit(w);
        w.m[12] = c.world[0];
        w.m[13] = c.world[1];
        w.m[14] = c.world[2];
        PxMatrix& a = shot->m_pMtxList[38];
        PxMatrixUnit(a);
        a.m[12] = c.node[0];
        a.m[13] = c.node[1];
        a.m[14] = c.node[2];
        MUMATRIX m;
        GetBoneMatrix(h, &m, MUVECTOR(c.offset[0], c.offset[1], c.offset[2]), 38);
        for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(m.m[e], c.expect[e]) << "element " << e;
    }
}

TEST_F(EnemyGun, AWeaponThatNeverTouchesMakes200MovesAndSleepsInThe201st)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    KnockAway(h, MUVECTOR(0.0f, 0.85f, -1.0f), 5.0f, -1.0e30f);
    gun->OnMove();   // the flight's first update comes with its entry
    ASSERT_NE(Flight(gun), nullptr);
    EXPECT_EQ(gun->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK);
    EXPECT_EQ(Flight(gun)->RestFrame_, 199);
    int moves = 1;
    for (int u = 1; u < 300 && !Sleeping(gun); ++u) {
        const MUVECTOR before = gun->MoveToLocater_.vPos_;
        gun->OnMove();
        if (gun->MoveToLocater_.vPos_.y != before.y) ++moves;
        if (Sleeping(gun)) {
            EXPECT_EQ(u, 200) << "the sleep is asked in the 201st update";
        }
    }
    EXPECT_EQ(moves, 200);
    EXPECT_TRUE(Sleeping(gun));
    mgr_.MoveObject();   // the sleep is applied with the manager's others
    gun->OnUpdate();     // as the awake holder still calls it
    gun->OnUpdate();
    EXPECT_FALSE(gun->GetActionMesh()->GetCMesh()->GetEnable()) << "it does not show again where it stopped";
}

TEST_F(EnemyGun, TheFirstTouchBouncesAtHalfSpeedHidesItAndLeavesTenMoves)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    KnockAway(h, MUVECTOR(0.0f, 0.0f, -1.0f), 5.0f, 0.0f);
    gun->OnMove();
    SMStateGunAction_Damage* s = Flight(gun);
    ASSERT_NE(s, nullptr);
    const MUVECTOR v0 = s->MoveVec_;
    // The hand lies at y = 0, below the floor plus the radius: the first
    // update, which comes with the entry, touches at once.
    EXPECT_TRUE(s->Bound_);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.y, 6.0f);
    EXPECT_FLOAT_EQ(s->MoveVec_.y, 0.0327f / 2.0f);
    EXPECT_EQ(gun->FirstRender_, INT_MAX);
    EXPECT_EQ(s->RestFrame_, 10);
    EXPECT_FLOAT_EQ(s->MoveVec_.x, v0.x) << "the horizontal velocity never changes";
    EXPECT_FLOAT_EQ(s->MoveVec_.z, v0.z);
    // Rising at half speed, it falls back on the floor within the ten frames:
    // the second touch ends the flight and the sleep comes in the next update.
    int updates = 0;
    while (s->RestFrame_ > 0 && updates < 20) {
        gun->OnMove();
        ++updates;
    }
    EXPECT_LE(updates, 10);
    EXPECT_FALSE(Sleeping(gun));
    gun->OnMove();
    EXPECT_TRUE(Sleeping(gun));
    gun->OnUpdate();
    EXPECT_FALSE(gun->GetActionMesh()->GetCMesh()->GetEnable()) << "it stays hidden on the floor";
}

TEST_F(EnemyGun, ATouchNeedsTheFloorStrictlyAboveTheWeapon)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    KnockAway(h, MUVECTOR(0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    gun->GetActionStateMachine()->Update();   // entry and the first move
    SMStateGunAction_Damage* s = Flight(gun);
    ASSERT_NE(s, nullptr);
    // Put it exactly where the next move lands on floor + radius: no touch.
    s->MoveVec_ = MUVECTOR(0.0f, 0.0327f, 0.0f);
    s->Bound_ = false;
    gun->MoveToLocater_.vPos_.y = 0.0f;
    gun->OnMove();
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.y, 0.0f);
    EXPECT_FALSE(s->Bound_);
    gun->OnMove();
    EXPECT_TRUE(s->Bound_);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.y, 1.0f);
}

TEST_F(EnemyGun, ShotOutOfTheHandItFliesAndAtTheNextWakeItIsHeldAgain)
{
    Holder* h = MakeHolder();
    KVEnemy_Gun* gun = GunOf(h);
    h->WeaponDamageDir_[0] = h->WeaponDamageDir_[1] = h->WeaponDamageDir_[2] = MUVECTOR(0.0f, 0.85f, -1.0f);
    Frame(h, {{0, 1, gun}});
    EXPECT_TRUE(h->IsDamageGun_);
    Frame(h);
    EXPECT_EQ(gun->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK) << "the weapon flies";
    Frame(h, {});
    h->OnSleep();
    EXPECT_FALSE(gun->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_EQ(gun->GetActionStateMachine()->GetNowStateID(), STID_NULL);
    h->OnAwake();
    EXPECT_FALSE(h->IsDamageGun_);
    gun->GetActionStateMachine()->Update();
    EXPECT_EQ(gun->GetActionStateMachine()->GetNowStateID(), STID_ACT_IDLING);
    EXPECT_NE(gun->GetHitInfo()->GetHitState(), nullptr) << "shootable again";
}

#if PX_DEBUG
TEST_F(EnemyGun, AnAttackOnTheWeaponOnlyWritesItsLine)
{
    Holder* h = MakeHolder();
    PxCaptureOutput out;
    GunOf(h)->DoAttack(0, 0, 0);
    EXPECT_EQ(BriLogLines(out.Text()), std::vector<std::string>{"DoAttack is called in KVEnemy_Gun."});
    EXPECT_EQ(GunOf(h)->GetActionStateMachine()->GetNowStateID(), STID_ACT_IDLING);
}
#endif

TEST_F(EnemyGun, TheStoryCharactersHoldTheRegisteredWeaponOnNode104)
{
    const std::vector<uint8_t> bytes = AdtWriteTable(KindTable());
    std::ofstream(dir_ / "kalvret/object/m0510_trv_no.adt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto chain105 = qnMakeSampleChain(105);
    ASSERT_TRUE(bank_.LoadAt(25, meshtest::MakeModelsBank({&chain105->obj, &chain105->obj, &chain105->obj}, 6)));
    auto* hero = dynamic_cast<KVObj_HumanWithGun*>(Make(48));
    ASSERT_NE(hero, nullptr);
    Wake(hero);
    auto* gun = dynamic_cast<KVEnemy_Gun*>(hero->pGun_);
    ASSERT_NE(gun, nullptr) << "the registered maker made a weapon object";
    EXPECT_EQ(gun->CollisionID_, -1);
    EXPECT_EQ(gun->GetHitInfo()->GetHitState(), nullptr) << "never attached: it cannot be shot";
    auto* held = dynamic_cast<SMStateGunAction_Held*>(gun->GetActionStateMachine()->GetNowState().get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->BoneNum_, 104);
}

}  // namespace kindtest
