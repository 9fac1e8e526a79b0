// What the players and the player manager ask of the gameplay camera
// controller: where the camera is and looks, whether it may hurt the players
// now, and the recoil and shakes they start. The camera controller registers
// its functions when it is made; until then every call does nothing and
// answers 0 (no camera, no shake).
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

struct PlayerCameraFuncs {
    PxBool (*getCamPosition)(PxVector* pPos);
    PxBool (*getCamTarget)(PxVector* pTgt);
    PxBool (*getCamMatrix)(PxMatrix* pMat);   // the view matrix
    PxSint32 (*getCamCtrlMode)();
    PxBool (*getInterpFlag)();
    PxBool (*setRecoil)(PxFloat32 rate);
    PxBool (*setShake)(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame);
    PxBool (*getShakeParam)(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type);
};
// Not copied: keep it alive. Null: no controller.
void PlayerCamera_SetFuncs(const PlayerCameraFuncs* funcs);

// Camera-control mode in which the players cannot be damaged.
constexpr PxSint32 kCamCtrlModeNoDamage = 11;

PxBool   PlayerCamera_GetCamPosition(PxVector* pPos);
PxBool   PlayerCamera_GetCamTarget(PxVector* pTgt);
PxBool   PlayerCamera_GetCamMatrix(PxMatrix* pMat);
PxSint32 PlayerCamera_GetCamCtrlMode();
PxBool   PlayerCamera_GetInterpFlag();
PxBool   PlayerCamera_SetRecoil(PxFloat32 rate);
// frame: length in frames (-1 endless); rot: roll amplitude; late_frame: delay.
PxBool   PlayerCamera_SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame);
PxBool   PlayerCamera_GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type);
