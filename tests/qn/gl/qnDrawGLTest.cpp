// Object drawing against a real context: pixels of the sample models, CPU
// and GPU skinning agreeing, morph weights, the common format, the material
// callback's redraw, and copies that draw like their source.
#include "Deform/qnMorph.h"
#include "Deform/qnPliable.h"
#include "Draw/qnCopyObject.h"
#include "Draw/qnDebugDraw.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterial.h"
#include "Light/qnLight.h"
#include "Matrix/qnMatrixPalette.h"
#include "Shader/qnShader.h"
#include "qnGLFixture.h"
#include "qnGuardedData.h"
#include "qnHumanoid.h"
#include "qnSampleModels.h"
#include "qnTestModels.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <dlfcn.h>

// Every array lock the draws take, counted on its way to the driver.
static int g_arrayLocks = 0;
extern "C" void glLockArraysEXT(GLint first, GLsizei count)
{
    ++g_arrayLocks;
    using Lock = void (*)(GLint, GLsizei);
    static const auto real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "glLockArraysEXT"));
    if (real) real(first, count);
}

namespace {

// The samples a draw covers, every face counted: no depth test, nothing
// written, counted by the occlusion query given.
long CoveredSamples(GLuint query, const std::function<void()>& draw)
{
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    GLuint n = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
    return long(n);
}

class QnDrawGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        // Orthographic view of -2..2 in x and y, looking down -z.
        QNS_MATRIX44 proj;
        qnMakeOrthoMatrix(&proj, -2, 2, -2, 2, 0.1f, 100.0f);
        qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
        qnMakeTranslateMatrix(&view_, 0, 0, -10);
        glEnable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        qnSetMaterialCallback(nullptr);
        QnGLTest::TearDown();
    }
    // Pixel column and row of a view-space point (x, y), rows from the top.
    static int Col(Float x) { return int((x + 2.0f) / 4.0f * kSize); }
    static int Row(Float y) { return int((2.0f - y) / 4.0f * kSize); }
    bool Drawn(Float x, Float y)
    {
        const auto p = Pixel(Col(x), Row(y));
        return p[0] | p[1] | p[2];
    }
    // The brightest pixel around (x, y): a line may fall on either side of a
    // pixel edge.
    std::array<unsigned, 4> Near(Float x, Float y)
    {
        std::array<unsigned, 4> best{};
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const auto p = Pixel(Col(x) + dc, Row(y) + dr);
                if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
            }
        return best;
    }
    std::vector<Uint8> ReadAll()
    {
        std::vector<Uint8> px(size_t(4 * kSize * kSize));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    long LitPixels()
    {
        long lit = 0;
        const auto px = ReadAll();
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] | px[i + 1] | px[i + 2]) ++lit;
        return lit;
    }

    QNS_MATRIX view_;
};

TEST_F(QnDrawGLTest, CubeDrawsItsFrontFaceColourInsideAndNothingOutside)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    // The +z face (index 5, ABGR 0xFFFFFF00: cyan) faces the camera.
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
    EXPECT_FALSE(Drawn(0.7f, 0.0f));
    EXPECT_FALSE(Drawn(0.0f, -0.7f));
}

TEST_F(QnDrawGLTest, DrawFlagsAndMasksThatSelectNothingDrawNothing)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX pal[1] = {view_};
    struct Case { QNF_SUBOBJTYPE mask; QNF_DRAWOBJ flag; bool drawn; };
    const Case cases[] = {
        {QNF_SUBOBJTYPE_ALL, QNF_DRAWOBJ_NODRAW, false},
        {0x1, 0, false},        // a draw type but no matrix mode
        {0x201, 0, false},      // the blended subobjects only
        {0x101, 0, true},       // opaque rigid
    };
    for (const Case& c : cases) {
        Clear();
        qngDrawCallBackVal.iSubobject = -7;
        qnDrawObject(&cube->obj, pal, nullptr, c.mask, c.flag);
        EXPECT_EQ(Drawn(0, 0), c.drawn) << "mask " << c.mask << " flag " << c.flag;
        if (c.flag & QNF_DRAWOBJ_NODRAW) {
            EXPECT_EQ(qngDrawCallBackVal.iSubobject, -7);
        }
    }
}

TEST_F(QnDrawGLTest, HiddenNodeSkipsItsMeshsets)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX pal[1] = {view_};
    QNF_NODESTATUS status[1] = {QNF_NODESTATUS_HIDE};
    qnDrawObject(&cube->obj, pal, status, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_FALSE(Drawn(0, 0));
    status[0] = 0;
    qnDrawObjectInitialPose(&cube->obj, &view_, status, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_TRUE(Drawn(0, 0));
}

// A palette turning the strip's upper bone by 30 degrees about z.
void StripPalette(const QNS_MATRIX& view, QNS_MATRIX pal[2])
{
    pal[0] = view;
    QNS_MATRIX m = view;
    qnTranslateMatrix(&m, &m, 0, 1, 0);
    qnRotateZMatrix(&m, &m, 0x1555);
    qnTranslateMatrix(&m, &m, 0, -1, 0);
    pal[1] = m;
}

// A pliable object of obj laid out in block and skinned by pal.
QNS_PLIABLEOBJ* SkinnedPliable(std::vector<Uint64>& block, const QNS_OBJECT* obj, const QNS_MATRIX* pal,
                               QNF_CALCPLIABLE flag = 0)
{
    const Uint32 size = qnCalcPliableObjectBufferSize(obj, flag);
    block.assign(size / 8 + 1, 0);
    auto* p = reinterpret_cast<QNS_PLIABLEOBJ*>(block.data());
    EXPECT_EQ(qnInitPliableObject(p, obj, flag), size);
    EXPECT_EQ(p->Size, size);
    qnCalcPliableObject(p, pal, 0);
    return p;
}

TEST_F(QnDrawGLTest, SkinnedStripDrawsTheSameOnTheCpuAndWithTheShader)
{
    ASSERT_EQ(BuildShaders(), 0);
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    qnRegistObjectShaderProfilesGL(&strip->obj, QNF_DRAWOBJ_STDSHADER);
    ASSERT_EQ(BuildShaders(), 0);

    qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    const auto cpu = ReadAll();
    Clear();
    qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, QNF_DRAWOBJ_STDSHADER);
    const auto gpu = ReadAll();
    glUseProgramObjectARB(0);

    long covered = 0, differ = 0;
    for (size_t i = 0; i < cpu.size(); i += 4) {
        if (cpu[i] > 128) ++covered;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(cpu[i + c]) - int(gpu[i + c])) > 1) {
                ++differ;
                break;
            }
    }
    EXPECT_GT(covered, 500);
    // Edge pixels may fall either way between two rasterisations.
    EXPECT_LE(differ, covered / 50) << differ << " of " << covered;
    // The bent top has left the rest pose's column: x = 0.45 at y = 1.9 is
    // inside the straight strip but outside the bent one.
    const auto top = Pixel(Col(0.45f), Row(1.9f));
    EXPECT_EQ(top[0], 0u);
    EXPECT_TRUE(Drawn(0.0f, 0.2f));
}

