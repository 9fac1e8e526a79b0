// The light manager's debug tools (debug configuration): a record per slot
// mirroring it and editable in the debug menu, editable ambients and
// uniforms, the switch that makes the records drive the lights every frame,
// and markers showing where lights are. The release configuration keeps only
// an empty draw step.
// Sections: [records] [debug menu] [applying the records] [markers]
#include "DataMgr.h"
#include "DvEnv.h"
#include "DvObject3D.h"
#include "LightMgr_local.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "zt_harw/ZtPrint.h"

#include <cstdio>

namespace {
// Stays null until LightMgr_SetDebugMenu is called. Only the pointer is kept, so the table has to
// outlive its use here. Users test the pointer first and then each callback, so a table with some
// callbacks left null just adds fewer entries.
const LightMgrDebugMenu* s_menu = nullptr;
}  // namespace

void LightMgr_SetDebugMenu(const LightMgrDebugMenu* menu) { s_menu = menu; }

// Turns the unit +Z vector by the two angles, so zero angles give (0, 0, 1). DrawDebugLight
// rotates its marker by X and then Y as well; keep the two orders the same, or the marker and the
// light direction will disagree.
PxVector LightRotToVector(ZtAngle32 rotx, ZtAngle32 roty)
{
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixRotateX(m, rotx);
    PxMatrixRotateY(m, roty);
    PxVector v;
    PxMatrixCalcPoint(v, m, PxVector(0.0f, 0.0f, 1.0f));
    return v;
}

#if !PX_DEBUG
void CLightMgr::Draw() {}
#else

// ---- [records] --------------------------------------------------------------------------
DEBUG_LIGHT_BUF g_DebugLightCOMMONBuf[1];
// Record i belongs to slot i of the same scene's LIGHT_SET array; the functions that apply or
// refresh records walk both arrays with one index.
DEBUG_LIGHT_BUF g_DebugLightBGBuf[SCENE_LIGHT_MAX];
DEBUG_LIGHT_BUF g_DebugLightCHARABuf[SCENE_LIGHT_MAX];
DEBUG_LIGHT_BUF g_DebugLightEFFECTBuf[SCENE_LIGHT_MAX];
DEBUG_LIGHT_BUF g_DebugLightETCBuf[SCENE_LIGHT_MAX];
// These start at zero as globals and become 1.0 in LightMgrDebugReset.
PxFloat32 g_DebugLightBGAmbR, g_DebugLightBGAmbG, g_DebugLightBGAmbB;
PxFloat32 g_DebugLightCHARAAmbR, g_DebugLightCHARAAmbG, g_DebugLightCHARAAmbB;
PxFloat32 g_DebugLightEFFECTAmbR, g_DebugLightEFFECTAmbG, g_DebugLightEFFECTAmbB;
PxFloat32 g_DebugLightETCAmbR, g_DebugLightETCAmbG, g_DebugLightETCAmbB;
// LightMgrDebugReset does not touch the uniform values, so menu edits to them survive a reset.
PxFloat32 g_DebugLightUniform1_R = 0.0f, g_DebugLightUniform1_G = 0.0f, g_DebugLightUniform1_B = 0.0f;
PxFloat32 g_DebugLightUniform2_R = 1.0f, g_DebugLightUniform2_G = 1.0f, g_DebugLightUniform2_B = 1.0f;
PxFloat32 g_DebugLightUniform2_P = 4.0f;
// SetDebugLight does not test this flag itself, so the decision to run it lies with the caller.
PxBool    g_SetDebugLight = 0;

