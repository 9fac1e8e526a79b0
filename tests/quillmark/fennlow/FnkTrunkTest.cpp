// Effects written, loaded and played: trunk timing, notices, branch control,
// chains and loops, leaf generation, life and freeing, parameters reaching
// modules, module order, unknown modules, pre-branch callbacks, depth sort.
#include "FnkPreBranch.h"
#include "FnkTestSupport.h"
#include "QmkMath.h"

#include <cmath>
#include <memory>

using namespace fnktest;

namespace {

// Plays whole effects written as text and checks the trunk's clock, its branches and leaves, their
// modules and resources, and the depth sort. Load writes the text into an image, builds the data
// instance and the trunk over it, and starts it; Frame then executes, draws and closes one frame.
// Results come back through the live objects, the recording counters of the engine fixture and the
// global message lists below. Trunk, data instance and image depend on each other in that order,
// so they are torn down trunk first.
struct Message {
    // As the tests see it: 0 for a trunk notice, 1 for a branch message, 2 for a leaf message.
    QmUint32 from;
    float    counter;
    int      p0, p1;
    // Compares all fields, so a whole vector of expected messages can be checked at once and in
    // order.
    bool operator==(const Message&) const = default;
};
// The callback is a plain function with no object passed to it, so what it receives has to go into
// a global.
std::vector<Message> g_messages;
void OnMessage(QmUint32 from, float counter, int p0, int p1) { g_messages.push_back({from, counter, p0, p1}); }

std::vector<QmUint32> g_preBranch;
void OnPreBranch(QmUint32 branch) { g_preBranch.push_back(branch); }

class FnkTrunkTest : public Engine {
protected:
    // The global outlives each test, so messages of an earlier one are dropped here.
    FnkTrunkTest() { g_messages.clear(); }
    ~FnkTrunkTest() override
    {
        // This body runs before the base destructor, so the trunk ends its leaves while the
        // default registries still exist.
        trunk.reset();
        data.reset();
    }
    FnkTrunk* Load(const std::string& text, float rate = 1.0f)
    {
        trunk.reset();  // it reads its data instance, and that its image, while it ends
        data.reset();
        QmChunk* c = Effect(text);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        trunk = std::make_unique<FnkTrunk>(rate);
        // Set before Start, so that no message can be missed.
        trunk->SetMessageCallBack(OnMessage);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in
        // a function that returns a pointer.
        EXPECT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
        return trunk.get();
    }
    void Frame(float rate = 1.0f)
    {
        trunk->ServerExec(rate);
        trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    // Takes the position of the branch in the effect, not its id; the control calls such as
    // SleepBranch take the id. A branch that is not alive counts as 0 leaves.
    int Leaves(QmUint32 branch, QmUint32 level = 0)
    {
        _fnkBranch* b = trunk->_getBranch(branch);
        int n = 0;
        for (_fnkLeaf* l = b ? b->_getLeafList(level) : nullptr; l; l = l->_pNext) ++n;
        return n;
    }
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

}  // namespace

TEST_F(FnkTrunkTest, AStartTimeOfThreeMakesTheTrunkBusyAtItsFourthExecution)
{
    Load("trunk id=0 start=3\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\nmom id=900\n");
    // Three executions wait out the start time, and nothing is drawn meanwhile. The clock then
    // starts from 0, so it stands at 1 after the fourth frame.
    for (int f = 1; f <= 3; ++f) {
        Frame();
        EXPECT_FALSE(trunk->CheckBusy()) << f;
        EXPECT_EQ(SpangleDraws(), 0);
    }
    Frame();
    EXPECT_TRUE(trunk->CheckBusy());
    EXPECT_EQ(SpangleDraws(), 1);
    EXPECT_FLOAT_EQ(trunk->_getCounter(), 1.0f);
}

TEST_F(FnkTrunkTest, AnEndTimeOfZeroEndsAtTheFirstPostExecution)
{
    Load("trunk id=0 end=0\nbranch id=0 flags=1\nleaf id=0\n");
    EXPECT_EQ(LiveSpangles(), 0);
    // The frame is split to show that the leaf is created by the execution even with an end time
    // of 0, and is freed by the post execution.
    trunk->ServerExec(1.0f);
    EXPECT_EQ(LiveSpangles(), 1);
    trunk->ServerPostExec();
    EXPECT_TRUE(trunk->CheckFinish());
    EXPECT_EQ(LiveSpangles(), 0);
    EXPECT_EQ(trunk->_getBranch(0), nullptr);
    EXPECT_FALSE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));  // finished: refused
}

