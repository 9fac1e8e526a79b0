// Light, fog, shadow and sky-scattering modules: a point light (370) and the
// ambient colour (372) of the light manager's category of other lights, the
// scene fog (400), a shadow map (5003), a model's shadow switches (5004), the
// sky light-scattering settings (10310) and a model's scattering profile
// (10311). None draws; what they set stays after their windows, except the
// shadow map, which is disabled when its window ends.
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

class _fnmShadowSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmShadowSet, 5003);
    void ExecCalling1st(QmMatrix*, float) override {}
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void ExecCallingFinished(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override;

    static constexpr float kMarker = -1.0f;
    FnrExternSlots<4> m_pfExtParam;   // override: field of view, near, far; slot 3 has no effect
};

class _fnmShadowCtrl : public _fnkMomBase {
public:
    FNM_MODULE(_fnmShadowCtrl, 5004);
    void ExecCalling1st(QmMatrix*, float) override {}
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(kMarker); }

    static constexpr float kMarker = -1.0f;
    FnrExternSlots<3> m_pfExtParam;   // override; 1.0 or more means on
};

class _fnmLightScatteringAssist : public _fnkMomBase {
public:
    FNM_MODULE(_fnmLightScatteringAssist, 10311);
    void ExecCallingNow(QmMatrix* m, float rate) override;

    static constexpr QmUint32 kUserUniform = 22;
    QmSint32 m_profile;   // the profile bits ORed into the model's shader user profile
};
