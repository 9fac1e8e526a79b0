// The ".ccd" text: what the parser accepts and refuses, what the writer
// writes, the round trip through a file and through the binary chunk form.
#include "CcdTextWriter.h"
#include "NotAFile.h"
#include "CharacterCollisionData.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

// Checks the collision text in both directions: text is parsed into global lists, the lists are
// copied into a set, and the set is written back as text, as a binary chunk or as a file. The
// parser leaves its results in cur_nodename, cur_shapename and cur_collision, so a test must read
// or copy them before its next parse. The parser and writer tests work on strings in memory. The
// file tests build a temporary tree, assign it to the file server as "fsys+", and load and save
// sets by name below its ccd directory. Errors are checked by status, by captured output, or by a
// death test where the code stops the program.
constexpr const char kHeader[] = "Character Collision Data 1.0\n";

// Puts the three arguments unchanged between the braces, so a case can also place stray characters
// or broken entries inside a block.
std::string Text(const std::string& nodes, const std::string& shapes, const std::string& data)
{
    return std::string(kHeader) + "NODE {" + nodes + "}\nSHAPE {" + shapes + "}\nDATA {" + data + "}\n";
}

// The result lists are global, so they are cleared first to keep entries of an earlier case out of
// this one. The size is passed on, and the status comes back even for bad text, where CCD_Parse
// would stop on a syntax error.
CCDParseStatus Parse(const std::string& text)
{
    CCD_ClearParser();
    return CCD_ParseText(text.data(), text.size());
}

// The ids 3 and 7 differ from the positions 0 and 1, so a resolved 7 for "head" shows that the id
// is stored and not the index.
const std::string kNodes = " NODE_NAME(3 body) NODE_NAME(7 head) ";
const std::string kShapes = " SHAPE_NAME(0 sphere) SHAPE_NAME(1 capsule) ";
const std::string kEightLines =
    "  COLLI_DEF(\n    head\n    capsule\n    PxVector(0.500000f -1.250000f 2.000000f 1.000000f)\n"
    "    PxQuaternion(0.000000f 0.000000f 0.707107f 0.707107f)\n    0.250000f\n    1.500000f\n    0.000000f\n  )\n";