TEST_F(FnkTrunkTest, NoticesFireOnceEachInOrderAndTogetherWhenTheirTimesMeet)
{
    // Branch flags 0x21 combine 0x01, start with the trunk, and 0x20, send the creation message.
    // The leaf sends its own message with flag 1.
    Load("trunk id=0\nnotice time=1 p0=1 p1=10\nnotice time=1 p0=2 p1=20\nnotice time=3 p0=3 p1=30\n"
         "branch id=0 flags=0x21 msg0=5 msg1=6\nleaf id=0 flags=1 msg0=7 msg1=8\n");
    for (int f = 0; f < 5; ++f) Frame();
    // The branch reports before its leaf, both at counter 0. The two notices for time 1 keep their
    // record order within the same frame.
    const std::vector<Message> want = {{1, 0, 5, 6}, {2, 0, 7, 8}, {0, 1, 1, 10}, {0, 1, 2, 20}, {0, 3, 3, 30}};
    EXPECT_EQ(g_messages, want);
}

TEST_F(FnkTrunkTest, ASecondExecutionBeforePostExecutionRunsAtRateZero)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\nmom id=900\n");
    // Two executions with no post execution between them; the second must not run the modules
    // again.
    trunk->ServerExec(1.0f);
    trunk->ServerExec(2.0f);
    EXPECT_FLOAT_EQ(trunk->_getStatus()->TimeRate, 0.0f);
    EXPECT_EQ(Count("now", 900), 1);  // the leaf was not refreshed again
    trunk->ServerPostExec();
    // The counter stands at 2, not at the 3 that the two rates would add up to.
    EXPECT_FLOAT_EQ(trunk->_getCounter(), 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(trunk->_getCounter(), 3.0f);
}

// A range of 400 clips beyond a distance of 20 (flag 0x08 stops, 0x10 would
// only tell); an effect 5000 to the side is off the screen (0x01 stops, 0x02
// would only tell). Only the stop flags halt the branches; the clock runs on.
TEST_F(FnkTrunkTest, OnlyTheClipStopFlagsHaltTheBranchesOfAnEffectOutsideItsRange)
{
    QmkCamera* cam = QmkEnvGet() ? QmkEnvGet()->GetCamera() : nullptr;
    ASSERT_NE(cam, nullptr);
    const QmVector eye(0, 0, 0), ahead(0, 0, 1);
    // With the eye at the origin looking along z, the z of the effect is its distance: 19 x 19 =
    // 361 lies within 400, 21 x 21 = 441 does not.
    cam->SetPosition(&eye);
    cam->SetTarget(&ahead);
    const struct {
        const char* trunk;
        float       x, z;
        int         runs;
    } cases[] = {{"flags=0x08 clipz=400", 0.0f, 19.0f, 1}, {"flags=0x08 clipz=400", 0.0f, 21.0f, 0},
                 {"flags=0x10 clipz=400", 0.0f, 21.0f, 1}, {"flags=0x00 clipz=400", 0.0f, 21.0f, 1},
                 {"flags=0x01 clip=1", 0.0f, 50.0f, 1},    {"flags=0x01 clip=1", 5000.0f, 50.0f, 0},
                 {"flags=0x02 clip=1", 5000.0f, 50.0f, 1}, {"flags=0x00 clip=1", 5000.0f, 50.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trunk) + " at " + std::to_string(c.x) + ", " + std::to_string(c.z));
        Load(std::string("trunk id=0 ") + c.trunk + "\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\nmom id=900\n");
        QmMatrix at;
        QmkMatrixUnit(&at);
        at.m[12] = c.x;
        at.m[14] = c.z;
        // Load makes a new trunk for each case, so the matrix has to be set again after it.
        trunk->SetMasterMatrix(&at);
        // The list keeps the calls of the earlier cases, so it is emptied to count this frame
        // alone.
        Calls().clear();
        Frame();
        EXPECT_EQ(Count("now", 900), c.runs);
        EXPECT_FLOAT_EQ(trunk->_getCounter(), 1.0f);
    }
}

