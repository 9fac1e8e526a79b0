/*
 * Checks the text format of chunks, a bracketed header with name, version and count followed by
 * separated values, from both sides. FileImp is a forward-only reader: a header call comes first,
 * then one Get per value, and a result of 1 instead of 0 means that the text has ended. FileExp
 * appends to a growing buffer, which the tests read directly, feed back to FileImp or write out
 * with Export. The failure cases cover missing directories, paths that are no regular files, and
 * null text.
 */
#include "FileImpExp.h"
#include "NotAFile.h"
#include "Prim/qnPrint.h"
#include "ZtPrint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

TEST(FileImp, SingleChunk)
{
    FileImp in("[Lerp,0,1]\n1,\n");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver = -1, num = -1, v = 0;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_STREQ(name, "Lerp");
    EXPECT_EQ(ver, 0);
    EXPECT_EQ(num, 1);
    ASSERT_EQ(in.Get(&v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(in.GetChankHeader(name, &ver, &num), 1);
}

TEST(FileImp, NamesKeepBlanksAndTabsBecomeBlanks)
{
    // Inside the header a tab becomes part of the name as a blank, but between values it
    // separates. The run of blanks and newlines after 2.5 counts as one separator, so three reads
    // reach 3.5 and the fourth reports the end.
    FileImp in("// date:2026 12/16\n// time:10:00:00\n[Chara Light\tParam,2,3]\n1.5\t2.5  \n\n\n3.5,\n");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver = 0, num = 0;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_STREQ(name, "Chara Light Param");
    EXPECT_EQ(ver, 2);
    EXPECT_EQ(num, 3);
    PxFloat32 f[3] = {};
    for (PxFloat32& x : f) ASSERT_EQ(in.Get(&x), 0);
    EXPECT_FLOAT_EQ(f[0], 1.5f);
    EXPECT_FLOAT_EQ(f[1], 2.5f);
    EXPECT_FLOAT_EQ(f[2], 3.5f);
    PxFloat32 past = 0;
    EXPECT_EQ(in.Get(&past), 1);
}

TEST(FileImp, LineCommentBetweenValuesGivesAnEmptyValue)
{
    // The header announces two values, yet three reads are needed: the comment line yields a token
    // of its own, read as 0. A loop that trusts the count would stop before the 2.
    FileImp in("[A,0,2]\n1,\n// note\n2,\n");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver, num, a = -1, b = -1, c = -1;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    in.Get(&a);
    in.Get(&b);
    in.Get(&c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);   // the empty token after the comment
    EXPECT_EQ(c, 2);
}

TEST(FileImp, BlockCommentsAndNextChunk)
{
    FileImp in("/* head\n comment */[X,1,1]\n7 /* mid */,[Y,0,0]\n");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver, num, v;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_STREQ(name, "X");
    ASSERT_EQ(in.Get(&v), 0);
    EXPECT_EQ(v, 7);
    // A header followed by nothing but separators is the end of the text.
    EXPECT_EQ(in.GetChankHeader(name, &ver, &num), 1);
    // The name is filled in even though the call reports the end, so a caller must go by the
    // result and not by the name.
    EXPECT_STREQ(name, "Y");
}

TEST(FileImp, HeaderCutShortAndLongTokens)
{
    FileImp cut("[Name,1");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver, num;
    EXPECT_EQ(cut.GetChankHeader(name, &ver, &num), 1);
    // Only 255 characters of the name are kept. The other 145 are consumed rather than left for
    // the next token, so the 5 is still read in its place.
    const std::string longName(400, 'n');
    const std::string text = "[" + longName + ",1,1]\n5,";
    FileImp in(text.c_str());
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_EQ(std::string(name), std::string(255, 'n'));
    PxSint32 v = 0;
    ASSERT_EQ(in.Get(&v), 0);
    EXPECT_EQ(v, 5);
}

// Integers are read as atoi reads them, but one past the int range stops at
// its end instead of wrapping round to a small number (a count of 1 from
// 4294967297).
TEST(FileImp, IntegersPastTheIntRangeStopAtItsEnds)
{
    FileImp in("[A,-4294967297,4294967297]\n99999999999,-99999999999,2147483647,-2147483648,12abc,");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver = 0, num = 0;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_EQ(ver, INT32_MIN);
    EXPECT_EQ(num, INT32_MAX);
    // The third and fourth values are the exact limits and must pass unchanged. The last shows
    // that reading stops at the first character that is no digit.
    for (const PxSint32 want : {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 12}) {
        PxSint32 v = 0;
        ASSERT_EQ(in.Get(&v), 0);
        EXPECT_EQ(v, want);
    }
}

TEST(FileImp, NextLineSkipsToTheNextNonEmptyLine)
{
    // After the 1 is read, NextLine drops the rest of that line, the 2, and the empty lines, so
    // the next value is 3. The second call finds no further line and returns 1.
    FileImp in("[A,0,4]\n1,2,\n\n\n3,4,\n");
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver, num, v;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    in.Get(&v);
    EXPECT_EQ(in.NextLine(), 0);
    in.Get(&v);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(in.NextLine(), 1);
}

TEST(FileExp, WritesTheFramingAndRoundTrips)
{
    FileExp out;
    out.SetTag("Fog", 0, 4);
    EXPECT_EQ(std::string(out.GetBuf(), out.GetBufSize()), "[Fog,0,4]\n");
    // These values are exact in the six decimals written, so they survive the round trip. SetFloat
    // puts commas only between them; the one after 100.000000 comes from SetComma.
    const PxFloat32 values[4] = {1.5f, -2.0f, 0.25f, 100.0f};
    EXPECT_EQ(out.SetFloat(values, 4), 4);
    out.SetComma();
    out.SetReturn();
    const PxSint32 ints[2] = {7, -3};
    out.SetTag("Ints", 1, 2);
    out.SetSint(ints, 2);
    out.SetReturn();
    EXPECT_NE(std::string(out.GetBuf()).find("1.500000,-2.000000,0.250000,100.000000,\n"), std::string::npos);
    FileImp in(out.GetBuf());
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver, num;
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    for (PxFloat32 expected : values) {
        PxFloat32 f = 0;
        ASSERT_EQ(in.Get(&f), 0);
        EXPECT_FLOAT_EQ(f, expected);
    }
    ASSERT_EQ(in.GetChankHeader(name, &ver, &num), 0);
    EXPECT_STREQ(name, "Ints");
    PxSint32 a, b;
    in.Get(&a);
    in.Get(&b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -3);
}

TEST(FileExp, GrowsPastTheFirstBufferAndCountsNullOnlyWhenAsked)
{
    FileExp out;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        out.SetStr("abcd");
        expected += "abcd";
    }
    EXPECT_EQ(out.GetBufSize(), 1200u);
    EXPECT_EQ(std::string(out.GetBuf()), expected);
    // The text is readable as a C string before this call, while its size of 1200 leaves the
    // terminator out. SetNull makes the terminator part of the size.
    out.SetNull();
    EXPECT_EQ(out.GetBufSize(), 1201u);
}

TEST(FileExp, ExportWritesTheBytesAndReportsFailure)
{
    char path[] = "/tmp/fileexp-test-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    FileExp out;
    out.SetTag("A", 0, 1);
    out.SetSint(3);
    EXPECT_TRUE(out.Export(path));
    FILE* f = std::fopen(path, "rb");
    char buf[64] = {};
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "[A,0,1]\n3");
    std::remove(path);
    EXPECT_FALSE(out.Export("/nonexistent-dir/x.lit"));
}

