// Node-following particle module (id 106, tag "MPBN"): emits particles from
// a list of nodes of the branch's coordinate model; each particle keeps
// following the movement of its node with a weight that decays step by step,
// under a drag term, a closing alpha fade and a camera pull per node. Queued
// as particle entries, as the particle entry module does.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;
struct _fndBranchControl;

class _fnmParticleBillboardND : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 52, kNodeWords = 9;

    struct _stParticleND {
        QmVector       m_vAcc, m_vVel, m_vPos;
        QmFloat32      m_fFrame, m_fSclFrame, m_fColFrame, m_fDelFrame, m_fAnime;
        QmFloat32      m_fWidth, m_fHeight;
        QmFloat32      m_fAttenuation, m_fFollowRate;
        QmSint32       m_nPattern, m_nNodeId;
        QmAngle        m_Angle;
        QmUint32       m_uFlag;  // 0x01 dead, 0x02 first step taken
        _stParticleND* m_pPre;
        _stParticleND* m_pNext;
    };

    _fnmParticleBillboardND(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmParticleBillboardND() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 106; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    // ---- read by tests ----
    QmSint32 GetTotalParticle() const { return m_nTotalParticle; }
    QmSint32 GetEntryNum() const { return m_nEntry; }
    const _qmkPrimitiveParticle* GetEntries() const { return m_pEntryData; }
    const _stParticleND* GetUsedList() const { return m_pUse; }

private:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }
    void           _Release();
    _stParticleND* _GetIdlingParticle();
    int            _CreateParticleND(_stParticleND* p, const QmVector* point, const _fndMomParam* node, int i, const QmMatrix* N);
    void           _DeleteParticle();
    void           _ParticlePreExec(_stParticleND* p, float dt);
    void           _ParticleMainExec(_stParticleND* p, float dt);
    void           _GetUseMatrix(QmMatrix* out, const QmMatrix* pMomMatrix);
    void           _AddNodeMove(_stParticleND* p);
    bool           _NodeMatrix(const _fndMomParam* node, QmMatrix* N);
    QmColorReal    _GetParticleColor(_stParticleND* p, float dt);
    QmAngle        _Vector2Angle(const QmVector* v);
    float          _Range(QmUint32 w) const;

    QmVector   m_vCameraX, m_vCameraY, m_vMatScale;
    QmSint32   m_nSurface, m_nBlendMode, m_nMaxPattern, m_nTotalParticle, m_nCol, m_nRow, m_nEntry;
    QmFloat32  m_fTimeRate, m_fCount, m_fTotalCount, m_fMaxFrame, m_fMaxColorFrame;
    QmFloat32  m_fScaleRateX, m_fScaleRateY, m_fUnitU, m_fUnitV;
    _qmkPrimEntryParticle  m_PrimData;
    QmkEssenceBase*        m_pTexture;
    _stParticleND*         m_pParticle;
    _stParticleND*         m_pUse;
    _stParticleND*         m_pIdle;
    _qmkPrimitiveParticle* m_pEntryData;
    QmkInterpolationKBSpline* m_cSpline;
    QmBool                 m_bGetNodeMov;
    QmVector*              m_pNodePos;
    QmVector*              m_pNodeMov;
    QmVector*              m_pNodeCam;
    QmUint32               m_nNode;
    QmSint32               m_nPool;
    const _fndBranchControl* m_pBranchCtrl;
    bool                   m_bPoolWarned;
};