TEST_F(FnkTrunkTest, LoopsRunTheirCountAndForeverLoopsStopOnlyByTheUser)
{
    // Only msg0 tells the messages of the two branches apart: branch 0 leaves it out and reports
    // 0, branch 1 reports 1.
    Load("trunk id=0\nbranch id=0 flags=0x21 end=2 loop=3\nbranch id=1 flags=0x21 end=2 loop=-1 msg0=1\n");
    for (int f = 0; f < 12; ++f) Frame();
    int created0 = 0, created1 = 0;
    for (const Message& m : g_messages) (m.p0 == 1 ? created1 : created0) += m.from == 1;
    // Three runs of two frames end branch 0 by frame 6, well within the 12 played.
    EXPECT_EQ(created0, 3);
    // The start plus one new run after frames 2, 4, 6, 8, 10 and 12 makes 7.
    EXPECT_EQ(created1, 7);  // at start and after every two frames
    EXPECT_EQ(trunk->_getBranch(0), nullptr);
    ASSERT_NE(trunk->_getBranch(1), nullptr);
    EXPECT_TRUE(trunk->FinishBranch(1, false));
    EXPECT_EQ(trunk->_getBranch(1), nullptr);
    // More frames than one loop lasts, so a branch that restarted itself would show up again.
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(trunk->_getBranch(1), nullptr);
}

TEST_F(FnkTrunkTest, ChainsStartTheirTargetAtTheHandedMatrixButLeaveARunningOneAlone)
{
    // Branch 0 ends after two frames and hands its matrix to branch 1 through chain flag 2. Branch
    // 2 chains to branch 3, which already runs because its own flags start it with the trunk.
    Load("trunk id=0\n"
         "branch id=0 flags=1 end=2\nchain flags=2 index=1\nleaf id=0 coordtype=1\n"
         "branch id=1 flags=0x20 msg0=1\nleaf id=0 coordtype=1\n"
         "branch id=2 flags=1 end=2\nchain flags=0 index=3\n"
         "branch id=3 flags=0x21 msg0=3\n");
    QmMatrix master;
    QmkMatrixUnit(&master);
    QmkMatrixTranslateXYZ(&master, 5, 6, 7, &master);
    trunk->SetMasterMatrix(&master);
    // Two frames, the length of branch 0, so its chain fires at the end of the second.
    Frame();
    Frame();
    ASSERT_NE(trunk->_getBranch(1), nullptr);
    EXPECT_EQ(trunk->_getBranch(0), nullptr);
    // Branch 1 starts from the chain matrix even when the master moves.
    QmkMatrixUnit(&master);
    trunk->SetMasterMatrix(&master);
    Frame();
    ASSERT_NE(trunk->_getMatrixPtr(1), nullptr);
    EXPECT_EQ(trunk->_getMatrixPtr(1)->m[12], 5.0f);
    // Branch 3 kept running: created once only.
    int created3 = 0;
    // A restart through the chain would send a second creation message and make this 2.
    for (const Message& m : g_messages) created3 += m.from == 1 && m.p0 == 3;
    EXPECT_EQ(created3, 1);
}

TEST_F(FnkTrunkTest, BranchControlByIdSleepsResumesStartsAndStopsCreation)
{
    // The branch with id 4 stands at position 0, which is why Leaves(0) goes with SleepBranch(4).
    Load("trunk id=0\nbranch id=4 flags=1\nleaf id=0 interval=1 life=4\nbranch id=5 flags=0\nleaf id=0\n");
    Frame();
    EXPECT_EQ(Leaves(0), 1);
    EXPECT_TRUE(trunk->SleepBranch(4));
    Frame();
    Frame();
    EXPECT_EQ(Leaves(0), 1);  // asleep: nothing generated, the leaf kept
    EXPECT_TRUE(trunk->ResumeBranch(4));
    Frame();
    EXPECT_EQ(Leaves(0), 2);
    // The first leaf has age 2 here: one frame before the sleep and one after it. Two more frames
    // end it at 4, while the second leaf, younger by a frame of its own, stays.
    EXPECT_TRUE(trunk->StopCreation(4));
    Frame();
    Frame();
    EXPECT_EQ(Leaves(0), 1);  // the first leaf ended at age 4
    EXPECT_TRUE(trunk->ResumeCreation(4));
    EXPECT_FALSE(trunk->SleepBranch(5));  // no live branch 5
    // Refused because branch 4 is already running; branch 5 has flags 0 and was not started by the
    // trunk, so the next call succeeds.
    EXPECT_FALSE(trunk->StartBranch(4, false));
    EXPECT_TRUE(trunk->StartBranch(5, false));
    EXPECT_TRUE(trunk->IsBranchRunning(5));
    EXPECT_FALSE(trunk->IsBranchRunning(9));
    // With true the branch is still there after the call, whereas false removes a branch at once,
    // as the loop test shows.
    EXPECT_TRUE(trunk->FinishBranch(4, true));
    EXPECT_NE(trunk->_getBranch(0), nullptr);
}

