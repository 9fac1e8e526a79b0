// The game scene as the game manager queues it each frame (the meshes by
// category into the game pass, the shadow-map casters, blob shadows,
// particles, the fade on top) and the lighting, fog, shadow and shader values
// a play starts from.
#include "GameMgr.h"

#include "CamMgr.h"
#include "DebugInfo.h"
#include "DvDCpuMeter.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitiveEntry.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "EnvMgr.h"
#include "LightMgr.h"
#include "LightingPeers.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "ShaderParam.h"
#include "SysUtil.h"
#include "fnr/npFactory.h"
#include "shadow/ShadowMgr.h"
#include "zt_harw/ZtPrint.h"

#include <cstdlib>

namespace {

constexpr int kPassGame = ENV_ID_GAME, kPassShadow0 = ENV_ID_SHADOW0, kPassOverlay = ENV_ID_OVERLAY;
constexpr int kPassDebugMenu = 35;
enum MeshCategory { kMeshBg = 0, kMeshEnemy = 1, kMeshObject = 4, kMeshHand = 5, kMeshOther = 6 };
constexpr PxUint32 kLight = 1, kScatter = 2, kShadowPass = 4, kSelfShadow = 8;
constexpr PxSint32 kLightEffect = 3;
constexpr float kLightFrames = 60.0f;
constexpr int kGameCamera = 5;
constexpr float kWarmUpDistance = 20.0f;   // inside the camera's view whatever its planes
constexpr const char kDebugScreenFile[] = "../fs/image/2d_test.dds";   // "fsys+" is the data tree

PxUint32 Pack(float a, float r, float g, float b)
{
    // The low byte of v x 255; past the int range the range's end (no number: 0).
    const auto c = [](float v) { return PxUint32(PxSatCast<PxSint32>(v * 255.0f)) & 0xFFu; };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A check point of the debug configuration's CPU meter: the time since the
// last one as a bar in the colour.
void MarkCpuMeter(PxUint32 colour)
{
#if PX_DEBUG
    DvDCpuMeterCheckFrame(colour);
#else
    (void)colour;
#endif
}

PxVector PointAheadOfCamera()
{
    PxVector eye, ahead;
    CamMgr_GetView(kGameCamera, &eye, &ahead);
    return PxVector(eye.x + ahead.x * kWarmUpDistance, eye.y + ahead.y * kWarmUpDistance,
                    eye.z + ahead.z * kWarmUpDistance);
}

}  // namespace

void DrawFade(DvEnv* env, unsigned sortGroup, float a, float r, float g, float b)
{
    if (!env) return;
    DvEnvSet(env);
    env->SetSortGroup(PxUint16(sortGroup));
    float sx = 0, sy = 0, ex = 0, ey = 0;
    if (const DvScreen* screen = env->GetScreen()) screen->GetRect(&sx, &sy, &ex, &ey);
    const PxUint32 col = Pack(a, r, g, b);
    ZtPolygonVertex v[4] = {};
    const float xs[4] = {0.0f, ex + 20.0f, 0.0f, ex + 20.0f}, ys[4] = {0.0f, 0.0f, ey + 20.0f, ey + 20.0f};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = -1.00001f;
        v[i].col = col;
    }
    env->SetBlendMode(ZT_BLEND_MODE_RATIO);
    DvPolygon2DDrawStrip(v, 4, true);
}

// Segments a..g of the usual pattern: bit 0 top, 1 upper right, 2 lower
// right, 3 bottom, 4 lower left, 5 upper left, 6 middle.
void Draw7SegNumber(unsigned x, unsigned y, signed char digit, int colour)
{
    static const PxUint8 kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (digit < 0 || digit > 9) return;
    constexpr float kW = 60.0f, kH = 50.0f, kT = 10.0f;   // segment length, half height, thickness
    // Start and end of each segment in the digit's box (y down).
    static const float kLines[7][4] = {
        {0, 0, kW, 0}, {kW, 0, kW, kH}, {kW, kH, kW, 2 * kH}, {0, 2 * kH, kW, 2 * kH},
        {0, kH, 0, 2 * kH}, {0, 0, 0, kH}, {0, kH, kW, kH},
    };
    const float ox = float(x), oy = float(y), height = 2 * kH;
    for (int s = 0; s < 7; ++s) {
        if (!(kSegments[int(digit)] >> s & 1)) continue;
        const float* l = kLines[s];
        const bool across = l[1] == l[3];
        // Six corners: the two pointed ends and the two long edges.
        float px[6], py[6];
        if (across) {
            const float y0 = l[1];
            const float xsv[6] = {l[0], l[0] + kT / 2, l[2] - kT / 2, l[2], l[2] - kT / 2, l[0] + kT / 2};
            const float ysv[6] = {y0, y0 - kT / 2, y0 - kT / 2, y0, y0 + kT / 2, y0 + kT / 2};
            for (int i = 0; i < 6; ++i) px[i] = xsv[i], py[i] = ysv[i];
        } else {
            const float x0 = l[0];
            const float xsv[6] = {x0, x0 + kT / 2, x0 + kT / 2, x0, x0 - kT / 2, x0 - kT / 2};
            const float ysv[6] = {l[1], l[1] + kT / 2, l[3] - kT / 2, l[3], l[3] - kT / 2, l[1] + kT / 2};
            for (int i = 0; i < 6; ++i) px[i] = xsv[i], py[i] = ysv[i];
        }
        // A fan as a list of four triangles.
        ZtPolygonVertex v[12] = {};
        for (int t = 0; t < 4; ++t) {
            const int idx[3] = {0, t + 1, t + 2};
            for (int k = 0; k < 3; ++k) {
                ZtPolygonVertex& p = v[t * 3 + k];
                const float yy = py[idx[k]];
                p.x = ox + px[idx[k]] - (height - yy) / 2.0f;   // slanted: half the height over the foot
                p.y = oy + yy;
                p.z = -1.01f;
                p.col = PxUint32(colour);
            }
        }
        DvPolygon2DDrawList(v, 12, 3, false);
    }
}

