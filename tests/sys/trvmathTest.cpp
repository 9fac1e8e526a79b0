// trvmath: the generators' exact sequences and empty ranges, angle and
// comparison helpers, convex clipping, and the 4x4 helpers.
#include "trvmath.h"

#include "PxError.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

// Puts both generator states back to power-on around each test.
class TrvMath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeding returns the state it replaces. Both are kept so that TearDown can put them back,
        // and tests outside this fixture go on with the sequences they had.
        m_f = TrvRandomSeed(0);
        m_i = TrvRandomSeedI(0);
    }
    void TearDown() override
    {
        TrvRandomSeed(m_f);
        TrvRandomSeedI(m_i);
    }
    unsigned long long m_f = 0, m_i = 0;
};

PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

}  // namespace

TEST_F(TrvMath, IntegerSequenceFromPowerOnAndFloatsApart)
{
    const unsigned expected[] = {0, 33, 43, 62, 29};
    EXPECT_EQ(TrvRandom(1.0f), 0.0f);   // a float draw leaves the integer sequence alone
    for (unsigned e : expected) EXPECT_EQ(TrvRandomI(100), e);
    // This is the second float draw. The five integer draws in between must not have moved the
    // float generator, or another value would come out.
    EXPECT_FLOAT_EQ(TrvRandom(1.0f), 0.69000103f);
}

TEST_F(TrvMath, SeedReturnsThePreviousStateAndReplays)
{
    const unsigned first = TrvRandomI(1000);
    // Seeding with 0 does two jobs here: it hands back the state after one draw, which must have
    // left 0, and it rewinds the generator so that the same draw can be repeated.
    const unsigned long long after = TrvRandomSeedI(0);
    EXPECT_NE(after, 0ull);
    EXPECT_EQ(TrvRandomI(1000), first);
}

TEST_F(TrvMath, EmptyRangesAnswerZeroOrTheMinimumAndStillDraw)
{
    EXPECT_EQ(TrvRandomI(0), 0u);        // draw 1 taken
    EXPECT_EQ(TrvRandomI(100), 33u);     // so this is the second value
    EXPECT_EQ(TrvRandomMinMaxI(7, 7), 7u);
    // With the limits the wrong way round the range counts as empty too, and the first argument is
    // the answer.
    EXPECT_EQ(TrvRandomMinMaxI(9, 3), 9u);
    EXPECT_EQ(TrvRandomMinMax(2.0f, 2.0f), 2.0f);
}

