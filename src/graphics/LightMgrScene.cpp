// How the lights reach the drawing: a light scene bound to the game pass for
// each model group (or to another pass), the stage areas' light banks loaded
// into the BG and CHARA slots, and the two light uniforms of the game pass.
// Sections: [binding] [light banks] [uniforms] [facade]
#include "DataMgr.h"
#include "DvEnv.h"
#include "DvQnShader.h"
#include "JobMgr.h"
#include "LightMgr_local.h"
#include "MeshMgr.h"
#include "PxError.h"

#include <cmath>

// ---- [binding] ------------------------------------------------------------------------
// A running interpolation's current value on the light, without advancing it.
void CLightMgr::ApplyInterGet(LIGHT_SET& s, const LIGHT_INTER& inter)
{
    PxVector v;
    DvColorReal c;
    PxFloat32 rn = 0.0f, rf = 0.0f;
    // Starts from the light's own range, which LightInterGet replaces only for a point type.
    s.pLight->GetRange(&rn, &rf);
    if (!LightInterGet(&inter, &v, &c, &rn, &rf)) return;
    ApplyInterValue(s.pLight, inter, v, c, rn, rf);
}

// By the interpolation's own type: a blend that changes the light's type
// ends as the light its setter asked for.
void CLightMgr::ApplyInterValue(DvLight* light, const LIGHT_INTER& inter, const PxVector& v, const DvColorReal& c,
                                PxFloat32 rn, PxFloat32 rf)
{
    if (inter.type == DV_LIGHT_TYPE_PARALLEL)
        light->SetLightParallel(&v, &c);
    else
        light->SetLightPoint(&v, &c, rn, rf);
}

// Fills the game pass's eight light slots anew: first up to two parallel lights, then up to three
// point lights, then null for the rest. Main advances the interpolations; here their present
// values are only read.
void CLightMgr::SetLightScene(PxSint32 LightSceneId, const PxVector* pPos)
{
    DvEnv* env = LightMgrGamePass();
    if (!env) return;
    PxSint32 n = 0;
    // An id outside the drawable scenes binds no light: all eight slots are cleared below, the
    // pass keeps its ambient light, and the id is still recorded.
    if (LightSceneId >= LIGHT_SCENE_BG && LightSceneId < LIGHT_SCENE_MAX) {
        SceneRef sc = Scene(LightSceneId);
        DvColorReal c;
        // The blended colour has to be on the light before it is handed to the pass.
        if (AmbLightInterGet(sc.ambInter, &c)) (*sc.amb)->SetLightAmbient(&c);
        env->SetLightAmbient(*sc.amb);
        // Running interpolations first: one may change its light's type.
        for (PxSint32 s = 0; s < SCENE_LIGHT_MAX; ++s)
            if (sc.set[s].Enable && sc.inter[s].interon) ApplyInterGet(sc.set[s], sc.inter[s]);
        // Slot order decides: of three enabled parallel lights, the one in the highest slot is
        // left out.
        for (PxSint32 s = 0; s < SCENE_LIGHT_MAX && n < 2; ++s) {
            LIGHT_SET& ls = sc.set[s];
            if (!ls.Enable || ls.pLight->GetLightType() != DV_LIGHT_TYPE_PARALLEL) continue;
            env->SetLight(ls.pLight, n++);
        }
        // The three nearest point lights, in a fixed table: no sorting.
        struct { PxFloat32 dist; PxSint32 slot; } near[3] = {{10000000.0f, 0}, {10000000.0f, 0}, {10000000.0f, 0}};
        // Counts entries written, replacements included, so it may go past 3. It serves only to
        // tell how many places of the table are filled.
        PxSint32 count = 0;
        // Without a position, distances are measured from the origin.
        const PxVector pos = pPos ? *pPos : PxVector(0.0f, 0.0f, 0.0f);
        for (PxSint32 s = 0; s < SCENE_LIGHT_MAX; ++s) {
            const LIGHT_SET& ls = sc.set[s];
            if (!ls.Enable || ls.pLight->GetLightType() != DV_LIGHT_TYPE_POINT) continue;
            PxVector p;
            ls.pLight->GetPoint(&p);
            const PxFloat32 dx = p.x - pos.x, dy = p.y - pos.y, dz = p.z - pos.z;
            const PxFloat32 dist = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Finds the farthest of the three entries, which a nearer light then replaces.
            // Distances 50, 20, 30 fill the places in turn; a light at 10 then takes the place of
            // 50 and leaves 10, 20, 30. A light at 10000000 or beyond never gets in.
            int w = near[1].dist > near[0].dist ? 1 : 0;
            if (near[2].dist > near[w].dist) w = 2;
            if (near[w].dist > dist) {
                near[w] = {dist, s};
                ++count;
            }
        }
        // Places fill from the front, so count marks the unused ones. Without that test their slot
        // 0 would bind a light nobody selected. The lights go out in table order, not by distance.
        for (PxSint32 j = 0; j < 3 && j < count && n < 8; ++j) {
            env->SetLight(sc.set[near[j].slot].pLight, n++);
        }
    }
    // Clears what the last model group left behind in the remaining slots.
    for (; n < 8; ++n) env->SetLight(nullptr, n);
    // Main compares this id to decide which scene's motions it sends straight to the pass.
    m_CurrentLightSceneId = LightSceneId;
}

