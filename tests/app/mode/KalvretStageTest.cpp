// The stage host over written stage and collision files: the start-up script,
// the frame order, set switching and removal, the camera before a set,
// background objects (fades, hit reactions) over the generated mesh bank, the
// debug position capsules and the host's end after the game's managers.
#include "BaseObject.h"
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "JobMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "KalvretData.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "KalvretActionMesh.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"
#include "ObjectFactory.h"
#include "ObjectManager.h"
#include "OlvWriter.h"
#include "PxFileServer.h"
#include "PxMath.h"
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "RcCollisionMng.h"
#include "RcfWriter.h"
#include "Resolution.h"
#include "RoutePlayer.h"
#include "SysRenderPass.h"
#include "KitFramework.h"
#include "collision/gun_collision.h"
#include "mode/KalvretStage.h"
#include "sound/SoundRig.h"
#include "sound/SoundTable.h"
#include "zt_harw/ZtScalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace {

namespace Res = Kalvret::NativeData::Resource;
using Kalvret::NativeData::BaseObject;
using Kalvret::NativeData::ObjectManager;
using Kalvret::NativeData::ObjectFactorySetCreateFunc;

std::vector<std::string> g_sleeps;   // "<set object id>" per OnSleep after creation
std::function<void(unsigned)> g_onMove;   // runs once, in the next OnMove of any object

// A set object without a mesh that reports its sleeps and lets a test call the host from inside
// the manager's walk over its objects. MakeSleepObject hands it to the object factory in place of
// the game's own classes.
class SleepObject : public BaseObject {
public:
    explicit SleepObject(const IObjectData* record) : BaseObject(record) { ObjectBriVMVarMgr_.AllocVariable(16); }
    void OnAwake() override { FirstRender_ = 2; }   // no mesh to show
    void OnMove() override
    {
        // std::exchange empties the global before the old function runs, so the objects walked
        // later in the same pass do not run it again, and the function stays alive as a temporary
        // until its call returns.
        if (g_onMove) std::exchange(g_onMove, nullptr)(GetID());
        BaseObject::OnMove();
    }
    void OnSleep() override
    {
        g_sleeps.push_back(std::to_string(GetID()));
        BaseObject::OnSleep();
    }
};
BaseObject* MakeSleepObject(const IObjectData* record) { return new SleepObject(record); }

// Builds a stage with one object per ID, in the order given, each on a straight path of length 10,
// and one route. An empty list leaves just the route, which is all the lens test needs. Set "a" is
// written as 3, 1, 2, so a result in ID order cannot come from the order in the file.
OlvStage Stage(std::initializer_list<int> ids)
{
    OlvStage st;
    for (int id : ids) {
        OlvObject obj;
        obj.id = id;
        obj.paths.push_back(OlvPath{{OlvStraightCurve(0, 0, 0, 0, 0, 10)}, {}, {}, {}});
        st.objects.push_back(obj);
    }
    // The camera tests read these numbers back: a start at height 3, a 45 degree field of view,
    // aspect 1.5, near 0.5 and far 900. Changing one here changes what they expect.
    st.routes.push_back(OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, 30), 30, 100, OlvLensKey(45, 1.5f, 0.5f, 900)));
    return st;
}

// Runs the host over a temporary data tree with two sets, "a" with three objects and "b" with one,
// and a collision floor. SetUp brings up the job manager and file server the host loads through;
// TearDown empties the host before it takes them away again.
class KalvretStageTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        // The global variables outlive a test, so they are allocated only when nobody has done it
        // yet. Their values carry over from test to test; one that depends on them clears them
        // first.
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        morven::KalvretStageRegisterNatives();
        KalvretRegisterObjectNatives();
        // The factory has to be in place before a set is initialised, because that is when the
        // objects are made.
        ObjectFactorySetCreateFunc(MakeSleepObject);
        g_sleeps.clear();
        JobMgr_Init();
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/stagehostXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        // Set names are relative to this root: "kalvret/a.olvbin" is the file of that name under
        // dir_.
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
        std::filesystem::create_directories(dir_ / "kalvret");
        ASSERT_TRUE(OlvWriteFiles(Stage({3, 1, 2}), (dir_ / "kalvret/a.olvbin").string()));
        ASSERT_TRUE(OlvWriteFiles(Stage({7}), (dir_ / "kalvret/b.olvbin").string()));
        RcfFloor floor;
        // The height function gives 0 at each point, a flat floor, as the tests only need a
        // collision set that loads.
        RcfAddGrid(&floor, 2, 2, 50, -50, -50, 1, [](float, float, void*) { return 0.0f; }, nullptr);
        const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
        // The stream is a temporary: it closes at the end of the statement, so the file is
        // complete before a script loads it.
        std::ofstream(dir_ / "kalvret/a.rcf", std::ios::binary)
            .write(reinterpret_cast<const char*>(rcf.data()), std::streamsize(rcf.size()));
    }
    void TearDown() override
    {
        // A hook left over holds references to the test's local variables, which are gone by now;
        // it must not run during the clean-up.
        g_onMove = nullptr;
        // stage_ is a member and is destroyed only after TearDown, so it is emptied by hand while
        // the job manager, the factory and the file server are still there.
        stage_.cleanUp();
        morven::g_pKalvretStage = nullptr;
        JobMgr_Finish();
        ObjectFactorySetCreateFunc(nullptr);
        PxFileServerFinish();
        std::filesystem::remove_all(dir_);
        BriTest::TearDown();
    }
    // The start-up script, assembled under its own name.
    void Init(const std::string& source)
    {
        m_files.Put("startup.bribin", BriAsmOrFail(source));
        // init does not run the script; the first update() does. A test therefore steps once
        // before it looks for the sets its script loads.
        stage_.init("startup.bribin", 1);
    }
    // Script text that loads a set, builds its objects and makes it current, in this order, since
    // initialising or setting a name that is not loaded stops a debug build. Each pop drops the
    // one result a native leaves, so the stack is empty at the end.
    static std::string LoadBoth(const char* set)
    {
        return std::string("push \"kalvret/") + set + ".olvbin\"\ncall StageLoadOlv\npop\npush \"kalvret/" + set +
               ".olvbin\"\ncall StageInitOlv\npop\npush \"kalvret/" + set + ".olvbin\"\ncall StageSetOlv\npop\n";
    }
    // Collision files have no step between loading and setting.
    static constexpr const char* kRcf =
        "push \"kalvret/a.rcf\"\ncall StageLoadRcf\npop\npush \"kalvret/a.rcf\"\ncall StageSetRcf\npop\n";

    std::filesystem::path dir_;
    morven::KalvretStage stage_;
};

