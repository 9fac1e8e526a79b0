// Surround particle parameter files: the writer's 41 lines, the reader's
// defaults for missing keys, its comment and section rules, refused counts,
// and the tools' writer giving the same text as the game's.
#include <gtest/gtest.h>

#include "NotAFile.h"
#include "SprWriter.h"
#include "surround/surroundParticlesRender.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& t)
{
    std::vector<std::string> out;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(SprParam, EditorRecordWritesFortyOneLines)
{
    SPR_SERIALIZED_DATA p;
    SprEditorDefaults(p, "a.dds");
    const std::vector<std::string> l = Lines(SprWriteText(p));
    ASSERT_EQ(l.size(), 41u);
    EXPECT_EQ(l[0], "[All]");
    EXPECT_EQ(l[1], "p.offset.x = 0");
    EXPECT_EQ(l[10], "p.blendsrc = 0");
    EXPECT_EQ(l[13], "p.numInstance = 1000");
    EXPECT_EQ(l[14], "p.boxSize.x = 50");
    EXPECT_EQ(l[20], "p.velMin.x = -1");
    EXPECT_EQ(l[38], "p.scrDiv = 1");
    EXPECT_EQ(l[39], "p.texture = a.dds");
    EXPECT_EQ(l[40], "p.alphaThreshold = 0");
}

TEST(SprParam, NumbersKeepSixDigits)
{
    SPR_SERIALIZED_DATA p{};
    p.offset = PxVector(0.1f, 150, -3, 1);
    p.scale = PxVector(1e-5f, 1.5e6f, 0.123456789f, 1);
    p.blendop = 32774;
    const std::vector<std::string> l = Lines(SprWriteText(p));
    EXPECT_EQ(l[1], "p.offset.x = 0.1");
    EXPECT_EQ(l[2], "p.offset.y = 150");
    EXPECT_EQ(l[3], "p.offset.z = -3");
    EXPECT_EQ(l[4], "p.scale.x = 1e-05");
    EXPECT_EQ(l[5], "p.scale.y = 1.5e+06");
    EXPECT_EQ(l[6], "p.scale.z = 0.123457");
    EXPECT_EQ(l[12], "p.blendop = 32774");
}

TEST(SprParam, MissingKeysTakeTheirDefaults)
{
    SPR_SERIALIZED_DATA p;
    ASSERT_TRUE(SprReadText("[All]\np.numInstance = 10\n", p));
    EXPECT_EQ(p.numInstance, 10);
    EXPECT_EQ(p.boxSize.x, 0.0f);
    EXPECT_EQ(p.velMax.y, 0.0f);
    EXPECT_EQ(p.sclInitMin.z, 0.0f);
    EXPECT_EQ(p.boxSize.w, 1.0f);
    EXPECT_STREQ(p.texture, "");
    EXPECT_EQ(p.timeScale, 0.0f);
    EXPECT_EQ(p.blendsrc, 1u);
    EXPECT_EQ(p.blenddest, 1u);
    EXPECT_EQ(p.blendop, 1u);
    EXPECT_EQ(p.scrBlend, 3u);
    EXPECT_EQ(p.scrDiv, 1);
}

TEST(SprParam, CommentsSectionsAndRefusals)
{
    SPR_SERIALIZED_DATA p;
    ASSERT_TRUE(SprReadText("p.numInstance = 7\n[All]\np . nearClip = 0.25 ; near\np.texture = a.dds ; kept\n"
                            "[More]\np.scrDiv = 4\n",
                            p));
    EXPECT_EQ(p.numInstance, 0);   // before the first section
    EXPECT_EQ(p.nearClip, 0.25f);
    EXPECT_STREQ(p.texture, "a.dds ; kept");
    EXPECT_EQ(p.scrDiv, 1);        // a later section
    // An empty value fails the whole file and leaves the record as it was.
    p.numInstance = 99;
    EXPECT_FALSE(SprReadText("[All]\np.numInstance = 3\np.texture = \n", p));
    EXPECT_EQ(p.numInstance, 99);
    // A count no field can hold is refused.
    EXPECT_FALSE(SprReadText("[All]\np.numInstance = 2000000000\n", p));
    EXPECT_EQ(p.numInstance, 99);
    // A texture name of 128 characters or more is cut to 127.
    ASSERT_TRUE(SprReadText("[All]\np.texture = " + std::string(200, 'x') + "\n", p));
    EXPECT_EQ(std::string(p.texture).size(), 127u);
}

TEST(SprParam, FilesRoundTripAndAMissingFileChangesNothing)
{
    SPR_SERIALIZED_DATA p;
    SprEditorDefaults(p, "b.dds");
    p.numInstance = 321;
    p.nearClip = 0.5f;
    const std::string path = ::testing::TempDir() + "spr_round.spd";
    surroundParticlesRender::SaveParamToFile(path.c_str(), p);
    SPR_SERIALIZED_DATA q{};
    ASSERT_TRUE(surroundParticlesRender::LoadParamFromFile(path.c_str(), q));
    EXPECT_EQ(q.numInstance, 321);
    EXPECT_EQ(q.nearClip, 0.5f);
    EXPECT_STREQ(q.texture, "b.dds");
    EXPECT_EQ(SprWriteText(q), SprWriteText(p));
    std::remove(path.c_str());
    q.numInstance = 5;
    EXPECT_FALSE(surroundParticlesRender::LoadParamFromFile(path.c_str(), q));
    EXPECT_EQ(q.numInstance, 5);
    EXPECT_EQ(surroundParticlesRender::GetEditFileName(7), "../fs/effect/particle/7.spd");
}

// A file past the reader's limit is refused whole, not read as far as the
// limit: the keys behind it would be lost or cut.
TEST(SprParam, AFilePastTheLimitIsRefusedAndChangesNothing)
{
    const std::string path = ::testing::TempDir() + "spr_long.spd";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = "[All]\n;" + std::string(70000, 'x') + "\np.numInstance = 10\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    SPR_SERIALIZED_DATA q{};
    q.numInstance = 5;
    EXPECT_FALSE(surroundParticlesRender::LoadParamFromFile(path.c_str(), q));
    EXPECT_EQ(q.numInstance, 5);
    // The same text is a good record: only its length is refused.
    ASSERT_TRUE(SprReadText(text, q));
    EXPECT_EQ(q.numInstance, 10);
    std::remove(path.c_str());
}

// A directory or a named pipe in place of a parameter file is no file: the
// load fails at once and changes nothing.
TEST(SprParam, ADirectoryOrAPipeInPlaceOfTheFileChangesNothingWithoutWaiting)
{
    const NotAFile notAFile("7.spd");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        SPR_SERIALIZED_DATA q{};
        q.numInstance = 5;
        bool loaded = true;
        EXPECT_FALSE(notAFile.Waits([&] { loaded = surroundParticlesRender::LoadParamFromFile(path.c_str(), q); }))
            << path;
        EXPECT_FALSE(loaded) << path;
        EXPECT_EQ(q.numInstance, 5) << path;
    }
}