void CGameMgr::DrawDebug()
{
#if PX_DEBUG
    if (m_GameMode == GM_STAGESELECT && EnvMgr_IsEnableRender(kPassDebugMenu)) {
        EnvMgr_SetEnv(kPassDebugMenu);
        Draw7SegNumber(200, 200, static_cast<signed char>(m_SceneNo / 10 % 10), int(0xFFFFFFFFu));
        Draw7SegNumber(340, 200, static_cast<signed char>(m_SceneNo % 10), int(0xFFFFFFFFu));
        if (m_SceneNo >= 0 && m_SceneNo < PxSint32(stageSelect_.size())) {
            const PxBool pushed = DvDPrintPush();
            DvDPrintSetWidth(12);
            DvDPrintSetHeight(16);
            ZtPrint(100, 100, "StartUp Bri=> %s", stageSelect_[size_t(m_SceneNo)].c_str());
            ZtPrint(100, 132, "%s", "Push START (or Click L-MB)");
            if (pushed) DvDPrintPop();
        }
    }
    if (DebugInfo.GameInfo) {
        if (m_GameMode == GM_CONT)
            ZtPrint(300, 200, "continue : [%d (%.3f)]", int(m_NexModeTimer / 90.0f), double(m_NexModeTimer));
        if (m_GameMode == GM_GMOVRLOOP || m_GameMode == GM_GMOVR) ZtPrint(300, 200, "%s", "game over");
        const PxBool pushed = DvDPrintPush();
        DvDPrintSetSize(18);
        ZtPrint(300, 100, "game diff: %d (%.2f)", int(m_Difficulty), double(m_DiffCounter));
        if (pushed) DvDPrintPop();
    }
#endif
}

void CGameMgr::Draw()
{
    DrawDebug();
    g_CPauseMgr.Draw();
    if (g_pShaderParamFade) {
        DvColorReal col;
        int erase = 0, group = 0;
        g_pShaderParamFade->Get(&col, &erase, &group);
        if (col.a > 0.01f && !erase)
            DrawFade(EnvMgr_GetEnvPtr(kPassOverlay), unsigned(group), col.a, col.r, col.g, col.b);
    }
    DrawScene();
}

void CGameMgr::DrawScene()
{
    DvEnv* env = EnvMgr_SetEnv(kPassGame);
    if (!env) return;
    const PxMatrix identity = PX_UNIT_MATRIX;
    env->SetCurrentMatrix(&identity);
    env->SetZBufferMask(0, 0);
    env->SetControl(0xFFFEFFFFu, 0);
    env->SetClippingEnable(1);
    env->SetTextureFilterMode(0);
    env->SetTextureLODBias(m_TexLodBias);
    MarkCpuMeter(0xFF4080FFu);
    if (g_pMeshMan) {
        g_pMeshMan->BeginDraw();
        DrawGamePassMeshes(env);
    }
    MarkCpuMeter(0xFF40FF80u);
    if (g_pMeshMan) {
        DrawShadowMapMeshes();
        // The stage's first drawn frame: the rest of its meshes, each at its
        // own states, so that none builds its programs in play.
        if (!m_meshesWarmedUp && GameMgr_IsStageRunning()) {
            m_meshesWarmedUp = true;
            WarmUpMeshes();
        }
    }
    MarkCpuMeter(0xFFFF8040u);
    if (g_pMeshMan) {
        EnvMgr_SetEnv(kPassGame);
        g_pMeshMan->DrawCircleShadowAll(env);
    }
    MarkCpuMeter(0xFFC040FFu);
    ostrelManager* particles = npFactory::instance()->GetManager();
    if (!hide_ostrel_ && particles) {
        ostrelManager::LIGHT light{};
        PxFloat32 r = 1, g = 1, b = 1;
        PxVector dir(0, 1, 0);
        LightMgr_GetParallelLight(kLightEffect, 0, &r, &g, &b, &dir);
        light.Diffuse = {r, g, b, 1.0f};
        light.Direction = {dir.x, dir.y, dir.z};
        PxFloat32 ar = 1, ag = 1, ab = 1;
        LightMgr_GetGlobalAmbient(kLightEffect, &ar, &ag, &ab);
        light.Ambient = {ar, ag, ab, 1.0f};
        particles->SetLight(light);
        particles->DrawAll();
    }
    DrawDebugScreen();
}