namespace {
// Ties a scene to its menu path, its records and its ambient, so the functions below can loop over
// scenes.
struct DebugScene {
    const char*      path;
    DEBUG_LIGHT_BUF* buf;
    PxSint32         max;
    PxFloat32 *r, *g, *b;   // debug ambient; null for the common scene
};
// Indexed directly by scene id, so the rows must follow the order of the LIGHT_SCENE ids. Loops
// starting at LIGHT_SCENE_BG dereference r, g and b without a test, so only the common row may
// leave them null.
const DebugScene kDebugScenes[LIGHT_SCENE_MAX] = {
    {"Light|COMMON", g_DebugLightCOMMONBuf, 1, nullptr, nullptr, nullptr},
    {"Light|BG", g_DebugLightBGBuf, SCENE_LIGHT_MAX, &g_DebugLightBGAmbR, &g_DebugLightBGAmbG, &g_DebugLightBGAmbB},
    {"Light|CHARA", g_DebugLightCHARABuf, SCENE_LIGHT_MAX, &g_DebugLightCHARAAmbR, &g_DebugLightCHARAAmbG,
     &g_DebugLightCHARAAmbB},
    {"Light|EFFECT", g_DebugLightEFFECTBuf, SCENE_LIGHT_MAX, &g_DebugLightEFFECTAmbR, &g_DebugLightEFFECTAmbG,
     &g_DebugLightEFFECTAmbB},
    {"Light|ETC", g_DebugLightETCBuf, SCENE_LIGHT_MAX, &g_DebugLightETCAmbR, &g_DebugLightETCAmbG,
     &g_DebugLightETCAmbB},
};
}  // namespace

// Returns the live record, not a copy, so writes through it show up in the menu and in the next
// apply. Ids out of range give null; the common scene has one record, so LightId 1 there is
// already out of range.
DEBUG_LIGHT_BUF* LightMgrDebugRecord(PxSint32 LightSceneId, PxSint32 LightId)
{
    if (LightSceneId < 0 || LightSceneId >= LIGHT_SCENE_MAX) return nullptr;
    const DebugScene& d = kDebugScenes[LightSceneId];
    return LightId >= 0 && LightId < d.max ? &d.buf[LightId] : nullptr;
}

// The common scene is refused because it has no ambient. On false the three output pointers are
// left unwritten, so check the result before using them.
bool LightMgrDebugAmbient(PxSint32 LightSceneId, PxFloat32** r, PxFloat32** g, PxFloat32** b)
{
    if (LightSceneId < LIGHT_SCENE_BG || LightSceneId >= LIGHT_SCENE_MAX) return false;
    const DebugScene& d = kDebugScenes[LightSceneId];
    *r = d.r, *g = d.g, *b = d.b;
    return true;
}

void LightMgrDebugReset()
{
    for (const DebugScene& d : kDebugScenes) {
        for (PxSint32 i = 0; i < d.max; ++i) {
            DEBUG_LIGHT_BUF& b = d.buf[i];
            // Clears the whole record first, so fields not set below, such as the switch and the
            // angles, do not keep old edits.
            b = DEBUG_LIGHT_BUF{};
            b.type = DV_LIGHT_TYPE_PARALLEL;
            b.R = b.G = b.B = 1.0f;
            b.pos = PxVector(0.0f, 0.0f, 0.0f);
            b.Near = 10.0f;
            b.Far = 20.0f;
        }
        // Testing r alone is enough, because a row has either all three ambient pointers or none.
        if (d.r) *d.r = *d.g = *d.b = 1.0f;
    }
}

// Menu command callback; pData is the record address that SetDebugMenu registered. If the camera
// position cannot be read, the record keeps its old position.
void DebugMenu_SetCamPos(void* pData)
{
    auto* b = static_cast<DEBUG_LIGHT_BUF*>(pData);
    const LightMgrReaders& rd = *LightMgr_GetReaders();
    PxVector p;
    if (b && rd.getCamPosition && rd.getCamPosition(&p)) b->pos = PxVector(p.x, p.y, p.z);
}

