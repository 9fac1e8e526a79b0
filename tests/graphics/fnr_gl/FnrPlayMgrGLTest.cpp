// The effect-data player: plays of the sample effects loaded from a data
// bank (or one trunk of a set loaded elsewhere), their ids, loops, sleep,
// cross-fades and slots, and what effect messages turn into.
#include "BankDrive.h"
#include "ChunkFileWriter.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DvSystemRunning.h"
#include "FbdaSamples.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "QmkSystem.h"
#include "SubTitleMgr.h"
#include "fnr/AvpCorundel.h"
#include "fnr/FnrPlayMgr.h"
#include "fnr/FnvMgr.h"
#include "qnBinFileWriter.h"
#include "qnGLFixture.h"
#include "sound/SoundRig.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The tests drive effect plays in two ways: through the FnrPlyMgr_ functions, with plays held as
// tasks under a manager, and directly on a CAvpCorundel set. Sample effects become binary chunks,
// go into a bank on a private drive and are started by parameter block; frames are then stepped by
// hand and the state is read back by play id. BurstEndFrame measures the effect's length on a
// separate set, so the frame counts follow the sample data. The last three tests need no GL
// fixture and call the message and facade functions directly.
constexpr PxSint32 kBank = 19;   // any bank name serves: the drive is the test's own

struct Chunks {
    std::vector<uint8_t> fbd, fbr;
};

// The writer's chunks count their header in their size; a bank's count only
// the bytes after it.
std::vector<uint8_t> BankForm(std::vector<uint8_t> chunk)
{
    // The header is 16 bytes with its size field at byte 4, so a 100-byte chunk ends up storing
    // 84. The chunk must hold at least its header, or the unsigned subtraction wraps.
    const uint32_t data = uint32_t(chunk.size()) - 16;
    std::memcpy(&chunk[4], &data, 4);
    return chunk;
}

// Builds the two halves of one sample: the effect from its parsed text and the resources from its
// pack. The caller owns the bytes and can cut or compare them freely.
Chunks SampleChunks(size_t which)
{
    const fbda::SampleEffect s = fbda::SampleEffects()[which];
    return {BankForm(fbda::Write(*fbda::Parse(s.text, nullptr))), BankForm(fbda::WritePack(s.pack))};
}

// A view, not a copy: the vector must stay alive and must not be resized while the pointer is in
// use.
PxChunk* AsChunk(std::vector<uint8_t>& bytes) { return reinterpret_cast<PxChunk*>(bytes.data()); }

