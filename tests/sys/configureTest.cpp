/*
 * Checks how configure turns text into sections of key and value pairs and how lookups read them
 * back. loadText and loadFile append sections in order, findSection gives the first section of
 * that name, and find converts the stored text to the type asked for or returns the caller's
 * default. Failed loads come in two kinds: an item without a value empties the whole object, while
 * a file that cannot be read leaves the earlier sections in place.
 */
#include "NotAFile.h"
#include "configure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>


TEST(configure, TypedLookupsAndCaseSensitiveKeys)
{
    configure c;
    ASSERT_TRUE(c.loadText("[Game]\nspeed = 12\n"));
    const configure::section& s = c.findSection("Game");
    EXPECT_EQ(s.find<int>("speed", 0), 12);
    EXPECT_EQ(s.find<int>("Speed", 7), 7);
    EXPECT_FLOAT_EQ(c.findSection("None").find<float>("x", 2.5f), 2.5f);
    EXPECT_EQ(c.findSection("None").name(), "dummy");
}

TEST(configure, RepeatedKeysAndSections)
{
    configure c;
    ASSERT_TRUE(c.loadText("[A]\nx=1\nx=2\n"));
    EXPECT_EQ(c.findSection("A").find("x"), "1");
    // Both items are stored, although find reaches only the first.
    EXPECT_EQ(c.findSection("A").getItemCount(), 2u);
    configure d;
    ASSERT_TRUE(d.loadText("[A]\nx=1\n[A]\nx=2\n"));
    EXPECT_EQ(d.getSectionCount(), 2u);
    EXPECT_EQ(d.findSection("A").find("x"), "1");
}

TEST(configure, CommentsBlanksAndValues)
{
    // The text of each case is loaded into a fresh object, and the value must match to the last
    // character.
    struct Case { const char* text; const char* section; const char* key; const char* value; } cases[] = {
        {"; comment\n[A]\n; note\n  key  =  some text  \n", "A", "key", "some text"},
        {"[A]\nk = v ; note\n", "A", "k", "v ; note"},
        {"[A]\nk e y = 3\n", "A", "key", "3"},
        {"[A]\nStageSelect{2} = st02\n", "A", "StageSelect{2}", "st02"},
        {"[A]\r\nk = text\r\n", "A", "k", "text\r"},       // CR stays at the end of the value
        {"[A]\nk = \"quoted\"\n", "A", "k", "\"quoted\""},
        {"[ S p ]\nk=1\n", " S p ", "k", "1"},             // blanks inside the brackets belong to the name
    };
    for (const Case& c : cases) {
        configure cfg;
        ASSERT_TRUE(cfg.loadText(c.text)) << c.text;
        EXPECT_EQ(cfg.findSection(c.section).find(c.key), c.value) << c.text;
    }
}

TEST(configure, NonPrintableBytesAndCommentedBracketsAreDropped)
{
    // The dropped bytes lie inside the names, so New and key come out whole only if the reader
    // removes them without ending the word.
    configure c;
    // Tabs and bytes from 0x80 up leave names and keys; a "[" after ";" opens nothing.
    ASSERT_TRUE(c.loadText("; [Old]\n[Ne\tw\x80]\nk\x9f\te\ty = 1\n"));
    ASSERT_EQ(c.getSectionCount(), 1u);
    EXPECT_EQ(c.getSection(0).name(), "New");
    EXPECT_EQ(c.findSection("New").find<int>("key", 0), 1);
}

TEST(configure, CarriageReturnDoesNotDisturbNumbers)
{
    configure c;
    ASSERT_TRUE(c.loadText("[A]\r\nn = 42\r\nf = 1.5x\r\nm = 12;more\r\n"));
    // Conversion takes the leading number and ignores what follows: 42 before the carriage return,
    // 1.5 before x, 12 before the semicolon. As a string the value keeps all its characters.
    EXPECT_EQ(c.findSection("A").find<int>("n", 0), 42);
    EXPECT_FLOAT_EQ(c.findSection("A").find<float>("f", 0), 1.5f);
    EXPECT_EQ(c.findSection("A").find<int>("m", 0), 12);
    EXPECT_EQ(c.findSection("A").find<std::string>("n", ""), "42\r");
}

