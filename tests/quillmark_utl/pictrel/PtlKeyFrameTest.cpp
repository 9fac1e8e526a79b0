// Key-frame evaluation against the segment formulas: search, skipped
// segment types, loop wrap at its edges, Hermite, colours and the pattern track.
#include "PtlTestSupport.h"

#include <cmath>
#include <limits>
#include <type_traits>

using namespace Pictrel;
using namespace PtlTest;

namespace {

// Evaluates small key-frame tracks at chosen frames and compares the results with fixed expected
// values. Fill pours a table of keys into a float, int or colour track, and CalcFrame then gives
// the value at a frame. For patterns, a fixture adds a crop table and a pattern list, through
// which CalcCrop turns an int track's values into a texture number and a blended crop. Several key
// sets serve both the float and the int track, so the two are held to the same segment rules.
// Outputs start at values such as -999 or -77, which show whether a call wrote them.
constexpr int LIN = PT_COMP_LINEAR, CON = PT_COMP_CONSTANT, HER = PT_COMP_HERMITE, INV = PT_COMP_INVALID;

// One key in a form that suits all three track types; Fill converts the value to the type the
// track holds.
struct K {
    int32_t frame;
    double  value;   // float, int or packed colour, each exact in a double
    int     type;
    // Slopes per frame for the segment that starts at this key, h0 at its start and h1 at its end.
    // Both are read from the segment's first key and scaled by its length.
    float   h0 = 0, h1 = 0;
};

template <class Track> void Fill(Track& t, const std::vector<K>& keys, bool loop)
{
    // Initialize has to come first: it sets the number of keys, and GetKeyFrame can then hand them
    // out to be filled.
    t.Initialize(PtInt(keys.size()));
    t.SetLoopEnabled(loop);
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* k = t.GetKeyFrame(PtInt(i));
        using V = decltype(k->value);
        // TCOLOR keeps its packed value in a member, so the plain conversion used for numbers does
        // not fit it. With if constexpr, only the branch that suits the track is compiled.
        if constexpr (std::is_same_v<V, TCOLOR>) k->value.color = uint32_t(keys[i].value);
        else k->value = V(keys[i].value);
        k->info.frame = keys[i].frame;
        // The cast lets a table pass a number without a segment formula, such as 7, through to the
        // track.
        k->info.comptype = TCOMPTYPE(keys[i].type);
        k->info.hermite[0] = keys[i].h0;
        k->info.hermite[1] = keys[i].h1;
    }
}

struct Case {
    const char*    name;
    std::vector<K> keys;
    bool           loop;
    float          frame;
    float          expected;
};

// Rises 10 per frame, so frame 2.5 gives 25. Without looping, frames outside the keys hold the
// nearer end value.
const std::vector<K> kRamp = {{0, 0, LIN}, {10, 100, LIN}};
const std::vector<K> kStep = {{0, 0, CON}, {10, 100, LIN}};
// The segment from 10 to 20 climbs from 50 to 150. Asked for frame 5, it runs at s = -0.5, and 50
// - 0.5 * 100 gives 0.
const std::vector<K> kSkip = {{0, 100, INV}, {10, 50, LIN}, {20, 150, LIN}};
// Frame 45 lies 35 past the first key; taking off one period of 20 leaves 15, which is frame 25
// and value 150. Frame 30 itself is not wrapped, or it would give 0 instead of 200.
const std::vector<K> kLoop = {{10, 0, LIN}, {30, 200, LIN}};
// With the first segment skipped, frame 5 falls to the segment from 10 to 10. The earlier of its
// two keys decides, hence 50 and not 80.
const std::vector<K> kShared = {{0, 0, INV}, {10, 50, LIN}, {10, 80, LIN}};