TEST_F(QnDrawGLTest, PliableObjectDrawsLikeTheCpuBlend)
{
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    const auto blend = ReadAll();
    Clear();
    std::vector<Uint64> block;
    qnDrawPliableObject(SkinnedPliable(block, &strip->obj, pal), nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    const auto pliable = ReadAll();
    long differ = 0;
    for (size_t i = 0; i < blend.size(); i += 4)
        if (std::abs(int(blend[i]) - int(pliable[i])) > 1) ++differ;
    EXPECT_LE(differ, 20);
    EXPECT_TRUE(Drawn(0.0f, 0.2f));
}

// Skinned data in a GL buffer object draws the client block's picture; the
// block then holds no vertex data, and deleting frees the buffer.
TEST_F(QnDrawGLTest, PliableObjectInABufferObjectDrawsLikeTheClientOne)
{
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    std::vector<Uint64> block, bblock;
    QNS_PLIABLEOBJ* client = SkinnedPliable(block, &strip->obj, pal);
    qnDrawPliableObject(client, nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    const auto want = ReadAll();
    EXPECT_TRUE(Drawn(0.0f, 0.2f));

    QNS_PLIABLEOBJ* bound = SkinnedPliable(bblock, &strip->obj, pal, QNF_CALCPLIABLE_BUFFER);
    // The vertex data (ten float positions, ten colours) is in the buffer.
    const auto* cd = static_cast<const QNS_VTXLIST_GL_DESC*>(client->pBuffer[0].pVtxList);
    EXPECT_EQ(cd->VertexBufferSize, 10 * 12 + 10 * 4);
    EXPECT_EQ(bound->Size + Uint32(cd->VertexBufferSize), client->Size);
    ASSERT_TRUE(bound->pBuffer[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
    auto* d = static_cast<QNS_VTXLIST_GL_DESC*>(bound->pBuffer[0].pVtxList);
    ASSERT_NE(d->BufferName, 0u);
    Clear();
    qnDrawPliableObject(bound, nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_TRUE(ReadAll() == want);
    const GLuint name = d->BufferName;
    qnExitPliableObject(bound);
    EXPECT_EQ(d->BufferName, 0u);
    EXPECT_FALSE(glIsBuffer(name));
}

// Several pliable objects of one object, each skinned by its own palette,
// drawn meshset by meshset; an instance whose node is hidden is left out.
TEST_F(QnDrawGLTest, MultiPliableDrawsEachInstance)
{
    auto strip = qnMakeSampleSkinnedStrip();
    std::vector<Uint64> blocks[3];
    QNS_PLIABLEOBJ* objs[3];
    for (int k = 0; k < 3; ++k) {
        QNS_MATRIX base = view_, pal[2];
        qnTranslateMatrix(&base, &base, Float(k - 1) * 1.2f, -1.0f, 0);
        pal[0] = pal[1] = base;
        objs[k] = SkinnedPliable(blocks[k], &strip->obj, pal);
    }
    const QNF_NODESTATUS hidden[2] = {QNF_NODESTATUS_HIDE, QNF_NODESTATUS_HIDE};
    const QNF_NODESTATUS* status[3] = {nullptr, hidden, nullptr};
    qnDrawMultiPliableObject(objs, nullptr, status, QNF_SUBOBJTYPE_ALL, 0, 3);
    EXPECT_TRUE(Drawn(-1.2f, 0.0f));
    EXPECT_FALSE(Drawn(0.0f, 0.0f));
    EXPECT_TRUE(Drawn(1.2f, 0.0f));
}

TEST_F(QnDrawGLTest, MorphWeightMovesTheQuadEdge)
{
    auto quad = qnMakeSampleMorphQuad();
    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    const Uint32 size = qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag);
    std::vector<Uint64> block(size / 8 + 1);
    auto* mobj = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
    ASSERT_EQ(qnInitMorphObject(mobj, &quad->obj, &quad->targets, flag), size);
    QNS_MATRIX pal[1] = {view_};
    // Half widths 0.5, 0.75 and 1: probes at x = 0.6 and 0.9.
    struct Case { Float w; bool at06, at09; };
    for (const Case& c : {Case{0.0f, false, false}, Case{0.5f, true, false}, Case{1.0f, true, true}}) {
        Clear();
        qnCalcMorphObject(mobj, &quad->obj, &quad->targets, &c.w, flag);
        qnDrawMorphObject(mobj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_TRUE(Drawn(0.0f, 0.0f)) << c.w;
        EXPECT_EQ(Drawn(0.6f, 0.0f), c.at06) << c.w;
        EXPECT_EQ(Drawn(0.9f, 0.0f), c.at09) << c.w;
    }
}

// The set-up's own tables and GL buffers change where the morph lives, not
// what it draws.
TEST_F(QnDrawGLTest, MorphInBuffersOrWithCopiedTablesDrawsTheSame)
{
    auto quad = qnMakeSampleMorphQuad();
    const QNF_CALCMORPH plain = QNF_CALCMORPH_ALL_CHANNELS;
    for (QNF_CALCMORPH extra : {QNF_CALCMORPH_BUFFER, QNF_CALCMORPH_COPY_OBJECT,
                                QNF_CALCMORPH_BUFFER | QNF_CALCMORPH_COPY_OBJECT}) {
        SCOPED_TRACE(extra);
        const QNF_CALCMORPH flag = plain | extra;
        const Uint32 size = qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag);
        std::vector<Uint64> block(size / 8 + 1);
        auto* mobj = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
        ASSERT_EQ(qnInitMorphObject(mobj, &quad->obj, &quad->targets, flag), size);
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(mobj->pVtxListPtrList[0].pVtxList);
        if (extra & QNF_CALCMORPH_BUFFER) {
            EXPECT_EQ(mobj->pVtxListPtrList[0].fType, QNF_VTXTYPE_GL | QNF_VTXTYPE_BUFFER_OBJECT);
            EXPECT_NE(d->BufferName, 0u);
            EXPECT_EQ(d->pVertexBuffer, nullptr);
        }
        if (extra & QNF_CALCMORPH_COPY_OBJECT) {
            EXPECT_NE(mobj->pMatPtrList, quad->obj.pMatPtrList);
            EXPECT_NE(mobj->pSubobjList, quad->obj.pSubobjList);
        }
        QNS_MATRIX pal[1] = {view_};
        for (Float w : {0.0f, 1.0f}) {
            Clear();
            qnCalcMorphObject(mobj, &quad->obj, &quad->targets, &w, flag);
            qnDrawMorphObject(mobj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
            EXPECT_TRUE(Drawn(0.0f, 0.0f)) << w;
            EXPECT_EQ(Drawn(0.9f, 0.0f), w == 1.0f) << w;
        }
        if (extra & QNF_CALCMORPH_BUFFER) {
            GLuint name = d->BufferName;
            glDeleteBuffers(1, &name);
            qnDeleteBufferObjectGL(mobj);   // the primitive lists' buffers
        }
    }
}

TEST_F(QnDrawGLTest, CommonFormatQuadDrawsItsColours)
{
    auto quad = qnMakeSampleCommonQuad();
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{255, 255, 0, 255}));
    EXPECT_FALSE(Drawn(0.7f, 0));
    // Any debug colouring mode leaves the vertex colours out (mode 1: the wire colour, white).
    Clear();
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x1000);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    long white = 0, yellow = 0;
    const auto px = ReadAll();
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i] == 255 && px[i + 1] == 255) (px[i + 2] == 255 ? white : yellow) += 1;
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(yellow, 0);
    EXPECT_FALSE(Drawn(0, 0));  // no fill in wireframe
}

// Weighted common-format positions blend palette matrices by their stored
// ratios: two weights Ratio and 1 - Ratio, four as they stand (unnormalised).
TEST_F(QnDrawGLTest, CommonFormatWeightsBlendThePalette)
{
    QNS_MATRIX pal[2] = {view_, view_};
    qnTranslateMatrix(&pal[0], &pal[0], -1.2f, 0, 0);
    qnTranslateMatrix(&pal[1], &pal[1], 1.2f, 0, 0);
    const QNS_VECTOR corner[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    struct Case { const char* name; bool four; Float ratio; Float at; bool atCentre; };
    const Case cases[] = {
        {"two, ratio 1: matrix Index0", false, 1.0f, -1.2f, false},
        {"two, ratio 0: matrix Index1", false, 0.0f, 1.2f, false},
        {"two, halfway", false, 0.5f, 0.0f, true},
        {"four, 0.5 of matrix 1 alone: halved about its origin", true, 0.5f, 0.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quad = qnMakeSampleCommonQuad();
        quad->obj.nMtxPal = 2;
        std::vector<QNS_COMMON_PW2> pw2(4);
        std::vector<QNS_COMMON_PW4> pw4(4);
        for (int i = 0; i < 4; ++i) {
            pw2[size_t(i)] = {corner[i], {0, 1, c.ratio}};
            pw4[size_t(i)] = {corner[i], {{1, c.ratio}, {0, 0.0f}, {0, 0.0f}, {1, 0.0f}}};
        }
        if (c.four) quad->clist.List0 = {QNF_VTXARRAYTYPE_PW4, 4, 44, pw4.data()};
        else quad->clist.List0 = {QNF_VTXARRAYTYPE_PW2, 4, 24, pw2.data()};
        Clear();
        qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_TRUE(Drawn(c.at, 0.0f));
        EXPECT_EQ(Drawn(0.0f, 0.0f), c.atCentre);
        if (c.four) {
            EXPECT_FALSE(Drawn(1.2f + 0.4f, 0.0f));   // half width 0.25 about x = 0.6
        }
    }
}

// A clockwise strip list sets the front face for its draw and leaves it
// counter-clockwise.
TEST_F(QnDrawGLTest, CommonFormatClockwiseStripsRestoreTheFrontFace)
{
    auto quad = qnMakeSampleCommonQuad();
    const Uint16 sets[8] = {0, 0, 1, 1, 3, 3, 2, 2};
    const Uint16 length[1] = {4};
    QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R strips = {QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R, 2, 1,
                                                   const_cast<Uint16*>(length), const_cast<Uint16*>(sets)};
    quad->pptr = {QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R, &strips};
    QNS_MATRIX pal[1] = {view_};
    glFrontFace(GL_CCW);
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_TRUE(Drawn(0.0f, 0.0f));
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);
}

TEST_F(QnDrawGLTest, CommonFormatIndexPastItsListSendsNothing)
{
    auto quad = qnMakeSampleCommonQuad();
    reinterpret_cast<Uint16*>(quad->indexData.data())[0] = 9;  // corner 0's position
    QNS_MATRIX pal[1] = {view_};
    testing::internal::CaptureStdout();
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Data Error."), std::string::npos);
    // Three corners left: the quad's triangle through corners 1, 2, 3 (or nothing) but never past the quad.
    EXPECT_FALSE(Drawn(0.7f, 0));
}

int g_calls = 0;
QNE_BOOL RedrawOnce(QNS_DRAWCALLBACK_VAL* val)
{
    ++g_calls;
    val->bReDraw = g_calls == 1 ? QNE_TRUE : QNE_FALSE;
    return qnPutMaterialCore(val);
}
QNE_BOOL RefuseAndRedraw(QNS_DRAWCALLBACK_VAL* val)
{
    ++g_calls;
    val->bReDraw = g_calls < 3 ? QNE_TRUE : QNE_FALSE;
    return QNE_FALSE;
}

TEST_F(QnDrawGLTest, RedrawCallbackCounts)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX pal[1] = {view_};
    struct Case { QNS_MATERIALCALLBACK_FUNC func; bool initialPose; int calls; bool drawn; };
    const Case cases[] = {
        {RedrawOnce, false, 2, true},        // set on the first pass, cleared on the second
        {RefuseAndRedraw, false, 1, false},  // a refusal ends the meshset in the palette draw
        {RefuseAndRedraw, true, 3, false},   // the initial-pose draw asks again
    };
    for (const Case& c : cases) {
        Clear();
        g_calls = 0;
        qnSetMaterialCallback(c.func);
        if (c.initialPose) qnDrawObjectInitialPose(&cube->obj, &view_, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        else qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(Drawn(0, 0), c.drawn);
    }
}

// On its first pass the callback moves the model-view 1.2 to the right and
// asks for a second pass; the rigid matrix is loaded before the first pass
// only, so the second pass draws where the first one did.
QNE_BOOL ShiftThenRedraw(QNS_DRAWCALLBACK_VAL* val)
{
    ++g_calls;
    if (g_calls == 1) {
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1.2f, 0, 0);
    }
    val->bReDraw = g_calls == 1 ? QNE_TRUE : QNE_FALSE;
    return qnPutMaterialCore(val);
}

