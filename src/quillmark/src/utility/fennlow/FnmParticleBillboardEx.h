// Particle billboard module (id 101, tag "MPBE"): a pool of particles emitted
// from a point, sphere or box at a rate, moved by velocity and acceleration,
// aged until a life test removes them, with a scale curve, colour keys and
// texture-cell animation; every frame all live particles are queued on the
// leaf's primitive renderable as one list of world-space quads (four vertices
// each, camera-facing, upright or with their own orientation).
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;

class _fnmParticleBillboardEx : public _fnkMomBase {
public:
    // Parameter words the module reads; a shorter record puts it in error.
    static constexpr QmUint32 kParamWords = 66;

    struct _stParticle {
        QmFloat32    m_vDef[4][2];  // corners TL, BL, TR, BR in the particle's plane
        QmVector     m_vAcc, m_vVel, m_vPos;
        QmFloat32    m_fCounter;      // scale-curve time
        QmFloat32    m_fFrame;        // colour time
        QmFloat32    m_fDeleteParam;  // remaining life, or the speed threshold
        QmFloat32    m_fAnime;        // time left on the current cell
        QmSint32     m_nMatIndex;     // pool index: its orientation matrix
        QmSint32     m_nTexPattern;
        QmAngle      m_nAngle;
        QmBool       m_bDelete;
        _stParticle* m_pPre;
        _stParticle* m_pNext;
    };

    _fnmParticleBillboardEx(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmParticleBillboardEx() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 101; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    // destination = matrix x source with translation; source null: in place.
    static void _MatrixCalcPoint(QmVector* dst, const QmMatrix* m, QmVector* src);

    // ---- read by tests ----
    QmSint32 GetTotalParticle() const { return m_nTotalParticle; }
    QmSint32 GetUsedCount() const;
    QmSint32 GetEntryVertex() const { return m_nEntryVertex; }
    QmSint32 GetPoolSize() const { return m_nPool; }
    const _stParticle* GetUsedList() const { return m_pUse; }
    const _qmkPrimitivePolygon* GetVertices() const { return m_pEntryData; }
    QmColor GetFirstColor() const { return m_nColor; }
    QmSint32 GetOrder() const { return m_nOrder; }
    QmColor _GetParticleColor(float t);
    QmAngle _Vector2Angle(const QmVector* v);
    void    _createQuaternion(QmQuaternion* q, const QmVector* a, const QmVector* b);
    void    _SetPatternAnimation(_stParticle* p, float* u, float* v);
    int     _getRandomPattern();
    void    SetCameraAxes(const QmVector& x, const QmVector& y) { m_vCameraX = x, m_vCameraY = y; }

protected:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }

    void         _Release();
    void         _InitParticleList();
    _stParticle* _GetIdlingParticle();
    int          _CreateParticle(_stParticle* p, QmMatrix* pMomMatrix);
    void         _DeleteParticle();
    void         _ParticlePreExec(_stParticle* p, float dt);
    void         _ParticleMainExec(_stParticle* p, float dt, QmMatrix* pMomMatrix);
    int          _CheckDelete(_stParticle* p, float dt);
    void         _ParticleMatrix(QmMatrix* pT, _stParticle* p, QmMatrix* pMomMatrix);  // the general product
    void         _CheckColorFrame(_stParticle* p);
    int          _CreateSplineObject();
    void         _GetLinearScale(QmVector* out, float t);
    void         _SetUVParam(int cell, float* u, float* v);
    float        _getBetweenValue(float min, float max);
    QmkSpanglePrimitive* _Primitive();

    QmMatrix   m_tMat;
    QmVector   m_vCameraX, m_vCameraY;
    QmSint32   m_nSurface, m_nTextureNo, m_nBlendMode;
    QmSint32   m_nMaxPattern, m_nOrder, m_nTotalParticle;
    QmSint32   m_nCol, m_nRow;
    QmSint32   m_nEntryVertex;
    QmFloat32  m_fTimeRate, m_fCount, m_fTotalCount;
    QmFloat32  m_fMaxFrame, m_fMaxColorFrame, m_fMaxAnimationFrame;
    QmFloat32  m_fScaleRateX, m_fScaleRateY;
    QmFloat32  m_fUnitU, m_fUnitV;
    QmColor    m_nColor;
    _qmkPrimEntryTex3D    m_PrimData;
    QmkEssenceBase*       m_pTexture;
    _stParticle*          m_pParticle;
    _stParticle*          m_pUse;
    _stParticle*          m_pIdle;
    _qmkPrimitivePolygon* m_pEntryData;
    QmMatrix*             m_pMat;
    QmkInterpolationKBSpline* m_cSpline;
    QmSint32              m_nPool;  // entries of the pool: word 27, cut to the vertex pool
    bool                  m_bPoolWarned;

    // The colour keys of one draw's particles, looked up once before them:
    // key i's words (null when missing or short), and the first colour. m_nColorKeys is -1 outside a
    // draw, or when there are more keys than the table holds (each particle
    // looks them up then).
    static constexpr QmUint32 kColorKeyTable = 32;
    const _fndMomParam*   m_pColorKey[kColorKeyTable];
    QmSint32              m_nColorKeys = -1;
    QmColorReal           m_cColorBase;   // the first colour unpacked, with the keys
    void                  _CacheColorKeys();
};
