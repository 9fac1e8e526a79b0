// The cell-sprite binding: the "DBLK" factory by block type, the order in
// which the renderable's resources make its player, bank switching, the end
// frame of bank 0, and sprites drawn on their pixels with the player colour.
#include "../../../fuzz/FuzzExact.h"
#include "../../../quillmark/kernel/QmkRuntimeFixture.h"
#include "../../../sys/CsSceneSupport.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkMath.h"
#include "QmkPictrel.h"
#include "QmkPrimitive.h"
#include "QmkTestChunk.h"
#include "Prim/qnPrimitive.h"
#include "qnGLFixture.h"

#include <optional>
#include <cstring>
#include <memory>

namespace {

class QmkPictrelGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        QNS_MATRIX44 proj;
        qnMakeOrthoMatrix(&proj, -1, 1, -1, 1, 0.1f, 100.0f);
        qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
        QmkEnv* env = QmkEnvGet();
        env->SetScreenSize(kSize, kSize);
        QmMatrix p;
        std::memcpy(p.m, proj.m, sizeof p.m);
        env->SetProjectionMatrix(&p);
        QmkPrimitiveCleanup();
        // A white 2 x 2 texture.
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        texEss_.m_pTexListBuf = nullptr;
        listBuf_.emplace(qnEstimateTexlistSize(1));   // exactly the size asked for
        qnSetUpTexlist(&texEss_.m_pTexList, 1, listBuf_->Data());
        texEss_.m_pTexList->pTexInfoList[0].TexName = tex_;
        texEss_.SetTag(QMK_TAG_TEX);
    }
    void TearDown() override
    {
        texEss_.m_pTexList = nullptr;  // the texture is the test's
        if (tex_) glDeleteTextures(1, &tex_);
        qnSetPrimitiveTexNum(nullptr, -1);
        QnGLTest::TearDown();
    }

    QmkRuntime runtime_{4u << 20};
    GLuint tex_ = 0;
    std::optional<fuzzsupport::Exact> listBuf_;
    QmkEssenceTextureDDM texEss_;
};

struct EssenceDeleter {
    void operator()(QmkEssenceBase* e) const { delete e; }
};
using Essence = std::unique_ptr<QmkEssenceBase, EssenceDeleter>;

// A sprite renderable given a scene, a crop table and a texture, in that
// order, with the blocks and resources it reads kept alive.
struct SpriteRig {
    SpriteRig(const PtlwScene& scene, const PtlwCropTable& crops, QmkEssenceBase* texture)
        : sceneBlock("DBLK", PtlwWriteScene(scene)), cropBlock("DBLK", PtlwWriteCrops(crops)),
          sceneRes(SetUpQNPictrelInstance(sceneBlock.Chunk())), cropRes(SetUpQNPictrelInstance(cropBlock.Chunk()))
    {
        sceneRes->AttachChunkData(sceneBlock.Chunk());
        cropRes->AttachChunkData(cropBlock.Chunk());
        sp.AttachResource(sceneRes.get());
        sp.AttachResource(cropRes.get());
        sp.AttachResource(texture);
    }
    QmkTestChunk sceneBlock, cropBlock;
    Essence sceneRes, cropRes;
    SpanglePictrel sp;
};

}  // namespace

TEST_F(QmkPictrelGLTest, TheFactoryMakesTheResourceOfTheBlockType)
{
    QmkTestChunk scene("DBLK", PtlwWriteScene(CsTest::Scene({{0, 0, 10, 10}})));
    QmkTestChunk crops("DBLK", PtlwWriteCrops(CsTest::Quadrants()));
    std::vector<Uint8> other = PtlwWriteCrops(CsTest::Quadrants());
    std::memcpy(other.data() + 4, "XXXX", 4);
    QmkTestChunk bad("DBLK", other);
    QmkTestChunk tiny("DBLK", {'D', 'B', 'L', 'K'});
    Essence s(SetUpQNPictrelInstance(scene.Chunk())), c(SetUpQNPictrelInstance(crops.Chunk()));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(s->AttachChunkData(scene.Chunk()), 1u);
    EXPECT_EQ(c->AttachChunkData(crops.Chunk()), 1u);
    EXPECT_EQ(s->GetTag(), QMK_TAG_SCNE);
    EXPECT_EQ(c->GetTag(), QMK_TAG_TEXC);
    EXPECT_NE(static_cast<QmkEssencePictrelPTA*>(s.get())->m_pScene, nullptr);
    EXPECT_EQ(static_cast<QmkEssencePictrelPTC*>(c.get())->m_pTexCrops->GetCount(), 1);
    EXPECT_EQ(SetUpQNPictrelInstance(bad.Chunk()), nullptr);
    EXPECT_EQ(SetUpQNPictrelInstance(tiny.Chunk()), nullptr);
}