// Only the GL context is shared by the suite; managers, bank and task tree are built anew for each
// test, so ids and slots start empty.
class FnrPlayMgrGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        // A skip here still leads to TearDown, which therefore tests the context again before it
        // undoes anything.
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        ASSERT_TRUE(drive_.Ok());
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        ASSERT_NE(FnvMgrInit(), nullptr);
        DataMgr_RegistModelKinds();
        JobMgr_Init();
        DataMgr_Init();
        // Entries 0 and 1 are the pair that Bank() names by default; entry 2 serves the test that
        // passes data of the wrong kind.
        Chunks burst = SampleChunks(0);
        // Entry 2 is a camera motion: an object the data manager made, no chunk container.
        drive_.WriteBank(kBank, chunkfile::Pxca({{burst.fbd, burst.fbr,
                                                  chunkfile::Chunk("DCAM", qnMakeCameraTrackFile(10.0f))}}));
        BankDrive::LoadBank(kBank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
        g_CPauseMgr.Init();
        FrameRateMgr_InitVideoRate();
        FrameRateMgr_SetMaxSkipFrames(0);
        FrameRateMgr_ExecServer();
        // BurstEndFrame steps its set by 1.0, so its result can be used as a number of frames only
        // while this holds.
        ASSERT_EQ(FrameRateMgr_GetDiffByVcntf(), 1.0f);   // a step is one frame
        root_ = new VlTask(&system_);
        new_FnrPlayMgr(root_);
        ASSERT_NE(pFnrPlayMgr, nullptr);
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        // Tasks are killed and cleaned up first, while the managers and renderer they were created
        // under still exist; the renderer goes last.
        system_.KillAllTask();
        system_.ExecCleanUp2();
        FrameRateMgr_Finish();
        JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        // Handlers are registered globally, so they are set back to null rather than left for the
        // next test.
        for (PxUint32 kind = 1; kind < DATA_KIND_NUM; ++kind) DataMgr_RegistKindHandler(kind, nullptr);
        FnvMgrExit();
        render_.reset();
    }
    static SFnrPlayCreateParam Bank(int id, bool loop = false)
    {
        // The parameters start zeroed; play type 0 takes its data from the bank and entry numbers
        // given here, unlike type 1, which takes a loaded set.
        SFnrPlayCreateParam p{};
        p.m_FnrPlayID = id;
        p.m_PlayType = 0;
        p.m_BankNo = kBank;
        p.m_FbdNo = 0;
        p.m_FbrNo = 1;
        p.m_EnvNo = 5;
        p.m_LoopFlag = loop;
        return p;
    }
    // The step (counting from 1) in which a set of the burst effect, stepped
    // as a play steps it, first reports its end.
    static int BurstEndFrame()
    {
        Chunks burst = SampleChunks(0);
        CAvpCorundel set(true);
        // Restarting is on by default and would carry the set into another loop instead of leaving
        // it ended.
        set.SetAutoRestart(false);
        if (!set.Load(AsChunk(burst.fbd), AsChunk(burst.fbr))) return -1;
        for (int f = 1; f < 1000; ++f) {
            set.Exec(1.0f);
            // The end is read between Exec and PostExec. A failed load, or no end within 999
            // steps, gives -1.
            if (set.IsEnd()) return f;
            set.PostExec();
        }
        return -1;
    }
    void Frames(int n)
    {
        // One pass is a whole frame, with cleanup last, so a play killed during the frame is
        // cleared before the caller looks again.
        for (int i = 0; i < n; ++i) {
            system_.ExecPre();
            system_.ExecMain();
            system_.ExecDraw();
            system_.ExecPost();
            system_.ExecCleanUp2();
        }
    }

    static QnGLContext* s_ctx;
    BankDrive drive_{"fnrplay"};
    std::unique_ptr<DvSystemRunning> render_;
    VlTaskSystem system_;
    VlTask* root_ = nullptr;
};
QnGLContext* FnrPlayMgrGL::s_ctx = nullptr;

TEST_F(FnrPlayMgrGL, APlayRunsItsEffectToTheEndAndIsRemoved)
{
    const int end = BurstEndFrame();
    // Also catches the helper's -1, which would make the frame counts below meaningless.
    ASSERT_GT(end, 30);
    SFnrPlayCreateParam p = Bank(7);
    ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&p));   // its first step is taken at once
    EXPECT_EQ(FnrPlyMgr_NumFnrPlayCnt(), 1);
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(7));
    EXPECT_FALSE(FnrPlyMgr_IsAliveTheID(8));
    EXPECT_FALSE(FnrPlyMgr_IsEndTheID(7));
    // "Ended" means that no live play has the id, so an id that was never used counts as ended
    // too.
    EXPECT_TRUE(FnrPlyMgr_IsEndTheID(8));
    // The first step has no finishing step after it: the set's clock starts with the first frame.
    Frames(end - 1);
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(7));
    Frames(1);   // the step in which the set reports its end
    EXPECT_FALSE(FnrPlyMgr_IsAliveTheID(7));
    EXPECT_TRUE(FnrPlyMgr_IsEndTheID(7));
    EXPECT_EQ(FnrPlyMgr_NumFnrPlayCnt(), 0);
}

TEST_F(FnrPlayMgrGL, ALoopingPlayRestartsAndCountsItsLoops)
{
    SFnrPlayCreateParam p = Bank(3, true);
    ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&p));
    EXPECT_EQ(FnrPlyMgr_LoopNumTheID(3), 0);
    // Two full lengths and 5 frames: with a length of 40 that is 85 frames, past the restarts at
    // 40 and 80 and short of the one at 120.
    Frames(2 * BurstEndFrame() + 5);
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(3));
    EXPECT_EQ(FnrPlyMgr_LoopNumTheID(3), 2);
    // An unknown id answers 0, the same as a play that has not yet looped.
    EXPECT_EQ(FnrPlyMgr_LoopNumTheID(4), 0);
    EXPECT_TRUE(FnrPlyMgr_KillFnrPlayFromID(3));
    // The first kill takes effect for lookups at once, so the second finds nothing, even before a
    // frame has run the cleanup.
    EXPECT_FALSE(FnrPlyMgr_KillFnrPlayFromID(3));
    Frames(1);
    EXPECT_EQ(FnrPlyMgr_NumFnrPlayCnt(), 0);
}