// Slots 0..7 by number, no selection. The common light is not handed over:
// no pass has a slot for it.
void CLightMgr::SetGameLightToEnv(PxSint32 LightSceneId, PxSint32 EnvNo)
{
    DvEnv* env = EnvMgr_GetEnvPtr(EnvNo);
    if (!env || EnvNo < 0) return;
    // A bad scene id leaves the pass as it was, unlike SetLightScene, which clears the slots.
    if (LightSceneId < LIGHT_SCENE_BG || LightSceneId >= LIGHT_SCENE_MAX) return;
    SceneRef sc = Scene(LightSceneId);
    for (PxSint32 i = 0; i < 8; ++i) {
        LIGHT_SET& ls = sc.set[i];
        if (ls.Enable) {
            // The running value goes onto the light before the pass receives it.
            if (sc.inter[i].interon) ApplyInterGet(ls, sc.inter[i]);
            env->SetLight(ls.pLight, i);
        } else {
            env->SetLight(nullptr, i);
        }
    }
    DvColorReal c;
    if (AmbLightInterGet(sc.ambInter, &c)) (*sc.amb)->SetLightAmbient(&c);
    env->SetLightAmbient(*sc.amb);
}

// What SetLightScene will take as a parallel light: a running interpolation
// may still change the light's type.
static bool CountsAsParallel(const LIGHT_SET& s, const CLightMgr::LIGHT_INTER& inter)
{
    return inter.interon ? inter.type == DV_LIGHT_TYPE_PARALLEL : s.pLight->GetLightType() == DV_LIGHT_TYPE_PARALLEL;
}

