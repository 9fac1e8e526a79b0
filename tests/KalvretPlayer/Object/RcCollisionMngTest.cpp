// Floor collision: heights and attributes under a point, stacked floors,
// the quadtree split, bad files, a generated floor, and the per-frame pass
// over awake objects.
#include "KalvretNativeData.h"
#include "Object/RcCollisionMng.h"
#include "PxCaptureOutput.h"
#include "RcfWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

// The corner order A, B, C fixes the normal as AB x AC: going along z first and then x gives a
// floor facing up, x first one facing down. attr is the attribute GetHeight hands back for a hit.
RcfTriangle Tri(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz, int attr)
{
    return RcfTriangle{{ax, ay, az, bx, by, bz, cx, cy, cz}, attr};
}

// Sends the floor through its file form, so the reader is exercised along with the queries.
// Loading into a manager that already has a floor replaces it, which the flipped triangle's test
// relies on.
void Load(RcCollisionMng& mng, const RcfFloor& floor)
{
    const std::vector<uint8_t> bytes = RcfWriteFloor(floor);
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    mng.LoadBytes("test.rcf", &file);
}

// Curved along x, evenly sloped along z. Across a 4-unit cell a straight edge misses the sine by
// at most 0.03 * 16 / 8 = 0.06, well inside the 0.2 the grid test allows.
float Wave(float x, float z, void*) { return std::sin(x * 0.1f) * 3.0f + z * 0.05f; }

}  // namespace

TEST(RcCollisionMng, SingleTriangleHitsMissesAndNoFloor)
{
    RcfFloor floor;
    floor.tris.push_back(Tri(0, 0, 0, 0, 0, 10, 10, 0, 0, 3));
    RcCollisionMng mng;
    Load(mng, floor);
    float h = 0;
    MUVECTOR n;
    PxSint32 attr = 0;
    EXPECT_TRUE(mng.GetHeight(MUVECTOR(1, 5, 1), &h, &n, &attr));
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(attr, 3);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_FALSE(mng.GetHeight(MUVECTOR(1, -1, 1), &h, &n, &attr));   // the floor is above
    EXPECT_FALSE(mng.GetHeight(MUVECTOR(20, 5, 20), &h, &n, &attr));
    // A miss still writes the outputs: the height becomes a fixed value of about -1.7e38, the
    // attribute -1 and the normal straight up. The height's bits are copied out so that the
    // comparison is exact.
    PxUint32 bits;
    memcpy(&bits, &h, 4);
    EXPECT_EQ(bits, 0xFEFFFFFFu);
    EXPECT_EQ(attr, -1);
    EXPECT_EQ(n.y, 1.0f);
    // 0.5 past the outermost vertex is inside the widened root, but off the triangle.
    EXPECT_FALSE(mng.GetHeight(MUVECTOR(10.5f, 5, 0.2f), &h, nullptr, nullptr));

    RcfFloor flipped;
    flipped.tris.push_back(Tri(0, 0, 0, 10, 0, 0, 0, 0, 10, 3));   // A, C, B
    Load(mng, flipped);
    // Winding turns the normal over but does not hide the floor from a point above it.
    EXPECT_TRUE(mng.GetHeight(MUVECTOR(1, 5, 1), &h, &n, nullptr));
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(n.y, -1.0f);
}

// Floors whose vertices lie near the float range's ends still give a unit
// normal where their edges' product passes the range.
TEST(RcCollisionMng, FarFloorsStillGiveUnitNormals)
{
    const struct {
        RcfTriangle tri;
        MUVECTOR at, normal;
    } cases[] = {
        {Tri(0, 0, 0, 0, 0, 1e19f, 1e19f, 0, 0, 1), MUVECTOR(1, 0.5f, 1), MUVECTOR(0, 1, 0)},
        {Tri(0, 0, 0, 8.6e9f, 0, 0, 0, 0, 8.6e9f, 1), MUVECTOR(1, 5, 1), MUVECTOR(0, -1, 0)},
        {Tri(0, 0, 0, 0, 2e38f, 1, 1, 2e38f, 0, 1), MUVECTOR(0.25f, 1e38f, 0.25f), MUVECTOR(-0.70710678f, 0, -0.70710678f)},
    };
    // The edges' product is 1e38 in the first case and 7.4e19 in the second; both fit a float, but
    // their squares, needed for a plain length, do not. The third floor climbs 2e38 within one
    // unit, so its normal is all but level. Its point lies on the plane itself: 2e38 * (0.25 +
    // 0.25) = 1e38.
    for (const auto& c : cases) {
        RcfFloor floor;
        floor.tris.push_back(c.tri);
        RcCollisionMng mng;
        Load(mng, floor);
        float h = 0;
        MUVECTOR n;
        ASSERT_TRUE(mng.GetHeight(c.at, &h, &n, nullptr)) << c.tri.v[3];
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.tri.v[3];
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << c.tri.v[3];
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.tri.v[3];
    }
}

