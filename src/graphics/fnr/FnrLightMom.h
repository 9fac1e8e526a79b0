// Light, fog and sky-scattering modules: a point light (370) and the ambient
// colour (372) of the light manager's category of other lights, the scene
// fog (400) and the sky light-scattering settings (10310). None draws; what
// they set stays after their windows.
#pragma once
#include "FnrGameMom.h"

class _app_fnmPointLightDirect : public _fnkMomBase {
public:
    FNM_MODULE(_app_fnmPointLightDirect, 370);
    void ExecCalling1st(QmMatrix*, float) override {}
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(kMarker); }

    static constexpr float kMarker = -1.0f;
    FnrExternSlots<3> m_pfExtParam;   // override: intensity (no effect), near, far
};

class _app_fnmAmbientLightDirect : public _fnkMomBase {
public:
    FNM_MODULE(_app_fnmAmbientLightDirect, 372);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;

    QmColorReal m_PrevAmbient;   // the colour last handed to the light manager
};

class _app_fnmFogSetR : public _fnkMomBase {
public:
    FNM_MODULE(_app_fnmFogSetR, 400);
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void DrawCallingNow(QmMatrix*, float) override {}
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Add(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(0.0f); }

    FnrExternSlots<4> m_pfExtParam;   // additive: near, far, two switches
};

class _fnmLightScattering : public _fnkMomBase {
public:
    FNM_MODULE(_fnmLightScattering, 10310);
    void ExecCalling1st(QmMatrix*, float) override {}
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void DrawCalling1st(QmMatrix*, float) override {}
    void DrawCallingNow(QmMatrix*, float) override {}
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Add(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(0.0f); }

    FnrExternSlots<21> m_pfExtParam;   // additive; added to the parameter words
};
