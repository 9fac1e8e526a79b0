// Light-particle billboard (10155): the engine's particle entry billboard
// whose particles carry a slant (one word more, the slant in degrees, after
// the rotation mode) and are queued as light particles.
#pragma once
#include "FnmParticleBillboardPV.h"
#include "FnrGameMom.h"

class _fnmParticleBillboardPVN_TG : public _fnmParticleBillboardPV {
public:
    static constexpr QmUint32 kParamWordsN = kParamWords + 1;

    _fnmParticleBillboardPVN_TG(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new _fnmParticleBillboardPVN_TG(t, b, l);
    }
    static QmUint32 GetId() { return 10155; }
};