// The update calls go: the script runs up to its sleep, it sleeps on, it ends and the route and
// objects step in that same call, then a plain frame. The route frame reads 0, 0, 1, 2 after them.
TEST_F(KalvretStageTest, NothingRunsWhileTheStartUpScriptSleepsAndTheEndingFrameSteps)
{
    Init(LoadBoth("a") + kRcf + "push 2\ncall Sleep\npop\n");
    stage_.update();   // the script runs to its sleep: the set is current, but the route waits
    ObjectManager* mgr = stage_.objMgrOf("kalvret/a.olvbin");
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(Res::g_pObjMgr, mgr);
    EXPECT_EQ(stage_.getUpdatePhase(), 1);
    EXPECT_EQ(stage_.getRouteFrame(), 0u);
    // AwakeObject only asks. The object wakes in the manager's next step, and there is none while
    // the script sleeps, so the count stays 0 after the second update and the object is awake
    // after the third.
    mgr->AwakeObject(2);
    stage_.update();
    EXPECT_EQ(stage_.getRouteFrame(), 0u);
    EXPECT_EQ(mgr->GetAwakeObjectNum(), 0u);   // no object pass yet
    stage_.update();                            // the script ends: the whole step runs
    EXPECT_EQ(stage_.getUpdatePhase(), 2);
    EXPECT_EQ(stage_.getRouteFrame(), 1u);
    EXPECT_TRUE(mgr->IsObjectAwake(2));
    stage_.update();
    EXPECT_EQ(stage_.getRouteFrame(), 2u);
    EXPECT_EQ(stage_.getNowSetOlv(), "kalvret/a.olvbin");
    EXPECT_EQ(Res::GetNowOlvName(), "kalvret/a.olvbin");
}

TEST_F(KalvretStageTest, SwitchingSetsSleepsThePreviousAwakeObjectsInIdOrder)
{
    // Set "b" is only loaded here: it has a manager, but that manager's object list is empty until
    // initOlv.
    Init(LoadBoth("a") + kRcf + "push \"kalvret/b.olvbin\"\ncall StageLoadOlv\npop\n");
    stage_.update();
    ObjectManager* a = stage_.objMgrOf("kalvret/a.olvbin");
    ObjectManager* b = stage_.objMgrOf("kalvret/b.olvbin");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetAllObjectList().size(), 0u);   // loaded, not initialised
    // Woken as 3, then 1, so that the order 1, 3 seen below can only come from the IDs.
    a->AwakeObject(3);
    a->AwakeObject(1);
    stage_.update();
    ASSERT_EQ(a->GetAwakeObjectNum(), 2u);
    g_sleeps.clear();
    // The sleeps happen inside this call; no update is needed between it and the check.
    stage_.setOlv("kalvret/b.olvbin");
    EXPECT_EQ(g_sleeps, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(a->GetAwakeObjectNum(), 2u);   // still listed; that manager is no longer stepped
    EXPECT_EQ(Res::g_pObjMgr, b);
    EXPECT_EQ(stage_.getRouteFrame(), 0u);
    stage_.update();   // an empty set runs without objects
    EXPECT_EQ(b->GetAwakeObjectNum(), 0u);

    // initOlv twice: a fresh sleeping set each time.
    stage_.initOlv("kalvret/b.olvbin");
    b->AwakeObject(7);
    stage_.update();
    EXPECT_TRUE(b->IsObjectAwake(7));
    // Object 7 is awake at this point. No walk is under way, so the rebuild is done at once and a
    // new sleeping object 7 takes its place.
    stage_.initOlv("kalvret/b.olvbin");
    EXPECT_TRUE(b->IsObjectSleep(7));
}

// First the sets in use are removed and the globals must be null; then another pair is made
// current and names that were never loaded are removed, which must leave that pair untouched.
TEST_F(KalvretStageTest, RemovingTheCurrentSetsClearsEveryGlobalIntoThemAndTheStepSkipsOnce)
{
    Init(LoadBoth("a") + kRcf);
    stage_.update();
    ASSERT_NE(Res::g_pRcCollisionMng, nullptr);
    stage_.removeRcf("kalvret/a.rcf");
    EXPECT_EQ(Res::g_pRcCollisionMng, nullptr);
    EXPECT_FALSE(stage_.hasRcf("kalvret/a.rcf"));
    stage_.removeOlv("kalvret/a.olvbin");
    EXPECT_EQ(Res::g_pObjMgr, nullptr);
    EXPECT_EQ(Res::g_pKalvretData, nullptr);
    EXPECT_EQ(Res::g_pAreaData, nullptr);
    EXPECT_EQ(stage_.getNowSetOlv(), "");
    PxCaptureOutput capture;
    for (int i = 0; i < 3; ++i) stage_.update();
    const std::string log = capture.Text();
    size_t n = 0;
    // Counts the message by searching on from one character past the last find. Three updates
    // without a set must log it once, not once a frame.
    for (size_t at = log.find("objects not stepped"); at != std::string::npos; at = log.find("objects not stepped", at + 1))
        ++n;
    EXPECT_EQ(n, 1u);

    // Names never loaded only log: the sets that are loaded and current stay.
    stage_.loadOlv("kalvret/b.olvbin");
    stage_.initOlv("kalvret/b.olvbin");
    stage_.setOlv("kalvret/b.olvbin");
    stage_.loadRcf("kalvret/a.rcf");
    stage_.setRcf("kalvret/a.rcf");
    ObjectManager* b = stage_.objMgrOf("kalvret/b.olvbin");
    // Kept to compare addresses later: the same pointers show that the sets were neither freed nor
    // built again.
    RcCollisionMng* rc = Res::g_pRcCollisionMng;
    ASSERT_TRUE(b && rc);
    // A second capture, so that the log checks below look only at what the removals print.
    PxCaptureOutput removals;
    stage_.removeOlv("kalvret/none.olvbin");
    stage_.removeRcf("kalvret/none.rcf");
    EXPECT_EQ(stage_.objMgrOf("kalvret/b.olvbin"), b);
    EXPECT_EQ(b->GetAllObjectList().size(), 1u);
    EXPECT_EQ(Res::g_pObjMgr, b);
    EXPECT_EQ(stage_.getNowSetOlv(), "kalvret/b.olvbin");
    EXPECT_TRUE(stage_.hasRcf("kalvret/a.rcf"));
    EXPECT_EQ(Res::g_pRcCollisionMng, rc);
    if (PX_DEBUG) {
        EXPECT_NE(removals.Text().find("removeOlv = kalvret/none.olvbin"), std::string::npos);
        EXPECT_NE(removals.Text().find("removeRcf = kalvret/none.rcf"), std::string::npos);
    }
}

// The route camera follows a set's object by the ID; its x shows the ID.
BaseObject* CameraObject(PxSint32 id)
{
    // Null when no set is current or the set has no such object. Both are checked before
    // GetObject, as g_pObjMgr is null after the current set has been removed.
    return Res::g_pObjMgr && Res::g_pObjMgr->IsObjectExist(PxUint32(id)) ? Res::g_pObjMgr->GetObject(PxUint32(id))
                                                                          : nullptr;
}
// Element 12 is the x translation: following object 3 gives a parent matrix with 3 there, while a
// detached camera has 0. That one number tells the tests whether and to which object the camera is
// attached.
void CameraMatrices(BaseObject* obj, PxSint32, PxSint32, ZtMatrix* world, ZtMatrix* node)
{
    ZtUnitMatrix(world);
    ZtUnitMatrix(node);
    world->m[12] = float(obj->GetID());
}
constexpr RouteObjectLink kCameraLink = {CameraObject, CameraMatrices};

