// Models drawn through the model object wrapper into a real context: the
// sample figure textured and posed by a motion, a plain copy of a bound
// model, morphs at rates 0 and 1, and several placements at once.
#include "DvMatrixShot.h"
#include "DvModelTestSupport.h"
#include "DvQnObjectSwitchScope.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnTexture.h"
#include "Draw/qnVertexData.h"
#include "qnGLFixture.h"

#include <vector>

namespace {

using Rgba = std::array<unsigned, 4>;
// Alpha is 0 too, so this matches the untouched target and not an opaque black pixel.
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};

// One 16-byte aligned matrix shot of a model.
struct Shot {
    // Rounds up to whole blocks with at least one byte to spare: 100 bytes take 7 blocks (112
    // bytes), and 96 bytes also take 7. The storage is built before the body runs, so get()
    // already points at it when the shot is initialised.
    explicit Shot(const DvModel* m) : mem(DvMatrixShotGetSize(m) / 16 + 1) { DvInitMatrixShot(get(), m); }
    DvMatrixShot* get() { return reinterpret_cast<DvMatrixShot*>(mem.data()); }
    struct alignas(16) Block {
        unsigned char b[16];
    };
    std::vector<Block> mem;
};

// Each test builds its models from img_, calculates a pose into a Shot, draws from that shot and
// probes single pixels with At(). The manager scope and switches live as long as the test, so
// models must be released before TearDown.
class DvModelGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        scope_ = std::make_unique<DvModelManagerScope>();
        switches_ = std::make_unique<DvQnObjectSwitchScope>();
        DvQnObjectSetDrawFlag(0, 0);   // fixed function, no forced profile
        // The tests compare nObj with exact draw counts, so the count has to start from zero here.
        DvQnResetObjectMeasureParam();
        // World x -2..2, y -0.5..3.5 over the 128 x 128 target.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Both axes span 4 units, which gives 32 pixels per unit on the 128-pixel target.
        glOrtho(-2, 2, -0.5, 3.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Without culling and lighting, a face shows whichever way it winds and its colour does
        // not depend on lights, so exact colour comparison works.
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        // A blue texture for the figure.
        const unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
        // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        qnInitPreviousMaterialValueGL();
        // The fixed-function draw samples unit 0 when it is on.
        glEnable(GL_TEXTURE_2D);
    }
    void TearDown() override
    {
        // A skipped SetUp made no texture, scope or switches, so there is nothing to undo and no
        // GL call may be made.
        if (!IsSkipped()) {
            // The current list came from a model that the test has released by now, so the library
            // must not keep it.
            qnSetTextureList(nullptr);
            glActiveTexture(GL_TEXTURE0);
            glDisable(GL_TEXTURE_2D);
            glDeleteTextures(1, &tex_);
            // Undone in reverse order of creation: the switches first, then the manager scope.
            switches_.reset();
            scope_.reset();
        }
        QnGLTest::TearDown();
    }

    // Pixel of world point (x, y).
    Rgba At(float x, float y) { return Pixel(int((x + 2) / 4 * kSize), int((3.5f - y) / 4 * kSize)); }

    // Puts the fixture's texture name into the first entry of the model's own list and makes that
    // list current. The list belongs to the model, so call this again when drawing moves to
    // another model.
    void UseTexture(DvModel* m)
    {
        QNS_TEXLIST* list = m->_getHandle()->GetTexList();
        ASSERT_NE(list, nullptr);
        list->pTexInfoList[0].TexName = tex_;
        qnSetTextureList(list);
    }

    // A new frame: target cleared and the library's material cache reset,
    // as the render system does per environment.
    void Clear()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qnInitPreviousMaterialValueGL();
    }

    std::unique_ptr<DvModelManagerScope> scope_;
    std::unique_ptr<DvQnObjectSwitchScope> switches_;
    DvModelImages img_;
    GLuint tex_ = 0;
};

}  // namespace