// The stage's meshes, each program a draw asks for built and run in this
// frame, under the light counts the stage's lighting files give.
void CGameMgr::WarmUpMeshes()
{
    LightMgr_WarmUpMeshes(g_pMeshMan, CMesh_LiveMeshes(), PointAheadOfCamera(), [](void* game) {
        static_cast<CGameMgr*>(game)->DrawMeshes(EnvMgr_SetEnv(kPassGame));
    }, this);
}

// The meshes by category into the game pass, then the casters of each
// enabled shadow map.
void CGameMgr::DrawMeshes(DvEnv* env)
{
    DrawGamePassMeshes(env);
    DrawShadowMapMeshes();
}

void CGameMgr::DrawGamePassMeshes(DvEnv* env)
{
    if (!env || !g_pMeshMan) return;
    const bool recvChara = g_pShaderParamSwitchSelfShadow && g_pShaderParamSwitchSelfShadow->IsReceiveChara();
    const bool recvBg = g_pShaderParamSwitchSelfShadow && g_pShaderParamSwitchSelfShadow->IsReceiveBg();
    // A receiving draw leaves the caster bits its last mesh set: cleared after
    // it, so that what follows in the pass samples no shadow map.
    g_pMeshMan->DrawAll(env, kLight | kScatter | (recvChara ? kSelfShadow : 0u), kMeshEnemy, -1);
    if (recvChara) ::ShadowMgr_ClearShadowCast(env);
    g_pMeshMan->DrawAll(env, kLight | kScatter | (recvBg ? kSelfShadow : 0u), kMeshBg, -1);
    if (recvBg) ::ShadowMgr_ClearShadowCast(env);
    g_pMeshMan->DrawAll(env, 0, kMeshObject, -1);
    g_pMeshMan->DrawAll(env, kLight, kMeshHand, -1);
    g_pMeshMan->DrawAll(env, 0, kMeshOther, -1);
}

void CGameMgr::DrawShadowMapMeshes()
{
    if (!g_pMeshMan) return;
    const PxMatrix identity = PX_UNIT_MATRIX;
    for (int map = 0; map < 2; ++map) {
        if (!::ShadowMgr_IsEnable(map)) continue;
        DvEnv* shadow = EnvMgr_SetEnv(kPassShadow0 + map);
        if (!shadow) continue;
        shadow->SetCurrentMatrix(&identity);
        ::ShadowMgr_SetDrawShadow(shadow);
        const bool castBg = g_pShaderParamSwitchSelfShadow && g_pShaderParamSwitchSelfShadow->IsCastBg();
        const bool castChara = g_pShaderParamSwitchSelfShadow && g_pShaderParamSwitchSelfShadow->IsCastChara();
        if (castBg) g_pMeshMan->DrawAll(shadow, kShadowPass, kMeshBg, -1);
        if (castChara) g_pMeshMan->DrawAll(shadow, kShadowPass, kMeshEnemy, -1);
        g_pMeshMan->DrawAll(shadow, 0, kMeshObject, -1);
        ::ShadowMgr_ClearDrawShadow(shadow);
    }
}

