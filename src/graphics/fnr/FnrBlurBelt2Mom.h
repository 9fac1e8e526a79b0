// Blur belt 2 (5031): the engine's blur belt whose texture U runs along the
// belt by distance, one repeat per `m_fUVScale` of belt length, instead of
// being stretched over it.
#pragma once
#include "FnmBlurBelt.h"
#include "FnrGameMom.h"

class _fnmBlurBelt2 : public _fnmBlurBelt {
public:
    static constexpr QmUint32 kParamWords2 = 38;   // the belt's 37 and the U scale

    _fnmBlurBelt2(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new _fnmBlurBelt2(t, b, l);
    }
    static QmUint32 GetId() { return 5031; }

    void ExecCalling1st(QmMatrix* m, float rate) override;

    QmFloat32 m_fUVScale;   // belt length a unit of U; 0: the length itself

protected:
    void _AfterUpdateVertex() override;
};
