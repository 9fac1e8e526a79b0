// Placement modules through a trunk: a generation's leaves on a fan or a
// circle, along a line, at authored locations and along a polygon with its
// orientation.
#include "FnmPlace.h"
#include "FnmParamTestSupport.h"

#include <cmath>
#include <map>

using namespace fnktest;

namespace {

class FnmPlaceTest : public ParamEngine {
protected:
    // Leaf positions by birth index.
    std::map<QmUint32, QmVector> ByBirth(int n)
    {
        std::map<QmUint32, QmVector> out;
        for (int i = 0; i < n; ++i)
            if (Leaf(i)) out[Leaf(i)->_getStatus()->BirthId] = Pos(i);
        return out;
    }
    _fnkLeaf* LeafOfBirth(QmUint32 id, int n)
    {
        for (int i = 0; i < n; ++i)
            if (Leaf(i) && Leaf(i)->_getStatus()->BirthId == id) return Leaf(i);
        return nullptr;
    }
};

}  // namespace

TEST_F(FnmPlaceTest, FanSpreadsAnglesOverACircleOrBetweenBothEnds)
{
    struct Case {
        int n, start, end;
        std::vector<QmAngle> angles;
    } cases[] = {{4, 0, 0, {0, 16384, 32768, 49152}},
                 {3, 0, 16384, {0, 8192, 16384}},
                 {1, 100, 200, {0}},
                 // Extreme words: the span needs 64 bits, the sums wrap by whole turns.
                 {3, 1, INT32_MIN, {1, -1073741823, INT32_MIN}},
                 {3, INT32_MAX, INT32_MIN, {INT32_MAX, 0, INT32_MIN}},
                 {4, INT32_MAX, INT32_MAX, {INT32_MAX, INT32_MIN + 16383, INT32_MIN + 32767, INT32_MIN + 49151}}};
    for (const Case& c : cases) {
        Play("mom id=60 params=1," + std::to_string(c.start) + "," + std::to_string(c.end) + ",10.0,0\n", c.n);
        Frame();
        for (int i = 0; i < c.n; ++i) {
            const QmUint32 id = Leaf(i)->_getStatus()->BirthId;
            auto* fan = Mom<_fnmPlaceFanShaped>(0, i);
            ASSERT_NE(fan, nullptr);
            EXPECT_EQ(fan->m_nAng, c.angles[id]) << c.n << " leaf " << id;
            EXPECT_NEAR(Pos(i).x, QmkSin(c.angles[id]) * 10.0f, 1e-4f);
            EXPECT_NEAR(Pos(i).z, QmkCos(c.angles[id]) * 10.0f, 1e-4f);
        }
    }
}

TEST_F(FnmPlaceTest, FanModeOneTurnsTheLeafAndMovesItAlongItsOwnAxis)
{
    Play("mom id=60 params=1,0,0,10.0,1\n", 4);
    Frame();
    for (int i = 0; i < 4; ++i) {
        const QmAngle a = Mom<_fnmPlaceFanShaped>(0, i)->m_nAng;
        EXPECT_NEAR(Pos(i).x, QmkSin(a) * 10.0f, 1e-4f);
        EXPECT_NEAR(Pos(i).z, QmkCos(a) * 10.0f, 1e-4f);
    }
}

TEST_F(FnmPlaceTest, LineSpacesTheLeavesFromStartToEndAndOneLeafSitsMidway)
{
    Play("mom id=61 params=0.0,0.0,0.0,10.0,20.0,0.0\n", 3);
    Frame();
    const auto pos = ByBirth(3);
    for (QmUint32 id = 0; id < 3; ++id) {
        EXPECT_NEAR(pos.at(id).x, 5.0f * id, 1e-5f);
        EXPECT_NEAR(pos.at(id).y, 10.0f * id, 1e-5f);
    }
    Play("mom id=61 params=0.0,0.0,0.0,10.0,20.0,0.0\n", 1);
    Frame();
    EXPECT_NEAR(Pos().x, 5.0f, 1e-5f);
    EXPECT_NEAR(Pos().y, 10.0f, 1e-5f);
}

TEST_F(FnmPlaceTest, SelectLocationByBirthIndexCyclesThroughTheList)
{
    const std::string locs = "[[0.0,0.0,0.0,0.0,0.0,0.0,1.0,1.0,1.0],[1.0,0.0,0.0,0.0,0.0,0.0,1.0,1.0,1.0],"
                             "[2.0,0.0,0.0,0.0,0.0,0.0,2.0,2.0,2.0]]";
    Play("mom id=62 params=" + locs + ",0\n", 5);
    Frame();
    const auto pos = ByBirth(5);
    const float expect[] = {0.0f, 1.0f, 2.0f, 0.0f, 1.0f};
    for (QmUint32 id = 0; id < 5; ++id) EXPECT_NEAR(pos.at(id).x, expect[id], 1e-5f) << id;
    EXPECT_NEAR(Elem(0, 0, 0) + Elem(0, 0, 1) + Elem(0, 0, 2) + Elem(0, 0, 3) + Elem(0, 0, 4), 6.0f, 1e-5f);
    Play("mom id=62 params=[],0\n");
    Frame();
    EXPECT_TRUE(Mom<_fnmPlaceSelectLocation>()->CheckError());
}