TEST_F(TrvMath, RandomBDrawsOnlyInsideItsRange)
{
    struct Case {
        float rate;
        bool draws;
    } cases[] = {{0.0f, false}, {1.5f, false}, {0.5f, true}, {-1.0f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        TrvRandomSeed(0);
        TrvRandomB(c.rate);
        // Reading the state back shows whether a draw took place, because a draw from state 0
        // leaves a state other than 0. Rates 0.0 and 1.5 are answered without one, while the
        // limits -1.0 and 1.0 still take one.
        EXPECT_EQ(TrvRandomSeed(0) != 0, c.draws) << c.rate;
    }
    TrvRandomSeed(0);
    EXPECT_TRUE(TrvRandomB(1.0f));
    EXPECT_FALSE(TrvRandomB(-1.0f));
}

TEST_F(TrvMath, DifferentIAvoidsThePreviousValue)
{
    // One draw could miss the excluded value by luck, so 200 are taken. They start from state 0
    // and are therefore the same on every run.
    for (int i = 0; i < 200; ++i) EXPECT_NE(TrvRandomDifferentI(3, 1), 1u);
}

#if PX_DEBUG
// The calls sit in a table as lambdas without captures, which convert to plain function pointers.
// Each runs in a child process, so a stop ends the child and not the test program. The reports are
// regular expressions that leave the line number open, so moving code inside the module does not
// break them.
TEST(TrvMathDeathTest, EachCheckStopsWithItsExpressionAndTheModulesName)
{
    _pxErrorSystemInit();
    const struct {
        void (*call)();
        const char* report;
    } cases[] = {
        {[] { TrvRandomDifferentI(1, 0); }, "ASSERT! \"prev != now\" on file sys/trvmath, [0-9]+ line"},
        {[] { TrvRandomDifferentI(2, 3); }, "ASSERT! \"prev <= max\" on file sys/trvmath, [0-9]+ line"},
        {[] { MakeRandomTbl(nullptr, 4); }, "ASSERT! \"pTbl != NULL\" on file sys/trvmath, [0-9]+ line"},
        {[] { int t[1]; MakeRandomTbl(t, 0); }, "ASSERT! \"0 < num\" on file sys/trvmath, [0-9]+ line"},
        {[] { ValueNearValue(0.0f, 1.0f, -1.0f); }, "ASSERT! \"0.0 <= move\" on file sys/trvmath, [0-9]+ line"},
        {[] { ConvObjectPointArray(nullptr, nullptr); }, "ASSERT! \"0\" on file sys/trvmath, [0-9]+ line"},
    };
    for (const auto& c : cases) EXPECT_DEATH((dup2(2, 1), c.call()), c.report) << c.report;
}
#else
// A range of one value holds nothing but 0, so no different value exists and the previous one
// comes back.
TEST_F(TrvMath, DifferentIWithOneValueAnswersZero) { EXPECT_EQ(TrvRandomDifferentI(1, 0), 0u); }
#endif

TEST_F(TrvMath, RandomTableIsAPermutation)
{
    int tbl[16];
    EXPECT_EQ(MakeRandomTbl(tbl, 16), 16);
    // Counts how often each of the values 0 to 15 turns up. Exactly once each means that nothing
    // was lost or doubled by the swaps.
    std::vector<int> seen(16, 0);
    for (int v : tbl) seen[size_t(v)]++;
    for (int n : seen) EXPECT_EQ(n, 1);
    // Each swap partner is drawn from the whole table: from power-on, eight
    // entries come out in this order.
    TrvRandomSeedI(0);
    int eight[8];
    MakeRandomTbl(eight, 8);
    // Another way of shuffling could pass the count above, so the order itself is compared here.
    EXPECT_EQ(std::vector<int>(eight, eight + 8), (std::vector<int>{2, 4, 7, 6, 3, 5, 1, 0}));
}

TEST(TrvMathScalars, AnglesComparisonsAndSteps)
{
    // Angles are in units of 65536 to a full turn, and the difference takes the short way across
    // the wrap: from 32000 to -32000 is 65536 - 64000 = 1536 forwards, and the same backwards with
    // the sign changed.
    EXPECT_EQ(AngleGetDiff(32000, -32000), 1536);
    EXPECT_EQ(AngleGetDiff(-32000, 32000), -1536);
    struct Step {
        float now, to, move, want;
    } steps[] = {{0, 10, 3, 3}, {0, 2, 3, 2}, {0, -10, 3, -3}, {5, 5, 0, 5}};
    // A step goes towards the target by at most the given move and does not overshoot: from 0 to 2
    // with a move of 3 it stops at 2. The move is a size without a sign, so going down to -10 also
    // uses 3.
    for (const Step& s : steps) EXPECT_EQ(ValueNearValue(s.now, s.to, s.move), s.want);
    EXPECT_EQ(ValueNearZero(-4, 1), -3);
    // The tolerance is relative for large values, as 0.5 apart at 100 passes with 0.01. Against
    // zero it is a plain distance, with the limit itself included.
    EXPECT_TRUE(IsNearly(100, 100.5, 0.01));
    EXPECT_FALSE(IsNearly(0, 0.02, 0.01));
    EXPECT_TRUE(IsNearly(0, 0.01, 0.01));
    const PxVector a = V(1, 2, 3), b = V(1, 2, 3.5f);
    EXPECT_FALSE(IsNearVector(&a, &b, 0.1));
    // The z values are 0.5 apart, more than either tolerance as a plain distance. Passing at 0.2
    // and failing at 0.1 shows a relative test, as 0.5 / 3 is about 0.17.
    EXPECT_TRUE(IsNearVector(&a, &b, 0.2));
    // 8192 units are an eighth of a turn, 45 degrees, where the cotangent is 1.
    EXPECT_NEAR(PxCoTan(8192), 1.0f, 1e-6f);
}

TEST(TrvMathScalars, DirectionToAngles)
{
    struct Case {
        float dx, dy, dz;
        int ax, ay;
    } cases[] = {{0, 0, 1, 0, 0}, {1, 0, 0, 0, 16384}, {0, -1, 1, 8192, 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows an output that was never written, since no expected angle is -1.
        int ax = -1, ay = -1;
        GetAngleYX(c.dx, c.dy, c.dz, &ax, &ay);
        EXPECT_EQ(ay, c.ay) << c.dx << "," << c.dy << "," << c.dz;
        EXPECT_EQ(ax, c.ax) << c.dx << "," << c.dy << "," << c.dz;
    }
    int ax, az;
    GetAngleXZ(0, 1, 0, &ax, &az);   // straight up: no turn about either axis
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(az, 0);
}

// Every function of the family, with directions whose first angle lies in
// each quadrant (so the sine factor and a negative factor are taken too):
// the second angle is the one towards the remaining component over the
// length in the other two.
TEST(TrvMathScalars, EachDirectionToAnglesFunctionGivesItsTwoAngles)
{
    // Compares angles around the circle: 65535 and -1 differ by 65536, which the remainder turns
    // into 0. Two units of slack allow for rounding in the game's functions.
    const auto near = [](int got, double want) {
        const double d = std::remainder(double(got) - want, 65536.0);
        return std::fabs(d) <= 2.0;
    };
    using Fn = void (*)(float, float, float, int*, int*);
    struct Row {
        const char* name;
        Fn fn;
        // The first and second angle from (dx, dy, dz); out1 and out2 are
        // the function's outputs in its argument order.
        double (*first)(double, double, double);
        double (*second)(double, double, double);
        // The outputs come in the order x, y, z whatever the order in the function's name. YX
        // therefore gives its first angle, the one about y, in the second output, and XY gives its
        // first in the first.
        bool firstIsOut1;
    };
    static const Row rows[] = {
        {"YX", GetAngleYX, [](double x, double, double z) { return std::atan2(x, z); },
         [](double x, double y, double z) { return std::atan2(-y, std::hypot(x, z)); }, false},
        {"XY", GetAngleXY, [](double, double y, double z) { return std::atan2(-y, z); },
         [](double x, double y, double z) { return std::atan2(x, std::hypot(y, z)); }, true},
        {"ZY", GetAngleZY, [](double x, double y, double) { return std::atan2(y, x); },
         [](double x, double y, double z) { return std::atan2(-z, std::hypot(x, y)); }, false},
        {"XZ", GetAngleXZ, [](double, double y, double z) { return std::atan2(z, y); },
         [](double x, double y, double z) { return std::atan2(-x, std::hypot(y, z)); }, true},
        {"ZX", GetAngleZX, [](double x, double y, double) { return std::atan2(-x, y); },
         [](double x, double y, double z) { return std::atan2(z, std::hypot(x, y)); }, false},
        {"YZ", GetAngleYZ, [](double x, double, double z) { return std::atan2(-z, x); },
         [](double x, double y, double z) { return std::atan2(y, std::hypot(x, z)); }, true},
    };
    // No component is zero, so every length in the formulas is above zero and every angle is well
    // defined.
    const float dirs[][3] = {{0.3f, 0.4f, 1.0f},   {1.0f, -0.5f, 0.2f},  {-0.2f, 0.7f, -1.0f},
                             {-1.0f, -0.6f, 0.3f}, {0.5f, 1.0f, -0.4f},  {-0.4f, -1.0f, -0.5f},
                             {0.9f, 0.1f, -0.8f},  {-0.7f, 0.8f, 0.9f}};
    for (const Row& r : rows) {
        for (const auto& d : dirs) {
            int out1 = 99999, out2 = 99999;
            r.fn(d[0], d[1], d[2], &out1, &out2);
            const int first = r.firstIsOut1 ? out1 : out2, second = r.firstIsOut1 ? out2 : out1;
            // Half a turn is pi radians or 32768 units.
            const double toUnits = 32768.0 / M_PI;
            EXPECT_TRUE(near(first, r.first(d[0], d[1], d[2]) * toUnits))
                << r.name << " (" << d[0] << "," << d[1] << "," << d[2] << ") first " << first;
            EXPECT_TRUE(near(second, r.second(d[0], d[1], d[2]) * toUnits))
                << r.name << " (" << d[0] << "," << d[1] << "," << d[2] << ") second " << second;
        }
    }
}

TEST(TrvMathScalars, QuarterTurnAboutXAsQuaternion)
{
    const ZtRotation r(16384, 0, 0);
    ZtQuaternion q;
    QuaternionAngleToQuaternionXYZ(&q, &r);
    // A quaternion holds the sine and cosine of half the angle. Half of a quarter turn is 45
    // degrees, where both are the square root of 0.5.
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-7f);
    EXPECT_NEAR(q.z, 0.0f, 1e-7f);
}

namespace {

// Builds the cube from 0 to 1 on each axis as six polygons. Corners 0 to 3 go round the square at
// z = 0 and corners 4 to 7 go round the one at z = 1 in the same order. The caller owns the
// polygons and hands them back with ReleaseObject.
ObjectType UnitCube()
{
    CubeVectorType cube;
    const float xs[2] = {0, 1};
    for (int face = 0; face < 2; ++face) {
        const float z = float(face);
        cube.vector[4 * face + 0] = V(xs[0], 0, z);
        cube.vector[4 * face + 1] = V(xs[1], 0, z);
        cube.vector[4 * face + 2] = V(xs[1], 1, z);
        cube.vector[4 * face + 3] = V(xs[0], 1, z);
    }
    ObjectType obj = {nullptr, 0};
    ConvCubeVectorObject(&obj, &cube);
    return obj;
}

}  // namespace

TEST(TrvMathClip, CubeCutByAPlaneGetsItsSection)
{
    ObjectType obj = UnitCube();
    ASSERT_EQ(obj.num, 6);
    PlaneType plane;
    SetPlane(&plane, 1, 0, 0, 0.5f);
    ClipObjectByPlane(&obj, obj, plane);   // in place, as the shadow manager does
    // The plane x = 0.5 keeps the side with smaller x. The face at x = 1 is dropped and the
    // section is added at the end of the list, so the count is 6 - 1 + 1 = 6.
    ASSERT_EQ(obj.num, 6);
    const PointArrayType& cut = obj.polygons[obj.num - 1];
    ASSERT_EQ(cut.num, 4);
    for (int i = 0; i < cut.num; ++i) EXPECT_FLOAT_EQ(cut.points[i].x, 0.5f);
    for (int p = 0; p < obj.num; ++p) {
        for (int i = 0; i < obj.polygons[p].num; ++i) EXPECT_LE(obj.polygons[p].points[i].x, 0.5f);
    }
    ReleaseObject(&obj);
}

TEST(TrvMathClip, PolygonWhollyBehindKeepsItsPointsFromTheSecondAndInFrontIsDropped)
{
    PointArrayType square = {nullptr, 0};
    const PxVector pts[4] = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)};
    for (const PxVector& p : pts) AddPointPointArray(&square, &p);
    PlaneType behind, front;
    // The square spans x from 0 to 1, so the plane x = 5 has it wholly behind and the plane x = -5
    // has it wholly in front.
    SetPlane(&behind, 1, 0, 0, 5.0f);
    SetPlane(&front, 1, 0, 0, -5.0f);
    PointArrayType out = {nullptr, 0}, cuts = {nullptr, 0};
    ClipPointArrayPlane(square, behind, &out, &cuts);
    ASSERT_EQ(out.num, 4);
    // The kept polygon starts at the second point and ends with the first: the x values 0, 1, 1, 0
    // come out as 1, 1, 0, 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.points[i].x, pts[(i + 1) % 4].x);
    EXPECT_EQ(cuts.num, 0);
    ReleasePointArray(&out);
    // The list of cut points is optional, and null leaves it out. The output was released just
    // before, so it starts empty again and has to stay so.
    ClipPointArrayPlane(square, front, &out, nullptr);
    EXPECT_EQ(out.num, 0);
    EXPECT_EQ(out.points, nullptr);
    ReleasePointArray(&square);
}

