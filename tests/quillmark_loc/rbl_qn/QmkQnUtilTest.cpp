// The library's platform utilities: directory prefixes, the shader build's
// missing-file message, memory and timer arithmetic.
#include "QmkQnTexture.h"
#include "QmkQnUtil.h"

#include <gtest/gtest.h>

#include <string>

TEST(QmkQnUtil, TimerDifferenceWrapsInUnsigned32Bits)
{
    EXPECT_EQ(qnuTmrDiff(5, 999990), 4293967311u);
    EXPECT_EQ(qnuTmrDiff(20, 5), 15u);
    EXPECT_LT(qnuTmrGet(), 1000000u);
}

TEST(QmkQnUtil, MemSetWritesExactlyItsBytes)
{
    unsigned char b[5] = {1, 1, 1, 1, 1};
    qnuMemSet(b + 1, 0xAB, 3);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0xAB);
    EXPECT_EQ(b[3], 0xAB);
    EXPECT_EQ(b[4], 1);
}

TEST(QmkQnUtil, PrefixesOf260CharactersOrMoreAreRefused)
{
    ASSERT_EQ(qnuCustomShaderSetFilePath("../fs/shader/"), 1);
    EXPECT_EQ(qnuCustomShaderSetFilePath(std::string(260, 'a').c_str()), 0);
    EXPECT_STREQ(qnuCustomShaderGetFilePath(), "../fs/shader/");
    EXPECT_EQ(qnuCustomShaderSetFilePath(std::string(259, 'a').c_str()), 1);
    EXPECT_EQ(std::string(qnuCustomShaderGetFilePath()).size(), 259u);
    EXPECT_EQ(qnuTexSetFilePath(std::string(300, 'b').c_str()), 0);
    qnuCustomShaderSetFilePath("");
}

TEST(QmkQnUtil, AMissingSourceIsNamedAndTheBuildFails)
{
    ASSERT_EQ(qnuCustomShaderSetFilePath("/nonexistent-dir/"), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qnuBuildShader(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File open error : qnstdshader.vert\n");
    qnuCustomShaderSetFilePath("");
}