TEST_F(FnkTrunkTest, LevelsGenerateAtTheirSleepTimeAndRepeatByInterval)
{
    Load("trunk id=0\nbranch id=0 flags=1\n"
         "leaf id=0 sleep=5 num=3\nmomlist id=0\nmom id=900\n"
         "leaf id=1 sleep=5 interval=2 genlife=6\n");
    std::vector<int> level1;
    for (int f = 0; f < 14; ++f) {
        Frame();
        // Sampled after each frame, so position f in the list belongs to clock f: births come at
        // 5, 7 and 9, and clock 11 is already past the 6 frames of generation.
        level1.push_back(Leaves(0, 1));
    }
    EXPECT_EQ(Leaves(0, 0), 3);
    // Once at clock 5, then whenever the timer reaches 2, while 6 frames last.
    EXPECT_EQ(level1, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3}));
    std::vector<QmUint32> births;
    for (const Call& c : Calls())
        if (c.what == "1st") births.push_back(c.birthId * 10 + c.numBirth);
    // Each birth is packed as birth id x 10 + group size: ids 0, 1 and 2 of a group of 3 give 3,
    // 13 and 23.
    EXPECT_EQ(births, (std::vector<QmUint32>{3, 13, 23}));
}

TEST_F(FnkTrunkTest, LeavesEndByTheirLifeAndAreFreedThenTheTrunkReportsItsEnd)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 life=10\nmomlist id=0\nmom id=900\nmom id=901\n");
    // Counted after loading, so only what the leaf, its renderable and its modules take is
    // compared at the end.
    const QmSint32 heapBefore = QmkHeapGetAllocNumber();
    Frame();
    EXPECT_FALSE(trunk->IsEnd());
    EXPECT_EQ(LiveMoms(), 2);
    // Eight frames after the first one make nine, one short of the life of 10.
    for (int f = 1; f < 9; ++f) Frame();
    EXPECT_EQ(Leaves(0), 1);
    Frame();  // age reaches 10
    EXPECT_EQ(Leaves(0), 0);
    EXPECT_EQ(LiveMoms(), 0);
    EXPECT_EQ(LiveSpangles(), 0);
    EXPECT_EQ(QmkHeapGetAllocNumber(), heapBefore);
    EXPECT_TRUE(trunk->IsEnd());
}

TEST_F(FnkTrunkTest, ATrunkWhoseLeavesNeverLivedNeverEnds)
{
    // A rate of 0 lets no leaf be born. The trunk reports its end only after leaves have lived, so
    // an effect that is still empty is not taken for a finished one.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 rate=0\n");
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(Leaves(0), 0);
    EXPECT_FALSE(trunk->IsEnd());
}

TEST_F(FnkTrunkTest, ModulesRunInRecordOrderWithTheirParameterWords)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\n"
         "mom id=902 params=7,8\nmom id=900 params=1.5\nmom id=901\n");
    Frame();
    std::vector<int> order;
    for (const Call& c : Calls())
        if (c.what == "now") order.push_back(c.momId);
    EXPECT_EQ(order, (std::vector<int>{902, 900, 901}));
    // Each module adds one entry when it is constructed, so the entries follow the order of the
    // records.
    ASSERT_EQ(ParamsSeen().size(), 3u);
    EXPECT_EQ(ParamsSeen()[0], (std::vector<QmUint32>{7, 8}));
    float f;
    // The words are stored as integers; copying the bytes reads the float without breaking the
    // aliasing rules.
    std::memcpy(&f, &ParamsSeen()[1][0], 4);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_TRUE(ParamsSeen()[2].empty());
    // The id -1 reaches the modules of branch 0 here, unlike in the texture and model changes,
    // which take -1 literally.
    trunk->SetMomentumControlId(-1, 0, 4, 2);
    EXPECT_EQ(Count("ctl"), 3);  // switch id 0 on every module
    // No module answers to switch id 5, so the count stays at 3.
    trunk->SetMomentumControlId(0, 5, 4, 2);
    EXPECT_EQ(Count("ctl"), 3);
}

