// The light manager's lifecycle, its setters and getters, and the facade.
// Sections: [lifecycle] [setting lights] [reading lights] [facade] [readers]
#include "LightMgr.h"

#include "DvEnv.h"
#include "LightMgr_local.h"
#include "PxError.h"
#include "PxNumber.h"
#include "zt_harw/ZtScalar.h"

// Keeps the lights of five scenes in fixed slots and sets, reads and releases them. A call usually
// enters through a LightMgr_ forwarder, which answers for a missing manager, and goes on to
// CLightMgr, where ValidSlot checks the slot and Scene finds the arrays behind a scene id. A
// setter either changes the slot's light at once or fills its LIGHT_INTER record with a start and
// a target for later frames, and BindNow passes the light on when its scene is current. The
// constructor has to create the lights before InitLight configures them, and FinishLight releases
// them and clears the passes that could still point at them.
CLightMgr* pLightMgr = nullptr;
PxBool     g_bDisplayLoadLightLog = 0;

namespace {
// Colour InitLight gives to the four ambients and to the default light of scenes 1 to 4.
constexpr DvColorReal kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr PxVector    kDown(0.0f, -1.0f, 0.0f);

// The setters take three components only, so the fourth is fixed at 1 for slot lights and ambients
// alike.
DvColorReal Rgb1(PxFloat32 r, PxFloat32 g, PxFloat32 b) { return {r, g, b, 1.0f}; }

// A light whose numbers are not all finite is not taken: it keeps what it
// had, so that no blend from it stays not a number for good.
PxBool Refused(const char* what, PxSint32 scene, PxSint32 id)
{
    // An ambient has no slot, so its setter passes -1 as the id. Returning 0 lets a setter log and
    // fail in one statement.
    PxLogPrint("LightMgr: %s %d/%d refused: a number is not finite", what, int(scene), int(id));
    return 0;
}

// Takes the pointer by reference so that the owner's own copy becomes null; releasing the same
// slot a second time then does nothing.
void Release(DvLight*& light)
{
    if (light) light->Destroy();
    light = nullptr;
}
}  // namespace

// ---- [lifecycle] ------------------------------------------------------------------
CLightMgr::CLightMgr(VlTask* parentTask)
    : VlTask(parentTask), m_LightSetCOMMON_inter{}, m_AmbBG_inter{}, m_LightSetBG_inter{}, m_AmbCHARA_inter{},
      m_LightSetCHARA_inter{}, m_AmbEFFECT_inter{}, m_LightSetEFFECT_inter{}, m_AmbETC_inter{},
      m_LightSetETC_inter{}, m_LightUniform1_inter{}, m_LightUniform2_inter{}
{
    PX_ASSERT(pLightMgr == nullptr);
    pLightMgr = this;
    // The lights are created here and not in InitLight, which may run again and only reconfigures
    // the ones it finds.
    for (PxSint32 id = LIGHT_SCENE_COMMON; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        for (PxSint32 i = 0; i < sc.max; ++i) {
            LIGHT_SET& s = sc.set[i];
            s = LIGHT_SET{};
            // The value-initialised slot would have a black extra colour and a motion speed of 0,
            // hence the ones. ResetSlot restores the colour later but leaves LightMotSpd as it is.
            s.ExtraR = s.ExtraG = s.ExtraB = 1.0f;
            s.LightMotSpd = 1.0f;
            s.pLight = new DvLight;
        }
        // The common scene has a null amb, so only scenes 1 to 4 get an ambient light.
        if (sc.amb) *sc.amb = new DvLight;
    }
    // The uniforms start as black for the first and white with power 4 for the second. InitLight
    // does not touch them, so a later InitLight keeps whatever was set since.
    m_LightUniform1 = {0.0f, 0.0f, 0.0f, 0.0f};
    m_LightUniform2 = {1.0f, 1.0f, 1.0f, 0.0f};
    m_LightUniform2P = 4.0f;
    m_CurrentLightSceneId = LIGHT_SCENE_ETC;
    // Needs the slots filled above. Without a game pass it returns 0 and changes nothing, which
    // leaves all slots disabled, since they were value-initialised.
    InitLight();
#if PX_DEBUG
    LightMgrDebugMenuAdd(this);
#endif
}

