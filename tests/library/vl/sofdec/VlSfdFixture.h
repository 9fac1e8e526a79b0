// Fixture of the movie library tests: a temporary directory assigned as
// "mv+" (middleware files), the middleware system and the movie server on a
// fake clock, a recording render system, and a frame step that runs the
// file server, the middleware service and the movie server 16666 µs apart.
#pragma once
#include "KitMediaWriter.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"
#include "sofdec/VlSfdRender.h"
#include "sofdec/VlSfdServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// Records what the display asks of the render system; makes no GL calls.
class VlSfdRecordingRender : public VlSfdRender {
public:
    struct Surface : VlSfdSurface {
        Surface(VlSfdRecordingRender* o, PxUint32 n, PxUint32 w, PxUint32 h, PxUint32 f)
            : owner(o), name(n), width(w), height(h), format(f)
        {
        }
        PxUint32 GetTexName() const override { return name; }
        void Destroy() override
        {
            ++owner->destroyed;
            delete this;
        }
        VlSfdRecordingRender* owner;
        PxUint32 name, width, height, format;
    };
    struct Made {
        PxUint32 width, height, format;
    };
    VlSfdSurface* CreateSurface(PxUint32 w, PxUint32 h, PxUint32 format) override
    {
        if (refuseFrom >= 0 && int(made.size()) >= refuseFrom) return nullptr;   // no texture to be had
        made.push_back({w, h, format});
        return new Surface(this, PxUint32(made.size()), w, h, format);
    }
    PxFloat32 GetDisplayWidth() override { return 640.0f; }
    PxFloat32 GetDisplayHeight() override { return 480.0f; }
    void DrawQuad(const VlSfdQuad& q) override { quads.push_back(q); }
    void DebugTextBegin(VlSfdColor, PxFloat32) override { ++textBlocks; }
    void DebugText(PxFloat32, PxFloat32, const char* text) override { lines.push_back(text); }
    void DebugTextEnd() override {}

    std::vector<Made> made;
    std::vector<VlSfdQuad> quads;
    std::vector<std::string> lines;
    int destroyed = 0;
    int textBlocks = 0;
    int refuseFrom = -1;   // the surfaces from this one on cannot be made; -1: all can
};

class VlSfdFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vlsfdXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousClock_ = PxClockSetSource(&clock_);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("mv+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX));
        PxAdxInitParameter a{};
        a.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&a, PX_TRUE), PX_TRUE);
        VlSfdSetRender(&render_);
        ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
        out_.Clear();
    }
    void TearDown() override
    {
        VlSfdSystemFinish();
        VlSfdSetRender(nullptr);
        PxAdxSystemFinish();
        PxFileServerFinish();
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(dir_);
    }
    void WriteMovie(const std::string& name, const kitmedia::Movie& m)
    {
        ASSERT_TRUE(kitmedia::WriteFile((dir_ / name).string(), kitmedia::BuildMovie(m)));
    }
    void Frame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        PxFileServerExecute();
        PxAdxSystemExecute();
        VlSfdSystemServer();
    }
    template <class Done>
    int FramesUntil(Done done, int limit = 400)
    {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame();
        }
        return done() ? limit : -1;
    }

    // A 20 MiB block of its own for a movie's decoder work, as the game gives each slot.
    std::vector<uint8_t>& Block()
    {
        blocks_.emplace_back(0x1400000);
        return blocks_.back();
    }

    std::deque<std::vector<uint8_t>> blocks_;
    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    VlSfdRecordingRender render_;
    PxCaptureOutput out_;
};