// Takes the buffer by its size. The comparisons with plain strings therefore also require that the
// writer adds no terminating zero.
std::string Str(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

TEST(CcdParser, EmptyBlocksGiveAnEmptySetAndTheWriterItsSkeleton)
{
    // No space stands between the blocks here: the braces alone separate the words.
    ASSERT_EQ(Parse("Character Collision Data 1.0 NODE{}SHAPE{}DATA{}"), CCD_PARSE_OK);
    CCharacterCollisionData set;
    set.AddNodeSymbol(cur_nodename);
    set.AddShapeSymbol(cur_shapename);
    set.AddCollision(cur_collision);
    EXPECT_EQ(set.GetNodeNameCnt() + set.GetShapeNameCnt() + set.GetCollisionCnt(), 0u);
    // With no entries there is no current one, which the index reports as -1; a loaded set that
    // has entries starts at 0.
    EXPECT_EQ(set.GetCurrentCollisionIdx(), -1);
    EXPECT_EQ(Str(CCD_MakeText(&set)),
              "Character Collision Data 1.0\n\nNODE {\n}\n\nSHAPE {\n}\n\nDATA {\n}\n");
}

TEST(CcdParser, EntryFieldsAndResolvedNumbers)
{
    ASSERT_EQ(Parse(Text(kNodes, kShapes, kEightLines)), CCD_PARSE_OK);
    ASSERT_EQ(cur_collision.size(), 1u);
    const SCCDCollision& c = cur_collision[0];
    EXPECT_STREQ(c.nodename, "head");
    EXPECT_STREQ(c.shapename, "capsule");
    // The entry names its node and shape in text; the parser looks both up in the blocks before it
    // and fills in their ids, here 7 for "head" and 1 for "capsule".
    EXPECT_EQ(c.collision.node, 7u);
    EXPECT_EQ(c.collision.shape, 1u);
    EXPECT_FLOAT_EQ(c.collision.offset.x, 0.5f);
    EXPECT_FLOAT_EQ(c.collision.offset.y, -1.25f);
    EXPECT_FLOAT_EQ(c.collision.offset.w, 1.0f);
    EXPECT_FLOAT_EQ(c.collision.rotation.z, 0.707107f);
    EXPECT_FLOAT_EQ(c.collision.length1, 0.25f);
    EXPECT_FLOAT_EQ(c.collision.length2, 1.5f);
    EXPECT_FLOAT_EQ(c.collision.length3, 0.0f);
}

TEST(CcdParser, OneLineFormWithOrWithoutTheSuffixParsesAsTheWritersForm)
{
    ASSERT_EQ(Parse(Text(kNodes, kShapes, kEightLines)), CCD_PARSE_OK);
    // A copy, not a reference, because each parse in the loop below replaces the contents of
    // cur_collision.
    const SCCDCollision expect = cur_collision[0];
    for (const char* line : {
             "COLLI_DEF( head capsule PxVector( 0.5 -1.25 2.0 1.0 ) PxQuaternion( 0.0 0.0 0.707107 0.707107 ) 0.25 "
             "1.5 0.0 )",
             "COLLI_DEF(head capsule PxVector(0.5f -1.25f 2.0f 1.0f) PxQuaternion(0.0f 0.0f 0.707107f 0.707107f) "
             "0.25f 1.5f 0.0f)",
         }) {
        ASSERT_EQ(Parse(Text(kNodes, kShapes, line)), CCD_PARSE_OK) << line;
        ASSERT_EQ(cur_collision.size(), 1u);
        // Compares the whole record, including the bytes after the end of each name, so the parser
        // must leave the same bytes there on every parse.
        EXPECT_EQ(std::memcmp(&cur_collision[0], &expect, sizeof expect), 0) << line;
    }
}

TEST(CcdParser, SyntaxErrors)
{
    const std::string ok = "COLLI_DEF(head sphere PxVector(0.0 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)";
    // The unchanged entry must parse first; otherwise the cases built from it could be refused for
    // some reason other than the one they test.
    ASSERT_EQ(Parse(Text(kNodes, kShapes, ok)), CCD_PARSE_OK);
    const std::string longName(256, 'n');
    // Real numbers need a point with a digit on both sides, so "0", "1." and ".5" are refused
    // where a real is expected, and "1.0" is refused as an id. The header has to match character
    // for character, and the three blocks must all be there, once each and in order.
    const std::string cases[] = {
        Text(kNodes, kShapes,
             "COLLI_DEF(head sphere PxVector(0 0 0 1) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)"),   // integers
        Text(" NODE_NAME(1.0 body) ", "", ""),                 // a real number for an id
        Text(" NODE_NAME(1 NODE) ", "", ""),                   // a keyword as a name
        Text(" NODE_NAME(1 " + longName + ") ", "", ""),       // 256 characters
        Text(kNodes, kShapes, ok) + "NODE",                    // text after the data block
        "Character  Collision Data 1.0 NODE{}SHAPE{}DATA{}",   // two spaces
        "Character Collision Data 1.00 NODE{}SHAPE{}DATA{}",
        "Character Collision Data 1.0 SHAPE{}NODE{}DATA{}",   // blocks out of order
        "Character Collision Data 1.0 NODE{}SHAPE{}",          // no data block
        "Character Collision Data 1.0 NODE{}SHAPE{}DATA{} DATA{}",
        Text(kNodes, kShapes, "COLLI_DEF(head sphere PxVector(1. 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)"),
        Text(kNodes, kShapes, "COLLI_DEF(head sphere PxVector(.5 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)"),
        "",
    };
    for (const std::string& text : cases) EXPECT_EQ(Parse(text), CCD_PARSE_SYNTAX) << text;
    // A name of 255 characters fits.
    EXPECT_EQ(Parse(Text(" NODE_NAME(1 " + longName.substr(1) + ") ", "", "")), CCD_PARSE_OK);
    // substr(1) drops one of the 256 letters; the remaining 255 are the longest name that is
    // accepted, and it is kept uncut.
    EXPECT_EQ(std::strlen(cur_nodename[0].name), 255u);
}

// A real number past the float range would be kept as an infinite radius
// (its narrowing is undefined); it is refused. The largest float still reads.
TEST(CcdParser, RealNumbersPastTheFloatRangeAreRefused)
{
    // The value lands in the first of the three lengths, which is length1 in the parsed record.
    const auto entry = [](const std::string& value) {
        return Text(kNodes, kShapes,
                    "COLLI_DEF(head sphere PxVector(0.0 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) " + value +
                        " 0.0 0.0)");
    };
    const std::string huge = "1" + std::string(39, '0') + ".0";   // 1e39
    // The largest float is about 3.4e38, so 1e39 is too big for a float but fits a double. The
    // last value, 1e400, is past the double range too, so the refusal must also hold where a
    // conversion to double gives infinity.
    for (const std::string& value : {huge, "-" + huge, "1" + std::string(400, '0') + ".0f"})
        EXPECT_EQ(Parse(entry(value)), CCD_PARSE_SYNTAX) << value;
    // This is the largest float written out exactly. The writer puts the same value in place of an
    // infinity, so it has to stay readable.
    ASSERT_EQ(Parse(entry("340282346638528859811704183484516925440.000000f")), CCD_PARSE_OK);
    if (cur_collision.size() == 1u) {
        EXPECT_EQ(cur_collision[0].collision.length1, std::numeric_limits<float>::max());
    }
}

TEST(CcdParser, StrayCharactersAreEchoedAndIgnored)
{
    testing::internal::CaptureStdout();
    // The status is kept until the capture has ended, because a failing ASSERT would leave the
    // test with the standard output still captured.
    const CCDParseStatus status = Parse(Text(" NODE_NAME(1 body) ; NODE_NAME(2 head) # ,", "", ""));
    // The strays come out in their order in the text, with no spaces or line ends between them.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ";#,");
    ASSERT_EQ(status, CCD_PARSE_OK);
    EXPECT_EQ(cur_nodename.size(), 2u);
}

TEST(CcdParser, TextEndsAtTheFirstZeroByte)
{
    std::string text = Text("", "", "");
    const size_t end = text.size();
    // The zero byte is appended as a string of length one, since a literal starting with it would
    // append nothing. The text behind it would be a syntax error if it were read.
    text += std::string(1, '\0') + "garbage (";
    CCD_ClearParser();
    EXPECT_EQ(CCD_ParseText(text.data(), text.size()), CCD_PARSE_OK);
    // Dropping three characters removes "{}" and the line end, so the text stops after the word
    // DATA. The buffer still holds the rest, which shows that the given size is respected.
    EXPECT_EQ(CCD_ParseText(text.data(), end - 3), CCD_PARSE_SYNTAX);   // cut inside "}\n"
}

TEST(CcdParser, LookupsTakeTheFirstMatchAndUnknownNamesAreReported)
{
    const std::string entry = "COLLI_DEF(%s sphere PxVector(0.0 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)";
    // Puts the node name in place of the "%s" mark; the entry is not used as a format string.
    auto def = [&](const char* node) {
        std::string s = entry;
        s.replace(s.find("%s"), 2, node);
        return s;
    };
    // Two nodes are called "body", with ids 4 and 9; the entry gets 4, the id of the first.
    ASSERT_EQ(Parse(Text(" NODE_NAME(4 body) NODE_NAME(9 body) ", kShapes, def("body"))), CCD_PARSE_OK);
    EXPECT_EQ(cur_collision[0].collision.node, 4u);

    PxCaptureOutput out;
    // An unknown name is not a syntax error: it has its own status, and the message names the
    // missing node. The entry for "body" before it already has its number 3.
    EXPECT_EQ(Parse(Text(kNodes, kShapes, def("body") + def("tail") + def("head"))), CCD_PARSE_UNRESOLVED);
    EXPECT_NE(out.Text().find("node tail not found!\n"), std::string::npos) << out.Text();
    EXPECT_EQ(cur_collision[0].collision.node, 3u);   // entries before it keep their numbers

    out.Clear();
    EXPECT_EQ(Parse(Text(kNodes, " SHAPE_NAME(1 capsule) ", def("body"))), CCD_PARSE_UNRESOLVED);
    EXPECT_NE(out.Text().find("shape sphere not found!\n"), std::string::npos) << out.Text();
    // CCD_Parse returns 0 for an unknown name and carries on; it stops only on a syntax error.
    EXPECT_EQ(CCD_Parse(Text(kNodes, " SHAPE_NAME(1 capsule) ", def("body")).c_str()), 0u);
}

// The framework's print lines go to the standard error, where the death
// test reads them.
void PrintToStderr()
{
    _pxErrorSystemInit();
    // Sends the standard output to the standard error. It runs inside the death test's child
    // process, so the test program's own output is not redirected.
    dup2(2, 1);
}

TEST(CcdParserDeathTest, SyntaxErrorPrintsAndStops)
{
    // The inner parentheses keep the comma from splitting the statement into two macro arguments.
    EXPECT_DEATH((PrintToStderr(), CCD_Parse("Character Collision Data 1.0 NODE{")),
                 "syntax error\n.*PxErrorTrap: Stop @ ");
}

TEST(CcdWriter, IdsAsSignedDecimalsAndFloatsRoundedToSixDecimals)
{
    ASSERT_EQ(Parse(Text(" NODE_NAME(-1 body) ", kShapes,
                         "COLLI_DEF(body sphere PxVector(-0.5 0.1234567 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) "
                         "1.0000004 0.0 0.0)")),
              CCD_PARSE_OK);
    // The id is kept as an unsigned 32-bit number, so -1 reads as 4294967295; the writer prints it
    // as signed again, and the text gives back -1.
    EXPECT_EQ(cur_nodename[0].id, 4294967295u);
    CCharacterCollisionData set;
    set.AddNodeSymbol(cur_nodename);
    set.AddShapeSymbol(cur_shapename);
    set.AddCollision(cur_collision);
    const std::string text = Str(CCD_MakeText(&set));
    EXPECT_NE(text.find("  NODE_NAME(-1 body)\n"), std::string::npos);
    EXPECT_NE(text.find("    PxVector(-0.500000f 0.123457f 0.000000f 1.000000f)\n"), std::string::npos);
    EXPECT_NE(text.find("    1.000000f\n    0.000000f\n    0.000000f\n  )\n}\n"), std::string::npos);
    ASSERT_EQ(Parse(text), CCD_PARSE_OK);
    EXPECT_EQ(cur_nodename[0].id, 4294967295u);
    // The second parse sees the rounded text: 0.1234567 was written as 0.123457, so digits past
    // the sixth decimal are lost in a round trip.
    EXPECT_FLOAT_EQ(cur_collision[0].collision.offset.y, 0.123457f);
}

TEST(CcdWriter, NonFiniteValuesAreWrittenAsTheNearestFiniteOnes)
{
    CCharacterCollisionData set;
    CVectorCCDSymbol nodes, shapes;
    nodes.push_back({0, "n"});
    shapes.push_back({0, "s"});
    set.AddNodeSymbol(nodes);
    set.AddShapeSymbol(shapes);
    // The new entry is made after the symbols are added, because its node and shape names must be
    // found in the blocks when the written text is parsed back.
    set.CreateCollision();
    set.GetCollision(0)->collision.length1 = std::numeric_limits<float>::infinity();
    set.GetCollision(0)->collision.length2 = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(Parse(Str(CCD_MakeText(&set))), CCD_PARSE_OK);
    // The infinity comes back as the largest float, and the value that is not a number as 0, both
    // of which the parser can read.
    EXPECT_EQ(cur_collision[0].collision.length1, std::numeric_limits<float>::max());
    EXPECT_EQ(cur_collision[0].collision.length2, 0.0f);
}

TEST(CcdWriter, TheToolsWriterWritesTheSameTextAndTheSameChunk)
{
    for (int model = 0; model < 3; ++model) {
        const std::string sample = CcdSampleText(model);
        ASSERT_EQ(Parse(sample), CCD_PARSE_OK) << model;
        CCharacterCollisionData set;
        set.AddNodeSymbol(cur_nodename);
        set.AddShapeSymbol(cur_shapename);
        set.AddCollision(cur_collision);
        // Parsing a sample and writing it again must give the same bytes, so the writer and the
        // separate sample writer have to agree on every space and digit.
        EXPECT_EQ(Str(CCD_MakeText(&set)), sample) << model;

        // The binary form of the same records, as ccdbwrite makes it, is
        // what the game's reader accepts.
        std::vector<CcdbRecord> records;
        for (PxUint32 i = 0; i < set.GetCollisionCnt(); ++i) {
            const SAPCharacterCollisionNode& n = set.GetCollision(i)->collision;
            CcdbRecord r;
            r.node = n.node;
            r.shape = n.shape;
            r.length[0] = n.length1;
            r.length[1] = n.length2;
            r.length[2] = n.length3;
            // Only x, y and z of the offset are handed over. The comparisons below include w, so
            // they hold only if the set's entries carry the same w as the chunk.
            r.offset[0] = n.offset.x;
            r.offset[1] = n.offset.y;
            r.offset[2] = n.offset.z;
            r.rotation[0] = n.rotation.x;
            r.rotation[1] = n.rotation.y;
            r.rotation[2] = n.rotation.z;
            r.rotation[3] = n.rotation.w;
            records.push_back(r);
        }
        std::vector<PxUint8> chunk;
        ASSERT_TRUE(CCD_MakeChunk(&set, &chunk));
        EXPECT_EQ(std::string(chunk.begin(), chunk.end()), CcdbWrite(records)) << model;
        SAPCharacterCollisionData* data = CCharaCollisionCheckData(chunk.data(), PxUint32(chunk.size()));
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->cnt, set.GetCollisionCnt());
        for (PxUint32 i = 0; i < data->cnt; ++i) {
            // A byte comparison, so the chunk must carry the exact bits of each float and not just
            // close values.
            EXPECT_EQ(std::memcmp(&data->collision[i], &set.GetCollision(i)->collision, sizeof data->collision[i]), 0);
        }
    }
}

