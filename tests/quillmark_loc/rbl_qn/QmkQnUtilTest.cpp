// The library's platform utilities: directory prefixes, the shader build's
// missing-file message, memory and timer arithmetic.
#include "NotAFile.h"
#include "QmkQnTexture.h"
#include "QmkQnUtil.h"

#include <gtest/gtest.h>

#include <string>

TEST(QmkQnUtil, TimerDifferenceWrapsInUnsigned32Bits)
{
    // The subtraction is modulo 2^32: 5 - 999990 is -999985, which is 4294967296 - 999985 =
    // 4293967311. It is not taken modulo the 1000000 that bounds a timer reading.
    EXPECT_EQ(qnuTmrDiff(5, 999990), 4293967311u);
    EXPECT_EQ(qnuTmrDiff(20, 5), 15u);
    EXPECT_LT(qnuTmrGet(), 1000000u);
}

TEST(QmkQnUtil, MemSetWritesExactlyItsBytes)
{
    unsigned char b[5] = {1, 1, 1, 1, 1};
    // Fills b[1] to b[3]; the bytes on either side keep their 1 and would show a write that starts
    // early or runs on.
    qnuMemSet(b + 1, 0xAB, 3);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0xAB);
    EXPECT_EQ(b[3], 0xAB);
    EXPECT_EQ(b[4], 1);
}

TEST(QmkQnUtil, PrefixesOf260CharactersOrMoreAreRefused)
{
    ASSERT_EQ(qnuCustomShaderSetFilePath("../fs/shader/"), 1);
    // A refused prefix leaves the earlier one in force. The limit counts the terminator: 259
    // characters and the zero make 260.
    EXPECT_EQ(qnuCustomShaderSetFilePath(std::string(260, 'a').c_str()), 0);
    EXPECT_STREQ(qnuCustomShaderGetFilePath(), "../fs/shader/");
    EXPECT_EQ(qnuCustomShaderSetFilePath(std::string(259, 'a').c_str()), 1);
    EXPECT_EQ(std::string(qnuCustomShaderGetFilePath()).size(), 259u);
    EXPECT_EQ(qnuTexSetFilePath(std::string(300, 'b').c_str()), 0);
    // The prefix outlives the test, so it is replaced here for the tests that follow.
    qnuCustomShaderSetFilePath("");
}

TEST(QmkQnUtil, AMissingSourceIsNamedAndTheBuildFails)
{
    ASSERT_EQ(qnuCustomShaderSetFilePath("/nonexistent-dir/"), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qnuBuildShader(), -1);
    // The message carries the bare file name, without the folder that was set.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File open error : qnstdshader.vert\n");
    qnuCustomShaderSetFilePath("");
}

// A directory or a named pipe in place of a shader source or a texture is a
// file that cannot be opened: refused at once, as a missing one.
TEST(QmkQnUtil, ADirectoryOrAPipeInPlaceOfASourceOrATextureIsRefusedWithoutWaiting)
{
    const NotAFile source("qnstdshader.vert");
    ASSERT_TRUE(source.Ok());
    for (const std::string& folder : source.Folders()) {
        ASSERT_EQ(qnuCustomShaderSetFilePath(folder.c_str()), 1);
        // Starts at 1, so the -1 checked below must come from the call.
        Sint32 built = 1;
        testing::internal::CaptureStdout();
        // The build runs inside Waits, which tells whether it blocked: opening a pipe that has no
        // writer could otherwise hang the whole test program.
        EXPECT_FALSE(source.Waits([&] { built = qnuBuildShader(); })) << folder;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "File open error : qnstdshader.vert\n");
        EXPECT_EQ(built, -1) << folder;
    }
    qnuCustomShaderSetFilePath("");

    const NotAFile texture("a.dds");
    ASSERT_TRUE(texture.Ok());
    char name[] = "a.dds";
    for (const std::string& folder : texture.Folders()) {
        ASSERT_EQ(qnuTexSetFilePath(folder.c_str()), 1);
        QNS_TEXFILE file{};
        file.Filename = name;
        QNS_TEXINFO info{};
        Sint32 loaded = 1;
        EXPECT_FALSE(texture.Waits([&] { loaded = qnuTexLoadFileOne(&info, &file); })) << folder;
        EXPECT_EQ(loaded, -1) << folder;
        // A failed load must leave no texture name behind in the zeroed record.
        EXPECT_EQ(info.TexName, 0u) << folder;
    }
    qnuTexSetFilePath("");
}
