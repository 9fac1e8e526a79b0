// The fog manager: the distance fog of the game pass (pass 5), set at once or
// moved from the current fog to a new one over frames, with the frame
// buffer's clear colour following the fog colour. One instance, pFogMgr; the
// FogMgr_ facade does nothing and answers 0 while there is none.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

class DvEnv;

struct FOG_PARAM {
    PxFloat32 fog_r, fog_g, fog_b;    // 0..1
    PxFloat32 fog_near, fog_far;      // in the environment's fog units
};

class CFogMgr : public VlTask {
public:
    explicit CFogMgr(VlTask* parent);   // becomes pFogMgr; debug: the "Fog" menu
    ~CFogMgr() override;

    void Main() override;   // debug override, then one step of a running interpolation
    void Draw() override {}

    // interp_flag on a visible fog: moves there over interp_frame frames; else at once. 0 without pass 5.
    PxBool FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fog_near, PxFloat32 fog_far, PxBool interp_flag,
                  PxFloat32 interp_frame);
    PxBool FogOff();
    void   SetFogEnable(PxBool flag);   // a running interpolation pauses while the fog is off
    PxBool GetFogEnable();

    PxBool IsInterpolating() const { return m_InterpFlag; }

private:
    PxBool    m_InterpFlag = 0;
    PxFloat32 m_InterpFrame = 0.0f;
    PxFloat32 m_InterpFrameMax = 0.0f;
    FOG_PARAM m_InterpFogSetNew = {};
    FOG_PARAM m_InterpFogSetOld = {};
};

extern CFogMgr* pFogMgr;

// The debug values, also the mirror of the fog last applied.
extern PxBool    g_DebugFog_DebugEnable, g_DebugFog_Enable;
extern PxFloat32 g_DebugFog_Near, g_DebugFog_Far, g_DebugFog_R, g_DebugFog_G, g_DebugFog_B;

void   new_FogMgr(VlTask* parent);
PxBool FogMgr_FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fog_near, PxFloat32 fog_far, PxBool interp_flag,
                     PxFloat32 interp_frame);
PxBool FogMgr_FogOff();
void   FogMgr_SetFogEnable(PxBool flag);
PxBool FogMgr_GetFogEnable();

// Registers the manager's functions with the lighting code's peer table.
void FogMgr_RegisterPeers();