CLightMgr::~CLightMgr()
{
    // Runs while pLightMgr is still set; once that is null the facade answers neutral.
    FinishLight();
    pLightMgr = nullptr;
#if PX_DEBUG
    LightMgrDebugMenuRemove();
#endif
}

// Turns a scene id into pointers to its members, so the other methods need no switch of their own.
// amb points at the member pointer, which lets FinishLight null the member itself. An unknown id
// gives null arrays and a max of 0: loops over it run no rounds, but indexing it needs ValidSlot
// first.
CLightMgr::SceneRef CLightMgr::Scene(PxSint32 id)
{
    switch (id) {
    case LIGHT_SCENE_COMMON: return {m_LightSetCOMMON, m_LightSetCOMMON_inter, 1, nullptr, nullptr};
    case LIGHT_SCENE_BG: return {m_LightSetBG, m_LightSetBG_inter, SCENE_LIGHT_MAX, &m_pAmbBG, &m_AmbBG_inter};
    case LIGHT_SCENE_CHARA:
        return {m_LightSetCHARA, m_LightSetCHARA_inter, SCENE_LIGHT_MAX, &m_pAmbCHARA, &m_AmbCHARA_inter};
    case LIGHT_SCENE_EFFECT:
        return {m_LightSetEFFECT, m_LightSetEFFECT_inter, SCENE_LIGHT_MAX, &m_pAmbEFFECT, &m_AmbEFFECT_inter};
    case LIGHT_SCENE_ETC: return {m_LightSetETC, m_LightSetETC_inter, SCENE_LIGHT_MAX, &m_pAmbETC, &m_AmbETC_inter};
    default: return {nullptr, nullptr, 0, nullptr, nullptr};
    }
}

// Must pass before a slot is indexed, because the scenes differ in size: (0, 0) and (4, 31) are
// valid, while (0, 1), (4, 32) and (5, 0) are not. It also refuses -1, which some callers use for
// a whole scene or the ambient, so they have to handle that value first.
bool CLightMgr::ValidSlot(PxSint32 LightSceneId, PxSint32 LightId) const
{
    if (LightSceneId == LIGHT_SCENE_COMMON) return LightId == 0;
    return LightSceneId > 0 && LightSceneId < LIGHT_SCENE_MAX && LightId >= 0 && LightId < SCENE_LIGHT_MAX;
}

// Puts a slot back to disabled and plain without touching its DvLight, whose colour and direction
// stay. The motion is only forgotten, not freed, as its data bank owns it.
void CLightMgr::ResetSlot(LIGHT_SET& s, LIGHT_INTER& inter)
{
    s.Enable = 0;
    s.ExtraType = LIGHT_EXTRA_TYPE_NORMAL;
    s.ExtraR = s.ExtraG = s.ExtraB = 1.0f;
    s.ExtraParam = 0.0f;
    s.pLightMot = nullptr;
    // A blend left running would go on changing the light after the reset.
    inter.interon = 0;
}

// Returns the scenes to their default lighting and can be called again later. It needs the game
// pass and leaves before any change when there is none. It does not change which scene is current.
PxBool CLightMgr::InitLight()
{
    DvEnv* env = LightMgrGamePass();
    if (!env) return 0;
    // Starts at BG because the common scene has no ambient to dereference.
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        (*sc.amb)->SetLightAmbient(&kWhite);
        sc.ambInter->interon = 0;
    }
    // The four ambients are all white at this point, so binding BG's gives the pass the same
    // ambient colour as any other scene's would.
    env->SetLightAmbient(m_pAmbBG);
    // Empties the pass slots first, so no light bound earlier stays in slots 1 to 7; slot 0 is
    // filled again below.
    for (PxSint32 n = 0; n < 8; ++n) env->SetLight(nullptr, n);
    for (PxSint32 id = LIGHT_SCENE_COMMON; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        for (PxSint32 i = 0; i < sc.max; ++i) ResetSlot(sc.set[i], sc.inter[i]);
    }
