// Parallel light module and force-light element.
#include "FnrParallelLightMom.h"

#include "Light/qnLight.h"
#include "LightMgr.h"
#include "Math/qnMath.h"
#include "QmkCamera.h"
#include "QmkMath.h"
#include "QmkQNSpangleObject.h"
#include "QmkServer.h"
#include "QmkSortManager.h"

#include <cmath>

using namespace fnm;

// ---- force-light element --------------------------------------------------------------

QmkSpangleForceLight::QmkSpangleForceLight() : m_srawtype(8), m_pModel(nullptr) { SetDrawType(8); }

// The 0.001 offset separates the element from a renderable at the same place: at distance 5 it
// reports 5.001 for type 8 and 4.999 otherwise, which puts it just ahead in either class's sort
// order.
QmFloat32 QmkSpangleForceLight::GetDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    QmVector eye, at;
    camera->GetPosition(&eye);
    QmkMatrixGetTranslate(&at, GetMatrixPtr());
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return m_srawtype == 8 ? d + 0.001f : d - 0.001f;
}

// First of its class: the translucent class is drawn far to near, the opaque near to far.
QmFloat32 QmkSpangleForceLight::GetZDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    return m_srawtype == 8 ? 100000.0f : 0.0f;
}

// Draws no geometry; it only changes the graphics library's light state, reading the character
// scene's lights at draw time.
void QmkSpangleForceLight::ServerDraw(uint8_t)
{
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    PxFloat32 r = 0, g = 0, b = 0;
    // Leaving here keeps the library's earlier light state untouched.
    if (!mgr.LightGetGlobalAmbient(LIGHT_SCENE_CHARA, &r, &g, &b)) return;
    qnSetAmbientColor(r, g, b);
    PxVector dir(0.0f, 0.0f, 0.0f);
    // This reuses r, g and b, so the ambient colour has to be handed over before the call.
    mgr.LightGetParallelLight(LIGHT_SCENE_CHARA, 0, &r, &g, &b, &dir);
    // The manager's direction is reversed, then brought to unit length: (0, -2, 0) ends as (0, 1,
    // 0).
    const QNS_VECTOR neg{-dir.x, -dir.y, -dir.z};
    QNS_VECTOR unit{};
    qnNormalizeVector(&unit, &neg);
    const QNS_RGBA colour{r, g, b, 1.0f};
    QNS_LIGHT_PARALLEL light{};
    qnSetUpParallelLight(&light, &colour, 1.0f, &unit);
    qnSetLight(QNE_LIGHT_0, &light, QNF_LIGHTTYPE_PARALLEL);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
}

// ---- module ---------------------------------------------------------------------------------

// p0 light index in category 4 (below 98) or the force-light mode (99 translucent, else opaque), p1 intensity.
_app_fnmParallelLightDirect::_app_fnmParallelLightDirect(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_spangl(nullptr)
{
    SetTag(QMK_TAG('M', 'P', 'R', 'D'));
    SetIsDraw();
    Words(this, 2);
    ClearExternControlParam();
}

_app_fnmParallelLightDirect::~_app_fnmParallelLightDirect() { delete m_spangl; }

void _app_fnmParallelLightDirect::ExecCallingNow(QmMatrix* m, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 0);
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // Negative modes also take this branch and are passed on as the light index.
    if (mode < kForceLight) {
        if (!FnrNeedMgr(this, GetId(), FNR_MGR_LIGHT)) return;
        QmVector at;
        QmkMatrixGetTranslate(&at, m);
        // The matrix's translation serves as the direction, not as a position, and is passed
        // without being normalised.
        const PxVector dir(at.x, at.y, at.z);
        const QmColorReal* c = s ? s->GetMaterialColor() : nullptr;
        FnrGameMgr().LightSetParallelLight(LIGHT_SCENE_ETC, mode, c ? c->_r : 0.0f, c ? c->_g : 0.0f, c ? c->_b : 0.0f,
                                           &dir, 0.0f, -1, -1);
        return;
    }
    // Made once and reused on later frames; modes below 98 return earlier, so for them the pointer
    // stays null.
    if (!m_spangl) m_spangl = new QmkSpangleForceLight();
    // The tag check guards the downcast; with another kind of renderable the element keeps the
    // model it had.
    if (m_spangl && s && s->GetTag() == QMK_TAG('Q', 'B', 'O', 'B'))
        m_spangl->SetModel(static_cast<QmkQNSpangleObject*>(s)->GetModel());
}

void _app_fnmParallelLightDirect::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_spangl || S(GetParam(), 0) < kForceLight) return;
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // Set before queuing, because the type decides both distances the element reports: 99 gives 8,
    // while 98 or 100 gives 4.
    m_spangl->SetDrawType(S(GetParam(), 0) == 99 ? 8 : 4);
    if (s) {
        // Sharing the renderable's matrix and sort group makes the two comparable in sorting;
        // without a renderable the element keeps its previous ones.
        m_spangl->SetMatrix(s->GetMatrixPtr());
        m_spangl->SetSortGroup(s->GetSortGroup());
    }
    QmkSpangleServer* server = _qmkGetDefaultSpangleServer();
    if (QmkSpangleSortManager* sort = server ? server->GetSortManager() : nullptr) sort->AttachSpangle(m_spangl);
}