TEST_F(QmkPictrelGLTest, ThePlayerIsMadeOnceSceneCropsAndTextureAreThereInThatOrder)
{
    QmkTestChunk scene("DBLK", PtlwWriteScene(CsTest::Scene({{0, 0, 10, 10}}, 0, 3)));
    QmkTestChunk crops("DBLK", PtlwWriteCrops(CsTest::Quadrants()));
    Essence s(SetUpQNPictrelInstance(scene.Chunk())), c(SetUpQNPictrelInstance(crops.Chunk()));
    s->AttachChunkData(scene.Chunk());
    c->AttachChunkData(crops.Chunk());

    SpanglePictrel early;
    early.AttachResource(s.get());
    early.AttachResource(&texEss_);
    early.AttachResource(c.get());
    EXPECT_EQ(early.GetPlayer(), nullptr) << "the texture came before the crop table";

    SpanglePictrel sp;
    EXPECT_FLOAT_EQ(sp.GetPictrelMotionMaxFrame(), 0.0f);
    sp.AttachResource(s.get());
    EXPECT_EQ(sp.GetPlayer(), nullptr);
    sp.AttachResource(c.get());
    EXPECT_EQ(sp.GetPlayer(), nullptr);
    sp.AttachResource(&texEss_);
    ASSERT_NE(sp.GetPlayer(), nullptr);
    EXPECT_FLOAT_EQ(sp.GetPictrelMotionMaxFrame(), 300.0f) << "a stored end frame of 0";

    sp.SetPictrelActionNo(2);
    EXPECT_EQ(sp.GetPlayer()->GetAnimBankNo(), 2);
    EXPECT_TRUE(sp.GetPlayer()->IsLoop());
    EXPECT_FLOAT_EQ(sp.GetPlayer()->GetFrame(), 300.0f);
    sp.SetPictrelActionNo(7);  // no such bank: refused
    EXPECT_EQ(sp.GetPlayer()->GetAnimBankNo(), 2);
}

