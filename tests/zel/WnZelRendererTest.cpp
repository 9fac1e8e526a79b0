// The game renderer without a display: vertex colours, blend names, depth
// steps per layout and per frame, bitmap formats other than textures, and
// texts queued with the text manager even in frames that draw no bitmaps.
#include "WnZelFixture.h"
#include "zelApp.h"

#include <unistd.h>

namespace {
zel::COLOR Multiply(zel::s16 a, zel::s16 r, zel::s16 g, zel::s16 b) { return {a, 99, r, 99, g, 99, b, 99}; }
}  // namespace

TEST(WnZelVertexColor, MultiplyTermsScaleTo255AndKeepTheLowByte)
{
    const struct {
        zel::COLOR cx;
        PxUint32 expected;
    } rows[] = {
        {Multiply(256, 256, 256, 256), 0xFFFFFFFFu},
        {Multiply(128, 128, 128, 128), 0x7F7F7F7Fu},
        {Multiply(256, 255, 1, 0), 0xFFFE0000u},       // 255 * 255 / 256 = 254.00..; 1 -> 0
        {Multiply(0, 64, 192, 256), 0x003FBFFFu},
        {Multiply(512, 300, -1, -300), 0xFE2A00D6u},   // out of range: low 8 bits of the truncated value
    };
    for (const auto& row : rows) {
        EXPECT_EQ(WnZelVertexColor(row.cx), row.expected)
            << row.cx.a0 << " " << row.cx.r0 << " " << row.cx.g0 << " " << row.cx.b0;
    }
}

TEST_F(WnZelTest, BlendNamesPickAdditionSubtractionOrRatio)
{
    WnZel3DRenderer& r = Renderer();
    EXPECT_EQ(r.GetBlendMode(), ZT_BLEND_MODE_ALPHA_BLEND);   // until the first layer
    const struct {
        const char* name;
        ZtBlendMode mode;
    } rows[] = {
        {"add", ZT_BLEND_MODE_ADDITION},       {"addition", ZT_BLEND_MODE_ADDITION},
        {"sub", ZT_BLEND_MODE_SUBTRACTION},    {"subtract", ZT_BLEND_MODE_SUBTRACTION},
        {"alpha", ZT_BLEND_MODE_RATIO},        {"undefined", ZT_BLEND_MODE_RATIO},
        {"", ZT_BLEND_MODE_RATIO},             {"Add", ZT_BLEND_MODE_RATIO},
        {"additional", ZT_BLEND_MODE_RATIO},
    };
    for (const auto& row : rows) {
        r.SetBlendMode("add");
        r.SetBlendMode("sub");
        r.SetBlendMode(row.name);
        EXPECT_EQ(r.GetBlendMode(), row.mode) << '"' << row.name << '"';
    }
    r.SetBlendMode("add");
    r.End();   // every layout ends with ratio blending again
    EXPECT_EQ(r.GetBlendMode(), ZT_BLEND_MODE_RATIO);
}

TEST_F(WnZelTest, EachLayoutOfAFrameLiesOneStepDeeperAndTheFrameStartsAgain)
{
    zel::Decoder* first = Layout("place 1 char 1\nframe\n");
    zel::Decoder* second = Layout("place 1 char 1\nframe\n");
    WnZel3DRenderer& r = Renderer();
    EXPECT_FLOAT_EQ(r.Depth(), -2.0f);
    zelApp_PlayEx(first, true, 65505);
    EXPECT_FLOAT_EQ(r.Depth(), -2.0f + 0.0001f);
    zelApp_PlayEx(second, true, 65505);
    EXPECT_FLOAT_EQ(r.Depth(), -2.0f + 0.0002f);
    zel::system_Update();
    EXPECT_FLOAT_EQ(r.Depth(), -2.0f);
    zelApp_PlayEx(second, false, 65505);   // a layout not drawn still takes its step
    EXPECT_FLOAT_EQ(r.Depth(), -2.0f + 0.0001f);
}

