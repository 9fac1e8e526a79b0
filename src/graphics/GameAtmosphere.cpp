// The game manager's calls of the atmosphere managers.
#include "GameAtmosphere.h"

#include "DvEnv.h"
#include "EnvMgr.h"
#include "EnvMgrDebug.h"
#include "LightMgr.h"
#include "MeshMgr.h"
#include "atmos/FogMgr.h"
#include "ls/LSMgr.h"
#include "shadow/CircleShadow.h"
#include "shadow/ShadowMgr.h"
#include "surround/surroundParticlesRender.h"

// Connects the shadow, fog, scattering, surround and blob shadow code to the game manager.
// Registration comes first, then creation under a parent task. In each frame the light directions
// are fed to the shadow maps and the casters are drawn into the enabled maps' passes. The state
// lives in the managers and in g_pCircleShadow, which this code creates and deletes itself.
void GameAtmosphere_Register()
{
    ShadowMgr_RegisterPeers();
    FogMgr_RegisterPeers();
    LSMgr_RegisterPeers();
    ShadowMgr_RegisterMeshLighting();
#if PX_DEBUG
    EnvMgrDebugSetShadowQuery(ShadowMgr_IsEnable);
#endif
}

void GameAtmosphere_CreateShadowAndSky(VlTask* parent)
{
    new_ShadowMgr(parent);
    ShadowMgr_SetClipMode(SHADOWMGR_CLIP_CAMERA_OFFSET);
    ShadowMgr_SetShadowMapKind(SHADOW_LISPSM);
    // The argument is a map number, not an off switch.
    ShadowMgr_Enable(0);
    new_LSMgr(parent);
}

void GameAtmosphere_CreateSurround(VlTask* parent)
{
    surroundParticle_Create(parent);
    // The check keeps a repeated call from leaking the first object.
    if (!g_pCircleShadow) g_pCircleShadow = new CCircleShadow;
}

void GameAtmosphere_Create(VlTask* parent)
{
    // The map size has to be set before the shadow manager is created.
    ShadowMgr_InitShadowTextureSize(1024);
    GameAtmosphere_CreateShadowAndSky(parent);
    new_FogMgr(parent);
    GameAtmosphere_CreateSurround(parent);
}

void GameAtmosphere_Delete()
{
    surroundParticle_Delete();
    delete g_pCircleShadow;
    // Cleared so that a later creation makes a new object.
    g_pCircleShadow = nullptr;
}

void GameAtmosphere_FeedLight()
{
    for (PxSint32 id = 0; id < SCENE_LIGHT_MAX; ++id) {
        PxFloat32 r, g, b;
        PxVector v;
        if (!LightMgr_GetParallelLight(LIGHT_SCENE_CHARA, id, &r, &g, &b, &v)) continue;
        // The shadow maps take the opposite of the light's vector.
        const PxVector dir(-v.x, -v.y, -v.z, 1);
        ShadowMgr_SetLightParam(&dir, nullptr);
    }
}

void GameAtmosphere_DrawShadowCasters(CMeshManager* meshes)
{
    if (!meshes) return;
    // The current pass is remembered and set again at the end, so the caller goes on drawing where
    // it was.
    const int previous = EnvMgr_GetCurrEnv();
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        if (!ShadowMgr_IsEnable(i)) continue;
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_SHADOW0 + i);
        if (!env) continue;
        DvMatrixUnit();
        ShadowMgr_SetDrawShadow(env);
        meshes->DrawAll(env, MESHMAN_DRAW_SHADOWCAST, 0, -1);
        meshes->DrawAll(env, MESHMAN_DRAW_SHADOWCAST, 1, -1);
        meshes->DrawAll(env, 0, 4, -1);
        ShadowMgr_ClearDrawShadow(env);
    }
    EnvMgr_SetEnv(previous);
}