TEST(RcCollisionMng, StackedFloorsGiveTheHighestBelowThePoint)
{
    RcfFloor floor;
    floor.tris.push_back(Tri(-10, 0, -10, -10, 0, 10, 10, 0, -10, 1));
    floor.tris.push_back(Tri(-10, 4, -10, -10, 4, 10, 10, 4, -10, 2));
    RcCollisionMng mng;
    Load(mng, floor);
    // Above both floors the upper one answers, between them the lower one. A point exactly at 4
    // still gets the floor at its own height.
    struct Case {
        float y, height;
        int attr;
    } cases[] = {{5, 4, 2}, {3, 0, 1}, {4, 4, 2}};
    for (const Case& c : cases) {
        float h;
        PxSint32 attr;
        ASSERT_TRUE(mng.GetHeight(MUVECTOR(-5, c.y, -5), &h, nullptr, &attr));
        EXPECT_EQ(h, c.height) << c.y;
        EXPECT_EQ(attr, c.attr) << c.y;
    }
}

// Two floors at one height: the one listed first gives its attribute,
// whichever winding each has.
TEST(RcCollisionMng, FloorsAtOneHeightGiveTheFirstListedOne)
{
    const RcfTriangle up = Tri(-10, 2, -10, -10, 2, 10, 10, 2, -10, 6);
    // The same corners as up with B and C exchanged. Loading the pair in both orders shows that
    // neither winding nor the larger attribute decides.
    const RcfTriangle down = Tri(-10, 2, -10, 10, 2, -10, -10, 2, 10, 5);
    const struct {
        RcfTriangle first, second;
    } cases[] = {{up, down}, {down, up}};
    for (const auto& c : cases) {
        RcfFloor floor;
        floor.tris = {c.first, c.second};
        RcCollisionMng mng;
        Load(mng, floor);
        float h = 0;
        PxSint32 attr = -1;
        ASSERT_TRUE(mng.GetHeight(MUVECTOR(-5, 5, -5), &h, nullptr, &attr));
        EXPECT_EQ(h, 2.0f);
        EXPECT_EQ(attr, c.first.attr);
    }
}

TEST(RcCollisionMng, SeventeenTrianglesSplitTheRootSixteenDoNot)
{
    for (int count : {16, 17}) {
        RcfFloor floor;
        for (int i = 0; i < count; ++i) {
            const float x = float(i % 6) * 20.0f, z = float(i / 6) * 20.0f;
            floor.tris.push_back(Tri(x, 0, z, x, 0, z + 2, x + 2, 0, z, 0));
        }
        RcCollisionMng mng;
        Load(mng, floor);
        ASSERT_NE(mng.GetRoot(), nullptr);
        EXPECT_EQ(mng.GetRoot()->pChild_ != nullptr, count == 17) << count;
        float h;
        // The point is over triangle 8 (column 2, row 1, so x = 40 and z = 20), which exists with
        // either count. It must be found both in an undivided root and through the children.
        EXPECT_TRUE(mng.GetHeight(MUVECTOR(40.5f, 1, 20.5f), &h, nullptr, nullptr)) << count;
    }
}

TEST(RcCollisionMng, GeneratedFloorMatchesItsHeightFunctionEverywhere)
{
    RcfFloor floor;
    RcfAddGrid(&floor, 30, 30, 4.0f, -60.0f, -60.0f, 5, Wave, nullptr);
    RcCollisionMng mng;
    Load(mng, floor);
    ASSERT_EQ(mng.GetFloorNum(), 1800);
    ASSERT_NE(mng.GetRoot()->pChild_, nullptr);
    // At the grid's vertices the floor is exactly the function; between them
    // it is the plane of the triangle, close to the function.
    int checked = 0;
    // Steps of 3.7 and 2.9 do not line up with the 4-unit cells, so the 32 by 41 points land in
    // many different places within the triangles.
    for (float x = -59.0f; x < 59.0f; x += 3.7f) {
        for (float z = -59.0f; z < 59.0f; z += 2.9f) {
            float h;
            PxSint32 attr;
            ASSERT_TRUE(mng.GetHeight(MUVECTOR(x, 50, z), &h, nullptr, &attr)) << x << "," << z;
            EXPECT_NEAR(h, Wave(x, z, nullptr), 0.2f) << x << "," << z;
            EXPECT_EQ(attr, 5);
            ++checked;
        }
    }
    float h;
    // x = -56 is one cell from the edge and z = 8 seventeen, so this is a grid corner, where only
    // rounding may part floor and function.
    ASSERT_TRUE(mng.GetHeight(MUVECTOR(-56, 50, 8), &h, nullptr, nullptr));
    EXPECT_NEAR(h, Wave(-56, 8, nullptr), 1e-4f);
    EXPECT_GT(checked, 1000);
}

