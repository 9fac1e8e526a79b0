// Light-particle billboard.
#include "FnrLightParticleMom.h"

_fnmParticleBillboardPVN_TG::_fnmParticleBillboardPVN_TG(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmParticleBillboardPV(t, b, l, true)
{
    // The node-move particle module's tag, not the entry billboard's.
    SetTag(QMK_TAG('M', 'P', 'B', 'N'));
}
