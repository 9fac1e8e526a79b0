// The object base, the object manager's reservations over a stage made by a
// test factory, the under-control brain state, the explosion and detach
// lists, and the object natives.
#include "BaseObject.h"
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "KalvretNativeData.h"
#include "IniFileDecl.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"
#include "ObjectExplosion.h"
#include "ObjectFactory.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "RcfWriter.h"
#include "RoutePlayer.h"
#include "SMStateBlain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;

namespace {

// Lifecycle calls of every test object, as "<op><id>": I init, A awake,
// M move, U update, S sleep, D destroyed.
std::vector<std::string> g_calls;

// A level object without a mesh. A hook runs once, at the start of the
// operation it is set for, so a test can make requests from inside a pass.
class TestObject : public BaseObject {
public:
    TestObject(const IObjectData* record) : BaseObject(record) { ObjectBriVMVarMgr_.AllocVariable(256); }
    TestObject(unsigned type, unsigned id) : BaseObject(type, id) { ObjectBriVMVarMgr_.AllocVariable(256); }
    ~TestObject() override { Log('D'); }

    void OnInitialize() override { Log('I'); BaseObject::OnInitialize(); }
    void OnAwake() override { Log('A'); Fire(onAwake); FirstRender_ = 2; }
    void OnMove() override { Log('M'); Fire(onMove); BaseObject::OnMove(); }
    void OnUpdate() override { Log('U'); Fire(onUpdate); BaseObject::OnUpdate(); }
    void OnSleep() override { Log('S'); Fire(onSleep); BaseObject::OnSleep(); }

    std::function<void()> onAwake, onMove, onUpdate, onSleep;

private:
    void Log(char op) { g_calls.push_back(op + std::to_string(GetID())); }
    static void Fire(std::function<void()>& hook)
    {
        if (!hook) return;
        auto run = std::move(hook);
        hook = nullptr;
        run();
    }
};

BaseObject* MakeTestObject(const IObjectData* record) { return new TestObject(record); }

// A stage whose objects carry the given IDs, built by the test factory.
class ObjectCore : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        Res::g_GlobalBriVMVarMgr.ClearVariable();
        ObjectFactorySetCreateFunc(MakeTestObject);
        KalvretRegisterObjectNatives();
        g_calls.clear();
        Res::g_pObjMgr = &m_mgr;
    }
    void TearDown() override
    {
        m_mgr.ClearObject();
        Res::g_pObjMgr = nullptr;
        Res::g_pTargetObj = nullptr;
        ObjectFactorySetCreateFunc(nullptr);
        BriTest::TearDown();
    }
    void Load(std::initializer_list<int> ids)
    {
        for (int id : ids) m_list.AddObject().Set(id, 0);
        m_mgr.SetObjectListData(&m_list);
        g_calls.clear();
    }
    TestObject& Obj(unsigned id) { return static_cast<TestObject&>(*m_mgr.GetObject(id)); }
    void Frame()
    {
        m_mgr.MoveObject();
        m_mgr.UpdateObject();
    }
    std::string Calls() const
    {
        std::string s;
        for (const std::string& c : g_calls) s += (s.empty() ? "" : " ") + c;
        return s;
    }

    ObjectListData_BinFile m_list;
    ObjectManager m_mgr;
};

}  // namespace

// ---- manager ----------------------------------------------------------------------

TEST_F(ObjectCore, LoadingMakesEveryObjectAsleepInIdOrder)
{
    for (int id : {9, 2, 5}) m_list.AddObject().Set(id, 0);
    m_mgr.SetObjectListData(&m_list);
    EXPECT_EQ(Calls(), "I2 S2 I5 S5 I9 S9");
    EXPECT_EQ(m_mgr.GetSleepObjectNum(), 3u);
    EXPECT_EQ(m_mgr.GetAwakeObjectNum(), 0u);
    EXPECT_EQ(m_mgr.GetFreeObjectID(), 10u);   // 3, 4, 6.. are free but not reused
}

TEST_F(ObjectCore, DuplicateStageIdKeepsTheFirstObjectAndDeletesTheNewOne)
{
    m_list.AddObject().Set(3, 7);
    m_list.AddObject().Set(3, 8);
    PxCaptureOutput out;
    m_mgr.SetObjectListData(&m_list);
    EXPECT_EQ(Calls(), "D3 I3 S3");   // the second is deleted before any object initialises
    EXPECT_EQ(m_mgr.GetAllObjectList().size(), 1u);
    EXPECT_EQ(m_mgr.GetObject(3)->GetType(), 7u);
    EXPECT_NE(out.Text().find("Create Object : ID = 3 already used, ObjNo = 1 deleted"), std::string::npos);
}

