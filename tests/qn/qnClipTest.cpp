// Clipping: sphere and box results against the view volume, the planes of
// both projection kinds, the GL form of the projection and object tests.
#include "qnTestModels.h"

namespace {

// Puts the clip globals into a known perspective state, the projection first and then the depth
// range. The angle 0x4000 is a quarter turn, so with aspect 1 the side planes lie at |x| = -z and
// |y| = -z: at view z -10 the volume reaches 10 to each side.
void Perspective(Float nearZ, Float farZ)
{
    QNS_CONFIG_GL cfg = {640, 480};
    qnConfigureScreen(&cfg);
    QNS_MATRIX44 p;
    qnMakePerspectiveMatrix(&p, 0x4000, 1.0f, nearZ, farZ);
    qnSetProjectionCore(&p, QNE_PROJECTION_TYPE_PERSPECTIVE);
    qnSetClipZ(nearZ, farZ);
}

struct SphereCase {
    const char* name;
    QNS_VECTOR center;
    Float radius;
    // Compared as a whole value: 0 means that the sphere crosses side planes alone, and the near
    // and far bits can combine.
    QNF_CLIP want;
};

}  // namespace

TEST(qnClip, SphereResults)
{
    Perspective(1.0f, 100.0f);
    // A sphere is outside a side once its centre lies more than a radius past the plane: x 10 at z
    // -10 is on the plane itself, while x 20 is 10 / sqrt(2) = 7.07 beyond it. Crossing near means
    // spanning z -1, as -2.5 to -0.5 does.
    const SphereCase cases[] = {
        {"inside", {0, 0, -10}, 1, QNF_CLIP_INSIDE},
        {"wholly nearer than near", {0, 0, 0.5f}, 1, QNF_CLIP_OUTSIDE},
        {"beyond far", {0, 0, -120}, 5, QNF_CLIP_OUTSIDE},
        {"crossing near", {0, 0, -1.5f}, 1, QNF_CLIP_NEAR},
        {"crossing far", {0, 0, -99}, 2, QNF_CLIP_FAR},
        {"crossing both", {0, 0, -50}, 60, QNF_CLIP_NEAR | QNF_CLIP_FAR},
        {"crossing only a side", {10, 0, -10}, 1, 0},
        {"outside a side", {20, 0, -10}, 1, QNF_CLIP_OUTSIDE},
        {"outside the top", {0, 20, -10}, 1, QNF_CLIP_OUTSIDE},
        {"a point inside", {1, 1, -10}, 0, QNF_CLIP_INSIDE},
    };
    for (const auto& c : cases) {
        Float depth = 0;
        EXPECT_EQ(qnCalcClipCore2(&c.center, c.radius, &qngUnitMatrix, &depth), c.want) << c.name;
        // The depth is the view z of the sphere's farthest point, -10 - 1 = -11 for the first row;
        // it is not checked for spheres reported outside.
        if (!(c.want & QNF_CLIP_OUTSIDE)) {
            EXPECT_FLOAT_EQ(depth, c.center.z - c.radius) << c.name;
        }
    }
}

TEST(qnClip, RadiusZeroIsNoTestForTheScaledForms)
{
    Perspective(1.0f, 100.0f);
    const QNS_VECTOR c = {0, 0, -10};
    // A marker value: with radius 0 both scaled forms return 0 without writing the depth, while
    // qnCalcClipCore2() above takes radius 0 as a point.
    Float depth = 123;
    EXPECT_EQ(qnCalcClip2(&c, 0, &qngUnitMatrix, &depth), 0u);
    EXPECT_EQ(qnCalcClipUniformScale2(&c, 0, &qngUnitMatrix, 2, &depth), 0u);
    EXPECT_EQ(depth, 123.0f);
    // the matrix's stretch scales the radius
    QNS_MATRIX s;
    qnMakeScaleMatrix(&s, 4, 4, 4);
    const QNS_VECTOR near2 = {0, 0, -0.6f};  // at view z -2.4, radius 1 grows to 4
    // The grown sphere spans z -6.4 to 1.6 and crosses the near plane. With radius 1 it would span
    // -3.4 to -1.4 and be inside, so the result depends on the scaling.
    EXPECT_EQ(qnCalcClip(&near2, 1, &s), QNF_CLIP_NEAR);
    EXPECT_FLOAT_EQ(qnEstimateMatrixScaling(&s), 4.0f);
}