// The debug overlay picture "image/2d_test.dds" of the data tree over the
// whole screen; a file that cannot be read or uploaded is named once and
// nothing is drawn.
void CGameMgr::DrawDebugScreen()
{
    if (!m_debugScreenDDS) return;
    static bool s_reported = false;
    if (!m_debugScreenDDSTexture) {
        size_t size = 0;
        char* image = static_cast<char*>(ReadFileHeapStd(kDebugScreenFile, &size));   // a regular file only
        auto* surface = size == 0 ? nullptr : new DvTextureSurface(image, PxUint32(size));
        std::free(image);
        if (surface && surface->CheckError()) {
            delete surface;
            surface = nullptr;
        }
        if (!surface) {
            if (!s_reported) PxLogPrint("GameMgr: %s cannot be shown", kDebugScreenFile);
            s_reported = true;
            return;
        }
        DvTextureSystemServerExecute();
        m_debugScreenDDSTexture = surface;
    }
    DvEnv* env = EnvMgr_SetEnv(kPassOverlay);
    if (!env) return;
    float sx = 0, sy = 0, w = 0, h = 0;
    if (const DvScreen* screen = env->GetScreen()) screen->GetRect(&sx, &sy, &w, &h);
    env->SetSortGroup(65535);
    env->SetBlendMode(ZT_BLEND_MODE_RATIO);
    env->SetTextureSurface(m_debugScreenDDSTexture);
    ZtTextureVertex v[4] = {};
    const float xs[4] = {0.0f, w, 0.0f, w}, ys[4] = {0.0f, 0.0f, h, h};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = -1.01f;
        v[i].u = xs[i] / 2048.0f;
        v[i].v = ys[i] / 2048.0f;
        v[i].col = 0xFFFFFFFFu;
    }
    DvPolygon2DDrawStrip(v, 4, true);
    env->SetTextureSurface(nullptr);
}

void CGameMgr::initGraphicsSetting()
{
    using namespace LightingPeer;
    LightMgr_SetGlobalAmbient(1, 0.36f, 0.31f, 0.19f, kLightFrames);
    LightMgr_SetGlobalAmbient(2, 0.36f, 0.36f, 0.31f, kLightFrames);
    LightMgr_SetGlobalAmbient(3, 1.0f, 1.0f, 1.0f, kLightFrames);
    LightMgr_SetGlobalAmbient(4, 1.0f, 1.0f, 1.0f, kLightFrames);
    const PxVector up(0, 1, 0);
    for (PxSint32 scene = 1; scene <= 4; ++scene)
        LightMgr_SetParallelLight(scene, 0, 1.0f, 1.0f, 1.0f, &up, kLightFrames, -1, -1);
    LightMgr_SetLightUniform1(0.32f, 0.26f, 0.15f, kLightFrames);
    LightMgr_SetLightUniform2(0.48f, 0.35f, 0.38f, 10.0f, kLightFrames);
    LSMgr_SetSolarIntensity(0.026f);
    LSMgr_SetRayleighScatteringScale(1.5f);
    LSMgr_SetMieScatteringScaleAndEccentricity(0.12f, 0.4f);
    LSMgr_SetTurbidity(1.01f);
    LSMgr_SetInScatteringScale(0.4f);
    LSMgr_SetOutScatteringScale(0.07f);
    LSMgr_SetNorthVecRot(0.0f);
    LSMgr_SetWaveLength(0.65f, 0.57f, 0.475f);
    LSMgr_SetVisualSensitivity(1.0f, 0.95f, 1.0f);
    FogMgr_FogSet(0.5f, 0.5f, 0.6f, 0.0f, -1500.0f, 0, 0.0f);
    ShadowParam shadow{};
    shadow.Type = LightingPeer::SHADOWMGR_SHADOW_PARAREL;
    shadow.Dir = PxVector(0, -1, 0);
    shadow.FoV = ZtAngle32(65536 / 6);   // 60 degrees
    shadow.zNear = 1.0f;
    shadow.zFar = 1000.0f;
    shadow.auto_shadow_clip = 1;
    LightingPeer::ShadowMgr_SetParam(&shadow, 0);
    LightingPeer::ShadowMgr_SetClipMode(0);        // SHADOWMGR_CLIP_NONE
    LightingPeer::ShadowMgr_SetShadowMapKind(2);   // SHADOW_LISPSM
    ::ShadowMgr_Enable(0);
    if (g_pShaderParamSwitchSelfShadow) g_pShaderParamSwitchSelfShadow->Set(0, 0, 0, 0);
    if (g_pShaderParamCircleShadow) g_pShaderParamCircleShadow->Set(1.0f, 0.0f, -1.0f, 0.0f, 0);
    if (g_pShaderParamBloom) g_pShaderParamBloom->Set(0.45f, 3.0f, 0.0f, 0);
    PEffectMgr_OnEach(17);   // colour correction
    if (g_pShaderParamBright) g_pShaderParamBright->Set(0.0f, 0);
    if (g_pShaderParamContrast) g_pShaderParamContrast->Set(0.0f, 0);
    if (g_pShaderParamSaturation) g_pShaderParamSaturation->Set(1.0f, 0);
    if (g_pShaderParamColorFilter) g_pShaderParamColorFilter->Set(1.0f, 1.0f, 1.0f, 0);
    const DvColorReal clear(0, 0, 0, 0);
    if (g_pShaderParamFade) g_pShaderParamFade->Set(&clear, 0, 65515, 0);
}
