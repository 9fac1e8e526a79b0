// The math layer's value types: the vector, rotation, matrix, quaternion and
// colour members and the vertex records' setters.
#include "ZtTestSupport.h"
#include "ZtVertex.h"

#include <climits>
#include <functional>
#include <string>

// The constructor with three components sets w to 1. The setters change only the components they
// name: after SetXY(7, 8) the z of 6 from the earlier Set is still there.
TEST(ZtVector, ThreeComponentsGiveWOneAndSettersKeepW)
{
    const ZtVector three(1, 2, 3);
    EXPECT_EQ(three.w, 1.0f);
    ZtVector four(1, 2, 3, 0);
    EXPECT_EQ(four.w, 0.0f);
    four.Set(4, 5, 6);
    EXPECT_VECTOR_EQ(four, 4, 5, 6);
    EXPECT_EQ(four.w, 0.0f);
    four.SetXY(7, 8);
    EXPECT_VECTOR_EQ(four, 7, 8, 6);
    four.Init();
    EXPECT_VECTOR_EQ(four, 0, 0, 0);
    EXPECT_EQ(four.w, 0.0f);
}

TEST(ZtVector, ArithmeticMembersWorkOnXYZAndKeepW)
{
    struct Case {
        const char* name;
        std::function<void(ZtVector&)> op;
        ZtFloat32 x, y, z;
    };
    // The w of -1 would show if it took part: adding it to 9 would give 8. The divisors are powers
    // of two, so their reciprocals are exact and the results can be compared with ==.
    const ZtVector other(2, 4, 8, -1);
    const Case cases[] = {
        {"Add vector", [&](ZtVector& v) { v.Add(&other); }, 6, 12, 24},
        {"Sub vector", [&](ZtVector& v) { v.Sub(&other); }, 2, 4, 8},
        {"Mul vector", [&](ZtVector& v) { v.Mul(&other); }, 8, 32, 128},
        {"Div vector", [&](ZtVector& v) { v.Div(&other); }, 2, 2, 2},
        {"Add floats", [](ZtVector& v) { v.Add(1, 2, 3); }, 5, 10, 19},
        {"Sub floats", [](ZtVector& v) { v.Sub(1, 2, 3); }, 3, 6, 13},
        {"Mul floats", [](ZtVector& v) { v.Mul(1, 2, 3); }, 4, 16, 48},
        {"Div floats", [](ZtVector& v) { v.Div(1, 2, 4); }, 4, 4, 4},
        {"Mul scalar", [](ZtVector& v) { v.Mul(0.5f); }, 2, 4, 8},
        {"Div scalar", [](ZtVector& v) { v.Div(4); }, 1, 2, 4},
        {"+= vector", [&](ZtVector& v) { v += other; }, 6, 12, 24},
        {"-= vector", [&](ZtVector& v) { v -= other; }, 2, 4, 8},
        {"*= vector", [&](ZtVector& v) { v *= other; }, 8, 32, 128},
        {"/= vector", [&](ZtVector& v) { v /= other; }, 2, 2, 2},
        {"*= scalar", [](ZtVector& v) { v *= 2; }, 8, 16, 32},
        {"/= scalar", [](ZtVector& v) { v /= 2; }, 2, 4, 8},
    };
    for (const Case& c : cases) {
        // A fresh vector for each case, because every operation changes its operand in place.
        ZtVector v(4, 8, 16, 9);
        c.op(v);
        EXPECT_VECTOR_EQ(v, c.x, c.y, c.z) << c.name;
        EXPECT_EQ(v.w, 9.0f) << c.name;
    }
}

// The results are new vectors, and the last check shows that a has not changed. Dividing by 4 is
// exact even through a reciprocal; the next test uses a divisor for which it is not.
TEST(ZtVector, OperatorsBuildNewVectorsFromXYZ)
{
    const ZtVector a(4, 8, 16, 9), b(2, 4, 8, 7);
    EXPECT_VECTOR_EQ(a + b, 6, 12, 24);
    EXPECT_VECTOR_EQ(a - b, 2, 4, 8);
    EXPECT_VECTOR_EQ(a * b, 8, 32, 128);
    EXPECT_VECTOR_EQ(a / b, 2, 2, 2);
    EXPECT_VECTOR_EQ(a * 0.25f, 1, 2, 4);
    EXPECT_VECTOR_EQ(a / 4.0f, 1, 2, 4);
    EXPECT_VECTOR_EQ(a, 4, 8, 16);  // the operands are untouched
}