TEST(CcdVector, GrowsByItsStepAndErasesInPlace)
{
    CVectorCCDSymbol v;
    EXPECT_EQ(v.m_memsize, 32u);
    for (PxUint32 i = 0; i < 70; ++i) v.push_back({i, ""});
    // The memory grows by 32 entries at a time: 32 are full at the 33rd push, 64 at the 65th, so
    // 70 entries need 96.
    EXPECT_EQ(v.m_memsize, 96u);
    v.erase(0);
    // After the first erase the ids 1 to 69 sit at positions 0 to 68, so this removes the last
    // one, id 69. Position 500 is past the end and changes nothing, which leaves ids 1 to 68.
    v.erase(68);
    v.erase(500);
    ASSERT_EQ(v.size(), 68u);
    EXPECT_EQ(v[0].id, 1u);
    EXPECT_EQ(v[67].id, 68u);
    v.clear();
    EXPECT_TRUE(v.empty());
    // Clearing drops the entries but keeps the memory.
    EXPECT_EQ(v.m_memsize, 96u);
}

// ---- files ----

class CcdFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
        char tmpl[] = "/tmp/ccdXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        std::filesystem::create_directories(m_root / "fs" / "ccd");
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        // Names given to the loader resolve to the ccd directory below this root, so files
        // directly in fs lie outside the tree it may read.
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, (m_root / "fs").c_str(), PXFS_TYPE_STDIO));
    }
    void TearDown() override
    {
        // The file server is shut down before the directory it serves is removed.
        PxFileServerFinish();
        std::filesystem::remove_all(m_root);
    }
    std::string Read(const std::filesystem::path& path)
    {
        // Opened as binary so that the bytes can be compared unchanged; a file that cannot be
        // opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path m_root;
};

