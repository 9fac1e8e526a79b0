// The UI player started with the game's devices installed as the program
// installs them, the text manager under a task system, and test stand-ins for
// the gun and player managers driven by the test.
#pragma once
#include "GunMgr.h"
#include "KalvretPlayerMgr.h"
#include "TextMgr.h"
#include "WnZelDevice.h"
#include "ZelDesc.h"
#include "task/VlTask.h"
#include "zelDecoder.h"
#include "zelSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What the stand-in managers answer; reset by every test.
struct FakeGun {
    PxUint8 x = 0, y = 0;
    bool shot = false, reload = false, side = false, start = false;
};
inline FakeGun g_gun[2];
inline bool    g_alive[2] = {true, true};

class WnZelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_gun[0] = g_gun[1] = FakeGun{};
        g_alive[0] = g_alive[1] = true;
        GunMgr_SetFuncs(&kGuns);
        KalvretSetPlayerMgrFuncs(&kPlayers);
        zel::system_Init();
        zel::system_SetRenderer(GetZelCustomRenderer());
        zel::system_SetInputDevice(GetZelCustomInput());
        zel::system_SetExportNameFunc(MakeExportNameOnlyName);
        tasks_ = std::make_unique<VlTaskSystem>();
        textmgr_Create(new VlTask(tasks_.get()));
    }
    void TearDown() override
    {
        decoders_.clear();
        zel::system_Uninit();
        textmgr_Destroy();
        tasks_.reset();
        GunMgr_SetFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
    }
    static WnZel3DRenderer&  Renderer() { return *static_cast<WnZel3DRenderer*>(zel::system_GetRenderer()); }
    static WnZelInputDevice& Input() { return *static_cast<WnZelInputDevice*>(zel::system_GetInputDevice()); }

    // A decoder holding the layout the description makes.
    zel::Decoder* Layout(const std::string& description)
    {
        const std::vector<zel::u8> bytes = zelw::zeldesc(description).Bytes();
        decoders_.push_back(std::make_unique<zel::Decoder>());
        EXPECT_TRUE(decoders_.back()->Load(bytes.data(), bytes.size(), "test.zel"));
        return decoders_.back().get();
    }

    // The live prints of the text manager, in slot order.
    static std::vector<textmgr::PRINT> Prints()
    {
        std::vector<textmgr::PRINT> live;
        for (PxSint32 i = 0; i < TEXT_QUEUE_MAX_NUM; ++i) {
            if (pTextMgr->GetPrint(i).t > 0) live.push_back(pTextMgr->GetPrint(i));
        }
        return live;
    }

    static constexpr GunMgrFuncs kGuns = {
        [](PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8) { *x = g_gun[pid].x, *y = g_gun[pid].y; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_gun[pid].shot; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_gun[pid].reload; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_gun[pid].side; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_gun[pid].start; },
        nullptr, nullptr, nullptr,
    };
    static constexpr KalvretPlayerMgrFuncs kPlayers = {
        nullptr, nullptr, nullptr, nullptr,
        [](PxSint32 pid, PxBool) -> PxBool { return pid < 2 && g_alive[pid]; },
    };

    std::unique_ptr<VlTaskSystem> tasks_;
    std::vector<std::unique_ptr<zel::Decoder>> decoders_;
};
