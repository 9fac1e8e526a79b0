// Test fixture for the file layer: a temporary directory, a file server with
// "std+" (host files) and "mw+" (middleware files) assigned to it, the
// middleware system in thread mode on a fake clock, and helpers that write
// files and step the per-frame services.
#pragma once
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include "KitFs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PxFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pxfileXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousClock_ = PxClockSetSource(&clock_);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("std+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_STDIO));
        ASSERT_TRUE(PxFileServerAssign("mw+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX));
        PxAdxInitParameter param{};
        param.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&param, PX_TRUE), PX_TRUE);
        KitFsSetDeferred(false);
        out_.Clear();
    }
    void TearDown() override
    {
        PxAdxSystemFinish();
        PxFileServerFinish();
        KitFsSetDeferred(false);
        KitFsFailReads(0);
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(dir_);
    }

    static std::vector<PxUint8> Pattern(size_t n, PxUint8 seed = 3)
    {
        std::vector<PxUint8> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = PxUint8(seed + i * 13 + i / 256);
        return v;
    }
    void WriteFile(const std::string& name, const std::vector<PxUint8>& bytes)
    {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // One frame of the services: the file server's step, then the middleware's.
    static void Frame()
    {
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    // Frames until the predicate holds; the number of frames, or -1 after 100.
    template <class Done>
    static int FramesUntil(Done done)
    {
        for (int n = 0; n < 100; ++n) {
            if (done()) return n;
            Frame();
        }
        return done() ? 100 : -1;
    }

    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    PxCaptureOutput out_;
};