TEST(RcCollisionMng, TruncatedOrMissingFileGivesAnEmptyFloorWithALogLine)
{
    RcfFloor floor;
    floor.tris.push_back(Tri(0, 0, 0, 0, 0, 10, 10, 0, 0, 3));
    floor.walls.push_back(RcfWall{{0, 0, 0}, {0, 0, 10}, {1, 0, 0}});
    const std::vector<uint8_t> bytes = RcfWriteFloor(floor);
    RcCollisionMng mng;
    // The last cut, a single byte short, shows that a damaged file is refused whole and not kept
    // up to where it breaks off. The same manager then loads the complete file, so a failed load
    // must not spoil it.
    for (size_t cut : {size_t(2), size_t(20), bytes.size() - 1}) {
        PxCaptureOutput out;
        const std::vector<PxUint8> file(bytes.begin(), bytes.begin() + long(cut));
        mng.LoadBytes("short.rcf", &file);
        EXPECT_EQ(mng.GetFloorNum(), 0) << cut;
        EXPECT_EQ(mng.GetWallNum(), 0) << cut;
        EXPECT_NE(out.Text().find("short.rcf : bad floor collision file"), std::string::npos) << cut;
        EXPECT_FALSE(mng.GetHeight(MUVECTOR(1, 5, 1), nullptr, nullptr, nullptr));
    }
    mng.LoadBytes("missing.rcf", nullptr);
    EXPECT_FALSE(mng.GetHeight(MUVECTOR(1, 5, 1), nullptr, nullptr, nullptr));
    const std::vector<PxUint8> whole(bytes.begin(), bytes.end());
    mng.LoadBytes("whole.rcf", &whole);
    EXPECT_EQ(mng.GetWallNum(), 1);
    EXPECT_TRUE(mng.GetHeight(MUVECTOR(1, 5, 1), nullptr, nullptr, nullptr));
}

#if PX_DEBUG
TEST(RcCollisionMngDeathTest, AttributeOutsideTheRangeStops)
{
    _pxErrorSystemInit();
    RcfFloor floor;
    floor.tris.push_back(Tri(0, 0, 0, 0, 0, 10, 10, 0, 0, 8));
    RcCollisionMng mng;
    // Death tests match what the child process writes to stderr, so stdout is pointed there first
    // to let the assert text be seen.
    EXPECT_DEATH((dup2(2, 1), Load(mng, floor)), "ASSERT! \"FloorAttrList_\\[i\\] >= 0 && FloorAttrList_\\[i\\] < 8\"");
}
#else
TEST(RcCollisionMng, AttributeOutsideTheRangeIsKeptAsItIsInRelease)
{
    for (int bad : {8, -1, 1000}) {
        RcfFloor floor;
        floor.tris.push_back(Tri(0, 0, 0, 0, 0, 10, 10, 0, 0, bad));
        // An ordinary second triangle shows that the odd attribute does not disturb its
        // neighbour's answer.
        floor.tris.push_back(Tri(20, 0, 0, 20, 0, 10, 30, 0, 0, 2));
        RcCollisionMng mng;
        Load(mng, floor);
        EXPECT_EQ(mng.GetFloorNum(), 2) << bad;
        float height = 0.0f;
        PxSint32 attr = 0;
        EXPECT_TRUE(mng.GetHeight(MUVECTOR(1, 5, 1), &height, nullptr, &attr)) << bad;
        EXPECT_EQ(height, 0.0f);
        EXPECT_EQ(attr, bad);
        EXPECT_TRUE(mng.GetHeight(MUVECTOR(21, 5, 1), &height, nullptr, &attr)) << bad;
        EXPECT_EQ(attr, 2);
    }
}
#endif