// Changes each scene, for a while, to show the given number of parallel lights (0 to 2), as far as
// free slots allow. Point lights stay. Each successful call needs an EndWarmUpLights.
PxBool CLightMgr::BeginWarmUpLights(PxSint32 parallel)
{
    // A second call before the end is refused, because it would save the changed slots over the
    // real ones.
    if (m_WarmUp.on || parallel < 0 || parallel > 2) return 0;
    m_WarmUp.on = true;
    // Drawing during the warm-up may bind other scenes and change the current id.
    m_WarmUp.scene = m_CurrentLightSceneId;
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        PxSint32 kept = 0;
        for (PxSint32 s = 0; s < SCENE_LIGHT_MAX; ++s) {
            LIGHT_SET& ls = sc.set[s];
            // Saved before anything in the slot changes, for disabled slots too, since the next
            // loop may borrow those.
            m_WarmUp.saved[id][s] = {ls.Enable, ls.pLight};
            if (!ls.Enable || !CountsAsParallel(ls, sc.inter[s])) continue;
            // The first ones in slot order stay on. With parallel 1 and parallel lights in slots
            // 0, 3 and 5, slot 0 stays and 3 and 5 go off.
            if (kept < parallel) ++kept;
            else ls.Enable = 0;
        }
        for (PxSint32 s = 0, k = 0; s < SCENE_LIGHT_MAX && kept < parallel; ++s) {
            LIGHT_SET& ls = sc.set[s];
            // Only slots that were off to begin with are borrowed. One with a running
            // interpolation is passed over, since its blend would be written onto the spare light.
            if (m_WarmUp.saved[id][s].enable || sc.inter[s].interon) continue;
            // A reference into the store, so a light made here is found again by the next warm-up.
            // At most two are needed for a scene, as parallel is no more than 2.
            DvLight*& spare = m_WarmUp.spare[id][k++];
            if (!spare) {
                spare = new DvLight;
                const PxVector down(0.0f, -1.0f, 0.0f);
                const DvColorReal white = {1.0f, 1.0f, 1.0f, 1.0f};
                spare->SetLightParallel(&down, &white);
            }
            // The pointer is swapped rather than the slot's own light changed, so putting the
            // pointer back is enough to restore it.
            ls.pLight = spare;
            ls.Enable = 1;
            ++kept;
        }
    }
    return 1;
}

void CLightMgr::EndWarmUpLights()
{
    // Without a warm-up under way the saved values mean nothing and must not be copied back.
    if (!m_WarmUp.on) return;
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        for (PxSint32 s = 0; s < SCENE_LIGHT_MAX; ++s) {
            // Any change made to Enable or pLight during the warm-up is lost here. The spare
            // lights are kept for the next time.
            sc.set[s].Enable = m_WarmUp.saved[id][s].enable;
            sc.set[s].pLight = m_WarmUp.saved[id][s].light;
        }
    }
    // Only the recorded id goes back. The pass keeps the lights bound last until SetLightScene is
    // called again.
    m_CurrentLightSceneId = m_WarmUp.scene;
    m_WarmUp.on = false;
}

void CLightMgr::ResetEnvLight(PxSint32 EnvNo)
{
    DvEnv* env = EnvNo >= 0 ? EnvMgr_GetEnvPtr(EnvNo) : nullptr;
    if (!env) return;
    // Clears the eight light slots only; the ambient light stays bound.
    for (PxSint32 i = 0; i < 8; ++i) env->SetLight(nullptr, i);
}

// ---- [light banks] ------------------------------------------------------------------------
namespace {
constexpr PxUint32 kKindLightMotion = 9;   // entries made from "DLIT" chunks
}  // namespace