TEST_F(ObjectCore, EmptyListAndFreeIds)
{
    m_mgr.SetObjectListData(&m_list);
    EXPECT_TRUE(m_mgr.GetAllObjectList().empty());
    EXPECT_EQ(m_mgr.GetFreeObjectID(), 1u);
    m_mgr.AddObject(new TestObject(0u, 5u));
    m_mgr.AddObject(new TestObject(0u, 9u));
    EXPECT_EQ(m_mgr.GetFreeObjectID(), 10u);
    EXPECT_TRUE(m_mgr.IsObjectSleep(9));
    EXPECT_EQ(Calls(), "");   // AddObject runs no lifecycle operation
}

// When a request made at each point of a frame takes effect: 0 in the same
// frame, 1 in the next. Object 5 makes the requests; 2 lies below it, 8 above.
TEST_F(ObjectCore, ReservationTimingTable)
{
    enum Phase { Before, Move, Awake, Update, Sleep };
    enum Kind { Wake, Put, Delete };
    struct Case { Phase phase; Kind kind; unsigned target; int frame; };
    const Case cases[] = {
        {Before, Wake, 2, 0}, {Before, Put, 2, 0}, {Before, Delete, 2, 0},
        {Move, Wake, 2, 0},   {Move, Put, 8, 0},   {Move, Delete, 8, 0},
        {Awake, Wake, 8, 0},  {Awake, Wake, 2, 1}, {Awake, Put, 2, 0}, {Awake, Delete, 2, 0},
        {Update, Wake, 8, 1}, {Update, Put, 2, 0}, {Update, Delete, 8, 0},
        {Sleep, Wake, 8, 1},  {Sleep, Put, 2, 0},  {Sleep, Put, 8, 0}, {Sleep, Delete, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " kind " << c.kind << " target " << c.target);
        m_mgr.ClearObject();
        m_list.Clear();
        Load({2, 5, 8});
        // Targets of a sleep start awake; the requester is awake unless it is being woken.
        if (c.kind == Put) m_mgr.AwakeObject(c.target);
        if (c.phase != Awake) m_mgr.AwakeObject(5);
        Frame();

        const auto request = [&, c] {
            if (c.kind == Wake) m_mgr.AwakeObject(c.target);
            if (c.kind == Put) m_mgr.SleepObject(c.target);
            if (c.kind == Delete) m_mgr.DeleteObject(c.target);
        };
        TestObject& requester = Obj(5);
        switch (c.phase) {
        case Before: request(); break;
        case Move: requester.onMove = request; break;
        case Awake: requester.onAwake = request; m_mgr.AwakeObject(5); break;
        case Update: requester.onUpdate = request; break;
        case Sleep: requester.onSleep = request; m_mgr.SleepObject(5); break;
        }
        const auto applied = [&] {
            if (c.kind == Wake) return m_mgr.IsObjectAwake(c.target);
            if (c.kind == Put) return m_mgr.IsObjectSleep(c.target);
            return !m_mgr.IsObjectExist(c.target);
        };
        Frame();
        EXPECT_EQ(applied(), c.frame == 0);
        Frame();
        EXPECT_TRUE(applied());
    }
}

// Sleeps asked for by OnSleep handlers (a vehicle's riders) are applied in a
// second walk; one asked for there for a lower ID waits for the next frame.
TEST_F(ObjectCore, SleepsFromSleepHandlersChain)
{
    Load({2, 5, 8});
    for (unsigned id : {2u, 5u, 8u}) m_mgr.AwakeObject(id);
    Frame();
    Obj(8).onSleep = [&] { m_mgr.SleepObject(5); };
    Obj(5).onSleep = [&] { m_mgr.SleepObject(2); };
    m_mgr.SleepObject(8);
    Frame();
    EXPECT_TRUE(m_mgr.IsObjectSleep(8));
    EXPECT_TRUE(m_mgr.IsObjectSleep(5));
    EXPECT_TRUE(m_mgr.IsObjectAwake(2));
    Frame();
    EXPECT_TRUE(m_mgr.IsObjectSleep(2));
}

TEST_F(ObjectCore, LifecycleOrderOfWakesSleepsAndDeletions)
{
    Load({1, 2, 3});
    // Wake and sleep in one frame: woken, moved, updated once, asleep at the end.
    m_mgr.AwakeObject(2);
    m_mgr.SleepObject(2);
    Frame();
    EXPECT_EQ(Calls(), "A2 M2 U2 S2");
    EXPECT_TRUE(m_mgr.IsObjectSleep(2));

    // Waking an awake object runs OnAwake and OnMove again; it stays awake once.
    g_calls.clear();
    m_mgr.AwakeObject(1);
    Frame();
    m_mgr.AwakeObject(1);
    Frame();
    EXPECT_EQ(Calls(), "A1 M1 U1 M1 A1 M1 U1");
    EXPECT_EQ(m_mgr.GetAwakeObjectNum(), 1u);

    // An object deleted while awake gets no OnSleep.
    g_calls.clear();
    m_mgr.DeleteObject(1);
    Frame();
    EXPECT_EQ(Calls(), "M1 U1 D1");
    EXPECT_FALSE(m_mgr.IsObjectExist(1));
    EXPECT_EQ(m_mgr.GetAwakeObjectNum(), 0u);
}