const std::vector<Case> kFloatCases = {
    {"ramp inside", kRamp, false, 2.5f, 25},
    {"ramp at its start", kRamp, false, 0, 0},
    {"ramp at the last key", kRamp, false, 10, 100},
    {"ramp after the last key", kRamp, false, 40, 100},
    {"ramp before the first key", kRamp, false, -3, 0},
    {"constant holds", kStep, false, 9.99f, 0},
    {"constant ends at the next key", kStep, false, 10, 100},
    // An invalid segment is skipped: the 10 -> 20 segment runs backwards to 5.
    {"skipped segment extrapolates the next", kSkip, false, 5, 0},
    {"after a skipped segment", kSkip, false, 15, 100},
    {"type 7 skips like an invalid key", {{0, 0, 7}, {10, 100, LIN}}, false, 5, 100},
    // Loop wrap: keys 10 and 30 repeat every 20 frames from 10.
    {"loop past the last key", kLoop, true, 45, 150},
    {"loop exactly at the last key", kLoop, true, 30, 200},
    {"loop one period and a bit", kLoop, true, 30.5f, 5},
    {"loop two periods on", kLoop, true, 70, 0},
    {"loop off past the last key", kLoop, false, 45, 200},
    {"loop keeps the fraction", {{0, 0, LIN}, {60, 60, LIN}}, true, 130.5f, 10.5f},
    {"loop without a period", {{5, 1, LIN}, {5, 2, LIN}}, true, 7, 2},
    {"loop with a last key at 0", {{-10, 0, LIN}, {0, 10, LIN}}, true, 5, 10},
    {"one key before it", {{5, 42, LIN}}, false, 0, 42},
    {"one key after it", {{5, 42, LIN}}, true, 100, 42},
    {"hermite flat ends, middle", {{0, 0, HER}, {10, 1, LIN}}, false, 5, 0.5f},
    {"hermite flat ends, 3s^2-2s^3", {{0, 0, HER}, {10, 1, LIN}}, false, 2, 0.104f},
    // s = 0.5, m0 = 10 * 0.2, m1 = 10 * -0.1: 0.5*2 + 0.25*(3-4+1) + 0.125*(-2+2-1).
    {"hermite with slopes", {{0, 0, HER, 0.2f, -0.1f}, {10, 1, LIN}}, false, 5, 0.875f},
    {"hermite at the next key", {{0, 0, HER, 0.2f, -0.1f}, {10, 1, LIN}}, false, 10, 1},
    {"extreme frames give a finite span", {{INT32_MIN, 0, LIN}, {INT32_MAX, 1, LIN}}, false, 0, 0.5f},
    {"infinite frame on a loop", kLoop, true, std::numeric_limits<float>::infinity(), 200},
    // Past a skipped segment two keys on one frame: no division by the length 0.
    {"keys sharing a frame, linear", kShared, false, 5, 50},
    {"keys sharing a frame, hermite", {{0, 0, INV}, {10, 50, HER, 1, 1}, {10, 80, LIN}}, false, 5, 50},
};

TEST(PtlKeyFrame, FloatTrack)
{
    for (const Case& c : kFloatCases) {
        CKeyFrameFloat t;
        Fill(t, c.keys, c.loop);
        PtFloat v = -999;
        EXPECT_TRUE(t.CalcFrame(&v, c.frame)) << c.name;
        EXPECT_NEAR(v, c.expected, 1e-4f) << c.name;
    }
}