// Entry i of the bank lights slot i; the slots keep copies of the motions'
// values at their current frames (the motions are not attached).
PxBool CLightMgr::LoadLightBank(PxSint32 scene, PxSint32 DataBankNo)
{
    JobMgr_ReqEntryDataBank(DataBankNo, 0, DataMgr_GetDataBankBind(DataBankNo) != 0);
    // The request has to be carried out before the entries are counted and read below.
    JobMgr_Flush();
    PxUint32 num = DataMgr_GetDataNum(DataBankNo);
    if (num > PxUint32(SCENE_LIGHT_MAX)) {
        // More entries than slots: the first 32 are loaded.
        PxPrint("num <= SCENE_LIGHT_MAX: light bank %d has %u entries\n", DataBankNo, num);
        num = SCENE_LIGHT_MAX;
    }
    // With no entries the function leaves before touching a slot, so the scene keeps its lights.
    if (num == 0) return 0;
    for (PxSint32 i = 0; i < PxSint32(num); ++i) {
        LightMgr_SetLightOn(scene, i);
        DvLight* light = GetpLight(scene, i);
        // An entry that is not a light motion, or whose light holds a NaN or
        // an infinity, cannot drive a light: the slot is switched on and
        // keeps its light.
        if (DataMgr_GetKind(DataBankNo, i) != kKindLightMotion) continue;
        // Writes the motion's values onto the slot's own light; on failure the setters below are
        // skipped.
        if (!light->ExecMotion(static_cast<DvLightMotion*>(DataMgr_GetData(DataBankNo, i)))) continue;
        DvColorReal c;
        light->GetColor(&c);
        if (light->GetLightType() == DV_LIGHT_TYPE_PARALLEL) {
            PxVector v;
            light->GetVector(&v);
            // The values are read back from the light and passed through the manager's setter, so
            // the slot is set as by any other caller.
            SetParallelLight(scene, i, c.r, c.g, c.b, &v, 1, 0.0f, -1, -1);
        } else if (light->GetLightType() == DV_LIGHT_TYPE_POINT) {
            PxVector p;
            PxFloat32 rn, rf;
            light->GetPoint(&p);
            light->GetRange(&rn, &rf);
            SetPointLight(scene, i, c.r, c.g, c.b, &p, rn, rf, 1, 0.0f);
        }
    }
    // Switches off what an earlier, larger bank may have lit: after a bank of 5 entries, slots 5
    // and up are off.
    for (PxSint32 i = PxSint32(num); i < SCENE_LIGHT_MAX; ++i) LightMgr_SetLightOff(scene, i);
    return 1;
}

PxBool CLightMgr::LoadBgLightBank(PxSint32 DataBankNo) { return LoadLightBank(LIGHT_SCENE_BG, DataBankNo); }
PxBool CLightMgr::LoadCharaLightBank(PxSint32 DataBankNo) { return LoadLightBank(LIGHT_SCENE_CHARA, DataBankNo); }

namespace {
// Stage-area ids in bank order: the k-th has BG bank 42 + k and CHARA bank 70 + k.
constexpr PxSint32 kStageAreas[] = {111, 112, 113, 114, 115, 211, 212, 213, 221, 222, 311, 312, 321, 322,
                                    331, 411, 412, 413, 421, 422, 424, 431, 432, 441, 511, 512, 513, 514};
// The count is tied to the bank numbers: 28 areas use BG banks 42 to 69 and CHARA banks 70 to 97.
// One more area would give BG bank 70, already the first CHARA bank.
static_assert(sizeof(kStageAreas) / sizeof(kStageAreas[0]) == 28);
}  // namespace

// The place in the table gives both banks: area 211 is k = 5, so BG bank 47 and CHARA bank 75. For
// an unknown id the outputs are not written.
bool LightMgr_StageAreaBanks(PxSint32 OlvId, PxSint32* bgBank, PxSint32* charaBank)
{
    for (PxSint32 k = 0; k < PxSint32(sizeof(kStageAreas) / sizeof(kStageAreas[0])); ++k) {
        if (kStageAreas[k] != OlvId) continue;
        *bgBank = 42 + k;
        *charaBank = 70 + k;
        return true;
    }
    return false;
}

// ---- [uniforms] -------------------------------------------------------------------------
void CLightMgr::SetLightUniform1(PxFloat32 r1, PxFloat32 g1, PxFloat32 b1, PxFloat32 interp_frame)
{
    LIGHT_INTER& in = m_LightUniform1_inter;
    if (LightMgrInterpolates(interp_frame)) {
        LightMgrStartInter(in, interp_frame);
        // Starts from the present value, even in the middle of another blend, so a new target
        // causes no jump. Main does the stepping.
        in.old = m_LightUniform1;
        in.tgt = m_LightUniform1;
        in.tgt.r = r1, in.tgt.g = g1, in.tgt.b = b1;
        return;
    }
    // Stops a running blend, which would otherwise overwrite the new value at the next step.
    in.interon = 0;
    m_LightUniform1.r = r1, m_LightUniform1.g = g1, m_LightUniform1.b = b1;
#if PX_DEBUG
    // In debug builds Main copies these values back into the uniform when no blend runs, so they
    // must follow.
    g_DebugLightUniform1_R = r1, g_DebugLightUniform1_G = g1, g_DebugLightUniform1_B = b1;
#endif
}