// Rebuilding a set replaces its objects, so a camera following one of them has to let go. Outside
// a walk that happens inside initOlv; when an object's own move asks for it, it waits until the
// pass over the objects is done.
TEST_F(KalvretStageTest, ReloadingTheCurrentSetDetachesTheCameraAndWaitsForTheObjectPass)
{
    Init(LoadBoth("a") + kRcf);
    stage_.update();
    RoutePlayerSetObjectLink(&kCameraLink);
    RoutePlayer& route = stage_.routePlayer();
    ObjectManager* mgr = stage_.objMgrOf("kalvret/a.olvbin");
    ASSERT_NE(mgr, nullptr);

    // As a route time script would: between the object passes.
    route.AttachParentObject(3, 0, 0);
    ASSERT_EQ(route.GetParentMatrix().m[12], 3.0f);
    // Nothing is being walked, so the camera is detached and its matrix back at 0 as soon as the
    // call returns.
    stage_.initOlv("kalvret/a.olvbin");
    EXPECT_FALSE(route.IsAttached());
    EXPECT_EQ(route.GetParentMatrix().m[12], 0.0f);

    // As an object's script would: inside the move pass, from the first
    // object walked. The set is rebuilt after the pass, asleep.
    for (unsigned id : {1u, 2u, 3u}) mgr->AwakeObject(id);
    stage_.update();
    ASSERT_EQ(mgr->GetAwakeObjectNum(), 3u);
    route.AttachParentObject(3, 0, 0);
    unsigned walked = 0;
    // Only stored here. It runs in the update below, before the base class move of the first
    // object walked, which is object 1.
    g_onMove = [&](unsigned id) {
        walked = id;
        stage_.initOlv("kalvret/a.olvbin");
        EXPECT_TRUE(route.IsAttached());   // nothing is deleted under the walk
    };
    // Within this one call object 1 asks for the rebuild, the pass finishes, the camera lets go
    // and the set is made anew. Afterwards no object is awake and three are asleep.
    stage_.update();
    EXPECT_EQ(walked, 1u);
    EXPECT_FALSE(route.IsAttached());
    EXPECT_EQ(mgr->GetAwakeObjectNum(), 0u);
    EXPECT_EQ(mgr->GetSleepObjectNum(), 3u);
    EXPECT_FALSE(mgr->IsWalking());
    // One more frame shows that the rebuilt set can be stepped.
    stage_.update();
    // The link is global and is not cleared by TearDown.
    RoutePlayerSetObjectLink(nullptr);
}

// Like the rebuild, a removal asked for during the walk is carried out after it. Here the manager
// itself would go, so the hook checks that the set, its manager and the global pointer are all
// still in place right after the call.
TEST_F(KalvretStageTest, RemovingTheCurrentSetFromAnObjectsMoveWaitsForTheObjectStep)
{
    Init(LoadBoth("a") + kRcf);
    stage_.update();
    ObjectManager* mgr = stage_.objMgrOf("kalvret/a.olvbin");
    ASSERT_NE(mgr, nullptr);
    for (unsigned id : {1u, 2u, 3u}) mgr->AwakeObject(id);
    stage_.update();
    ASSERT_EQ(mgr->GetAwakeObjectNum(), 3u);

    // The manager and the stage data stay while the pass walks them.
    unsigned walked = 0;
    g_onMove = [&](unsigned id) {
        walked = id;
        stage_.removeOlv("kalvret/a.olvbin");
        EXPECT_TRUE(stage_.hasOlv("kalvret/a.olvbin"));
        EXPECT_EQ(stage_.objMgrOf("kalvret/a.olvbin"), mgr);
        EXPECT_EQ(Res::g_pObjMgr, mgr);
    };
    // By the end of this update the delayed removal is done: set, manager and globals are gone and
    // the current name is empty.
    stage_.update();
    EXPECT_EQ(walked, 1u);
    EXPECT_FALSE(stage_.hasOlv("kalvret/a.olvbin"));
    EXPECT_EQ(stage_.objMgrOf("kalvret/a.olvbin"), nullptr);
    EXPECT_EQ(Res::g_pObjMgr, nullptr);
    EXPECT_EQ(Res::g_pKalvretData, nullptr);
    EXPECT_EQ(stage_.getNowSetOlv(), "");
    stage_.update();   // no set: nothing stepped
}

TEST_F(KalvretStageTest, NamesLeavingTheDataTreeAreRefused)
{
    // A climb from the root, an absolute path, and one that starts inside the tree: "kalvret/.."
    // is back at the root and the second ".." goes above it, so looking only at the start of a
    // name would let the third through.
    for (const char* name : {"../a.olvbin", "/etc/passwd", "kalvret/../../x"}) {
        stage_.loadOlv(name);
        stage_.loadRcf(name);
        EXPECT_FALSE(stage_.hasOlv(name)) << name;
        EXPECT_FALSE(stage_.hasRcf(name)) << name;
    }
}

// A debug build stops on the failed assertion, a release build returns and changes nothing. Both
// branches are needed because PX_DEBUG decides which one can be tested.
TEST_F(KalvretStageTest, UnknownNamesStopTheDebugBuildAndAreIgnoredInRelease)
{
    stage_.init("startup.bribin", 1);
    // EXPECT_DEATH runs the call in a child process, so four stops can be tested in a row and the
    // host here is not changed. The text is a regular expression, hence the escaped brackets.
    if (PX_DEBUG) {
        EXPECT_DEATH(stage_.setOlv("nope"), "ite != olvMap_.end\\(\\)");
        EXPECT_DEATH(stage_.initOlv("nope"), "ite != objMgrMap_.end\\(\\)");
        EXPECT_DEATH(stage_.setRcf("nope"), "ite != collisionMap_.end\\(\\)");
        EXPECT_DEATH(stage_.ShowBGObject("no", "pe", true), "ite != bgObjectMap_.end\\(\\)");
    } else {
        stage_.setOlv("nope");
        stage_.initOlv("nope");
        stage_.setRcf("nope");
        // Three frames rather than 0, because a timed change would leave a fader behind if the
        // unknown name were taken.
        stage_.SetBGObjectAlpha("no", "pe", 0.5f, 3);
        EXPECT_EQ(Res::g_pObjMgr, nullptr);
        EXPECT_EQ(stage_.getNowSetOlv(), "");
        EXPECT_TRUE(stage_.alphaFaders().empty());
    }
}

// Ends a running stage, spoils the state that init must reset (a debug line and three random
// seeds), starts again with another seed, and checks that the script then loads its set as it did
// the first time.
TEST_F(KalvretStageTest, CleanUpThenInitStartsTheScriptAgainWithNothingHeld)
{
    Init(LoadBoth("a") + kRcf);
    stage_.update();
    stage_.cleanUp();
    EXPECT_FALSE(stage_.hasOlv("kalvret/a.olvbin"));
    EXPECT_EQ(Res::g_pObjMgr, nullptr);
    EXPECT_EQ(Res::g_pRcCollisionMng, nullptr);
    stage_.cleanUp();   // an empty host: nothing to free
    if (PX_DEBUG) morven::g_dbgPrintList[3] = {3, 10, 20, "left over"};
    // The math layer's generators restart from 0, the stage's from the seed given.
    ZtEasyRandomSeed(11);
    ZtRandomSeed(12);
    ZtRandomSeedI(13);
    stage_.init("startup.bribin", 4242);
    if (PX_DEBUG) {
        ASSERT_EQ(morven::g_dbgPrintList.size(), size_t(morven::kDebugDispLines));
        for (const morven::BriDebugDisp& line : morven::g_dbgPrintList) {
            EXPECT_EQ(line.slot, 0);
            EXPECT_EQ(line.x, 0);
            EXPECT_EQ(line.str, "");
        }
    }
    // Drawn before the generator is seeded with 0 by hand. The same number again after that means
    // init had already put it back to 0 and not left it at 11.
    const ZtFloat32 easy = ZtEasyRandom(30000.0f);
    ZtEasyRandomSeed(0);
    EXPECT_EQ(easy, ZtEasyRandom(30000.0f));
    // The seed functions return the seed they replace: 0 here means that init has overwritten the
    // 12, and the next line does the same for the 13.
    EXPECT_EQ(ZtRandomSeed(0), 0u);
    EXPECT_EQ(ZtRandomSeedI(0), 0u);
    KalvretRand fresh;
    fresh.SetSeed(4242);
    // Two draws compared with a fresh generator of the same seed: they match only if init used
    // 4242 and took no number from the generator itself.
    const PxUint32 first = Res::g_RandGen.rand(), second = Res::g_RandGen.rand();
    EXPECT_EQ(first, fresh.rand());
    EXPECT_EQ(second, fresh.rand());
    stage_.update();
    EXPECT_TRUE(stage_.hasOlv("kalvret/a.olvbin"));
    EXPECT_EQ(stage_.getNowSetOlv(), "kalvret/a.olvbin");
}