TEST_F(ObjectCore, RequestsForADeletedObjectArePurged)
{
    Load({4, 6});
    m_mgr.AwakeObject(4);
    Frame();
    // From 4's update: a wake of 6 waits for the next frame, but 6 is deleted at the end of this one.
    Obj(4).onUpdate = [&] {
        m_mgr.AwakeObject(6);
        m_mgr.DeleteObject(6);
    };
    Frame();
    EXPECT_FALSE(m_mgr.IsObjectExist(6));
    EXPECT_TRUE(m_mgr.GetAwakeReserveList().empty());
    g_calls.clear();
    Frame();
    EXPECT_EQ(Calls(), "M4 U4");
}

TEST_F(ObjectCore, ClearRunsNoSleepAndEmptiesEverything)
{
    Load({1, 2});
    m_mgr.AwakeObject(1);
    Frame();
    m_mgr.SleepObject(1);
    m_mgr.DeleteObject(2);
    g_calls.clear();
    m_mgr.ClearObject();
    EXPECT_EQ(Calls(), "D1 D2");
    EXPECT_TRUE(m_mgr.GetAllObjectList().empty());
    EXPECT_TRUE(m_mgr.GetSleepReserveList().empty());
    EXPECT_TRUE(m_mgr.GetDeleteReserveList().empty());
    EXPECT_EQ(m_mgr.GetObjectListData(), nullptr);
}

// A script of a walked object reloads or empties its own set: the objects
// outlive the walk, no further object is walked, and the clear (and the
// rebuild) follow at the end of the pass.
TEST_F(ObjectCore, AClearDuringAPassWaitsForItsEnd)
{
    Load({4, 5, 6});
    for (unsigned id : {4u, 5u, 6u}) m_mgr.AwakeObject(id);
    Frame();

    std::string during;
    Obj(5).onMove = [&] {
        m_mgr.ClearObject();
        m_mgr.SetObjectListData(&m_list);
        during = Calls();
    };
    g_calls.clear();
    m_mgr.MoveObject();
    EXPECT_EQ(during, "M4 M5");
    EXPECT_EQ(Calls(), "M4 M5 D4 D5 D6 I4 S4 I5 S5 I6 S6");
    EXPECT_EQ(m_mgr.GetObjectListData(), &m_list);
    EXPECT_EQ(m_mgr.GetAwakeObjectNum(), 0u);
    EXPECT_EQ(m_mgr.GetSleepObjectNum(), 3u);
    EXPECT_FALSE(m_mgr.IsWalking());

    // From an update: the wakes and the sleep reserved before go with the set.
    for (unsigned id : {4u, 5u, 6u}) m_mgr.AwakeObject(id);
    Frame();
    m_mgr.SleepObject(6);
    Obj(5).onUpdate = [&] {
        m_mgr.ClearObject();
        during = Calls();
    };
    g_calls.clear();
    m_mgr.UpdateObject();
    EXPECT_EQ(during, "U4 U5");
    EXPECT_EQ(Calls(), "U4 U5 D4 D5 D6");
    EXPECT_TRUE(m_mgr.GetAllObjectList().empty());
    EXPECT_TRUE(m_mgr.GetSleepReserveList().empty());
    EXPECT_EQ(m_mgr.GetObjectListData(), nullptr);

    // Outside a pass a clear is immediate.
    m_mgr.SetObjectListData(&m_list);
    g_calls.clear();
    m_mgr.ClearObject();
    EXPECT_EQ(Calls(), "D4 D5 D6");
}

// The camera follows an object only while the object exists.
TEST_F(ObjectCore, DeletingTheCamerasObjectDetachesTheCamera)
{
    Load({4, 5});
    KalvretRegisterObjectFramework();
    RoutePlayer player, other;
    player.AttachParentObject(4, 0, 0);
    other.AttachParentObject(5, 0, 0);
    m_mgr.DeleteObject(4);
    Frame();
    EXPECT_FALSE(player.IsAttached());
    const ZtMatrix m = player.GetParentMatrix();
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_TRUE(other.IsAttached());   // another object's deletion leaves it

    m_mgr.ClearObject();
    EXPECT_FALSE(other.IsAttached());
    RoutePlayerSetObjectLink(nullptr);
    RcSetAwakeObjectListFunc(nullptr);
    CMesh_SetGroundYFunc(nullptr);
}