void CLightMgr::SetLightUniform2(PxFloat32 r2, PxFloat32 g2, PxFloat32 b2, PxFloat32 p2, PxFloat32 interp_frame)
{
    LIGHT_INTER& in = m_LightUniform2_inter;
    if (LightMgrInterpolates(interp_frame)) {
        LightMgrStartInter(in, interp_frame);
        in.old = m_LightUniform2;
        in.tgt = m_LightUniform2;
        in.tgt.r = r2, in.tgt.g = g2, in.tgt.b = b2;
        // The fourth number travels in x of the vector pair, because the colour blend always
        // delivers alpha as 0.
        in.vecold = PxVector(m_LightUniform2P, 0.0f, 0.0f);
        in.vectgt = PxVector(p2, 0.0f, 0.0f);
        return;
    }
    in.interon = 0;
    m_LightUniform2.r = r2, m_LightUniform2.g = g2, m_LightUniform2.b = b2;
    m_LightUniform2P = p2;
#if PX_DEBUG
    g_DebugLightUniform2_R = r2, g_DebugLightUniform2_G = g2, g_DebugLightUniform2_B = b2;
    g_DebugLightUniform2_P = p2;
#endif
}

void CLightMgr::GetLightUniform1(PxFloat32* r1, PxFloat32* g1, PxFloat32* b1) const
{
    *r1 = m_LightUniform1.r, *g1 = m_LightUniform1.g, *b1 = m_LightUniform1.b;
}

void CLightMgr::GetLightUniform2(PxFloat32* r2, PxFloat32* g2, PxFloat32* b2, PxFloat32* p2) const
{
    *r2 = m_LightUniform2.r, *g2 = m_LightUniform2.g, *b2 = m_LightUniform2.b, *p2 = m_LightUniform2P;
}

void CLightMgr::SetUserUniformExec()
{
    DvEnv* env = LightMgrGamePass();
    if (!env) return;
    // The first uniform has no fourth number and sends 0; the second sends its own there. Main
    // calls this in each step it completes, whether or not a value changed.
    env->SetUserUniform(0, m_LightUniform1.r, m_LightUniform1.g, m_LightUniform1.b, 0.0f,
                        DV_USERUNIFORMTYPE_IMMEDIATE);
    env->SetUserUniform(1, m_LightUniform2.r, m_LightUniform2.g, m_LightUniform2.b, m_LightUniform2P,
                        DV_USERUNIFORMTYPE_IMMEDIATE);
}