TEST_F(DvModelGL, FigureIsDrawnTexturedAndPosedByItsMotion)
{
    DvModel* fig = NewModel(img_.figure);
    DvMotion* bend = NewMotion(img_.bend);
    ASSERT_NE(fig->GetQnObject(), nullptr);
    UseTexture(fig);
    Shot shot(fig);

    fig->_getHandle()->Calc(nullptr, nullptr, shot.get());
    fig->_getHandle()->DrawCalculated(shot.get(), nullptr);
    // World (0, 0.25) is pixel (64, 104): (0 + 2) / 4 * 128 and (3.5 - 0.25) / 4 * 128.
    EXPECT_EQ(At(0, 0.25f), kBlue);
    EXPECT_EQ(At(0, 2.8f), kBlue);
    EXPECT_EQ(At(-1.5f, 1.5f), kBlack);
    EXPECT_EQ(At(1.0f, 1.5f), kBlack);

    // Frame 20 bends bones 1 and 2 by 20 degrees each: the top span leans
    // left, its middle at (-0.66, 2.32).
    Clear();
    // Overwrites the same shot with the posed matrices, so the next draw needs no new one.
    fig->_getHandle()->CalcMotion(nullptr, nullptr, bend->_getHandle(), 20.0f, shot.get());
    fig->_getHandle()->DrawCalculated(shot.get(), nullptr);
    EXPECT_EQ(At(0, 0.25f), kBlue);
    EXPECT_EQ(At(-0.66f, 2.32f), kBlue);
    // This point was blue in the rest pose, so black here shows that the top span really moved
    // away.
    EXPECT_EQ(At(0, 2.8f), kBlack);

    QNS_OBJECT_MEASURE ms;
    DvQnGetObjectMeasureParam(&ms);
    // One object for each of the two DrawCalculated calls; Clear() does not reset this count.
    EXPECT_EQ(ms.nObj, 2);
    DvModelManagerScope::Release(bend);
    DvModelManagerScope::Release(fig);
}