// A flag one stage's script sets is read by the next stage's script: the
// stage host's clean-up and start leave the game's global variables alone.
TEST_F(KalvretStageTest, GlobalVariablesSetInOneStageAreReadInTheNext)
{
    // Variables keep their values between tests, so an old 5 in 1024 or 1025 could make the checks
    // pass without the scripts.
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    // The index is pushed first and the value second: this stores 5 in variable 1024.
    Init("push 1024\npush 5\nmov global\n");
    stage_.update();
    ASSERT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(1024).GetIntVal(), 5);
    stage_.cleanUp();
    // "push global" turns the 1024 on top into that variable's value, so "mov global" finds 1025
    // and 5 and stores 5 in variable 1025. The second script can only get the 5 from what the
    // first one left.
    m_files.Put("next.bribin", BriAsmOrFail("push 1025\npush 1024\npush global\nmov global\n"));
    stage_.init("next.bribin", 1);
    stage_.update();
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(1025).GetIntVal(), 5);
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(1024).GetIntVal(), 5);
}

// ---- background objects over the generated mesh bank ----

const BankObjNameRow kModels[] = {{"object_SovietSoldier01", "strip"}};
const BankObjNameRow kChunks[] = {{"object_SovietSoldier01", "strip"}};

// Adds the generated mesh bank, a mesh manager and one loaded background object to the stage
// fixture. The bank's rig restarts the file server and finishes the job manager, so tests here
// that read stage files assign "SYS+" again.
class KalvretStageBGTest : public KalvretStageTest {
protected:
    void SetUp() override
    {
        KalvretStageTest::SetUp();
        bank_ = std::make_unique<meshtest::MeshBankRunning>();
        ASSERT_TRUE(bank_->Ok());
        initBankName2BankNo();
        // Replaces the game's tables of bank objects by the one-row tables above; the two 1s are
        // their row counts. TearDown puts the game's own tables back.
        initBankName2BankObjGroupFrom(kChunks, 1, kModels, 1);
        g_pMeshMan = new CMeshManager();
        // No script file has been put in yet, so a test that steps the host puts an empty
        // startup.bribin there first.
        stage_.init("startup.bribin", 1);
        stage_.loadBGObject("object_SovietSoldier01", "strip", "", "", "", "");
    }
    void TearDown() override
    {
        // The background object's mesh belongs with the mesh manager deleted next, so the host
        // lets go of it first.
        stage_.cleanUp();
        delete g_pMeshMan;
        g_pMeshMan = nullptr;
        initBankName2BankObjGroup();
        bank_.reset();
        // The base class TearDown finishes the job manager, so there has to be a running one
        // again.
        JobMgr_Init();   // the bank's rig finished it
        KalvretStageTest::TearDown();
    }
    // The host keys its background objects by bank name and object name joined with nothing
    // between them. The result is used unchecked, so the object must be loaded.
    CMesh* Mesh() { return stage_.findBGObject("object_SovietSoldier01strip")->pMesh_; }
    // One host frame of the fades alone (no start-up script has been given).
    std::vector<float> Fade(int frames)
    {
        std::vector<float> seen;
        for (int i = 0; i < frames; ++i) {
            // Leaving when no fader is left makes the length of the result the number of frames
            // the fade took; the argument is only an upper limit. The alpha is read after each
            // update, so the first value is the one set in the fade's first frame.
            if (stage_.alphaFaders().empty()) break;
            stage_.update();
            seen.push_back(Mesh()->GetAlpha());
        }
        return seen;
    }
    std::unique_ptr<meshtest::MeshBankRunning> bank_;
};

TEST_F(KalvretStageBGTest, ANewObjectIsHiddenInTheBackgroundCategory)
{
    ASSERT_NE(stage_.findBGObject("object_SovietSoldier01strip"), nullptr);
    EXPECT_FALSE(Mesh()->GetEnable());
    EXPECT_EQ(Mesh()->GetCategory(), 0);
    stage_.ShowBGObject("object_SovietSoldier01", "strip", true);
    stage_.SetBGObjectCategory("object_SovietSoldier01", "strip", 4);
    EXPECT_TRUE(Mesh()->GetEnable());
    EXPECT_EQ(Mesh()->GetCategory(), 4);
}

TEST_F(KalvretStageBGTest, FadesSetTheAlphaFromStartToEndOverFramesPlusOne)
{
    m_files.Put("startup.bribin", BriAsmOrFail(""));
    // A fade over n frames sets n + 1 values, because its first frame sets the start itself: from
    // 0.2 to 0.6 over 2 gives 0.2, 0.4 and 0.6.
    struct Case {
        float start, end;
        PxUint32 frames;
        std::vector<float> seen;
    } cases[] = {
        {1.0f, 0.0f, 1, {1.0f, 0.0f}},
        {1.0f, 0.0f, 4, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {0.2f, 0.6f, 2, {0.2f, 0.4f, 0.6f}},
    };
    for (const Case& c : cases) {
        // A fade takes its start from the alpha the mesh has when it is asked for, so that is set
        // first.
        Mesh()->SetAlpha(c.start);
        stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", c.end, c.frames);
        // Ten is more than the longest case needs (five), so a fade that ran too long would show
        // in the size.
        const std::vector<float> seen = Fade(10);
        ASSERT_EQ(seen.size(), c.seen.size()) << c.frames;
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.seen[i]) << c.frames << " " << i;
        EXPECT_TRUE(stage_.alphaFaders().empty());
    }
}

TEST_F(KalvretStageBGTest, ARestartedFadeStartsFromTheAlphaReachedAndAnImmediateAlphaIsOverwritten)
{
    m_files.Put("startup.bribin", BriAsmOrFail(""));
    Mesh()->SetAlpha(1.0f);
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 0.0f, 4);
    Fade(3);   // 1, 0.75, 0.5
    // With 0 frames the alpha is set at once, but the running fade is kept. It goes on from its
    // own count, so the next update writes 0.25 whatever was set here.
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 0.5f, 0);
    EXPECT_FLOAT_EQ(Mesh()->GetAlpha(), 0.5f);
    stage_.update();
    EXPECT_FLOAT_EQ(Mesh()->GetAlpha(), 0.25f);   // the fade's own value
    // The new fade replaces the one for the same mesh, so there is still a single fader. It starts
    // at the 0.25 reached and climbs by 0.75 / 3 = 0.25 a frame.
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 1.0f, 3);
    ASSERT_EQ(stage_.alphaFaders().size(), 1u);
    EXPECT_EQ(Fade(10), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    // Removing a fading object drops its fade on the next frame.
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 0.0f, 5);
    // The fader is still listed after the removal; the next update finds its object gone and drops
    // it.
    stage_.removeBGObject("object_SovietSoldier01", "strip");
    stage_.update();
    EXPECT_TRUE(stage_.alphaFaders().empty());
}