// The fraction is dropped toward zero: 25.9 gives 25 and -25.9 gives -25, where rounding down
// would give -26.
TEST(PtlKeyFrame, IntTrackCutsTowardZero)
{
    const std::vector<Case> cases = {
        {"ramp", kRamp, false, 2.5f, 25},
        {"ramp fraction", kRamp, false, 2.59f, 25},
        {"falling ramp", {{0, 0, LIN}, {10, -100, LIN}}, false, 2.59f, -25},
        {"constant", kStep, false, 9.99f, 0},
        {"loop", kLoop, true, 45, 150},
        {"hermite", {{0, 0, HER}, {10, 1000, LIN}}, false, 5, 500},
        // Extrapolated past a skipped segment to -1e10: saturated, not undefined.
        {"beyond the int range", {{0, 0, INV}, {10, 0, LIN}, {11, 2000000000, LIN}}, false, 5, INT32_MIN},
        {"keys sharing a frame", kShared, false, 5, 50},
    };
    for (const Case& c : cases) {
        CKeyFrameInt t;
        Fill(t, c.keys, c.loop);
        PtInt v = -999;
        EXPECT_TRUE(t.CalcFrame(&v, c.frame)) << c.name;
        // The expected values are stored as float. The conversion back is exact for all of them,
        // INT32_MIN included, since it is a power of two.
        EXPECT_EQ(v, PtInt(c.expected)) << c.name;
    }
}

TEST(PtlKeyFrame, NoKeysLeavesTheResult)
{
    CKeyFrameFloat f;
    CKeyFrameInt i;
    CKeyFrameColor c;
    PtFloat fv = 3;
    PtInt iv = 4;
    TCOLOR cv;
    cv.color = 5;
    // A track without keys returns false and leaves the output as it was, so the caller keeps its
    // previous value.
    EXPECT_FALSE(f.CalcFrame(&fv, 1));
    EXPECT_FALSE(i.CalcFrame(&iv, 1));
    EXPECT_FALSE(c.CalcFrame(&cv, 1));
    EXPECT_EQ(fv, 3);
    EXPECT_EQ(iv, 4);
    EXPECT_EQ(cv.color, 5u);
}

TEST(PtlKeyFrame, ColourTrack)
{
    const double red = RGBA(255, 0, 0, 255), blue = RGBA(0, 0, 255, 255);
    const double white = 0xFFFFFFFFu, black = RGBA(0, 0, 0, 255), grey = RGBA(100, 100, 100, 255);
    struct ColourCase {
        const char*    name;
        std::vector<K> keys;
        float          frame;
        uint32_t       expected;
    };
    // Halfway from red to blue both channels are 127.5 and are cut to 127. With its only Hermite
    // segment skipped, a track gives the last key's black even at frame 0, and the first key's
    // white shows only before that frame. In the extrapolated case s is -0.5, so red would be
    // 382.5 and blue -127.5; they are held to 255 and 0.
    const std::vector<ColourCase> cases = {
        {"linear halfway", {{0, red, LIN}, {10, blue, LIN}}, 5, RGBA(127, 0, 127, 255)},
        {"linear at the start", {{0, red, LIN}, {10, blue, LIN}}, 0, RGBA(255, 0, 0, 255)},
        {"constant", {{0, red, CON}, {10, blue, LIN}}, 9, RGBA(255, 0, 0, 255)},
        // Hermite is not evaluated for colours: the segment is skipped.
        {"hermite skipped", {{0, white, HER}, {10, black, LIN}}, 5, RGBA(0, 0, 0, 255)},
        {"hermite skipped at its start", {{0, white, HER}, {10, black, LIN}}, 0, RGBA(0, 0, 0, 255)},
        {"before the first key", {{0, white, HER}, {10, black, LIN}}, -1, 0xFFFFFFFFu},
        // Extrapolated channels stay within 0..255.
        {"extrapolated", {{0, red, INV}, {10, red, LIN}, {20, blue, LIN}}, 5, RGBA(255, 0, 0, 255)},
        {"keys sharing a frame", {{0, red, INV}, {10, grey, LIN}, {10, grey, LIN}}, 5, RGBA(100, 100, 100, 255)},
    };
    for (const ColourCase& c : cases) {
        CKeyFrameColor t;
        Fill(t, c.keys, false);
        TCOLOR v;
        v.color = 0x12345678;
        EXPECT_TRUE(t.CalcFrame(&v, c.frame)) << c.name;
        EXPECT_EQ(v.color, c.expected) << c.name;
    }
}