TEST_F(CcdFiles, WrittenSetReadsBackTheSame)
{
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the loader opens it.
    std::ofstream(m_root / "fs" / "ccd" / "gun_l.ccd") << CcdSampleText(2);
    CCharacterCollisionData* set = CreateCharacterCollisionData("gun_l.ccd");
    ASSERT_EQ(set->GetCollisionCnt(), 4u);
    EXPECT_EQ(set->GetCurrentCollisionIdx(), 0);
    // Moves the current entry, number 0, so the saved file differs from the one loaded and the
    // second load has to show the edit.
    set->ChangeCurrentCollisionOffset(CCD_CMD_PLUS_X);
    WriteCharacterCollisionData("edited.ccd", set);
    CCharacterCollisionData* again = CreateCharacterCollisionData("edited.ccd");
    EXPECT_EQ(Read(m_root / "fs" / "ccd" / "edited.ccd"), Str(CCD_MakeText(set)));
    EXPECT_EQ(Str(CCD_MakeText(again)), Str(CCD_MakeText(set)));
    EXPECT_FLOAT_EQ(again->GetCollision(0)->collision.offset.x, 0.1f);
    ReleaseCharacterCollisionData(set);
    ReleaseCharacterCollisionData(again);
    ReleaseCharacterCollisionData(nullptr);
}