TEST_F(FnkTrunkTest, AnUnknownModuleIdIsLoggedAndOnlyItsLeafStops)
{
    // Declared before the effect is loaded, so that the error text of the first frame is caught.
    QmkStderr err;
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\nmom id=900\nmom id=4242\n"
         "branch id=1 flags=1\nleaf id=0\nmomlist id=0\nmom id=901\n");
    Frame();
    Frame();
    EXPECT_NE(err.Text().find("ID[4242]"), std::string::npos);
    // Only module 901 is alive: the broken leaf does not keep its module 900, although that id is
    // known.
    EXPECT_EQ(LiveMoms(), 1);
    EXPECT_EQ(Count("now", 900), 0);
    EXPECT_EQ(Count("now", 901), 2);
    _fnkLeaf* broken = trunk->_getBranch(0)->_getLeafList(0);
    // The leaf stays in its list in an error state rather than being removed.
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->CheckError());
}

TEST_F(FnkTrunkTest, AModuleListSwitchRestartsTheLeafsModules)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=3\nmomlist id=0\nmom id=900\nmomlist id=1\nmom id=901\n");
    Frame();
    // The arguments are the branch id, the leaf id and the list id.
    trunk->SetCurrentMomlistId(0, 3, 1);
    Frame();
    // Module 900 ran in the first frame only; after the switch its place is taken by 901, which
    // begins with its first call.
    EXPECT_EQ(Count("now", 900), 1);
    EXPECT_EQ(Count("1st", 901), 1);
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    // The leaf looks its lists up through the cursors of the data instance, so they must point at
    // its records before it is called directly.
    data->SetCurrentTrunkData(0);
    data->SetCurrentBranchData(0);
    data->SetCurrentLeafData(0);
    // List 7 does not exist; the refusal comes without giving up the running module.
    EXPECT_FALSE(leaf->_setCurrentMomlistId(7));
    EXPECT_EQ(LiveMoms(), 1);  // the running module is kept
}

TEST_F(FnkTrunkTest, AModuleListSwitchReachesListIdsBeyondSixteenBits)
{
    // List 4464 is what 70000 would become in sixteen bits.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=3\nmomlist id=0\nmom id=900\nmomlist id=4464\nmom id=902\n"
         "momlist id=70000\nmom id=901\n");
    Frame();
    // 70000 - 65536 = 4464, so a shortened id would start module 902 instead of 901.
    trunk->SetCurrentMomlistId(0, 3, 70000);
    Frame();
    Frame();
    EXPECT_EQ(Count("1st", 901), 1);
    EXPECT_EQ(Count("now", 901), 2);
    EXPECT_EQ(Count("1st", 902), 0);
}

TEST_F(FnkTrunkTest, PreBranchCallbacksRunBeforeEachBranchExecutesAndDraws)
{
    g_preBranch.clear();
    // The callback is set for the whole process, so it is released below, before later tests run.
    FnkSetPreBranchExecCallback(OnPreBranch);
    Load("trunk id=0\nbranch id=0 flags=1\nbranch id=1 flags=0\nbranch id=2 flags=1\n");
    Frame();
    FnkReleasePreBranchExecCallback(OnPreBranch);
    // One pass for execution and one for drawing. Branch 1 was not started, so it is left out of
    // both.
    EXPECT_EQ(g_preBranch, (std::vector<QmUint32>{0, 2, 0, 2}));
}

TEST_F(FnkTrunkTest, ADetachedLeafStaysWhereItsParentWas)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 coordtype=1\nmomlist id=0\nmom id=900\n");
    QmMatrix master;
    QmkMatrixUnit(&master);
    QmkMatrixTranslateXYZ(&master, 1, 0, 0, &master);
    trunk->SetMasterMatrix(&master);
    Frame();
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    // The frame before has placed the leaf at x = 1, which is the position it has to keep.
    static_cast<RecMom*>(leaf->_getMomList())->DetachCoordinate();
    Frame();
    // Moves the master by 9 more; a leaf still attached would follow it.
    QmkMatrixTranslateXYZ(&master, 9, 0, 0, &master);
    trunk->SetMasterMatrix(&master);
    Frame();
    EXPECT_EQ(leaf->_getLocalMatrixPtr()->m[12], 1.0f);
}

