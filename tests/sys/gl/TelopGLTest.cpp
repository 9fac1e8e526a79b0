// A caption from a loaded data bank (crop block, scene block and a real
// texture container) drawn in the sprite pass and probed by pixel.
#include "BankDrive.h"
#include "ChunkFileWriter.h"
#include "CsSceneSupport.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrTextures.h"
#include "DdsWriter.h"
#include "DvPrimitiveGLFixture.h"
#include "DvTextureSystem.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "Prim/qnPrimitive.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "SysRenderPass.h"
#include "TelopMgr.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr PxSint32 kBank = 19;
// The pass operations are plain function pointers and cannot capture the fixture, so the
// environment and the record of passes are globals that SetUp fills anew for each test.
DvEnv* g_spritePass = nullptr;
std::vector<int> g_passSet;

PxBool PassEnabled(int id) { return id == TELOP_RENDER_PASS; }
// Records the pass asked for and makes the test's environment current, so that what is drawn next
// lands in the framebuffer the test probes.
DvEnv* SetPass(int id)
{
    g_passSet.push_back(id);
    DvEnvSet(g_spritePass);
    return g_spritePass;
}
const SysRenderPassOps kPassOps = {&PassEnabled, &SetPass, nullptr, nullptr};

// A texture container of one 16 x 16 opaque white surface.
chunkfile::Bytes WhiteTexture()
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = 16;
    dds::Image img = dds::Write(layout);
    // With every byte at 0xFF all four channels are full, so the sprite's tint alone decides the
    // colour on screen.
    std::memset(img.bytes.data() + img.levels[0].offset, 0xFF, img.levels[0].bytes);
    return dds::Ddm({img.bytes});
}

class TelopGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        drive_ = std::make_unique<BankDrive>("telopgl");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        // The texture kinds are registered before the bank is loaded, so that its DTEX chunk has a
        // handler when the load reaches it.
        DataMgr_RegistTextureKinds();
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();

        // A red-tinted sprite at 20..60 x 30..50 over the white texture.
        const std::vector<uint8_t> csc = PtlwWriteCrops(CsTest::Quadrants());
        const std::vector<uint8_t> csa = PtlwWriteScene(CsTest::Scene({{20, 30, 40, 20, 0, 0, 0xFF0000FFu}}, 60));
        // The order of the chunks gives their indices in the bank: crops 0, scene 1, texture 2.
        // The caption request in the test uses these indices, so a reordered bank needs new
        // numbers there.
        const chunkfile::Bytes bank = chunkfile::Pxca(
            {{chunkfile::Chunk("DCSC", csc), chunkfile::Chunk("DCSA", csa), chunkfile::Chunk("DTEX", WhiteTexture())}});
        drive_->WriteBank(kBank, bank);
        // The callback runs the texture server during the load, because the texture is finished
        // there and not by the bank load itself.
        BankDrive::LoadBank(kBank, [] { DvTextureSystemServerExecute(); });   // background texture loads
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
        ASSERT_EQ(DataMgr_GetKind(kBank, 2), PxUint32(DATA_KIND_DTEX));
        ASSERT_NE(DataMgr_GetData(kBank, 2), nullptr);

        g_spritePass = env_.get();
        g_passSet.clear();
        SysRenderPass_SetOps(&kPassOps);
        tasks_ = std::make_unique<VlTaskSystem>();
        new_TelopMgr(new VlTask(tasks_.get()));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The tasks go first, while the pass operations, banks and managers they may use still
            // exist. The banks are then freed while the job manager is running, before the data
            // manager and its handlers are taken down, and the drive with the bank file goes last.
            tasks_.reset();
            SysRenderPass_SetOps(nullptr);
            FrameRateMgr_Finish();
            if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
            JobMgr_Finish();
            DataMgr_Finish();
            for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
            DataMgr_SetEngineHooks(nullptr);
            qnSetPrimitiveTexNum(nullptr, -1);
            drive_.reset();
        }
        DvPrimitiveGL::TearDown();
    }
    // The clock moves before the frame rate server runs, so the tasks see a new frame. The draw
    // tasks only fill the batches; Render puts them on screen, and NextFrame then drops the
    // entries but leaves the pixels for the test to probe.
    void Frame()
    {
        drive_->Clock().Advance(16666);
        FrameRateMgr_ExecServer();
        tasks_->ExecMain();
        tasks_->ExecDraw();
        tasks_->ExecCleanUp();
        Render();
        system_->NextFrame();
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<VlTaskSystem> tasks_;
};

TEST_F(TelopGL, ACaptionDrawsItsSpriteInTheSpritePassUntilACrossFadeHidesIt)
{
    ASSERT_TRUE(TelopMgr_CreateTelop({1, kBank, 0, 1, 2, 0}));
    Frame();
    // Comparing the whole list shows that the frame set the caption's pass exactly once and no
    // other.
    EXPECT_EQ(g_passSet, std::vector<int>{TELOP_RENDER_PASS});
    EXPECT_EQ(Pixel(40, 40), kRed);
    EXPECT_EQ(Pixel(40, 55), kBlack);
    EXPECT_EQ(Pixel(10, 40), kBlack);
    TelopMgr_StartCrossFade();
    Frame();
    EXPECT_EQ(Pixel(40, 40), kBlack);
    // The cross fade only hides the caption: its pixels are gone, yet its ID is still alive.
    EXPECT_TRUE(TelopMgr_IsAliveTheID(1));
}

}  // namespace
