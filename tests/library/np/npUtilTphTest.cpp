// The descriptor reader: keys anywhere in a line, the rate table, texture
// lines in order, and the failures.
#include "NotAFile.h"
#include "npParticle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct TphFile {
    explicit TphFile(const std::string& text)
    {
        path = (std::filesystem::temp_directory_path() / ("np_tph_" + std::to_string(::getpid()) + ".tph")).string();
        std::ofstream(path) << text;
    }
    ~TphFile() { std::remove(path.c_str()); }
    std::string path;
};

std::unique_ptr<TPH_CONTENTS> Fresh()
{
    auto c = std::make_unique<TPH_CONTENTS>();
    memset(c.get(), 0, sizeof(*c));
    return c;
}

}  // namespace

struct TphCase {
    const char* text;
    unsigned    result;
    npU32       fps;
    npS32       texCount;
    const char* tpc;
};

void PrintTo(const TphCase& c, std::ostream* os) { *os << c.text; }

class npUtilTph : public ::testing::TestWithParam<TphCase> {};

TEST_P(npUtilTph, ReadsTheKeys)
{
    const TphCase& c = GetParam();
    TphFile file(c.text);
    auto got = Fresh();
    EXPECT_EQ(npUtilParticleLoadTph(file.path.c_str(), got.get()), c.result);
    EXPECT_EQ(got->fps, c.fps);
    EXPECT_EQ(got->texCount, c.texCount);
    EXPECT_STREQ(got->asTpcName, c.tpc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, npUtilTph,
    ::testing::Values(TphCase{"tph [Ver. 1.0.0]\nTPC = a.tpc\n", 1, 100, 0, "a.tpc"},
                      TphCase{"FPS = 30\nTPC = b.tpc\n", 1, 200, 0, "b.tpc"},
                      TphCase{"FPS = 25\n", 1, 240, 0, ""}, TphCase{"FPS = 50\n", 1, 120, 0, ""},
                      TphCase{"FPS = 24\n", 1, 100, 0, ""},
                      TphCase{"tph [Ver. 1.0.0] FPS = 60\nFPS = 30\nFPS = 24\n", 1, 200, 0, ""},
                      TphCase{"TEX = x.dds\n; comment\n\nXTEX = y.dds\nTPC = one.tpc\nTPC = two.tpc\n", 1, 100, 2,
                              "two.tpc"},
                      // A key with no name after it is skipped.
                      TphCase{"TPC = a.tpc\nTPC = \nTEX = \n", 1, 100, 0, "a.tpc"},
                      // A rate past the int range is no rate of the table (not its low 32 bits, 30).
                      TphCase{"FPS = 4294967326\n", 1, 100, 0, ""},
                      TphCase{"FPS = -4294967266\n", 1, 100, 0, ""}));

TEST(npUtilTphFile, TexturesInOrderDepthAndAVersionLineWithAKey)
{
    TphFile file("tph [Ver. 2.1.3]\nTEX = first.dds\nTEX = dir\\second.dds\nPUSH_Z_BUFF = 3\n"
                 "Ver. FPS = 30\nPUSH_Z_BUFF = \n");
    auto got = Fresh();
    ASSERT_EQ(npUtilParticleLoadTph(file.path.c_str(), got.get()), 1u);
    ASSERT_EQ(got->texCount, 2);
    EXPECT_STREQ(got->asTexName[0], "first.dds");
    EXPECT_STREQ(got->asTexName[1], "dir\\second.dds");
    EXPECT_EQ(got->zBuff, 0);   // the last line has no number
    EXPECT_EQ(got->fps, 100u);  // the version test comes first
}

// A depth switch past the int range stops at its end instead of wrapping round.
TEST(npUtilTphFile, ADepthSwitchPastTheIntRangeSaturates)
{
    struct Row {
        const char* text;
        npS32       zBuff;
    };
    for (const Row& r : {Row{"PUSH_Z_BUFF = 4294967297\n", INT32_MAX}, Row{"PUSH_Z_BUFF = -4294967297\n", INT32_MIN},
                         Row{"PUSH_Z_BUFF = 99999999999999999999999\n", INT32_MAX}, Row{"PUSH_Z_BUFF = 7\n", 7}}) {
        TphFile file(r.text);
        auto got = Fresh();
        ASSERT_EQ(npUtilParticleLoadTph(file.path.c_str(), got.get()), 1u) << r.text;
        EXPECT_EQ(got->zBuff, r.zBuff) << r.text;
    }
}

TEST(npUtilTphFile, MoreThanSixtyFourTexturesStayInTheTable)
{
    std::string text;
    for (int i = 0; i < 70; ++i) text += "TEX = t" + std::to_string(i) + ".dds\n";
    TphFile file(text);
    auto got = Fresh();
    ASSERT_EQ(npUtilParticleLoadTph(file.path.c_str(), got.get()), 1u);
    EXPECT_EQ(got->texCount, 64);
    EXPECT_STREQ(got->asTexName[63], "t63.dds");
}

TEST(npUtilTphFile, AMissingFilePrintsAndLeavesTheRest)
{
    auto got = Fresh();
    got->fps = 7;
    got->texCount = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(npUtilParticleLoadTph("/nonexistent/np.tph", got.get()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not read /nonexistent/np.tph\n");
    EXPECT_EQ(got->texCount, 0);
    EXPECT_EQ(got->fps, 7u);
}

// A directory or a named pipe in place of the descriptor is a file that
// cannot be read: refused at once, as a missing one.
TEST(npUtilTphFile, ADirectoryOrAPipeInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    const NotAFile notAFile("np.tph");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        auto got = Fresh();
        got->fps = 7;
        unsigned result = 1;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(notAFile.Waits([&] { result = npUtilParticleLoadTph(path.c_str(), got.get()); })) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not read " + path + "\n");
        EXPECT_EQ(result, 0u) << path;
        EXPECT_EQ(got->fps, 7u) << path;
    }
}