#if PX_DEBUG
    LightMgrDebugReset();
#endif
    // Scenes 1 to 4 each start with one enabled light in slot 0, white and pointing straight down;
    // the common light stays off.
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        ResetSlot(sc.set[0], sc.inter[0]);
        sc.set[0].Enable = 1;
        sc.set[0].pLight->SetLightParallel(&kDown, &kWhite);
        // The four scenes share pass slot 0, so each round replaces the one before and the light
        // of ETC, the last, stays bound. That matches the scene the constructor makes current.
        env->SetLight(sc.set[0].pLight, 0);
    }
    return 1;
}

// Releases the lights and then unbinds them. Nothing here creates them again, and InitLight and
// the setters dereference them, so this has to be the last use of the manager.
PxBool CLightMgr::FinishLight()
{
    // Has to come first: during a warm-up some slots hold spare lights. Released from there, a
    // spare would be destroyed again through m_WarmUp.spare, and the slot's own light would be
    // lost.
    EndWarmUpLights();
    for (PxSint32 id = LIGHT_SCENE_COMMON; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        for (PxSint32 i = 0; i < sc.max; ++i) {
            Release(sc.set[i].pLight);
            sc.set[i].pLightMot = nullptr;
        }
        if (sc.amb) Release(*sc.amb);
        // The spares are null for a scene that never needed them, as they are made at the first
        // warm-up.
        for (DvLight*& spare : m_WarmUp.spare[id])
            if (spare) Release(spare);
    }
    // No pass may keep pointing at the released lights.
    for (int n = 0; n <= 30; ++n) {
        DvEnv* env = EnvMgr_GetEnvPtr(n);
        if (!env) continue;
        for (PxSint32 k = 0; k < 8; ++k) env->SetLight(nullptr, k);
        env->SetLightAmbient(nullptr);
    }
    return 1;
}

// ---- [setting lights] ---------------------------------------------------------------
// A light of the current scene goes into its pass slot at once. The game pass
// has slots 0..7 only; slots above and the common light wait for the next
// SetLightScene, which is the binding the drawing relies on.
void CLightMgr::BindNow(PxSint32 LightSceneId, PxSint32 LightId, DvLight* light)
{
    // A light of another scene is already stored in its slot and reaches the pass when that scene
    // is bound. With ETC current, for example, a change to CHARA light 3 stops here.
    if (LightSceneId < LIGHT_SCENE_BG || LightSceneId != m_CurrentLightSceneId) return;
    if (LightId < 0 || LightId >= 8) return;
    if (DvEnv* env = LightMgrGamePass()) env->SetLight(light, LightId);
}

// Sets a scene's ambient at once or starts a blend towards it. It returns 0 without a game pass or
// for a number that is not finite.
PxBool CLightMgr::SetGlobalAmbient(PxSint32 LightSceneId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                   PxFloat32 interp_frame)
{
    DvEnv* env = LightMgrGamePass();
    if (!env) return 0;
    // The common scene and unknown ids count as handled: the answer is 1 though nothing changes.
    if (LightSceneId < LIGHT_SCENE_BG || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!PxAllFinite(r, g, b)) return Refused("ambient", LightSceneId, -1);
    SceneRef sc = Scene(LightSceneId);
    const DvColorReal c = Rgb1(r, g, b);
    if (LightMgrInterpolates(interp_frame)) {
        LIGHT_INTER& in = *sc.ambInter;
        LightMgrStartInter(in, interp_frame);
        in.tgt = c;
#if PX_DEBUG
        PxFloat32 *dr, *dg, *db;
        LightMgrDebugAmbient(LightSceneId, &dr, &dg, &db);
        // The debug configuration blends from the record's colour, the other one from the light's.
        // This read has to come before the record is overwritten below, or the blend would start
        // at its own target.
        in.old = {*dr, *dg, *db, 1.0f};
#else
        (*sc.amb)->GetColor(&in.old);
#endif
    } else {
        // Ends a blend in progress, which would otherwise overwrite the colour set here.
        sc.ambInter->interon = 0;
        (*sc.amb)->SetLightAmbient(&c);
        if (LightSceneId == m_CurrentLightSceneId) env->SetLightAmbient(*sc.amb);
    }
#if PX_DEBUG
    PxFloat32 *dr, *dg, *db;
    // The record takes the requested colour even when a blend has only just begun, so it can run
    // ahead of the light.
    if (LightMgrDebugAmbient(LightSceneId, &dr, &dg, &db)) *dr = r, *dg = g, *db = b;
#endif
    return 1;
}

