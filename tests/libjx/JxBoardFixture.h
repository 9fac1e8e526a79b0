// Test fixture: the board library started against a simulated cabinet, on a
// fake clock, with the SRAM in a fresh temporary state directory.
#pragma once
#include "HbbSimHost.h"
#include "bcLib.h"
#include "harw/PxClock.h"
#include "jxHost.h"
#include "jxJvs.h"
#include "jxLib.h"
#include "jxMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// Collects the board library's messages while alive.
class JxMessageCapture {
public:
    JxMessageCapture() { jxMessageSetSink(&Sink); Text().clear(); }
    ~JxMessageCapture() { jxMessageSetSink(nullptr); }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }

private:
    static void Sink(JxMessageStream stream, const char* text)
    {
        Text() += stream == JX_MESSAGE_STDOUT ? "[out]" : "[err]";
        Text() += text;
    }
};

inline std::string JxMakeTempDir()
{
    char pattern[] = "/tmp/jxboardXXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

class JxBoardFixture : public ::testing::Test {
protected:
    // Starts the cabinet with the given configuration; the state directory is
    // filled in when empty.
    void Start(HbbSimConfig config = HbbSimConfig())
    {
        if (m_stateDir.empty()) m_stateDir = JxMakeTempDir();
        if (config.stateDir.empty()) config.stateDir = m_stateDir + "/state";
        m_host = std::make_unique<HbbSimHost>(config);
        ASSERT_TRUE(m_host->Ok());
        jxHostSet(m_host.get());
        ASSERT_EQ(jxLibInit(nullptr), 0);
    }
    void SetUp() override { m_previousClock = PxClockSetSource(&m_clock); }
    void TearDown() override
    {
        if (jxJvsCheckInit()) jxJvsExit();
        jxLibExit();
        jxHostSet(nullptr);
        m_host.reset();
        PxClockSetSource(m_previousClock);
        if (!m_stateDir.empty()) std::filesystem::remove_all(m_stateDir);
    }
    HbbSimBoard& Board() { return m_host->Board(); }
    // Restarts the library and cabinet on the same state directory.
    void Restart(HbbSimConfig config = HbbSimConfig())
    {
        if (jxJvsCheckInit()) jxJvsExit();
        jxLibExit();
        jxHostSet(nullptr);
        m_host.reset();
        Start(config);
    }

    PxFakeClock m_clock;
    PxClockSource* m_previousClock = nullptr;
    std::unique_ptr<HbbSimHost> m_host;
    std::string m_stateDir;
};
