// Render-pass and model parameter modules.
#include "FnrRenderParamMom.h"

#include "DynamicEnvmapMgr.h"
#include "EnvMgr.h"
#include "PxError.h"
#include "QmkDataTransfer.h"
#include "QmkMath.h"
#include "QmkQNSpangleObject.h"
#include "Node/qnObject.h"

using namespace fnm;

namespace {

// The leaf's model renderable, or null for any other leaf.
QmkQNSpangleObject* Model(_fnkLeafStatus* leaf)
{
    QmkSpangleBase* s = leaf ? leaf->pSpangle : nullptr;
    if (!s || leaf->ResType != 0 || s->GetTag() != QMK_TAG('Q', 'B', 'O', 'B')) return nullptr;
    return static_cast<QmkQNSpangleObject*>(s);
}

// The inactive modules stop the program as their assertion always did; the
// release configuration, whose assertions are compiled out, refuses the module.
void NotUsed(_fnkMomBase* mom, const char* file, int line)
{
#if PX_DEBUG
    (void)mom;
    _pxErrorAssertStop("\"No used.\" && 0", file, line);
#else
    if (mom->CheckError()) return;
    PxErrorPrint("%s(%d): \"No used.\" && 0", file, line);
    mom->SetError();
#endif
}

}  // namespace

// ---- translate erase ----------------------------------------------------------------

// p0 components (0 xyz, 1 x, 2 y, 3 z, 4 xy, 5 yz, 6 xz, other xyz), p1 reference (non-zero the branch matrix).
_fnmTranslateErase::_fnmTranslateErase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'R', 'E', 'R'));
    Words(this, 2);
}

void _fnmTranslateErase::ExecCallingNow(QmMatrix* m, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    QmVector at, ref(0.0f, 0.0f, 0.0f);
    QmkMatrixGetTranslate(&at, m);
    if (S(w, 1) != 0 && _pBranchStatus) QmkMatrixGetTranslate(&ref, &_pBranchStatus->BranchMatrix);
    bool x = true, y = true, z = true;
    switch (S(w, 0)) {
    case 1: y = z = false; break;
    case 2: x = z = false; break;
    case 3: x = y = false; break;
    case 4: z = false; break;
    case 5: x = false; break;
    case 6: y = false; break;
    default: break;
    }
    if (x) at.x = ref.x;
    if (y) at.y = ref.y;
    if (z) at.z = ref.z;
    QmkMatrixSetTranslate(m, &at);
}

// ---- model user uniform and profile ------------------------------------------------------

// p0 uniform index, p1-p4 x, y, z, w.
_fnmUserUniformSet::_fnmUserUniformSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'R', 'D'));
    Words(this, 5);
    ClearExternControlParam();
}

// The model ignores an index at or past its uniform count.
void _fnmUserUniformSet::ExecCallingNow(QmMatrix*, float)
{
    QmkQNSpangleObject* model = Model(_pLeafStatus);
    if (CheckError() || !model) return;
    const _fndMomParam* w = GetParam();
    if (S(w, 0) < 0) return;
    model->SetUserUniform(QmUint32(S(w, 0)), m_pfExtParam.Or(0, kMarker, F(w, 1)), m_pfExtParam.Or(1, kMarker, F(w, 2)),
                          m_pfExtParam.Or(2, kMarker, F(w, 3)), m_pfExtParam.Or(3, kMarker, F(w, 4)));
}

// p0 the whole shader user profile.
_fnmUserProfileSet::_fnmUserProfileSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'R', 'D'));
    Words(this, 1);
}

void _fnmUserProfileSet::ExecCallingNow(QmMatrix*, float)
{
    QmkQNSpangleObject* model = Model(_pLeafStatus);
    if (CheckError() || !model) return;
    model->SetShaderDrawUserProfile(U(GetParam(), 0));
}

// ---- inactive: water ----------------------------------------------------------------------

_fnmWaterCtrl::_fnmWaterCtrl(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_switch(0), m_postype(0), m_pos(0.0f, 0.0f, 0.0f), m_Depth(1.0f), m_Area(64.0f),
      m_Height(1.0f), m_Reduce(0.975f), m_NormalClamp(1.0f)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'R'));
    SetIsDraw();
}

void _fnmWaterCtrl::ExecCalling1st(QmMatrix*, float) { NotUsed(this, "momentum/fnm_water_ctrl", 205); }
void _fnmWaterCtrl::ExecCallingNow(QmMatrix*, float) { NotUsed(this, "momentum/fnm_water_ctrl", 246); }

// ---- model user sampler -------------------------------------------------------------------

// p0 user sampler slot (0-5), p1 render-buffer id.
_fnmTextureAdd::_fnmTextureAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_dest_index(0), m_src_index(0)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'R'));
    SetIsDraw();
    Words(this, 2);
}