// Colour tracks wrap like the others: keys at 10 and 30, 45 gives the value at 25.
TEST(PtlKeyFrame, LoopedColourTrackWraps)
{
    CKeyFrameColor t;
    Fill(t, {{10, double(RGBA(255, 0, 0, 255)), LIN}, {30, double(RGBA(0, 0, 255, 255)), LIN}}, true);
    TCOLOR v;
    EXPECT_TRUE(t.CalcFrame(&v, 45));
    // Frame 25 is three quarters of the way from 10 to 30: red is 63.75 and blue 191.25, both cut.
    EXPECT_EQ(v.color, RGBA(63, 0, 191, 255));
    t.SetLoopEnabled(false);
    EXPECT_TRUE(t.CalcFrame(&v, 45));
    EXPECT_EQ(v.color, RGBA(0, 0, 255, 255));
}

// ---- pattern track ----------------------------------------------------------------

class PtlPatternTrack : public ::testing::Test {
protected:
    // The int values of a pattern track are positions in this list, and each pattern names a
    // picture id and a crop id. The texture number that comes back is the picture's position in
    // the crop table, so picture 7 gives 0 and picture 9 gives 1.
    void SetUp() override
    {
        PtlwCropTable t;
        t.pictures.push_back({7, "a", {{1, 0, 0, 0.5f, 0.5f}, {2, 0.5f, 0.5f, 1, 1}}});
        t.pictures.push_back({9, "b", {{1, 0.25f, 0.25f, 0.75f, 0.75f}}});
        crops = LoadCrops(t);
        // Positions: 0 (7,1), 1 (7,2), 2 (9,1), 3 a missing picture, 4 a missing crop.
        pat.Initialize(5);
        const TPATTERN p[5] = {{7, 1}, {7, 2}, {9, 1}, {99, 1}, {7, 42}};
        for (int i = 0; i < 5; ++i) *pat.GetPattern(i) = p[i];
    }

    // Holds both outputs as CalcCrop left them, whether or not it succeeded, so that partial
    // writes can be seen.
    struct Result {
        bool      ok;
        PtInt     texno;
        TCROPDATA crop;
    };
    Result Eval(const std::vector<K>& keys, float frame)
    {
        CKeyFrameInt t;
        Fill(t, keys, false);
        // The start value is -77 and not -1, because -1 is what CalcCrop itself writes for a
        // missing picture.
        Result r = {false, -77, {-1, -1, -1, -1}};
        r.ok = t.CalcCrop(&r.crop, &r.texno, crops.get(), &pat, frame);
        return r;
    }

    std::unique_ptr<CTexCrops> crops;
    CPatternList               pat;
};

