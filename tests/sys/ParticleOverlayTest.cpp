// 2-D effects on the screen overlay (pass 32): the near-clip tracker's world
// units a pixel and scale from the overlay's screen and camera, and the
// player variants a quarter of the screen width from the centre.
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "QmkSystem.h"
#include "SysRenderPass.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelTracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pass operations are plain function pointers, so the lambda can capture nothing and reaches
// the environment through this global. SetUp fills it and TearDown clears it; an id other than 32
// gets null.
DvEnv* s_overlay = nullptr;
const SysRenderPassOps kOverlay = {nullptr, nullptr, [](int id) { return id == 32 ? s_overlay : nullptr; }, nullptr};

// A 1360 x 768 overlay seen from z 10 with a 90-degree field of view.
class ParticleOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        env_ = std::make_unique<DvEnv>(8);
        camera_ = std::make_unique<DvCamera>();
        const PxVector eye(0, 0, 10, 1), target(0, 0, 0, 1);
        camera_->SetLookAt(&eye, &target);
        // 90 degrees in full, so the half angle has tangent 1 and the view is 20 units high at the
        // target, 10 units away.
        camera_->SetQNFovy(16384);
        screen_ = std::make_unique<DvScreen>();
        Width(1360);
        env_->SetCamera(camera_.get());
        env_->SetScreen(screen_.get());
        s_overlay = env_.get();
        SysRenderPass_SetOps(&kOverlay);
    }
    void TearDown() override
    {
        // The operations go first, so nothing can look up the environment while it is destroyed.
        // The environment then goes before the camera and screen, which it was given as raw
        // pointers.
        SysRenderPass_SetOps(nullptr);
        s_overlay = nullptr;
        env_.reset();
        camera_.reset();
        screen_.reset();
        QmkExitQuillmarkSystem();
    }
    // The height stays 768, so a new width leaves the units a pixel alone and changes only the
    // scale.
    void Width(int w) { screen_->SetRect(0, 0, PxFloat32(w), 768); }

    DvSystemRunning system_;
    // Working memory of 4 MiB for the Quillmark system. It must outlive that system, which
    // TearDown shuts down before the members are destroyed.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<DvEnv> env_;
    std::unique_ptr<DvCamera> camera_;
    std::unique_ptr<DvScreen> screen_;
};

}  // namespace

TEST_F(ParticleOverlay, NearClipTrackerPlacesPixelsJustBeforeTheCamera)
{
    ostrelNearClipTracker t(100, 0);
    EXPECT_NEAR(t.GetRatio(), 2.0f * 10.0f / 768.0f, 1e-6);   // 2 tan(45) z / h
    EXPECT_FLOAT_EQ(t.GetScale(), 1.0f);
    ZtMatrixQNGL m;
    t.GetMatrix(m);
    // 100 pixels x 20 / 768 units a pixel = 2.60417.
    EXPECT_NEAR(m.m[12], 2.60417f, 1e-4);
    EXPECT_EQ(m.m[13], 0.0f);
    EXPECT_EQ(m.m[14], -1.0f);
    EXPECT_EQ(m.m[0], 1.0f);
    t.SetScreenXY(0, -50);
    t.GetMatrix(m);
    EXPECT_NEAR(m.m[13], -50 * 2.0f * 10.0f / 768.0f, 1e-5);
    Width(680);   // the ratio was taken at construction
    t.GetMatrix(m);
    EXPECT_EQ(m.m[0], 1.0f);
    // A tracker made now sees 680 / 1360 = 0.5, while the older one above still gives 1.
    EXPECT_FLOAT_EQ(ostrelNearClipTracker(0, 0).GetScale(), 0.5f);
}

TEST_F(ParticleOverlay, PlayerEffectsAreAQuarterWidthFromTheCentre)
{
    PxCaptureOutput out;
    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("np_overlay_" + std::to_string(getpid()));
    fs::create_directories(root / "effect");
    std::ofstream(root / "effect/property.tbl") << "[PROPERTY]\n[FLASH]\ntype = 2D\naxp = none.tph\n";
    npFactory::destroy();
    npFactory* factory = npFactory::instance();
    factory->SetDataRoot(root.string() + "/");
    factory->Build(0);
    auto* manager = new ostrelManager;
    manager->Initialize();
    factory->SetManager(manager, true);
    const float ratio = 2.0f * 10.0f / 768.0f;
    // The odd width shows that the quarter is cut to whole pixels: 1361 / 4 = 340.25 gives 340.
    // The lost quarter pixel would be about 0.0065 units, well over the tolerance.
    for (int width : {1360, 1361}) {
        Width(width);
        ZtMatrixQNGL m;
        factory->Create2D("FLASH", 0)->GetTracker()->GetMatrix(m);
        EXPECT_NEAR(m.m[12], -340 * ratio, 1e-4) << width;
        factory->Create2D("FLASH", 1)->GetTracker()->GetMatrix(m);
        EXPECT_NEAR(m.m[12], 340 * ratio, 1e-4) << width;
    }
    ZtMatrixQNGL at;
    factory->Create2D("FLASH", 3.0f, 4.0f)->GetTracker()->GetMatrix(at);
    EXPECT_NEAR(at.m[13], 4 * ratio, 1e-5);
    factory->SetManager(nullptr, false);
    npFactory::destroy();
    fs::remove_all(root);
}
