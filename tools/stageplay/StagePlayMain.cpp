// stageplay: runs the stage host over a stage of the sample data tree, as the
// game mode does: the start-up script loads the stage banks, the location and
// collision sets and the background objects; then each frame the route moves
// the camera and starts its scripts, which wake and sleep objects; the objects
// follow their paths under control, play their action tables and stand on the
// floor. The game camera is made as in play: the stage writes the route's
// camera into slot 5 with the aim-following offset, and the gameplay camera
// controller (mode 0) adds its recoil and shakes. Prints per frame the counts
// (route frame, banks, objects awake, meshes listed, action-table triggers
// fired) and every 30 route frames each awake object (with its brain and
// action states and whether it attacks) and the game camera; the
// script log shows the tasks. The run ends when the route has started all its
// time scripts and every task has ended (the last line is that task's "Script
// End"), or after N frames. The stage is lit as the game lights it: the light
// manager, the shader parameters and the lighting scene task with every
// lighting file of the tree, which switches the scenes of the stage area
// (--area, default 111) as the route reaches their locations; a line tells each
// scene applied. Time runs one video frame a loop. With --gl the scenery and
// the figures cast shadow maps along the character scene's light and a
// distance fog blends the far ground into the sky; the picture's line is
// followed by the shadow map's cast texels and the fog's range.
//   stageplay [--frames N] [--fs DIR] [--seed S] [--area ID] [--recoil R]
//             [--bank NAME]... [--gl OUT.bmp [--shot F] [--effect NAME]...] [STARTUP]
// STARTUP is the start-up script under DIR's "kalvret/" (default
// "./jp/stage1/startup.bribin"); DIR defaults to ../fs beside the program. --recoil
// starts a gun recoil every R frames, as a player's shot does. With --gl
// the frames up to F (default 300) are drawn on an X window through the game
// pass (pass 5) from the game camera and frame F is written as a BMP (the
// rest of the run is not drawn); a line
// then counts the picture's drawn pixels and those left the clear colour.
// Each --bank NAME is loaded before the stage starts, as the game's power-on
// loads the object banks (the soldier kinds', their weapons'); with --gl the
// picture's frame also prints each awake object's place on the screen.
// Each --effect NAME (an effect of the property table) is started ten frames
// before the picture, side by side in front of the camera, and drawn through
// the particle manager with the stage.
#include "BankTable.h"
#include "BaseObject.h"
#include "BmpWrite.h"
#include "BriFileLoader.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DataMgrTextures.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "FrameRateMgr.h"
#include "GameAtmosphere.h"
#include "LightMgr.h"
#include "LightSettingFile.h"
#include "LightingScript.h"
#include "PauseMgr.h"
#include "ShaderParam.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"
#include "atmos/FogMgr.h"
#include "shadow/ShadowMgr.h"
#include "JobMgr.h"
#include "KVEnemyObject.h"
#include "KVEnemyObjectWithWeapon.h"
#include "KalvretActionMesh.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "IniFileDecl.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "PxTimer.h"
#include "RoutePlayer.h"
#include "ToolLevelRuntime.h"
#include "ToolScreen.h"
#include "ZelSlotMgr.h"
#include "mode/GameCamera.h"
#include "fnr/npFactory.h"
#include "mode/GameMgr.h"
#include "mode/KalvretStage.h"
#include "task/VlTask.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Res = Kalvret::NativeData::Resource;
using Kalvret::NativeData::BaseObject;

