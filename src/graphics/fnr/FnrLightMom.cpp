// Light, fog and sky-scattering modules.
#include "FnrLightMom.h"

#include "LightMgr.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"

using namespace fnm;

namespace {

const QmColorReal* MaterialColour(_fnkLeafStatus* leaf)
{
    QmkSpangleBase* s = leaf ? leaf->pSpangle : nullptr;
    return s ? s->GetMaterialColor() : nullptr;
}

constexpr QmColorReal kBlack{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// ---- point light -------------------------------------------------------------------

// p0 light index in category 4, p1 intensity (no effect), p2 near, p3 far.
_app_fnmPointLightDirect::_app_fnmPointLightDirect(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'L', 'D'));
    SetIsDraw();
    Words(this, 4);
    ClearExternControlParam();
}

void _app_fnmPointLightDirect::ExecCallingNow(QmMatrix* m, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_LIGHT)) return;
    const _fndMomParam* w = GetParam();
    QmVector at;
    QmkMatrixGetTranslate(&at, m);
    const PxVector pos(at.x, at.y, at.z);
    const QmColorReal* c = MaterialColour(_pLeafStatus);
    if (!c) c = &kBlack;
    FnrGameMgr().LightSetPointLight(LIGHT_SCENE_ETC, S(w, 0), c->_r, c->_g, c->_b, &pos,
                                    m_pfExtParam.Or(1, kMarker, F(w, 2)), m_pfExtParam.Or(2, kMarker, F(w, 3)), 0.0f);
}

// ---- ambient light -----------------------------------------------------------------

// p0 colour source (non-zero the leaf's material colour), p1-p3 colour.
_app_fnmAmbientLightDirect::_app_fnmAmbientLightDirect(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_PrevAmbient(kBlack)
{
    SetTag(QMK_TAG('M', 'A', 'L', 'D'));
    SetIsDraw();
    Words(this, 4);
}

void _app_fnmAmbientLightDirect::ExecCalling1st(QmMatrix*, float)
{
    QmkEnv* env = QmkEnvGet();
    if (!env || !FnrNeedMgr(this, GetId(), FNR_MGR_LIGHT)) return;
    const _fndMomParam* w = GetParam();
    QmColorReal c{F(w, 1), F(w, 2), F(w, 3), 0.0f};
    if (S(w, 0) != 0) {
        const QmColorReal* mat = MaterialColour(_pLeafStatus);
        if (!mat) return;
        c = *mat;
    }
    env->SetAmbientLightColor(&c);
    m_PrevAmbient = c;
    FnrGameMgr().LightSetGlobalAmbient(LIGHT_SCENE_ETC, c._r, c._g, c._b, 0.0f);
}

// Only a changed material colour reaches the light manager again.
void _app_fnmAmbientLightDirect::ExecCallingNow(QmMatrix*, float)
{
    QmkEnv* env = QmkEnvGet();
    if (!env || CheckError()) return;
    const _fndMomParam* w = GetParam();
    if (S(w, 0) == 0) {
        const QmColorReal c{F(w, 1), F(w, 2), F(w, 3), 0.0f};
        env->SetAmbientLightColor(&c);
        return;
    }
    const QmColorReal* mat = MaterialColour(_pLeafStatus);
    if (!mat) return;
    env->SetAmbientLightColor(mat);
    if (mat->_r == m_PrevAmbient._r && mat->_g == m_PrevAmbient._g && mat->_b == m_PrevAmbient._b) return;
    m_PrevAmbient = *mat;
    FnrGameMgr().LightSetGlobalAmbient(LIGHT_SCENE_ETC, mat->_r, mat->_g, mat->_b, 0.0f);
}

// ---- fog ---------------------------------------------------------------------------

// The parameter words are not read: everything comes from the senders.
_app_fnmFogSetR::_app_fnmFogSetR(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'F', 'G', 'S'));
    SetIsDraw();
    ClearExternControlParam();
}

// Without a sender on either switch slot the fog is turned off every frame.
void _app_fnmFogSetR::ExecCallingNow(QmMatrix*, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_FOG)) return;
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    const float* e = m_pfExtParam.v;
    if (e[2] == 0.0f && e[3] == 0.0f) {
        mgr.FogOff();
        return;
    }
    const QmColorReal* c = MaterialColour(_pLeafStatus);
    if (!c) c = &kBlack;
    mgr.FogSetEnable(1);
    mgr.FogSet(c->_r, c->_g, c->_b, e[0], e[1], 0, 10.0f);
}

// ---- light scattering --------------------------------------------------------------

// p0 solar intensity, p1 Rayleigh scale, p2-p3 Mie scale and eccentricity,
// p4 turbidity, p5-p6 in and out scattering, p7-p8 month and day (s32),
// p9-p10 hour and minute (s32), p11-p12 latitude and longitude, p13 standard
// longitude, p14-p16 wave lengths, p17-p19 visual sensitivity, p20 north.
_fnmLightScattering::_fnmLightScattering(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'L', 'S', 'C'));
    Words(this, 21);
    ClearExternControlParam();
}

void _fnmLightScattering::ExecCallingNow(QmMatrix*, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_LS)) return;
    const _fndMomParam* w = GetParam();
    const float* e = m_pfExtParam.v;
    auto f = [&](unsigned i) { return F(w, i) + e[i]; };
    // The integer words take the truncated sums.
    auto s = [&](unsigned i) { return S(w, i) + QmSint32(e[i]); };
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    mgr.LSSetSolarIntensity(f(0));
    mgr.LSSetRayleighScatteringScale(f(1));
    mgr.LSSetMieScatteringScaleAndEccentricity(f(2), f(3));
    mgr.LSSetTurbidity(f(4));
    mgr.LSSetInScatteringScale(f(5));
    mgr.LSSetOutScatteringScale(f(6));
    mgr.LSSetMonthAndDay(s(7), s(8));
    mgr.LSSetHourAndMinute(s(9), s(10));
    mgr.LSSetLatitudeAndLongitude(f(11), f(12));
    mgr.LSSetStandardLongitude(f(13));
    mgr.LSSetWaveLength(f(14), f(15), f(16));
    mgr.LSSetVisualSensitivity(f(17), f(18), f(19));
    mgr.LSSetNorthVecRot(f(20));
}