TEST_F(QnDrawGLTest, RedrawPassesShareTheRigidMatrixLoadedOnce)
{
    auto cube = qnMakeSampleCube();
    ASSERT_TRUE(cube->subobj.fType & QNF_SUBOBJTYPE_RIGID);
    QNS_MATRIX pal[1] = {view_};
    g_calls = 0;
    qnSetMaterialCallback(ShiftThenRedraw);
    qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(g_calls, 2);
    EXPECT_TRUE(Drawn(1.2f, 0));
    EXPECT_FALSE(Drawn(-0.3f, 0));   // inside the cube at its palette place, outside the shifted one
}

// Meshsets in a row that share a vertex list bind and lock it once, however
// many palettes draw them; another list between them is bound anew.
TEST_F(QnDrawGLTest, MeshsetsThatShareAVertexListLockItOnce)
{
    if (!qngGLCaps.EXT_compiled_vertex_array) GTEST_SKIP() << "no compiled vertex arrays";
    auto cube = qnMakeSampleCube();
    QNS_VTXLISTPTR lists[2] = {cube->vptr, cube->vptr};
    cube->obj.nVtxList = 2;
    cube->obj.pVtxListPtrList = lists;
    QNS_MATRIX pal[1] = {view_};
    const QNS_MATRIX* pals[3] = {pal, pal, pal};
    enum Entry { Palette, InitialPose, Multi };
    struct Case { Entry entry; std::vector<Sint32> lists; int locks; };
    const Case cases[] = {
        {Palette, {0, 0, 0}, 1},
        {Palette, {0, 1, 0}, 3},
        {Palette, {1, 1, 0, 0}, 2},
        {InitialPose, {0, 0, 1, 1}, 2},
        {Multi, {0, 0}, 1},   // three instances
        {Multi, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        std::vector<QNS_MESHSET> sets(c.lists.size(), cube->meshset);
        for (size_t i = 0; i < sets.size(); ++i) sets[i].iVtxList = c.lists[i];
        cube->subobj.nMeshset = Sint32(sets.size());
        cube->subobj.pMeshsetList = sets.data();
        Clear();
        g_arrayLocks = 0;
        if (c.entry == Palette) qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        if (c.entry == InitialPose) qnDrawObjectInitialPose(&cube->obj, &view_, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        if (c.entry == Multi) qnDrawMultiObject(&cube->obj, pals, nullptr, QNF_SUBOBJTYPE_ALL, 0, 3);
        EXPECT_EQ(g_arrayLocks, c.locks) << "entry " << int(c.entry) << ", " << sets.size() << " meshsets";
        EXPECT_TRUE(Drawn(0, 0));
    }
}

std::vector<Sint32> g_order;
QNE_BOOL RecordMeshset(QNS_DRAWCALLBACK_VAL* val)
{
    g_order.push_back(val->iMeshset);
    return QNE_FALSE;
}

// The sorted draw visits meshsets by higher material first and, within one
// material, the nearer node (larger depth) first, reporting each meshset's
// own index; hidden nodes are skipped.
TEST_F(QnDrawGLTest, SortedDrawOrdersByMaterialThenDepth)
{
    auto cube = qnMakeSampleCube();
    std::vector<QNS_NODE> nodes(4, cube->nodes[0]);
    for (auto& n : nodes) n.iChild = n.iSibling = n.iParent = -1;
    std::vector<QNS_MATERIALPTR> mats(3, cube->mptr);
    std::vector<QNS_MESHSET> sets(4, cube->meshset);
    const Sint32 material[4] = {1, 2, 2, 0};
    for (Sint32 i = 0; i < 4; ++i) sets[size_t(i)].iNode = i, sets[size_t(i)].iMaterial = material[i];
    cube->obj.nNode = 4;
    cube->obj.pNodeList = nodes.data();
    cube->obj.nMaterial = 3;
    cube->obj.pMatPtrList = mats.data();
    cube->subobj.nMeshset = 4;
    cube->subobj.pMeshsetList = sets.data();
    const Float depth[4] = {5.0f, -1.0f, 3.0f, 0.0f};
    qnSetMaterialCallback(RecordMeshset);
    g_order.clear();
    qnDrawObjectInitialPoseSort(&cube->obj, &view_, nullptr, depth, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(g_order, (std::vector<Sint32>{2, 1, 0, 3}));
    const QNF_NODESTATUS status[4] = {0, QNF_NODESTATUS_HIDE, 0, 0};
    g_order.clear();
    qnDrawObjectInitialPoseSort(&cube->obj, &view_, status, depth, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(g_order, (std::vector<Sint32>{2, 0, 3}));
}

std::vector<QNS_DRAWCALLBACK_VAL> g_records;
QNE_BOOL RecordCallback(QNS_DRAWCALLBACK_VAL* val)
{
    g_records.push_back(*val);
    return QNE_FALSE;
}

// What each entry point puts in the record the material step sees: the
// object, its palette (the first of a multi-draw, none for the initial
// pose), its status list (the first, or none), the mask as given, the flags,
// and no previous material at the first meshset.
TEST_F(QnDrawGLTest, EveryEntryPointFillsTheCallbackRecord)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX pal[1] = {view_}, pal2[1] = {view_};
    const QNS_MATRIX* pals[2] = {pal, pal2};
    const QNF_NODESTATUS status[1] = {0}, status2[1] = {0};
    const QNF_NODESTATUS* statuses[2] = {status, status2};
    const Float depth[1] = {0.0f};
    const QNF_DRAWOBJ flag = 0x2000;   // a debug colouring mode that draws filled
    struct Case {
        const char* name;
        std::function<void(QNF_SUBOBJTYPE)> draw;
        const QNS_MATRIX* palette;
        const QNF_NODESTATUS* list;
    };
    const Case cases[] = {
        {"palette", [&](QNF_SUBOBJTYPE m) { qnDrawObject(&cube->obj, pal, status, m, flag); }, pal, status},
        {"initial pose", [&](QNF_SUBOBJTYPE m) { qnDrawObjectInitialPose(&cube->obj, &view_, status, m, flag); },
         nullptr, status},
        {"sorted",
         [&](QNF_SUBOBJTYPE m) { qnDrawObjectInitialPoseSort(&cube->obj, &view_, status, depth, m, flag); }, nullptr,
         status},
        {"multi", [&](QNF_SUBOBJTYPE m) { qnDrawMultiObject(&cube->obj, pals, statuses, m, flag, 2); }, pal, status},
        {"multi, no lists", [&](QNF_SUBOBJTYPE m) { qnDrawMultiObject(&cube->obj, pals, nullptr, m, flag, 2); }, pal,
         nullptr},
        {"base list",
         [&](QNF_SUBOBJTYPE m) { qnDrawMultiObjectInitialPoseBaseMatrixList(&cube->obj, &view_, statuses, m, flag, 1); },
         nullptr, status},
    };
    qnSetMaterialCallback(RecordCallback);
    for (const Case& c : cases) {
        for (QNF_SUBOBJTYPE mask : {QNF_SUBOBJTYPE_ALL, QNF_SUBOBJTYPE(0x307)}) {
            SCOPED_TRACE(c.name);
            g_records.clear();
            c.draw(mask);
            ASSERT_EQ(g_records.size(), 1u);
            const QNS_DRAWCALLBACK_VAL& v = g_records[0];
            EXPECT_EQ(v.pObject, &cube->obj);
            EXPECT_EQ(v.pMatrixPalette, c.palette);
            EXPECT_EQ(v.pNodeStatusList, c.list);
            EXPECT_EQ(v.DrawSubobjType, mask);
            EXPECT_EQ(v.DrawFlag, flag);
            EXPECT_EQ(v.iPrevMaterial, -1);
            EXPECT_EQ(v.iPrevVtxList, -1);
            EXPECT_EQ(v.iSubobject, 0);
            EXPECT_EQ(v.iMeshset, 0);
        }
    }
}

// One base matrix an instance; an instance whose status list hides the node
// is left out.
TEST_F(QnDrawGLTest, BaseMatrixListDrawsEachInstanceAtItsMatrix)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX bases[3] = {view_, view_, view_};
    qnTranslateMatrix(&bases[0], &bases[0], -1.2f, 0, 0);
    qnTranslateMatrix(&bases[2], &bases[2], 1.2f, 0, 0);
    const QNF_NODESTATUS hidden[1] = {QNF_NODESTATUS_HIDE};
    const QNF_NODESTATUS* status[3] = {nullptr, hidden, nullptr};
    qnDrawMultiObjectInitialPoseBaseMatrixList(&cube->obj, bases, status, QNF_SUBOBJTYPE_ALL, 0, 3);
    EXPECT_TRUE(Drawn(-1.2f, 0));
    EXPECT_FALSE(Drawn(0, 0));
    EXPECT_TRUE(Drawn(1.2f, 0));
    Clear();
    qnDrawMultiObjectInitialPoseBaseMatrixList(&cube->obj, bases, nullptr, QNF_SUBOBJTYPE_ALL, 0, 3);
    EXPECT_TRUE(Drawn(0, 0));
}

TEST_F(QnDrawGLTest, MultiDrawSkipsTheNullPalette)
{
    auto cube = qnMakeSampleCube();
    QNS_MATRIX a = view_, c = view_;
    qnTranslateMatrix(&a, &a, -1.2f, 0, 0);
    qnTranslateMatrix(&c, &c, 1.2f, 0, 0);
    const QNS_MATRIX* pals[3] = {&a, nullptr, &c};
    qnDrawMultiObject(&cube->obj, pals, nullptr, QNF_SUBOBJTYPE_ALL, 0, 3);
    EXPECT_TRUE(Drawn(-1.2f, 0));
    EXPECT_FALSE(Drawn(0, 0));
    EXPECT_TRUE(Drawn(1.2f, 0));
}

TEST_F(QnDrawGLTest, CpuBlendRefusesMatrixIndicesPastTheTable)
{
    auto strip = qnMakeSampleSkinnedStrip();
    // The matrix-index array follows positions and colours in the block.
    Uint8* idx = static_cast<Uint8*>(strip->arrays[2].Pointer);
    idx[5] = 2;  // the list has two matrices
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    testing::internal::CaptureStdout();
    qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("matrix index 2"), std::string::npos);
    EXPECT_FALSE(Drawn(0.0f, 0.2f));
}

// The tangent lines of the cube's constant frame, (1, 0, 0) at every corner:
// lines across the view, unlike the normals that point at the camera.
constexpr QNF_DRAWOBJ kTangentDisplay = 0x200;

TEST_F(QnDrawGLTest, CpuPathsRefusePositionsTheyCannotRead)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QnSampleModel>()> make;
        QNF_DRAWOBJ flag;
    } cases[] = {
        {"blend of the strip", qnMakeSampleSkinnedStrip, 0},
        {"tangent display of the cube",
         [] {
             auto cube = qnMakeSampleCube();
             cube->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
             return cube;
         },
         kTangentDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        QNS_MATRIX pal[2];
        StripPalette(view_, pal);
        // Drawn as given, then with a float position of two components.
        Clear();
        qnDrawObject(&m->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, c.flag);
        EXPECT_GT(LitPixels(), 0);
        m->arrays[0].Size = 2;
        Clear();
        testing::internal::CaptureStdout();
        qnDrawObject(&m->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, c.flag);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("NO SUPPORT VERTEX TYPE"), std::string::npos);
        EXPECT_EQ(LitPixels(), 0);
    }
}