// Sets a slot to a parallel light, at once or by a blend. A scene outside 0 to 4 is ignored with
// 1, while a bad slot, a null vec or a number that is not finite gives 0. Enable is left alone, so
// a slot that is off also needs SetLightOn.
PxBool CLightMgr::SetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                   const PxVector* vec, PxBool UseExTypeNormal, PxFloat32 interp_frame,
                                   PxSint32 TgtLightSceneId, PxSint32 TgtLightId)
{
    if (!LightMgrGamePass()) return 0;
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId) || !vec) return 0;
    if (!PxAllFinite(r, g, b, vec->x, vec->y, vec->z)) return Refused("parallel light", LightSceneId, LightId);
    SceneRef sc = Scene(LightSceneId);
    LIGHT_SET& s = sc.set[LightId];
    LIGHT_INTER& in = sc.inter[LightId];
    const DvColorReal c = Rgb1(r, g, b);
    // A caller passing 0 keeps the slot's extra type running over the new light; the facade passes
    // 1.
    if (UseExTypeNormal) s.ExtraType = LIGHT_EXTRA_TYPE_NORMAL;
    // The common light is set at once whatever interp_frame says.
    if (LightSceneId != LIGHT_SCENE_COMMON && LightMgrInterpolates(interp_frame)) {
        in.type = DV_LIGHT_TYPE_PARALLEL;
        LightMgrStartInter(in, interp_frame);
        in.tgt = c;
        s.pLight->GetColor(&in.old);
        in.vectgt = *vec;
        const DvLight* src = s.pLight;
        // Despite their names, the Tgt arguments choose where the direction starts, not where it
        // ends: with a valid scene the blend turns from that light's vector to vec. A scene such
        // as -1 starts from the slot's own direction. The starting colour is the slot's own in
        // both cases.
        if (TgtLightSceneId >= LIGHT_SCENE_COMMON && TgtLightSceneId < LIGHT_SCENE_MAX) {
            src = GetpLight(TgtLightSceneId, TgtLightId);
            PX_ASSERT(src != nullptr);
            // With the assertion compiled out, an invalid slot falls back to the slot's own light
            // instead of dereferencing null.
            if (!src) src = s.pLight;
        }
        src->GetVector(&in.vecold);
    } else {
        in.interon = 0;
        s.pLight->SetLightParallel(vec, &c);
    }
    // A motion still attached would go on driving the light and override what was just set.
    s.pLightMot = nullptr;
    BindNow(LightSceneId, LightId, s.pLight);
#if PX_DEBUG
    if (DEBUG_LIGHT_BUF* d = LightMgrDebugRecord(LightSceneId, LightId)) {
        d->type = DV_LIGHT_TYPE_PARALLEL;
        d->R = r, d->G = g, d->B = b;
        // The record stores a direction as two angles, so the vector is converted;
        // LightRotToVector is the way back.
        LightVectorToRot(*vec, &d->rotx, &d->roty);
    }
#endif
    return 1;
}