using ObjectCoreDeathTest = ObjectCore;

TEST_F(ObjectCoreDeathTest, ManagerAssertions)
{
    Load({7});
    EXPECT_DEATH(m_mgr.GetObject(8), "exp -> \\(0\\) msg\\[ No Loaded : ID = 8 \\]");
    EXPECT_DEATH(m_mgr.AwakeObject(8), "No Loaded : ID = 8");
    EXPECT_DEATH(m_mgr.DeleteObject(8), "No Loaded : ID = 8");
    EXPECT_DEATH(m_mgr.AddObject(new TestObject(0u, 7u)), "exp -> \\(result == true\\) msg\\[ can not insert object : ID = 7 \\]");
    EXPECT_DEATH(m_mgr.SetObjectListData(nullptr), "pObjListData != __null");
    m_mgr.AddObject(new TestObject(0u, 0xFFFFFFFFu));
    EXPECT_DEATH(m_mgr.GetFreeObjectID(), "MaxID <= 0xfffffffe");
}

// ---- object base --------------------------------------------------------------------

TEST_F(ObjectCore, ObjectWithoutRecordStandsAtTheOriginFacingZ)
{
    TestObject obj(1u, 40u);
    obj.OnInitialize();
    const ObjectLocater& l = obj.GetLocater();
    EXPECT_EQ(l.vPos_.x, 0.0f);
    EXPECT_EQ(l.vPos_.z, 0.0f);
    const MUVECTOR ahead = RotateVec3_FromQuaternion(l.qRot_, MUVECTOR(0, 0, 1));
    EXPECT_NEAR(ahead.z, 1.0f, 1e-6f);
    EXPECT_EQ(std::bit_cast<PxUint32>(obj.GetCurrentHeight()), 0xFEFFFFFFu);   // no floor manager: no floor
    EXPECT_EQ(obj.GetBlainStateMachine()->GetNowStateID(), STID_NULL);
}

TEST_F(ObjectCore, RecordPlacesTheObjectOnItsPathLabelAlongTheTangent)
{
    ObjectData_BinFile& rec = m_list.AddObject();
    rec.Set(3, 0);
    ObjectMovePath_BinFile& path = rec.AddMovePath();
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(3, 0, 0), MUVECTOR(7, 0, 0), MUVECTOR(10, 0, 0)));
    path.AddLabel(5.0f, 0.5f);
    TestObject obj(m_list.GetObjectData(0));
    obj.OnInitialize();
    EXPECT_NEAR(obj.GetLocater().vPos_.x, 5.0f, 1e-5f);
    const MUVECTOR ahead = RotateVec3_FromQuaternion(obj.GetLocater().qRot_, MUVECTOR(0, 0, 1));
    EXPECT_NEAR(ahead.x, 1.0f, 1e-5f);
    EXPECT_EQ(obj.MoveToLocater_.vPos_.x, obj.GetLocater().vPos_.x);
}

// Path time scripts start at their frames as the object's own tasks, and
// the tasks advance only while the brain is under control.
TEST_F(ObjectCore, TimeScriptsStartAtTheirFramesAndRunOnlyUnderControl)
{
    m_files.Put("at3.bribin", BriAsmOrFail("top: push 0\npush 0\npush global\npush 1\nadd\nmov global\n"
                                           "push 1\ncall Sleep\npop\njmp top"));
    ObjectData_BinFile& rec = m_list.AddObject();
    rec.Set(6, 0);
    ObjectMovePath_BinFile& path = rec.AddMovePath();
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 3), MUVECTOR(0, 0, 7), MUVECTOR(0, 0, 10)));
    path.AddLabel(0.0f, 0.0f);
    path.AddTimeScript(1, 3, "at3.bribin");
    m_mgr.SetObjectListData(&m_list);
    TestObject& obj = Obj(6);
    obj.UsePathTrace_ = true;
    obj.GetBlainStateMachine()->ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(obj.GetBlainStateMachine(), &obj)), true);
    m_mgr.AwakeObject(6);
    const auto count = [] { return Res::g_GlobalBriVMVarMgr.GetVar(0).GetIntVal(); };
    std::vector<int> seen;
    for (int f = 0; f < 6; ++f) {
        Frame();
        seen.push_back(count());
    }
    // The object's third move (the first is in its wake frame) reaches path
    // frame 3: the task starts and runs in that move, then once a frame.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(obj.GetBriVMTaskManager()->GetTaskNum(), 1u);

    // Out of control: the task holds, though the object still becomes the script target.
    obj.GetBlainStateMachine()->ChangeState(SMStatePtr(new SMState_NULL(obj.GetBlainStateMachine())), true);
    Res::g_pTargetObj = nullptr;
    const int held = count();
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(count(), held);
    EXPECT_EQ(Res::g_pTargetObj, &obj);

    // Asleep: no tasks, empty machines and queues.
    obj.GetActionStateMachine()->PushStateQueue(SMStatePtr(new SMState_NULL()));
    m_mgr.SleepObject(6);
    Frame();
    EXPECT_EQ(obj.GetBriVMTaskManager()->GetTaskNum(), 0u);
    EXPECT_EQ(obj.GetBlainStateMachine()->GetNowStateID(), STID_NULL);
    EXPECT_EQ(obj.GetActionStateMachine()->GetNowStateID(), STID_NULL);
    EXPECT_EQ(obj.GetActionStateMachine()->ReserveStateQueue(), 0u);
}