// Script alphas that are no numbers are refused, and a fade between two
// far-apart alphas passes only through numbers: a NaN taken as an alpha
// would be the start of every later fade and never reach its end.
TEST_F(KalvretStageBGTest, AlphasThatAreNoNumbersAreRefusedAndFadesStayNumbers)
{
    m_files.Put("startup.bribin", BriAsmOrFail(""));
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        for (PxUint32 frames : {0u, 3u}) {
            SCOPED_TRACE(::testing::Message() << bad << " over " << frames);
            Mesh()->SetAlpha(0.5f);
            stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", bad, frames);
            EXPECT_TRUE(stage_.alphaFaders().empty());
            // A frame is stepped so that a fade started with the bad value would show in the
            // mesh's alpha, not just in the list.
            stage_.update();
            EXPECT_FLOAT_EQ(Mesh()->GetAlpha(), 0.5f);
        }
    }
    // The two ends are 6e38 apart, more than a float can hold. A step worked out as end minus
    // start would be infinite, and infinity times 0 in the first frame is NaN; the fade must still
    // give 3e38, 0 and -3e38.
    Mesh()->SetAlpha(3e38f);
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", -3e38f, 2);
    const std::vector<float> seen = Fade(5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0], 3e38f);
    EXPECT_FLOAT_EQ(seen[1], 0.0f);
    EXPECT_FLOAT_EQ(seen[2], -3e38f);
    // An ordinary fade afterwards shows that the extreme alphas left nothing behind.
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 1.0f, 0);
    stage_.SetBGObjectAlpha("object_SovietSoldier01", "strip", 0.0f, 2);
    EXPECT_EQ(Fade(5), (std::vector<float>{1.0f, 0.5f, 0.0f}));
}