// Works as SetParallelLight does, with the same answers for bad arguments and Enable left alone,
// but with a position and two ranges in place of a direction. A blend starts from the slot's own
// light, as there is no choice of another.
PxBool CLightMgr::SetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                const PxVector* pos, PxFloat32 range, PxFloat32 rangefar, PxBool UseExTypeNormal,
                                PxFloat32 interp_frame)
{
    if (!LightMgrGamePass()) return 0;
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId) || !pos) return 0;
    if (!PxAllFinite(r, g, b, pos->x, pos->y, pos->z, range, rangefar))
        return Refused("point light", LightSceneId, LightId);
    SceneRef sc = Scene(LightSceneId);
    LIGHT_SET& s = sc.set[LightId];
    LIGHT_INTER& in = sc.inter[LightId];
    const DvColorReal c = Rgb1(r, g, b);
    if (UseExTypeNormal) s.ExtraType = LIGHT_EXTRA_TYPE_NORMAL;
    if (LightSceneId != LIGHT_SCENE_COMMON && LightMgrInterpolates(interp_frame)) {
        in.type = DV_LIGHT_TYPE_POINT;
        LightMgrStartInter(in, interp_frame);
        in.tgt = c;
        s.pLight->GetColor(&in.old);
        in.vectgt = *pos;
        s.pLight->GetPoint(&in.vecold);
        // Both ranges are blended along with the colour and position, so each needs its target and
        // its start value.
        in.range = range;
        in.rangefar = rangefar;
        s.pLight->GetRange(&in.rangeold, &in.rangefarold);
    } else {
        in.interon = 0;
        s.pLight->SetLightPoint(pos, &c, range, rangefar);
    }
    s.pLightMot = nullptr;
    BindNow(LightSceneId, LightId, s.pLight);
#if PX_DEBUG
    if (DEBUG_LIGHT_BUF* d = LightMgrDebugRecord(LightSceneId, LightId)) {
        d->type = DV_LIGHT_TYPE_POINT;
        d->R = r, d->G = g, d->B = b;
        d->pos = *pos;
        d->Near = range;
        d->Far = rangefar;
    }
#endif
    return 1;
}

// Unlike SetLightOff, every form needs the game pass, the whole scene's too.
PxBool CLightMgr::SetLightOn(PxSint32 LightSceneId, PxSint32 LightId)
{
    if (!LightMgrGamePass()) return 0;
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (LightId == -1) {
        const PxSint32 max = Scene(LightSceneId).max;
        // Handles the slots one by one through this same method, so the debug records follow. The
        // common scene has one slot, the others 32.
        for (PxSint32 i = 0; i < max; ++i) SetLightOn(LightSceneId, i);
        return 1;
    }
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    Scene(LightSceneId).set[LightId].Enable = 1;
#if PX_DEBUG
    if (DEBUG_LIGHT_BUF* d = LightMgrDebugRecord(LightSceneId, LightId)) d->sw = 1;
#endif
    return 1;
}

PxBool CLightMgr::SetLightOff(PxSint32 LightSceneId, PxSint32 LightId)
{
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    // Handled before the game pass is asked for, so this form answers 1 even without a pass, when
    // the single calls each return 0 and leave their slots as they are.
    if (LightId == -1) {
        const PxSint32 max = Scene(LightSceneId).max;
        for (PxSint32 i = 0; i < max; ++i) SetLightOff(LightSceneId, i);
        return 1;
    }
    if (!LightMgrGamePass()) return 0;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    s.Enable = 0;
    // Switching off also drops the extra type and the motion, and SetLightOn does not bring them
    // back. The colour and direction stay in the light.
    s.ExtraType = LIGHT_EXTRA_TYPE_NORMAL;
    s.pLightMot = nullptr;
#if PX_DEBUG
    if (DEBUG_LIGHT_BUF* d = LightMgrDebugRecord(LightSceneId, LightId)) d->sw = 0;
#endif
    return 1;
}

// ---- [reading lights] ---------------------------------------------------------------
PxBool CLightMgr::GetLightOn(PxSint32 LightSceneId, PxSint32 LightId)
{
    // A 0 can mean a missing game pass, an invalid slot or a light that is off.
    if (!LightMgrGamePass()) return 0;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    return Scene(LightSceneId).set[LightId].Enable;
}