TEST(qnClip, BoxReachesAlongTheMatrixAxes)
{
    Perspective(1.0f, 100.0f);
    const QNS_VECTOR c = {0, 0, 0};
    QNS_MATRIX m;
    qnMakeTranslateMatrix(&m, 0, 0, -10);
    Float depth = 0;
    EXPECT_EQ(qnCalcClipBox2(&c, 1, 1, 1, &m, &depth), QNF_CLIP_INSIDE);
    EXPECT_FLOAT_EQ(depth, -9.0f);  // the near face
    // A half extent of 9.5 along z reaches from -19.5 to -0.5, across the near plane at -1.
    EXPECT_EQ(qnCalcClipBox(&c, 1, 1, 9.5f, &m), QNF_CLIP_NEAR);
    qnRotateYMatrix(&m, &m, 0x4000);  // the long side now lies along x
    // The turn applies before the translation, so the box stays centred at z -10 and spans -11 to
    // -9 in depth. Its ends reach x 9.5, past the side plane's 9 at z -9, hence 0 rather than
    // inside.
    EXPECT_EQ(qnCalcClipBox(&c, 1, 1, 9.5f, &m), 0u);
}

TEST(qnClip, OrthographicPlanesAreTheViewBoxEdges)
{
    QNS_MATRIX44 o;
    qnMakeOrthoMatrix(&o, -4, 4, -3, 3, 1, 100);
    qnSetProjectionCore(&o, QNE_PROJECTION_TYPE_ORTHO);
    qnSetClipZ(1, 100);
    // The check is on the sum of a plane's two words, which equals the edge of the view box: 3 for
    // the top, -4 for the left.
    EXPECT_FLOAT_EQ(qngClipPlane.Top.ny + qngClipPlane.Top.nz, 3.0f);
    EXPECT_FLOAT_EQ(qngClipPlane.Left.nx + qngClipPlane.Left.nz, -4.0f);
    // With radius 1, x 3.5 reaches 4.5, past the edge at 4, while y -5 reaches up to -4, still
    // below the edge at -3.
    const QNS_VECTOR in = {0, 0, -10}, edge = {3.5f, 0, -10}, out = {0, -5, -10};
    EXPECT_EQ(qnCalcClipCore(&in, 1, &qngUnitMatrix), QNF_CLIP_INSIDE);
    EXPECT_EQ(qnCalcClipCore(&edge, 1, &qngUnitMatrix), 0u);
    EXPECT_EQ(qnCalcClipCore(&out, 1, &qngUnitMatrix), QNF_CLIP_OUTSIDE);
    // The projection type is a global that outlives the test, so it is set back for the tests that
    // run later.
    qngProjectionType = QNE_PROJECTION_TYPE_PERSPECTIVE;
}

TEST(qnClip, GLProjectionSpansMinusOneToOne)
{
    QNS_MATRIX44 p, gl;
    qnMakePerspectiveMatrix(&p, 0x3000, 1.3f, 2.0f, 80.0f);
    qnConvertProjectionMatrixGL(&gl, &p);
    // Depth after the divide for a point on the view axis: with x and y 0, only the third and
    // fourth columns of the column-major matrix count.
    const auto ndc = [&](Float z) { return (gl.m[10] * z + gl.m[14]) / (gl.m[11] * z + gl.m[15]); };
    EXPECT_NEAR(ndc(-2.0f), -1.0f, 1e-5);
    EXPECT_NEAR(ndc(-80.0f), 1.0f, 1e-5);
}

