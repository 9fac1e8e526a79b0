// The glyph cache: which cell a key gets, when cells come free again, and
// what a failed render leaves behind.
#include "DvFontRegister.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Records every render; keys listed in `missing` have no glyph.
class RecordingFont : public DvFontRegister {
public:
    struct Render {
        PxSint32 cell;
        PxUint16 code, attr;
    };
    PxSint32 SetFontCg(PxSint32 cell, PxUint16 code, PxUint16 attr) override
    {
        if (missing.count(code)) return 0;
        renders.push_back({cell, code, attr});
        return 1;
    }
    std::vector<Render> renders;
    std::set<PxUint16> missing;
};

TEST(DvFontRegister, NewCacheHasEveryCellFree)
{
    RecordingFont f;
    EXPECT_EQ(f.GetFreeCount(), 128);
    EXPECT_TRUE(f.GetChangeFlag());
    EXPECT_EQ(f.GetFont(65, 0), -1);
}

TEST(DvFontRegister, KeysOfOneLineUseItsUnitsThenTheNextLinesLastUnit)
{
    RecordingFont f;
    f.RefreshFontHash();
    // Codes 32, 64, 96, 128 all fall in line 0: its units 3, 2, 1, 0 in turn.
    const PxSint32 expected[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.SetFont(PxUint16(32 * (i + 1)), 1), expected[i]) << i;
    EXPECT_TRUE(f.GetChangeFlag());
    EXPECT_EQ(f.GetFreeCount(), 124);
    // Line 0 has nothing reusable: the fifth key takes line 1's last unit.
    EXPECT_EQ(f.SetFont(160, 1), 7);
    EXPECT_EQ(f.GetFont(160, 1), 7);
    ASSERT_EQ(f.renders.size(), 5u);
    EXPECT_EQ(f.renders[4].cell, 7);
    EXPECT_EQ(f.renders[4].code, 160);
    EXPECT_EQ(f.renders[4].attr, 1);
}

TEST(DvFontRegister, ACachedKeyIsNotRenderedAgain)
{
    RecordingFont f;
    const PxSint32 cell = f.SetFont(0x8140, 0);
    ASSERT_GE(cell, 0);
    f.RefreshFontHash();
    EXPECT_EQ(f.SetFont(0x8140, 0), cell);
    EXPECT_EQ(f.renders.size(), 1u);
    EXPECT_FALSE(f.GetChangeFlag());
    // The attribute is part of the key.
    EXPECT_NE(f.SetFont(0x8140, 1), cell);
    EXPECT_EQ(f.renders.size(), 2u);
}

TEST(DvFontRegister, UnusedGlyphsComeFreeAfterTwoRefreshes)
{
    RecordingFont f;
    // Fill all 128 cells within one period (attr 1 keeps clear of the initial keys).
    for (int i = 0; i < 128; ++i) ASSERT_GE(f.SetFont(PxUint16(1000 + i), 1), 0) << i;
    EXPECT_EQ(f.GetFreeCount(), 0);
    EXPECT_EQ(f.SetFont(2000, 1), -1);   // the 129th key
    f.RefreshFontHash();                 // end of frame n
    EXPECT_EQ(f.GetFreeCount(), 0);
    EXPECT_EQ(f.SetFont(2000, 1), -1);
    EXPECT_GE(f.SetFont(1005, 1), 0);    // used in frame n+1
    f.RefreshFontHash();                 // end of frame n+1
    EXPECT_EQ(f.GetFreeCount(), 127);
    // Key 1005 was used last period: it keeps its cell while others are taken.
    const PxSint32 kept = f.GetFont(1005, 1);
    for (int i = 0; i < 127; ++i) ASSERT_GE(f.SetFont(PxUint16(3000 + i), 1), 0) << i;
    EXPECT_EQ(f.GetFont(1005, 1), kept);
    EXPECT_EQ(f.SetFont(4000, 1), -1);
}

TEST(DvFontRegister, AMissingGlyphTakesNoCell)
{
    RecordingFont f;
    f.RefreshFontHash();
    f.missing.insert(77);
    EXPECT_EQ(f.SetFont(77, 0), -1);
    EXPECT_EQ(f.GetFreeCount(), 128);
    EXPECT_FALSE(f.GetChangeFlag());
    EXPECT_EQ(f.GetFont(77, 0), -1);
}

TEST(DvFontRegister, GetFontNeitherEntersNorReorders)
{
    RecordingFont f;
    ASSERT_EQ(f.SetFont(33, 1), 7);   // line 1: units 7, 6
    ASSERT_EQ(f.SetFont(65, 1), 6);
    f.RefreshFontHash();
    f.RefreshFontHash();
    // Both are reusable now; looking one up must not save it, and the
    // victim is still the least recently used (33, at the list's end).
    EXPECT_EQ(f.GetFont(33, 1), 7);
    EXPECT_EQ(f.renders.size(), 2u);
    for (int i = 0; i < 2; ++i) f.SetFont(PxUint16(97 + 32 * i), 1);   // units 5, 4 of line 1
    EXPECT_EQ(f.SetFont(161, 1), 7);
    EXPECT_EQ(f.GetFont(33, 1), -1);
}

}  // namespace