TEST_F(FnrPlayMgrGL, ASleepingPlayStandsStillUntilWoken)
{
    SFnrPlayCreateParam p = Bank(5);
    ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&p));
    // Message 0 puts the play to sleep and message 1, sent further down, wakes it. Three lengths
    // of sleep would have ended a running play.
    FnrPlyMgr_SendMessage(5, 0, 0);
    Frames(3 * BurstEndFrame());
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(5));   // asleep: its clock did not run
    FnrPlyMgr_SendMessage(5, 7, 0);            // other messages change nothing
    Frames(10);
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(5));
    FnrPlyMgr_SendMessage(5, 1, 0);
    Frames(BurstEndFrame() + 2);
    EXPECT_FALSE(FnrPlyMgr_IsAliveTheID(5));
}

TEST_F(FnrPlayMgrGL, ACrossFadeEndsOnlyThePlaysThatWereRunningWhenItStarted)
{
    SFnrPlayCreateParam a = Bank(1, true), b = Bank(2, true);
    ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&a));
    // Started between the two creations, so that only the first play is marked for fading.
    FnrPlyMgr_StartCrossFade();
    ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&b));
    Frames(5);
    // Slots fill from the front, so slot 0 holds play 1 and slot 1 holds play 2.
    EXPECT_EQ(pFnrPlayMgr->m_pFnrPlay[0]->GetCrossFadeFlag(), true);
    EXPECT_EQ(pFnrPlayMgr->m_pFnrPlay[1]->GetCrossFadeFlag(), false);
    // No frame runs between this and the checks: the marked play stops counting as alive
    // immediately.
    FnrPlyMgr_FinishCrossFade();
    EXPECT_FALSE(FnrPlyMgr_IsAliveTheID(1));
    EXPECT_TRUE(FnrPlyMgr_IsAliveTheID(2));
    EXPECT_TRUE(FnrPlyMgr_KillFnrPlayAll());
    EXPECT_FALSE(FnrPlyMgr_KillFnrPlayAll());
}

TEST_F(FnrPlayMgrGL, OneTrunkOfASetLoadedElsewherePlaysAndTheSlotsRunOut)
{
    Chunks chain = SampleChunks(1);
    // Built with false, the set only holds data and makes no trunks of its own, so it reports its
    // end even though it is loaded.
    CAvpCorundel set(false);
    ASSERT_TRUE(set.Load(AsChunk(chain.fbd), AsChunk(chain.fbr)));
    EXPECT_EQ(set.GetTrunkNum(), 0u);   // trunks are the plays'
    EXPECT_TRUE(set.IsEnd());
    SFnrPlayCreateParam p{};
    p.m_PlayType = 1;
    p.m_pCorundel = &set;
    p.m_FbeID = 0;
    p.m_EnvNo = 5;
    p.m_LoopFlag = true;
    for (int i = 0; i < FNRPLAY_SLOT_MAX; ++i) {
        p.m_FnrPlayID = i;
        ASSERT_TRUE(FnrPlyMgr_CreateFnrPlay(&p)) << i;
    }
    // With every slot taken, creation is refused and the plays already there are left alone.
    EXPECT_FALSE(FnrPlyMgr_CreateFnrPlay(&p));
    EXPECT_EQ(FnrPlyMgr_NumFnrPlayCnt(), FNRPLAY_SLOT_MAX);
    // 230 frames pass the end at 200 but not a second one at 400, hence exactly one loop.
    Frames(230);   // the chain trunk ends at 200 and restarts
    EXPECT_EQ(FnrPlyMgr_LoopNumTheID(0), 1);
    // The plays use the local set, which is destroyed before TearDown runs, so they must be killed
    // and cleaned up inside the test.
    EXPECT_TRUE(FnrPlyMgr_KillFnrPlayAll());
    Frames(1);
}

