// Test fixture: the arcade server started against a simulated cabinet in a
// fresh state directory, on a clock that moves a millisecond at every read so
// that the server's bounded reply wait ends without sleeping.
#pragma once
#include "HbbSimHost.h"
#include "PxArcade.h"
#include "bcCmd.h"
#include "harw/PxClock.h"
#include "jxHost.h"
#include "jxMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct ArcadeTickClock : PxClockSource {
    PxUint64 now = 1000000;
    PxUint64 step = 1000;
    PxUint64 NowMicro() override { return now += step; }
    void SleepUntil(PxUint64 micro) override { if (micro > now) now = micro; }
};

class ArcadeServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousClock = PxClockSetSource(&m_clock);
        char pattern[] = "/tmp/pxarcadeXXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        m_dir = dir;
        jxMessageSetSink(&Sink);
        Messages().clear();
    }
    void TearDown() override
    {
        Stop();
        jxMessageSetSink(nullptr);
        PxClockSetSource(m_previousClock);
        std::filesystem::remove_all(m_dir);
    }

    // Brings the cabinet up and runs both start phases.
    void Boot(int nodes = 1, PxSint32 expectInit = 0)
    {
        HbbSimConfig config;
        config.stateDir = m_dir + "/state";
        config.jvsNodes = nodes;
        m_host = std::make_unique<HbbSimHost>(config);
        ASSERT_TRUE(m_host->Ok());
        jxHostSet(m_host.get());
        PxArcadeServerResetForTest();
        ASSERT_EQ(PxArcadeServerStart(), 0);
        ASSERT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_STARTED);
        ASSERT_EQ(PxArcadeServerInitialize(), expectInit);
        ASSERT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_RUNNING);
    }
    void Stop()
    {
        if (!m_host) return;
        PxArcadeServerFinish();
        PxArcadeServerResetForTest();
        jxHostSet(nullptr);
        m_host.reset();
    }
    // One frame as the end of frame runs it: the send, then the idle work.
    void Frame()
    {
        PxArcadeServerExecute();
        PxArcadeServerIdleExecute();
    }
    // Frames until the requests the first idle work built have been answered.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) Frame();
    }

    ARCADE_CONTEXT& Ctx() { return *PxArcadeServerGetSharedContext(); }
    HbbInputPanel& Panel(int node = 0) { return m_host->Board().Jvs().Node(node).panel; }
    HbbSimBoard& Board() { return m_host->Board(); }

    static std::string& Messages()
    {
        static std::string text;
        return text;
    }
    static void Sink(JxMessageStream, const char* text) { Messages() += text; }
    bool Said(const char* text) const { return Messages().find(text) != std::string::npos; }

    ArcadeTickClock m_clock;
    PxClockSource* m_previousClock = nullptr;
    std::unique_ptr<HbbSimHost> m_host;
    std::string m_dir;
};