TEST_F(QnDrawGLTest, NormalDisplaySkipsIndicesPastItsVertexList)
{
    auto cube = qnMakeSampleCube();
    cube->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
    auto guard = QnGuardArray(*cube, 0);   // the positions end at the guard
    reinterpret_cast<Uint16*>(cube->indexData.data())[0] = Uint16(cube->vlist.nVertex);
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, kTangentDisplay);
    EXPECT_GT(LitPixels(), 0);   // the other corners' lines
}

// Short positions are four components read as (x, y, z) / w: every corner of
// the cube at (5, 5, 0, 10) puts the tangent display's lines at (0.5, 0.5),
// the tangent (red) to the right, the binormal (green) upwards.
TEST_F(QnDrawGLTest, NormalDisplayReadsShortPositionsOverTheirW)
{
    auto cube = qnMakeSampleCube();
    cube->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
    std::vector<Sint16> pos;
    for (Sint32 v = 0; v < cube->vlist.nVertex; ++v) pos.insert(pos.end(), {5, 5, 0, 10});
    cube->arrays[0].Size = 4;
    cube->arrays[0].DataType = GL_SHORT;
    cube->arrays[0].Stride = 0;
    cube->arrays[0].Pointer = pos.data();
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, kTangentDisplay);
    const auto tangent = Near(1.0f, 0.5f), binormal = Near(0.5f, 1.0f);
    EXPECT_GT(tangent[0], 0u);
    EXPECT_EQ(tangent[1], 0u);
    EXPECT_GT(binormal[1], 0u);
    EXPECT_EQ(binormal[0], 0u);
    EXPECT_EQ(Near(-1.0f, -1.0f), (std::array<unsigned, 4>{0, 0, 0, 0}));
}

// The CPU paths read interleaved arrays where their strides put them: an
// interleaved strip draws the picture its packed form draws.
TEST_F(QnDrawGLTest, CpuPathsReadInterleavedArraysAsPackedOnes)
{
    struct Case { const char* name; QNF_DRAWOBJ flag; };
    const Case cases[] = {{"blend", 0}, {"tangent display", kTangentDisplay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto packed = qnMakeSampleSkinnedStrip();
        auto strip = qnMakeSampleSkinnedStrip();
        packed->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
        strip->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
        auto guard = QnInterleaveGuarded(*strip);
        QNS_MATRIX pal[2];
        StripPalette(view_, pal);
        Clear();
        qnDrawObject(&packed->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, c.flag);
        const auto want = ReadAll();
        EXPECT_GT(LitPixels(), 0);
        Clear();
        qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, c.flag);
        EXPECT_TRUE(ReadAll() == want);
    }
}

// The CPU blend draws a primitive list in its own mode: the strip's first
// and last triangles as a triangle list leave its middle empty, where the
// same six indices read as a strip would fill it.
TEST_F(QnDrawGLTest, CpuBlendKeepsThePrimitiveMode)
{
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    std::vector<Uint16> tris = {0, 1, 2, 7, 8, 9};
    Sint32 count = Sint32(tris.size());
    void* start = tris.data();
    strip->plist = {GL_TRIANGLES, &count, GL_UNSIGNED_SHORT, &start, 1, Sint32(2 * tris.size()), tris.data(), 0};
    qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_TRUE(Drawn(0.0f, 0.2f));
    EXPECT_FALSE(Drawn(0.0f, 1.0f));
}