// The background natives take their arguments in script order (the last on
// top), read a float argument given as an integer as a float, and each
// pushes one 0.
TEST_F(KalvretStageBGTest, TheNativesActOnTheObjectTheirArgumentsNameAndLeaveOneResultEach)
{
    // The fixture's object is removed first, so that the natives below can only find the one that
    // StageLoadBGObject makes.
    stage_.removeBGObject("object_SovietSoldier01", "strip");
    ASSERT_EQ(stage_.findBGObject("object_SovietSoldier01strip"), nullptr);
    const std::string names = "push \"object_SovietSoldier01\"\npush \"strip\"\n";
    // Five natives run in one script and nothing is popped, so exactly five zeros must be left.
    // The last call gives its alpha as the integer 1, which has to arrive as 1.0, and 0 frames, so
    // it shows without an update.
    auto made = Run(names + "push \"\"\npush \"\"\ncall StageLoadBGObject\n" +    //
                    names + "push 1\ncall StageShowBGObject\n" +                     //
                    names + "push 4\ncall StageSetBGObjectCategory\n" +              //
                    names + "push 1\ncall StageSetSkyBGObject\n" +                   //
                    names + "push 1\npush 0\ncall StageSetBGObjectAlpha\n");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(made->Stack_.Pop().GetVal(), 0) << i;
    EXPECT_TRUE(made->Stack_.Empty());
    ASSERT_NE(stage_.findBGObject("object_SovietSoldier01strip"), nullptr);
    EXPECT_TRUE(Mesh()->GetEnable());
    EXPECT_EQ(Mesh()->GetCategory(), 4);
    EXPECT_TRUE(Mesh()->IsSky());
    EXPECT_FLOAT_EQ(Mesh()->GetAlpha(), 1.0f);

    auto changed = Run(names + "push 0\ncall StageShowBGObject\n" + names + "push 0.25\npush 0\ncall StageSetBGObjectAlpha\n");
    EXPECT_EQ(changed->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(changed->Stack_.Pop().GetVal(), 0);
    EXPECT_TRUE(changed->Stack_.Empty());
    EXPECT_FALSE(Mesh()->GetEnable());
    EXPECT_FLOAT_EQ(Mesh()->GetAlpha(), 0.25f);

    // The same four arguments as the load remove it.
    auto removed = Run(names + "push \"\"\npush \"\"\ncall StageRemoveBGObject\n");
    EXPECT_EQ(removed->Stack_.Pop().GetVal(), 0);
    EXPECT_TRUE(removed->Stack_.Empty());
    EXPECT_EQ(stage_.findBGObject("object_SovietSoldier01strip"), nullptr);
}

// The hit reaction with a hand-set hit state and recording stand-ins for
// the players' rage state and the effect factory.
struct HitRecord {
    std::string name;
    float scale;
};
std::vector<HitRecord> g_hits;
// Outlives a test, so each hit test sets it before its first update().
bool g_rage = false;
// The rage question is the one entry filled in, and it gives the same answer for whichever player
// is asked.
const KalvretPlayerMgrFuncs kPlayers = {nullptr, [](PxSint32) { return g_rage; }, nullptr, nullptr, nullptr};
// Keeps the name and scale of each effect and drops its two vectors. Both tables are registered by
// address, so they are globals that outlast each registration.
const KalvretEffectFuncs kEffects = {
    [](const char* name, const PxVector&, const PxVector&, float scale) { g_hits.push_back({name, scale}); },
    nullptr,
};
// Registers the recording stand-ins for one test.
struct HitSeams {
    HitSeams()
    {
        KalvretSetPlayerMgrFuncs(&kPlayers);
        KalvretSetEffectFuncs(&kEffects);
    }
    // Being in a destructor, this also runs when an ASSERT leaves the test early, so no recorder
    // stays registered for the next one.
    ~HitSeams()
    {
        KalvretSetEffectFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
    }
};

// A plain gun hit makes the bullet mark and then the effect, both named by the hit state. In rage
// one fixed effect replaces the two. Other attack types make nothing, with or without rage.
TEST_F(KalvretStageBGTest, OnlyGunHitsMakeEffectsAndRageUsesItsOwnEffectWithoutMark)
{
    HitSeams seams;
    const unsigned savedScale = morven::g_EnableHitFXScale;
    // Scaling by distance is switched off because there is no scene camera to measure from here.
    morven::g_EnableHitFXScale = 0;
    HitState state(nullptr);
    // Built by hand around the fixture's mesh and a hit state of its own, so that the test alone
    // decides what was hit, without the gun collision.
    morven::KalvretStage::BGObject obj{Mesh(), &state};
    struct Case {
        GC_ATK_TYPE type;
        bool rage;
        std::vector<std::string> made;
    } cases[] = {
        {GC_ATK_TYPE_GUN, 0, {"BM", "EFF"}},
        {GC_ATK_TYPE_BOW, 0, {}},
        {GC_ATK_TYPE_SUICIDE, 1, {}},
        {GC_ATK_TYPE_GUN, 1, {"EF_3D_HT_MORVEN"}},
    };
    for (const Case& c : cases) {
        g_hits.clear();
        g_rage = c.rage;
        // The attacker is the index under which the attack type and the names are then stored, so
        // the 1 here and the 1s below go together. All fields are set again for each case, so none
        // depends on what update() leaves in the state.
        state.setAttacker(1);
        state.setHit(1);
        state.setAttackType(1, c.type);
        state.setEffectName(1, "EFF");
        state.setBulletMarkName(1, "BM");
        obj.update();
        std::vector<std::string> made;
        for (const HitRecord& h : g_hits) made.push_back(h.name);
        EXPECT_EQ(made, c.made) << c.type << " " << c.rage;
    }
    g_hits.clear();
    // The rest of the state still describes the rage hit of the last case, so the missing hit
    // alone must keep the effects away.
    state.setHit(0);
    obj.update();
    EXPECT_TRUE(g_hits.empty());
    morven::g_EnableHitFXScale = savedScale;
}

// A gun hit in rage mode plays the material's sound when it has one; a
// plain hit leaves the sound to the shot.
TEST_F(KalvretStageBGTest, ARageHitPlaysTheMaterialsSoundAndAPlainHitNone)
{
    SoundRig rig;
    rig.Start(true, false);
    std::vector<std::string> cues;
    // The lambda captures nothing so that it can be a plain function pointer; the vector reaches
    // it through the user pointer.
    KitSetPlayReport(
        [](void* user, const char* line) {
            // Other kinds of report line are passed over; only cues count as plays.
            if (std::strncmp(line, "cue ", 4) == 0) static_cast<std::vector<std::string>*>(user)->push_back(line);
        },
        &cues);
    HitSeams seams;
    const unsigned savedScale = morven::g_EnableHitFXScale;
    morven::g_EnableHitFXScale = 0;
    HitState state(nullptr);
    morven::KalvretStage::BGObject obj{Mesh(), &state};
    const struct {
        bool rage;
        PxSint32 se;
        size_t plays;
    } cases[] = {{true, SND_SYS_START, 1}, {true, -1, 0}, {false, SND_SYS_START, 0}};
    // The three cases are rage with a sound, which plays once, rage with -1, which means no sound,
    // and a plain hit with a sound, which is not played here.
    for (const auto& c : cases) {
        cues.clear();
        g_rage = c.rage;
        state.setAttacker(0);
        state.setHit(1);
        state.setAttackType(0, GC_ATK_TYPE_GUN);
        state.setEffectName(0, "EFF");
        state.setSEID(0, c.se);
        obj.update();
        EXPECT_EQ(cues.size(), c.plays) << c.rage << " " << c.se;
    }
    g_rage = false;
    morven::g_EnableHitFXScale = savedScale;
    // Taken back before cues goes out of scope, as the report holds its address.
    KitSetPlayReport(nullptr, nullptr);
    rig.Stop();
}

TEST_F(KalvretStageBGTest, TheEffectGrowsWithItsDistanceFromTheSceneCamera)
{
    HitSeams seams;
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(10.0f, 0.0f, 0.0f);
    HitState state(nullptr);
    morven::KalvretStage::BGObject obj{Mesh(), &state};
    g_rage = 0;
    g_hits.clear();
    state.setAttacker(0);
    state.setHit(1);
    state.setAttackType(0, GC_ATK_TYPE_GUN);
    state.setEffectName(0, "EFF");
    // From the camera at (10, 0, 0) the offset is (0, 120, 160), and the root of 120² + 160² is
    // 200, for which a scale of 2 is expected. With the camera at z = 0 the sign of z makes no
    // difference to the distance.
    state.setPosition(0, PxVector(10.0f, 120.0f, 160.0f));   // 200 from the eye
    obj.update();
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_FLOAT_EQ(g_hits[0].scale, 2.0f);
    CamMgrExit();
}

TEST_F(KalvretStageBGTest, TheCameraStaysUntilASetIsCurrentThenFollowsTheRouteKey)
{
    // The bank's rig restarted the file server: the stage files again.
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    // Values the stage's route does not have, so that a camera touched without a current set would
    // be noticed.
    camera->SetPosition(1.0f, 2.0f, 3.0f);
    camera->SetQNFovy(1234);
    stage_.getKalvretCamera(camera);
    PxVector eye, target, up;
    camera->GetPosition(&eye);
    EXPECT_EQ(eye.x, 1.0f);
    EXPECT_EQ(eye.z, 3.0f);
    EXPECT_EQ(camera->GetQNFovy(), 1234);

    stage_.loadOlv("kalvret/a.olvbin");
    // Set without initOlv: the camera needs the route of the set, not its objects.
    stage_.setOlv("kalvret/a.olvbin");
    stage_.getKalvretCamera(camera);
    camera->GetPosition(&eye);
    camera->GetTarget(&target);
    camera->GetUpVector(&up);
    // The route starts at (0, 3, 0) looking along +z with the identity key: z is flipped.
    EXPECT_NEAR(eye.y, 3.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-3f);   // the key's curve parameter is found by distance
    // The target lies one unit ahead of the eye; the stage's +z becomes -z here.
    EXPECT_NEAR(target.z - eye.z, -1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    // Angles are held as parts of a full turn of 65536, so 45 degrees are 8192.
    EXPECT_EQ(camera->GetQNFovy(), PxDegAng(45.0f));
    EXPECT_FLOAT_EQ(camera->GetQNAspect(), 1.5f);
    EXPECT_FLOAT_EQ(camera->GetQNZNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetQNZFar(), 900.0f);
    CamMgrExit();
}

// A shake turns the target point and the up vector about the world origin,
// as directions (not the view about the eye, and never the eye); an attached
// camera then carries eye and target as points and up as a direction.
TEST_F(KalvretStageBGTest, AShakeTurnsTheTargetPointAndAnAttachmentCarriesTheCamera)
{
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
    OlvStage st = Stage({3});
    st.routes.clear();   // off the world's y axis: a turned point and a turned view differ
    st.routes.push_back(
        OlvOneCurveRoute(OlvStraightCurve(10, 3, 0, 10, 3, 30), 30, 100, OlvLensKey(45, 1.5f, 0.5f, 900)));
    ASSERT_TRUE(OlvWriteFiles(st, (dir_ / "kalvret/c.olvbin").string()));
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    stage_.loadOlv("kalvret/c.olvbin");
    stage_.initOlv("kalvret/c.olvbin");
    stage_.setOlv("kalvret/c.olvbin");
    RoutePlayer& route = stage_.routePlayer();
    route.StartShakeYaw(10.0f, 10.0f, 10.0f, 10.0f, 40.0f, 40.0f, false);
    MUMATRIX shake;
    // The host is not stepped in this test, so the route is advanced by hand until the shake has
    // built up.
    for (int f = 0; f < 5; ++f) route.Update();
    ASSERT_TRUE(route.GetShakeMatrix(&shake));
    // Without a visible turn a shaken and an unshaken camera would be the same and the rest would
    // prove nothing.
    ASSERT_GT(std::fabs(shake(0, 2)), 0.01f) << "the yaw has turned";
    // The identity key looks along +z of the stage: -z of the render frame.
    const CameraControlPoint cp = route.GetCameraControlPoint();
    ASSERT_NE(cp.pBezCrv_, nullptr);
    const MUVECTOR p = cp.pBezCrv_->GetPos(cp.BezT_);
    // The curve point with z flipped is the eye, and one unit further along -z is the unshaken
    // target.
    const MUVECTOR eye(p.x, p.y, -p.z), target(p.x, p.y, -p.z - 1.0f);
    const auto turned = [&shake](const MUVECTOR& v) {   // a row vector times the rotation
        return MUVECTOR(v.x * shake(0, 0) + v.y * shake(1, 0) + v.z * shake(2, 0),
                        v.x * shake(0, 1) + v.y * shake(1, 1) + v.z * shake(2, 1),
                        v.x * shake(0, 2) + v.y * shake(1, 2) + v.z * shake(2, 2));
    };
    const MUVECTOR wantTarget = turned(target), wantUp = turned(MUVECTOR(0, 1, 0));
    // Fetches the camera afresh on each call, so it shows the route's state at that moment, and
    // then compares eye, target and up vector.
    const auto expectCamera = [&](const MUVECTOR& e, const MUVECTOR& t, const MUVECTOR& u) {
        stage_.getKalvretCamera(camera);
        PxVector gotEye, gotTarget, gotUp;
        camera->GetPosition(&gotEye);
        camera->GetTarget(&gotTarget);
        camera->GetUpVector(&gotUp);
        EXPECT_NEAR(gotEye.x, e.x, 1e-4f);
        EXPECT_NEAR(gotEye.y, e.y, 1e-4f);
        EXPECT_NEAR(gotEye.z, e.z, 1e-4f);
        EXPECT_NEAR(gotTarget.x, t.x, 1e-4f);
        EXPECT_NEAR(gotTarget.y, t.y, 1e-4f);
        EXPECT_NEAR(gotTarget.z, t.z, 1e-4f);
        EXPECT_NEAR(gotUp.x, u.x, 1e-4f);
        EXPECT_NEAR(gotUp.y, u.y, 1e-4f);
        EXPECT_NEAR(gotUp.z, u.z, 1e-4f);
    };
    // The eye is expected unturned; only the target and the up vector take the shake.
    expectCamera(eye, wantTarget, wantUp);
    // The turned point lies far from where a turned view would put it.
    const MUVECTOR viewTurned = eye + turned(MUVECTOR(0, 0, -1));
    EXPECT_GT(MUVECTORLength(wantTarget - viewTurned), 0.1f);

    // Attached to object 3, whose matrix moves by 3 along x.
    RoutePlayerSetObjectLink(&kCameraLink);
    route.AttachParentObject(3, 0, 0);
    ASSERT_TRUE(route.IsAttached());
    const MUVECTOR by(3.0f, 0.0f, 0.0f);
    // The move by 3 is added to eye and target but not to the up vector, which is a direction.
    expectCamera(eye + by, wantTarget + by, wantUp);
    route.DetachParentObject();
    RoutePlayerSetObjectLink(nullptr);
    CamMgrExit();
}

// The lens numbers of a route key as the file may hold them: a field of view
// past the angle range stops at its end, and a number that is not finite
// leaves the camera's own value.
TEST_F(KalvretStageBGTest, LensNumbersOfTheRouteKeyStayInRangeOrLeaveTheCamerasOwn)
{
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        int field;   // 0 field of view, 1 aspect, 2 near, 3 far
        float value;
        // A double, because it has to hold INT32_MAX exactly; a float would round it up to
        // 2147483648.
        double seen;  // what the camera then holds; the camera's own value when not finite
    } rows[] = {
        {0, 45.0f, 8192},   {0, 3e38f, INT32_MAX},  {0, -3e38f, INT32_MIN}, {0, 1e30f, INT32_MAX},
        {0, 1e-45f, 0},     {0, -0.0f, 0},          {0, nan, 1234},         {0, inf, 1234},
        {0, -inf, 1234},    {1, nan, 1.25},         {1, inf, 1.25},         {1, 3e38f, 3e38f},
        {2, nan, 2},        {2, -inf, 2},           {2, 1e-45f, 1e-45f},    {3, nan, 500},
        {3, inf, 500},      {3, -3e38f, -3e38f},
    };
    int n = 0;
    // Each row puts one number into a route that is otherwise ordinary. For the field of view 45
    // gives 8192, 3e38 stops at INT32_MAX, 1e-45 becomes 0, and NaN or infinity leaves the
    // camera's 1234. The other three fields take any finite number as it is.
    for (const auto& r : rows) {
        OlvStage st = Stage({});
        float lens[4] = {45.0f, 1.5f, 0.5f, 900.0f};
        lens[r.field] = r.value;
        st.routes[0] = OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, 30), 30, 100,
                                        OlvLensKey(lens[0], lens[1], lens[2], lens[3]));
        // Each row writes and loads a file of its own, lens0, lens1 and so on, so none depends on
        // what loading a known name again does.
        const std::string name = "kalvret/lens" + std::to_string(n++) + ".olvbin";
        ASSERT_TRUE(OlvWriteFiles(st, (dir_ / name).string()));
        stage_.loadOlv(name);
        stage_.setOlv(name);
        // The camera's own values are put back for each row; otherwise a number left by the row
        // before could pass for an untouched one.
        camera->SetQNFovy(1234);
        camera->SetQNAspect(1.25f);
        camera->SetQNZNear(2.0f);
        camera->SetQNZFar(500.0f);
        stage_.getKalvretCamera(camera);
        const double seen[4] = {double(camera->GetQNFovy()), camera->GetQNAspect(), camera->GetQNZNear(),
                                camera->GetQNZFar()};
        const double given[4] = {8192, 1.5, 0.5, 900};
        // All four fields are checked each time, so a bad number in one must not keep the other
        // three from being taken over. The comparison is exact, since 1.5, 0.5 and 900 have exact
        // float values.
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(seen[f], f == r.field ? r.seen : given[f]) << "field " << r.field << " value " << r.value
                                                                 << ": field " << f;
    }
    CamMgrExit();
}