namespace {

// A level object as the floor pass sees it; translation only.
struct FakeObject : IRcFloorObject {
    float x = 0, y = 0, z = 0;   // render frame
    PxSint32 shadow = 1;
    bool noCollision = false, attached = false;
    // 123 here and -7 below are values the floors in these tests do not give: an object that still
    // shows them was not written to.
    float locaterY = 0, height = 123;
    PxSint32 ground = -7;
    PxSint32 GetCircleShadowType() const override { return shadow; }
    void GetFloorProbeMatrices(ZtMatrix* World, ZtMatrix* Node1) const override
    {
        ZtUnitMatrix(World);
        ZtUnitMatrix(Node1);
        World->m[12] = x;
        World->m[13] = y;
        World->m[14] = z;
    }
    bool IsNoCollision() const override { return noCollision; }
    bool IsAttached() const override { return attached; }
    float GetLocaterY() const override { return locaterY; }
    void SetLocaterY(float v) override { locaterY = v; }
    void SetCurrentHeight(float h) override { height = h; }
    void SetGroundAttr(PxSint32 a) override { ground = a; }
};

// At file scope because the hook is a plain function with no context argument. It holds addresses
// of a test's locals, so each test empties it after the pass.
std::vector<FakeObject*> s_objects;
void AwakeList(std::vector<IRcFloorObject*>* out) { out->assign(s_objects.begin(), s_objects.end()); }

}  // namespace

TEST(RcCollisionMng, FloorPassLiftsSunkObjectsAndSetsGroundAttributes)
{
    RcfFloor floor;
    floor.tris.push_back(Tri(-10, 2, -10, -10, 2, 10, 10, 2, -10, 4));
    floor.tris.push_back(Tri(10, 2, -10, -10, 2, 10, 10, 2, 10, 4));
    RcCollisionMng mng;
    Load(mng, floor);
    // Each object takes another path over a floor at height 2 with attribute 4. Without a circle
    // shadow an object is skipped whole; without collision it gets the height but keeps its
    // attribute, attached or not; attached with collision it gets attribute 1 in place of the
    // floor's.
    FakeObject sunk, above, ghost, attachedGhost, attached, unshadowed, away;
    sunk.z = 5;   // stage z = -5
    sunk.locaterY = 1.0f;
    above.y = 4;
    above.locaterY = 4.0f;
    ghost.noCollision = true;
    ghost.locaterY = 0.5f;
    attachedGhost.noCollision = true;
    attachedGhost.attached = true;
    attached.attached = true;
    unshadowed.shadow = 0;
    away.x = 100;
    s_objects = {&sunk, &above, &ghost, &attachedGhost, &attached, &unshadowed, &away};
    RcSetAwakeObjectListFunc(AwakeList);
    mng.CheckAllRC();
    RcSetAwakeObjectListFunc(nullptr);
    s_objects.clear();
    // The floor at 2 is above both the object's y of 0 and its locater at 1. GetHeight does not
    // return a floor above its point, so the pass has to look down from higher up than the object.
    EXPECT_EQ(sunk.height, 2.0f);
    EXPECT_EQ(sunk.locaterY, 2.0f);   // lifted onto the floor
    EXPECT_EQ(sunk.ground, 4);
    EXPECT_EQ(above.locaterY, 4.0f);  // not pulled down
    EXPECT_EQ(ghost.height, 2.0f);
    EXPECT_EQ(ghost.locaterY, 0.5f);
    EXPECT_EQ(ghost.ground, -7);      // the height only
    EXPECT_EQ(attachedGhost.height, 2.0f);
    EXPECT_EQ(attachedGhost.ground, -7);
    EXPECT_EQ(attached.ground, 1);
    EXPECT_EQ(unshadowed.height, 123.0f);
    EXPECT_EQ(unshadowed.ground, -7);
    EXPECT_EQ(away.height, RcCollisionMng::NoFloorHeight());
    EXPECT_EQ(away.ground, -7);       // keeps its attribute
}

