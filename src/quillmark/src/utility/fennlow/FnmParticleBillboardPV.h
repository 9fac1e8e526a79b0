// Particle entry billboard module (id 103, tag "MPBP"): the particle emitter
// of the billboard module, simulated in the execute pass, each particle
// queued as one particle entry that the primitive renderable turns to the
// camera itself; particles may live in the emitter's frame, moving, turning
// and scaling with it.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;

class _fnmParticleBillboardPV : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 59;

    struct _stParticlePV {
        QmVector       m_vAcc, m_vVel, m_vPos;
        QmFloat32      m_fCounter, m_fFrame, m_fParam, m_fAnime;
        QmFloat32      m_fWidth, m_fHeight;
        QmSint32       m_nPattern;
        QmAngle        m_Angle;
        QmAngle        m_NormalSlant;   // light particles only
        QmBool         m_bDelete;
        _stParticlePV* m_pPre;
        _stParticlePV* m_pNext;
    };

    _fnmParticleBillboardPV(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmParticleBillboardPV() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 103; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    // ---- read by tests ----
    QmSint32 GetTotalParticle() const { return m_nTotalParticle; }
    QmSint32 GetEntryNum() const { return m_nEntry; }
    QmSint32 GetPoolSize() const { return m_nPool; }
    const _qmkPrimitiveParticle* GetEntries() const { return m_pEntryData; }
    const QmVector& GetMatScale() const { return m_vMatScale; }
    const _qmkPrimitiveLightParticle* GetLightEntries() const { return m_pLightEntryData; }

protected:
    // The light-particle form: one word more, the slant in degrees at
    // kSlantWord, the words from there on one later; each particle queued as
    // a light particle carrying that slant.
    static constexpr QmUint32 kSlantWord = 28;
    _fnmParticleBillboardPV(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf, bool slant);

private:
    QmUint32  _W(QmUint32 i) const { return m_bSlant && i >= kSlantWord ? i + 1 : i; }
    QmSint32  S(QmUint32 i) const { return _pParam[_W(i)].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[_W(i)].fnd_f32; }
    void           _Release();
    _stParticlePV* _GetIdlingParticle();
    int            _CreateParticle(_stParticlePV* p, QmMatrix* pMomMatrix);
    void           _DeleteParticle();
    void           _ParticlePreExec(_stParticlePV* p, float dt);
    void           _ParticleMainExec(_stParticlePV* p, QmMatrix* m, float dt);
    bool           _Dead(_stParticlePV* p, float dt);
    QmColorReal    _GetParticleColor(_stParticlePV* p, float dt);
    int            _CreateSplineObject();
    void           _SetPatternAnimation(_stParticlePV* p);
    int            _getRandomPattern();
    QmAngle        _Vector2Angle(const QmVector* v);
    float          _getBetweenValue(float min, float max) const;

    QmVector   m_vCameraX, m_vCameraY, m_vMatScale;
    QmSint32   m_nSurface, m_nTextureNo, m_nBlendMode;
    QmSint32   m_nMaxPattern, m_nOrder, m_nTotalParticle, m_nCol, m_nRow, m_nEntry;
    QmFloat32  m_fTimeRate, m_fCount, m_fTotalCount, m_fMaxFrame, m_fMaxColorFrame;
    QmFloat32  m_fScaleRateX, m_fScaleRateY, m_fUnitU, m_fUnitV;
    _qmkPrimEntryParticle  m_PrimData;
    QmkEssenceBase*        m_pTexture;
    _stParticlePV*         m_pParticle;
    _stParticlePV*         m_pUse;
    _stParticlePV*         m_pIdle;
    _qmkPrimitiveParticle* m_pEntryData;
    QmkInterpolationKBSpline* m_cSpline;
    QmSint32               m_nPool;
    bool                   m_bPoolWarned;
    bool                   m_bSlant;
    _qmkPrimEntryLightParticle  m_LightPrimData;
    _qmkPrimitiveLightParticle* m_pLightEntryData;   // instead of m_pEntryData in the light form
};
