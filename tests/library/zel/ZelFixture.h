// The player started with a recording renderer and a scripted input device,
// files made by the writer from descriptions, and checks at the end that
// everything a test made was released.
#pragma once
#include "ZelAsm.h"
#include "ZelDesc.h"
#include "zelAction.h"
#include "zelDecoder.h"
#include "zelMovieClip.h"
#include "zelRecordDevice.h"
#include "zelScriptObject.h"
#include "zelDefined.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ZelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = new zel::RecordingRenderer;
        input = new zel::ScriptedInput;
        zel::system_SetRenderer(renderer);
        zel::system_SetInputDevice(input);
        zel::system_SetExportNameFunc(nullptr);
        zel::Variable::sm_constant.clear();
        zel::system_Init();
    }

    void TearDown() override
    {
        decoders.clear();
        zel::zel_CleanExportObject();
        const size_t bitmaps = renderer->LiveBitmaps();
        zel::system_Uninit();
        EXPECT_EQ(zel::DisplayObject::LiveCount(), 0u) << "display objects left alive";
        EXPECT_EQ(zel::asobject_LiveCount(), 0u) << "script objects left alive";
        EXPECT_EQ(zel::g_exportedObjects.size(), NullExports()) << "exports left alive";
        EXPECT_EQ(bitmaps, 0u) << "bitmaps not freed";
        zel::g_exportedObjects.clear();
        zel::action_SetStepLimit(zel::kActionStepsPerFrame);
    }

    static size_t NullExports()
    {
        size_t n = 0;
        for (const auto& e : zel::g_exportedObjects) n += e.second == nullptr;
        return n;
    }

    // A decoder holding the file the description makes.
    zel::Decoder& Load(const std::string& description, const std::string& name = "test.zel")
    {
        const std::vector<zel::u8> bytes = zelw::zeldesc(description).Bytes();
        decoders.push_back(std::make_unique<zel::Decoder>());
        EXPECT_TRUE(decoders.back()->Load(bytes.data(), bytes.size(), name));
        return *decoders.back();
    }

    // The renderer calls of one Play, creation of bitmaps dropped.
    std::vector<std::string> Frame(zel::Decoder& d)
    {
        renderer->Take();
        d.Play();
        return renderer->Take();
    }

    // Only the drawing calls (bitmaps and texts) of one Play.
    std::vector<std::string> Draws(zel::Decoder& d)
    {
        std::vector<std::string> draws;
        for (std::string& call : Frame(d)) {
            if (call.rfind("Draw", 0) == 0) draws.push_back(std::move(call));
        }
        return draws;
    }

    // Plays n frames, the player's per-frame update after each.
    void Run(zel::Decoder& d, int n)
    {
        for (int i = 0; i < n; ++i) {
            d.Play();
            zel::system_Update();
        }
    }

    static std::string Text(const zel::Variable& v) { return v.ToStringValue(); }

    zel::RecordingRenderer* renderer = nullptr;
    zel::ScriptedInput*     input = nullptr;
    std::vector<std::unique_ptr<zel::Decoder>> decoders;
};