// The route's control point carries 1.5, no class's aspect: every size of
// the switch bank draws the stage at its own aspect (the 4:3 class at its
// fixed one).
TEST_F(KalvretStageBGTest, TheStageAspectFollowsTheDisplayWhereTheControlPointsDiffers)
{
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    stage_.loadOlv("kalvret/a.olvbin");
    stage_.setOlv("kalvret/a.olvbin");
    struct Case { PxUint8 dipsw; float aspect; } cases[] = {
        {0x00, 1.3333334f}, {0x20, 800.0f / 480.0f}, {0x40, 1.3333334f}, {0x60, 1280.0f / 768.0f},
        {0x80, 1.3333334f}, {0xA0, 1024.0f / 600.0f}, {0xC0, 1.25f}, {0xE0, 1360.0f / 768.0f},
    };
    for (const Case& c : cases) {
        // The switch value picks the resolution type, that gives the window size, and
        // ConfigMgr_Init takes its screen class from the size. The stage set stays the same
        // throughout, so only the display can change the camera.
        SetResolutionType(ResolutionTypeFromSwitchBank(c.dipsw));
        PxUint32 w = 0, h = 0;
        GetAllWinResolution(&w, &h);
        SCOPED_TRACE(w);
        ConfigMgr_Init(w, h);
        stage_.getKalvretCamera(camera);
        EXPECT_FLOAT_EQ(camera->GetQNAspect(), c.aspect);
        // Screen ratio 1 has a fixed field of view as well: 9835, about 54 degrees, in place of
        // the route key's 45.
        EXPECT_EQ(camera->GetQNFovy(), ConfigMgr_GetScreenRatio() == 1 ? 9835 : PxDegAng(45.0f));
    }
    // Without a screen class the control point's stays.
    SetResolutionType(ResolutionTypeFromSwitchBank(0x60));
    ConfigMgr_Finish();
    stage_.getKalvretCamera(camera);
    EXPECT_FLOAT_EQ(camera->GetQNAspect(), 1.5f);
    ResolutionReset();
    CamMgrExit();
}