// A file that cannot be opened is told on the debug text screen, at pixel
// (200, 200): cell (16, 16) of the 12-pixel cells.
TEST(FileExp, AFailedExportPrintsItsMessageOnTheDebugScreen)
{
    const std::string message = "couldn't open lighting file!!";
    std::vector<QNS_PRINT_BUF> vtx(64);
    char line[256];
    ZtSetPrintSize(12);
    _ZtPrintSetBuffer(vtx.data(), line, PxSint32(vtx.size() * sizeof(QNS_PRINT_BUF)), sizeof line, 64);
    FileExp out;
    out.SetTag("A", 0, 1);
    EXPECT_FALSE(out.Export("/nonexistent-dir/x.lit"));
    ASSERT_EQ(qnGetPrintCount(), PxSint32(message.size()));
    std::string queued;
    for (size_t i = 0; i < message.size(); ++i) {
        const QNS_PRINT_VERTEX& v = vtx[i].vtx[0];
        // The glyphs form a grid of 16 by 16, so the texture coordinates give the character code.
        // For 'c', 99, they are 3/16 and 6/16, which give 3 + 16 * 6. Adding 0.5 rounds to the
        // nearest cell.
        queued += char(int(v.t[0] * 16.0f + 0.5f) + 16 * int(v.t[1] * 16.0f + 0.5f));
    }
    EXPECT_EQ(queued, message);
    // The printer starts with 16-pixel cells.
    EXPECT_EQ(vtx[0].vtx[0].v[0], 16.0f * 16.0f);
    EXPECT_EQ(vtx[0].vtx[0].v[1], 16.0f * 16.0f);
    // The printer holds the addresses of vtx and line, so printing is ended before they go out of
    // scope.
    ZtFinishPrint();
}

// A lighting file written over a directory or a named pipe: refused at once,
// never waiting for a reader of the pipe.
TEST(FileExp, ExportOverADirectoryOrAPipeFailsWithoutWaiting)
{
    const NotAFile notAFile("x.lit");
    ASSERT_TRUE(notAFile.Ok());
    FileExp out;
    out.SetTag("A", 0, 1);
    out.SetSint(3);
    for (const std::string& path : notAFile.Paths()) {
        // Starts as true, so the false expected below can only come from Export itself.
        PxBool exported = PX_TRUE;
        std::string written;
        EXPECT_FALSE(notAFile.WriterWaits([&] { exported = out.Export(path.c_str()); }, &written)) << path;
        EXPECT_FALSE(exported) << path;
        EXPECT_TRUE(written.empty()) << path;
    }
}

#if PX_DEBUG
// The assertions print on standard output.
TEST(FileImpDeathTest, ANullTextStopsTheDebugConfiguration)
{
    // EXPECT_DEATH matches against standard error, so the child process first sends its standard
    // output there; the comma operator ensures that this happens before the constructor runs.
    EXPECT_DEATH((dup2(2, 1), FileImp(nullptr)), "ASSERT! \"buf != nullptr\"");
}
#else
// Without the assertion a null text reads as one that has ended.
TEST(FileImp, ANullTextReadsAsTheEnd)
{
    FileImp in(nullptr);
    char name[FILEIMP_TOKEN_MAX];
    PxSint32 ver = 0, num = 0, v = 0;
    PxFloat32 f = 0;
    EXPECT_EQ(in.GetChankHeader(name, &ver, &num), 1);
    EXPECT_EQ(in.Get(&v), 1);
    EXPECT_EQ(in.Get(&f), 1);
    EXPECT_EQ(in.NextLine(), 1);
}
#endif
