// Texture modules (ids 250-256): which texture, surface and grid cell of the
// leaf's texture list the renderable shows, stepped through a list of sets in
// time, through a range of cells or (texture, surface) pairs, or picked once.
// They act through the renderable's AttachResource, SetTextureSurfaceNumber
// and SetUV.
#pragma once
#include "FnmCurve.h"

// Surface (250), pattern (251) and list (255) animations: p0 set list, p1
// loop, p2 random start (250, 251).
class _fnmTextureSurfaceAnimation : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureSurfaceAnimation, 250);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    const _fndMomParam* m_pParam = nullptr;
    QmUint32  m_uSetNum = 0;
    QmFloat32 m_fCount = 0.0f, m_fSubCount = 0.0f;
    QmFloat32 m_fU0 = 0.0f, m_fV0 = 0.0f, m_fU1 = 1.0f, m_fV1 = 1.0f;  // pattern: the cell

protected:
    enum Kind { SURFACE, PATTERN, LIST };
    _fnmTextureSurfaceAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, Kind kind);
    bool _SetParam();
    Kind m_nKind;
    bool m_bBad = false;  // refused at construction
    fnm::SetList m_Sets;
};

class _fnmTexturePatternAnimation : public _fnmTextureSurfaceAnimation {
public:
    FNM_MODULE(_fnmTexturePatternAnimation, 251);
};

class _fnmTextureListAnimation : public _fnmTextureSurfaceAnimation {
public:
    FNM_MODULE(_fnmTextureListAnimation, 255);
};

class _fnmTextureSurfaceAnimationEasy : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureSurfaceAnimationEasy, 253);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override;
    QmSint32        m_nTextureCount = 0;
    QmkEssenceBase* m_pTexture = nullptr;
    QmSint32        m_nTexture = 0, m_nSurfaceCount = 0, m_nSurface = 0;
    QmFloat32       m_fCount = 0.0f;

private:
    bool _getTexture();
    void SetAnimationParam();
};

class _fnmTexturePatternAnimationEasy : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTexturePatternAnimationEasy, 254);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override;
    void Exec(QmMatrix*, float) override;
    QmkEssenceBase* m_pTexture = nullptr;
    QmSint32  m_nPattern = 0, m_nPatternCount = 1, m_nCol = 1, m_nRow = 1, m_nOrder = 4;
    QmFloat32 m_fCount = 0.0f;
    QmFloat32 m_fU0 = 0.0f, m_fV0 = 0.0f, m_fU1 = 1.0f, m_fV1 = 1.0f;

private:
    QmSint32 _getRandomPattern();
    void SetAnimationParam();
};

class _fnmTextureSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureSet, 256);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ControlCallback(int Param0, int Param1) override;
    QmkEssenceBase* m_pTexture = nullptr;
    QmSint32 m_nTextureCount = 0, m_nSurfaceCount = 0, m_nTexture = 0, m_nSurface = 0;

private:
    bool _GetTexture(QmSint32 no);
    void _SetTexture();
};