TEST_F(FnkTrunkTest, EffectDataWithoutBranchesRunsItsClockAndNotices)
{
    Load("trunk id=0 end=4\nnotice time=2 p0=9\n");
    for (int f = 0; f < 3; ++f) Frame();
    // The notice gives no p1, so it arrives as 0. The fourth frame below reaches the end time of
    // 4.
    EXPECT_EQ(g_messages, (std::vector<Message>{{0, 2, 9, 0}}));
    Frame();
    EXPECT_TRUE(trunk->CheckFinish());
}

TEST_F(FnkTrunkTest, StartIsRefusedWithoutDataOrTwice)
{
    FnkTrunk t(1.0f);
    // A null data instance is refused, and the same call on a running trunk is refused even with
    // valid data; Restart is the way to run it again.
    EXPECT_FALSE(t.Start(nullptr, 0, nullptr, nullptr, nullptr));
    Load("trunk id=0\n");
    EXPECT_FALSE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
    EXPECT_TRUE(trunk->Restart());
    EXPECT_TRUE(trunk->CheckRun());
}

TEST_F(FnkTrunkTest, ARelocatedImageLoadsAgainAndPlaysTheSame)
{
    const std::string text = "trunk id=0\nbranch id=0 flags=1\nleaf id=0 num=2\nmomlist id=0\nmom id=900\n";
    Load(text);
    Frame();
    trunk.reset();
    data.reset();
    // The image is solved already: a second instance takes it as it is.
    data = std::make_unique<FnkDataInst>(image.Chunk(), ImageSize(), 0, 0);
    // Built by hand, because Load would write a new image and lose the one already solved.
    trunk = std::make_unique<FnkTrunk>(1.0f);
    ASSERT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
    Frame();
    EXPECT_EQ(Leaves(0), 2);
    // Two leaves in each of the two plays; the call list is not emptied between them.
    EXPECT_EQ(Count("1st", 900), 4);
}

TEST_F(FnkTrunkTest, LeavesAttachTheirPacksResourcesToTheirRenderables)
{
    Image pack;
    pack.Keep(fbda::WritePack({{TestChunk(1), -1, false}, {TestChunk(2), -1, false}}));
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8\nres list=DTX index=1\n"
         "leaf id=1 restype=4\nres list=DTX index=0\n");
    // The pack must be attached before the first frame, since that is when the leaves are made and
    // look for their resources.
    ASSERT_EQ(data->AttachResource(pack.Chunk(), pack.size), 1u);
    Frame();
    ASSERT_EQ(Attached().size(), 1u);  // a sprite with one texture entry attaches none
    // List index 1 picks the second chunk of the pack, whose data word is 2.
    EXPECT_EQ(static_cast<TestEssence*>(Attached()[0])->value, 2u);
    EXPECT_EQ(SpangleDraws(), 2);
}

TEST_F(FnkTrunkTest, AModelChangeKeepsTheLeafsDepthFlagsOnItsNewRenderable)
{
    // 2176 is 2048 + 128, the two depth bits 0x800 and 0x80 together.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=5 restype=0 flags=2176\n");  // 0x880
    Frame();
    auto flags = [&] {
        // Looked up anew on each call, because the model change replaces the renderable and an
        // older pointer would no longer be valid.
        QmkSpangleBase* s = trunk->_getBranch(0)->_getLeafList(0)->_getSpangle();
        return s ? s->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_NO_DEPTH_WRITE | QMK_SPANGLE_FLAG_NO_DEPTH_TEST) : 0u;
    };
    ASSERT_EQ(flags(), QMK_SPANGLE_FLAG_NO_DEPTH_WRITE | QMK_SPANGLE_FLAG_NO_DEPTH_TEST);
    EXPECT_TRUE(trunk->ChangeCurrentModel(0, 5, 0));  // a model leaf makes a new renderable
    EXPECT_EQ(flags(), QMK_SPANGLE_FLAG_NO_DEPTH_WRITE | QMK_SPANGLE_FLAG_NO_DEPTH_TEST);
}

