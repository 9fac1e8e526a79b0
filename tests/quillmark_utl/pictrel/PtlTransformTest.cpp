// 2-D transforms: products with and without the scale and rotation parts,
// colour inheritance and the 32-entry matrix stack.
#include "ptl_utils.h"

#include <gtest/gtest.h>

using namespace Pictrel;

namespace {

// Checks the Pictrel matrix routines on small hand-worked cases, comparing single fields or a
// mapped point. A TMATRIX carries a combined part (m..), which moves points, beside a separate
// scale part (s..), a rotation part (r..), a colour and a visible flag, so many tests put odd
// values in these to see which survive. The mode set by SetNoInheritMode lasts beyond the call, so
// the fixture puts it back to false, false before and after each test.
class PtlTransform : public ::testing::Test {
protected:
    void SetUp() override { SetNoInheritMode(false, false); }
    void TearDown() override { SetNoInheritMode(false, false); }

    static TPOINTF Map(const TMATRIX& m, float x, float y)
    {
        TPOINTF p = {x, y};
        PointMultiply(&p, &m);
        return p;
    }
};

TCOLOR Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    TCOLOR c;
    c.r = r, c.g = g, c.b = b, c.a = a;
    return c;
}

TEST_F(PtlTransform, RotateUsesTheStoredDegreeFactor)
{
    CMatrixStack stack;
    stack.Rotate(90);
    const TPOINTF p = Map(*stack.GetCurrent(), 1, 0);
    // (cos a, -sin a) with a = 90 × 0.01745328, just short of pi/2.
    EXPECT_GT(p.x, 1.0e-6f);
    // The narrow window ties the test to that factor: the float nearest to pi/2 has a cosine of
    // about -4e-8, which would fail the lower bound.
    EXPECT_LT(p.x, 1.3e-6f);
    EXPECT_NEAR(p.y, -1, 1e-6f);
}

TEST_F(PtlTransform, OperationsComposeOnTheRight)
{
    // A point meets the last operation first: (1, 1) is scaled to (2, 2), then moved to (12, 7).
    CMatrixStack a;
    a.Transrate(10, 5);
    a.Scale(2, 2);
    TPOINTF p = Map(*a.GetCurrent(), 1, 1);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 7);

    // In the other order the point is moved first, to (11, 6), then scaled to (22, 12).
    CMatrixStack b;
    b.Scale(2, 2);
    b.Transrate(10, 5);
    p = Map(*b.GetCurrent(), 1, 1);
    EXPECT_FLOAT_EQ(p.x, 22);
    EXPECT_FLOAT_EQ(p.y, 12);
}

TEST_F(PtlTransform, RotateAndScaleEachKeepOnlyTheirOwnPart)
{
    CMatrixStack s;
    s.Scale(2, 3);
    s.Rotate(30);
    // Taken once and read again after the second Scale, so the test relies on transforms changing
    // the current record in place.
    TMATRIX* m = s.GetCurrent();
    // After Rotate the scale part is the identity, the rotation part the turn.
    EXPECT_FLOAT_EQ(m->s11, 1);
    EXPECT_FLOAT_EQ(m->s22, 1);
    EXPECT_NEAR(m->r12, 0.5f, 1e-5f);
    EXPECT_NEAR(m->r21, -0.5f, 1e-5f);
    s.Scale(4, 5);
    EXPECT_FLOAT_EQ(m->s11, 4);
    EXPECT_FLOAT_EQ(m->s22, 5);
    EXPECT_FLOAT_EQ(m->r11, 1);
    EXPECT_FLOAT_EQ(m->r12, 0);
    // The combined part holds all three: (1, 0) scaled by 4, turned, scaled by 2/3.
    const TPOINTF p = Map(*m, 1, 0);
    // (1, 0) becomes (4, 0), then about (3.464, -2), then (6.928, -6): the first Scale still
    // counts here though s11 no longer holds it.
    EXPECT_NEAR(p.x, 2 * 4 * 0.8660254f, 1e-4f);
    EXPECT_NEAR(p.y, 3 * 4 * -0.5f, 1e-4f);
}

