// Renderable base and model-renderable base: defaults, colour control,
// flags and the camera distance.
#include "QmkRuntimeFixture.h"
#include "QmkSpangleBase.h"

#include <gtest/gtest.h>

namespace {

// Minimal concrete renderable: it supplies AttachResource so the base can be instantiated, and the
// tests below see the base's own behaviour.
class Plain : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
};

void ExpectColor(const QmColorReal* c, QmFloat32 r, QmFloat32 g, QmFloat32 b, QmFloat32 a, const char* what)
{
    EXPECT_FLOAT_EQ(c->_r, r) << what;
    EXPECT_FLOAT_EQ(c->_g, g) << what;
    EXPECT_FLOAT_EQ(c->_b, b) << what;
    EXPECT_FLOAT_EQ(c->_a, a) << what;
}

}  // namespace

TEST(QmkSpangleBase, FreshRenderableHasTheNeutralDefaults)
{
    Plain s;
    EXPECT_EQ(s.GetTag(), QMK_TAG('Q', 'P', 'S', 'B'));
    EXPECT_EQ(s.GetBlendType(), 3u);
    EXPECT_EQ(s.GetDrawActionType(), 1u);
    EXPECT_EQ(s.GetSortGroup(), 0u);
    EXPECT_EQ(s.CheckSpangleBaseFlag(~0u), 0u);
    // In a 4x4 matrix stored as 16 floats the diagonal sits at indices 0, 5, 10 and 15, the
    // multiples of five, so this checks for a unit matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.GetMatrixPtr()->m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    ExpectColor(s.GetMaterialColor(), 0, 0, 0, 0, "material");
    ExpectColor(s.GetGeneralColor(), 0, 0, 0, 0, "general");
    // The cast picks the camera overload, since a bare nullptr would also fit the vector one used
    // further down. Without a camera the base answers -1.
    EXPECT_EQ(s.GetDistanceToCamera(static_cast<QmkCamera*>(nullptr)), -1.0f);
    EXPECT_EQ(s.GetTextureSurfaceNumber(), -1);
    QmMatrix out;
    // A non-unit value is planted first, so the 1 read back proves that GetNodeMatrix wrote a unit
    // matrix even though it returned 0.
    out.m[0] = 5;
    EXPECT_EQ(s.GetNodeMatrix(&out, 3u), 0u);
    EXPECT_EQ(out.m[0], 1.0f);
    EXPECT_EQ(s.GetCalculateMotionMoved(&out, 0, 1.0f), 1u);
}

TEST(QmkSpangleBase, ColourControlByMode)
{
    struct Case {
        QmUint32 mode;
        QmFloat32 r, g, b, a;
    };
    // The components differ so that a mixed-up channel shows. Modulation gives 0.5 * 2 = 1 for
    // blue and 0.25 * 0.25 = 0.0625 for alpha.
    const QmColorReal by = {0.5f, 1.0f, 2.0f, 0.25f};
    const Case cases[] = {
        {QMK_COLOR_BLEND_MODULATION, 0.25f, 0.5f, 1.0f, 0.0625f},
        {QMK_COLOR_BLEND_ADDITION, 1.0f, 1.5f, 2.5f, 0.5f},
        {QMK_COLOR_BLEND_SUBTRACTION, 0.0f, -0.5f, -1.5f, 0.0f},  // no clamping
        {QMK_COLOR_BLEND_REPLACE, 0.5f, 1.0f, 2.0f, 0.25f},
        {7, 0.5f, 0.5f, 0.5f, 0.25f},  // unknown: unchanged
    };
    for (const Case& c : cases) {
        // A fresh object per mode keeps one mode's result from becoming the next one's input.
        Plain s;
        s.SetMaterialColor({0.5f, 0.5f, 0.5f, 0.25f});
        s.SetGeneralColor({0.5f, 0.5f, 0.5f, 0.25f});
        s.CtrlMaterialColor(c.mode, &by);
        s.CtrlGeneralColor(c.mode, &by);
        ExpectColor(s.GetMaterialColor(), c.r, c.g, c.b, c.a, "material");
        ExpectColor(s.GetGeneralColor(), c.r, c.g, c.b, c.a, "general");
    }
}

TEST(QmkSpangleBase, FlagsAndSquaredDistance)
{
    Plain s;
    s.SetSpangleBaseFlag(1, 0x20000 | 0x40);
    s.SetTranslucentFlag(1)->SetUseMaterialColor(1);
    EXPECT_EQ(s.GetTranslucentFlag(), 0x08u);
    s.SetSpangleBaseFlag(0, 0x20000);
    // What remains is 0x40 set by hand, 0x08 for translucency and 0x02 for the material colour:
    // 0x4A. Clearing 0x20000 leaves the others alone.
    EXPECT_EQ(s.CheckSpangleBaseFlag(~0u), 0x4Au);
    s.ClearAllFlags();
    EXPECT_EQ(s.CheckSpangleBaseFlag(~0u), 0u);

    QmMatrix m;
    qnMakeTranslateMatrix(&m, 3, 4, 0);
    s.SetMatrix(&m);
    QmVector origin(0, 0, 0);
    // The distance stays squared: 3 * 3 + 4 * 4 = 25, with no root taken.
    EXPECT_EQ(s.GetDistanceToCamera(&origin), 25.0f);
}

TEST(QmkSpangleObject, StoresFramesLinkAndSurfaceAndRefusesUnknownMotionTypes)
{
    QmkSpangleObject o;
    EXPECT_EQ(o.GetTag(), QMK_TAG('Q', 'B', 'P', 'M'));
    EXPECT_EQ(o.GetTextureSurfaceNumber(), -1);
    EXPECT_EQ(o.AttachResource(nullptr), 0u);
    o.SetTextureSurfaceNumber(3);
    EXPECT_EQ(o.GetTextureSurfaceNumber(), 3);
    // The one-argument form writes the frame of motion type 0.
    o.SetMotionFrame(4.5f);
    o.SetMotionFrame(2u, 7.0f);
    o.SetMotionFrame(3u, 9.0f);
    EXPECT_EQ(o.GetMotionFrame(0), 4.5f);
    EXPECT_EQ(o.GetMotionFrame(1), 0.0f);
    EXPECT_EQ(o.GetMotionFrame(2), 7.0f);
    // Type 3 is out of range: the store above is dropped and the read answers 0, while type 1
    // answers 0 because it was never set.
    EXPECT_EQ(o.GetMotionFrame(3), 0.0f);
    o.SetMotionLinkFrame(12.0f, 0.25f);
    EXPECT_EQ(o.GetMotionLinkFrame(), 12.0f);
    EXPECT_EQ(o.GetMotionLinkRate(), 0.25f);
}
