// pfxview EFFECT -o out.bmp [--fs DIR] [--check]
// Renders a sample scene (a dark backdrop, a bright panel, a bright point and
// coloured markers in the game pass) through one post effect as the game
// does: the render system on an X window, the shader sources of the data
// tree, the bloom, glare and post-effect managers made as at power-on and
// the game's motion-blur, environment-map and reflection managers, one task
// frame queued and every pass rendered. EFFECT is "none", "bloom", "glare",
// "motionblur", "envmap", "reflect" or a chain type ("colorcorrection",
// "monochrome", "sepia", "blur", "dof", "fog", ... see --help). The window
// is read back into a BMP. With --check it fails unless the picture is
// drawn (not one colour) and the effect left its mark: it differs from the
// plain scene, and for bloom, glare, motion blur, the environment map and
// the reflection the pixels the effect must change have changed.
// With --fnk DATA PACK the effect manager starts as in the game (the game's
// modules registered through its hook, render buffers 0 and 1) and the
// effect's first trunk plays in the game pass over the scene, F frames
// (--frames, default 30), seen from (0, 2, 12): its modules reach the
// managers made here, the post effects among them; the last frame is kept.
#include "BloomMgr.h"
#include "BlurMgr.h"
#include "AlignedFile.h"
#include "BmpWrite.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "DynamicEnvmapMgr.h"
#include "EnvMgrDebug.h"
#include "DvFennlow.h"
#include "FnkData.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "GlareMgr.h"
#include "PEffectMgr.h"
#include "PostEffectStartup.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "Prim/qnPrimitive.h"
#include "ReflectMgr.h"
#include "ToolScreen.h"
#include "fnr/FnrGameMom.h"
#include "fnr/FnvMgr.h"
#include "task/VlTask.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kW = ToolScreen::kW, kH = ToolScreen::kH;

struct Named {
    const char* name;
    POSTEFFECT_EFFECT_TYPE_ENUM type;
};
const Named kTypes[] = {
    {"laplacian", PEFFECT_TYPE_LAPLACIAN},   {"laplacian2", PEFFECT_TYPE_LAPLACIAN2},
    {"emboss", PEFFECT_TYPE_EMBOSS},         {"sharpness", PEFFECT_TYPE_SHARPNESS},
    {"average", PEFFECT_TYPE_AVERAGE},       {"bump", PEFFECT_TYPE_BUMP},
    {"9cone", PEFFECT_TYPE_9CONE},           {"9cone_point", PEFFECT_TYPE_9CONE_POINT},
    {"16box", PEFFECT_TYPE_16BOX},           {"16box_point", PEFFECT_TYPE_16BOX_POINT},
    {"64box", PEFFECT_TYPE_64BOX},           {"blur", PEFFECT_TYPE_BLUR},
    {"blur2", PEFFECT_TYPE_BLUR2},           {"blur3", PEFFECT_TYPE_BLUR3},
    {"blur4", PEFFECT_TYPE_BLUR4},           {"monochrome", PEFFECT_TYPE_MONOCHROME},
    {"sepia", PEFFECT_TYPE_SEPIA},           {"colorcorrection", PEFFECT_TYPE_COLORCORRECTION},
    {"solarization", PEFFECT_TYPE_SOLARIZATION}, {"posterization", PEFFECT_TYPE_POSTARIZATION},
    {"mosaic", PEFFECT_TYPE_MOSAIC},         {"lightscattering", PEFFECT_TYPE_LIGHTSCATTERING},
    {"fog", PEFFECT_TYPE_FOG},               {"backblur", PEFFECT_TYPE_BACKBLUR},
    {"dof", PEFFECT_TYPE_DOF},
};

int Usage()
{
    std::fprintf(stderr, "usage: pfxview EFFECT -o out.bmp [--fs DIR] [--fnk DATA PACK [--frames F]] [--check]\nEFFECT: none bloom glare motionblur envmap reflect");
    for (const Named& n : kTypes) std::fprintf(stderr, " %s", n.name);
    std::fprintf(stderr, "\n");
    return 2;
}