// Division by a scalar multiplies by the float reciprocal, which differs from
// a true division in the last bit for these values.
TEST(ZtVector, ScalarDivisionMultipliesByTheFloatReciprocal)
{
    const ZtFloat32 third = 1.0f / 3.0f;
    ZtVector v(5, 7, 10, 0);
    v.Div(3);
    EXPECT_VECTOR_EQ(v, 5 * third, 7 * third, 10 * third);
    // These three guard the chosen values: if a true division gave the same floats, the test could
    // not tell which method was used.
    ASSERT_NE(v.x, 5.0f / 3.0f);
    ASSERT_NE(v.y, 7.0f / 3.0f);
    ASSERT_NE(v.z, 10.0f / 3.0f);
    EXPECT_VECTOR_EQ(ZtVector(5, 7, 10) / 3.0f, 5 * third, 7 * third, 10 * third);
    ZtVector w(5, 7, 10);
    w /= 3.0f;
    EXPECT_VECTOR_EQ(w, 5 * third, 7 * third, 10 * third);
}

// The zero component matters here: 0 - 0 would give +0.0, while flipping the sign gives -0.0. Only
// a bit comparison sees the difference.
TEST(ZtVector, UnaryMinusFlipsTheSignBits)
{
    const ZtVector n = -ZtVector(0, 1, -2);
    EXPECT_TRUE(SameBits(n.x, -0.0f));
    EXPECT_EQ(n.y, -1.0f);
    EXPECT_EQ(n.z, 2.0f);
}

TEST(ZtVector, LengthsProductsAndInterpolation)
{
    // The w of 100 must stay out of the sums. The squared length is 4 + 9 + 36 = 49, and the dot
    // product below is 2 - 3 + 12 = 11.
    const ZtVector a(2, 3, 6, 100);
    EXPECT_EQ(a.LengthSquare(), 49.0f);
    EXPECT_EQ(a.Length(), 7.0f);
    const ZtVector b(1, -1, 2);
    EXPECT_EQ(a.Dot(&b), 11.0f);

    ZtVector v(0, 0, 0, 5);
    const ZtVector from(0, 4, 8), to(4, 8, 16);
    // Each component is from + (to - from) * 0.25, so y is 4 + 4 * 0.25 = 5. The target keeps its
    // own w of 5, although both inputs have w = 1.
    v.Interpolate(&from, &to, 0.25f);
    EXPECT_VECTOR_EQ(v, 1, 5, 10);
    EXPECT_EQ(v.w, 5.0f);
}

TEST(ZtVector, UnitScalesOnlyWhenTheSquaredLengthIsNeitherZeroNorOne)
{
    ZtVector v(3, 4, 0, 7);
    v.Unit();
    EXPECT_VECTOR_EQ(v, 3.0f / 5.0f, 4.0f / 5.0f, 0);
    EXPECT_EQ(v.w, 7.0f);

    // With a length of zero the scale would be a division by zero, so the vector must come back
    // unchanged. Normal is held to the same rule as Unit.
    ZtVector zero(0, 0, 0, 2);
    zero.Normal();
    EXPECT_VECTOR_EQ(zero, 0, 0, 0);
    // 0.6^2 + 0.8^2 rounds to exactly 1 in float: left as it is.
    ZtVector unitish(0.6f, 0.8f, 0.0f);
    // The case depends on this: only a squared length of exactly 1 makes Unit leave the vector
    // alone.
    ASSERT_EQ(unitish.LengthSquare(), 1.0f);
    unitish.Unit();
    EXPECT_VECTOR_EQ(unitish, 0.6f, 0.8f, 0.0f);
}