TEST_F(ObjectCore, UnderControlWithoutPathTraceHoldsItsPlace)
{
    ObjectData_BinFile& rec = m_list.AddObject();
    rec.Set(2, 0);
    ObjectMovePath_BinFile& path = rec.AddMovePath();
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 3), MUVECTOR(0, 0, 7), MUVECTOR(0, 0, 10)));
    path.AddLabel(0.0f, 0.0f);
    path.AddLabel(8.0f, 0.8f);
    m_mgr.SetObjectListData(&m_list);
    TestObject& obj = Obj(2);
    SMStateMachine& brain = *obj.GetBlainStateMachine();
    brain.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&brain, &obj)), true);
    obj.PathTraceSpeed_ = obj.GotoPathLabelSpeed_ = 1.0f;
    obj.GetPathPlayer()->SetGotoLabel(1);
    m_mgr.AwakeObject(2);
    Frame();
    EXPECT_TRUE(obj.NoCollision_);   // the floor does not lift an object under control
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(obj.GetLocater().vPos_.z, 0.0f);

    obj.UsePathTrace_ = true;
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_GT(obj.GetLocater().vPos_.z, 3.0f);
    brain.ChangeState(SMStatePtr(new SMState_NULL(&brain)), true);
    Frame();
    EXPECT_FALSE(obj.NoCollision_);
}

TEST_F(ObjectCore, DeletedScriptTargetIsForgotten)
{
    Load({3});
    Res::g_pTargetObj = &Obj(3);
    m_mgr.DeleteObject(3);
    Frame();
    EXPECT_EQ(Res::g_pTargetObj, nullptr);
    EXPECT_EQ(Res::GetTargetObjID(), -1);
}

// ---- explosions and detachment ----------------------------------------------------

namespace {
std::vector<KVEnemyObjectChildWithWeapon*> g_detached;
void RecordDetach(KVEnemyObjectChildWithWeapon* child) { g_detached.push_back(child); }
}  // namespace

TEST_F(ObjectCore, ExplosionsAndDetachmentsWaitForTheirFlushAndGoAtCleanUp)
{
    ZtMatrixQNGL m{};
    m.m[12] = 1.0f;
    m.m[13] = 2.0f;
    m.m[14] = 3.0f;
    IniFileDecl::g_IniFile_Common.GrenadeExplosionRadius = 0.0f;
    MakeGrenadeExplosion(&m, 1);
    EXPECT_TRUE(GetExplosionList().empty());
    IniFileDecl::g_IniFile_Common.GrenadeExplosionRadius = 30.0f;
    MakeGrenadeExplosion(&m, 1);
    ReserveExplosionDamage(ZtVectorQNGL(0, 0, 0), 5.0f, 0, 3, true);
    ASSERT_EQ(GetExplosionList().size(), 2u);
    const ExplosionSet& e = GetExplosionList()[0];
    EXPECT_EQ(e.sphere_.center.z, 3.0f);
    EXPECT_EQ(e.sphere_.radius, 30.0f);
    EXPECT_EQ(e.Damage_, 10);
    EXPECT_FALSE(e.IsSurcide_);
    FlushExplosionDamage();
    EXPECT_TRUE(GetExplosionList().empty());

    // A rider reserved twice is detached twice, in order.
    auto* a = reinterpret_cast<KVEnemyObjectChildWithWeapon*>(&g_detached);
    auto* b = reinterpret_cast<KVEnemyObjectChildWithWeapon*>(&g_calls);
    SetDetachParentFunc(RecordDetach);
    ReserveDetachChildObject(a);
    ReserveDetachChildObject(b);
    ReserveDetachChildObject(a);
    DetachReservedChildObject();
    EXPECT_EQ(g_detached, (std::vector<KVEnemyObjectChildWithWeapon*>{a, b, a}));
    EXPECT_TRUE(GetDetachReservedChildObjList().empty());

    // The clean-up call drops what is still reserved, unapplied.
    g_detached.clear();
    ReserveDetachChildObject(a);
    ReserveExplosionDamage(ZtVectorQNGL(0, 0, 0), 5.0f, 0, 3, true);
    ClearExplosionAndDetachList();
    EXPECT_TRUE(GetExplosionList().empty());
    EXPECT_TRUE(GetDetachReservedChildObjList().empty());
    DetachReservedChildObject();
    EXPECT_TRUE(g_detached.empty());
    SetDetachParentFunc(nullptr);
}

