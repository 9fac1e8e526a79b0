// Fixture of the sound library tests: a temporary directory assigned as
// "bgm+" (middleware files), the middleware system on a fake clock, the
// sound system with ten ports, and a frame step that runs the middleware
// service, then the sound service, 16666 µs apart.
#pragma once
#include "KitMediaWriter.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "Teskel.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TkTestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tkXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousClock_ = PxClockSetSource(&clock_);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("bgm+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX));
        StartSound(19);
        out_.Clear();
    }
    void TearDown() override
    {
        StopSound();
        PxFileServerFinish();
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(dir_);
    }
    // The game's order: sound start part one, the middleware, part two, ten stereo ports.
    void StartSound(PxSint32 maxOpenFile)
    {
        TkInitParameter p{};
        p.nAdx = 10;
        p.seParam.maxPackage = 4;
        p.seParam.maxUnit = 64;
        p.seParam.workSize = 1 << 20;
        p.seParam.au10.resetflag = 1;
        ASSERT_EQ(TkSystemInitBegin(&p), TK_SUCCESS);
        PxAdxInitParameter a{};
        a.maxOpenFile = maxOpenFile;
        ASSERT_EQ(PxAdxSystemInit(&a, PX_TRUE), PX_TRUE);
        ASSERT_EQ(TkSystemInitEnd(), TK_SUCCESS);
    }
    void StopSound()
    {
        for (PxSint32 i = 0; i < 10; ++i) TkAdxHandleDestroy(i);
        TkSystemFinish();
        PxAdxSystemFinish();
    }
    void WriteStream(const std::string& name, const kitmedia::Stream& s)
    {
        ASSERT_TRUE(kitmedia::WriteFile((dir_ / name).string(), kitmedia::BuildStream(s)));
    }
    void Frame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        PxAdxSystemExecute();
        TkServerExecute();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    PxCaptureOutput out_;
};
