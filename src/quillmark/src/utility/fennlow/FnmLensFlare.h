// Lens flare module (id 613, tag "MLFL"): a light at the leaf's position is
// projected to the screen and a list of flare elements (textured screen
// quads) is laid out on the line from it through the screen centre, sized
// and faded by their screen distance from the light and the camera's
// distance from it, with one full-screen untextured quad (the halation)
// brightening the screen as the light nears the centre.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

#include <memory>

class _fnmLensFlare : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 10, kElementWords = 20;

    struct _Polygon {
        _qmkPrimEntryTex2D   Entry;
        _qmkPrimitivePolygon Vtx[4];
    };

    _fnmLensFlare(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmLensFlare() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 613; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingAfter(QmMatrix* pMomMatrix, float TimeRate) override;
    void Exec(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    float _GetValueRandom(float min, float max) const;
    // Alpha of an element at screen distance s (half widths) from the light,
    // for material alpha am and the element's words e.
    static int _ElementAlpha(int am, float s, const _fndMomParam* e);

    // ---- read by tests ----
    int GetElementNum() const { return m_nParaNum; }
    const _Polygon* GetElements() const { return m_pLensFlare.get(); }
    const _Polygon& GetHalation() const { return m_vHalation; }
    float GetTexPos(int i) const { return m_fTexPos ? m_fTexPos[i] : 0.0f; }
    float GetScale() const { return m_fScale; }   // the last element's

private:
    const _fndMomParam* Element(int i) const;

    std::unique_ptr<_Polygon[]> m_pLensFlare;
    _Polygon     m_vHalation;
    QmVector     m_vSunLight3D;
    const _fndMomParam* m_pParam;
    QmSint32     m_nParaNum;
    QmSint32     m_nTexNo;
    QmFloat32    m_fScale;
    QmFloat32    m_fParamZ;
    QmFloat32    m_fFrame;
    QmColorReal* m_Color;
    QmFloat32*   m_fTexPos;
    bool         m_bPoolWarned = false;
};