TEST_F(CcdFiles, MissingFilesAndNamesOutsideTheTreeGiveEmptySets)
{
    // This file really exists one level above the ccd directory, so an empty set for
    // "../outside.ccd" means the name was refused and not that nothing was there.
    std::ofstream(m_root / "fs" / "outside.ccd") << CcdSampleText(0);
    for (const char* name : {"missing.ccd", "../outside.ccd", "/etc/passwd", "", ".", "..", "fsys+x"}) {
        CCharacterCollisionData* set = CreateCharacterCollisionData(name);
        EXPECT_EQ(set->GetNodeNameCnt() + set->GetCollisionCnt(), 0u) << name;
        EXPECT_EQ(set->GetCurrentCollisionIdx(), -1);
        // Even a refused name gives a set object, which the caller has to release.
        ReleaseCharacterCollisionData(set);
    }
    CCharacterCollisionData* none = CreateCharacterCollisionData(nullptr);
    EXPECT_EQ(none->GetCollisionCnt(), 0u);
    ReleaseCharacterCollisionData(none);
}

TEST_F(CcdFiles, WritingRefusesNamesOutsideTheTreeAndUnopenablePaths)
{
    CCharacterCollisionData set;
    PxCaptureOutput out;
    WriteCharacterCollisionData("../escaped.ccd", &set);
    EXPECT_NE(out.Text().find("file ../escaped.ccd cannot open!\n"), std::string::npos) << out.Text();
    // The fs directory exists, so the file could have been created there; its absence shows that
    // nothing was opened. The message repeats the name as given, while a failed open below reports
    // the full path.
    EXPECT_FALSE(std::filesystem::exists(m_root / "fs" / "escaped.ccd"));
    out.Clear();
    // Without its directory the file cannot be opened, and the writer does not create the
    // directory.
    std::filesystem::remove_all(m_root / "fs" / "ccd");
    WriteCharacterCollisionData("a.ccd", &set);
    EXPECT_NE(out.Text().find("file " + (m_root / "fs" / "ccd" / "a.ccd").string() + " cannot open!\n"),
              std::string::npos) << out.Text();
}