// Reads the vector whether or not the slot is enabled or parallel, and needs no game pass.
PxBool CLightMgr::GetVector(PxSint32 LightSceneId, PxSint32 LightId, PxVector* vec)
{
    // The answer is 1 here although vec was not written, so a caller should give it a value
    // beforehand.
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    Scene(LightSceneId).set[LightId].pLight->GetVector(vec);
    return 1;
}

PxBool CLightMgr::GetLightPos(PxSint32 LightSceneId, PxSint32 LightId, PxVector* pos)
{
    if (!LightMgrGamePass()) return 0;
    // As in GetVector, an unknown scene answers 1 and leaves the output unwritten.
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    Scene(LightSceneId).set[LightId].pLight->GetPoint(pos);
    return 1;
}

PxBool CLightMgr::GetLightRange(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* fNearRange,
                                PxFloat32* fFarRange)
{
    if (!LightMgrGamePass()) return 0;
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    Scene(LightSceneId).set[LightId].pLight->GetRange(fNearRange, fFarRange);
    return 1;
}

// Reads the light itself, not the blend record, so during a blend it does not report the target.
// Unlike the setter it answers 0 for the common scene.
PxBool CLightMgr::GetGlobalAmbient(PxSint32 LightSceneId, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (LightSceneId < LIGHT_SCENE_BG || LightSceneId >= LIGHT_SCENE_MAX) return 0;
    DvColorReal c;
    (*Scene(LightSceneId).amb)->GetColor(&c);
    *r = c.r, *g = c.g, *b = c.b;
    return 1;
}

PxBool CLightMgr::GetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g,
                                   PxFloat32* b, PxVector* vec)
{
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    const LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    // A slot that is off or holds another type of light gives 0 and leaves the outputs unwritten,
    // so a caller can try this and GetPointLight in turn.
    if (!s.Enable || s.pLight->GetLightType() != DV_LIGHT_TYPE_PARALLEL) return 0;
    DvColorReal c;
    s.pLight->GetColor(&c);
    *r = c.r, *g = c.g, *b = c.b;
    s.pLight->GetVector(vec);
    return 1;
}

PxBool CLightMgr::GetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b,
                                PxVector* pos, PxFloat32* range, PxFloat32* rangefar)
{
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    const LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    if (!s.Enable || s.pLight->GetLightType() != DV_LIGHT_TYPE_POINT) return 0;
    DvColorReal c;
    s.pLight->GetColor(&c);
    *r = c.r, *g = c.g, *b = c.b;
    s.pLight->GetPoint(pos);
    s.pLight->GetRange(range, rangefar);
    return 1;
}

PxBool CLightMgr::GetLightColor(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    const LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    // Only Enable matters here; the colour is given for a light of any type.
    if (!s.Enable) return 0;
    DvColorReal c;
    s.pLight->GetColor(&c);
    *r = c.r, *g = c.g, *b = c.b;
    return 1;
}

// The Parts leave an invalid slot of a known scene to the caller; it answers
// as a scene outside 0..4 instead of reading past the slots.
DvLightType CLightMgr::GetLightType(PxSint32 LightSceneId, PxSint32 LightId)
{
    if (!ValidSlot(LightSceneId, LightId)) return DV_LIGHT_TYPE_PARALLEL;
    return Scene(LightSceneId).set[LightId].pLight->GetLightType();
}

// Null for an invalid slot, which SetParallelLight relies on when it picks the start of a blend.
DvLight* CLightMgr::GetpLight(PxSint32 light, PxSint32 no)
{
    return ValidSlot(light, no) ? Scene(light).set[no].pLight : nullptr;
}

// Needs no check of its own: Scene gives a null array for an unknown id.
LIGHT_SET* CLightMgr::GetLightSetPtr(PxSint32 no) { return Scene(no).set; }

DvLight* CLightMgr::GetAmbient(PxSint32 LightSceneId)
{
    SceneRef sc = Scene(LightSceneId);
    // amb is a pointer to a pointer and null for the common scene and unknown ids, so it is tested
    // before it is dereferenced.
    return sc.amb ? *sc.amb : nullptr;
}