TEST_F(KalvretStageBGTest, AHostEndingAfterTheGunCollisionManagerMakesNoNewOne)
{
    // A host of its own on the heap, so that the test can end it at a chosen moment, after the
    // collision manager.
    auto host = std::make_unique<morven::KalvretStage>();
    host->loadBGObject("object_SovietSoldier01", "strip", "", "", "", "");
    ASSERT_NE(host->findBGObject("object_SovietSoldier01strip"), nullptr);
    // Makes sure there is a manager to destroy. The host still holds a background object when it
    // ends, and clearing that away must not call up a new manager.
    GunCollisionManager::instance();
    GunCollisionManager::destroy();   // the game's end
    host.reset();
    EXPECT_FALSE(GunCollisionManager::exists());
}

// ---- debug position capsules ----

// Objects of set "a" whose action mesh is the strip.
class MeshObject : public SleepObject {
public:
    explicit MeshObject(const IObjectData* record) : SleepObject(record)
    {
        mesh_.LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, GetID(), -1, -1);
        mesh_.AttachLocater(&Locater_);
        // The base class finds the mesh through this pointer, though the mesh is a member of this
        // class.
        pActionMesh_ = &mesh_;
    }
    // mesh_ is destroyed after this body but before the base class destructors run, so the pointer
    // is cleared while they can still be kept from following it.
    ~MeshObject() override { pActionMesh_ = nullptr; }
    Kalvret::NativeData::KalvretActionMesh mesh_;
};
BaseObject* MakeMeshObject(const IObjectData* record) { return new MeshObject(record); }

DvEnv* g_pass5 = nullptr;
// Answers for pass 5 alone and only while g_pass5 exists. The second function also makes it the
// current environment, which the third does not.
const SysRenderPassOps kPass5 = {
    [](int id) -> PxBool { return id == 5 && g_pass5; },
    [](int id) -> DvEnv* {
        if (id != 5) return nullptr;
        DvEnvSet(g_pass5);
        return g_pass5;
    },
    [](int id) -> DvEnv* { return id == 5 ? g_pass5 : nullptr; },
    nullptr,
};

// Adds what the position capsules need: the library for the debug shapes, a render pass 5 whose
// entries can be read back, and set objects that have a mesh.
class KalvretStageCharPosTest : public KalvretStageBGTest {
protected:
    void SetUp() override
    {
        KalvretStageBGTest::SetUp();
        // The library works in this memory, which as a member outlasts QmkExitQuillmarkSystem in
        // TearDown.
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        g_pass5 = new DvEnv(256);
        SysRenderPass_SetOps(&kPass5);
        KalvretAttachMeshManager(true);
        // Replaces the factory set by the base SetUp, so it must come after it.
        ObjectFactorySetCreateFunc(MakeMeshObject);
    }
    void TearDown() override
    {
        // A global switch, turned off here so that a test that stops early does not leave the
        // capsules on.
        morven::g_EnableCharPos = 0;
        // The set's objects own meshes, so they go while the mesh manager is still attached.
        stage_.cleanUp();
        KalvretAttachMeshManager(false);
        SysRenderPass_SetOps(nullptr);
        // The pass may still be the current environment, so it is taken out before it is deleted.
        DvEnvSet(nullptr);
        delete g_pass5;
        g_pass5 = nullptr;
        QmkExitQuillmarkSystem();
        KalvretStageBGTest::TearDown();
    }
    struct Capsule {
        DvColor colour;
        PxVector at;   // the translation it was queued with
    };
    // The capsules queued in pass 5: runs of entries of one colour and matrix.
    std::vector<Capsule> Capsules() const
    {
        std::vector<Capsule> out;
        for (PxSint32 i = 0; i < g_pass5->GetEntryNum(); ++i) {
            DvQmkEnvEntry* e = g_pass5->_getEntry(i);
            const auto* prim = static_cast<const DvEnvEntryPrimitive*>(e->_getDrawBuffer());
            const PxMatrix* m = e->_getLocalMatrix();
            // Entries without a drawing buffer or a matrix of their own are no capsules.
            if (!prim || !m) continue;
            const PxVector at(m->m[12], m->m[13], m->m[14]);
            if (out.empty() || out.back().colour != prim->_dv_prim_color || out.back().at.x != at.x ||
                out.back().at.y != at.y || out.back().at.z != at.z)
                out.push_back({prim->_dv_prim_color, at});
        }
        return out;
    }
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
};

TEST_F(KalvretStageCharPosTest, EachAwakeObjectShowsItsPlacementAndItsNodeOneInIdOrder)
{
    Init(LoadBoth("a") + kRcf);
    stage_.update();
    ObjectManager* mgr = stage_.objMgrOf("kalvret/a.olvbin");
    ASSERT_NE(mgr, nullptr);
    mgr->AwakeObject(3);
    mgr->AwakeObject(1);
    stage_.update();
    ASSERT_EQ(mgr->GetAwakeObjectNum(), 2u);
    EXPECT_EQ(g_pass5->GetEntryNum(), 0);   // switched off
    // Only the placement is moved, not the mesh, so that the two capsules of an object lie apart.
    // The z is not 0, so that its change of sign can be seen.
    for (unsigned id : {1u, 3u}) mgr->GetObject(id)->MoveToLocater_.vPos_ = MUVECTOR(float(id), 2.0f, 5.0f);

    morven::g_EnableCharPos = 1;
    stage_.update();
    const std::vector<Capsule> seen = Capsules();
    if (!PX_DEBUG) {
        EXPECT_TRUE(seen.empty());   // a debug-build tool
        return;
    }
    // Two awake objects with two capsules each: entries 0 and 1 belong to object 1, entries 2 and
    // 3 to object 3, though 3 was woken first.
    ASSERT_EQ(seen.size(), 4u);
    for (int k = 0; k < 2; ++k) {
        BaseObject* obj = mgr->GetObject(k == 0 ? 1u : 3u);
        SCOPED_TRACE(obj->GetID());
        // Read back after the update instead of repeating the numbers set above, as the object's
        // own step comes in between.
        const MUVECTOR& pos = obj->MoveToLocater_.vPos_;
        ASSERT_NE(pos.z, 0.0f);
        EXPECT_EQ(seen[2 * k].colour, 0x80FF0000u);
        EXPECT_FLOAT_EQ(seen[2 * k].at.x, pos.x);
        EXPECT_FLOAT_EQ(seen[2 * k].at.y, pos.y);
        EXPECT_FLOAT_EQ(seen[2 * k].at.z, -pos.z);
        // The strip's node 1 lies one unit above its root.
        CMesh* mesh = obj->pActionMesh_->GetCMesh();
        const PxMatrix& world = *mesh->GetWorldMatrix();
        EXPECT_EQ(seen[2 * k + 1].colour, 0x8000FF00u);
        // Elements 12 to 14 are the mesh's position and 4 to 6 its y axis, so their sum is the
        // point one unit up from the root in the mesh's own frame.
        EXPECT_NEAR(seen[2 * k + 1].at.x, world.m[12] + world.m[4], 1e-4f);
        EXPECT_NEAR(seen[2 * k + 1].at.y, world.m[13] + world.m[5], 1e-4f);
        EXPECT_NEAR(seen[2 * k + 1].at.z, world.m[14] + world.m[6], 1e-4f);
    }
    // Whoever draws next in the pass finds its matrix as it was.
    PxMatrix unit;
    PxMatrixInit(unit);
    EXPECT_EQ(std::memcmp(g_pass5->GetCurrentMatrix(), &unit, sizeof unit), 0);
}

}  // namespace