void Quad(int pass, float x0, float y0, float x1, float y1, unsigned col, float z = -10.0f)
{
    EnvMgr_SetEnv(pass)->SetCurrentMatrix(&PX_UNIT_MATRIX);
    ZtPolygonVertex v[4] = {};
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = z, v[i].col = col;
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// A 3-D quad across the view axis at depth z: the map camera's half turn
// needs it very wide for its distance.
void Wall(float z, unsigned col)
{
    EnvMgr_SetEnv(ENV_ID_GAME)->SetCurrentMatrix(&PX_UNIT_MATRIX);
    const float s = 1.0e6f;
    ZtPolygonVertex v[4] = {};
    const float xs[4] = {-s, s, -s, s}, ys[4] = {-s, -s, s, s};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = z, v[i].col = col;
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_3D, false);
    DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// The sample scene in game-pass pixels (w x h); the top fifth is left empty
// for the reflection's backdrop when asked.
void Scene(float w, float h, bool openSky, unsigned tint = 0)
{
    const float top = openSky ? h * 0.2f : 0.0f;
    for (int band = 0; band < 8; ++band) {
        const float y0 = top + (h - top) * float(band) / 8, y1 = top + (h - top) * float(band + 1) / 8;
        const unsigned c = 0x10 + unsigned(band) * 0x08;
        Quad(ENV_ID_GAME, 0, y0, w, y1, 0xFF000000u | (c / 2) << 16 | (c / 2) << 8 | c | tint, -20.0f);
    }
    Quad(ENV_ID_GAME, w * 0.40f, h * 0.40f, w * 0.60f, h * 0.60f, 0xFFFFFFFFu);          // bright panel
    Quad(ENV_ID_GAME, w * 0.80f - 3, h * 0.30f - 3, w * 0.80f + 3, h * 0.30f + 3, 0xFFFFFFF0u);   // bright point
    Quad(ENV_ID_GAME, w * 0.10f, h * 0.70f, w * 0.20f, h * 0.90f, 0xFFE02020u);          // red marker
    Quad(ENV_ID_GAME, w * 0.25f, h * 0.70f, w * 0.35f, h * 0.90f, 0xFF20C020u);          // green marker
    Quad(ENV_ID_GAME, w * 0.70f, h * 0.70f, w * 0.90f, h * 0.80f, 0xFFF0C020u);          // yellow marker
}

struct Picture {
    std::vector<unsigned char> rgba;   // rows from the bottom
    int Sum(int x, int y) const        // y from the top
    {
        const size_t o = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
        return rgba[o] + rgba[o + 1] + rgba[o + 2];
    }
    const unsigned char* At(int x, int y) const { return &rgba[(size_t(kH - 1 - y) * kW + size_t(x)) * 4]; }
};

class Viewer {
public:
    bool Open(const std::string& fs)
    {
        if (!drives_.Open(fs)) {
            std::fprintf(stderr, "pfxview: the data tree %s cannot be served\n", fs.c_str());
            return false;
        }
        if (!screen_.Open("pfxview")) return false;
        CamMgrInit();
        for (int id = 0; id < ENV_ID_MAX; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id < CAMMGR_SLOT_NUM ? id : 0);
        DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        game->SetLookAt(&eye, &target);
        game->SetQNZNear(1.0f);
        game->SetQNZFar(1000.0f);
        EnvMgr_InitGameScreenMag();
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        PostEffect_CreateRenderManagers(root_);
        PostEffect_GameInit(root_);
        DvSystemBeginFrame();
        return pEffectMgr && BloomMgr_Get() && pGlareMgr;
    }
    ~Viewer()
    {
        DvSystemEndFrame();
        system_.reset();
        CamMgrExit();
    }
    float W() const { return EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen()->GetWidth(); }
    float H() const { return EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen()->GetHeight(); }
    // Main and Draw of the task tree (the scene is queued by the caller), every pass rendered.
    Picture Frame()
    {
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(-1);
        if (overlay_) overlay_();
        Picture p;
        screen_.Read(&p.rgba);
        DvSystemEndFrame();
        DvSystemBeginFrame();
        return p;
    }
    void (*overlay_)() = nullptr;

private:
    ToolDrives drives_;
    ToolScreen screen_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_ = nullptr;
};

// The environment map enlarged over the top left of the window.
void ShowEnvmap()
{
    CDynamicEnvmapMgr* m = DynamicEnvmapMgr_Get();
    if (!m) return;
    EnvMgrSetFullScreen2D(kW, kH);
    TEXCHECKDISPSIZE = 256.0f;
    dispDvTexCheck(0, 0, m->GetTexture());
}

bool Differs(const Picture& a, const Picture& b, int tol)
{
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + size_t(c)]) - int(b.rgba[i + size_t(c)])) > tol) return true;
    return false;
}