TEST_F(FnkTrunkTest, ModelAndTextureChangesMatchTheBranchIdLiterallyMinusOneIncluded)
{
    Image pack;
    pack.Keep(fbda::WritePack({{TestChunk(1), -1, false}, {TestChunk(2), -1, false}}));
    // Both branches share this text and differ only in their id, so a change that reached the
    // wrong one would show as an extra attachment.
    const std::string branch = " flags=1\nleaf id=5 restype=8\nres list=DTX index=0\nres list=DTX index=1\n";
    Load("trunk id=0\nbranch id=-1" + branch + "branch id=0" + branch);
    ASSERT_EQ(data->AttachResource(pack.Chunk(), pack.size), 1u);
    Frame();
    auto values = [] {
        std::vector<QmUint32> v;
        for (QmkEssenceBase* e : Attached()) v.push_back(static_cast<TestEssence*>(e)->value);
        return v;
    };
    // Each of the two leaves attaches its first texture entry, the chunk with value 1.
    ASSERT_EQ(values(), (std::vector<QmUint32>{1, 1}));
    Attached().clear();
    EXPECT_TRUE(trunk->ChangeCurrentTexture(-1, 5, 1));
    EXPECT_EQ(values(), (std::vector<QmUint32>{2}));  // branch -1 only, not every branch
    Attached().clear();
    EXPECT_TRUE(trunk->ChangeCurrentTexture(0, 5, 1));
    EXPECT_EQ(values(), (std::vector<QmUint32>{2}));
    Attached().clear();
    // The value is 2, not 1, because the texture entry chosen earlier survives the model change.
    EXPECT_TRUE(trunk->ChangeCurrentModel(-1, 5, 0));  // a primitive leaf re-attaches its texture
    EXPECT_EQ(values(), (std::vector<QmUint32>{2}));
    Attached().clear();
    // Returns true even though no leaf has id 6; only the empty list of attachments shows that
    // nothing happened.
    EXPECT_TRUE(trunk->ChangeCurrentTexture(-1, 6, 0));  // no such leaf
    EXPECT_TRUE(values().empty());
}

TEST_F(FnkTrunkTest, LeavesBornAfterAModuleListSwitchStartOnTheSwitchedList)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=3 interval=1 life=100\nmomlist id=0\nmom id=900\n"
         "momlist id=1\nmom id=901\n");
    Frame();
    ASSERT_EQ(Leaves(0), 1);
    trunk->SetCurrentMomlistId(0, 3, 1);
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(Leaves(0), 5);
    EXPECT_EQ(Count("1st", 900), 1);  // the first leaf only, before the switch
    // The first leaf changes over and four more are born on the new list, one in each of the four
    // frames.
    EXPECT_EQ(Count("1st", 901), 5);  // it switched, and every leaf born since starts there
    EXPECT_EQ(LiveMoms(), 5);  // one module a leaf
}

TEST_F(FnkTrunkTest, ALevelNeverSwitchedKeepsItsFirstListForLeafIdZero)
{
    // The first list has id 5; a list with id 0 follows it.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 interval=1 life=100\nmomlist id=5\nmom id=900\n"
         "momlist id=0\nmom id=901\n");
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(Leaves(0), 3);
    EXPECT_EQ(Count("1st", 900), 3);
    EXPECT_EQ(Count("1st", 901), 0);
}