namespace {
// Test objects stand for riders by their own address; the list never
// dereferences a rider.
std::vector<BaseObject*> g_riders;
KVEnemyObjectChildWithWeapon* RiderOf(BaseObject* obj)
{
    return std::find(g_riders.begin(), g_riders.end(), obj) != g_riders.end()
               ? reinterpret_cast<KVEnemyObjectChildWithWeapon*>(obj)
               : nullptr;
}
KVEnemyObjectChildWithWeapon* AsRider(BaseObject& obj) { return reinterpret_cast<KVEnemyObjectChildWithWeapon*>(&obj); }
}  // namespace

// Deleting riders takes them off the detach list; what belongs to no deleted
// object stays: the riders of another set and every reserved blast.
TEST_F(ObjectCore, DeletedRidersLeaveTheDetachListAndBlastsStay)
{
    Load({4, 5, 6});
    ObjectManager other;
    other.AddObject(new TestObject(0u, 9u));
    BaseObject* r4 = &Obj(4);
    BaseObject* r5 = &Obj(5);
    BaseObject* r9 = other.GetObject(9);
    g_riders = {r4, r5, r9};
    SetChildOfObjectFunc(RiderOf);
    SetDetachParentFunc(RecordDetach);
    g_detached.clear();

    ReserveDetachChildObject(AsRider(*r4));
    ReserveDetachChildObject(AsRider(*r5));
    ReserveDetachChildObject(AsRider(*r9));
    ReserveDetachChildObject(AsRider(*r4));
    ReserveExplosionDamage(ZtVectorQNGL(0, 0, 0), 5.0f, 0, 3, true);

    m_mgr.DeleteObject(4);
    Frame();
    EXPECT_EQ(GetDetachReservedChildObjList(), (std::vector<KVEnemyObjectChildWithWeapon*>{AsRider(*r5), AsRider(*r9)}));

    m_mgr.ClearObject();
    EXPECT_EQ(GetDetachReservedChildObjList(), (std::vector<KVEnemyObjectChildWithWeapon*>{AsRider(*r9)}));
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].Damage_, 3);

    DetachReservedChildObject();
    EXPECT_EQ(g_detached, (std::vector<KVEnemyObjectChildWithWeapon*>{AsRider(*r9)}));
    ClearExplosionAndDetachList();
    SetChildOfObjectFunc(nullptr);
    SetDetachParentFunc(nullptr);
    g_riders.clear();
}

// ---- natives -----------------------------------------------------------------------

// The queries answer 0 for an object that is not loaded (IsObjectAlive asks
// whether it is awake first) in every configuration.
TEST_F(ObjectCore, QueryNativesAnswerZeroForAMissingObject)
{
    Load({4, 5});
    auto task = Run("push 99\ncall IsObjectExist\npush 99\ncall IsObjectAwake\n"
                    "push 99\ncall IsObjectSleep\npush 99\ncall IsObjectAlive\n"
                    "push 4\ncall AwakeObject\npush 5\ncall IsObjectExist\npush 5\ncall IsObjectSleep");
    ASSERT_EQ(task->Stack_.Size(), 7u);
    std::vector<int> results;
    while (task->Stack_.Size()) results.insert(results.begin(), task->Stack_.Pop().GetIntVal());
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(m_mgr.GetAwakeReserveList().count(4), 1u);
}

// Waking or putting to sleep an object that is not loaded stops the program
// at the object manager's assertion, in every configuration.
TEST_F(ObjectCoreDeathTest, WakeAndSleepNativesStopForAMissingObject)
{
    Load({4, 5});
    EXPECT_DEATH(Run("push 99\ncall AwakeObject"), "exp -> \\(0\\) msg\\[ No Loaded : ID = 99 \\]");
    EXPECT_DEATH(Run("push 99\ncall SleepObject"), "exp -> \\(0\\) msg\\[ No Loaded : ID = 99 \\]");
}