TEST(configure, KeyStartingWithEqualsEndsTheSection)
{
    configure c;
    // The line without a key closes A, so b = 2 is lost with it; reading goes on at the next
    // bracket.
    ASSERT_TRUE(c.loadText("[A]\n= 5\nb = 2\n[B]\nc = 3\n"));
    EXPECT_EQ(c.findSection("A").getItemCount(), 0u);
    EXPECT_EQ(c.findSection("B").find("c"), "3");
    EXPECT_EQ(c.findSection("B").find("b"), "");
}

TEST(configure, StrayWordIsDroppedAtTheNextSection)
{
    configure c;
    // A word with no equals sign makes no item and does not run into the next section.
    ASSERT_TRUE(c.loadText("[A]\nstray\n[B]\nc=1\n"));
    EXPECT_EQ(c.findSection("A").getItemCount(), 0u);
    EXPECT_EQ(c.findSection("B").find<int>("c", 0), 1);
}

TEST(configure, EmptyValueFailsTheWholeLoad)
{
    configure c;
    ASSERT_TRUE(c.loadText("[Z]\nz=1\n"));
    EXPECT_EQ(c.errorLine(), 0u);
    EXPECT_FALSE(c.loadText("[A]\nk =   \n"));
    // Section Z, loaded successfully before, is gone too.
    EXPECT_EQ(c.getSectionCount(), 0u);
    EXPECT_EQ(c.errorLine(), 2u);   // the line of the item without a value
    EXPECT_FALSE(c.loadText("; note\n[A]\na = 1\n\n[B]\nb=\nc = 2\n"));
    EXPECT_EQ(c.errorLine(), 6u);
    ASSERT_TRUE(c.loadText("[Z]\nz=1\n"));
    EXPECT_EQ(c.errorLine(), 0u);
}

TEST(configure, NoBracketGivesOneEmptySection)
{
    configure c;
    ASSERT_TRUE(c.loadText("just text = here\n"));
    ASSERT_EQ(c.getSectionCount(), 1u);
    EXPECT_EQ(c.getSection(0).name(), "");
    EXPECT_EQ(c.getSection(0).getItemCount(), 0u);
}

TEST(configure, UnconvertibleValueGivesTheDefault)
{
    configure c;
    ASSERT_TRUE(c.loadText("[A]\nn = abc\nb = 1\nb2 = yes\n"));
    EXPECT_EQ(c.findSection("A").find<int>("n", 9), 9);
    EXPECT_EQ(c.findSection("A").find<unsigned int>("n", 4u), 4u);
    EXPECT_TRUE(c.findSection("A").find<bool>("b", false));
    // The text yes does not convert to bool, so the result is the default.
    EXPECT_FALSE(c.findSection("A").find<bool>("b2", false));
}

TEST(configure, LoadFileReadsRawBytesAndAppends)
{
    char path[] = "/tmp/configure-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    std::fputs("[File]\nv = 5\r\n", f);
    std::fclose(f);
    configure c;
    ASSERT_TRUE(c.loadText("[Mem]\nw=1\n"));
    ASSERT_TRUE(c.loadFile(path));
    EXPECT_EQ(c.getSectionCount(), 2u);
    EXPECT_EQ(c.findSection("File").find<int>("v", 0), 5);
    std::remove(path);
    EXPECT_FALSE(c.loadFile(path));
    EXPECT_EQ(c.getSectionCount(), 2u);
}

TEST(configure, ADirectoryOrAPipeInPlaceOfTheFileFailsTheLoadWithoutWaiting)
{
    const NotAFile notAFile("settings.tbl");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        configure c;
        ASSERT_TRUE(c.loadText("[Kept]\nv = 1\n"));
        // Preset to true, so the false expected below shows that the call ran and returned.
        bool loaded = true;
        EXPECT_FALSE(notAFile.Waits([&] { loaded = c.loadFile(path.c_str()); })) << path;
        EXPECT_FALSE(loaded) << path;
        EXPECT_EQ(c.getSectionCount(), 1u) << path;
    }
}