TEST_F(DvModelGL, PlainCopyOfABoundModelOwnsBuffersOfItsOwn)
{
    DvModel* src = NewModel(img_.figure, true);
    ASSERT_NE(src->GetQnObject(), nullptr);
    ASSERT_NE(src->GetQnObject()->fType & QNF_OBJECTTYPE_BUFFER_OBJECT, 0u);
    // Reads the buffer names of the first vertex list and the first primitive list. They are
    // returned by value, so they can still be tested after the model that held them is gone.
    auto buffers = [](const QNS_OBJECT* obj) {
        const auto* vl = static_cast<const QNS_VTXLIST_GL_DESC*>(obj->pVtxListPtrList[0].pVtxList);
        const auto* pl = static_cast<const QNS_PRIMLIST_GL_DESC*>(obj->pPrimListPtrList[0].pPrimList);
        return std::array<GLuint, 2>{vl->BufferName, pl->BufferName};
    };
    const auto source = buffers(src->GetQnObject());
    for (GLuint b : source) ASSERT_TRUE(glIsBuffer(b));

    // The copy gets buffers of its own, and its release deletes them.
    auto* copy = new DvModel(src);
    ASSERT_NE(copy->GetQnObject(), nullptr);
    EXPECT_NE(copy->GetQnObject()->fType & QNF_OBJECTTYPE_BUFFER_OBJECT, 0u);
    const auto own = buffers(copy->GetQnObject());
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(own[size_t(i)], source[size_t(i)]);
        EXPECT_TRUE(glIsBuffer(own[size_t(i)]));
    }
    UseTexture(src);   // a plain copy has no texture list of its own
    Shot copyShot(copy);
    copy->_getHandle()->Calc(nullptr, nullptr, copyShot.get());
    copy->_getHandle()->DrawCalculated(copyShot.get(), nullptr);
    EXPECT_EQ(At(0, 1.5f), kBlue);
    DvModelManagerScope::Release(copy);
    for (GLuint b : own) EXPECT_FALSE(glIsBuffer(b));
    // Releasing the copy must not touch the buffers of its source.
    for (GLuint b : source) EXPECT_TRUE(glIsBuffer(b));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Wipes the copy's picture, so the blue pixel tested next can only come from the source's
    // draw.
    Clear();

    // The source still draws from its buffers.
    UseTexture(src);
    Shot shot(src);
    src->_getHandle()->Calc(nullptr, nullptr, shot.get());
    src->_getHandle()->DrawCalculated(shot.get(), nullptr);
    EXPECT_EQ(At(0, 1.5f), kBlue);

    DvModelManagerScope::Release(src);
    for (GLuint b : source) EXPECT_FALSE(glIsBuffer(b));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DvModelGL, MorphDrawsTheQuadAtItsTargetWidthByRate)
{
    DvModel* quad = NewModel(img_.morphQuad);
    auto* target = new DvMorphTarget(img_.morphTargets.data(), PxUint32(img_.morphTargets.size()));
    auto* morph = new DvMorph;
    morph->SetQnObj(quad->GetQnObject());
    ASSERT_TRUE(morph->SetTarget(target));
    Shot shot(quad);
    // The pose is calculated once; inside the loop only the morph is recalculated for each rate.
    quad->_getHandle()->Calc(nullptr, nullptr, shot.get());
    struct Case {
        float rate;
        // The colour expected at x 0.8. Black at rate 0 and white at rate 1 place the quad's right
        // edge short of 0.8 first, then between 0.8 and 1.5.
        Rgba  beyondHalfWidth;
    };
    for (Case c : {Case{0.0f, kBlack}, Case{1.0f, kWhite}}) {
        SCOPED_TRACE(c.rate);
        Clear();
        ASSERT_TRUE(morph->SetRate(0, c.rate));
        quad->_getHandle()->CalcMorph(morph, shot.get());
        // The object drawn is the morph's own pliable one, not the quad's source object.
        quad->_getHandle()->DrawCalculatedMorph(morph, shot.get(), morph->GetQnPliableObj());
        EXPECT_EQ(At(0, 0), kWhite);
        EXPECT_EQ(At(0.8f, 0), c.beyondHalfWidth);
        EXPECT_EQ(At(1.5f, 0), kBlack);
    }
    // The list type is spelled out because the three pointers have different types and a bare
    // braced list could not deduce one. The morph goes first, as it was given both the target and
    // the quad's object.
    for (DvContainer* c : std::initializer_list<DvContainer*>{morph, target, quad}) DvModelManagerScope::Release(c);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DvModelGL, MultitudeDrawsOncePerPlacementAndNothingForNone)
{
    std::vector<Uint8> cube = qnMakeModelBinFile(qnMakeSampleCube()->obj);
    DvModel* m = NewModel(cube);
    PxMatrix place[2] = {PX_UNIT_MATRIX, PX_UNIT_MATRIX};
    // Elements 12 and 13 are the x and y translation, so the cubes stand at (-1, 1) and (1, 1),
    // pixel columns 32 and 96.
    place[0].m[12] = -1.0f, place[0].m[13] = 1.0f;
    place[1].m[12] = 1.0f, place[1].m[13] = 1.0f;
    // A count of zero with a valid list, then a null list with a count of two: neither may draw or
    // add to the object count.
    m->_getHandle()->DrawMultitude(nullptr, place, 0);
    m->_getHandle()->DrawMultitude(nullptr, nullptr, 2);
    QNS_OBJECT_MEASURE ms;
    DvQnGetObjectMeasureParam(&ms);
    EXPECT_EQ(ms.nObj, 0);
    EXPECT_EQ(At(-1, 1), kBlack);

    m->_getHandle()->DrawMultitude(nullptr, place, 2);
    DvQnGetObjectMeasureParam(&ms);
    EXPECT_EQ(ms.nObj, 2);
    // Only coverage is asked for here, since no texture is set and the cube's colour does not
    // matter.
    EXPECT_NE(At(-1, 1), kBlack);
    EXPECT_NE(At(1, 1), kBlack);
    // The gap between the two placements stays empty, so the copies stand apart and none is left
    // at the origin's column.
    EXPECT_EQ(At(0, 1), kBlack);
    DvModelManagerScope::Release(m);
}