// Signed overflow is undefined for plain int in C++, so callers depend on these members wrapping:
// INT_MAX + 1 becomes INT_MIN, and INT_MIN - 1 becomes INT_MAX.
TEST(ZtRotation, ArithmeticWrapsModulo2To32AndLeavesW)
{
    ZtRotation r(INT_MAX, INT_MIN, 5, 77);
    r.Add(1, -1, 1);
    EXPECT_EQ(r.x, INT_MIN);
    EXPECT_EQ(r.y, INT_MAX);
    EXPECT_EQ(r.z, 6);
    EXPECT_EQ(r.w, 77);
    const ZtRotation one(1, 1, 1);
    r.Sub(&one);
    EXPECT_EQ(r.x, INT_MAX);
    EXPECT_EQ(r.y, INT_MAX - 1);
    EXPECT_EQ(r.w, 77);

    const ZtRotation a(INT_MAX, 10, -10), b(1, 20, 30);
    // The negative of INT_MIN does not fit in an int; modulo 2^32 it is INT_MIN again.
    const ZtRotation sum = a + b, diff = a - b, neg = -ZtRotation(INT_MIN, 3, 0);
    EXPECT_EQ(sum.x, INT_MIN);
    EXPECT_EQ(sum.y, 30);
    EXPECT_EQ(sum.z, 20);
    EXPECT_EQ(diff.x, INT_MAX - 1);
    EXPECT_EQ(diff.z, -40);
    EXPECT_EQ(neg.x, INT_MIN);
    EXPECT_EQ(neg.y, -3);

    // Component by component, (1, 2, 3) + (1, 20, 30) - (1, 1, 1) = (1, 21, 32). Init then clears
    // the angles but leaves w at 4.
    ZtRotation c(1, 2, 3, 4);
    c += b;
    c -= ZtRotation(1, 1, 1);
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 21);
    EXPECT_EQ(c.z, 32);
    EXPECT_EQ(c.w, 4);
    c.Init();
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.w, 4);
}

// The translation sits in elements 12 to 14, so the point (1, 1, 1) moves to (6, 7, 8); input and
// output may be the same vector. The views share storage with mm[i][j] at m[4 * i + j]: mm[3][2]
// is m[14], which is also _43.
TEST(ZtMatrix, SixteenFloatConstructorIsInStorageOrderAndTheViewsAgree)
{
    const ZtMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    ZtVector p(1, 1, 1);
    ZtCalcPoint(&p, &m, &p);
    EXPECT_VECTOR_EQ(p, 6, 7, 8);
    EXPECT_EQ(m.mem._41, 5.0f);
    EXPECT_EQ(m.mm[3][2], 7.0f);
    EXPECT_EQ(&m.mem._43, &m.m[14]);
    EXPECT_EQ(&m.mm[1][2], &m.m[6]);
}

