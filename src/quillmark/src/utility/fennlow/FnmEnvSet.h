// Modules that write into the current environment rather than their leaf: a
// specular light at the leaf's position (373), an empty light-id module
// (374), fog (401) and the background colour (607).
#pragma once
#include "FnmCurve.h"

class _fnmSpecularLightDirect : public _fnkMomBase {
public:
    FNM_MODULE(_fnmSpecularLightDirect, 373);
    void ExecCallingNow(QmMatrix* m, float) override;
};

class _fnmLightIDSetDirect : public _fnkMomBase {
public:
    FNM_MODULE(_fnmLightIDSetDirect, 374);
    void ExecCalling1st(QmMatrix*, float) override {}
};

class _fnmFogSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmFogSet, 401);
    void DrawCallingNow(QmMatrix*, float) override;
};

class _fnmBackgroundColorSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmBackgroundColorSet, 607);
    void ExecCallingNow(QmMatrix*, float) override;
};