// Ranges whose pivot lands on an end value or past the float range: the
// sort must still end, stay inside the array and leave the order right.
TEST(FnkBranchSort, DepthSortEndsAndStaysInsideForEdgeDistances)
{
    // The largest float below 1. Half the sum of both ends rounds up to 1, so the pivot equals an
    // end value instead of lying between them.
    const float below1 = std::nextafter(1.0f, 0.0f);   // (1 + below1) / 2 rounds to 1
    struct Case {
        const char* what;
        // The two large cases add up to about 6e38 in size, beyond the float limit of about
        // 3.4e38, so their sum becomes infinite.
        float first, middle, last;
    } cases[] = {
        {"pivot equal to the first end", 1.0f, 0.5f, below1},
        {"sum of the ends past the float range", 3e38f, 1.0f, 3e38f},
        {"sum of the ends past the negative range", -3e38f, -1.0f, -3e38f},
    };
    for (const Case& c : cases) {
        // A guard entry on each side shows a scan that leaves the range.
        std::vector<_fnkPrimitiveControl> v(14);
        // Both guards stand against the far-to-near order, so a sort that took one in would move
        // it.
        v.front() = {nullptr, -1e30f};
        v.back() = {nullptr, 1e30f};
        v[1].Distance = c.first;
        for (int i = 2; i < 12; ++i) v[size_t(i)].Distance = c.middle;
        v[12].Distance = c.last;
        for (int i = 1; i <= 12; ++i) v[size_t(i)].pLeaf = reinterpret_cast<_fnkLeaf*>(uintptr_t(i));
        // Starts after the front guard and takes 12 entries, the next size above the 11 that the
        // insertion sort handles alone.
        _fnkBranch::_quickSort(v.data() + 1, 12);
        EXPECT_EQ(v.front().Distance, -1e30f) << c.what;
        EXPECT_EQ(v.back().Distance, 1e30f) << c.what;
        for (int i = 2; i <= 12; ++i) EXPECT_GE(v[size_t(i - 1)].Distance, v[size_t(i)].Distance) << c.what << " at " << i;
    }
}

TEST(FnkBranchSort, DepthSortPutsTheFarthestFirstAndKeepsEqualOrder)
{
    // Covers empty and single input, both sides of the change from insertion sort at 11 to 12, and
    // large arrays.
    for (QmUint32 n : {0u, 1u, 11u, 12u, 100u, 5000u}) {
        std::vector<_fnkPrimitiveControl> v(n);
        QmUint32 seed = 12345;
        for (QmUint32 i = 0; i < n; ++i) {
            // A fixed seed and unsigned wrap-around give the same sequence on every run.
            seed = seed * 1103515245u + 12345u;
            // Only 50 different distances, so the larger arrays hold many equal ones.
            v[i].Distance = float((seed >> 16) % 50);
            v[i].pLeaf = reinterpret_cast<_fnkLeaf*>(uintptr_t(i + 1));
        }
        _fnkBranch::_quickSort(v.data(), n);
        for (QmUint32 i = 1; i < n; ++i) ASSERT_GE(v[i - 1].Distance, v[i].Distance) << n << " at " << i;
    }
    // Insertion sort alone keeps equal distances in order.
    std::vector<_fnkPrimitiveControl> small(11);
    for (int i = 0; i < 11; ++i) small[size_t(i)] = {reinterpret_cast<_fnkLeaf*>(uintptr_t(i + 1)), float(i % 2)};
    _fnkBranch::_quickSort(small.data(), 11);
    // Odd positions have distance 1 and come first: i = 1, 3, 5, 7, 9 carry the numbers 2, 4, 6,
    // 8, 10, still in that order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(small[size_t(i)].pLeaf, reinterpret_cast<_fnkLeaf*>(uintptr_t(2 * i + 2)));
}

TEST_F(FnkTrunkTest, RestartRunsTheTrunkAgainFromItsStart)
{
    FnkTrunk idle(1.0f);
    EXPECT_FALSE(idle.Restart());   // never started
    Load("trunk id=0 start=1 end=4\nnotice time=2 p0=1 p1=2\nbranch id=0 flags=1\nleaf id=0\n");
    // The first frame waits out the start time and the other two bring the clock to 2, where the
    // notice has fired.
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_FLOAT_EQ(trunk->_getCounter(), 2.0f);
    ASSERT_EQ(g_messages.size(), 1u);
    ASSERT_TRUE(trunk->Restart());
    EXPECT_FLOAT_EQ(trunk->_getCounter(), 0.0f);
    EXPECT_FALSE(trunk->CheckBusy());   // the start time is waited out again
    // The branch is there again at once, before any frame has run.
    EXPECT_NE(trunk->_getBranch(0), nullptr);
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(g_messages.size(), 2u);   // the notice fires again
    // Five frames since the restart: one waiting, then four that reach the end time of 4.
    for (int f = 0; f < 2; ++f) Frame();
    EXPECT_TRUE(trunk->CheckFinish());
    ASSERT_TRUE(trunk->Restart());      // an ended trunk starts afresh
    EXPECT_FALSE(trunk->CheckFinish());
    EXPECT_NE(trunk->_getBranch(0), nullptr);
}