TEST(qnClip, ObjectTestUsesTheRootTransform)
{
    Perspective(1.0f, 100.0f);
    TestModel m;
    m.Add(-1, {0, 0, -10});
    m.BindInitialPose();
    m.nodes[0].InvInitMtx = qngUnitMatrix;
    QNS_OBJECT* obj = m.Object();
    obj->Radius = 1;
    EXPECT_EQ(qnCheckObjectClip(obj, nullptr), QNF_OBJECTSTATUS_INSIDE);
    QNS_MATRIX away;
    qnMakeTranslateMatrix(&away, 0, 0, 20);
    EXPECT_EQ(qnCheckObjectClip(obj, &away), QNF_OBJECTSTATUS_INVISIBLE);
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, {0, 0, 10}}});
    QNS_MOTION* mot = tm.Motion(QNF_MOTIONTYPE_ONCE, 0, 10);
    // The constant key replaces the node's own translation and puts the sphere at z 10, behind the
    // viewer. At frame 50 the once-played motion no longer applies and the node's z -10 counts
    // again.
    EXPECT_EQ(qnCheckObjectClipMotion(obj, mot, 5, nullptr), QNF_OBJECTSTATUS_INVISIBLE);
    EXPECT_EQ(qnCheckObjectClipMotion(obj, mot, 50, nullptr), QNF_OBJECTSTATUS_INSIDE);  // past the end
    mot->fType = QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP;
    EXPECT_EQ(qnCheckObjectClipMotion(obj, mot, 5, nullptr), 0xFFFFFFFFu);
}