TEST_F(FnmPlaceTest, SelectLocationRotatesByDegrees)
{
    Play("mom id=62 params=[[0.0,0.0,0.0,0.0,90.0,0.0,1.0,1.0,1.0]],0\n");
    Frame();
    QmVector z(0.0f, 0.0f, 1.0f), out;
    QmkMatrixCalcVector(&out, Leaf()->_getLocalMatrixPtr(), &z);
    EXPECT_NEAR(QmkAbs(out.x), 1.0f, 1e-4f);
    EXPECT_NEAR(out.z, 0.0f, 1e-4f);
}

TEST_F(FnmPlaceTest, PolygonLeavesLandAlongTheClosedOutline)
{
    const std::string square = "[[0.0,0.0,0.0,0,1],[10.0,0.0,0.0,0,1],[10.0,0.0,10.0,0,1],[0.0,0.0,10.0,0,1]]";
    Play("mom id=63 params=1,0,2," + square + "\n", 4);
    Frame();
    const auto pos = ByBirth(4);
    const QmVector expect[] = {QmVector(0.1f, 0, 0), QmVector(10, 0, 0), QmVector(10, 0, 10), QmVector(0, 0, 10)};
    for (QmUint32 id = 0; id < 4; ++id) {
        EXPECT_NEAR(pos.at(id).x, expect[id].x, 1e-4f) << id;
        EXPECT_NEAR(pos.at(id).z, expect[id].z, 1e-4f) << id;
    }
    // Leaf 0 faces along its side (+x): its own z axis points there, y stays up.
    QmVector z(0, 0, 1), y(0, 1, 0), zo, yo;
    QmkMatrixCalcVector(&zo, LeafOfBirth(0, 4)->_getLocalMatrixPtr(), &z);
    QmkMatrixCalcVector(&yo, LeafOfBirth(0, 4)->_getLocalMatrixPtr(), &y);
    EXPECT_NEAR(zo.x, 1.0f, 1e-3f);
    EXPECT_NEAR(QmkAbs(yo.y), 1.0f, 1e-3f);
}

TEST_F(FnmPlaceTest, PolygonCountModeAndWayZero)
{
    // Open outline, two sides; 1 leaf on the first, 2 on the second; way 0.
    const std::string line = "[[0.0,0.0,0.0,1,0],[10.0,0.0,0.0,2,0],[10.0,20.0,0.0,0,0]]";
    Play("mom id=63 params=0,1,4," + line + "\n", 3);
    Frame();
    const auto pos = ByBirth(3);
    EXPECT_NEAR(pos.at(0).x, 0.1f, 1e-4f);
    EXPECT_NEAR(pos.at(1).x, 10.0f, 1e-4f);
    EXPECT_NEAR(pos.at(1).y, 0.1f, 1e-4f);
    EXPECT_NEAR(pos.at(2).y, 10.0f, 1e-4f);
    const auto* poly = Mom<_fnmPlacePolygonShaped>();
    EXPECT_EQ(poly->m_Rot.x, 0);
    EXPECT_EQ(poly->m_Rot.y, 0);
    EXPECT_EQ(poly->m_Rot.z, 0);
    // The largest count on the second side: the running total must not wrap past it.
    Play("mom id=63 params=0,1,4,[[0.0,0.0,0.0,1,0],[10.0,0.0,0.0,2147483647,0],[10.0,20.0,0.0,2147483647,0]]\n", 2);
    Frame();
    EXPECT_NEAR(ByBirth(2).at(1).x, 10.0f, 1e-4f);
    EXPECT_NEAR(ByBirth(2).at(1).y, 0.1f, 1e-4f);
    // Too few vertices for a closed outline: no offset.
    Play("mom id=63 params=1,0,2,[[5.0,0.0,0.0,0,1],[10.0,0.0,0.0,0,1]]\n", 2);
    Frame();
    EXPECT_FLOAT_EQ(Pos(0).x, 0.0f);
    EXPECT_FLOAT_EQ(Pos(1).x, 0.0f);
}