TEST_F(FnrPlayMgrGL, ASetLoadsPrivateCopiesAndRestartsItsTrunks)
{
    Chunks burst = SampleChunks(0);
    const std::vector<uint8_t> before = burst.fbd;
    CAvpCorundel set(true);
    ASSERT_TRUE(set.Load(AsChunk(burst.fbd), AsChunk(burst.fbr)));
    EXPECT_EQ(burst.fbd, before);   // the runtime relocates its own copy
    ASSERT_EQ(set.GetTrunkNum(), 1u);
    EXPECT_FALSE(set.IsEnd());
    for (int f = 0; f < BurstEndFrame() + 5; ++f) set.Exec(1.0f), set.PostExec();
    EXPECT_EQ(set.GetLoopNum(), 1);   // auto-restart is on by default
    set.SetAutoRestart(false);
    // The set is already a few steps into its second pass, so a full length more is enough to
    // reach the end, where it now stays.
    for (int f = 0; f < BurstEndFrame() + 5; ++f) set.Exec(1.0f), set.PostExec();
    EXPECT_TRUE(set.IsEnd());
    set.Restart();
    EXPECT_FALSE(set.IsEnd());
    // A restart by hand raises the loop count just as an automatic one does.
    EXPECT_EQ(set.GetLoopNum(), 2);
    set.Release();
    EXPECT_FALSE(set.IsDataReady());
    EXPECT_TRUE(set.IsEnd());
}

// A chunk cut short: its header's size names only the bytes that are left.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& chunk, size_t keep)
{
    // keep must be from 16 to the chunk's size; 16 leaves a bare header with a data size of 0.
    std::vector<uint8_t> cut(chunk.begin(), chunk.begin() + keep);
    const uint32_t data = uint32_t(keep) - 16;
    std::memcpy(&cut[4], &data, 4);
    return cut;
}

TEST_F(FnrPlayMgrGL, EffectDataCutShortHasNoTrunkAndStopsTheLoad)
{
    Chunks burst = SampleChunks(0);
    // The cuts leave no data, 8 bytes of it, about half the chunk, and all but the last 4 bytes.
    for (size_t keep : {size_t(16), size_t(24), burst.fbd.size() / 2, burst.fbd.size() - 4}) {
        std::vector<uint8_t> cut = Cut(burst.fbd, keep);
        // The load runs in a child process, and dup2 sends its standard output to standard error,
        // the stream the pattern is matched against. The pattern includes the reported line
        // number, so it must follow any change to that.
        EXPECT_DEATH(
            {
                _pxErrorSystemInit();
                dup2(2, 1);
                CAvpCorundel set(true);
                set.Load(AsChunk(cut), AsChunk(burst.fbr));
            },
            "CAvpCorundel::Load ERROR(.|\n)*ASSERT! \"0\" on file sys/fnr/avp_corundel, 166 line")
            << keep;
    }
    // A resource pack cut short only loses resources: the effect loads and runs.
    std::vector<uint8_t> pack = Cut(burst.fbr, burst.fbr.size() / 2);
    CAvpCorundel set(true);
    ASSERT_TRUE(set.Load(AsChunk(burst.fbd), AsChunk(pack)));
    ASSERT_EQ(set.GetTrunkNum(), 1u);
    // Runs past the end with restarting on, so the effect also restarts with resources missing.
    for (int f = 0; f < BurstEndFrame() + 5; ++f) set.Exec(1.0f), set.PostExec();
    EXPECT_TRUE(set.IsDataReady());
    EXPECT_EQ(set.GetTrunkNum(), 1u);
}

TEST_F(FnrPlayMgrGL, ABankEntryOfAnotherKindIsNoEffectData)
{
    // Shows that the entry exists and was loaded, so the stop below comes from its kind and not
    // from absent data.
    ASSERT_EQ(DataMgr_GetKind(kBank, 2), PxUint32(DATA_KIND_DCAM));
    ASSERT_NE(DataMgr_GetData(kBank, 2), nullptr);
    SFnrPlayCreateParam p = Bank(4);
    p.m_FbdNo = 2;
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            FnrPlyMgr_CreateFnrPlay(&p);
        },
        "CAvpCorundel::Load ERROR(.|\n)*ASSERT! \"0\" on file sys/fnr/avp_corundel, 166 line");
}