TEST_F(CcdFiles, WritingOverADirectoryOrAPipeFailsWithoutWaiting)
{
    CCharacterCollisionData set;
    std::filesystem::create_directory(m_root / "fs" / "ccd" / "dir.ccd");
    const std::string pipe = (m_root / "fs" / "ccd" / "pipe.ccd").string();
    // Opening a pipe for writing normally waits until someone opens it for reading, so a writer
    // that simply opened this name would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* name : {"dir.ccd", "pipe.ccd"}) {
        // A new capture for each name, so the message for the directory cannot satisfy the check
        // for the pipe.
        PxCaptureOutput out;
        std::string written;
        EXPECT_FALSE(WriterWaitsOnPipe(pipe, [&] { WriteCharacterCollisionData(name, &set); }, &written)) << name;
        EXPECT_TRUE(written.empty()) << name;
        EXPECT_NE(out.Text().find("cannot open!"), std::string::npos) << name << ": " << out.Text();
    }
}

TEST_F(CcdFiles, SyntaxErrorInAFileStops)
{
    // The text ends after the node block, and the missing shape and data blocks make it a syntax
    // error.
    std::ofstream(m_root / "fs" / "ccd" / "bad.ccd") << "Character Collision Data 1.0 NODE{ NODE_NAME(1 a) }";
    EXPECT_DEATH((PrintToStderr(), CreateCharacterCollisionData("bad.ccd")), "syntax error\n.*PxErrorTrap: Stop @ ");
    std::ofstream(m_root / "fs" / "ccd" / "unknown.ccd") << Text(kNodes, kShapes, "COLLI_DEF(tail sphere "
        "PxVector(0.0 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 0.0 0.0)");
    // Loading a file stops on an unknown name as well, where CCD_Parse only returns 0.
    EXPECT_DEATH((PrintToStderr(), CreateCharacterCollisionData("unknown.ccd")),
                 "node tail not found!.*PxErrorTrap: Stop @ ");
}

}  // namespace

TEST_F(CcdFiles, ReadingADirectoryOrAPipeGivesAnEmptySetWithoutWaiting)
{
    std::filesystem::create_directory(m_root / "fs" / "ccd" / "dir.ccd");
    const std::string pipe = (m_root / "fs" / "ccd" / "pipe.ccd").string();
    // Opening a pipe for reading normally waits for a writer, and none comes here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* name : {"dir.ccd", "pipe.ccd"}) {
        // Starts as null, so the check after the call shows that the loader returned and gave a
        // set.
        CCharacterCollisionData* set = nullptr;
        EXPECT_FALSE(ReaderWaitsOnPipe(pipe, [&] { set = CreateCharacterCollisionData(name); })) << name;
        ASSERT_NE(set, nullptr) << name;
        EXPECT_EQ(set->GetNodeNameCnt() + set->GetCollisionCnt(), 0u) << name;
        ReleaseCharacterCollisionData(set);
    }
}