TEST_F(QmkPictrelGLTest, SpritesLandOnTheirPixelsWithThePlayerColour)
{
    // Scene units are pixels: a sprite 20 x 20 at (30, 40), red.
    SpriteRig rig(CsTest::Scene({{30, 40, 20, 20, 0, 0, 0xFF0000FFu}}), CsTest::Quadrants(), &texEss_);
    SpanglePictrel& sp = rig.sp;
    ASSERT_NE(sp.GetPlayer(), nullptr);
    sp.SetMotionFrame(0.0f);
    glDisable(GL_DEPTH_TEST);
    sp.ServerDraw(0);
    EXPECT_EQ(Pixel(40, 50), (std::array<unsigned, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(20, 50)[0], 0u);
    EXPECT_EQ(Pixel(40, 70)[0], 0u);

    // Half the player alpha halves only the alpha byte: alpha-blended over
    // black, the red comes out at half and green and blue stay 0.
    glClear(GL_COLOR_BUFFER_BIT);
    sp.GetPlayer()->SetColorA(0.5f);
    sp.GetPlayer()->SetControlFlag(QMK_PICTREL_CONTROL_BLEND);
    sp.GetPlayer()->SetBlendMode(3);
    sp.ServerDraw(0);
    const auto p = Pixel(40, 50);
    EXPECT_NEAR(double(p[0]), 127.0, 2.0);
    EXPECT_EQ(p[1], 0u);
    EXPECT_EQ(p[2], 0u);
    EXPECT_EQ(QmkPrimitiveGetState().objectiveDraw, 1u) << "the texture was bound behind the primitive cache";

    // A horizontal flip mirrors positions about the screen origin.
    glClear(GL_COLOR_BUFFER_BIT);
    sp.GetPlayer()->SetFlipH(1);
    QmMatrix at;
    QmkMatrixUnit(&at);
    at.m[12] = 100.0f;
    sp.SetMatrix(&at);
    sp.ServerDraw(0);
    EXPECT_GT(Pixel(60, 50)[0], 0u);
    EXPECT_EQ(Pixel(40, 50)[0], 0u);
}

TEST_F(QmkPictrelGLTest, AFacesFlipBitsMirrorItsCropInTheirDirections)
{
    // A 2 x 2 picture of four colours, shown whole on a 40 x 40 sprite: red
    // top left, green top right, blue bottom left, white bottom right.
    const unsigned char four[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, four);
    glBindTexture(GL_TEXTURE_2D, 0);
    PtlwCropTable whole;
    whole.pictures.push_back({0, "caption", {{0, 0, 0, 1, 1}}});
    using Rgba = std::array<unsigned, 4>;
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const struct {
        const char* what;
        int32_t attr;
        Rgba topLeft, bottomRight;
    } cases[] = {
        {"no flip", 0, red, white},
        {"horizontal", 1 << 10, green, blue},
        {"vertical", 1 << 11, blue, green},
        {"both", (1 << 10) | (1 << 11), white, red},
    };
    for (const auto& c : cases) {
        SpriteRig rig(CsTest::Scene({{20, 20, 40, 40, 0, c.attr}}), whole, &texEss_);
        SpanglePictrel& sp = rig.sp;
        ASSERT_NE(sp.GetPlayer(), nullptr) << c.what;
        sp.SetMotionFrame(0.0f);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        sp.ServerDraw(0);
        EXPECT_EQ(Pixel(28, 28), c.topLeft) << c.what;
        EXPECT_EQ(Pixel(52, 52), c.bottomRight) << c.what;
    }
}

TEST_F(QmkPictrelGLTest, AFaceBlendsByItsAttributeUnlessThePlayerSetsTheBlendAndTheMatrixScalesTheQuad)
{
    // Red over a blue ground: blend type 0 paints over it, any other adds.
    const struct {
        const char* what;
        int32_t attr;
        std::array<unsigned, 4> want;
    } cases[] = {
        {"blend type 0", 0, {255, 0, 0, 255}},
        {"blend type 0 with both flip bits", (1 << 10) | (1 << 11), {255, 0, 0, 255}},
        {"blend type 1", 1, {255, 0, 128, 255}},
        {"blend type 7, flip bits aside", 7 | (1 << 10), {255, 0, 128, 255}},
    };
    for (const auto& c : cases) {
        SpriteRig rig(CsTest::Scene({{30, 40, 20, 20, 0, c.attr, 0xFF0000FFu}}), CsTest::Quadrants(), &texEss_);
        SpanglePictrel& sp = rig.sp;
        ASSERT_NE(sp.GetPlayer(), nullptr) << c.what;
        sp.SetMotionFrame(0.0f);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 128.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        sp.ServerDraw(0);
        const auto p = Pixel(40, 50);
        EXPECT_EQ(p[0], c.want[0]) << c.what;
        EXPECT_EQ(p[1], c.want[1]) << c.what;
        EXPECT_NEAR(double(p[2]), double(c.want[2]), 1.0) << c.what;
        if ((c.attr & 0xFF) != 0) {
            // The player's blend (alpha) overrides the face's.
            glClear(GL_COLOR_BUFFER_BIT);
            sp.GetPlayer()->SetControlFlag(QMK_PICTREL_CONTROL_BLEND);
            sp.GetPlayer()->SetBlendMode(3);
            sp.ServerDraw(0);
            EXPECT_EQ(Pixel(40, 50)[2], 0u) << c.what;
        }
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    // A matrix that doubles x widens each quad about its own centre: the
    // sprite at x 30..50 spans 20..60.
    SpriteRig rig(CsTest::Scene({{30, 40, 20, 20, 0, 0, 0xFF0000FFu}}), CsTest::Quadrants(), &texEss_);
    SpanglePictrel& sp = rig.sp;
    ASSERT_NE(sp.GetPlayer(), nullptr);
    sp.SetMotionFrame(0.0f);
    QmMatrix wide;
    QmkMatrixUnit(&wide);
    wide.m[0] = 2.0f;
    sp.SetMatrix(&wide);
    glClear(GL_COLOR_BUFFER_BIT);
    sp.ServerDraw(0);
    EXPECT_GT(Pixel(23, 50)[0], 0u);
    EXPECT_GT(Pixel(57, 50)[0], 0u);
    EXPECT_EQ(Pixel(17, 50)[0], 0u);
    EXPECT_EQ(Pixel(63, 50)[0], 0u);
    EXPECT_EQ(Pixel(40, 37)[0], 0u) << "y keeps its size";
}

TEST_F(QmkPictrelGLTest, EachCornerTakesItsOwnVertexColourTimesThePlayerColour)
{
    // Corners 0 to 3 of a 40 x 40 sprite (top left, top right, bottom left,
    // bottom right) in red, green, blue and white. The library hands the
    // face's colour 2 to the second corner and colour 1 to the third.
    PtlwScene scene = CsTest::Scene({{20, 20, 40, 40}});
    const uint32_t face[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) scene.families[0].faces[0].vertexcol[i] = face[i];
    SpriteRig rig(scene, CsTest::Quadrants(), &texEss_);
    SpanglePictrel& sp = rig.sp;
    ASSERT_NE(sp.GetPlayer(), nullptr);
    sp.SetMotionFrame(0.0f);
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    sp.ServerDraw(0);
    // Near each corner its own channel leads.
    const struct {
        int x, y, lead;
    } near[] = {{21, 21, 0}, {58, 21, 1}, {21, 58, 2}};
    for (const auto& c : near) {
        const auto p = Pixel(c.x, c.y);
        for (int ch = 0; ch < 3; ++ch) {
            if (ch != c.lead) {
                EXPECT_GT(p[size_t(c.lead)], p[size_t(ch)] + 150) << c.x << "," << c.y << " ch " << ch;
            }
        }
    }
    const auto white = Pixel(58, 58);
    EXPECT_GT(white[0], 200u);
    EXPECT_GT(white[1], 200u);
    EXPECT_GT(white[2], 200u);

    // A player colour without green takes green out of every corner.
    sp.GetPlayer()->SetColorG(0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    sp.ServerDraw(0);
    EXPECT_LT(Pixel(58, 21)[1], 10u);
    EXPECT_LT(Pixel(58, 58)[1], 10u);
    EXPECT_GT(Pixel(58, 58)[0], 200u);
}
