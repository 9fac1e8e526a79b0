// Light, fog and sky-scattering modules.
#include "FnrLightMom.h"

#include "LightMgr.h"
#include "shadow/ShadowMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "QmkQNSpangleObject.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"

#include <cmath>
#include <cstdint>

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
    // The integer words take the truncated sums; huge or NaN values saturate.
    auto s = [&](unsigned i) { return PxAddSat<QmSint32>(S(w, i), QmkF32S32(e[i])); };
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

// ---- shadow map ----------------------------------------------------------------------

namespace {

constexpr float kShadowDegToAngle = 182.04443f;

PxMatrix ToPx(const QmMatrix& m)
{
    PxMatrix out;
    for (int i = 0; i < 16; ++i) out.m[i] = m.m[i];
    return out;
}

}  // namespace

// p0 map number, p1 field of view (degrees), p2 near, p3 far, p4 not read,
// p5 map kind, p6 automatic clip, p7-p12 box extents (up, down, left, right,
// front, back) around the renderable's position.
_fnmShadowSet::_fnmShadowSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'R', 'D'));
    SetIsDraw();
    Words(this, 13);
    ClearExternControlParam();
}

void _fnmShadowSet::ClearExternControlParam()
{
    m_pfExtParam.Clear(kMarker);
    m_pfExtParam.v[3] = -1000.0f;
}

void _fnmShadowSet::ExecCallingNow(QmMatrix* m, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_SHADOW)) return;
    const _fndMomParam* w = GetParam();
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    const QmSint32 map = S(w, 0);
    ShadowParam p{};
    p.Type = S(w, 5) == 0 ? 1 : 0;   // spot for the plain kind, else parallel
    QmVector at;
    QmkMatrixGetTranslate(&at, m);
    p.Pos = PxVector(at.x, at.y, at.z);
    // The matrix's rotation applied to a forward vector just off the axis.
    const float fx = 0.0f, fy = 0.0001f, fz = 1.0f;
    float dx = m->m[0] * fx + m->m[4] * fy + m->m[8] * fz;
    float dy = m->m[1] * fx + m->m[5] * fy + m->m[9] * fz;
    float dz = m->m[2] * fx + m->m[6] * fy + m->m[10] * fz;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > 0.0f) dx /= len, dy /= len, dz /= len;
    p.Dir = PxVector(dx, dy, dz);
    p.FoV = QmkF32S32(m_pfExtParam.Or(0, kMarker, F(w, 1)) * kShadowDegToAngle);
    p.zNear = m_pfExtParam.Or(1, kMarker, F(w, 2));
    p.zFar = m_pfExtParam.Or(2, kMarker, F(w, 3));
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (s) {
        p.ShadowR = s->GetMaterialColorR();
        p.ShadowG = s->GetMaterialColorG();
        p.ShadowB = s->GetMaterialColorB();
    }
    p.auto_shadow_clip = S(w, 6);
    if (p.FoV == 0) {
        mgr.ShadowDisable(map);
        return;
    }
    // The box and the matrix follow the renderable; a leaf without one keeps the manager's.
    if (s) {
        const PxMatrix world = ToPx(*s->GetMatrixPtr());
        mgr.ShadowSetShadowMatrix(&world);
        if (S(w, 6) == 0) {
            const float x = world.m[12], y = world.m[13], z = world.m[14];
            mgr.ShadowInitAABox(y + F(w, 7), y - F(w, 8), x - F(w, 9), x + F(w, 10), z + F(w, 11), z - F(w, 12));
        }
    }
    mgr.ShadowSetParam(&p, map);
    mgr.ShadowEnable(map);
    mgr.ShadowSetShadowMapKind(S(w, 5));
}

void _fnmShadowSet::ExecCallingFinished(QmMatrix*, float)
{
    if (CheckError()) return;
    FnrGameMgr().ShadowDisable(S(GetParam(), 0));
}

// ---- shadow switches -------------------------------------------------------------------

// p0 shadow enable, p1 shadow disable, p2 self-shadow disable (non-zero = on).
_fnmShadowCtrl::_fnmShadowCtrl(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'R', 'D'));
    SetIsDraw();
    Words(this, 3);
    ClearExternControlParam();
}

void _fnmShadowCtrl::ExecCallingNow(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !s || s->GetTag() != QMK_TAG('Q', 'B', 'O', 'B')) return;
    auto* model = static_cast<QmkQNSpangleObject*>(s);
    const _fndMomParam* w = GetParam();
    auto on = [&](unsigned i) -> QmBool {
        const float sent = m_pfExtParam.v[i];
        return sent != kMarker ? QmBool(sent >= 1.0f) : QmBool(S(w, i) != 0);
    };
    model->m_ShadowEnable = on(0);
    model->m_ShadowDisable = on(1);
    model->m_ShadowSelfDisable = on(2);
}

// ---- scattering profile --------------------------------------------------------------------

// p0 1 ground, else sky; p1 profile selection 0, 1 or 2.
_fnmLightScatteringAssist::_fnmLightScatteringAssist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_profile(0)
{
    SetTag(QMK_TAG('M', 'L', 'S', 'A'));
    if (!Words(this, 2)) return;
    const _fndMomParam* w = GetParam();
    if (S(w, 0) == 1) m_profile = 0x20;
    if (S(w, 1) == 0 || S(w, 1) == 1) m_profile |= 0x03;
    if (S(w, 1) == 1 || S(w, 1) == 2) m_profile |= 0x41;
    PxErrorPrint("LS_Assist profile 0x%0x", unsigned(m_profile));
}

void _fnmLightScatteringAssist::ExecCallingNow(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !s || _pLeafStatus->ResType != 0 || s->GetTag() != QMK_TAG('Q', 'B', 'O', 'B')) return;
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_LS)) return;
    auto* model = static_cast<QmkQNSpangleObject*>(s);
    model->SetShaderDrawUserProfile(model->GetShaderDrawUserProfile() | QmUint32(m_profile));
    ZtVectorQNGL u(0.0f, 0.0f, 0.0f, 0.0f);
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    if (S(GetParam(), 0) == 1)
        mgr.LSGetGroundUserUniform(u);
    else
        mgr.LSGetSkyUserUniform(u);
    model->SetUserUniform(kUserUniform, u.x, u.y, u.z, u.w);
}