const CLightMgr::LIGHT_INTER* CLightMgr::GetInter(PxSint32 LightSceneId, PxSint32 LightId) const
{
    if (!ValidSlot(LightSceneId, LightId)) return nullptr;
    // Scene is not const because it hands out writable pointers. The cast is only used for
    // reading, and the result is const again.
    return &const_cast<CLightMgr*>(this)->Scene(LightSceneId).inter[LightId];
}

const CLightMgr::LIGHT_INTER* CLightMgr::GetAmbInter(PxSint32 LightSceneId) const
{
    return const_cast<CLightMgr*>(this)->Scene(LightSceneId).ambInter;
}

// ---- [facade] -----------------------------------------------------------------------
CLightMgr* new_LightMgr(VlTask* parentTask) { return new CLightMgr(parentTask); }

// The forwarders below test pLightMgr, so they can be called before the manager exists or after it
// is gone. A 0 can therefore mean that there is no manager as well as a refused call.
PxBool LightMgr_InitLight() { return pLightMgr ? pLightMgr->InitLight() : 0; }
PxBool LightMgr_SetGlobalAmbient(PxSint32 s, PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 f)
{
    return pLightMgr ? pLightMgr->SetGlobalAmbient(s, r, g, b, f) : 0;
}
PxBool LightMgr_SetLightOn(PxSint32 s, PxSint32 l) { return pLightMgr ? pLightMgr->SetLightOn(s, l) : 0; }
PxBool LightMgr_SetLightOff(PxSint32 s, PxSint32 l) { return pLightMgr ? pLightMgr->SetLightOff(s, l) : 0; }
PxBool LightMgr_GetLightOn(PxSint32 s, PxSint32 l) { return pLightMgr ? pLightMgr->GetLightOn(s, l) : 0; }
PxBool LightMgr_SetParallelLight(PxSint32 s, PxSint32 l, PxFloat32 r, PxFloat32 g, PxFloat32 b, const PxVector* v,
                                 PxFloat32 f, PxSint32 ts, PxSint32 tl)
{
    // The fixed 1 is UseExTypeNormal: a light set through the facade always loses its extra type.
    // LightMgr_SetPointLight does the same.
    return pLightMgr ? pLightMgr->SetParallelLight(s, l, r, g, b, v, 1, f, ts, tl) : 0;
}
PxBool LightMgr_GetVector(PxSint32 s, PxSint32 l, PxVector* v) { return pLightMgr ? pLightMgr->GetVector(s, l, v) : 0; }
PxBool LightMgr_SetPointLight(PxSint32 s, PxSint32 l, PxFloat32 r, PxFloat32 g, PxFloat32 b, const PxVector* p,
                              PxFloat32 rn, PxFloat32 rf, PxFloat32 f)
{
    return pLightMgr ? pLightMgr->SetPointLight(s, l, r, g, b, p, rn, rf, 1, f) : 0;
}
// Recolours a point light by reading back its position and ranges and setting it anew. As this
// goes through SetPointLight with 0 frames, it also ends a blend and drops the motion and the
// extra type.
PxBool LightMgr_SetPointLightRgb(PxSint32 s, PxSint32 l, PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (!pLightMgr) return 0;
    // The zeros matter when the getters below write nothing; their results are not looked at,
    // because SetPointLight makes the same checks again.
    PxVector pos(0.0f, 0.0f, 0.0f);
    PxFloat32 rn = 0.0f, rf = 0.0f;
    pLightMgr->GetLightPos(s, l, &pos);
    pLightMgr->GetLightRange(s, l, &rn, &rf);
    return pLightMgr->SetPointLight(s, l, r, g, b, &pos, rn, rf, 1, 0.0f);
}
PxBool LightMgr_SetLightMotion(PxSint32 s, PxSint32 l, PxSint32 bank, PxSint32 mot, PxSint32 ex, PxFloat32 f)
{
    return pLightMgr ? pLightMgr->SetLightMotion(s, l, bank, mot, ex, f) : 0;
}
PxBool LightMgr_SetLightExtraType(PxSint32 s, PxSint32 l, PxSint32 ex, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                  PxFloat32 f)
{
    return pLightMgr ? pLightMgr->SetLightExtraType(s, l, ex, r, g, b, f) : 0;
}
PxBool LightMgr_GetGlobalAmbient(PxSint32 s, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    return pLightMgr ? pLightMgr->GetGlobalAmbient(s, r, g, b) : 0;
}
PxBool LightMgr_GetParallelLight(PxSint32 s, PxSint32 l, PxFloat32* r, PxFloat32* g, PxFloat32* b, PxVector* v)
{
    return pLightMgr ? pLightMgr->GetParallelLight(s, l, r, g, b, v) : 0;
}
PxBool LightMgr_GetPointLight(PxSint32 s, PxSint32 l, PxFloat32* r, PxFloat32* g, PxFloat32* b, PxVector* p,
                              PxFloat32* rn, PxFloat32* rf)
{
    return pLightMgr ? pLightMgr->GetPointLight(s, l, r, g, b, p, rn, rf) : 0;
}
DvLightType LightMgr_GetLightType(PxSint32 s, PxSint32 l)
{
    return pLightMgr ? pLightMgr->GetLightType(s, l) : DV_LIGHT_TYPE_PARALLEL;
}
PxBool LightMgr_GetLightColor(PxSint32 s, PxSint32 l, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (!pLightMgr) return 0;
    // The -1 has to be caught here, since GetLightColor would refuse it as an invalid slot.
    return l == -1 ? pLightMgr->GetGlobalAmbient(s, r, g, b) : pLightMgr->GetLightColor(s, l, r, g, b);
}
LIGHT_SET* LightMgr_GetLightSetPtr(PxSint32 no) { return pLightMgr ? pLightMgr->GetLightSetPtr(no) : nullptr; }
void LightMgr_DebugSaveLight(PxSint32, const char*) {}