TEST(ZtTypes, QNGLCastHandsTheSameStorageToTheLowLevelLibrary)
{
    ZtQuaternion q(1, 2, 3, 4);
    // The low-level call writes the identity through the cast pointer. Seeing it in q shows that
    // the cast gives the object itself, not a copy.
    qnMakeUnitQuaternion(q.QNGLCast());
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    ZtMatrix m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
    const ZtVector v(1, 1, 1, 0);
    QNS_VECTOR out;
    // Scaling by 2 and adding (1, 2, 3) gives (3, 4, 5). The translation is applied although v.w
    // is 0, so w plays no part in this call.
    qnTransformVector(&out, m.QNGLCast(), reinterpret_cast<const QNS_VECTOR*>(v.QNGLCast()));
    EXPECT_VECTOR_EQ(out, 3, 4, 5);

    ZtColor c(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(c.QNGLCast()->g, 0.5f);
    EXPECT_EQ(static_cast<const void*>(c.QNGLCast()), static_cast<const void*>(&c));
}

// The packed order is alpha, red, green, blue from the top byte: 0x80FF4000 is alpha 128, red 255,
// green 64, blue 0. The expected values use the same multiplication, since a true division by 255
// may differ in the last bit.
TEST(ZtColor, UnpackingMultipliesEachByteByTheFloatNearestOneOver255)
{
    const ZtFloat32 k = 1.0f / 255.0f;
    const ZtColor c(ZtPackColor(0x80FF4000u));
    EXPECT_EQ(c.GetR(), 1.0f);
    EXPECT_EQ(c.GetG(), 64 * k);
    EXPECT_EQ(c.GetB(), 0.0f);
    EXPECT_EQ(c.GetA(), 128 * k);

    ZtColor d(0, 0, 0, 0);
    // Four different bytes, so that a swapped channel would show.
    d.SetColor(0x01020304u);
    EXPECT_EQ(d.a, 1 * k);
    EXPECT_EQ(d.r, 2 * k);
    EXPECT_EQ(d.g, 3 * k);
    EXPECT_EQ(d.b, 4 * k);
}

// SetARGB takes alpha first and SetRGBA takes it last. In packing, 0.5 * 255 = 127.5 is cut to
// 127, the 7F in the green byte. Multiplying by a scalar scales alpha along with the colours.
TEST(ZtColor, SettersAndPacking)
{
    ZtColor c(0, 0, 0, 0);
    c.SetARGB(0.5f, 1, 0, 0);
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    c.SetRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c.a, 0.4f);
    c.SetG(0.9f);
    EXPECT_EQ(c.GetG(), 0.9f);
    // Packing multiplies by 255 and truncates: 0.5 gives 127.
    const ZtColor p(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(p.GetColor(), 0xFFFF7F00u);
    const ZtColor half = p * 0.5f;
    EXPECT_EQ(half.r, 0.5f);
    EXPECT_EQ(half.a, 0.5f);
}

// Each setter is followed by a check of the fields it must leave alone: SetXYZ keeps the colour,
// SetC keeps the position, and SetUV keeps both.
TEST(ZtVertex, SettersWriteTheirFieldGroupsOnly)
{
    ZtPolygonVertex p{};
    p.SetXYZC(1, 2, 3, 0xAABBCCDDu);
    EXPECT_VECTOR_EQ(p, 1, 2, 3);
    EXPECT_EQ(p.col, 0xAABBCCDDu);
    p.SetXYZ(4, 5, 6);
    EXPECT_EQ(p.col, 0xAABBCCDDu);
    p.SetC(7);
    EXPECT_VECTOR_EQ(p, 4, 5, 6);

    ZtTextureVertex t{};
    t.SetXYZUVC(1, 2, 3, 0.25f, 0.75f, 0x11223344u);
    EXPECT_VECTOR_EQ(t, 1, 2, 3);
    EXPECT_EQ(t.u, 0.25f);
    EXPECT_EQ(t.v, 0.75f);
    EXPECT_EQ(t.col, 0x11223344u);
    t.SetUV(0.5f, 0.5f);
    EXPECT_EQ(t.col, 0x11223344u);
    EXPECT_EQ(t.x, 1.0f);

    ZtTextureNormalVertex n{};
    // Nine different arguments, so that one stored in the wrong field would show.
    n.SetXYZNXNYNZUVC(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_VECTOR_EQ(n, 1, 2, 3);
    EXPECT_EQ(n.nx, 4.0f);
    EXPECT_EQ(n.nz, 6.0f);
    EXPECT_EQ(n.u, 7.0f);
    EXPECT_EQ(n.v, 8.0f);
    EXPECT_EQ(n.col, 9u);
}

TEST(ZtVertex, UnitScalesThePositionAndRotateTurnsPositionAndNormal)
{
    ZtTextureNormalVertex v{};
    v.SetXYZNXNYNZUVC(0, 3, 4, 0, 0, 2, 0.5f, 0.5f, 1);
    // Only the position is scaled, by its length of 5; the normal keeps its length of 2.
    v.Unit();
    EXPECT_VECTOR_EQ(v, 0, 3.0f / 5.0f, 4.0f / 5.0f);
    EXPECT_EQ(v.nz, 2.0f);

    // A quarter turn about Z with a translation that Rotate must not apply.
    ZtMatrix m(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
    v.SetXYZ(1, 0, 0);
    v.SetNXNYNZ(0, 1, 0);
    // The matrix takes X to Y and Y to -X, so the position becomes (0, 1, 0) and the normal (-1,
    // 0, 0). With the translation applied, the position would be (10, 21, 30).
    v.Rotate(&m);
    EXPECT_VECTOR_EQ(v, 0, 1, 0);
    EXPECT_EQ(v.nx, -1.0f);
    EXPECT_EQ(v.ny, 0.0f);
    EXPECT_EQ(v.nz, 0.0f);
    EXPECT_EQ(v.u, 0.5f);

    ZtPolygonVertex p{};
    p.SetXYZC(0, 2, 0, 5);
    p.Rotate(&m);
    EXPECT_VECTOR_EQ(p, -2, 0, 0);
    EXPECT_EQ(p.col, 5u);
}
