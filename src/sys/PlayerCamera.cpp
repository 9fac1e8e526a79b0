// The camera-controller seam of the players: the registered table or 0.
#include "PlayerCamera.h"

namespace {
const PlayerCameraFuncs* s_funcs = nullptr;   // the camera controller fills it
}

// The table is looked up again on each call, so a new registration takes effect at once.
void PlayerCamera_SetFuncs(const PlayerCameraFuncs* funcs) { s_funcs = funcs; }

// Table and member are both tested, so a controller may leave functions null. On that path the
// arguments are not evaluated and outputs stay unwritten; callers must check the result before
// using them.
#define CAM_CALL(member, ...) (s_funcs && s_funcs->member ? s_funcs->member(__VA_ARGS__) : 0)

PxBool PlayerCamera_GetCamPosition(PxVector* pPos) { return CAM_CALL(getCamPosition, pPos); }
PxBool PlayerCamera_GetCamTarget(PxVector* pTgt) { return CAM_CALL(getCamTarget, pTgt); }
PxBool PlayerCamera_GetCamMatrix(PxMatrix* pMat) { return CAM_CALL(getCamMatrix, pMat); }
// The fallback 0 differs from kCamCtrlModeNoDamage (11), so having no controller never reads as
// the no-damage mode.
PxSint32 PlayerCamera_GetCamCtrlMode() { return CAM_CALL(getCamCtrlMode); }
PxBool PlayerCamera_GetInterpFlag() { return CAM_CALL(getInterpFlag); }
PxBool PlayerCamera_SetRecoil(PxFloat32 rate) { return CAM_CALL(setRecoil, rate); }
PxBool PlayerCamera_SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame)
{
    return CAM_CALL(setShake, vec, frame, rot, type, late_frame);
}
PxBool PlayerCamera_GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type)
{
    return CAM_CALL(getShakeParam, vec, frame, rot, type);
}

#undef CAM_CALL
