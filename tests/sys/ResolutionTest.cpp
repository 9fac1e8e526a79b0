/*
 * Checks how a display type is chosen, from the switch bank or the command line, and how the
 * render size and the sprite space follow from it. The type, the render width and the change flag
 * are process-wide state, so the fixture resets them around each of its tests. Its helpers feed an
 * argument list to the start-up parser and compare the resulting render size. The sprite tests
 * also need the configuration manager, whose screen size decides the ratio class. Command-line
 * tests come in a debug and a release set, since options count only in debug builds.
 */
#include "ConfigMgr.h"
#include "Resolution.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include "SysExecOpt.h"

#include <string>
#include <vector>

namespace {

struct ResolutionFixture : ::testing::Test {
    void SetUp() override { ResolutionReset(); SysSetExecOptQuery(nullptr); }
    // Finishing the configuration manager matters beyond this fixture: the tests that expect -1
    // for a ratio rely on none being left initialised.
    void TearDown() override { ResolutionReset(); SysSetExecOptQuery(nullptr); ConfigMgr_Finish(); }

    // Takes the arguments by value because argv needs writable strings, which must live until the
    // parser returns. The program name goes in front, as the parser expects in argv[0].
    PxBool Parse(std::vector<std::string> args)
    {
        args.insert(args.begin(), "shooter");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        return SetInitialResolution(int(argv.size()), argv.data());
    }
    void Render(PxUint32 ew, PxUint32 eh)
    {
        PxUint32 w = 0, h = 0;
        GetRenderResolution(&w, &h);
        EXPECT_EQ(w, ew);
        EXPECT_EQ(h, eh);
    }
};

}  // namespace

TEST_F(ResolutionFixture, TableRows)
{
    struct Row { PxUint32 type; const char* name; ScreenSize s; } rows[] = {
        {0, "qvga", {320, 240, 320, 240, 640, 480}},
        {3, "vgatwin", {640, 480, 1280, 480, 1280, 480}},
        {16, "wxga2", {1280, 768, 1280, 768, 1280, 960}},
        {20, "fdp", {1360, 768, 1360, 768, 1360, 768}},
        {21, "sxga+", {1400, 1050, 1400, 1050, 1400, 1050}},
        {25, "u4xga", {4096, 3072, 4096, 3072, 4096, 3072}},
    };
    for (const Row& r : rows) {
        const ScreenSize& s = GetScreenSizeRow(r.type);
        EXPECT_STREQ(GetResolutionName(r.type), r.name);
        EXPECT_EQ(s.dispW, r.s.dispW);
        EXPECT_EQ(s.dispH, r.s.dispH);
        EXPECT_EQ(s.winW, r.s.winW);
        EXPECT_EQ(s.winH, r.s.winH);
        EXPECT_EQ(s.crtW, r.s.crtW);
        EXPECT_EQ(s.crtH, r.s.crtH);
    }
    // 26 is one past the last row, and the name lookup answers null for it.
    EXPECT_EQ(GetResolutionName(26), nullptr);
    EXPECT_EQ(GetResolutionType(), 20u);
}