TEST(qnClip, ExtensionNamesMatchOnlyWhole)
{
    struct Case { const char* list; const char* name; bool want; };
    // A name counts when it is bounded by spaces or the ends of the list. A hit inside a longer
    // word does not end the search, so the whole name after GL_NV_half_floatX is still found.
    const Case cases[] = {
        {"GL_ARB_multitexture GL_NV_half_float_extended GL_EXT_fog_coord", "GL_NV_half_float", false},
        {"GL_ARB_multitexture XGL_NV_half_float GL_EXT_fog_coord", "GL_NV_half_float", false},
        {"XGL_NV_half_float", "GL_NV_half_float", false},
        {"GL_ARB_multitexture GL_EXT_fog_coord", "GL_EXT_fog_coord", true},
        {"GL_ARB_multitexture GL_EXT_fog_coord", "GL_ARB_multitexture", true},
        {"GL_NV_half_floatX GL_NV_half_float", "GL_NV_half_float", true},   // a later whole occurrence
        {"XGL_NV_half_float GL_NV_half_float ", "GL_NV_half_float", true},
        {"GL_NV_half_float", "GL_NV_half_float", true},
        {"", "GL_NV_half_float", false},
        {"GL_NV_half_float", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnIsExtensionSupported(c.list, c.name) == QNE_TRUE, c.want) << c.list << " / " << c.name;
}

TEST(qnClip, RectangleBeforeAnyProjectionKeepsThePlanesZero)
{
    // No projection yet: setting the rectangle must not turn the zero planes
    // into NaN, which would report every shape in the depth range as inside.
    for (QNE_PROJECTION_TYPE type : {QNE_PROJECTION_TYPE_PERSPECTIVE, QNE_PROJECTION_TYPE_ORTHO}) {
        QNS_CONFIG_GL cfg = {640, 480};
        qnConfigureScreen(&cfg);
        const QNS_MATRIX44 zero{};
        qnSetProjectionCore(&zero, type);
        const QNS_VECTOR2D rect[2] = {{0, 0}, {639, 479}};
        qnSetClipScreenCoordinates(rect);
        // Reads eight consecutive floats from Top.ny on, which relies on the plane words lying
        // next to each other in qngClipPlane.
        const Float* w = &qngClipPlane.Top.ny;
        for (int k = 0; k < 8; ++k) EXPECT_EQ(w[k], 0.0f) << "type " << type << " word " << k;
        const QNS_VECTOR c = {0, 0, -10};
        EXPECT_EQ(qnCalcClipCore(&c, 1.0f, &qngUnitMatrix), QNF_CLIP(0)) << "type " << type;
    }
}

// The node-status pass picks its test by node flags and mode: the box when
// the node has one (unless refused), the sphere scaled by the node's own
// matrix or by the root scale otherwise; a node without a palette slot is
// tested only in the all-nodes mode.
TEST(qnClip, NodeStatusPassChoosesItsTestByFlagsAndMode)
{
    Perspective(1.0f, 100.0f);
    QNS_MATRIX at10, at10x10;
    qnMakeTranslateMatrix(&at10, 0, 0, -10);
    QNS_MATRIX s;
    qnMakeScaleMatrix(&s, 10, 10, 10);
    // The scale applies first, so the centre stays at z -10 and just a radius taken through the
    // matrix grows tenfold.
    qnMultiplyMatrix(&at10x10, &at10, &s);
    struct Case {
        const char* name;
        Uint32 fType;
        Sint16 iMatrix;
        const QNS_MATRIX* mtx;
        Float rootscale;
        QNF_SETNODESTATUS mode;
        QNF_NODESTATUS want;
        Float depth;   // NAN: not written
    };
    const Float kNone = std::nanf("");
    // The box spans z -19.5 to -0.5, the plain sphere -11 to -9 and the tenfold sphere -20 to 0,
    // across the near plane. A box reports its near face as the depth, a sphere its farthest
    // point.
    const Case cases[] = {
        {"box", QNF_NODETYPE_BOUNDING_BOX, 0, &at10, 1, 1, QNF_CLIP_NEAR, -0.5f},
        {"box refused by the node", QNF_NODETYPE_BOUNDING_BOX | QNF_NODETYPE_NO_BOX_CLIP, 0, &at10, 1, 1,
         QNF_CLIP_INSIDE, -11},
        {"box refused by the mode", QNF_NODETYPE_BOUNDING_BOX, 0, &at10, 1, 1 | QNF_SETNODESTATUS_NO_BOX,
         QNF_CLIP_INSIDE, -11},
        {"sphere by the root scale", 0, 0, &at10, 10, 1, QNF_CLIP_NEAR, -20},
        {"root scale over the node's own", 0, 0, &at10x10, 1, 1, QNF_CLIP_INSIDE, -11},
        {"sphere by the node's own scale", 0, 0, &at10x10, 1, QNF_SETNODESTATUS_NODE_SCALE, QNF_CLIP_NEAR, -20},
        {"no palette slot", 0, -1, &at10, 10, 1, 0, kNone},
        {"no palette slot, all nodes", 0, -1, &at10, 10, QNF_SETNODESTATUS_ALL_NODES, QNF_CLIP_NEAR, -20},
        {"mode 0", 0, 0, &at10, 10, 0, 0, kNone},
        {"hidden, then tested", QNF_NODETYPE_HIDE, 0, &at10, 1, 1, QNF_NODESTATUS_HIDE | QNF_CLIP_INSIDE, -11},
    };
    for (const Case& c : cases) {
        QNS_NODE node{};
        node.fType = c.fType;
        node.iMatrix = c.iMatrix;
        node.iParent = node.iChild = node.iSibling = -1;
        node.Radius = 1;
        node.SIIKBoneLength = 1;   // the box's x half extent
        node.BoundingBoxY = 1;
        node.BoundingBoxZ = 9.5f;
        QNF_NODESTATUS st = 0;
        Float depth = kNone;
        qnCalcClipSetNodeStatus2(&st, &depth, &node, 0, c.mtx, c.rootscale, c.mode);
        EXPECT_EQ(st, c.want) << c.name;
        // NaN is unequal even to itself, so it needs its own check. It is the depth that tells a
        // skipped node from a tested one, since the status starts at 0.
        if (std::isnan(c.depth)) {
            EXPECT_TRUE(std::isnan(depth)) << c.name;
        } else {
            EXPECT_FLOAT_EQ(depth, c.depth) << c.name;
        }
    }
}