TEST_F(FnrPlayMgrGL, CaptionMessagesQueueTextAndUnknownVoicesOnlySaySo)
{
    ConfigMgr_Init(640, 480);
    ConfigMgr_DeviceStart();
    new_SubTitleMgr(root_);
    ASSERT_NE(pSubTitleMgr, nullptr);
    FnrPlyMgr_MessageCallback(0, 0, 1, 11012090);   // not kind 10: nothing
    EXPECT_FALSE(STMgr_IsEntryText());
    // The number splits as 10, 012 and 090: message kind 10, text 12, counter 90. The one before
    // begins with 11 and queues nothing.
    FnrPlyMgr_MessageCallback(0, 0, 1, 10012090);
    ASSERT_TRUE(STMgr_IsEntryText());
    EXPECT_EQ(pSubTitleMgr->GetTextBuf(0).text_id, 12);
    EXPECT_EQ(pSubTitleMgr->GetTextBuf(0).counter, 90.0f);
    EXPECT_EQ(pSubTitleMgr->GetTextBuf(0).kind, 0);

    PxCaptureOutput out;
    FnrPlyMgr_MessageCallback(0, 0, 20, 9);   // an unknown voice only says so
    FnrPlyMgr_MessageCallback(0, 0, 99, 5);   // other kinds are ignored
    EXPECT_NE(out.Text().find("fnrplaymgr : voice id error.\n"), std::string::npos) << out.Text();
    EXPECT_NE(out.Text().find("ID: 9\n"), std::string::npos) << out.Text();
    // Voices and sounds have separate errors: an unknown voice is only printed, while an unknown
    // sound stops the program.
    EXPECT_EQ(out.Text().find("sound id error"), std::string::npos);
    // The subtitle manager is a task under root_, so it is removed before the configuration it was
    // started with is finished.
    system_.KillAllTask();
    system_.ExecCleanUp2();
    ConfigMgr_Finish();
}

#if PX_DEBUG   // seen in the sound manager's request log, the debug configuration's
TEST(FnrPlayMgrSound, EffectSoundsAndVoicesPlayThroughTheSoundTable)
{
    SoundRig rig;
    rig.Start();
    FnrPlyMgr_MessageCallback(0, 0, 10, 0);
    FnrPlyMgr_MessageCallback(0, 0, 20, 0);
    const std::string log = rig.Log();
    // Sound 0 and voice 0 both log request 0, so two separate entries are needed; the second
    // search starts just after the first match.
    const size_t first = log.find("[Play]\treqID=0\t");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("[Play]\treqID=0\t", first + 1), std::string::npos) << log;
    rig.Stop();
}
#endif

TEST(FnrPlayMgrDeath, AnUnknownEffectSoundStopsTheProgram)
{
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            FnrPlyMgr_MessageCallback(0, 0, 10, 5);
        },
        "sound id error\\.(.|\n)*ID: 5(.|\n)*ASSERT! \"0\" on file sys/fnr/fnrplaymgr, 715 line");
}

TEST(FnrPlayMgrFacade, WithoutAManagerEveryCallAnswersNothing)
{
    // The pointer is global, so this also relies on earlier fixtures having cleared it when their
    // tasks were cleaned up.
    ASSERT_EQ(pFnrPlayMgr, nullptr);
    SFnrPlayCreateParam p{};
    EXPECT_FALSE(FnrPlyMgr_CreateFnrPlay(&p));
    EXPECT_EQ(FnrPlyMgr_NumFnrPlayCnt(), 0);
    EXPECT_FALSE(FnrPlyMgr_IsAliveTheID(0));
    EXPECT_FALSE(FnrPlyMgr_IsEndTheID(0));   // no manager: not "ended" either
    EXPECT_EQ(FnrPlyMgr_LoopNumTheID(0), 0);
    EXPECT_FALSE(FnrPlyMgr_KillFnrPlayAll());
    EXPECT_FALSE(FnrPlyMgr_KillFnrPlayFromID(0));
    FnrPlyMgr_SendMessage(0, 0, 0);
    FnrPlyMgr_StartCrossFade();
    FnrPlyMgr_FinishCrossFade();
}

}  // namespace