TEST_F(ObjectCore, NativesReadTheScriptTargetAndAliveness)
{
    Load({4, 5});
    m_mgr.AwakeObject(4);
    Frame();   // 4 ran its move: it is the script target
    auto task = Run("call GetMyObjID\ncall GetMyObjType\npush 4\ncall IsObjectAlive\npush 5\ncall IsObjectAlive\n"
                    "push 4\ncall IsObjectAwake");
    ASSERT_EQ(task->Stack_.Size(), 5u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 1);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);   // asleep: not alive
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 1);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 4);

    KalvretSetObjectAliveFunc([](BaseObject* obj) { return obj->GetID() != 4; });
    auto again = Run("push 4\ncall IsObjectAlive");
    KalvretSetObjectAliveFunc(nullptr);
    EXPECT_EQ(again->Stack_.Pop().GetIntVal(), 0);
}

TEST_F(ObjectCoreDeathTest, ScriptTargetNativesStopWithoutATarget)
{
    Res::g_pTargetObj = nullptr;
    EXPECT_DEATH(Run("call GetMyObjID"), "Kalvret::NativeData::Resource::g_pTargetObj != __null");
}

TEST_F(ObjectCoreDeathTest, CameraAttachesOnlyToALoadedObject)
{
    Load({4});
    KalvretRegisterObjectFramework();
    RoutePlayer player;
    player.AttachParentObject(4, 0, 0);
    EXPECT_TRUE(player.IsAttached());
    const ZtMatrix m = player.GetParentMatrix();   // no mesh 0: identity
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_DEATH(player.AttachParentObject(99, 0, 0), "ObjectID = 99 is not loaded");
    RoutePlayerSetObjectLink(nullptr);
}

// ---- the mesh after a wake ----------------------------------------------------------

namespace {

// An object with a real mesh of the strip bank, as a concrete kind makes it.
class MeshObject : public TestObject {
public:
    explicit MeshObject(unsigned id) : TestObject(0u, id)
    {
        auto* mesh = new KalvretActionMesh();
        mesh->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, id, -1, -1);
        mesh->PlayMotion(0, 0, 0);
        mesh->AttachLocater(&Locater_);
        mesh->GetCMesh()->SetBaseObject(static_cast<BaseObject*>(this));
        pActionMesh_ = mesh;
        MeshList_.push_back(mesh->GetCMesh());
    }
    ~MeshObject() override { delete pActionMesh_; }
    void OnAwake() override { BaseObject::OnAwake(); }
};

// The strip bank and a mesh manager the level meshes join, for one test.
struct MeshScope {
    MeshScope()
    {
        g_pMeshMan = new CMeshManager();
        KalvretAttachMeshManager(true);
    }
    ~MeshScope()
    {
        KalvretAttachMeshManager(false);
        delete g_pMeshMan;
        g_pMeshMan = nullptr;
    }
    meshtest::MeshBankRunning bank;
};

bool Listed(CMesh* mesh)
{
    for (PxUint32 i = 0; i < g_pMeshMan->Count(); ++i)
        if (g_pMeshMan->Get(i) == mesh) return true;
    return false;
}

}  // namespace

TEST_F(ObjectCore, MeshIsShownInTheMeshManagerOnTheThirdUpdateAfterAWake)
{
    MeshScope scope;
    ASSERT_TRUE(scope.bank.Ok());
    auto* obj = new MeshObject(12);
    m_mgr.AddObject(obj);
    obj->OnInitialize();
    obj->OnSleep();
    CMesh* mesh = obj->GetActionMesh()->GetCMesh();
    mesh->SetAlpha(0.25f);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_mgr.AwakeObject(12);
        std::vector<bool> shown;
        for (int f = 0; f < 4; ++f) {
            Frame();
            shown.push_back(Listed(mesh) && mesh->GetEnable());
        }
        EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true}));
        EXPECT_EQ(mesh->GetAlpha(), 1.0f);
        // Hidden by anything else while awake: shown again at the next update.
        obj->GetActionMesh()->SetEnable(false);
        Frame();
        EXPECT_TRUE(Listed(mesh));
        m_mgr.SleepObject(12);
        Frame();
    }
    m_mgr.ClearObject();
    EXPECT_EQ(g_pMeshMan->Count(), 0u);   // the object's mesh left the list with it
}