TEST_F(PtlTransform, NoInheritModeDropsParts)
{
    // The rotation part goes only when both flags are set, the scale part whenever noScale is.
    struct Case {
        bool noRotate, noScale;
        bool rotationKept, scaleKept;
    };
    const Case cases[] = {
        {false, false, true, true},
        {true, false, true, true},    // rotation still kept while scale is inherited
        {false, true, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        SetNoInheritMode(c.noRotate, c.noScale);
        CMatrixStack s;
        s.Rotate(90);
        EXPECT_EQ(s.GetCurrent()->r12 > 0.5f, c.rotationKept) << c.noRotate << c.noScale;
        s.Initialize();
        s.Scale(3, 3);
        EXPECT_EQ(s.GetCurrent()->s11 == 3, c.scaleKept) << c.noRotate << c.noScale;
        EXPECT_FLOAT_EQ(s.GetCurrent()->m11, 3);   // the combined part always
        // The full product keeps the same parts.
        TMATRIX a = s_UnitMatrix, b = s_UnitMatrix, r;
        // With both parts kept, s11 is 2 × 3 = 6 and r11 is 1 × 1 + 0.5 × 0.25 = 1.125; a dropped
        // part reads 1, as in the identity.
        a.s11 = 2, a.r12 = 0.5f, a.m11 = 4;
        b.s11 = 3, b.r21 = 0.25f;
        MatrixMultiply(&r, &a, &b);
        EXPECT_FLOAT_EQ(r.m11, 4) << c.noRotate << c.noScale;
        EXPECT_FLOAT_EQ(r.s11, c.scaleKept ? 6 : 1) << c.noRotate << c.noScale;
        EXPECT_FLOAT_EQ(r.r11, c.rotationKept ? 1.125f : 1) << c.noRotate << c.noScale;
    }
}

// The full product, and the others with calcopt, multiply the colours and
// the visibilities; the result may be an input.
TEST_F(PtlTransform, ProductsCarryColourAndVisibility)
{
    using Product = void (*)(TMATRIX*, const TMATRIX*, const TMATRIX*);
    const struct {
        const char* name;
        Product     product;
    } products[] = {
        {"full", MatrixMultiply},
        {"lite", [](TMATRIX* r, const TMATRIX* a, const TMATRIX* b) { MatrixMultiplyLite(r, a, b, true); }},
        {"scale only", [](TMATRIX* r, const TMATRIX* a, const TMATRIX* b) { MatrixMultiplyOpt(r, a, b, true, true, false); }},
    };
    for (const auto& p : products) {
        TMATRIX a = s_UnitMatrix, b = s_UnitMatrix;
        a.m13 = 5;
        a.s11 = 7;
        a.matcolor = Colour(255, 128, 0, 255);
        b.m11 = 2;
        b.matcolor = Colour(128, 128, 128, 128);
        b.visible = false;
        // The result is also the first input, so a product that stored fields before reading them
        // all could spoil its own operands. Colours multiply as fractions of 255: 128 × 128 / 255
        // gives 64.
        p.product(&a, &a, &b);
        EXPECT_FLOAT_EQ(a.m11, 2) << p.name;
        EXPECT_FLOAT_EQ(a.m13, 5) << p.name;
        EXPECT_EQ(a.matcolor.color, Colour(128, 64, 0, 128).color) << p.name;
        EXPECT_FALSE(a.visible) << p.name;
    }
}

// Without calcopt the colour and visibility are those of the start: the unit
// record when a part is dropped, the result's own when both are carried.
TEST_F(PtlTransform, SelectiveProductWithoutColourKeepsTheStartsColour)
{
    struct Case {
        bool     scale, rotate;
        uint32_t colour;
        bool     visible;
    };
    const TCOLOR own = Colour(1, 2, 3, 4);
    const Case cases[] = {
        {true, false, 0xFFFFFFFFu, true},
        {false, true, 0xFFFFFFFFu, true},
        {true, true, own.color, false},
    };
    for (const Case& c : cases) {
        TMATRIX r = s_UnitMatrix, a = s_UnitMatrix, b = s_UnitMatrix;
        r.matcolor = own;
        r.visible = false;
        a.matcolor = Colour(9, 9, 9, 9);
        b.m12 = 5;
        // Three colours are kept apart: white for the unit record, 1, 2, 3, 4 for the result's
        // own, and 9, 9, 9, 9 for the input a, which must not show up.
        MatrixMultiplyOpt(&r, &a, &b, false, c.scale, c.rotate);
        EXPECT_FLOAT_EQ(r.m12, 5) << c.scale << c.rotate;
        EXPECT_EQ(r.matcolor.color, c.colour) << c.scale << c.rotate;
        EXPECT_EQ(r.visible, c.visible) << c.scale << c.rotate;
    }
}

TEST_F(PtlTransform, IdentityLiteSetsOnlyTheCombinedPart)
{
    TMATRIX m = s_UnitMatrix;
    m.m12 = 3, m.m23 = 4, m.s11 = 5, m.r21 = 6;
    m.matcolor = Colour(1, 2, 3, 4);
    m.visible = false;
    MatrixMakeIdentityLite(&m);
    EXPECT_FLOAT_EQ(m.m12, 0);
    EXPECT_FLOAT_EQ(m.m23, 0);
    EXPECT_FLOAT_EQ(m.m11, 1);
    EXPECT_FLOAT_EQ(m.s11, 5);
    EXPECT_FLOAT_EQ(m.r21, 6);
    EXPECT_EQ(m.matcolor.color, Colour(1, 2, 3, 4).color);
    EXPECT_FALSE(m.visible);
    // Runs on what the lite call left behind: s11, r21, the colour and the flag still differ from
    // the identity, so the full reset has something to undo.
    MatrixMakeIdentity(&m);
    EXPECT_FLOAT_EQ(m.s11, 1);
    EXPECT_FLOAT_EQ(m.r21, 0);
    EXPECT_EQ(m.matcolor.color, 0xFFFFFFFFu);
    EXPECT_TRUE(m.visible);
}

TEST_F(PtlTransform, LiteProductKeepsTheResultsOwnParts)
{
    TMATRIX r = s_UnitMatrix, a = s_UnitMatrix, b = s_UnitMatrix;
    r.s11 = 7;
    r.r12 = 0.25f;
    r.matcolor = Colour(1, 2, 3, 4);
    a.m11 = 2;
    b.m23 = 3;
    b.matcolor = Colour(0, 0, 0, 0);
    MatrixMultiplyLite(&r, &a, &b, false);
    EXPECT_FLOAT_EQ(r.m11, 2);
    EXPECT_FLOAT_EQ(r.m23, 3);
    EXPECT_FLOAT_EQ(r.s11, 7);
    EXPECT_FLOAT_EQ(r.r12, 0.25f);
    EXPECT_EQ(r.matcolor.color, Colour(1, 2, 3, 4).color);
}

TEST_F(PtlTransform, TransformsKeepTheCurrentColour)
{
    CMatrixStack s;
    // Neither value is that of the unit record, so a transform that started afresh from it would
    // show up as white or visible.
    s.GetCurrent()->matcolor = Colour(10, 20, 30, 40);
    s.GetCurrent()->visible = false;
    s.Transrate(1, 1);
    s.Rotate(10);
    s.Scale(2, 2);
    EXPECT_EQ(s.GetCurrent()->matcolor.color, Colour(10, 20, 30, 40).color);
    EXPECT_FALSE(s.GetCurrent()->visible);
}

TEST_F(PtlTransform, ColorCharacterPerChannel)
{
    // Each channel is a × b / 255 with the fraction cut off: 254 × 254 / 255 = 253.004 gives 253,
    // and 1 × 254 / 255 = 0.996 gives 0, where rounding would give 1.
    struct Case {
        TCOLOR a, b, expected;
    };
    const Case cases[] = {
        {Colour(255, 128, 0, 255), Colour(128, 128, 128, 128), Colour(128, 64, 0, 128)},
        {Colour(12, 34, 56, 78), Colour(255, 255, 255, 255), Colour(12, 34, 56, 78)},
        {Colour(254, 1, 100, 200), Colour(254, 254, 3, 0), Colour(253, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        TCOLOR out = c.a;
        ColorCharacter(&out, &out, &c.b);
        EXPECT_EQ(out.color, c.expected.color);
    }
}

TEST_F(PtlTransform, StackRefusesThe33rdPush)
{
    CMatrixStack s;
    for (int i = 0; i < PT_MATRIX_STACK_MAX; ++i) {
        s.GetCurrent()->m13 = float(i);
        ASSERT_EQ(s.Push(), s.GetCurrent()) << i;
    }
    // Marks the current record before the refused push: had that push overwritten the top entry,
    // the first Pop below would bring back 99 instead of 31.
    s.GetCurrent()->m13 = 99;
    EXPECT_EQ(s.Push(), nullptr);
    EXPECT_EQ(s.GetDepth(), PT_MATRIX_STACK_MAX);
    for (int i = PT_MATRIX_STACK_MAX - 1; i >= 0; --i) {
        ASSERT_NE(s.Pop(), nullptr);
        EXPECT_FLOAT_EQ(s.GetCurrent()->m13, float(i));
    }
    EXPECT_EQ(s.Pop(), nullptr);
}

TEST_F(PtlTransform, PopAndRestoreOnAnEmptyStack)
{
    CMatrixStack s;
    s.Transrate(4, 0);
    // With nothing stored, Pop leaves the current record alone, while Restore resets it to the
    // identity.
    EXPECT_EQ(s.Pop(), nullptr);
    EXPECT_FLOAT_EQ(s.GetCurrent()->m13, 4);
    s.Restore();
    EXPECT_FLOAT_EQ(s.GetCurrent()->m13, 0);

    // The stored entry has 6 and the current record goes on to 7, so Restore must bring back 6
    // without lowering the depth.
    s.Transrate(6, 0);
    s.Push();
    s.Transrate(1, 0);
    s.Restore();   // the top entry, which stays
    EXPECT_FLOAT_EQ(s.GetCurrent()->m13, 6);
    EXPECT_EQ(s.GetDepth(), 1);
}

TEST_F(PtlTransform, SegmentFormulas)
{
    EXPECT_FLOAT_EQ(CalcLinear(2.5f, 10, 100, 0), 25);
    // Frames outside the segment are not clamped: 50 + (-5 / 10) × (150 - 50) = 0.
    EXPECT_FLOAT_EQ(CalcLinear(-5, 10, 150, 50), 0);
    // With flat slopes and t = 2 / 10 the curve is 3t² - 2t³ = 0.12 - 0.016 = 0.104.
    EXPECT_NEAR(CalcHermite(2, 10, 1, 0, 0, 0), 0.104f, 1e-6f);
    EXPECT_NEAR(CalcHermite(10, 10, 3, 1, 0.7f, -2), 3, 1e-5f);
    // The slope at the start: a small step moves by about herm1 per frame.
    EXPECT_NEAR(CalcHermite(0.001f, 10, 0, 0, 0.5f, 0), 0.0005f, 1e-5f);
}

}  // namespace