namespace {

constexpr int kGameCamera = 5;
const DvColorReal kClear = {0.55f, 0.7f, 0.9f, 1.0f};   // sky blue

std::string s_fsRoot;   // with a final '/'
std::string s_bmp;
std::vector<std::string> s_effectNames;   // --effect
std::vector<std::string> s_banks;         // --bank
PxUint32 s_sounds = 0, s_effects = 0;

const Kalvret::NativeData::ActionMeshTriggerOut kCountTriggers = {
    [](const char*, const PxMatrix*, const PxMatrix*) { ++s_effects; },
    [](PxSint32) { ++s_sounds; },
};

// The attack markers without layouts: the tool draws none, so each marker
// has ended as soon as it starts and its slot is free again, as the game's
// slots are once their layouts end.
const Kalvret::NativeData::ZelSlotUI kMarkersEnded = {
    [](const char*, PxSint32) {}, [](PxSint32) {}, [](PxSint32) {}, [](PxSint32, CMesh*, PxSint32) {},
    [](PxSint32, PxSint32) {},    [](PxSint32) {}, [](PxSint32) {}, [](PxSint32) { return true; },
};

// One frame's servers as the game's user server runs them, then a job.
void StepServers(bool gl)
{
    PxFileServerExecute();
    PxAdxSystemExecute();
    if (gl) DvTextureSystemServerExecute();
    JobMgr_DoAJob();
}

// The render system without a window, for the headless run.
class HeadlessSystem {
public:
    bool Open()
    {
        DvSystemConfigureDefaults(&cfg_, ToolScreen::kW, ToolScreen::kH);
        cfg_.system_heap_size = cfg_.object_buffer_size = cfg_.texture_buffer_size = cfg_.store_buffer_size = 0;
        buf_.resize(DvSystemCalcBufferSize(&cfg_) + 64);
        open_ = DvSystemInit(nullptr, 0, nullptr, &cfg_, buf_.data(), nullptr, 0) != 0;
        return open_;
    }
    ~HeadlessSystem()
    {
        if (open_) DvSystemFinish();
    }

private:
    DvSystemConfigure cfg_{};
    std::vector<unsigned char> buf_;
    bool open_ = false;
};

// The game manager's part of the frame: the stage's camera into slot 5. The
// camera controller, its child, runs after it in the same pass.
class StageCameraTask : public VlTask {
public:
    StageCameraTask(VlTaskSystem* system, const morven::KalvretStage& stage) : VlTask(system), stage_(stage) {}
    void Main() override { GameStageCamera(stage_, &tracking_); }

private:
    const morven::KalvretStage& stage_;
    CGameCamTracking tracking_;
};

// The tasks still running: the route's, every object's.
bool Busy(morven::KalvretStage& stage)
{
    if (stage.getUpdatePhase() != 2) return true;
    RoutePlayer& route = stage.routePlayer();
    if (route.GetBriVMTaskManager()->GetTaskNum() != 0) return true;
    IRouteData* r = route.GetRoute();
    if (r && route.GetNextTimeScript() < r->GetTimeScriptListData()->GetTimeScriptNum()) return true;
    if (Res::g_pObjMgr)
        for (const auto& [id, obj] : Res::g_pObjMgr->GetAllObjectList())
            if (obj->GetBriVMTaskManager()->GetTaskNum() != 0) return true;
    return false;
}

// The objects the lines show: the awake ones, and the weapons and projectiles
// (types from 1000) that their holders woke and that are drawn.
bool Listed(const Kalvret::NativeData::BaseObject* obj)
{
    const Kalvret::NativeData::ObjectManager* mgr = Res::g_pObjMgr;
    if (mgr && mgr->GetAwakeObjectList().count(obj->GetID()) != 0) return true;
    const Kalvret::NativeData::KalvretActionMesh* mesh = obj->GetActionMesh();
    return obj->GetType() >= 1000 && mesh && mesh->GetCMesh() && mesh->GetCMesh()->GetEnable();
}

// The ID of the enemy that holds a player's attack token, 0 when it is free.
int TokenHolder(PxUint32 flag, PxUint32 id)
{
    if (Res::g_GlobalBriVMVarMgr.GetVar(flag).GetIntVal() == 0) return 0;
    return Res::g_GlobalBriVMVarMgr.GetVar(id).GetIntVal();
}

void PrintFrame(unsigned long frame, morven::KalvretStage& stage)
{
    const Kalvret::NativeData::ObjectManager* mgr = Res::g_pObjMgr;
    printf("frame %lu phase %d route %u frame %u banks loading %zu loaded %zu objects %u of %zu meshes %u sounds %u "
           "effects %u tokens %d %d\n",
           frame, stage.getUpdatePhase(), stage.getNowRoute(), stage.getRouteFrame(), stage.loadingBanks().size(),
           stage.loadedBanks().size(), mgr ? mgr->GetAwakeObjectNum() : 0u,
           mgr ? mgr->GetAllObjectList().size() : size_t(0), g_pMeshMan->Count(), s_sounds, s_effects,
           TokenHolder(Res::GLOBAL_VAR_ATTACK_P1, Res::GLOBAL_VAR_ATTACK_P1_ID),
           TokenHolder(Res::GLOBAL_VAR_ATTACK_P2, Res::GLOBAL_VAR_ATTACK_P2_ID));
    if (stage.getRouteFrame() % 30 != 0) return;   // by the stage's clock: bank loads take frames of their own
    static PxUint32 s_lightLine = ~0u;   // the route frame of the last light line
    PxFloat32 r = 0, g = 0, b = 0, ar = 0, ag = 0, ab = 0;
    if (stage.getRouteFrame() != s_lightLine && LightMgr_GetLightColor(LIGHT_SCENE_BG, 0, &r, &g, &b) &&
        LightMgr_GetGlobalAmbient(LIGHT_SCENE_BG, &ar, &ag, &ab)) {
        s_lightLine = stage.getRouteFrame();
        printf("  light bg0 (%.3f %.3f %.3f) ambient (%.3f %.3f %.3f)\n", double(r), double(g), double(b), double(ar),
               double(ag), double(ab));
    }
    if (!mgr) return;
    PxVector eye(0, 0, 0), target(0, 0, 0);
    CamCtrlMgr_GetCamPosition(&eye);
    CamCtrlMgr_GetCamTarget(&target);
    const DvCamera* camera = CamMgr_GetCameraPtr(kGameCamera);
    printf("  camera mode %d eye (%.3f %.3f %.3f) target (%.3f %.3f %.3f) fovy %d\n", CamCtrlMgr_GetCamCtrlMode(),
           double(eye.x), double(eye.y), double(eye.z), double(target.x), double(target.y), double(target.z),
           camera ? int(camera->GetQNFovy()) : 0);
    for (const auto& [id, obj] : mgr->GetAllObjectList()) {
        if (!Listed(obj)) continue;
        const Kalvret::NativeData::KalvretActionMesh* mesh = obj->GetActionMesh();
        CMesh* shown = mesh ? mesh->GetCMesh() : nullptr;
        const MUVECTOR& p = obj->GetLocater().vPos_;
        const auto* enemy = dynamic_cast<const Kalvret::NativeData::KVEnemyObject*>(obj);
        printf("  obj %u type %u pos (%.3f %.3f %.3f) floor %.3f mesh y %.3f action %d frame %.1f brain %s state %s%s\n",
               id, obj->GetType(), double(p.x), double(p.y), double(p.z), double(obj->GetCurrentHeight()),
               shown ? double(shown->GetWorldMatrix()->m[13]) : 0.0, mesh ? mesh->GetPlayingAction() : -1,
               mesh ? double(mesh->GetCurrentFrame()) : 0.0,
               Kalvret::NativeData::GetSTIDString(obj->GetBlainStateMachine()->GetNowStateID()),
               Kalvret::NativeData::GetSTIDString(obj->GetActionStateMachine()->GetNowStateID()),
               enemy && enemy->IsDoAttack_ ? " attacking" : "");
    }
}

// The particle manager as the game's start-up makes it, its groups drawn
// into the game pass (the test-mode set-up).
ostrelManager* StartParticles()
{
    npFactory* factory = npFactory::instance();
    factory->SetDataRoot(s_fsRoot);
    auto* manager = new ostrelManager;
    manager->Initialize();
    factory->Build(0);
    factory->SetManager(manager, true);
    return manager;
}

// The named effects side by side, 40 units in front of the camera.
void StartEffects()
{
    DvCamera* camera = CamMgr_GetCameraPtr(kGameCamera);
    if (!camera) return;
    const PxVector eye = *camera->GetPosition(), target = *camera->GetTarget();
    PxVector dir(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    dir.Unit();
    PxVector right(-dir.z, 0, dir.x);
    right.Unit();
    npFactory* factory = npFactory::instance();
    for (size_t i = 0; i < s_effectNames.size(); ++i) {
        const float side = (float(i) - float(s_effectNames.size() - 1) * 0.5f) * 16.0f;
        const PxVector pos(eye.x + dir.x * 40 + right.x * side, eye.y + dir.y * 40, eye.z + dir.z * 40 + right.z * side);
        const char* name = s_effectNames[i].c_str();
        switch (factory->GetProperty(name, -1).type) {
        case 1: factory->Create2D(name); break;
        case 2: factory->CreateHit(name, PxVector(-dir.x, -dir.y, -dir.z), pos); break;
        default: {
            PxMatrix m = PX_UNIT_MATRIX;
            m.m[12] = pos.x;
            m.m[13] = pos.y;
            m.m[14] = pos.z;
            factory->Create3DAt(name, m, PX_UNIT_MATRIX);
            break;
        }
        }
    }
}

// Live effects and the quads they queued this frame.
void PrintEffects(const ostrelManager& manager)
{
    std::vector<ostrelParticle*> all, twoD;
    manager.Enum(all, "3D");
    manager.Enum(twoD, "2D");
    all.insert(all.end(), twoD.begin(), twoD.end());
    unsigned quads = 0;
    for (const ostrelParticle* p : all)
        if (p->GetComposite()) quads += p->GetComposite()->m_nStack;
    printf("stageplay: effects %zu live, %u quads\n", all.size(), quads);
}

// The game's draws of one frame into the game pass, from the game camera.
void DrawFrame(DvEnv* env, ostrelManager* particles)
{
    if (particles) particles->DrawAll();
    g_pMeshMan->BeginDraw();
    g_pMeshMan->DrawAll(env, 3 | MESHMAN_DRAW_SELFSHADOW, 1, -1);
    ShadowMgr_ClearShadowCast(env);
    g_pMeshMan->DrawAll(env, 3 | MESHMAN_DRAW_SELFSHADOW, 0, -1);
    ShadowMgr_ClearShadowCast(env);
    g_pMeshMan->DrawAll(env, 0, 4, -1);
    g_pMeshMan->DrawAll(env, 1, 5, -1);
    g_pMeshMan->DrawAll(env, 0, 6, -1);
    GameAtmosphere_DrawShadowCasters(g_pMeshMan);
    g_pMeshMan->DrawCircleShadowAll(env);
    EnvMgr_RenderEnv(ENV_ID_SHADOW0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
    glClearColor(kClear.r, kClear.g, kClear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnvMgr_RenderEnv(ENV_ID_GAME);
}

// The --bank banks, loaded before the stage as power-on loads them.
bool LoadBanks(bool gl)
{
    std::vector<PxSint32> banks;
    for (const std::string& name : s_banks) {
        const PxSint32 bank = findBankName2BankNo(name.c_str());
        if (bank < 0) {
            fprintf(stderr, "stageplay: no bank %s\n", name.c_str());
            return false;
        }
        JobMgr_ReqEntryDataBank(bank, 0, 1);
        banks.push_back(bank);
    }
    for (int step = 0; step < 100000; ++step) {
        size_t loaded = 0;
        for (PxSint32 bank : banks) loaded += DataMgr_IsLoadDataBank(bank) ? 1 : 0;
        if (loaded == banks.size()) {
            if (!banks.empty()) printf("stageplay: %zu banks loaded\n", loaded);
            return true;
        }
        if (JobMgr_GetNumQueuedJob() == 0 && step > 0) break;
        StepServers(gl);
    }
    for (size_t i = 0; i < banks.size(); ++i)
        if (!DataMgr_IsLoadDataBank(banks[i])) fprintf(stderr, "stageplay: bank %s did not load\n", s_banks[i].c_str());
    return false;
}

// Each awake object's place in the picture: its chest (12 units up; a weapon's
// or projectile's origin) projected through the game camera, in pixels from
// the top left, and whether its mesh is hidden.
// Every awake armed soldier takes a survived hit's knock-back: the next
// update shakes its spine node.
void Wound()
{
    if (!Res::g_pObjMgr) return;
    for (const auto& [id, obj] : Res::g_pObjMgr->GetAllObjectList()) {
        auto* s = dynamic_cast<Kalvret::NativeData::KVEnemyObjectWithWeapon*>(obj);
        if (!s || !Res::g_pObjMgr->IsObjectAwake(id)) continue;
        s->BackUpIKHeight_ = s->IKHeightOn_;
        s->isKnockBack_ = 1;
    }
}

void PrintSpines()
{
    if (!Res::g_pObjMgr) return;
    for (const auto& [id, obj] : Res::g_pObjMgr->GetAllObjectList()) {
        auto* s = dynamic_cast<Kalvret::NativeData::KVEnemyObjectWithWeapon*>(obj);
        CMesh* mesh = s && s->GetActionMesh() ? s->GetActionMesh()->GetCMesh() : nullptr;
        if (!mesh || !Res::g_pObjMgr->IsObjectAwake(id)) continue;
        PxMatrix m = PX_UNIT_MATRIX;
        mesh->GetNodeMatrix(&m, 18);
        printf("stageplay: obj %u spine x (%.3f %.3f %.3f) at (%.3f %.3f %.3f)\n", id, double(m.m[0]), double(m.m[1]),
               double(m.m[2]), double(m.m[12]), double(m.m[13]), double(m.m[14]));
    }
}

void PrintScreenPlaces()
{
    DvCamera* camera = CamMgr_GetCameraPtr(kGameCamera);
    if (!camera || !Res::g_pObjMgr) return;
    const PxVector eye = *camera->GetPosition(), target = *camera->GetTarget();
    PxVector f(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    f.Unit();
    PxVector r(-f.z, 0, f.x);   // right of the view, level
    r.Unit();
    const PxVector u(r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x);
    const float fovy = float(camera->GetQNFovy()) * 6.2831853f / 65536.0f;
    const float scale = float(ToolScreen::kH) * 0.5f / std::tan(fovy * 0.5f);
    for (const auto& [id, obj] : Res::g_pObjMgr->GetAllObjectList()) {
        if (!Listed(obj)) continue;
        const Kalvret::NativeData::KalvretActionMesh* mesh = obj->GetActionMesh();
        CMesh* shown = mesh ? mesh->GetCMesh() : nullptr;
        if (!shown) continue;
        const PxMatrix& w = *shown->GetWorldMatrix();
        const bool held = obj->GetType() >= 1000;   // a weapon or projectile: its own origin
        const float up = held ? 0.0f : 12.0f;
        const PxVector p(w.m[12] + w.m[4] * up, w.m[13] + w.m[5] * up, w.m[14] + w.m[6] * up);
        const PxVector d(p.x - eye.x, p.y - eye.y, p.z - eye.z);
        const float depth = d.x * f.x + d.y * f.y + d.z * f.z;
        if (depth <= 0.0f) continue;
        const float sx = float(ToolScreen::kW) * 0.5f + scale * (d.x * r.x + d.y * r.y + d.z * r.z) / depth;
        const float sy = float(ToolScreen::kH) * 0.5f - scale * (d.x * u.x + d.y * u.y + d.z * u.z) / depth;
        printf("stageplay: obj %u type %u %s at (%.0f %.0f)%s\n", id, obj->GetType(), held ? "origin" : "chest",
               double(sx), double(sy), shown->GetEnable() ? "" : " hidden");
    }
}

// Writes the window as a BMP and prints how many pixels keep the clear colour.
bool Shoot(const ToolScreen& screen, const char* path)
{
    std::vector<unsigned char> rgba;
    screen.Read(&rgba);
    if (!WriteBmp24(path, rgba.data(), ToolScreen::kW, ToolScreen::kH, 4, true)) {
        fprintf(stderr, "stageplay: cannot write %s\n", path);
        return false;
    }
    const int bg[3] = {int(kClear.r * 255 + 0.5f), int(kClear.g * 255 + 0.5f), int(kClear.b * 255 + 0.5f)};
    long clear = 0, drawn = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const bool same = std::abs(rgba[i] - bg[0]) <= 2 && std::abs(rgba[i + 1] - bg[1]) <= 2 &&
                          std::abs(rgba[i + 2] - bg[2]) <= 2;
        ++(same ? clear : drawn);
    }
    printf("stageplay: picture %s: %ld pixels drawn, %ld clear\n", path, drawn, clear);
    // The shadow map of that frame: texels nearer than its far plane were cast.
    if (DvTextureSurface* depth = pShadowMgr ? ShadowMgr_GetTexture(0) : nullptr) {
        const PxUint32 w = depth->GetWidth(), h = depth->GetHeight();
        std::vector<float> d(size_t(w) * h);
        glBindTexture(GL_TEXTURE_2D, depth->_getTexName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        long cast = 0;
        for (float v : d) cast += v < 1.0f ? 1 : 0;
        const PxVector& dir = pShadowMgr->Work_(0).Dir;
        printf("stageplay: shadow map 0: %ux%u, %ld texels cast, light (%.2f, %.2f, %.2f)\n", unsigned(w),
               unsigned(h), cast, double(dir.x), double(dir.y), double(dir.z));
    }
    if (FogMgr_GetFogEnable())
        printf("stageplay: fog from %.0f to %.0f\n", double(g_DebugFog_Near), double(g_DebugFog_Far));
    return true;
}

// The route position the lighting scene task matches: the stage area given,
// the host's route and route frame.
PxSint32 s_area = 111;
morven::KalvretStage* s_stage = nullptr;
PxBool OlvLocation(PxSint32* olv, PxSint32* route, PxSint32* frame)
{
    if (!s_stage) return 0;
    *olv = s_area;
    *route = PxSint32(s_stage->getNowRoute());
    *frame = PxSint32(s_stage->getRouteFrame());
    return 1;
}
const LightMgrReaders kReaders = {nullptr, nullptr, nullptr, nullptr, nullptr, OlvLocation,
                                  [] { return s_area / 100 - 1; }};

// The lighting tasks under their own task system, as the game's manager holds them.
class Lighting {
public:
    // With GL also the shadow maps (the game's), the scattering and a distance fog.
    void Open(bool gl)
    {
        root_ = new VlTask(&system_);
        new_LightMgr(root_);
        New_ShaderParamControlerSet(root_);
        new_LightSettingFileMgr(root_);
        while (LightSettingFileMgr_IncrementalLoad() < 100) {
        }
        LightingRegisterNatives();
        GameAtmosphere_Register();
        LightMgr_SetReaders(&kReaders);
        if (!gl) return;
        GameAtmosphere_Create(root_);
        FogMgr_FogSet(kClear.r, kClear.g, kClear.b, -20.0f, -160.0f, 0, 0.0f);
        atmosphere_ = true;
    }
    ~Lighting()
    {
        if (atmosphere_) GameAtmosphere_Delete();
        LightMgr_SetReaders(nullptr);
        MeshMan_SetLighting(nullptr);
    }
    // The Main pass: lights step, scenes switch, shader parameters step; the
    // shadow maps follow the character scene's light.
    void Step()
    {
        system_.ExecMain();
        if (atmosphere_) GameAtmosphere_FeedLight();
    }
    // The scene runtime sees the game camera the shadow maps are fitted to.
    void Draw()
    {
        if (atmosphere_) EnvMgr_SetQmkCamera(ENV_ID_GAME);
        system_.ExecDraw();
    }
    void End() { system_.ExecPost(), system_.ExecCleanUp(); }

private:
    VlTaskSystem system_;
    VlTask* root_ = nullptr;
    bool atmosphere_ = false;
};

constexpr const char kUsage[] =
    "usage: stageplay [--frames N] [--fs DIR] [--seed S] [--area ID] [--recoil R] [--wound W]\n"
    "                 [--bank NAME]... [--gl OUT.bmp [--shot F] [--effect NAME]...] [STARTUP]\n"
    "Runs the stage host over the start-up script STARTUP (under DIR/kalvret/,\n"
    "default ./jp/stage1/startup.bribin; DIR defaults to ../fs beside the program) for\n"
    "at most N frames (1200), printing what each frame did, lit by the lighting\n"
    "scenes of stage area ID (111). --recoil starts a gun recoil every R frames.\n"
    "--wound gives every awake armed soldier a wound's knock-back at frame W\n"
    "and prints its spine node (18) after the shake.\n"
    "Each --bank is loaded first, as power-on loads the object banks.\n"
    "--gl draws the frames up to F (300) on an X window and writes frame F as\n"
    "a BMP;\n"
    "each --effect starts that particle effect of DIR/effect/property.tbl ten\n"
    "frames before.\n";

int Refuse(const std::string& why)
{
    fprintf(stderr, "stageplay: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// A whole non-negative decimal number.
bool Number(const char* text, unsigned long* out)
{
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    *out = strtoul(text, &end, 10);
    return *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long frames = 1200, shot = 300, seed = 91444800, area = 111, recoil = 0, wound = 0;
    const char* bmp = nullptr;
    std::string startUp;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--frames" || a == "--seed" || a == "--shot" || a == "--area" || a == "--recoil" || a == "--wound") {
            unsigned long* to = a == "--frames" ? &frames
                                : a == "--seed" ? &seed
                                : a == "--shot" ? &shot
                                : a == "--area" ? &area
                                                : a == "--recoil" ? &recoil
                                                                  : &wound;
            if (!Number(next, to)) return Refuse("a number must follow " + a);
            ++i;
        } else if (a == "--bank") {
            if (!next) return Refuse("--bank needs a bank name");
            s_banks.push_back(next);
            ++i;
        } else if (a == "--effect") {
            if (!next) return Refuse("--effect needs an effect name");
            s_effectNames.push_back(next);
            ++i;
        } else if (a == "--fs" || a == "--gl") {
            if (!next) return Refuse(a + " needs a " + (a == "--fs" ? "directory" : "file name"));
            (a == "--fs" ? s_fsRoot : s_bmp) = next;
            ++i;
        } else if (a[0] == '-') {
            return Refuse("unknown option " + a);
        } else if (!startUp.empty()) {
            return Refuse("one start-up script only");
        } else {
            startUp = a;
        }
    }
    if (startUp.empty()) startUp = "./jp/stage1/startup.bribin";
    // The script loader refuses names leaving the tree; say so here.
    if (startUp[0] == '/' || startUp.find("..") != std::string::npos)
        return Refuse("the start-up script must be a name under DIR/kalvret/");
    if (!s_bmp.empty()) bmp = s_bmp.c_str();
    if (!s_effectNames.empty() && !bmp) return Refuse("--effect draws: it needs --gl");
    if (s_fsRoot.empty()) s_fsRoot = ToolProgramFsRoot();
    if (s_fsRoot.back() != '/') s_fsRoot += '/';
    const bool gl = bmp != nullptr;

    s_area = PxSint32(area > 99999 ? 99999 : area);
    ToolMessagesToStdout();
    // One video frame a loop: the frame-rate manager and every timer see
    // exactly 16666 µs between frames, so runs repeat to the bit.
    PxFakeClock clock;
    PxClockSource* realClock = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    PxTimerSystemInitialize(nullptr);
    ToolDrives drives;
    if (!drives.Open(s_fsRoot.substr(0, s_fsRoot.size() - 1))) {
        fprintf(stderr, "stageplay: the data tree's drives did not open\n");
        return 1;
    }
    ToolScreen screen;
    HeadlessSystem headless;
    if (gl ? !screen.Open("stageplay") : !headless.Open()) {
        if (!gl) fprintf(stderr, "stageplay: the render system did not start\n");
        return 1;
    }

    // The banks, as the game's start-up registers them.
    if (gl) DataMgr_RegistTextureKinds();
    DataMgr_RegistModelKinds();
    DataMgr_RegistObject3DHooks();
    JobMgr_Init();
    DataMgr_Init();
    initBankName2BankNo();
    initBankName2BankObjGroup();
    if (!LoadBanks(gl)) return 1;

    // The level runtime and the stage's natives.
    ToolServeScriptsFrom(s_fsRoot);
    KalvretPlayerInit(nullptr);
    IniFileDecl::IniFileDecl_AllLoad();   // the objects' parameter files, as at power-on
    morven::KalvretStageRegisterNatives();
    GameMgrRegisterNatives();   // without a game they answer as no play runs
    PresentationRegisterNatives();
    Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    BriFileLoader::AllockFileBuffer();
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(&kCountTriggers);
    Kalvret::NativeData::ZelSlotSetUI(&kMarkersEnded);

    auto meshes = std::make_unique<CMeshManager>();
    meshes->Create();
    g_pMeshMan = meshes.get();
    KalvretAttachMeshManager(true);

    // Frame-rate control counts one video frame an update, however fast the run.
    FrameRateMgr_InitVideoRate();
    FrameRateMgr_SetMaxSkipFrames(0);
    CamMgrInit();
    DvEnv* env = nullptr;
    DvScreen* view = nullptr;
    if (gl) {
        view = CamMgr_GetScreenPtr(kGameCamera);
        view->SetRect(0, 0, ToolScreen::kW, ToolScreen::kH);
        view->SetCenter(ToolScreen::kW / 2, ToolScreen::kH / 2);
        env = EnvMgr_SetEnv(ENV_ID_GAME);
        CamMgr_SetCam(env, kGameCamera);
        EnvMgr_InitGameScreenMag();
        DvSystemSetBackColor(kClear);
    }
    ostrelManager* particles = gl ? StartParticles() : nullptr;
    if (particles) {
        std::vector<std::string> known;
        npFactory::instance()->EnumID(known);
        for (const std::string& e : s_effectNames)
            if (std::find(known.begin(), known.end(), e) == known.end()) {
                npFactory::instance()->SetManager(nullptr, false);
                return Refuse("no effect " + e + " in the property table");
            }
    }

    g_CPauseMgr.Init();
    Lighting lighting;
    lighting.Open(gl);
    auto stage = std::make_unique<morven::KalvretStage>();
    stage->init(startUp, PxUint32(seed));
    s_stage = stage.get();
    auto tasks = std::make_unique<VlTaskSystem>();
    new_CamCtrlMgr(new StageCameraTask(tasks.get(), *stage));
    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 10.0f);
    int code = 1;
    bool pictured = false, pictureFailed = false;
    for (unsigned long f = 0; f < frames; ++f) {
        clock.Advance(PX_CLOCK_VSYNC_MICRO);
        FrameRateMgr_ExecServer();
        StepServers(gl);
        DvSystemBeginFrame();
        if (wound && f == wound) Wound();
        stage->update();
        if (wound && f == wound) PrintSpines();
        lighting.Step();
        if (recoil && f % recoil == 0) CamCtrlMgr_SetRecoil(1.0f);
        tasks->ExecMain();
        const bool busy = Busy(*stage);
        lighting.Draw();
        if (particles) {
            if (f + 10 == shot) StartEffects();
            particles->UpdateAll();
        }
        // Past the picture's frame the stage runs on undrawn: nothing later is looked at.
        const bool draw = gl && f <= shot;
        if (draw) {
            DrawFrame(env, particles);
            if (f == shot) {
                (Shoot(screen, bmp) ? pictured : pictureFailed) = true;
                PrintScreenPlaces();
                PrintEffects(*particles);
            }
        }
        lighting.End();
        DvSystemEndFrame();
        if (draw) ShaderMgrExec();
        if (pictureFailed) break;
        if (!busy) {
            code = 0;
            break;
        }
        PrintFrame(f, *stage);
    }
    if (code != 0 && !pictureFailed) printf("stageplay: still running after %lu frames\n", frames);
    if (gl && !pictured) {
        if (!pictureFailed) printf("stageplay: the run ended before frame %lu; no picture\n", shot);
        code = 1;
    }
    fflush(stdout);
    PxErrorSetOutputMode(0);   // the run's output ends with its last frame

    tasks.reset();
    if (particles) npFactory::instance()->SetManager(nullptr, false);
    stage->cleanUp();
    s_stage = nullptr;
    stage.reset();
    KalvretAttachMeshManager(false);
    g_pMeshMan = nullptr;
    meshes.reset();
    if (gl) {
        env->SetCamera(nullptr);
        env->SetScreen(nullptr);
    }
    CamMgrExit();
    FrameRateMgr_Finish();
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(nullptr);
    Kalvret::NativeData::ZelSlotSetUI(nullptr);
    BriFileLoader::FreeFileBuffer();
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Finish();
    DataMgr_Finish();
    PxClockSetSource(realClock);
    return code;
}