// ---- [facade] ------------------------------------------------------------------------------
void LightMgr_SetLightScene(PxSint32 s, const PxVector* p)
{
    if (pLightMgr) pLightMgr->SetLightScene(s, p);
}
void LightMgr_SetLightScene(PxSint32 s)
{
    if (pLightMgr) pLightMgr->SetLightScene(s);
}
// Without a manager the answer is 1.
PxSint32 LightMgr_GetLightScene() { return pLightMgr ? pLightMgr->GetLightScene() : 1; }
void LightMgr_SetGameLightToEnv(PxSint32 s, PxSint32 env)
{
    if (pLightMgr) pLightMgr->SetGameLightToEnv(s, env);
}
// Returns 0 without a manager, so a caller can skip its drawing just as when a warm-up is already
// under way.
PxBool LightMgr_BeginWarmUpLights(PxSint32 parallel) { return pLightMgr ? pLightMgr->BeginWarmUpLights(parallel) : 0; }
void LightMgr_EndWarmUpLights()
{
    if (pLightMgr) pLightMgr->EndWarmUpLights();
}
void LightMgr_ResetEnvLight(PxSint32 env)
{
    if (pLightMgr) pLightMgr->ResetEnvLight(env);
}
void LightMgr_SetLightUniform1(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 f)
{
    if (pLightMgr) pLightMgr->SetLightUniform1(r, g, b, f);
}
void LightMgr_SetLightUniform2(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 p, PxFloat32 f)
{
    if (pLightMgr) pLightMgr->SetLightUniform2(r, g, b, p, f);
}
void LightMgr_SetLightUniform(PxFloat32 r1, PxFloat32 g1, PxFloat32 b1, PxFloat32 r2, PxFloat32 g2, PxFloat32 b2,
                              PxFloat32 p2, PxFloat32 f)
{
    if (!pLightMgr) return;
    // Both uniforms get the same frame count, so their blends start and end together.
    pLightMgr->SetLightUniform1(r1, g1, b1, f);
    pLightMgr->SetLightUniform2(r2, g2, b2, p2, f);
}
void LightMgr_GetLightUniform(PxFloat32* r1, PxFloat32* g1, PxFloat32* b1, PxFloat32* r2, PxFloat32* g2,
                              PxFloat32* b2, PxFloat32* p2)
{
    // Without a manager the seven outputs are not written, so the caller should give them values
    // beforehand.
    if (!pLightMgr) return;
    pLightMgr->GetLightUniform1(r1, g1, b1);
    pLightMgr->GetLightUniform2(r2, g2, b2, p2);
}

// Without a manager there is nothing to load into: 0.
PxBool LightMgr_LoadLightFile(PxSint32 OlvId)
{
    PxSint32 bg, chara;
    // The manager is tested first; an area not in the table also gives 0 and loads nothing.
    if (!pLightMgr || !LightMgr_StageAreaBanks(OlvId, &bg, &chara)) return 0;
    pLightMgr->LoadBgLightBank(bg);
    pLightMgr->LoadCharaLightBank(chara);
    // Says that the area is known; the results of the two loads are not passed on.
    return 1;
}

void LightMgr_WarmUpMeshes(CMeshManager* meshMgr, const std::vector<CMesh*>& meshes, const PxVector& at,
                           void (*draw)(void* context), void* context)
{
    if (!meshMgr || !draw) return;
    // The building material callback is put on the game pass and both shadow passes, and a pass
    // that does not exist is passed over.
    static constexpr int kPasses[] = {ENV_ID_GAME, ENV_ID_SHADOW0, ENV_ID_SHADOW1};
    const auto building = [](QNS_MATERIALCALLBACK_FUNC apply) {
        for (const int pass : kPasses)
            if (DvEnv* env = EnvMgr_GetEnvPtr(pass)) env->SetMaterialCallBack(apply);
    };
    building(&DvQnPutMaterialBuildingShader);
    // The meshes are drawn once with one parallel light and once with two. Begin and End must
    // enclose each draw, since Begin refuses a second start.
    for (PxSint32 lights = 1; lights <= 2; ++lights) {
        if (!LightMgr_BeginWarmUpLights(lights)) continue;
        meshMgr->WarmUp(meshes, at, draw, context, 1);
        LightMgr_EndWarmUpLights();
    }
    // One more draw with the scenes' own lights restored and the building callback still in place.
    meshMgr->WarmUp(meshes, at, draw, context);
    // Must come after the last draw; the three passes are left with no callback.
    building(nullptr);
}

void LightMgr_RegisterMeshLighting()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static MeshMgrLighting lighting = {};
    // Goes through the facade rather than holding the manager, so a call made while there is no
    // manager does nothing.
    lighting.setLightScene = [](int scene, const PxVector* pos) { LightMgr_SetLightScene(scene, pos); };
    MeshMan_SetLighting(&lighting);
}
