// The render system brought up over the test's GL context for tests that
// render whole passes: the graphics library at the window's size with the
// standard shader built, the render system, the scene runtime and its sort
// server, reports printing instead of trapping, and a look-at camera (eye at
// z 100, 4:3) for the passes the test binds. The caller makes and ends the
// pass manager in between.
#pragma once
#include "DvCamera.h"
#include "DvNotify.h"
#include "DvSystemRunning.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"
#include "qnGLFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RenderSystemGLRig {
public:
    // Check HasFatalFailure() after it. printChars: the print queue's size, 0 for the default.
    void Start(int width, int height, PxUint32 userUniforms, PxUint32 printChars = 0)
    {
        QNS_CONFIG_GL cfg{width, height};
        qnConfigureSystemGL(&cfg);
        registry_.assign(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
        QNS_SHADER_CONFIG sc;
        qnSetUpShaderConfigBasicGL(&sc);
        qnConfigureShaderGL(&sc, registry_.data(), 64);
        const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
        work_.assign(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())), 0);
        ASSERT_EQ(qnBuildShaderGL(work_.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size())), 0);
        system_ = std::make_unique<DvSystemRunning>(userUniforms, nullptr, 0, nullptr, 0, printChars);
        ASSERT_TRUE(system_->Ok());
        trap_ = DvNotifyGetTrapLevel();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        camera_ = std::make_unique<DvCamera>();
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        camera_->SetLookAt(&eye, &target);
        camera_->SetQNFovy(0x2000);
        camera_->SetQNAspect(4.0f / 3.0f);
        camera_->SetQNZNear(1.0f);
        camera_->SetQNZFar(1000.0f);
    }
    // After the pass manager has ended.
    void Stop()
    {
        camera_.reset();
        QmkEraseDefaultSpangleServer();
        server_.reset();
        QmkExitQuillmarkSystem();
        DvNotifySetTrapLevel(trap_);
        system_.reset();
        qnReleaseShaderGL();
        // The registry lives in registry_: a later test of the program must
        // not reach it.
        qngShaderManager = nullptr;
        qngShaderSearchTable = nullptr;
        qngShaderMaxNum = qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
        glUseProgramObjectARB(0);
    }
    DvCamera* Camera() const { return camera_.get(); }
    DvSystemRunning& System() const { return *system_; }

private:
    std::vector<Uint64> registry_;
    std::vector<char> work_;
    std::unique_ptr<DvSystemRunning> system_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(16 << 20);
    std::unique_ptr<QmkSpangleServer> server_;
    std::unique_ptr<DvCamera> camera_;
    DvErrorLevel trap_ = DV_ERRORLEVEL_ERROR;
};
