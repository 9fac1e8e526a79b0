// Sparkling tail module (id 105, tag "MPBT"): a trail of sparkling particles
// behind a moving emitter. Each frame the emitter's position enters a short
// history, a line, three-point curve or spline is laid through it, and new
// particles are scattered along the stretch covered since the last frame;
// they fly, scale, colour and animate as billboard particles and are queued
// as particle entries in world space.
#pragma once
#include "FnmGeometry.h"
#include "QmkInterpolation.h"
#include "QmkSpanglePrimitive.h"

struct _fndBranchControl;

class _fnmSparklingTail : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 54;

    struct _stParticlePV {
        QmVector       m_vAcc, m_vVel, m_vPos;
        QmFloat32      m_fCounter, m_fFrame, m_fParam, m_fAnime;
        QmFloat32      m_fWidth, m_fHeight;
        QmSint32       m_nPattern;
        QmAngle        m_Angle;
        QmBool         m_bDelete;
        _stParticlePV* m_pPre;
        _stParticlePV* m_pNext;
    };

    _fnmSparklingTail(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmSparklingTail() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 105; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    // Control 0 would carry a vector's address in a 32-bit word: on this
    // system the slide comes through ControlCallbackVector instead.
    void ControlCallback(int Param0, int Param1) override;
    // Control 0: the whole trail (keys and live particles) moved by *v.
    void ControlCallbackVector(int Param0, const QmVector* v);

    // ---- read by tests ----
    QmSint32 GetTotalParticle() const { return m_nTotalParticle; }
    QmSint32 GetEntryNum() const { return m_nEntry; }
    const _stParticlePV* GetUsedList() const { return m_pUse; }
    const QmVector* GetKeys() const { return m_pKeyPos; }
    QmSint32 GetResist() const { return m_nResist; }
    const _qmkPrimitiveParticle* GetEntries() const { return m_pEntryData; }

private:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }
    void           _Release();
    _stParticlePV* _GetIdlingParticle();
    int            _CreateParticle(_stParticlePV* p, const QmVector* position);
    void           _DeleteParticle();
    void           _ParticleMainExec(_stParticlePV* p, float dt);
    void           _GetLinearPoint(QmVector* out, float t);
    void           _GetNodeWorldPos(QmVector* out, QmMatrix* pMomMatrix);
    int            _CreateScaleSplineObject();
    void           _SetPatternAnimation(_stParticlePV* p);
    int            _getRandomPattern();
    QmColorReal    _getParticleColor(_stParticlePV* p, float dt);
    QmAngle        _Vector2Angle(const QmVector* v);
    float          _getBetweenValue(float min, float max) const;

    _qmkPrimEntryParticle          m_PrimData;
    QmkEssenceBase*                m_pTexture;
    _stParticlePV*                 m_pParticle;
    _stParticlePV*                 m_pUse;
    _stParticlePV*                 m_pIdle;
    QmkInterpolationBezierAD3Point m_cBezier;
    QmkInterpolationKBSpline*      m_cPointSpline;
    void*                          m_pKey;  // QmkInterpolationKBSpline::Key[5]
    QmFloat32*                     m_pTime;
    QmkInterpolationKBSpline*      m_cScaleSpline;
    QmVector*                      m_pKeyPos;
    _qmkPrimitiveParticle*         m_pEntryData;
    QmVector  m_vCameraX, m_vCameraY;
    QmSint32  m_nTotalParticle, m_nBlendMode, m_nMaxPattern, m_nOrder, m_nKey, m_nResist, m_nCol, m_nRow, m_nEntry;
    QmFloat32 m_fTimeRate, m_fTotalCount, m_fMaxFrame, m_fMaxColorFrame, m_fMaxAnimationFrame;
    QmFloat32 m_fUnitU, m_fUnitV, m_fScaleRateX, m_fScaleRateY;
    QmBool    m_bPause;
    QmSint32  m_nPool;
    const _fndBranchControl* m_pBranchCtrl;
    bool      m_bPoolWarned;
};
