// Resource and screen queries.
#include "QmkQuery.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkMath.h"

namespace {

// The static_cast checks nothing itself, so the tag comparison has to come first. The texture
// queries below go through here and treat null as "no texture".
QmkEssenceTextureBase* Texture(QmkEssenceBase* e)
{
    return e && e->GetTag() == QMK_TAG_TEX ? static_cast<QmkEssenceTextureBase*>(e) : nullptr;
}

// A motion resource may hold no motion, which counts as frame 0.
QmFloat32 EndFrame(const QNS_MOTION* m) { return m ? m->EndFrame : 0.0f; }

}  // namespace

QmSint32 QmkTexGetSurfaceNum(QmkEssenceBase* tex)
{
    QmkEssenceTextureBase* t = Texture(tex);
    return t && t->m_pTexList ? t->m_pTexList->nTex : 0;
}

QmUint32 QmkTexGetSizeW(QmkEssenceBase* tex, QmUint32 No)
{
    QmkEssenceTextureBase* t = Texture(tex);
    return t ? t->GetTextureSizeW(No) : 0;
}

QmUint32 QmkTexGetSizeH(QmkEssenceBase* tex, QmUint32 No)
{
    QmkEssenceTextureBase* t = Texture(tex);
    return t ? t->GetTextureSizeH(No) : 0;
}

QmFloat32 QmkMotionGetMaxFrame(QmkEssenceBase* ess)
{
    // The tag test guards the cast. Each of the motion queries accepts just its own tag, as their
    // resource classes differ.
    if (!ess || ess->GetTag() != QMK_TAG_QXMO) return 0.0f;
    return EndFrame(static_cast<QmkEssenceMotion*>(ess)->m_pMotion);
}

QmFloat32 QmkCameraMotionGetMaxFrame(QmkEssenceBase* ess)
{
    if (!ess || ess->GetTag() != QMK_TAG_QXMC) return 0.0f;
    return EndFrame(static_cast<QmkEssenceCameraMotion*>(ess)->m_pMotion);
}

QmFloat32 QmkLightMotionGetMaxFrame(QmkEssenceBase* ess)
{
    if (!ess || ess->GetTag() != QMK_TAG_QXLD) return 0.0f;
    return EndFrame(static_cast<QmkEssenceLightData*>(ess)->m_pLightMot);
}

QmFloat32 QmkPictrelMotionGetMaxFrame(QmkEssenceBase*) { return 0.0f; }

QmBool QmkCalculateProjection(QmkCamera*, const QmVector* Pos, QmFloat32* fScreenX, QmFloat32* fScreenY)
{
    QmkEnv* env = QmkEnvGet();
    if (!env || !env->GetCurrentMatrix() || !Pos) return 0;
    QmMatrix t, vt, m;
    // The point becomes a pure translation matrix, so after both products elements 12 to 14 hold
    // its transformed coordinates. View is applied before projection.
    QmkMatrixUnit(&t);
    QmkMatrixSetTranslate(&t, Pos);
    QmkMatrixMul(&vt, env->GetCurrentMatrix(), &t);
    QmkMatrixMul(&m, env->GetProjectionMatrix(), &vt);
    const QmFloat32 X = m.m[12], Y = m.m[13], Z = m.m[14];
    // Tested before either output is written, because both divide by Z.
    if (Z == 0.0f) return 0;
    // Half sizes in whole pixels: 640 x 480 gives 320 and 240.
    const QmFloat32 wh = QmFloat32(env->GetScreenSizeW() >> 1), hh = QmFloat32(env->GetScreenSizeH() >> 1);
    // With wh 320, X / Z = 0.5 gives 160 + 320 = 480. Either output pointer may be null.
    if (fScreenX) *fScreenX = (X / Z) * wh + wh;
    // Negated because pixel rows grow downwards: with hh 240, Y / Z = 0.5 gives -120 + 240 = 120.
    if (fScreenY) *fScreenY = -(Y / Z) * hh + hh;
    return 1;
}