// The floor pass measures awake objects through the framework's list; the
// object's mesh reads the height back as its ground.
TEST_F(ObjectCore, FloorPassMeasuresAwakeObjectsAndTheirMeshesReadTheHeight)
{
    meshtest::MeshBankRunning bank;
    ASSERT_TRUE(bank.Ok());
    KalvretRegisterObjectFramework();
    KalvretAttachMeshManager(true);   // no mesh manager: nothing is listed
    RcfFloor floor;
    floor.tris.push_back(RcfTriangle{{-50, 2, -50, -50, 2, 50, 50, 2, -50}, 4});
    floor.tris.push_back(RcfTriangle{{50, 2, -50, -50, 2, 50, 50, 2, 50}, 4});
    const std::vector<uint8_t> bytes = RcfWriteFloor(floor);
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    RcCollisionMng rc;
    rc.LoadBytes("test.rcf", &file);

    auto* awake = new MeshObject(12);
    auto* asleep = new MeshObject(13);
    for (MeshObject* obj : {awake, asleep}) {
        m_mgr.AddObject(obj);
        obj->OnInitialize();
        obj->OnSleep();
        obj->GetActionMesh()->GetCMesh()->SetCircleShadowType(1);
    }
    m_mgr.AwakeObject(12);
    Frame();
    Res::g_pRcCollisionMng = &rc;
    rc.CheckAllRC();
    Res::g_pRcCollisionMng = nullptr;

    EXPECT_EQ(awake->GetCurrentHeight(), 2.0f);
    EXPECT_EQ(awake->GetActionMesh()->GetGroundAttr(), 4u);
    EXPECT_EQ(awake->MoveToLocater_.vPos_.y, 2.0f);   // not under control: lifted onto the floor
    EXPECT_EQ(awake->GetActionMesh()->GetCMesh()->GetGroundY(), 2.0f);
    EXPECT_EQ(std::bit_cast<PxUint32>(asleep->GetCurrentHeight()), 0xFEFFFFFFu);
    m_mgr.ClearObject();
    KalvretAttachMeshManager(false);
}

// ---- turning a node to aim --------------------------------------------------------

namespace {

ZtVectorQNGL Point(const PxMatrix& m, float x, float y, float z)
{
    return ZtVectorQNGL(m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12], m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13],
                        m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14]);
}

// The aim node's world matrix.
PxMatrix AimWorld(CMesh* mesh, int node)
{
    PxMatrix a, wa;
    mesh->GetNodeMatrix(&a, node);
    PxMatrixMul(wa, *mesh->GetWorldMatrix(), a);
    return wa;
}

}  // namespace

// The strip's root (node 0) turns so that the x axis of its child (node 1,
// one unit up) points through the target; a target nearer the root than the
// child's ray comes fails and changes nothing.
TEST_F(ObjectCore, SetNodeAimTurnsTheBaseNodeSoTheAimRayMeetsTheTarget)
{
    MeshScope scope;
    ASSERT_TRUE(scope.bank.Ok());
    auto* obj = new MeshObject(12);
    m_mgr.AddObject(obj);
    CMesh* mesh = obj->GetActionMesh()->GetCMesh();
    const PxMatrix& w = *mesh->GetWorldMatrix();

    const PxMatrix before = AimWorld(mesh, 1);
    // Too near: |T| = 0.5 while the child's ray keeps at least 1 from the root.
    EXPECT_FALSE(obj->SetNodeAim(0, -1, 1, ZtVectorQNGL(1, 0, 0), Point(w, 0.5f, 0, 0), 1.0f));
    const PxMatrix unchanged = AimWorld(mesh, 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(unchanged.m[i], before.m[i]) << i;
    // Rate 0: no turn.
    EXPECT_TRUE(obj->SetNodeAim(0, -1, 1, ZtVectorQNGL(1, 0, 0), Point(w, 5, 1, 3), 0.0f));
    const PxMatrix same = AimWorld(mesh, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(same.m[i], before.m[i], 1e-5f) << i;

    for (const ZtVectorQNGL target : {Point(w, 5, 1, 3), Point(w, -2, 4, -6)}) {
        ASSERT_TRUE(obj->SetNodeAim(0, -1, 1, ZtVectorQNGL(1, 0, 0), target, 1.0f));
        const PxMatrix aim = AimWorld(mesh, 1);
        const ZtVectorQNGL p = Point(aim, 0, 0, 0);
        ZtVectorQNGL d = Point(aim, 1, 0, 0);
        d = ZtVectorQNGL(d.x - p.x, d.y - p.y, d.z - p.z);
        const ZtVectorQNGL to(target.x - p.x, target.y - p.y, target.z - p.z);
        // On the ray: no sideways offset, and ahead of the node.
        const ZtVectorQNGL side(to.y * d.z - to.z * d.y, to.z * d.x - to.x * d.z, to.x * d.y - to.y * d.x);
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_NEAR(std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z) / len, 0.0f, 1e-3f);
        EXPECT_GT(to.x * d.x + to.y * d.y + to.z * d.z, 0.0f);
    }
    m_mgr.ClearObject();
}