// ---- [readers] ----------------------------------------------------------------------
namespace {
// All entries of this table are null, so whoever uses the readers has to test an entry before
// calling it.
const LightMgrReaders kNoReaders = {};
const LightMgrReaders* s_readers = &kNoReaders;
}  // namespace

// Only the pointer is kept, so the table has to live as long as it is registered. Passing null
// goes back to the empty table.
void LightMgr_SetReaders(const LightMgrReaders* readers) { s_readers = readers ? readers : &kNoReaders; }
const LightMgrReaders* LightMgr_GetReaders() { return s_readers; }

// Rotation angles of v (see the header): the pitch from the y and z parts,
// then the yaw in the plane the pitch leaves, taking whichever of cos and sin
// of the pitch is the larger so the division stays well conditioned.
void LightVectorToRot(const PxVector& v, ZtAngle32* rotx, ZtAngle32* roty)
{
    // An angle counts 0x10000 to a full turn. For a vector straight down, (0, -1, 0), this is the
    // arc tangent of 1 over 0, a quarter turn or 0x4000.
    const ZtAngle32 rx = ZtArcTan2(-v.y, v.z);
    ZtFloat32 c;
    ZtAngle32 ry;
    // Adding an eighth of a turn makes bit 0x4000 tell the quarters apart: it is clear for pitches
    // within 45 degrees of 0 or of a half turn, where the cosine is the larger. Straight down
    // gives 0x6000, the bit is set and the sine is used: c is 1 and the yaw is 0.
    if (((rx + 0x2000) & 0x4000) == 0) {
        c = ZtCos(rx);
        ry = ZtArcTan2(v.x * c, v.z);
    } else {
        c = ZtSin(rx);
        ry = ZtArcTan2(v.x * c, -v.y);
    }
    // A negative c flips the sign of both arguments above and so puts the yaw half a turn off;
    // this takes it back and wraps it to 16 bits. For (0, 0, -1) the pitch is a half turn, c is -1
    // and the yaw comes out as a half turn, corrected to 0.
    if (c < 0.0f) ry = ZtAngle32(PxSint16(ry - 0x8000));
    *rotx = rx;
    *roty = ry;
}