// The probe turns the render frame's z into the stage's: a floor lying only
// at negative stage z holds an object at render z +5 and not one at -5.
TEST(RcCollisionMng, FloorPassProbesInTheStageFrame)
{
    RcfFloor floor;
    // The two triangles fill stage z from -10 to -1 only, so a pass that did not turn z would swap
    // the two objects' results.
    floor.tris.push_back(Tri(-10, 2, -10, -10, 2, -1, 10, 2, -10, 6));
    floor.tris.push_back(Tri(10, 2, -10, -10, 2, -1, 10, 2, -1, 6));
    RcCollisionMng mng;
    Load(mng, floor);
    FakeObject near, mirrored;
    near.z = 5;
    mirrored.z = -5;
    s_objects = {&near, &mirrored};
    RcSetAwakeObjectListFunc(AwakeList);
    mng.CheckAllRC();
    RcSetAwakeObjectListFunc(nullptr);
    s_objects.clear();
    EXPECT_EQ(near.height, 2.0f);
    EXPECT_EQ(near.locaterY, 2.0f);
    EXPECT_EQ(near.ground, 6);
    EXPECT_EQ(mirrored.height, RcCollisionMng::NoFloorHeight());
    // Finding no floor leaves the locater alone; only the stored height takes the no-floor value.
    EXPECT_EQ(mirrored.locaterY, 0.0f);
    EXPECT_EQ(mirrored.ground, -7);
}

TEST(RcCollisionMng, SegmentHelpers)
{
    EXPECT_TRUE(RcCollisionMng::Line2Line(MUVECTOR(0, 0, 0), MUVECTOR(2, 0, 2), MUVECTOR(0, 0, 2), MUVECTOR(2, 0, 0)));
    // These segments share just the end point (1, 0, 1), and touching there does not count as
    // crossing.
    EXPECT_FALSE(RcCollisionMng::Line2Line(MUVECTOR(0, 0, 0), MUVECTOR(1, 0, 1), MUVECTOR(1, 0, 1), MUVECTOR(2, 0, 0)));
    EXPECT_TRUE(RcCollisionMng::LineToCircle(MUVECTOR(-5, 0, 0), MUVECTOR(5, 0, 0), MUVECTOR(0, 0, 0.5f), 1.0f));
    // The endless line would run through the centre, but the segment stops 3 units short of it
    // with a radius of 1, so only the stretch between the ends counts.
    EXPECT_FALSE(RcCollisionMng::LineToCircle(MUVECTOR(-5, 0, 0), MUVECTOR(-3, 0, 0), MUVECTOR(0, 0, 0), 1.0f));
    MUVECTOR c1, c2;
    const float d = RcCollisionMng::GetClosestLength(MUVECTOR(0, 0, 0), MUVECTOR(10, 0, 0), MUVECTOR(5, 3, -5),
                                                     MUVECTOR(5, 3, 5), &c1, &c2);
    // The result is the squared distance: the closest points are (5, 0, 0) and (5, 3, 0), 3 apart,
    // which gives 9.
    EXPECT_FLOAT_EQ(d, 9.0f);
    EXPECT_FLOAT_EQ(c1.x, 5.0f);
    EXPECT_FLOAT_EQ(c2.z, 0.0f);
    // The expected 2 is how far the point lies along the line from its first end, taken positive;
    // its distance off the line would be 5.
    EXPECT_EQ(RcCollisionMng::GetLengthLineToPoint(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(3, 4, -2)), 2.0f);
}

TEST(RcCollisionMng, IKFloorAnswersFromTheRunningStageAndFalseWithoutFloorData)
{
    using Kalvret::NativeData::Resource::g_pRcCollisionMng;
    RcCollisionMng* const saved = g_pRcCollisionMng;
    const auto noFloor = [](float h) {
        PxUint32 bits;
        memcpy(&bits, &h, 4);
        return bits == 0xFEFFFFFFu;
    };
    float h = 0;
    g_pRcCollisionMng = nullptr;
    EXPECT_FALSE(RcIKFloorHeight(1, 5, 1, &h));
    EXPECT_TRUE(noFloor(h));

    RcCollisionMng mng;   // no floor data: no stop, no floor
    g_pRcCollisionMng = &mng;
    // Reset so that the no-floor value must be written by this call and not left over from the one
    // before.
    h = 0;
    EXPECT_FALSE(RcIKFloorHeight(1, 5, 1, &h));
    EXPECT_TRUE(noFloor(h));

    RcfFloor floor;
    floor.tris.push_back(Tri(0, 2, 0, 0, 2, 10, 10, 2, 0, 0));
    Load(mng, floor);
    EXPECT_TRUE(RcIKFloorHeight(1, 5, 1, &h));
    EXPECT_EQ(h, 2.0f);
    // Unlike the per-frame pass, this call does not turn z: 1 is over the triangle, -1 is off it.
    EXPECT_FALSE(RcIKFloorHeight(1, 5, -1, &h));   // z is the floor's own
    EXPECT_TRUE(noFloor(h));
    g_pRcCollisionMng = saved;
}