void _fnmTextureAdd::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_dest_index = S(GetParam(), 0);
    m_src_index = S(GetParam(), 1);
    // A slot outside the model's six samplers would write past them: refused.
    if (m_dest_index < 0 || QmUint32(m_dest_index) >= QMK_OBJECT_USER_SAMPLERS) SetError();
}

void _fnmTextureAdd::DrawCallingNow(QmMatrix*, float)
{
    QmkQNSpangleObject* model = Model(_pLeafStatus);
    if (CheckError() || !model) return;
    const auto* list = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(m_src_index, nullptr));
    if (!list || list->nTex < 1 || !list->pTexInfoList) return;
    model->SetUserSampler(QmUint32(m_dest_index), list->pTexInfoList[0].TexName);
}

// ---- dynamic environment map --------------------------------------------------------------

// p0 switch, p1 position type, p2-p4 target position.
_fnmDEnvmapCtrl::_fnmDEnvmapCtrl(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_switch(0), m_postype(0), m_pos(0.0f, 0.0f, 0.0f)
{
    SetTag(QMK_TAG('D', 'E', 'M', 'C'));
    Words(this, 5);
}

void _fnmDEnvmapCtrl::ExecCalling1st(QmMatrix* m, float)
{
    if (CheckError() || !FnrNeedMgr(this, GetId(), FNR_MGR_DENVMAP)) return;
    const _fndMomParam* w = GetParam();
    m_switch = S(w, 0);
    m_postype = S(w, 1);
    m_pos = QmVector(F(w, 2), F(w, 3), F(w, 4));
    QmVector target = m_pos;
    if (m_postype == 1) QmkMatrixCalcPoint(&target, m, &m_pos);
    DynamicEnvmapParam p{};
    p.m_bSwitch = m_switch;
    p.m_TargetPos = ZtVectorQNGL(target.x, target.y, target.z);
    FnrGameMgr().DEnvmapSet(&p);
}

// A target in the module's space follows the module; a world target stays.
void _fnmDEnvmapCtrl::ExecCallingNow(QmMatrix* m, float)
{
    if (CheckError() || m_postype != 1) return;
    QmVector target;
    QmkMatrixCalcPoint(&target, m, &m_pos);
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    DynamicEnvmapParam p{};
    mgr.DEnvmapGetParam(&p);
    p.m_TargetPos = ZtVectorQNGL(target.x, target.y, target.z);
    mgr.DEnvmapSet(&p);
}

// ---- render passes --------------------------------------------------------------------------

// p0 uniform index of the game pass, p1-p4 x, y, z, w.
_fnmEnvUserUniformSet::_fnmEnvUserUniformSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('E', 'U', 'U', 'S'));
    Words(this, 5);
    ClearExternControlParam();
}

void _fnmEnvUserUniformSet::ExecCallingNow(QmMatrix*, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_ENV)) return;
    const _fndMomParam* w = GetParam();
    FnrGameMgr().EnvSetUserUniform(ENV_ID_GAME, S(w, 0), m_pfExtParam.Or(0, kMarker, F(w, 1)),
                                   m_pfExtParam.Or(1, kMarker, F(w, 2)), m_pfExtParam.Or(2, kMarker, F(w, 3)),
                                   m_pfExtParam.Or(3, kMarker, F(w, 4)));
}

// p0 texture level-of-detail bias.
_fnmEnvLodBiasSet::_fnmEnvLodBiasSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('E', 'L', 'B', 'S'));
    Words(this, 1);
    ClearExternControlParam();
}

void _fnmEnvLodBiasSet::ExecCallingNow(QmMatrix*, float)
{
    if (!FnrNeedMgr(this, GetId(), FNR_MGR_ENV)) return;
    const float bias = m_pfExtParam.Or(0, kMarker, F(GetParam(), 0));
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    for (PxSint32 env : {PxSint32(ENV_ID_GAME), PxSint32(ENV_ID_SHADOW0), PxSint32(ENV_ID_SHADOW1)})
        mgr.EnvSetTexLodBias(env, bias);
}

// ---- inactive: velocity map ----------------------------------------------------------------------

_fnmVelocityMapCtrl::_fnmVelocityMapCtrl(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_switch(0), m_Width(1)
{
    SetTag(QMK_TAG('V', 'M', 'C', 'T'));
    ClearExternControlParam();
}

void _fnmVelocityMapCtrl::ExecCalling1st(QmMatrix*, float) { NotUsed(this, "momentum/fnm_velocitymap_ctrl", 116); }
void _fnmVelocityMapCtrl::ExecCallingNow(QmMatrix*, float) { NotUsed(this, "momentum/fnm_velocitymap_ctrl", 134); }