// Each CPU blend reads the palette and the vertices of its own draw: the
// strip bent, then straight, then with its positions moved left in the list
// itself, is drawn where each draw puts it, never in the pose of the one
// before.
TEST_F(QnDrawGLTest, CpuBlendDrawsTheVerticesAndPoseOfEachDraw)
{
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_MATRIX bent[2], straight[2] = {view_, view_};
    StripPalette(view_, bent);
    qnDrawObject(&strip->obj, bent, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_FALSE(Drawn(0.45f, 1.9f));
    EXPECT_TRUE(Drawn(0.0f, 0.2f));
    Clear();
    qnDrawObject(&strip->obj, straight, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_TRUE(Drawn(0.45f, 1.9f));
    auto* pos = static_cast<Float*>(strip->arrays[0].Pointer);
    for (Sint32 v = 0; v < strip->vlist.nVertex; ++v) pos[3 * v] -= 1.0f;
    Clear();
    qnDrawObject(&strip->obj, straight, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_FALSE(Drawn(0.45f, 1.9f));
    EXPECT_TRUE(Drawn(-0.55f, 1.9f));
}

// The CPU blend leaves the last vertex's colour, normal and tangent as GL's
// current ones (a later draw without those arrays reads them), also when it
// leaves out an index past the list.
TEST_F(QnDrawGLTest, CpuBlendLeavesTheLastVertexCurrent)
{
    auto strip = qnMakeSampleSkinnedStrip();
    strip->vlist.Type |= QNF_VTXLIST_CONSTANT_FRAME;
    const Uint8 last[4] = {0x20, 0x40, 0x80, 0xC0};
    std::memcpy(static_cast<Uint8*>(strip->arrays[1].Pointer) + 4 * 9, last, 4);
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    struct Current {
        GLfloat colour[4], normal[3], tangent[4];
    };
    auto drawn = [&] {
        glColor4f(0, 0, 0, 0);
        glNormal3f(1, 0, 0);
        glVertexAttrib3f(6, 0, 0, 1);
        qnDrawObject(&strip->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        Current c{};
        glGetFloatv(GL_CURRENT_COLOR, c.colour);
        glGetFloatv(GL_CURRENT_NORMAL, c.normal);
        glGetVertexAttribfv(6, GL_CURRENT_VERTEX_ATTRIB, c.tangent);
        return c;
    };
    const Current arrays = drawn();
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(arrays.colour[k], Float(last[k]) / 255.0f) << k;
    EXPECT_FLOAT_EQ(arrays.normal[2], 1.0f);
    // The top vertex is on the upper bone alone: its tangent turned 30 degrees.
    EXPECT_NEAR(arrays.tangent[0], 0.866f, 1e-3f);
    EXPECT_NEAR(arrays.tangent[1], 0.5f, 1e-3f);
    EXPECT_GT(LitPixels(), 0);

    std::vector<Uint16> idx = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Sint32 count = Sint32(idx.size());
    void* start = idx.data();
    strip->plist = {GL_TRIANGLE_STRIP, &count, GL_UNSIGNED_SHORT, &start, 1, Sint32(2 * idx.size()), idx.data(), 0};
    Clear();
    const Current one = drawn();
    EXPECT_GT(LitPixels(), 0);
    EXPECT_EQ(std::memcmp(&arrays, &one, sizeof one), 0);
}

// The colouring modes by weight count and by texture count: the strip's two
// matrix indices yellow, the cube's none blue; 3 textures green, 9 white.
TEST_F(QnDrawGLTest, DebugColouringByWeightsAndTextures)
{
    using Px = std::array<unsigned, 4>;
    QNS_MATRIX pal[2];
    StripPalette(view_, pal);
    auto cube = qnMakeSampleCube();
    auto strip = qnMakeSampleSkinnedStrip();
    struct Case { const char* name; QnSampleModel* m; Sint32 nTex; QNF_DRAWOBJ flag; Float x, y; Px want; };
    const Case cases[] = {
        {"cube, no weights", cube.get(), 0, 0x6000, 0, 0, {0, 0, 255, 255}},
        {"strip, two indices", strip.get(), 0, 0x6000, 0, 0.2f, {255, 255, 0, 255}},
        {"cube, three textures", cube.get(), 3, 0x2000, 0, 0, {0, 255, 0, 255}},
        {"cube, nine textures", cube.get(), 9, 0x2000, 0, 0, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.m->material.nTex = c.nTex;   // counted only, nothing is bound in a colouring mode
        Clear();
        qnDrawObject(&c.m->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, c.flag);
        EXPECT_EQ(Pixel(Col(c.x), Row(c.y)), c.want);
    }
}

// The bounding volumes by their flag word: exactly 0x100 the object's sphere
// alone; 0x300 also the node volumes; a hidden node only with 0x10000, in
// the hidden slot's magenta.
TEST_F(QnDrawGLTest, BoundingVolumesFollowTheirFlagWord)
{
    auto cube = qnMakeSampleCube();
    cube->obj.Radius = 1.0f;
    cube->nodes[0].Radius = 0.5f;
    TestStack stk;
    struct Case { Uint32 flag; Uint32 nodeType; bool object, node; };
    const Case cases[] = {
        {0x100, 0, true, false},
        {0x300, 0, true, true},
        {0x200, QNF_NODETYPE_HIDE, false, false},
        {0x10200, QNF_NODETYPE_HIDE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        cube->nodes[0].fType = c.nodeType;
        Clear();
        qnDrawCircumsphere(&cube->obj, &view_, stk.Get(), c.flag);
        // Off the object sphere's circles (its X-Y circle of radius 1 and the lines
        // x = 0 and y = 0 its other two project to): the node circle at 45 degrees.
        const auto obj = Near(1.0f, 0.0f), node = Near(0.35f, 0.35f);
        EXPECT_EQ(obj[0] > 0, c.object);
        EXPECT_EQ(node[0] > 0, c.node);
        if (c.nodeType && c.node) {
            EXPECT_EQ(node[1], 0u);   // magenta: red and blue
            EXPECT_GT(node[2], 0u);
        }
    }
    EXPECT_EQ(stk.Get()->StackIdx, 0u);
}

// A sphere so large that only the rightmost stretch of its X-Y circle is in
// view: the chords of 18 degrees meeting at (1, 0). The last one ends on the
// first point, so the line runs on below y = 0 (a ring a few angle units
// short of a turn would stop about six units lower).
TEST_F(QnDrawGLTest, TheSpheresCircleClosesOnItsFirstPoint)
{
    const Float R = 4000;
    const QNS_VECTOR centre = {1 - R, 0, 0};
    const QNS_RGBA white = {1, 1, 1, 1};
    Clear();
    qnDrawCircumsphereCore(&centre, R, &view_, &white, QNE_TRUE);
    // Where a chord from (1, 0) to the circle's point 18 degrees on crosses height y.
    const double a = 3.14159265358979 / 10;
    auto chordX = [&](Float y) { return Float(1 + (R * std::cos(a) - R) * std::fabs(y) / (R * std::sin(a))); };
    EXPECT_GT(Near(chordX(1.0f), 1.0f)[0], 0u) << "the first chord, rising from (1, 0)";
    for (Float y : {-0.5f, -1.5f}) EXPECT_GT(Near(chordX(y), y)[0], 0u) << "the last chord at " << y;
    EXPECT_EQ(Near(1.5f, -0.5f)[0], 0u) << "nothing right of the circle";
}

// A node hidden alone (0x10) keeps its child's volume; a node hiding its
// tree (0x20) hides the child's as well, unless 0x10000 draws what is hidden.
// The strip's root and its child one unit up, each with a sphere of 0.5.
TEST_F(QnDrawGLTest, HidingATreeHidesTheVolumesOfTheWholeSubtree)
{
    auto strip = qnMakeSampleSkinnedStrip();
    for (QNS_NODE& n : strip->nodes) n.Radius = 0.5f;
    TestStack stk;
    auto lit = [&](Float x, Float y) {
        const auto p = Near(x, y);
        return p[0] + p[1] + p[2] > 0;
    };
    struct Case { Uint32 flag, rootType; bool root, child; };
    const Case cases[] = {
        {0x200, 0, true, true},
        {0x200, QNF_NODETYPE_HIDE, false, true},
        {0x200, QNF_NODETYPE_HIDE_TREE, false, false},
        {0x10200, QNF_NODETYPE_HIDE_TREE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flag << " " << c.rootType);
        strip->nodes[0].fType = c.rootType;
        Clear();
        qnDrawCircumsphere(&strip->obj, &view_, stk.Get(), c.flag);
        // Each sphere's X-Y circle at 45 degrees, off the other sphere's lines.
        EXPECT_EQ(lit(0.354f, 0.354f), c.root);
        EXPECT_EQ(lit(0.354f, 1.354f), c.child);
    }
    EXPECT_EQ(stk.Get()->StackIdx, 0u);
}

// A list already in a buffer object has no client data: binding its object
// again copies the buffers (also array by array, object flag 0x40).
TEST_F(QnDrawGLTest, BindingABoundObjectCopiesItsBuffers)
{
    for (Uint32 objectFlag : {0u, QNF_OBJECTTYPE_BIND_PER_ARRAY}) {
        SCOPED_TRACE(objectFlag);
        auto cube = qnMakeSampleCube();
        cube->obj.fType |= objectFlag;
        qnBindBufferObjectDirectGL(&cube->obj, 0);
        const Uint32 size = qnCalcBindBufferObjectSizeGL(&cube->obj, 0);
        std::vector<Uint64> block(size / 8 + 1);
        auto* bound = reinterpret_cast<QNS_OBJECT*>(block.data());
        ASSERT_EQ(qnBindBufferObjectGL(bound, &cube->obj, 0), size);
        const auto* sv = static_cast<QNS_VTXLIST_GL_DESC*>(cube->obj.pVtxListPtrList[0].pVtxList);
        const auto* bv = static_cast<QNS_VTXLIST_GL_DESC*>(bound->pVtxListPtrList[0].pVtxList);
        const auto* sp = static_cast<QNS_PRIMLIST_GL_DESC*>(cube->obj.pPrimListPtrList[0].pPrimList);
        const auto* bp = static_cast<QNS_PRIMLIST_GL_DESC*>(bound->pPrimListPtrList[0].pPrimList);
        EXPECT_NE(bv->BufferName, 0u);
        EXPECT_NE(bv->BufferName, sv->BufferName);
        EXPECT_NE(bp->BufferName, 0u);
        EXPECT_NE(bp->BufferName, sp->BufferName);
        QNS_MATRIX pal[1] = {view_};
        Clear();
        qnDrawObject(bound, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
        // Each owns its buffers: the source draws on without the copy's.
        qnDeleteBufferObjectGL(bound);
        Clear();
        qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
        qnDeleteBufferObjectGL(&cube->obj);
    }
}

TEST_F(QnDrawGLTest, ArrayByArrayBindingReadsInterleavedArraysWithinTheirBlock)
{
    // Uploaded: the buffer-bound copy draws the cube.
    auto cube = qnMakeSampleCube();
    auto cubeGuard = QnInterleaveGuarded(*cube);
    cube->obj.fType |= QNF_OBJECTTYPE_BIND_PER_ARRAY;
    std::vector<Uint64> block(qnCalcBindBufferObjectSizeGL(&cube->obj, 0) / 8 + 1);
    auto* bound = reinterpret_cast<QNS_OBJECT*>(block.data());
    qnBindBufferObjectGL(bound, &cube->obj, 0);
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(bound, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
    qnDeleteBufferObjectGL(bound);

    // Kept in client memory (bind flag 0x1): the blend arrays copied whole.
    auto strip = qnMakeSampleSkinnedStrip();
    auto stripGuard = QnInterleaveGuarded(*strip);
    strip->obj.fType |= QNF_OBJECTTYPE_BIND_PER_ARRAY;
    std::vector<Uint64> sblock(qnCalcBindBufferObjectSizeGL(&strip->obj, QNF_BINDOBJ_KEEP_BLEND_CLIENT) / 8 + 1);
    auto* sbound = reinterpret_cast<QNS_OBJECT*>(sblock.data());
    qnBindBufferObjectGL(sbound, &strip->obj, QNF_BINDOBJ_KEEP_BLEND_CLIENT);
    ASSERT_FALSE(sbound->pVtxListPtrList[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
    const auto* sv = static_cast<QNS_VTXLIST_GL_DESC*>(sbound->pVtxListPtrList[0].pVtxList);
    for (Sint32 k = 0; k < sv->nArray; ++k) {
        const QNS_VTXARRAY_GL& got = sv->pArray[k];
        const QNS_VTXARRAY_GL& want = strip->arrays[size_t(k)];
        for (Sint32 i = 0; i < sv->nVertex; ++i)
            EXPECT_EQ(std::memcmp(static_cast<const Uint8*>(got.Pointer) + size_t(i) * size_t(got.Stride),
                                  static_cast<const Uint8*>(want.Pointer) + size_t(i) * size_t(want.Stride),
                                  size_t(QnElementBytes(want))),
                      0)
                << "array " << k << " vertex " << i;
    }
    qnDeleteBufferObjectGL(sbound);
}

TEST_F(QnDrawGLTest, CopySizeQueryEqualsBytesCopiedAndTheCopyDrawsAlone)
{
    for (auto make : {qnMakeSampleCube, qnMakeSampleSkinnedStrip, qnMakeSampleMorphQuad, qnMakeSampleCommonQuad}) {
        auto m = make();
        const Uint32 size = qnCalcObjectSize(&m->obj);
        std::vector<Uint64> block(size / 8 + 2, 0xCDCDCDCDCDCDCDCDull);
        EXPECT_EQ(qnCopyObject(reinterpret_cast<QNS_OBJECT*>(block.data()), &m->obj, 0), size);
        EXPECT_EQ(block.back(), 0xCDCDCDCDCDCDCDCDull) << "the copy wrote past its size";
    }
    auto cube = qnMakeSampleCube();
    std::vector<Uint64> block(qnCalcObjectSize(&cube->obj) / 8 + 1);
    auto* copy = reinterpret_cast<QNS_OBJECT*>(block.data());
    qnCopyObject(copy, &cube->obj, 0);
    EXPECT_TRUE(copy->fType & QNF_OBJECTTYPE_COPIED);
    cube.reset();  // the source goes; the copy must not need it
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(copy, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
}

TEST_F(QnDrawGLTest, BufferBoundCopyDrawsAndDeletesItsBuffers)
{
    auto cube = qnMakeSampleCube();
    const Uint32 size = qnCalcBindBufferObjectSizeGL(&cube->obj, 0);
    std::vector<Uint64> block(size / 8 + 1);
    auto* bound = reinterpret_cast<QNS_OBJECT*>(block.data());
    EXPECT_EQ(qnBindBufferObjectGL(bound, &cube->obj, 0), size);
    auto* vl = static_cast<QNS_VTXLIST_GL_DESC*>(bound->pVtxListPtrList[0].pVtxList);
    EXPECT_NE(vl->BufferName, 0u);
    EXPECT_TRUE(bound->pVtxListPtrList[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
    QNS_MATRIX pal[1] = {view_};
    qnDrawObject(bound, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
    // The strip-colour mode reads the index buffer through a mapping, which is undone.
    Clear();
    qnDrawObject(bound, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x3000);
    EXPECT_TRUE(Drawn(0, 0));
    const auto* pl = static_cast<QNS_PRIMLIST_GL_DESC*>(bound->pPrimListPtrList[0].pPrimList);
    GLint mapped = 1;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pl->BufferName);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_MAPPED, &mapped);
    EXPECT_EQ(mapped, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    qnDeleteBufferObjectGL(bound);
    EXPECT_EQ(vl->BufferName, 0u);
    EXPECT_TRUE(bound->pVtxListPtrList[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
}

// Binding in place twice uploads nothing again; a common-format object is
// refused with its message (in place it stays as it was, the bound copy is the
// plain copy); a list of neither kind is reported and shared, the rest bound.
TEST_F(QnDrawGLTest, BindingTwiceIsHarmlessAndWhatCannotBeBoundIsReported)
{
    auto cube = qnMakeSampleCube();
    qnBindBufferObjectDirectGL(&cube->obj, 0);
    auto* vl = static_cast<QNS_VTXLIST_GL_DESC*>(cube->obj.pVtxListPtrList[0].pVtxList);
    auto* pl = static_cast<QNS_PRIMLIST_GL_DESC*>(cube->obj.pPrimListPtrList[0].pPrimList);
    const GLuint vname = vl->BufferName, pname = pl->BufferName;
    ASSERT_NE(vname, 0u);
    ASSERT_NE(pname, 0u);
    EXPECT_TRUE(cube->obj.fType & QNF_OBJECTTYPE_BUFFER_OBJECT);
    EXPECT_TRUE(cube->obj.pPrimListPtrList[0].fType & QNF_PRIMTYPE_BUFFER_OBJECT);
    qnBindBufferObjectDirectGL(&cube->obj, 0);
    EXPECT_EQ(vl->BufferName, vname);
    EXPECT_EQ(pl->BufferName, pname);
    QNS_MATRIX pal[1] = {view_};
    Clear();
    qnDrawObject(&cube->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{0, 255, 255, 255}));
    qnDeleteBufferObjectGL(&cube->obj);
    EXPECT_EQ(vl->BufferName, 0u);
    EXPECT_EQ(pl->BufferName, 0u);

    auto common = qnMakeSampleCommonQuad();
    const QNS_OBJECT before = common->obj;
    const QNS_VTXLISTPTR listBefore = common->obj.pVtxListPtrList[0];
    testing::internal::CaptureStdout();
    qnBindBufferObjectDirectGL(&common->obj, 0);
    const Uint32 size = qnCalcBindBufferObjectSizeGL(&common->obj, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "You can not bind-buffer the common-vertex-format object.\n"
              "You can not bind-buffer the common-vertex-format object.\n");
    EXPECT_EQ(common->obj.fType, before.fType);
    EXPECT_EQ(common->obj.pVtxListPtrList[0].fType, listBefore.fType);
    EXPECT_EQ(size, qnCalcObjectSize(&common->obj));

    // A vertex list of no known kind beside the cube's: reported, shared.
    auto two = qnMakeSampleCube();
    Uint32 odd = 0;
    QNS_VTXLISTPTR lists[2] = {two->obj.pVtxListPtrList[0], {0x8000, &odd}};
    two->obj.pVtxListPtrList = lists;
    two->obj.nVtxList = 2;
    std::vector<Uint64> block(qnCalcBindBufferObjectSizeGL(&two->obj, 0) / 8 + 1);
    auto* bound = reinterpret_cast<QNS_OBJECT*>(block.data());
    testing::internal::CaptureStdout();
    qnBindBufferObjectGL(bound, &two->obj, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown vertex foramt.\n");
    EXPECT_EQ(bound->pVtxListPtrList[1].pVtxList, &odd);
    EXPECT_EQ(bound->pVtxListPtrList[1].fType, 0x8000u);
    EXPECT_TRUE(bound->pVtxListPtrList[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
    qnDeleteBufferObjectGL(bound);

    // Bound in place, lists of no known kind are reported and left as they
    // are; the cube's own lists are bound.
    QNS_PRIMLISTPTR prims[2] = {two->obj.pPrimListPtrList[0], {0x8000, &odd}};
    two->obj.pPrimListPtrList = prims;
    two->obj.nPrimList = 2;
    testing::internal::CaptureStdout();
    qnBindBufferObjectDirectGL(&two->obj, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown vertex foramt.\nUnknown primitive foramt.\n");
    EXPECT_EQ(lists[1].fType, 0x8000u);
    EXPECT_EQ(prims[1].fType, 0x8000u);
    EXPECT_TRUE(lists[0].fType & QNF_VTXTYPE_BUFFER_OBJECT);
    EXPECT_TRUE(prims[0].fType & QNF_PRIMTYPE_BUFFER_OBJECT);
    qnDeleteBufferObjectGL(&two->obj);
}

}  // namespace

// A sample box seen face on, from the front and from above: the face in
// front is drawn before the one behind it, so the depth test rejects the
// hidden face and every sample that passes is one the picture keeps.
TEST_F(QnDrawGLTest, ASampleBoxShadesOnlyTheFaceInFrontOfTheOneBehindIt)
{
    auto box = qnMakeSampleBoxes({{{-1, -1, -1}, {1, 1, 1}, 0xFF3C8C50u}}, false);
    GLuint query = 0;
    glGenQueries(1, &query);
    const struct {
        const char* view;
        Angle32 tilt;   // about x: a quarter turn brings the top to the camera
    } cases[] = {{"front", 0}, {"top", 0x4000}};
    for (const auto& c : cases) {
        QNS_MATRIX tilt, pal[1];
        qnMakeRotateXMatrix(&tilt, c.tilt);
        qnMultiplyMatrix(&pal[0], &view_, &tilt);
        Clear();
        glBeginQuery(GL_SAMPLES_PASSED, query);
        qnDrawObject(&box->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint passed = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
        const long lit = LitPixels();
        EXPECT_GT(lit, kSize * kSize / 5) << c.view;
        EXPECT_EQ(long(passed), lit) << c.view;
    }
    glDeleteQueries(1, &query);
}

// A row of tiles of one height drawn as one model leaves out the sides
// between them, and draws the picture the tiles draw one by one: the
// left-out sides covered samples, and none of them is seen, not even on the
// edges they share with the tops, from above or at the play camera's grazing
// angles. The back faces it culls are not seen either.
TEST_F(QnDrawGLTest, TouchingBoxesDrawTheirPictureWithoutTheSidesBetweenThem)
{
    std::vector<QnSampleBox> row;
    for (int i = 0; i < 3; ++i)
        row.push_back({{-1.5f + Float(i), -0.25f, -0.5f}, {-0.5f + Float(i), 0.25f, 0.5f}, i % 2 ? 0xFF3C8C50u : 0xFF285F3Cu});
    for (const bool lit : {false, true}) {
        auto whole = qnMakeSampleBoxes(row, lit);
        std::vector<std::unique_ptr<QnSampleModel>> single;
        for (const auto& b : row) single.push_back(qnMakeSampleBoxes({b}, lit));
        const struct {
            const char* name;
            Sint32 x, y;   // the tilts about x and y
        } views[] = {
            {"from above and the side, so the ends show", 0x0C00, 0x0A00},
            {"grazing, the row across the view", 0x0180, 0x0400},
            {"grazing, along the row", 0x0100, 0x3800},
        };
        GLuint query = 0;
        glGenQueries(1, &query);
        const auto covered = [&](const std::function<void()>& draw) { return CoveredSamples(query, draw); };
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(v.name) + (lit ? ", lit" : ", unlit"));
            QNS_MATRIX tiltX, tiltY, tilt, pal[1];
            qnMakeRotateXMatrix(&tiltX, v.x);
            qnMakeRotateYMatrix(&tiltY, v.y);
            qnMultiplyMatrix(&tilt, &tiltX, &tiltY);
            qnMultiplyMatrix(&pal[0], &view_, &tilt);
            const auto drawWhole = [&] { qnDrawObject(&whole->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0); };
            const auto drawSingle = [&] {
                for (const auto& m : single) qnDrawObject(&m->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
            };
            Clear();
            drawSingle();
            const auto want = ReadAll();
            Clear();
            drawWhole();
            const auto got = ReadAll();
            EXPECT_GT(LitPixels(), kSize * kSize / 40);
            long differ = 0;
            for (size_t i = 0; i < got.size(); i += 4) differ += std::memcmp(&got[i], &want[i], 4) != 0;
            EXPECT_EQ(differ, 0);
            Clear();
            const long all = covered(drawSingle);
            Clear();
            const long kept = covered(drawWhole);
            EXPECT_LT(kept, all - kSize / 4);   // the four sides between the tiles are not drawn
            // The boxes cull their back faces: drawn with both faces, the
            // picture is the same and every face turned away covers samples.
            const auto drawBoth = [&] {
                qnDrawObject(&whole->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, QNF_DRAWOBJ_CULL_NONE);
            };
            Clear();
            drawBoth();
            const auto both = ReadAll();
            long differBoth = 0;
            for (size_t i = 0; i < got.size(); i += 4) differBoth += std::memcmp(&got[i], &both[i], 4) != 0;
            EXPECT_EQ(differBoth, 0);
            Clear();
            const long bothCovered = covered(drawBoth);
            EXPECT_LT(kept * 10, bothCovered * 6) << kept << " of " << bothCovered;
        }
        glDeleteQueries(1, &query);
    }
}

// Lit scenery boxes take their vertex colours as ambient and diffuse, in
// fixed-function GL and under their own built program alike: a face turned
// full to a white light shows its vertex colour, half turned half of it.
TEST_F(QnDrawGLTest, LitBoxesShowTheirVertexColoursWithAndWithoutTheirProgram)
{
    auto boxes = qnMakeSampleBoxes({{{-1.5f, -1.5f, -1}, {1.5f, 1.5f, 0}, 0xFF3C8C50u}}, true);
    qnInitLight();
    QNS_LIGHT_PARALLEL light{};
    const QNS_RGBA white = {1, 1, 1, 1};
    QNS_VECTOR dir = {0, 0, -1};   // toward the +z face
    qnSetUpParallelLight(&light, &white, 1.0f, &dir);
    qnSetLight(QNE_LIGHT_0, &light, QNF_LIGHTTYPE_PARALLEL);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnSetAmbientColor(0, 0, 0);
    qnPutLightSettings();
    QNS_MATRIX pal[1] = {view_};
    const auto draw = [&] {
        Clear();
        qnDrawObject(&boxes->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        return Pixel(Col(0), Row(0));
    };
    const auto near = [](const std::array<unsigned, 4>& p, unsigned r, unsigned g, unsigned b) {
        const auto d = [](unsigned x, unsigned y) { return x > y ? x - y : y - x; };
        return d(p[0], r) <= 3 && d(p[1], g) <= 3 && d(p[2], b) <= 3;
    };
    const auto fixed = draw();
    EXPECT_TRUE(near(fixed, 0x50, 0x8C, 0x3C)) << fixed[0] << " " << fixed[1] << " " << fixed[2];

    qnaSetShaderNameAutoRegist(QNE_TRUE);
    ASSERT_EQ(BuildShaders(), 0);
    draw();   // registers the box's profile
    ASSERT_EQ(BuildShaders(), 0);
    qnaSetShaderNameAutoRegist(QNE_FALSE);
    const auto shaded = draw();
    ASSERT_NE(qngCurrentShaderManager, nullptr);
    EXPECT_NE(qnCompareShaderName(&qngCurrentShaderManager->Name, &qngFixedShaderName), 0);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), qngCurrentShaderManager->ProgramObject);
    EXPECT_TRUE(near(shaded, 0x50, 0x8C, 0x3C)) << shaded[0] << " " << shaded[1] << " " << shaded[2];

    dir = {0.0f, -0.8660254f, -0.5f};   // 60 degrees off the face's normal
    qnSetUpParallelLight(&light, &white, 1.0f, &dir);
    qnSetLight(QNE_LIGHT_0, &light, QNF_LIGHTTYPE_PARALLEL);
    qnPutLightSettings();
    const auto half = draw();
    EXPECT_TRUE(near(half, 0x28, 0x46, 0x1E)) << half[0] << " " << half[1] << " " << half[2];
    glUseProgramObjectARB(0);
}

// Under their program with a fragment light, every face of a lit box is lit
// by its own normal: each face in turn brought to the camera shows its
// vertex colour with the light on it and black with the light behind it.
TEST_F(QnDrawGLTest, LitBoxFacesAreLitByTheirOwnNormalsUnderTheirProgram)
{
    auto box = qnMakeSampleBoxes({{{-1, -1, -1}, {1, 1, 1}, 0xFF3C8C50u}}, true);
    qnInitLight();
    QNS_LIGHT_PARALLEL light{};
    const QNS_RGBA white = {1, 1, 1, 1};
    qnSetAmbientColor(0, 0, 0);
    const QNF_DRAWOBJ oneFragLight = 0x10000;
    QNS_MATRIX pal[1] = {view_};
    const auto draw = [&] {
        Clear();
        qnDrawObject(&box->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, oneFragLight);
        return Pixel(Col(0), Row(0));
    };
    const auto lightToward = [&](QNS_VECTOR dir) {
        qnSetUpParallelLight(&light, &white, 1.0f, &dir);
        qnSetLight(QNE_LIGHT_0, &light, QNF_LIGHTTYPE_PARALLEL);
        qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
        qnPutLightSettings();
    };
    lightToward({0, 0, -1});
    qnaSetShaderNameAutoRegist(QNE_TRUE);
    ASSERT_EQ(BuildShaders(), 0);
    draw();   // registers the box's profile
    ASSERT_EQ(BuildShaders(), 0);
    qnaSetShaderNameAutoRegist(QNE_FALSE);
    const struct {
        const char* face;
        Angle32 x, y;   // the turn that brings the face to the camera
    } faces[] = {{"front", 0, 0}, {"back", 0, 0x8000}, {"one side", 0, 0x4000},
                 {"the other side", 0, 0xC000}, {"top or bottom", 0x4000, 0}, {"bottom or top", 0xC000, 0}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        QNS_MATRIX tx, ty, turn;
        qnMakeRotateXMatrix(&tx, f.x);
        qnMakeRotateYMatrix(&ty, f.y);
        qnMultiplyMatrix(&turn, &tx, &ty);
        qnMultiplyMatrix(&pal[0], &view_, &turn);
        lightToward({0, 0, -1});
        const auto lit = draw();
        EXPECT_NE(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
        EXPECT_GE(lit[1], 0x8Cu - 3) << lit[0] << " " << lit[1] << " " << lit[2];
        lightToward({0, 0, 1});
        const auto dark = draw();
        EXPECT_LE(dark[1], 3u) << dark[0] << " " << dark[1] << " " << dark[2];
    }
    glUseProgramObjectARB(0);
}

// The sample soldier's and weapon's boxes are closed and wound outward, so
// their material draws front faces only: seen from every side, the culled
// draw shows the picture of the same draw with both faces, and rasterises
// half of its samples (the back faces cover what the front faces cover).
TEST_F(QnDrawGLTest, SampleSoldierCullsItsBackFacesAndKeepsItsPicture)
{
    auto soldier = qnMakeSampleHumanoid(0xFF2020D0u);
    auto weapon = qnMakeSampleWeapon(6.0f, 0xFF303030u);
    QNS_MATRIX44 proj;
    qnMakeOrthoMatrix(&proj, -10, 10, -1, 19, 0.1f, 100.0f);
    qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto rasterised = [&](const std::function<void()>& draw) { return CoveredSamples(query, draw); };
    const struct {
        Angle32 turn, tilt;   // about y, then about x (a quarter turn is 0x4000)
    } views[] = {{0, 0}, {0x2000, 0x0800}, {0x6000, Angle32(-0x0C00)}, {Angle32(0xA000), 0x3000}, {0x8000, Angle32(-0x4000)}};
    for (const auto& v : views) {
        QNS_MATRIX turn, tilt, place;
        qnMakeRotateYMatrix(&turn, v.turn);
        qnMakeRotateXMatrix(&tilt, v.tilt);
        qnMultiplyMatrix(&place, &tilt, &turn);
        // Far enough that no tilt takes a box through the near plane.
        QNS_MATRIX eye, view;
        qnMakeTranslateMatrix(&eye, 0, 0, -40);
        qnMultiplyMatrix(&view, &eye, &place);
        // The rest pose: every node's matrix is the view.
        const std::vector<QNS_MATRIX> pal(soldier->nodes.size(), view);
        QNS_MATRIX gun = view;
        gun.m[12] += 4.0f;   // beside the figure, in front of nothing
        const std::vector<QNS_MATRIX> gunPal(size_t(weapon->obj.nNode), gun);
        const auto draw = [&](QNF_DRAWOBJ flag) {
            return [&, flag] {
                qnDrawObject(&soldier->obj, pal.data(), nullptr, QNF_SUBOBJTYPE_ALL, flag);
                qnDrawObject(&weapon->obj, gunPal.data(), nullptr, QNF_SUBOBJTYPE_ALL, flag);
            };
        };
        Clear();
        draw(0)();
        const auto culled = ReadAll();
        Clear();
        draw(QNF_DRAWOBJ_CULL_NONE)();
        const auto both = ReadAll();
        long lit = 0, differ = 0;
        for (size_t i = 0; i < culled.size(); i += 4) {
            if (culled[i] | culled[i + 1] | culled[i + 2]) ++lit;
            if (std::memcmp(&culled[i], &both[i], 3) != 0) ++differ;
        }
        EXPECT_GT(lit, kSize * kSize / 40) << v.turn;
        EXPECT_EQ(differ, 0) << v.turn;
        const long front = rasterised(draw(0)), all = rasterised(draw(QNF_DRAWOBJ_CULL_NONE));
        EXPECT_GT(front, lit) << v.turn;   // the boxes overlap at the joints
        EXPECT_NEAR(double(front) / double(all), 0.5, 0.02) << front << " of " << all << ", turn " << v.turn;
    }
    glDeleteQueries(1, &query);
}

// The normal display draws a line of the normal length along each vertex's
// normal, from the normal slot of the index set; debug colouring 3 colours
// each primitive and leaves the colour slot out.
TEST_F(QnDrawGLTest, CommonFormatNormalLinesAndPrimitiveColours)
{
    auto quad = qnMakeSampleCommonQuad();
    // List1 holds normals along +x, unnormalised; the line runs from p + n/|n| to p.
    const QNS_VECTOR nrm[4] = {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    quad->clist.List1 = {QNF_VTXARRAYTYPE_N, 4, 12, const_cast<QNS_VECTOR*>(nrm)};
    QNS_MATRIX pal[1] = {view_};
    qnSetNormalLength(0.8f);
    Clear();
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x100);
    qnSetNormalLength(1.0f);
    EXPECT_FALSE(Drawn(0.0f, 0.0f)) << "no fill";
    auto lit = [&](Float x, Float y) { const auto p = Near(x, y); return (p[0] | p[1] | p[2]) != 0; };
    EXPECT_TRUE(lit(0.9f, 0.5f));
    EXPECT_TRUE(lit(-0.1f, -0.5f));
    EXPECT_FALSE(lit(1.5f, 0.5f));
    // Debug colouring 3: each quad its own colour; colour slots send nothing.
    Clear();
    qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x3000);
    const auto p = Pixel(Col(0), Row(0));
    qnPutColorStrip(0, 0, 0);   // the colour of quad 0 of meshset 0 of subobject 0
    GLfloat want[4];
    glGetFloatv(GL_CURRENT_COLOR, want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(Float(p[size_t(c)]), want[c] * 255.0f, 1.5f) << c;
    EXPECT_NE(p, (std::array<unsigned, 4>{255, 255, 0, 255}));
}

// Primitive-list types are whole values: one that sets the bits of two of them,
// or another bit beside one, draws nothing and leaves the front face alone.
TEST_F(QnDrawGLTest, CommonFormatPrimitiveTypeOutsideTheFiveDrawsNothing)
{
    const Uint16 sets[8] = {0, 0, 1, 1, 3, 3, 2, 2};
    const Uint16 length[1] = {4};
    QNS_MATRIX pal[1] = {view_};
    for (Uint32 type : {QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R, QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R |
                                                                  QNF_PRIMTYPE_COMMON_TRIANGLE_LIST,
                        QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R | QNF_PRIMTYPE_GL,
                        QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2 | 0x200000u}) {
        SCOPED_TRACE(type);
        auto quad = qnMakeSampleCommonQuad();
        QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R strips = {type, 2, 1, const_cast<Uint16*>(length),
                                                       const_cast<Uint16*>(sets)};
        quad->pptr = {type, &strips};
        const bool known = type == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R;
        Clear();
        glFrontFace(GL_CW);
        qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_EQ(Drawn(0.0f, 0.0f), known);
        GLint face = 0;
        glGetIntegerv(GL_FRONT_FACE, &face);
        EXPECT_EQ(face, known ? GL_CCW : GL_CW);
        glFrontFace(GL_CCW);
        // The normal display walks the same primitives.
        const QNS_VECTOR nrm[4] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        quad->clist.List1 = {QNF_VTXARRAYTYPE_N, 4, 12, const_cast<QNS_VECTOR*>(nrm)};
        Clear();
        qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x100);
        EXPECT_EQ(LitPixels() > 0, known);
    }
}

// The other volumes of the walk: meshset spheres (0x400) under the node's
// matrix times its InvInitMtx; a node's box when it has one, its sphere with
// 0x8000 or 0x400000; the nodes posed by a pose list instead of their records.
TEST_F(QnDrawGLTest, MeshsetSpheresNodeBoxesAndPoseLists)
{
    auto cube = qnMakeSampleCube();
    cube->obj.Radius = 1.0f;
    cube->nodes[0].Radius = 0.5f;
    TestStack stk;
    auto lit = [&](Float x, Float y) {
        const auto p = Near(x, y);
        return p[0] + p[1] + p[2] > 0;
    };
    // The meshset's sphere of 0.4 about its centre, carried 0.5 along x by InvInitMtx.
    qnMakeTranslateMatrix(&cube->nodes[0].InvInitMtx, 0.5f, 0, 0);
    cube->meshset.Radius = 0.4f;
    Clear();
    qnDrawCircumsphere(&cube->obj, &view_, stk.Get(), 0x400);
    EXPECT_TRUE(lit(0.5f + 0.283f, 0.283f));
    EXPECT_FALSE(lit(-0.283f, 0.283f)) << "nothing about the node's origin";
    EXPECT_FALSE(lit(0.0f, 0.45f)) << "no node volume";
    cube->nodes[0].InvInitMtx = qngUnitMatrix;

    // A box of half extents 0.6, 0.3, 0.3: its right edge at x = 0.6.
    cube->nodes[0].SIIKBoneLength = 0.6f;
    cube->nodes[0].BoundingBoxY = cube->nodes[0].BoundingBoxZ = 0.3f;
    struct Case { Uint32 flag, nodeType; bool box; };
    const Case cases[] = {
        {0x200, QNF_NODETYPE_BOUNDING_BOX, true},
        {0x8200, QNF_NODETYPE_BOUNDING_BOX, false},
        {0x200, QNF_NODETYPE_BOUNDING_BOX | QNF_NODETYPE_NO_BOX_CLIP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flag << " " << c.nodeType);
        cube->nodes[0].fType = c.nodeType;
        Clear();
        qnDrawCircumsphere(&cube->obj, &view_, stk.Get(), c.flag);
        EXPECT_EQ(lit(0.6f, 0.1f), c.box);
        EXPECT_EQ(lit(0.354f, 0.354f), !c.box);
    }

    // A pose list moving the root one unit along x moves its sphere with it.
    cube->nodes[0].fType = 0;
    std::vector<QNS_TRS> trs(1);
    ASSERT_TRUE(qnCalcTRSList(trs.data(), &cube->obj));
    trs[0].Translation.x = 1.0f;
    Clear();
    qnDrawCircumsphereTRSList(&cube->obj, trs.data(), &view_, stk.Get(), 0x200);
    EXPECT_TRUE(lit(1.354f, 0.354f));
    EXPECT_FALSE(lit(0.354f, 0.354f));
    EXPECT_EQ(stk.Get()->StackIdx, 0u);
}

// The rarer common-format forms: a triangle-and-quad list without triangles
// draws its quad; debug colouring 3 numbers the triangles of a list; the
// normal display of a weighted position-normal kind blends both.
TEST_F(QnDrawGLTest, CommonFormatTriangleQuadListsTriangleColoursAndWeightedNormalLines)
{
    QNS_MATRIX one[1] = {view_};
    {
        auto quad = qnMakeSampleCommonQuad();
        QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST tq = {QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST, 2, 0, nullptr, 1,
                                                     quad->cquads.pQuadList};
        quad->pptr = {QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST, &tq};
        Clear();
        qnDrawObject(&quad->obj, one, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{255, 255, 0, 255}));
    }
    {
        auto quad = qnMakeSampleCommonQuad();
        const Uint16 sets[12] = {0, 0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3};
        QNS_PRIMLIST_COMMON_TRIANGLE_LIST tl = {QNF_PRIMTYPE_COMMON_TRIANGLE_LIST, 2, 2, const_cast<Uint16*>(sets)};
        quad->pptr = {QNF_PRIMTYPE_COMMON_TRIANGLE_LIST, &tl};
        Clear();
        qnDrawObject(&quad->obj, one, nullptr, QNF_SUBOBJTYPE_ALL, 0x3000);
        for (Sint32 t = 0; t < 2; ++t) {
            SCOPED_TRACE(t);
            // Triangle 0 (corners 0, 1, 2) below the diagonal, triangle 1 (0, 2, 3) above it.
            const auto px = t == 0 ? Pixel(Col(0.25f), Row(-0.3f)) : Pixel(Col(-0.25f), Row(0.3f));
            qnPutColorStrip(t, 0, 0);
            GLfloat want[4];
            glGetFloatv(GL_CURRENT_COLOR, want);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(Float(px[size_t(c)]), want[c] * 255.0f, 1.5f) << c;
        }
    }
    {
        QNS_MATRIX pal[2] = {view_, view_};
        qnTranslateMatrix(&pal[0], &pal[0], -1.2f, 0, 0);
        qnTranslateMatrix(&pal[1], &pal[1], 1.2f, 0, 0);
        qnRotateZMatrix(&pal[1], &pal[1], 0x4000);   // a quarter turn: its normals point along -x
        auto quad = qnMakeSampleCommonQuad();
        quad->obj.nMtxPal = 2;
        const QNS_VECTOR corner[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        std::vector<QNS_COMMON_PNW2> e(4);
        for (int i = 0; i < 4; ++i) e[size_t(i)] = {corner[i], {0, 3, 0}, {0, 1, 1.0f}};
        quad->clist.List0 = {QNF_VTXARRAYTYPE_PNW2, 4, 36, e.data()};
        auto lit = [&](Float x, Float y) {
            const auto p = Near(x, y);
            return p[0] + p[1] + p[2] > 0;
        };
        qnSetNormalLength(0.8f);
        for (const Float ratio : {1.0f, 0.0f}) {
            SCOPED_TRACE(ratio);
            for (auto& v : e) v.Wgt.Ratio = ratio;
            Clear();
            qnDrawObject(&quad->obj, pal, nullptr, QNF_SUBOBJTYPE_ALL, 0x100);
            // Ratio 1: matrix 0, the corner (-0.5, 0.5) at x -1.7, its line up to y 1.3.
            // Ratio 0: matrix 1 turned, that corner at (0.7, -0.5), its line out to x -0.1.
            EXPECT_EQ(lit(-1.7f, 0.9f), ratio == 1.0f);
            EXPECT_EQ(lit(0.3f, -0.5f), ratio == 0.0f);
        }
        qnSetNormalLength(1.0f);
    }
}
