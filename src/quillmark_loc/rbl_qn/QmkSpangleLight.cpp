// The light renderable.
#include "QmkSpangleLight.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"

#include <cstring>

// Feeds the attached light into the current environment whenever ServerExec runs. AttachResource
// borrows the light and motion pointers; ServerExec evaluates a motion into the block allocated
// here, then hands that block or the unanimated light to the setter for its type. Nothing is
// copied at attach time, so the resource's data must stay valid while ServerExec can still run.
QmkSpangleLight::QmkSpangleLight() : m_pLightPtr(nullptr), m_pLightMot(nullptr), m_pLightMotBuff(nullptr)
{
    SetTag(QMK_TAG('Q', 'B', 'L', 'T'));
    m_pLightMotBuff = static_cast<QNS_LIGHTPTR*>(QmkHeapAlloc(QMK_LIGHT_BUFFER_SIZE));
    if (m_pLightMotBuff) std::memset(m_pLightMotBuff, 0, QMK_LIGHT_BUFFER_SIZE);
}

QmkSpangleLight::~QmkSpangleLight()
{
    if (m_pLightMotBuff) QmkHeapFree(m_pLightMotBuff);
}

QmkSpangleBase* QmkSpangleLight::SetUp() { return new QmkSpangleLight(); }

QmUint32 QmkSpangleLight::AttachResource(QmkEssenceBase* resource)
{
    // A null or foreign resource leaves the earlier light attached, and the result is 1 all the
    // same.
    if (!resource || resource->GetTag() != QMK_TAG_QXLD) return 1;
    auto* ess = static_cast<QmkEssenceLightData*>(resource);
    m_pLightPtr = ess->m_pLightPtr;
    m_pLightMot = ess->m_pLightMot;
    return 1;
}

void QmkSpangleLight::ServerExec()
{
    if (!m_pLightPtr || !m_pLightPtr->pLight) return;
    const QNS_LIGHTPTR* light = m_pLightPtr;
    // With no motion, or no block because its allocation failed, the light goes out unanimated.
    if (m_pLightMot && m_pLightMotBuff) {
        qnCalcLightMotion(m_pLightMotBuff, m_pLightPtr, m_pLightMot, GetMotionFrame(0));
        light = m_pLightMotBuff;
    }
    switch (light->fType & QNF_LIGHTTYPE_MASK) {
    case QNF_LIGHTTYPE_PARALLEL: SetParallelLight(light); break;
    case QNF_LIGHTTYPE_POINT: SetPointLight(light); break;
    // Other light types claim no environment record.
    default: break;
    }
}

void QmkSpangleLight::SetParallelLight(const QNS_LIGHTPTR* light)
{
    QmkEnv* env = QmkEnvGet();
    // A null record, from a missing environment or a full table, drops the light.
    _qmkSpangleLightData* d = env ? env->GetEmptyLightData() : nullptr;
    if (!d || !light || !light->pLight) return;
    const auto* l = static_cast<const QNS_LIGHT_PARALLEL*>(light->pLight);
    d->_LightType = 0;
    d->_Color.SetRGBA(l->Color.r, l->Color.g, l->Color.b, l->Color.a);
    d->_Intensity = l->Intensity;
    d->_Direction.Set(l->Direction.x, l->Direction.y, l->Direction.z);
    d->_LightSwitch = 1;
}

void QmkSpangleLight::SetPointLight(const QNS_LIGHTPTR* light)
{
    QmkEnv* env = QmkEnvGet();
    _qmkSpangleLightData* d = env ? env->GetEmptyLightData() : nullptr;
    if (!d || !light || !light->pLight) return;
    const auto* l = static_cast<const QNS_LIGHT_POINT*>(light->pLight);
    d->_LightType = 1;
    d->_Color.SetRGBA(l->Color.r, l->Color.g, l->Color.b, l->Color.a);
    d->_Intensity = l->Intensity;
    d->_Position.Set(l->Position.x, l->Position.y, l->Position.z);
    d->_InnerRange = l->FallOffStart;
    d->_OuterRange = l->FallOffEnd;
    d->_LightSwitch = 1;
}
