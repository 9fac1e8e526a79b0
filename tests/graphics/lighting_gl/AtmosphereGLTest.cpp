// Shadows, blob shadows and fog on the play stage's scenery ("stage04": a
// checkered ground and blocks beside it), drawn by the render passes from a
// camera above the first left block, lit by the day lighting file. The
// shadow map of pass 2 darkens the ground where the light projects the block
// and nowhere else; a blob shadow lies under its object; the fog blends each
// patch of ground towards the fog colour by its view depth.
#include <gtest/gtest.h>

#include "Stage04SceneGL.h"

#include "BmpWrite.h"
#include "DvTexture.h"
#include "GameAtmosphere.h"
#include "KalvretFile.h"
#include "LightingFile.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "atmos/FogMgr.h"
#include "ls/LSMgr.h"
#include "shadow/CircleShadow.h"
#include "shadow/ShadowMgr.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<float, 3>;

float Sum(const Rgb& c) { return c[0] + c[1] + c[2]; }

int s_groundOwner;   // the blob-shadow mesh's owner: only its address matters
float GroundY(void*) { return 0.0f; }

class AtmosphereGL : public Stage04SceneGL {
protected:
    void SetUp() override
    {
        OpenScene(PxVector(-14, 40, 0, 1), PxVector(-14, 0, -16, 1));
        if (IsSkipped() || HasFatalFailure()) return;
        GameAtmosphere_Register();
        ASSERT_EQ(LoadLightingFile(0, 0, 0), 0);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        GameAtmosphere_Delete();
        CMesh_SetGroundYFunc(nullptr);
        CloseScene();
    }
    void StartShadows(PxSint32 kind, const PxVector& lightDir)
    {
        ShadowMgr_InitShadowTextureSize(1024);
        new_ShadowMgr(root_);
        ShadowMgr_SetClipMode(SHADOWMGR_CLIP_WORLD_CUBE);
        ShadowMgr_SetClipSize(60);
        ShadowMgr_SetShadowMapKind(kind);
        ShadowMgr_Enable(0);
        ShadowMgr_SetLightParam(&lightDir, nullptr);
    }
    // A few frames as the game draws them: the background receives the maps,
    // the casters go into the shadow passes (unless `casters` is off), blob
    // shadows last; then the picture.
    void Draw(int frames = 3, bool casters = true)
    {
        for (int f = 0; f < frames; ++f) {
            DvSystemBeginFrame();
            system_.ExecMain();
            EnvMgr_SetQmkCamera(ENV_ID_GAME);   // the scene runtime sees the game camera, as in play
            meshes_->BeginDraw();
            meshes_->DrawAll(env_, MESHMAN_DRAW_LIGHT | MESHMAN_DRAW_SELFSHADOW, 0, -1);
            system_.ExecDraw();
            if (casters) GameAtmosphere_DrawShadowCasters(meshes_.get());
            meshes_->DrawCircleShadowAll(env_);
            EnvMgr_RenderEnv(ENV_ID_SHADOW0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EnvMgr_RenderEnv(ENV_ID_GAME);
            if (f == frames - 1) screen_.Read(&rgba_);
            DvSystemEndFrame();
            ShaderMgrExec();
        }
    }
    // Window pixel (from the bottom) of a world point, and its view depth.
    static void Project(const PxVector& p, float* x, float* y, float* depth = nullptr)
    {
        PxVector v;
        PxMatrixCalcPoint(v, *CamMgr_GetCameraPtr(kGameCamera)->GetMatrix(), p);
        const float focal = (ToolScreen::kH * 0.5f) / std::tan(3.1415927f / 8.0f);
        *x = ToolScreen::kW * 0.5f + v.x / -v.z * focal;
        *y = ToolScreen::kH * 0.5f + v.y / -v.z * focal;
        if (depth) *depth = -v.z;
    }
    // Mean colour (0..1) of a 5 x 5 patch around the world point's pixel.
    Rgb At(const PxVector& p) const
    {
        float fx, fy;
        Project(p, &fx, &fy);
        const int cx = int(fx), cy = int(fy);
        Rgb sum = {0, 0, 0};
        EXPECT_TRUE(cx >= 2 && cy >= 2 && cx < ToolScreen::kW - 2 && cy < ToolScreen::kH - 2) << "off the picture";
        if (!(cx >= 2 && cy >= 2 && cx < ToolScreen::kW - 2 && cy < ToolScreen::kH - 2)) return sum;
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x, ++n)
                for (int c = 0; c < 3; ++c) sum[c] += rgba_[size_t(4 * (y * ToolScreen::kW + x) + c)] / 255.0f;
        for (float& s : sum) s /= float(n);
        return sum;
    }
    void Save(const char* name) const
    {
        const std::string path = std::string(::testing::TempDir()) + name;
        WriteBmp24(path.c_str(), rgba_.data(), ToolScreen::kW, ToolScreen::kH, 4, true);
    }
    // A mesh at `at` that casts a blob shadow (type 5) onto the ground.
    bool AddBlobShadowMesh(const PxVector& at)
    {
        auto* mesh = new CMesh(kStage04, 1, -1, 0);
        mesh->SetCategory(1);
        mesh->SetCircleShadowType(5);
        mesh->SetBaseObject(&s_groundOwner);
        CMesh_SetGroundYFunc(GroundY);
        PxMatrix w = PX_UNIT_MATRIX;
        PxMatrixSetTranslate(w, at);
        *mesh->GetWorldMatrix() = w;
        owned_.push_back(mesh);
        return meshes_->Add(mesh) == 1;
    }

};

