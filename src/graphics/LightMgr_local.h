// What the light manager's own files share: the game pass, the debug records
// of a slot and a scene's debug ambient value.
#pragma once
#include "EnvMgr.h"
#include "LightMgr.h"

inline DvEnv* LightMgrGamePass() { return EnvMgr_GetEnvPtr(ENV_ID_GAME); }

// Frames count as an interpolation only when above 0 (a value that is not a
// number or is negative would never end): anything else sets at once.
inline bool LightMgrInterpolates(PxFloat32 interp_frame) { return interp_frame > 0.0f; }
// Starts an interpolation of interp_frame frames from frame 0; the caller sets its ends.
inline void LightMgrStartInter(CLightMgr::LIGHT_INTER& in, PxFloat32 interp_frame)
{
    in.frame = 0.0f;
    in.frameMax = interp_frame;
    in.interon = 1;
}

#if PX_DEBUG
DEBUG_LIGHT_BUF* LightMgrDebugRecord(PxSint32 LightSceneId, PxSint32 LightId);   // null outside the slots
// The scene's debug ambient value (r, g, b pointers); false for scene 0 and outside 1..4.
bool LightMgrDebugAmbient(PxSint32 LightSceneId, PxFloat32** r, PxFloat32** g, PxFloat32** b);
void LightMgrDebugReset();         // the records and ambients as InitLight leaves them
void LightMgrDebugMenuAdd(CLightMgr* mgr);
void LightMgrDebugMenuRemove();
#endif