// The row is the value shifted right by five, so the low bits don't matter: 0x3F is 001 11111 and
// gives row 1, type 4, while 0x9F is 100 11111 and gives row 4, type 6.
TEST_F(ResolutionFixture, SwitchBankChoosesByTopThreeBits)
{
    struct Case { PxUint8 dipsw; PxUint32 type; } cases[] = {
        {0x00, 1}, {0x3F, 4}, {0x40, 10}, {0x60, 13}, {0x9F, 6}, {0xA0, 8}, {0xC0, 17}, {0xE0, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolutionTypeFromSwitchBank(c.dipsw), c.type) << int(c.dipsw);
}

TEST_F(ResolutionFixture, SwitchBankSxgaKeepsTheInitialRenderWidth)
{
    EXPECT_FALSE(Parse({}));
    SetResolutionType(ResolutionTypeFromSwitchBank(0xC0));
    EXPECT_EQ(GetResolutionType(), 17u);
    // The starting width of 800 fits within 1280, so it stays and only the height follows the new
    // aspect: 800 x 1024 / 1280 = 640.
    Render(800, 640);
    EXPECT_TRUE(CheckScreenMode());
    // Reading the change flag clears it, so one change is reported once.
    EXPECT_FALSE(CheckScreenMode());
}

TEST_F(ResolutionFixture, SwitchBankVgaLowersTheRenderWidth)
{
    Parse({});
    SetResolutionType(ResolutionTypeFromSwitchBank(0x00));
    // 800 is wider than the 640 display, so the width drops to 640 and the height to 480.
    Render(640, 480);
}

TEST_F(ResolutionFixture, SameTypeLeavesTheChangeFlagButStillLowers)
{
    // 20 is already the type after a reset, so no change is flagged. Further down, the repeated 0
    // doesn't withdraw the flag its first call raised.
    SetResolutionType(20);
    EXPECT_FALSE(CheckScreenMode());
    SetResolutionType(0);
    SetResolutionType(0);
    EXPECT_TRUE(CheckScreenMode());
    Render(320, 240);
}

#if PX_DEBUG
TEST_F(ResolutionFixture, CommandLineNames)
{
    EXPECT_TRUE(Parse({"-qvga"}));
    EXPECT_EQ(GetResolutionType(), 0u);
    Render(320, 240);
    PxUint32 w, h;
    GetAllWinResolution(&w, &h);
    EXPECT_EQ(w, 320u);
    GetCrtResolution(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
}

TEST_F(ResolutionFixture, LaterArgumentsOverrideAndRswIsKept)
{
    EXPECT_TRUE(Parse({"-vga", "-xga", "-rsw1920"}));
    EXPECT_EQ(GetResolutionType(), 10u);
    // The last type name wins, and an explicit width may exceed the 1024 display: 1920 x 768 /
    // 1024 = 1440.
    Render(1920, 1440);
}

TEST_F(ResolutionFixture, UnknownNamesAndBadWidthsAreIgnored)
{
    // A name needs its dash and is matched by case, so none of these three selects a type.
    EXPECT_FALSE(Parse({"-nosuch", "vga", "-VGA"}));
    EXPECT_EQ(GetResolutionType(), 20u);
    EXPECT_FALSE(Parse({"-rsw", "-rsw0", "-rsw-5", "-rsw999999"}));
    Render(800, 451);  // 800 × 768 ÷ 1360
    // The result tells only whether a type name was found: it is false here although the width
    // takes effect. The height is cut down, 8192 x 768 / 1360 = 4626.07 to 4626.
    EXPECT_FALSE(Parse({"-rsw8192"}));
    Render(8192, 4626);
}

// A render width that leaves the display no row of its own is refused: the
// game's render target would be zero rows high.
TEST_F(ResolutionFixture, RenderWidthsThatLeaveNoRowAreRefused)
{
    // A refused width leaves the usual one: 640 for vga, and 800 for xgadual, where 800 x 768 /
    // 2048 = 300. Width 3 is the smallest that works for both: 3 x 768 / 2048 = 1.125 gives one
    // row and 3 x 480 / 640 = 2.25 gives two.
    const struct {
        const char* type;
        const char* width;
        PxUint32 w, h;
        const char* message;
    } cases[] = {
        {"-vga", "-rsw1", 640, 480, "-rsw: render width 1 refused (3 to 8192)"},       // 1 x 480 / 640: no row
        {"-xgadual", "-rsw2", 800, 300, "-rsw: render width 2 refused (3 to 8192)"},   // 2 x 768 / 2048 likewise
        {"-xgadual", "-rsw3", 3, 1, ""},
        {"-vga", "-rsw3", 3, 2, ""},
    };
    _pxErrorSystemInit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Each case starts afresh, or a width accepted earlier could carry over into the next.
        ResolutionReset();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Parse({c.type, c.width}));
        const std::string err = testing::internal::GetCapturedStderr();
        Render(c.w, c.h);
        if (*c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(ResolutionFixture, EffectViewerDoublesTheRenderWidth)
{
    SysSetExecOptQuery([](int option) -> PxBool { return option == 1; });
    EXPECT_TRUE(Parse({"-svga"}));
    // Twice the 800 x 600 that the type alone would give.
    Render(1600, 1200);
}
#else
TEST_F(ResolutionFixture, ReleaseIgnoresTheCommandLine)
{
    EXPECT_FALSE(Parse({"-qvga", "-rsw1920"}));
    EXPECT_EQ(GetResolutionType(), 20u);
    Render(800, 451);
}

// The effect viewer's and the capture's doubled width is a debug-only step.
TEST_F(ResolutionFixture, ReleaseKeepsTheRenderWidthUnderTheViewerOptions)
{
    SysSetExecOptQuery([](int option) -> PxBool { return option == 0 || option == 1; });
    EXPECT_FALSE(Parse({}));
    Render(800, 451);
}
#endif

TEST_F(ResolutionFixture, SpriteSizeFollowsTheRatioClass)
{
    SetResolutionType(6);
    PxUint32 w, h;
    // Without the configuration manager: the display's own size.
    EXPECT_EQ(GetSpriteResolution(&w, &h), -1);
    EXPECT_EQ(w, 800u);
    // The display type stays 6 from here on; only the manager's screen size changes, which shows
    // that the sprite space follows the manager. A repeated init replaces the earlier size.
    ConfigMgr_Init(800, 480);  // class 2: the "fdp" layout
    EXPECT_EQ(GetSpriteResolution(&w, &h), 2);
    EXPECT_EQ(w, 1360u);
    EXPECT_EQ(h, 768u);
    ConfigMgr_Init(800, 600);  // class 1: the "vga" layout
    EXPECT_EQ(GetSpriteResolution(&w, &h), 1);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
}

// Every size of the switch bank gets one of the two sprite spaces the
// layouts are made for, the one nearer its aspect: 1024 x 600 (its own
// class 3) the wide one, 1280 x 1024 (class 0) the 4:3 one.
TEST_F(ResolutionFixture, EverySwitchBankSizeTakesTheNearerSpriteSpace)
{
    // The aspects behind the two odd cases: 1024 / 600 = 1.71 is close to 1360 / 768 = 1.77 and
    // far from 1.33, while 1280 / 1024 = 1.25 is nearer to 1.33.
    struct Case { PxUint8 dipsw; PxUint32 w, h; PxSint32 ratio; PxUint32 sw, sh; } cases[] = {
        {0x00, 640, 480, 1, 640, 480},    {0x20, 800, 480, 2, 1360, 768},  {0x40, 1024, 768, 1, 640, 480},
        {0x60, 1280, 768, 2, 1360, 768},  {0x80, 800, 600, 1, 640, 480},   {0xA0, 1024, 600, 2, 1360, 768},
        {0xC0, 1280, 1024, 1, 640, 480},  {0xE0, 1360, 768, 2, 1360, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SetResolutionType(ResolutionTypeFromSwitchBank(c.dipsw));
        PxUint32 dw, dh, ww, wh;
        GetResolution(&dw, &dh);
        GetAllWinResolution(&ww, &wh);
        // These stop the test at once, since the sprite results mean nothing for a wrong display
        // size.
        ASSERT_EQ(dw, c.w);
        ASSERT_EQ(dh, c.h);
        ConfigMgr_Init(ww, wh);   // as the start-up makes it
        PxUint32 sw, sh;
        EXPECT_EQ(GetSpriteResolution(&sw, &sh), c.ratio);
        EXPECT_EQ(GetSpriteRatio(), c.ratio);
        EXPECT_EQ(sw, c.sw);
        EXPECT_EQ(sh, c.sh);
    }
    // A screen of no class goes by its aspect too: the twin 1600 x 480 wide,
    // 1280 x 1024's own class 0 and the 16:9 class 5 as the switch bank's.
    ConfigMgr_Init(1600, 480);
    EXPECT_EQ(GetSpriteRatio(), 2);
    ConfigMgr_Init(1920, 1080);
    EXPECT_EQ(GetSpriteRatio(), 2);
    ConfigMgr_Init(1400, 1050);
    EXPECT_EQ(GetSpriteRatio(), 1);
}

TEST(ConfigMgrRatio, ScreenRatioClasses)
{
    // Near aspects can still be separate classes: 1360 x 768 is 1.771 and 1280 x 720 is 1.778. A
    // zero height gets -1, as does an aspect that fits no class.
    struct Case { PxUint32 w, h; PxSint32 cls; } cases[] = {
        {1280, 1024, 0}, {640, 480, 1}, {800, 600, 1}, {1024, 768, 1}, {800, 480, 2}, {1280, 768, 2},
        {1024, 600, 3}, {1360, 768, 4}, {1280, 720, 5}, {1920, 1080, 5}, {1600, 480, -1}, {100, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ConfigMgr_ClassifyScreenRatio(c.w, c.h), c.cls) << c.w << "x" << c.h;
    EXPECT_EQ(ConfigMgr_GetScreenRatio(), -1);
    ConfigMgr_Init(1024, 600);
    PxUint32 w, h;
    ConfigMgr_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(ConfigMgr_GetScreenRatio(), 3);
    // This test has no fixture to clean up after it, so it finishes the manager itself.
    ConfigMgr_Finish();
}
