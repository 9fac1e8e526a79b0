// The blur belt: the strip spanned between two nodes' remembered paths, its
// widening, fade step, and what it does without a coordinate model.
#include "FnmBlurBelt.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>

namespace {

// A blade: node 0 at (x, 0, 0), node 1 at (x, 2, 0); x moves by the test.
class Blade : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        out->m[12] = x, out->m[13] = node == 1 ? 2.0f : 0.0f;
        return 1;
    }
    float x = 0.0f;
};

class BeltTest : public fnmtest::Geometry {
protected:
    BeltTest() { coord = &blade; }
    _fnmBlurBelt* Start120(const std::string& fields)
    {
        if (!Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                   "momlist id=0\nmom id=120 " + fields + "\n"))
            return nullptr;
        Frame();
        return Mom<_fnmBlurBelt>();
    }
    void Swing(float x)
    {
        blade.x = x;
        Frame();
    }
    Blade blade;
};

TEST_F(BeltTest, TheStripSpansTheTwoEdgesAlongTheirPaths)
{
    _fnmBlurBelt* m = Start120("p.segments=6 p.keys=6");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetPairNum(), 7);
    EXPECT_EQ(Queued(), nullptr) << "one key only";
    for (int f = 1; f <= 6; ++f) Swing(float(f));
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->_Point, 14u);
    const _qmkPrimitivePolygon* v = m->GetVertices();
    for (int j = 0; j < 7; ++j) {
        EXPECT_NEAR(v[2 * j]._Posy, 0.0f, 1e-3f) << j;
        EXPECT_NEAR(v[2 * j + 1]._Posy, 2.0f, 1e-3f) << j;
        EXPECT_NEAR(v[2 * j]._Posx, v[2 * j + 1]._Posx, 1e-3f) << "both edges at one time";
        if (j > 0) {
            EXPECT_LE(v[2 * j]._Posx, v[2 * j - 2]._Posx + 1e-3f) << "back along the swing";
        }
    }
    EXPECT_NEAR(v[0]._Posx, 6.0f, 1e-3f);
    EXPECT_EQ(v[0]._Uv.u, 0.0f);
    EXPECT_EQ(v[13]._Uv.u, 1.0f);
}

TEST_F(BeltTest, TentWideningIsLargestInTheMiddle)
{
    _fnmBlurBelt* m = Start120("p.segments=8 p.keys=8 p.widen2=2 p.amount2=1.0");
    ASSERT_NE(m, nullptr);
    for (int f = 1; f <= 8; ++f) Swing(float(f));
    const _qmkPrimitivePolygon* v = m->GetVertices();
    auto width = [&](int j) { return v[2 * j + 1]._Posy - v[2 * j]._Posy; };
    EXPECT_NEAR(width(0), 2.0f, 1e-3f);
    EXPECT_NEAR(width(8), 2.0f, 1e-3f);
    EXPECT_NEAR(width(4), 2.0f + 2.0f * 4.0f / 9.0f, 1e-3f);
    EXPECT_GT(width(4), width(2));
}

TEST_F(BeltTest, TheFadeStepTakesTheHeadAlphaToZeroWithinTheFadeTime)
{
    // The step from the larger head alpha, raised by 1 until it takes 255
    // away within the fade time: also from far below (head alphas under 0).
    const struct {
        const char* fields;
        int step;
    } cases[] = {{"p.fade=4.0 p.alpha1=1.0 p.alpha2=0.5", 64},
                 {"p.fade=1.0 p.alpha1=-10.0 p.alpha2=-10.0", 255},
                 {"p.fade=2.0 p.alpha1=-1e30 p.alpha2=-1e30", 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        _fnmBlurBelt* m = Start120(c.fields);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetFadeStep(), c.step);
    }
}

// A head alpha past every range saturates the fade step: the fade then takes
// the alpha to 0 instead of overflowing its product with the fade frames.
TEST_F(BeltTest, AHugeHeadAlphaFadesToZeroWithoutOverflow)
{
    _fnmBlurBelt* m = Start120("p.segments=4 p.keys=4 p.life=1 p.fade=10 p.alpha1=3e38 p.alpha2=3e38");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    for (int f = 1; f <= 5; ++f) Swing(float(f));
    ASSERT_NE(Queued(), nullptr);
    const _qmkPrimitivePolygon* v = m->GetVertices();
    for (int i = 0; i < 2 * m->GetPairNum(); ++i) EXPECT_EQ(v[i]._Col & 0xFFu, 0u) << i;
}

TEST_F(BeltTest, WithoutACoordinateModelItDoesNothingButIsNotInError)
{
    coord = nullptr;
    _fnmBlurBelt* m = Start120("p.segments=4");
    ASSERT_NE(m, nullptr);
    for (int f = 1; f <= 4; ++f) Swing(float(f));
    EXPECT_FALSE(m->CheckError());
    EXPECT_EQ(Queued(), nullptr);
}

TEST_F(BeltTest, BadBlocksAreRefused)
{
    for (const char* c : {"p.segments=0", "p.keys=-1", "params=1,2,3"}) {
        SCOPED_TRACE(c);
        _fnmBlurBelt* m = Start120(c);
        ASSERT_NE(m, nullptr);
        Swing(1.0f);
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(Queued(), nullptr);
    }
}

}  // namespace
