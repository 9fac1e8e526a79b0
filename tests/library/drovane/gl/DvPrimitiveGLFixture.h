// A render environment with a look-at camera (eye at z 100) and a screen over
// a 128 x 128 framebuffer, the scene runtime and its sort server running:
// primitives queued in it are drawn by Render and probed by pixel. The
// object draw switches, which a render changes, start at their program-start
// values and are given back afterwards.
#pragma once
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvNotify.h"
#include "DvPrimitive.h"
#include "DvQnObjectSwitchScope.h"
#include "DvQmkSortManager.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "ZtTestSupport.h"
#include "qnGLFixture.h"

#include <array>
#include <memory>
#include <vector>

using Rgba = std::array<unsigned, 4>;
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
constexpr PxFloat32 kDepth = -10.0f;   // in front of the camera, beyond its near plane

inline ZtPolygonVertex V(PxFloat32 x, PxFloat32 y, PxUint32 col)
{
    ZtPolygonVertex v{};
    v.x = x, v.y = y, v.z = kDepth, v.col = col;
    return v;
}

// Four corners in strip order: top left, top right, bottom left, bottom right.
inline std::array<ZtPolygonVertex, 4> Rect(PxFloat32 x0, PxFloat32 y0, PxFloat32 x1, PxFloat32 y1, PxUint32 col)
{
    return {V(x0, y0, col), V(x1, y0, col), V(x0, y1, col), V(x1, y1, col)};
}

class DvPrimitiveGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(BuildShaders(), 0);
        switches_ = std::make_unique<DvQnObjectSwitchScope>();
        system_ = std::make_unique<DvSystemRunning>(23);   // the game's user uniforms
        ASSERT_TRUE(system_->Ok());
        // Reports print and go on (the render system's start-up set the trap level).
        trapZt_ = ZtGetErrorTrapLevel();
        trapDv_ = DvNotifyGetTrapLevel();
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        env_ = std::make_unique<DvEnv>(64);
        camera_ = std::make_unique<DvCamera>();
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        camera_->SetLookAt(&eye, &target);
        camera_->SetQNFovy(0x2000);
        camera_->SetQNAspect(1.0f);
        camera_->SetQNZNear(1.0f);
        camera_->SetQNZFar(1000.0f);
        screen_ = std::make_unique<DvScreen>();
        screen_->SetRect(0, 0, kSize, kSize);
        screen_->SetCenter(kSize / 2, kSize / 2);
        env_->SetCamera(camera_.get());
        env_->SetScreen(screen_.get());
        DvEnvSet(env_.get());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            DvEnvSet(nullptr);
            env_.reset();
            camera_.reset();
            screen_.reset();
            QmkEraseDefaultSpangleServer();
            server_.reset();
            QmkExitQuillmarkSystem();
            system_.reset();
            switches_.reset();
            ZtSetErrorTrapLevel(trapZt_);
            DvNotifySetTrapLevel(trapDv_);
        }
        QnGLTest::TearDown();
    }
    void Render()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        env_->Render(PX_TRUE);
    }
    // A one-unit 2D polygon batch.
    PxBool Batch(const ZtPolygonVertex* v, PxSint32 count, PxSint32 corner, bool trans = false)
    {
        if (!DvPrimitiveBegin()) return PX_FALSE;
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, trans);
        const PxBool ok = DvPrimitiveSetPolygonVertex(v, count, corner, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
        return ok;
    }
    DvPrimitiveEntryWork* Work(PxSint32 entry) { return static_cast<DvPrimitiveEntryWork*>(env_->_getEntry(entry)->_getDrawBuffer()); }

    std::unique_ptr<DvQnObjectSwitchScope> switches_;
    std::unique_ptr<DvSystemRunning> system_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<QmkSpangleServer> server_;
    std::unique_ptr<DvEnv> env_;
    std::unique_ptr<DvCamera> camera_;
    std::unique_ptr<DvScreen> screen_;
    ZtErrorLevel trapZt_ = ZT_ERRORLEVEL_ERROR;
    DvErrorLevel trapDv_ = DV_ERRORLEVEL_ERROR;
};