TEST_F(WnZelTest, OnlyTextureImagesMakeBitmaps)
{
    unsigned char data[64] = {};
    for (int format : {0, 1, 2, 3, 4, 7}) {
        EXPECT_EQ(Renderer().CreateBitmap(4, 4, 0, data, sizeof data, nullptr, 0, zel::u8(format)), nullptr) << format;
    }
    // A texture format without an image, or with no size, makes nothing either.
    EXPECT_EQ(Renderer().CreateBitmap(4, 4, 0, nullptr, 0, nullptr, 0, 6), nullptr);
    EXPECT_EQ(Renderer().CreateBitmap(0, 4, 0, data, sizeof data, nullptr, 0, 6), nullptr);
    EXPECT_EQ(Renderer().GetBitmapWidth(nullptr), -1);
    Renderer().FreeBitmap(nullptr);
}

#if PX_DEBUG
TEST_F(WnZelTest, DirectColourAndUnknownFormatsStopTheDebugBuild)
{
    unsigned char data[64] = {};
    // The assertion writes to standard output.
    for (int format : {5, 8}) {
        EXPECT_DEATH(
            {
                dup2(2, 1);
                Renderer().CreateBitmap(4, 4, 0, data, sizeof data, nullptr, 0, zel::u8(format));
            },
            "ASSERT! \"flag != 5 && flag <= 7\" on file src/zel/WnZelDevice.cpp")
            << format;
    }
}
#else
TEST_F(WnZelTest, DirectColourAndUnknownFormatsMakeNoBitmap)
{
    unsigned char data[64] = {};
    for (int format : {5, 8, 129}) {
        EXPECT_EQ(Renderer().CreateBitmap(4, 4, 0, data, sizeof data, nullptr, 0, zel::u8(format)), nullptr) << format;
    }
}
#endif

TEST_F(WnZelTest, TextsAreQueuedWithTheMultiplyColourEvenWhenNothingIsDrawn)
{
    zel::Decoder* d = Layout(R"(
font 1 "Gothic"
edittext 2 font 1 height 300 color 80ff40c0 var score text "1250"
place 1 char 2 at 10 20
frame
)");
    const bool ended = zelApp_PlayEx(d, false, 65505);
    EXPECT_FALSE(ended);
    std::vector<textmgr::PRINT> prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, u"1250");
    EXPECT_FLOAT_EQ(prints[0].x, 10.0f);
    EXPECT_FLOAT_EQ(prints[0].y, 20.0f);
    EXPECT_FLOAT_EQ(prints[0].z, -1.01f);
    EXPECT_EQ(prints[0].align, 0);
    EXPECT_EQ(prints[0].t, 1);   // this frame only
    // The text's colour 80ff40c0 as multiply terms, each * 255 / 256.
    EXPECT_EQ(prints[0].color, 0xBF7FFE3Fu);

    // With the renderer's master switch off too, texts still go.
    pTextMgr->Clear();
    Renderer().m_renderDebugFlag = 0;
    d->SetVariable("score", zel::Variable("\xE3\x81\x82z"));   // three bytes, one unit
    zelApp_PlayEx(d, true, 65505);
    prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, u"\u3042z");
}

#if PX_DEBUG
TEST(WnZelDebugMenu, TheRendererRegistersItsDrawToggleAndTakesItBackWhenDeleted)
{
    static std::vector<std::string> calls;
    static PxBool* bound = nullptr;
    static const WnZelDebugMenu menu = {
        [](const char* path, const char* item, PxBool* flag) {
            calls.push_back(std::string("add ") + path + "/" + item);
            bound = flag;
        },
        [](const char* path, const char* item) { calls.push_back(std::string("remove ") + path + "/" + item); },
    };
    calls.clear();
    WnZel_SetDebugMenu(&menu);
    auto* r = static_cast<WnZel3DRenderer*>(GetZelCustomRenderer());
    EXPECT_EQ(bound, &r->m_renderDebugFlag);
    EXPECT_EQ(*bound, 1);
    delete r;
    WnZel_SetDebugMenu(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"add ZEL/Draw", "remove ZEL/Draw"}));
    delete GetZelCustomRenderer();   // without a menu nothing is registered
    EXPECT_EQ(calls.size(), 2u);
}
#endif