// The render system draws queued trunks through these.
void DrawerSetSortManagement(FnkTrunk* trunk, PxUint32 flag) { trunk->SetSortManagement(flag); }
void DrawerServerDraw(FnkTrunk* trunk) { trunk->ServerDraw(); }
const DvFennlowDrawer kTrunkDrawer = {DrawerSetSortManagement, DrawerServerDraw};

// Plays the effect's first trunk in the game pass over the scene for
// `frames` frames, with every module registered as the effect manager's
// start-up registers them, on the tool's scene runtime; the last frame's
// picture, or false when the effect is refused, does not start or ends early.
bool PlayEffect(Viewer& v, const char* dataPath, const char* packPath, long frames, Picture* pic)
{
    std::vector<uint64_t> data, pack;
    QmUint32 dataSize = 0, packSize = 0;
    if (!ReadAligned(dataPath, &data, &dataSize) || !ReadAligned(packPath, &pack, &packSize)) {
        std::fprintf(stderr, "pfxview: cannot read %s or %s\n", dataPath, packPath);
        return false;
    }
    auto* essences = new QmkEssenceServer();
    QmkSpangleServer* spangles = _qmkGetDefaultSpangleServer();
    QmkSetupQuillmarkRBLSystem(essences, spangles);
    auto* moms = new FnkMomServer();
    FnrRegisterGameMomentumHook();
    _fnvAttachAllSystemMomentums(moms);
    FnkSetDefaultMomentumServer(moms);
    DvFennlowSetDrawer(&kTrunkDrawer);
    // Render buffer 1, the game picture: a texture of the game pass's size.
    const float w = v.W(), h = v.H();
    GLuint bufferTex = 0;
    glGenTextures(1, &bufferTex);
    glBindTexture(GL_TEXTURE_2D, bufferTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    QNS_TEXINFO bufferInfo{};
    bufferInfo.TexName = bufferTex;
    QNS_TEXLIST bufferList{1, &bufferInfo};
    QmkBufferManagerAttach(&bufferList, 1, 1);
    bool ok = true;
    {
        FnkDataInst inst(reinterpret_cast<QmChunk*>(data.data()), dataSize, 0, 0);
        if (inst.GetErrorCode() != FNK_ERR_NONE || inst.GetTrunkDataNum() == 0 ||
            inst.AttachResource(reinterpret_cast<QmChunk*>(pack.data()), packSize) != 1) {
            std::fprintf(stderr, "pfxview: the effect or its pack was refused\n");
            ok = false;
        }
        FnkTrunk trunk(1.0f);
        if (ok && !trunk.Start(&inst, 0, nullptr, nullptr, nullptr)) {
            std::fprintf(stderr, "pfxview: the effect did not start\n");
            ok = false;
        }
        for (long f = 0; ok && f < frames; ++f) {
            if (trunk.CheckFinish()) {
                std::fprintf(stderr, "pfxview: the effect ended after %ld frames\n", f);
                ok = false;
                break;
            }
            Scene(w, h, false);
            // The modules work in the game pass's scene environment, as the effect player's do.
            DvEnv* game = EnvMgr_SetEnv(ENV_ID_GAME);
            if (QmkEnv* q = game ? game->GetQmkEnv() : nullptr) QmkEnvSet(q);
            trunk.ServerExec(1.0f);
            DvFennlowDraw(&trunk);
            *pic = v.Frame();
            trunk.ServerPostExec();
        }
    }
    QmkBufferManagerDetach(1);
    glDeleteTextures(1, &bufferTex);
    DvFennlowSetDrawer(nullptr);
    FnkEraseDefaultMomentumServer();
    FnvMgrSetMomentumHook(nullptr);
    delete moms;
    QmkExitQuillmarkRBLSystem();
    delete essences;
    return ok;
}

bool Drawn(const Picture& p)
{
    for (size_t i = 4; i < p.rgba.size(); i += 4)
        if (std::memcmp(&p.rgba[i], &p.rgba[0], 3) != 0) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const std::string effect = argv[1];
    std::string out, fs = "fs";
    const char *fnkData = nullptr, *fnkPack = nullptr;
    long fnkFrames = 30;
    bool check = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--fnk") && i + 2 < argc) fnkData = argv[++i], fnkPack = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) fnkFrames = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--fs") && i + 1 < argc) fs = argv[++i];
        else if (!std::strcmp(argv[i], "--check")) check = true;
        else return Usage();
    }
    if (out.empty() || fnkFrames < 1 || fnkFrames > 100000) return Usage();
    int chainType = -1;
    for (const Named& n : kTypes)
        if (effect == n.name) chainType = n.type;
    const bool known = chainType >= 0 || effect == "none" || effect == "bloom" || effect == "glare" ||
                       effect == "motionblur" || effect == "envmap" || effect == "reflect";
    if (!known) return Usage();

    Viewer v;
    if (!v.Open(fs)) return 1;
    const float w = v.W(), h = v.H();
    const bool sky = effect == "reflect";
    // The plain scene first: what every effect is measured against.
    Scene(w, h, sky);
    const Picture plain = v.Frame();

    const char* why = nullptr;
    Picture pic;
    if (fnkData) {
        DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
        const PxVector eye(0, 2, 12, 1), target(0, 0, 0, 1);
        game->SetLookAt(&eye, &target);
        if (effect != "none") return Usage();
        if (!PlayEffect(v, fnkData, fnkPack, fnkFrames, &pic)) return 1;
        if (check && !Differs(pic, plain, 2)) why = "the effect left no mark on the scene";
    } else if (chainType >= 0) {
        PEffectMgr_OnEach(chainType);
        if (chainType == PEFFECT_TYPE_FOG) {
            AddFogParam fog = {0, 0, 50, 100, 0.6f, 0.8f, 1.0f, 0.7f, 0.75f, 0.8f};
            PEffectMgr_SetAddFogParam(&fog);
        }
        if (chainType == PEFFECT_TYPE_LIGHTSCATTERING) {
            // A warm haze over a short depth scale: the scene shows through it.
            LightScatteringParam ls = {{0.05f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f}, {1.0f, 0.9f, 0.7f}, {0, 0, 1}, -0.7f,
                                       2.0f, 8.0f, 0};
            PEffectMgr_SetLightScatteringParam(&ls);
        }
        if (chainType == PEFFECT_TYPE_BACKBLUR) {
            // The camera turns between the two frames: the blur follows the motion.
            const BBlurParam bb = {1.0f, 0.0f, 1.0f, 0.0f};
            PEffectMgr_SetBackBlurParam(&bb);
            DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
            const PxVector eye(12, 4, 100, 1), target(0, 0, 0, 1);
            game->SetLookAt(&eye, &target);
        }
        if (chainType == PEFFECT_TYPE_COLORCORRECTION) {
            PEffectMgr_SetContrastParam(0.4f);
            PEffectMgr_SetSaturationParam(0.3f);
            PEffectMgr_SetColorFilterParam(1.0f, 0.85f, 0.7f);
        }
        Scene(w, h, sky);
        pic = v.Frame();
        if (check && !Differs(pic, plain, 2)) why = "the picture is the plain scene";
    } else if (effect == "bloom") {
        BloomParam p = {0.5f, 4.0f, 1.0f, 0, 0, 0, 0, 0, 0};
        BloomMgr_On(&p);
        Scene(w, h, sky);
        pic = v.Frame();
        const int y = kH / 2 + kH / 10 + 12;   // just below the bright panel
        if (check && pic.Sum(kW / 2, y) <= plain.Sum(kW / 2, y) + 30) why = "no glow below the bright panel";
        if (check && std::abs(pic.Sum(8, kH - 8) - plain.Sum(8, kH - 8)) > 6) why = "a dark corner changed";
    } else if (effect == "glare") {
        GlareParam p = {3.0f, 2.0f, 0.5f};
        GlareMgr_On(&p);
        Scene(w, h, sky);
        pic = v.Frame();
        const int px = int(kW * 0.8f), py = int(kH * 0.3f);
        if (check && pic.Sum(px - 40, py) <= plain.Sum(px - 40, py) + 20) why = "no streak beside the bright point";
    } else if (effect == "motionblur") {
        BlurMgr_SetRate(0.5f);
        Scene(w, h, sky, 0x00FF0000u);   // a red-tinted frame before the plain one
        v.Frame();
        Scene(w, h, sky);
        pic = v.Frame();
        if (check && pic.At(8, kH - 8)[0] <= plain.At(8, kH - 8)[0] + 40) why = "the previous frame is not mixed in";
    } else if (effect == "envmap") {
        const DynamicEnvmapParam on = {1, {0, 0, 0, 1}};
        DynamicEnvmapMgr_Set(&on);
        v.overlay_ = ShowEnvmap;
        // The map sees the scene's 3-D walls: red ahead of -z, blue ahead of +z.
        Wall(-20.0f, 0xFFE02020u);
        Wall(20.0f, 0xFF2020E0u);
        pic = v.Frame();
        const unsigned char *l = pic.At(64, 128), *r = pic.At(192, 128);
        if (check && !(l[0] > 150 && l[2] < 100 && r[2] > 150 && r[0] < 100)) why = "the two hemispheres are not in the map";
    } else if (effect == "reflect") {
        const ReflectPlane floor = {{0, 0, 0, 1}, {0, 1, 0, 0}};
        ReflectMgr_StartReflect(&floor, 0, ENV_ID_REFLECT0, ENV_ID_REFLECT0, 0, 0);
        DvTextureSurface* tex = EnvMgr_GetRenderTex(ENV_ID_REFLECT0, 0);
        const float rw = float(_dvRenderTargetSurfaceWidth(tex)), rh = float(_dvRenderTargetSurfaceHeight(tex));
        Quad(ENV_ID_REFLECT0, 0, 0, rw, rh, 0xFF203050u);
        Quad(ENV_ID_REFLECT0, 0, 0, rw * 0.25f, rh, 0xFFF0F020u, -5);   // marker on the left of the reflection
        Scene(w, h, sky);
        pic = v.Frame();
        // Mirrored behind the scene: the marker shows at the right of the open sky.
        const unsigned char* r = pic.At(kW - 10, 20);
        if (check && !(r[0] > 200 && r[1] > 200 && r[2] < 80)) why = "the marker is not mirrored into the backdrop";
    } else {
        Scene(w, h, sky);
        pic = v.Frame();
    }
    if (!WriteBmp24(out.c_str(), pic.rgba.data(), kW, kH, 4, true)) {
        std::fprintf(stderr, "pfxview: cannot write %s\n", out.c_str());
        return 1;
    }
    // The average is one colour by design.
    if (check && !why && chainType != PEFFECT_TYPE_AVERAGE && !Drawn(pic)) why = "the picture is one colour";
    if (check && why) {
        std::fprintf(stderr, "pfxview: %s: %s\n", effect.c_str(), why);
        return 1;
    }
    return 0;
}