TEST(TrvMathMatrix, ProductsInverseAndProjection)
{
    ZtMatrix a, b, sep, alias;
    for (int i = 0; i < 16; ++i) {
        // Adds 4 on the diagonal, at i = 0, 5, 10 and 15, because this matrix is inverted further
        // down and must not be singular.
        a.m[i] = float(i % 5) - 1.5f + (i % 4 == i / 4 ? 4.0f : 0.0f);
        b.m[i] = float((i * 7) % 9) * 0.25f - 1.0f;
    }
    PxMatrixMul4x4(&sep, &a, &b);
    alias = a;
    // The output may be the left or the right factor. A product written straight into it would
    // overwrite elements still to be read, so the results must equal the separate one exactly.
    PxMatrixMul4x4(&alias, &alias, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(alias.m[i], sep.m[i]);
    alias = b;
    PxMatrixMul4x4(&alias, &a, &alias);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(alias.m[i], sep.m[i]);

    ZtMatrix inv, id;
    InvMat4x4(&inv, &a);
    PxMatrixMul4x4(&id, &a, &inv);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
    ZtMatrix self = a;
    InvMat4x4(&self, &self);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(self.m[i], inv.m[i]);

    ZtMatrix proj;
    CalcPerspectiveMatrix4x4(&proj, 16384, 1.0f, 1.0f, 100.0f);
    // 16384 units are a view angle of 90 degrees. The scale is the cotangent of half of it, which
    // is 1, and the aspect ratio of 1 gives both axes the same scale.
    EXPECT_NEAR(proj.m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(proj.m[5], 1.0f, 1e-6f);
    EXPECT_EQ(proj.m[11], -1.0f);
    PxVector p = V(0, 0, -1);   // the near plane maps to depth -1
    // Source and target are the same vector here. At z = -1 the -1 in m[11] makes w equal to 1, so
    // dividing by w does not change the depth.
    CalcPoint4x4(&p, &proj, &p);
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
}

TEST(TrvMathMatrix, CatmullRomPassesThroughItsInnerPoints)
{
    const PxVector p1 = V(-1, 0, 0), p2 = V(0, 1, 0), p3 = V(1, 3, 0), p4 = V(2, 0, 5);
    PxVector out;
    VectorInterpolateCatmullRom(out, p1, p2, p3, p4, 0.0f);
    EXPECT_EQ(out.y, 1.0f);
    VectorInterpolateCatmullRom(out, p1, p2, p3, p4, 1.0f);
    EXPECT_EQ(out.y, 3.0f);
    // A position below 0 is held at 0 and gives the second point. Without the limit the curve
    // would run on to y = 1.5.
    VectorInterpolateCatmullRom(out, p1, p2, p3, p4, -0.5f);
    EXPECT_EQ(out.y, 1.0f);
    VectorInterpolateCatmullRom(out, p1, p2, p3, p4, 0.5f);
    EXPECT_NEAR(out.x, 0.5f, 1e-6f);   // evenly spaced x runs straight
}