// Saving into a directory or a named pipe writes nothing and never waits for
// a reader of the pipe.
TEST(SprParam, SavingOverADirectoryOrAPipeWritesNothingWithoutWaiting)
{
    const NotAFile notAFile("8.spd");
    ASSERT_TRUE(notAFile.Ok());
    SPR_SERIALIZED_DATA p{};
    SprEditorDefaults(p, "a.dds");
    for (const std::string& path : notAFile.Paths()) {
        std::string written;
        EXPECT_FALSE(notAFile.WriterWaits([&] { surroundParticlesRender::SaveParamToFile(path.c_str(), p); }, &written))
            << path;
        EXPECT_TRUE(written.empty()) << path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(notAFile.Directory()));
}

TEST(SprParam, ToolsWriterMatchesTheGamesWriter)
{
    spr::Record r;
    r.numInstance = 3000;
    r.boxSize = {120, 80, 120};
    r.texture = "02_spark.dds";
    r.nearClip = 0.1f;
    SPR_SERIALIZED_DATA p;
    ASSERT_TRUE(SprReadText(spr::Write(r), p));
    EXPECT_EQ(p.numInstance, 3000);
    EXPECT_EQ(p.boxSize.y, 80.0f);
    EXPECT_EQ(SprWriteText(p), spr::Write(r));
}

}  // namespace