TEST_F(FnmPlaceTest, PolygonWaysFaceTheLeafAlongItsSideOrAcrossItWithItsUpKept)
{
    // One side from the origin, reference direction +Y: the leaf's Y axis stays
    // up and its Z axis takes the side's direction, turned by the way.
    struct Case {
        const char* end;
        int way;
        QmVector z;
    } cases[] = {
        {"10.0,0.0,0.0", 1, QmVector(1, 0, 0)},  {"0.0,0.0,10.0", 1, QmVector(0, 0, 1)},
        {"-10.0,0.0,0.0", 1, QmVector(-1, 0, 0)}, {"0.0,0.0,-10.0", 1, QmVector(0, 0, -1)},
        {"10.0,0.0,0.0", 2, QmVector(0, 0, -1)}, {"10.0,0.0,0.0", 3, QmVector(0, 0, 1)},
        {"0.0,0.0,10.0", 2, QmVector(1, 0, 0)},  {"0.0,0.0,10.0", 3, QmVector(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        const std::string way = std::to_string(c.way);
        Play("mom id=63 params=0,0,2,[[0.0,0.0,0.0,0," + way + "],[" + c.end + ",0," + way + "]]\n", 2);
        Frame();
        QmVector z(0, 0, 1), y(0, 1, 0), zo, yo;
        QmkMatrixCalcVector(&zo, LeafOfBirth(0, 2)->_getLocalMatrixPtr(), &z);
        QmkMatrixCalcVector(&yo, LeafOfBirth(0, 2)->_getLocalMatrixPtr(), &y);
        const std::string at = std::string(c.end) + " way " + way;
        EXPECT_NEAR(zo.x, c.z.x, 1e-3f) << at;
        EXPECT_NEAR(zo.z, c.z.z, 1e-3f) << at;
        EXPECT_NEAR(yo.y, 1.0f, 1e-3f) << at;
    }
}

// With the reference direction off the Y axis the leaf's up is tilted: its Y
// axis must still take that up and its Z axis the side's direction.
TEST_F(FnmPlaceTest, PolygonOrientationHoldsForEveryReferenceDirection)
{
    struct Case {
        const char* end;
        int ref;
    } cases[] = {{"10.0,0.0,0.0", 4}, {"10.0,0.0,0.0", 5}, {"0.0,10.0,0.0", 4}, {"0.0,10.0,0.0", 0},
                 {"0.0,-10.0,0.0", 1}, {"-10.0,0.0,0.0", 3}, {"3.0,4.0,5.0", 0}, {"-2.0,7.0,1.0", 5}};
    for (const Case& c : cases) {
        Play("mom id=63 params=0,0," + std::to_string(c.ref) + ",[[0.0,0.0,0.0,0,1],[" + c.end + ",0,1]]\n", 2);
        Frame();
        const auto* poly = Mom<_fnmPlacePolygonShaped>(0, 0);
        ASSERT_NE(poly, nullptr);
        QmVector up = poly->m_vNormal2, front = poly->m_pVertex[1].m_vPos;
        up.Unit();
        front.Unit();
        QmVector z(0, 0, 1), y(0, 1, 0), zo, yo;
        QmkMatrixCalcVector(&zo, LeafOfBirth(0, 2)->_getLocalMatrixPtr(), &z);
        QmkMatrixCalcVector(&yo, LeafOfBirth(0, 2)->_getLocalMatrixPtr(), &y);
        const std::string at = std::string(c.end) + " ref " + std::to_string(c.ref);
        EXPECT_NEAR(QmkVectorInnerProduct(&yo, &up), 1.0f, 1e-3f) << at;
        EXPECT_NEAR(QmkVectorInnerProduct(&zo, &front), 1.0f, 1e-3f) << at;
    }
}

// Vertices near the float range's ends: the sides are longer than a float
// holds, yet every leaf lands on the outline, facing along its side.
TEST_F(FnmPlaceTest, PolygonSidesLongerThanAFloatHoldsStillPlaceEveryLeaf)
{
    struct Case {
        const char* mode;   // 0: even spacing, 1: three leaves authored on the side
        float x[3];
    } cases[] = {{"0", {-3.0e38f, 0.0f, 3.0e38f}}, {"1", {-3.0e38f, -1.0e38f, 1.0e38f}}};
    for (const Case& c : cases) {
        Play(std::string("mom id=63 params=0,") + c.mode + ",2,[[-3.0e38,0.0,0.0,3,1],[3.0e38,0.0,0.0,3,1]]\n", 3);
        Frame();
        const auto pos = ByBirth(3);
        for (QmUint32 id = 0; id < 3; ++id) {
            SCOPED_TRACE(std::string("mode ") + c.mode + " leaf " + std::to_string(id));
            ASSERT_TRUE(std::isfinite(pos.at(id).x));
            EXPECT_NEAR(pos.at(id).x, c.x[id], 1e32f);
            EXPECT_EQ(pos.at(id).y, 0.0f);
            EXPECT_EQ(pos.at(id).z, 0.0f);
            QmVector z(0, 0, 1), y(0, 1, 0), zo, yo;
            QmkMatrixCalcVector(&zo, LeafOfBirth(id, 3)->_getLocalMatrixPtr(), &z);
            QmkMatrixCalcVector(&yo, LeafOfBirth(id, 3)->_getLocalMatrixPtr(), &y);
            EXPECT_NEAR(zo.x, 1.0f, 1e-3f);
            EXPECT_NEAR(yo.y, 1.0f, 1e-3f);
        }
    }
    // A line between such ends puts its one leaf at the midpoint.
    Play("mom id=61 params=3.0e38,-3.0e38,0.0,3.0e38,3.0e38,0.0\n", 1);
    Frame();
    EXPECT_EQ(Pos().x, 3.0e38f);
    EXPECT_EQ(Pos().y, 0.0f);
}