// ---- [debug menu] -------------------------------------------------------------------------
void CLightMgr::SetDebugMenu(const char* str, DEBUG_LIGHT_BUF* buf, LIGHT_SET* l_set, PxSint32 max)
{
    // The menu is handed addresses of fields inside buf and l_set, so both need at least max
    // elements and must stay in place while the entries exist.
    const LightMgrDebugMenu* m = s_menu;
    if (!m) return;
    // The position of a name is the value registered for ExtraType, so the order matters: GUN is 7
    // and CAMERA is 8. The loop bound of 9 below must match the number of names.
    static const char* const kExtra[] = {"NORMAL", "BG",        "BGREVERSE", "BGINVERT", "CHARA",
                                         "AROUND", "CAMAROUND", "GUN",       "CAMERA"};
    for (PxSint32 i = 0; i < max; ++i) {
        char p[96], sub[128];
        // A scene with one light gets no light level: "Light|COMMON" stays as it is, while the
        // third background light becomes "Light|BG|light2".
        if (max == 1)
            std::snprintf(p, sizeof(p), "%s", str);
        else
            std::snprintf(p, sizeof(p), "%s|light%d", str, i);
        DEBUG_LIGHT_BUF& b = buf[i];
        if (m->addToggle) m->addToggle(p, "Switch", &b.sw);
        std::snprintf(sub, sizeof(sub), "%s|Type", p);
        if (m->addSet) m->addSet(sub, "PARALLEL", &b.type, DV_LIGHT_TYPE_PARALLEL);
        if (m->addSet) m->addSet(sub, "POINT", &b.type, DV_LIGHT_TYPE_POINT);
        std::snprintf(sub, sizeof(sub), "%s|Color", p);
        if (m->addAdjustF) {
            m->addAdjustF(sub, "R", &b.R, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(sub, "G", &b.G, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(sub, "B", &b.B, 0.01f, 0.0f, 2.0f, "%.3f");
        }
        std::snprintf(sub, sizeof(sub), "%s|Rot", p);
        if (m->addAdjustU16) {
            m->addAdjustU16(sub, "x", &b.rotx, 16, 0, 0xFFFF, "%04x");
            m->addAdjustU16(sub, "y", &b.roty, 16, 0, 0xFFFF, "%04x");
        }
        std::snprintf(sub, sizeof(sub), "%s|Pos", p);
        if (m->addAdjustF) {
            m->addAdjustF(sub, "x", &b.pos.x, 1.0f, -65535.0f, 65535.0f, "%8.1f");
            m->addAdjustF(sub, "y", &b.pos.y, 1.0f, -65535.0f, 65535.0f, "%8.1f");
            m->addAdjustF(sub, "z", &b.pos.z, 1.0f, -65535.0f, 65535.0f, "%8.1f");
            // Near and far are edited independently, so near can pass far here; SetDebugLight_i
            // corrects that when it applies a point light.
            m->addAdjustF(sub, "near", &b.Near, 0.1f, 0.0f, 65535.0f, "%.3f");
            m->addAdjustF(sub, "far", &b.Far, 0.1f, 0.0f, 65535.0f, "%.3f");
        }
        // sub still holds the Pos path, so the command appears beside the coordinates it
        // overwrites.
        if (m->addCommand) m->addCommand(sub, "SetCamPos", DebugMenu_SetCamPos, &b);
        std::snprintf(sub, sizeof(sub), "%s|Extra|Type", p);
        if (m->addSet)
            for (PxSint32 t = 0; t < 9; ++t) m->addSet(sub, kExtra[t], &l_set[i].ExtraType, t);
        std::snprintf(sub, sizeof(sub), "%s|Extra|Color", p);
        if (m->addAdjustF) {
            // The Extra values have no copy in the record: these entries edit the slot itself,
            // whether or not the records are being applied.
            m->addAdjustF(sub, "R", &l_set[i].ExtraR, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(sub, "G", &l_set[i].ExtraG, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(sub, "B", &l_set[i].ExtraB, 0.01f, 0.0f, 2.0f, "%.3f");
        }
        if (m->addToggle) m->addToggle(p, "DebugDisp", &b.debug_disp);
    }
}

void LightMgrDebugMenuAdd(CLightMgr* mgr)
{
    // Done before the menu test, so the log switch is off even when no menu is set.
    g_bDisplayLoadLightLog = 0;
    const LightMgrDebugMenu* m = s_menu;
    if (!m) return;
    if (m->addToggle) m->addToggle("Light", "DisplayLog", &g_bDisplayLoadLightLog);
    for (PxSint32 id = 0; id < LIGHT_SCENE_MAX; ++id)
        mgr->SetDebugMenu(kDebugScenes[id].path, kDebugScenes[id].buf, mgr->GetLightSetPtr(id), kDebugScenes[id].max);
    if (m->addAdjustF) {
        // Starts after the common scene, whose ambient pointers are null.
        for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
            char p[64];
            std::snprintf(p, sizeof(p), "%s|Amb", kDebugScenes[id].path);
            m->addAdjustF(p, "R", kDebugScenes[id].r, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(p, "G", kDebugScenes[id].g, 0.01f, 0.0f, 2.0f, "%.3f");
            m->addAdjustF(p, "B", kDebugScenes[id].b, 0.01f, 0.0f, 2.0f, "%.3f");
        }
    }
    if (m->addToggle) m->addToggle("Light", "SetDebugLight", &g_SetDebugLight);
    if (m->addAdjustF) {
        m->addAdjustF("Light|UniformParam1", "Red", &g_DebugLightUniform1_R, 0.01f, 0.0f, 2.0f, "%.3f");
        m->addAdjustF("Light|UniformParam1", "Green", &g_DebugLightUniform1_G, 0.01f, 0.0f, 2.0f, "%.3f");
        m->addAdjustF("Light|UniformParam1", "Blue", &g_DebugLightUniform1_B, 0.01f, 0.0f, 2.0f, "%.3f");
        m->addAdjustF("Light|UniformParam2", "Red", &g_DebugLightUniform2_R, 0.01f, 0.0f, 5.0f, "%.3f");
        m->addAdjustF("Light|UniformParam2", "Green", &g_DebugLightUniform2_G, 0.01f, 0.0f, 5.0f, "%.3f");
        m->addAdjustF("Light|UniformParam2", "Blue", &g_DebugLightUniform2_B, 0.01f, 0.0f, 5.0f, "%.3f");
        m->addAdjustF("Light|UniformParam2", "Power", &g_DebugLightUniform2_P, 0.01f, 0.0f, 10.0f, "%.3f");
    }
}

void LightMgrDebugMenuRemove()
{
    // Every entry was added at or below "Light", so removing that root covers them all.
    if (s_menu && s_menu->remove) s_menu->remove("Light");
}

// ---- [applying the records] ----------------------------------------------------------------
void CLightMgr::SetDebugLight()
{
    DvEnv* env = LightMgrGamePass();
    // Without a game pass environment nothing is applied, neither ambients nor lights.
    if (!env) return;
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        const DebugScene& d = kDebugScenes[id];
        const DvColorReal c = {*d.r, *d.g, *d.b, 1.0f};
        DvLight* amb = GetAmbient(id);
        amb->SetLightAmbient(&c);
        // Every scene's ambient light is updated, but only the current scene's is set on the
        // environment.
        if (id == m_CurrentLightSceneId) env->SetLightAmbient(amb);
    }
    // SetFlag 0 updates the slots without binding them to the environment. The common scene's
    // record is not applied by this function.
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id)
        SetDebugLight_i(env, GetLightSetPtr(id), SCENE_LIGHT_MAX, kDebugScenes[id].buf, 0, 0);
}

// A switched-on record of a type other than parallel or point (only a light
// motion leaves one, and motion-driven slots are skipped) leaves the light as it is.
void CLightMgr::SetDebugLight_i(DvEnv* env, LIGHT_SET* l_set, PxSint32 light_max, DEBUG_LIGHT_BUF* buf,
                                PxBool SetFlag, PxSint32 set_id)
{
    for (PxSint32 i = 0; i < light_max; ++i) {
        LIGHT_SET& s = l_set[i];
        DEBUG_LIGHT_BUF& b = buf[i];
        // A motion drives this slot, so the record must not overwrite it; ExecDebugLightMotion
        // copies the other way for these slots.
        if (s.pLightMot) continue;
        // Only environment indices 0 to 7 are bound. With set_id 6, slots 0 and 1 go to 6 and 7,
        // while slot 2 would be 8 and is updated without being bound.
        const bool bind = SetFlag && env && set_id + i >= 0 && set_id + i < 8;
        if (!b.sw) {
            // Switching off also passes null for the index when binding, so the slot's light is
            // not set there again.
            s.Enable = 0;
            if (bind) env->SetLight(nullptr, set_id + i);
            continue;
        }
        const DvColorReal c = {b.R, b.G, b.B, 1.0f};
        if (b.type == DV_LIGHT_TYPE_PARALLEL) {
            const PxVector v = LightRotToVector(b.rotx, b.roty);
            s.pLight->SetLightParallel(&v, &c);
        } else if (b.type == DV_LIGHT_TYPE_POINT) {
            // The clamp is written back to the record, so the menu shows it too: near 25 with far
            // 20 becomes 20.
            if (b.Near > b.Far) b.Near = b.Far;
            s.pLight->SetLightPoint(&b.pos, &c, b.Near, b.Far);
        }
        s.Enable = 1;
        if (bind) env->SetLight(s.pLight, set_id + i);
    }
}

PxSint32 CLightMgr::ExecDebugLightMotion(LIGHT_SET* l_set, DEBUG_LIGHT_BUF* buf, PxSint32 max)
{
    // Refreshes the records of motion-driven slots from their lights, so the menu and markers
    // follow the motion. Other records keep their edits. The return value is max, not the number
    // of records refreshed.
    for (PxSint32 i = 0; i < max; ++i) {
        const LIGHT_SET& s = l_set[i];
        if (!s.pLightMot) continue;
        DEBUG_LIGHT_BUF& b = buf[i];
        b.sw = 1;
        b.type = s.pLight->GetLightType();
        DvColorReal c;
        s.pLight->GetColor(&c);
        b.R = c.r, b.G = c.g, b.B = c.b;
        PxVector v;
        s.pLight->GetVector(&v);
        // The record stores angles, not a vector, so the light's direction is converted back to
        // the form LightRotToVector takes.
        LightVectorToRot(v, &b.rotx, &b.roty);
        s.pLight->GetPoint(&b.pos);
        s.pLight->GetRange(&b.Near, &b.Far);
    }
    return max;
}

// ---- [markers] ---------------------------------------------------------------------------
void CLightMgr::Draw()
{
    DvObject3D* marker = DataMgr_GetObject3D(4, 0);
    const LightMgrReaders& rd = *LightMgr_GetReaders();
    PxVector campos;
    PxMatrix view;
    // Nothing is drawn unless the marker object exists and both camera reads succeed.
    if (!marker || !rd.getCamPosition || !rd.getCamMatrix || !rd.getCamPosition(&campos) || !rd.getCamMatrix(&view))
        return;
    PxMatrixUnitTranslate(view);
    DrawDebugLight(marker, &view, g_DebugLightCOMMONBuf, 1);
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id)
        DrawDebugLight(marker, &view, kDebugScenes[id].buf, SCENE_LIGHT_MAX);
}

void CLightMgr::DrawDebugLight(DvObject3D* obj_b, const PxMatrix* cammat, const DEBUG_LIGHT_BUF* buf, PxSint32 max)
{
    for (PxSint32 i = 0; i < max; ++i) {
        const DEBUG_LIGHT_BUF& b = buf[i];
        // The marker depends on debug_disp alone, so a light that is switched off can still be
        // shown.
        if (!b.debug_disp) continue;
        if (b.type == DV_LIGHT_TYPE_PARALLEL) {
            DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_POSTMARK);
            // Leaves the function, so the remaining records of this array are not drawn either.
            if (!env) return;
            DvEnvSet(env);
            // The same object is drawn twice to show a direction: first at half width and double
            // length, then at full size, shifted further along its own axis.
            for (int k = 0; k < 2; ++k) {
                PxMatrix m;
                PxMatrixUnit(m);
                // A parallel light's marker ignores the record's position; it sits at a fixed
                // offset combined with the camera matrix, and only its rotation comes from the
                // light.
                PxMatrixTranslateXYZ(m, 0.0f, 0.0f, 170.0f);
                PxMatrixMul(m, *cammat);
                PxMatrixRotateX(m, b.rotx);
                PxMatrixRotateY(m, b.roty);
                if (k == 0) {
                    PxMatrixTranslateXYZ(m, 0.0f, 0.0f, -2.5f);
                    PxMatrixScaleXYZ(m, 0.5f, 0.5f, 2.0f);
                } else {
                    PxMatrixTranslateXYZ(m, 0.0f, 0.0f, -5.0f);
                }
                env->SetCurrentMatrix(&m);
                obj_b->Draw();
            }
            const PxVector v = LightRotToVector(b.rotx, b.roty);
            ZtPrint(10, 320, "vec: %8.4f %8.4f %8.4f ", double(v.x), double(v.y), double(v.z));
        } else if (b.type == DV_LIGHT_TYPE_POINT) {
            DvEnv* env = LightMgrGamePass();
            if (!env) return;
            DvEnvSet(env);
            PxMatrix m;
            PxMatrixUnit(m);
            // A point light's marker stands at the light's own coordinates, drawn through the game
            // pass environment with no rotation or scale.
            PxMatrixTranslateXYZ(m, b.pos.x, b.pos.y, b.pos.z);
            env->SetCurrentMatrix(&m);
            obj_b->Draw();
        }
    }
}
#endif