// The first left block spans x -30..-18, z -20..-10, 4 high. A light falling
// at 45 degrees towards +x lays its shadow on the ground from x -18 to -14.
class ShadowMapGL : public AtmosphereGL, public ::testing::WithParamInterface<PxSint32> {};

TEST_P(ShadowMapGL, CasterDarkensTheGroundWhereTheLightProjectsIt)
{
    Draw();
    const PxVector inShadow(-16, 0, -15, 1), beside(-8, 0, -15, 1), before(-16, 0, -4, 1), after(-16, 0, -26, 1);
    const Rgb litShadow = At(inShadow), litBeside = At(beside), litBefore = At(before), litAfter = At(after);
    ASSERT_GT(Sum(litShadow), 0.3f) << "the ground is lit without shadows";

    const PxVector light = PxVector(1, -1, 0, 1);
    StartShadows(GetParam(), light);
    Draw();
    Save(GetParam() == SHADOW_LISPSM ? "atmos_shadow_lispsm.bmp" : "atmos_shadow_psm.bmp");
    ASSERT_NE(ShadowMgr_GetTexture(0), nullptr);
    EXPECT_GE(qngGLCaps.maxTextureSize, 1024);   // the driver's limit read at start-up
    EXPECT_EQ(ShadowMgr_GetTexture(0)->GetWidth(), 1024u);
    EXPECT_LT(Sum(At(inShadow)), Sum(litShadow) * 0.5f) << "the block's shadow";
    for (const auto& [p, lit] : {std::pair{beside, litBeside}, {before, litBefore}, {after, litAfter}})
        EXPECT_NEAR(Sum(At(p)), Sum(lit), 0.06f) << "no shadow at " << p.x << ", " << p.z;
    // Turning the light the other way moves the shadow off the patch.
    const PxVector other(-1, -1, 0, 1);
    ShadowMgr_SetLightParam(&other, nullptr);
    Draw();
    EXPECT_NEAR(Sum(At(inShadow)), Sum(litShadow), 0.06f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShadowMapGL, ::testing::Values(SHADOW_PSM, SHADOW_LISPSM));

// As in the program: the mode controller binds the shadow passes to their
// camera slots long before a play makes their maps, so each pass has
// rendered (cleared) its one empty frame into the window already. A map made
// later is cleared by its pass's next render all the same: without casters
// the ground it covers stays lit, and the block's shadow falls once the
// casters come.
TEST_F(AtmosphereGL, AMapMadeAfterItsPassRanEmptyHoldsNoShadowUntilCastersCome)
{
    for (int pass : {ENV_ID_SHADOW0, ENV_ID_SHADOW1}) CamMgr_SetCam(EnvMgr_GetEnvPtr(pass), pass);
    const PxVector inShadow(-16, 0, -15, 1), beside(-8, 0, -15, 1);
    Draw();
    const Rgb litShadow = At(inShadow), litBeside = At(beside);
    ASSERT_GT(Sum(litShadow), 0.3f) << "the ground is lit without shadows";
    ASSERT_TRUE(EnvMgr_GetEnvPtr(ENV_ID_SHADOW0)->_getNoDispElement()) << "the pass's empty frame was rendered";

    const PxVector light = PxVector(1, -1, 0, 1);
    StartShadows(SHADOW_LISPSM, light);
    Draw(3, false);
    Save("atmos_shadow_no_casters.bmp");
    EXPECT_NEAR(Sum(At(inShadow)), Sum(litShadow), 0.06f) << "a map without casters shadows nothing";
    EXPECT_NEAR(Sum(At(beside)), Sum(litBeside), 0.06f);
    Draw();
    EXPECT_LT(Sum(At(inShadow)), Sum(litShadow) * 0.5f) << "the block's shadow";
    EXPECT_NEAR(Sum(At(beside)), Sum(litBeside), 0.06f);
}

TEST_F(AtmosphereGL, BlobShadowOpacityFadesWithTheHeightAndTakesNoNumberAsNone)
{
    g_pCircleShadow = new CCircleShadow;
    ASSERT_NE(g_pCircleShadow->m_pTexBigFrame, nullptr);
    const PxVectorXYZ down = {0, -1, 0};
    ZtTextureVertex q[4];
    auto alpha = [&](int i) { return q[i].col >> 24; };
    // Both nodes on the ground: the density itself; a node 15 up along the light: nothing.
    ASSERT_TRUE(g_pCircleShadow->GetVertex(0, 0, 0, 1, 15, 0, 1, down, 0, 15, 1.0f, q));
    EXPECT_EQ(alpha(0), 0u);     // the first two corners follow the second node
    EXPECT_EQ(alpha(2), 255u);   // the last two the first
    ASSERT_TRUE(g_pCircleShadow->GetVertex(0, 0, 0, 1, 7.5f, 0, 1, down, 0, 15, 0.5f, q));
    EXPECT_EQ(alpha(0), 63u);    // (15 - 7.5) / 15 x 0.5 x 255
    EXPECT_EQ(alpha(2), 127u);
    // An opacity that is no number (a mesh alpha from a division by zero) draws as none.
    ASSERT_TRUE(g_pCircleShadow->GetVertex(0, 0, 0, 1, 0, 0, 1, down, 0, 15, std::nanf(""), q));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(alpha(i), 0u) << i;
    ASSERT_TRUE(g_pCircleShadow->GetVertex(0, 0, 0, 1, 0, 0, 1, down, 0, 0, std::nanf(""), q));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(alpha(i), 0u) << i;
}

// The quad's corners: a square of side `size` around the first node's ground
// point when the segment projects to a point, else the projected segment
// lengthened by half the size at both ends and widened by half to each side;
// all at the ground plus 0.1. A light that does not point down makes none.
TEST_F(AtmosphereGL, BlobShadowCornersCoverTheProjectedSegment)
{
    g_pCircleShadow = new CCircleShadow;
    ASSERT_NE(g_pCircleShadow->m_pTexBigFrame, nullptr);
    struct Case {
        const char* what;
        float a[3], b[3];
        PxVectorXYZ L;
        float corners[4][2];   // x, z
    };
    const Case cases[] = {
        {"one above the other", {2, 3, 5}, {2, 1, 5}, {0, -1, 0}, {{1, 6}, {3, 6}, {1, 4}, {3, 4}}},
        {"slanted light",
         {0, 2, 0},
         {0, 0, 4},
         {1, -1, 0},
         {{-1.3416408f, 4.4472136f}, {0.4472136f, 5.3416408f}, {1.5527864f, -1.3416408f}, {3.3416408f, -0.4472136f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtTextureVertex q[4];
        ASSERT_TRUE(g_pCircleShadow->GetVertex(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2], 2.0f, c.L, 0.0f, 15,
                                               1.0f, q));
        static constexpr float kU[4] = {0, 1, 0, 1}, kV[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q[i].x, c.corners[i][0], 1e-4f) << i;
            EXPECT_NEAR(q[i].z, c.corners[i][1], 1e-4f) << i;
            EXPECT_FLOAT_EQ(q[i].y, 0.1f) << i;
            EXPECT_EQ(q[i].u, kU[i]) << i;
            EXPECT_EQ(q[i].v, kV[i]) << i;
            EXPECT_EQ(q[i].col & 0x00FFFFFFu, 0x00FFFFFFu) << i;
        }
    }
    ZtTextureVertex q[4];
    for (const PxVectorXYZ& up : {PxVectorXYZ{0, 0, -1}, PxVectorXYZ{0, 1, 0}, PxVectorXYZ{0, std::nanf(""), 0}})
        EXPECT_FALSE(g_pCircleShadow->GetVertex(0, 1, 0, 0, 2, 0, 1, up, 0, 15, 1.0f, q));
}

TEST_F(AtmosphereGL, BlobShadowLiesUnderItsObject)
{
    // A grenade-sized object 2 above the ground: a 2 x 2 blob where the
    // character scene's light carries its node 0 down to the ground.
    const PxVector at(-8, 2, -15, 1);
    const PxVectorXYZ L = CircleShadowLightDir();
    ASSERT_LT(L.y, 0.0f);
    const PxVector under(at.x - L.x / L.y * at.y, 0, at.z - L.z / L.y * at.y, 1);
    const PxVector away(under.x + 4, 0, under.z + 4, 1);
    Draw();
    const Rgb lit = At(under), litAway = At(away);
    ASSERT_TRUE(AddBlobShadowMesh(at));
    g_pCircleShadow = new CCircleShadow;
    ASSERT_NE(g_pCircleShadow->m_pTexBigFrame, nullptr);
    g_pShaderParamCircleShadow->Set(1.0f, 0, -1, 0, 0);
    Draw();
    Save("atmos_blob_shadow.bmp");
    const float full = Sum(lit) - Sum(At(under));
    EXPECT_GT(full, Sum(lit) * 0.4f);
    EXPECT_NEAR(Sum(At(away)), Sum(litAway), 0.06f);
    // A half-faded object lays a blob of half the opacity.
    owned_.back()->SetAlpha(0.5f);
    Draw();
    EXPECT_NEAR(Sum(lit) - Sum(At(under)), full * 0.5f, full * 0.1f);
    owned_.back()->SetAlpha(1.0f);
    // No density, no blob.
    g_pShaderParamCircleShadow->Set(0.005f, 0, -1, 0, 0);
    Draw();
    EXPECT_NEAR(Sum(At(under)), Sum(lit), 0.06f);
}

// A blob texture file that holds no texture (cut short, or another file in
// its place) is taken as none: no quad is made and the ground under the
// object stays as it was, not lit by untextured quads.
TEST_F(AtmosphereGL, BlobShadowTextureFileThatIsNoTextureDrawsNothing)
{
    std::string blob;
    {
        std::ifstream in(std::string(SHOOTER_FS_DIR) + "/sfx/CircleShadow.dds", std::ios::binary);
        blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(blob.size(), 200u);
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "blob_no_texture";
    std::filesystem::create_directories(dir / "sfx");
    ASSERT_TRUE(PxFileServerAssign("BLOB+", PXFS_DEVICE_HOST, (dir.string() + "/").c_str(), PXFS_TYPE_STDIO));
    KalvretSetFileServerLetter([](int) { return "BLOB+"; });
    const PxVector at(-8, 2, -15, 1);
    const PxVectorXYZ L = CircleShadowLightDir();
    ASSERT_LT(L.y, 0.0f);
    const PxVector under(at.x - L.x / L.y * at.y, 0, at.z - L.z / L.y * at.y, 1);
    Draw();
    const Rgb lit = At(under);
    ASSERT_TRUE(AddBlobShadowMesh(at));
    g_pShaderParamCircleShadow->Set(1.0f, 0, -1, 0, 0);
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", blob.substr(0, 40)},
        {"another file", std::string(400, 'x')},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(dir / "sfx" / "CircleShadow.dds", std::ios::binary) << bytes;
        g_pCircleShadow = new CCircleShadow;
        EXPECT_EQ(g_pCircleShadow->m_pTexBigFrame, nullptr);
        ZtTextureVertex q[4];
        EXPECT_FALSE(g_pCircleShadow->GetVertex(0, 0, 0, 1, 0, 0, 1, {0, -1, 0}, 0, 15, 1.0f, q));
        Draw();
        EXPECT_NEAR(Sum(At(under)), Sum(lit), 0.06f) << "nothing drawn under the object";
        delete g_pCircleShadow;
        g_pCircleShadow = nullptr;
    }
    KalvretSetFileServerLetter(nullptr);
    PxFileServerUnassign("BLOB+");
}

#if PX_DEBUG
// A point light's marker (debug configuration): the marker object (here a
// grenade's) drawn in the game pass at the record's position; none for a
// record without its display switch, nor for one behind the camera.
TEST_F(AtmosphereGL, PointLightMarkerIsDrawnAtItsRecordsPosition)
{
    constexpr PxSint32 kGrenade = 31;
    LoadBank(kGrenade);
    if (HasFatalFailure()) return;
    DvObject3D* marker = DataMgr_GetObject3D(kGrenade, 0);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(pLightMgr, nullptr);
    // Pixels of a frame with only the marker that differ from the pass's
    // background (its corner), and their mean x.
    auto frame = [&](const PxVector& pos, PxBool disp, float* meanX) {
        DEBUG_LIGHT_BUF rec = {1, DV_LIGHT_TYPE_POINT, 1, 1, 1, 0, 0, pos, 10, 20, disp};
        DvSystemBeginFrame();
        system_.ExecMain();
        pLightMgr->DrawDebugLight(marker, &PX_UNIT_MATRIX, &rec, 1);
        RenderOnWindow(ENV_ID_GAME);
        DvSystemEndFrame();
        int n = 0;
        double sx = 0;
        const unsigned char* back = &rgba_[0];
        for (int y = 0; y < ToolScreen::kH; ++y)
            for (int x = 0; x < ToolScreen::kW; ++x) {
                const unsigned char* p = &rgba_[size_t(4 * (y * ToolScreen::kW + x))];
                if (p[0] != back[0] || p[1] != back[1] || p[2] != back[2]) ++n, sx += x;
            }
        if (meanX) *meanX = n ? float(sx / n) : 0.0f;
        return n;
    };
    // 8 in front of the eye (-14, 40, 0) towards the target (-14, 0, -16); 8 behind it.
    const float k = 8.0f / std::sqrt(40.0f * 40.0f + 16.0f * 16.0f);
    const PxVector ahead(-14, 40 - 40 * k, -16 * k, 1), behind(-14, 40 + 40 * k, 16 * k, 1);
    float centre = 0, right = 0;
    EXPECT_GT(frame(ahead, 1, &centre), 20) << "the marker in front of the camera";
    Save("light_marker.bmp");
    EXPECT_NEAR(centre, ToolScreen::kW / 2, 40.0f);
    EXPECT_GT(frame(PxVector(ahead.x + 1, ahead.y, ahead.z, 1), 1, &right), 20);
    EXPECT_GT(right, centre + 30.0f) << "moved with the record's position";
    EXPECT_EQ(frame(ahead, 0, nullptr), 0) << "display switch off";
    EXPECT_EQ(frame(behind, 1, nullptr), 0) << "behind the camera";
}

// A parallel light's markers: drawn in the marker layer (pass 31), whose
// camera the mode controller puts at (0, 0, 200) looking at the origin, 170
// along the view axis and pointing along the record's angles.
TEST_F(AtmosphereGL, ParallelLightMarkerPointsAlongTheRecordsAngles)
{
    constexpr PxSint32 kGrenade = 31;
    LoadBank(kGrenade);
    if (HasFatalFailure()) return;
    DvObject3D* marker = DataMgr_GetObject3D(kGrenade, 0);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(pLightMgr, nullptr);
    DvCamera* cam = CamMgr_GetCameraPtr(ENV_ID_POSTMARK);
    DvScreen* view = CamMgr_GetScreenPtr(ENV_ID_POSTMARK);
    DvEnv* layer = EnvMgr_GetEnvPtr(ENV_ID_POSTMARK);
    ASSERT_TRUE(cam && view && layer);
    const PxVector eye(0, 0, 200, 1), origin(0, 0, 0, 1);
    cam->SetLookAt(&eye, &origin);
    cam->SetQNFovy(8191);
    cam->SetQNAspect(4.0f / 3.0f);
    view->SetRect(0, 0, ToolScreen::kW, ToolScreen::kH);
    view->SetCenter(ToolScreen::kW / 2, ToolScreen::kH / 2);
    CamMgr_SetCam(layer, ENV_ID_POSTMARK);
    DvLight ambient;
    const DvColorReal grey(0.7f, 0.7f, 0.7f, 1.0f);
    ambient.SetLightAmbient(&grey);
    layer->SetLightAmbient(&ambient);
    // Pixels that differ from the background and their mean x.
    auto frame = [&](ZtAngle32 rotx, ZtAngle32 roty, PxBool disp, float* meanX) {
        DEBUG_LIGHT_BUF rec = {1, DV_LIGHT_TYPE_PARALLEL, 1, 1, 1, rotx, roty, PxVector(0, 0, 0), 10, 20, disp};
        DvSystemBeginFrame();
        system_.ExecMain();
        pLightMgr->DrawDebugLight(marker, &PX_UNIT_MATRIX, &rec, 1);
        RenderOnWindow(ENV_ID_POSTMARK);
        DvSystemEndFrame();
        int n = 0;
        double sx = 0;
        const unsigned char* back = &rgba_[0];
        for (int y = 0; y < ToolScreen::kH; ++y)
            for (int x = 0; x < ToolScreen::kW; ++x) {
                const unsigned char* p = &rgba_[size_t(4 * (y * ToolScreen::kW + x))];
                if (p[0] != back[0] || p[1] != back[1] || p[2] != back[2]) ++n, sx += x;
            }
        if (meanX) *meanX = n ? float(sx / n) : 0.0f;
        return n;
    };
    float ahead = 0, turned = 0, back = 0;
    EXPECT_GT(frame(0, 0, 1, &ahead), 20) << "the markers along the view axis";
    Save("light_marker_parallel.bmp");
    EXPECT_NEAR(ahead, ToolScreen::kW / 2, 20.0f);
    // A quarter turn about y: the second marker 5 along -x, left of the first.
    EXPECT_GT(frame(0, 0x4000, 1, &turned), 20);
    EXPECT_LT(turned, ahead - 5.0f) << "turned with the record's angle";
    EXPECT_GT(frame(0, -0x4000, 1, &back), 20);
    EXPECT_GT(back, ahead + 5.0f);
    EXPECT_EQ(frame(0, 0, 0, nullptr), 0) << "display switch off";
    layer->SetLightAmbient(nullptr);
    layer->SetCamera(nullptr);
    layer->SetScreen(nullptr);
}
#endif

TEST_F(AtmosphereGL, FogBlendsByViewDepth)
{
    Draw();
    const PxVector nearP(-6, 0, -2, 1), midP(-6, 0, -16, 1), farP(-6, 0, -32, 1);
    const Rgb litNear = At(nearP), litMid = At(midP), litFar = At(farP);
    new_FogMgr(root_);
    const float fnear = 35.0f, ffar = 90.0f;
    FogMgr_FogSet(1.0f, 0.0f, 0.0f, -fnear, -ffar, 0, 0);
    Draw();
    Save("atmos_fog.bmp");
    for (const auto& [p, lit] : {std::pair{nearP, litNear}, {midP, litMid}, {farP, litFar}}) {
        float x, y, z;
        Project(p, &x, &y, &z);
        const float f = std::clamp((ffar - z) / (ffar - fnear), 0.0f, 1.0f);   // 1: no fog
        const Rgb got = At(p);
        const Rgb want = {lit[0] * f + (1 - f), lit[1] * f, lit[2] * f};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 0.03f) << "depth " << z << " channel " << c;
    }
}

// The sky's light scattering: the ground drawn as sky (profile 0x41) from
// the scattering manager's uniforms takes, at each pixel, the light the model
// scatters towards the eye along that direction: the sun's irradiance at the
// ground times the Rayleigh and Mie phases over the extinction, over the
// shader's sky path (8 km over the direction's height, at least a tenth).
TEST_F(AtmosphereGL, SkyColourFollowsTheScatteringModel)
{
    new_LSMgr(root_);
    ASSERT_NE(g_pLSMgr, nullptr);
    LSMgr_SetSolarIntensity(0.004f);   // keeps the long horizon paths below white
    const PxVector points[] = {PxVector(-6, 0, -2, 1), PxVector(-20, 0, -30, 1), PxVector(4, 0, -12, 1)};
    std::vector<Rgb> seen;
    for (int hour : {8, 12, 16}) {
        LSMgr_SetHourAndMinute(hour, 0);
        for (int f = 0; f < 4; ++f) {
            DvSystemBeginFrame();
            system_.ExecMain();
            EnvMgr_SetQmkCamera(ENV_ID_GAME);
            meshes_->BeginDraw();
            LSMgr_SetLightScatteringEnv(env_, 0, 0, 1);
            meshes_->DrawAll(env_, MESHMAN_DRAW_LIGHT, 0, -1);
            LSMgr_ResetLightScatteringEnv(env_);
            system_.ExecDraw();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EnvMgr_RenderEnv(ENV_ID_GAME);
            if (f == 3) screen_.Read(&rgba_);
            DvSystemEndFrame();
            ShaderMgrExec();
        }
        if (hour == 16) Save("atmos_sky.bmp");
        // The model's values as the manager scales them.
        const CLightScattering& m = g_pLSMgr->Model();
        LS_Param p;
        ::LSMgr_GetLightScatteringParam(&p);
        float E[3], R[3], M[3];
        m.getSolarEnergy(E[0], E[1], E[2]);
        m.getRayleighScatteringCoefficient(R[0], R[1], R[2]);
        m.getMieScatteringCoefficient(M[0], M[1], M[2]);
        ZtVectorQNGL sun;
        LSMgr_GetSolarDir(sun);
        const float g = p.m_eccentricity;
        const PxVector eye = *CamMgr_GetCameraPtr(kGameCamera)->GetPosition();
        for (const PxVector& pt : points) {
            PxVector d(pt.x - eye.x, pt.y - eye.y, pt.z - eye.z, 1);
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = PxVector(d.x / len, d.y / len, d.z / len, 1);
            const float sl = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
            const float c = -(d.x * sun.x + d.y * sun.y + d.z * sun.z) / sl;
            const float path = 8000.0f / std::max(d.y, 0.1f);
            const float phaseR = 3.0f / (16.0f * 3.1415927f) * (1 + c * c);
            const float phaseM = (1 - g * g) / (4 * 3.1415927f) / std::pow(1 + g * g - 2 * g * c, 1.5f);
            const Rgb got = At(pt);
            seen.push_back(got);
            for (int i = 0; i < 3; ++i) {
                const float r = R[i] * p.m_rsScale, mie = M[i] * p.m_msScale, t = r + mie;
                const float e = E[i] * p.m_solarIntensity * p.m_visualSensitivity[i] * p.m_inScatteringScale;
                const float want = std::min(1.0f, e * (r * phaseR + mie * phaseM) / t * (1 - std::exp(-t * path)));
                EXPECT_NEAR(got[i], want, 0.02f) << "hour " << hour << " channel " << i << " at " << pt.x << ", "
                                                 << pt.z;
            }
        }
    }
    // A blue sky, and a different one at each sun angle.
    EXPECT_GT(seen[4][2], seen[4][0]);
    EXPECT_GT(std::fabs(Sum(seen[1]) - Sum(seen[4])), 0.05f);
}

// The mesh manager's scattering settings reach the scattering manager
// through the start-up's seam: a ground of scattering type 1 is drawn with
// the ground profile and its view-space sun, and the distant air changes it.
TEST_F(AtmosphereGL, MeshManagerDrawsScatteredGroundThroughTheSeam)
{
    Draw();
    const PxVector far(-6, 0, -32, 1);
    const Rgb plain = At(far);
    new_LSMgr(root_);
    LSMgr_SetOutScatteringScale(1.0f);   // a kilometre of air a unit: the effect shows at this range
    meshes_->SetScattering(0, 1);
    for (int f = 0; f < 4; ++f) {
        DvSystemBeginFrame();
        system_.ExecMain();
        EnvMgr_SetQmkCamera(ENV_ID_GAME);
        meshes_->BeginDraw();
        meshes_->DrawAll(env_, MESHMAN_DRAW_LIGHT | MESHMAN_DRAW_SCATTERING, 0, -1);
        ZtVectorQNGL ground;
        ASSERT_EQ(LSMgr_GetGroundUserUniform(ground), 1);
        const float* u22 = env_->_getUseruniform()[22].uniform;
        EXPECT_EQ(u22[0], ground.x);
        EXPECT_EQ(u22[3], ground.w);
        EXPECT_EQ(LSMgr_GetLightScatteringEnable(), 1);
        system_.ExecDraw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_GAME);
        if (f == 3) screen_.Read(&rgba_);
        DvSystemEndFrame();
        ShaderMgrExec();
    }
    const Rgb scattered = At(far);
    EXPECT_GT(std::fabs(Sum(scattered) - Sum(plain)), 0.05f);
    // Type 0 switches scattering off for the next draws.
    meshes_->SetScattering(0, 0);
    meshes_->BeginDraw();
    meshes_->DrawAll(env_, MESHMAN_DRAW_LIGHT | MESHMAN_DRAW_SCATTERING, 0, -1);
    EXPECT_EQ(LSMgr_GetLightScatteringEnable(), 0);
}

}  // namespace