TEST_F(PtlPatternTrack, AppliesAndBlendsPatterns)
{
    struct PCase {
        const char*    name;
        std::vector<K> keys;
        float          frame;
        bool           ok;
        PtInt          texno;
        TCROPDATA      crop;
    };
    const TCROPDATA untouched = {-1, -1, -1, -1};
    // A blend mixes the two crops but takes the texture number from the earlier key. Across
    // pictures, halfway from pattern 2 (0.25 to 0.75) to pattern 0 (0 to 0.5) gives 0.125 to
    // 0.625, with picture 9's texture number 1.
    const std::vector<PCase> cases = {
        {"before the first key", {{0, 0, LIN}, {10, 1, LIN}}, -1, true, 0, {0, 0, 0.5f, 0.5f}},
        {"linear blend keeps the first picture", {{0, 0, LIN}, {10, 1, LIN}}, 5, true, 0, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"blend across pictures", {{0, 2, LIN}, {10, 0, LIN}}, 5, true, 1, {0.125f, 0.125f, 0.625f, 0.625f}},
        {"hermite blend, flat slopes", {{0, 0, HER}, {10, 1, LIN}}, 5, true, 0, {0.25f, 0.25f, 0.75f, 0.75f}},
        // 3s^2 - 2s^3 at s = 0.2 is 0.104 of the way (linear would be 0.2).
        {"hermite blend at a fifth", {{0, 0, HER}, {10, 1, LIN}}, 2, true, 0, {0.052f, 0.052f, 0.552f, 0.552f}},
        {"constant applies the previous", {{0, 2, CON}, {10, 0, LIN}}, 5, true, 1, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"after the last key", {{0, 0, LIN}, {10, 1, LIN}}, 20, true, 0, {0.5f, 0.5f, 1, 1}},
        {"missing crop gives zeros", {{0, 4, CON}}, 5, true, 0, {0, 0, 0, 0}},
        {"missing picture", {{0, 3, CON}, {10, 0, LIN}}, 5, true, -1, untouched},
        {"missing picture at the segment's end", {{0, 0, LIN}, {10, 3, LIN}}, 5, true, 0, untouched},
        {"missing pattern in a segment", {{0, 0, LIN}, {10, 8, LIN}}, 5, true, -77, untouched},
        {"missing first pattern", {{0, 8, LIN}}, -5, true, -77, untouched},
        {"missing last pattern fails", {{0, 0, LIN}, {10, 8, LIN}}, 20, false, -77, untouched},
        {"keys sharing a frame hold the previous", {{0, 2, INV}, {10, 0, LIN}, {10, 1, LIN}}, 5, true, 0,
         {0, 0, 0.5f, 0.5f}},
    };
    for (const PCase& c : cases) {
        const Result r = Eval(c.keys, c.frame);
        // The return value, texture number and crop have to be checked apart. A missing picture at
        // the segment's end still writes the first key's texture number but no crop. A missing
        // pattern writes neither, yet the call returns true before or between the keys and false
        // after the last one.
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.texno, c.texno) << c.name;
        EXPECT_NEAR(r.crop.u1, c.crop.u1, 1e-6f) << c.name;
        EXPECT_NEAR(r.crop.v1, c.crop.v1, 1e-6f) << c.name;
        EXPECT_NEAR(r.crop.u2, c.crop.u2, 1e-6f) << c.name;
        EXPECT_NEAR(r.crop.v2, c.crop.v2, 1e-6f) << c.name;
    }
}

TEST_F(PtlPatternTrack, LoopedPatternTrackWraps)
{
    CKeyFrameInt t;
    Fill(t, {{0, 0, CON}, {10, 1, LIN}}, true);
    TCROPDATA crop = {-1, -1, -1, -1};
    PtInt texno = -77;
    // 15 wraps to 5: the first key's pattern, not the last one's.
    EXPECT_TRUE(t.CalcCrop(&crop, &texno, crops.get(), &pat, 15));
    EXPECT_EQ(texno, 0);
    // u2 tells the patterns apart: it is 0.5 in the first key's crop and 1 in the last key's.
    EXPECT_FLOAT_EQ(crop.u2, 0.5f);
    t.SetLoopEnabled(false);
    EXPECT_TRUE(t.CalcCrop(&crop, &texno, crops.get(), &pat, 15));
    EXPECT_FLOAT_EQ(crop.u2, 1);
}

TEST_F(PtlPatternTrack, NeedsKeysCropsAndPatterns)
{
    CKeyFrameInt t;
    Fill(t, {{0, 0, LIN}}, false);
    CKeyFrameInt none;
    TCROPDATA crop = {-1, -1, -1, -1};
    PtInt texno = -77;
    // Each of the three calls lacks one thing: the crop table, the pattern list or the keys. They
    // share the same outputs, so the two checks at the end cover all of them.
    EXPECT_FALSE(t.CalcCrop(&crop, &texno, nullptr, &pat, 0));
    EXPECT_FALSE(t.CalcCrop(&crop, &texno, crops.get(), nullptr, 0));
    EXPECT_FALSE(none.CalcCrop(&crop, &texno, crops.get(), &pat, 0));
    EXPECT_EQ(texno, -77);
    EXPECT_EQ(crop.u1, -1);
}

}  // namespace
