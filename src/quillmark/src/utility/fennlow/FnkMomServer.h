// The module registry (module id to factory, in five chains of id mod 5, kept
// in registration order), its process default, and the small helpers modules
// share: a sine wave, a fixed 256-entry random table with two cursors, colour
// clamps, a clamp with wrap, direction to rotation, a 16-bit-angle arc
// tangent, the blend-type mapping and a spline debug hook.
#pragma once
#include "FnkMomBase.h"

class QmkInterpolationKBSpline;

struct _fnkMomMaker {
    FnkMomentumSetup fMomSetup;
    QmUint32         MomId;
    _fnkMomMaker*    pNext;
};

constexpr QmUint32 FNK_MOM_CHAIN_NUM = 5;

class FnkMomServer : public _fnkBase {
public:
    FnkMomServer();            // tag "FKMS", empty chains
    ~FnkMomServer() override;  // frees every node
    // False for a null factory or id function, an id already held, or no node storage.
    bool AttachMomentum(FnkMomentumSetup fMomSetup, QmUint32 (*fMomId)());
    FnkMomentumSetup _GetMomentumSetup(QmUint32 MomId);  // null for an unregistered id

private:
    _fnkMomMaker* _pMomList[FNK_MOM_CHAIN_NUM];
};

// One default at a time: setting while one is set is refused.
bool          FnkSetDefaultMomentumServer(FnkMomServer* server);
void          FnkEraseDefaultMomentumServer();
FnkMomServer* _fnkGetDefaultMomentumServer();

enum _FNK_CLAMP : int { _FNK_CLAMP_NONE = 0, _FNK_CLAMP_ON = 1, _FNK_CLAMP_LOOP = 2 };

// QmkSin(Start + Counter x 65536 / Cycle) x Mul + Offset; a Cycle of 0 holds the angle at Start.
float _fnkSinValue(QmUint32 Cycle, int Start, float Mul, float Offset, QmUint32 Counter);
int   _fnkGetEasyRndInteger(QmUint32 n);  // table entry n & 255
float _fnkGetEasyRndFloat(QmUint32 n);    // that over 256
int   _fnkGetEasyRndIntegerAuto();        // advances its own cursor first
float _fnkGetEasyRndFloatAuto();
void  _fnkColorRealClip(QmColorReal* c);           // channels into [-1, 1]
void  _fnkColorRealClipUnderZero(QmColorReal* c);  // channels into [0, 1]
float _fnkClampF32(float v, float min, float max, _FNK_CLAMP mode);
int   _fnkArcTan2(float x, float y);  // atan2(x, y) in 16-bit angle units, toward zero
void  _fnkVectorToRotation(QmRotation* rot, float x, float y, float z);
QmUint32 _fnkConvertBlendType(QmUint32 type);  // 4, 5, 6 kept; anything else 3
// Samples the spline and draws nothing (a debug hook of the spline modules).
void _fnkDebugDrawKBSpline(const QmkInterpolationKBSpline* spline, float fFrameMax, const QmMatrix* m, QmUint32 uVtxNum, QmUint32 uColor);
