// The game's cell-sprite player: advancing with sleep and bank chains, and
// the draw queue as textured quads through the primitive batches.
#include "csplayer.h"

#include "DvEnv.h"
#include "DvPrimitive.h"
#include "FrameRateMgr.h"
#include "PxError.h"
#include "PxNumber.h"

#include <utility>

// Stops report this file under the system's own name.
constexpr const char* kModule = "sys/csplayer.cpp";

#if PX_DEBUG
PxBool g_bPtSpriteNoDraw = PX_FALSE;
#endif

CPtTextureCrops::~CPtTextureCrops() = default;

CPtPlayer::CPtPlayer()
{
    for (TPTTEXEXCHANGE& e : m_pTexExchange) e = {-1, nullptr, 0, 0};
}

CPtPlayer::~CPtPlayer() = default;

void CPtPlayer::Initialize(CPtTextureCrops* tex, Pictrel::CScene* scn, PxBool loop, float speed, int priority)
{
    SetPtTextures(tex);
    SetPtScene(scn);
    SetLoop(loop);
    SetSpeed(speed);
    m_Priority = priority;
    InitializeScene();
}

void CPtPlayer::SetPtTextures(CPtTextureCrops* tex)
{
    SetTexCrops(tex);
    m_pPtTexture = tex;
}

void CPtPlayer::SetPtScene(Pictrel::CScene* scn)
{
    SetScene(scn);
    m_pPtScene = scn;
}

void CPtPlayer::RegistTextureExchange(int no, int queueno, DvTextureSurface* tex, PxBool flipv, PxBool fliph)
{
    PX_ASSERT_AT(no >= 0 && no < PT_TEXEXCHANGE_CNT, kModule);
    PX_ASSERT_AT(tex, kModule);
    if (no < 0 || no >= PT_TEXEXCHANGE_CNT || !tex) return;
    m_pTexExchange[no] = {queueno, tex, flipv, fliph};
}

void CPtPlayer::CancelTextureExchange(int no)
{
    PX_ASSERT_AT(no >= 0 && no < PT_TEXEXCHANGE_CNT, kModule);
    if (no < 0 || no >= PT_TEXEXCHANGE_CNT) return;
    m_pTexExchange[no] = {-1, nullptr, 0, 0};
}

// ---- advancing ---------------------------------------------------------------------

void CPtPlayer::NextFrameSkip(float rate) { AdvanceFrames(FrameRateMgr_GetDiffByVcntf() * rate); }

void CPtPlayer::NextFrameSkipI(float rate) { AdvanceFrames(PxFloat32(FrameRateMgr_GetDiffByVcnti()) * rate); }

void CPtPlayer::AdvanceFrames(float frames)
{
    if (!m_bEnable) return;
    m_fSleep -= frames;
    if (m_fSleep < 0) {
        NextFrame(-m_fSleep);
        m_fSleep = 0;
    }
    if (m_iNextBank >= 0 && GetFrame() >= PxFloat32(GetEndFrame())) {
        SetAnimBankNo(m_iNextBank);
        SetFrame(0);
        SetLoop(PX_TRUE);
        m_iNextBank = -1;
    }
}

void CPtPlayer::SetNextAnimBank(int bank)
{
    m_iNextBank = bank;
    SetLoop(PX_FALSE);
}

void CPtPlayer::SkipAnimation()
{
    if (m_iNextBank >= 0) {
        SetAnimBankNo(m_iNextBank);
        SetFrame(0);
        SetLoop(PX_TRUE);
        m_iNextBank = -1;
    }
    SetFrame(PxFloat32(GetEndFrame()));
}

int CPtPlayer::GetEndFrame() const
{
    const Pictrel::CAnimBank* bank = SelectedBank();
    return bank ? bank->GetEndFrame() : -1;
}

// ---- drawing -----------------------------------------------------------------------

PxUint32 CPtPlayer::ModulateColor(PxUint32 libColor, const DvColorReal& f)
{
    // Factors outside 0..1 (a fade overshooting) saturate instead of wrapping.
    const auto ch = [](PxUint32 c, PxFloat32 k) {
        return PxUint32(PxSatCast<PxUint8>(PxFloat32(c & 0xFF) * k));
    };
    const PxUint32 r = ch(libColor, f.r), g = ch(libColor >> 8, f.g), b = ch(libColor >> 16, f.b),
                   a = ch(libColor >> 24, f.a);
    return a << 24 | r << 16 | g << 8 | b;
}

namespace {

void TransformPoint(const ZtMatrixQNGL& m, PxFloat32& x, PxFloat32& y, PxFloat32& z)
{
    const PxFloat32 ox = x, oy = y, oz = z;
    x = m.m[0] * ox + m.m[4] * oy + m.m[8] * oz + m.m[12];
    y = m.m[1] * ox + m.m[5] * oy + m.m[9] * oz + m.m[13];
    z = m.m[2] * ox + m.m[6] * oy + m.m[10] * oz + m.m[14];
}

constexpr PxUint32 kAttrBlendMask = 0xFF;
constexpr PxUint32 kAttrFlipH = 1u << 10;
constexpr PxUint32 kAttrFlipV = 1u << 11;

}  // namespace

void CPtPlayer::DrawQueue(const ZtMatrixQNGL* mtx, bool is3D)
{
    if (!m_bVisible) return;
#if PX_DEBUG
    if (g_bPtSpriteNoDraw) return;
#endif
    DvEnv* env = DvEnvGet();
    if (!env) return;
    PxMatrix savedMatrix{};
    PxUint32 savedControl = 0;
    if (!is3D) {
        savedMatrix = *env->GetCurrentMatrix();
        savedControl = env->GetControl();
    }
    PxUint32 zOpaque = 0, zTrans = 0;
    env->GetZBufferMask(&zOpaque, &zTrans);
    if (zTrans) env->SetZBufferMask(zOpaque, 0);   // left off afterwards

    const PxFloat32 depth = PriorityDepth(m_Priority);
    if (!is3D) {
        PxMatrix t = PX_UNIT_MATRIX;
        t.m[14] = depth;
        env->SetCurrentMatrix(&t);
        env->SetControl(~0u, DV_ATTR_CONTROL_IGNORE_CAMERA);
    }

    DvPrimitiveBegin();
    const PxSint32 count = GetQueueCount();
    for (PxSint32 i = 0; i < count; ++i) {
        const Pictrel::TDRAWQUEUE* q = GetDrawQueue(i);
        if (!q->valid || !q->visible || q->textureno < 0) continue;
        DvPrimitiveSetType(is3D ? ZT_PRIM_TYPE_TEXTURE_3D : ZT_PRIM_TYPE_TEXTURE_2D, true);
        const TPTTEXEXCHANGE* exchange = nullptr;
        for (const TPTTEXEXCHANGE& e : m_pTexExchange) {
            if (e.queueno == i) exchange = &e;
        }
        if (exchange) {
            DvPrimitiveSetTextureSurface(exchange->texture);
        } else {
            DvPrimitiveSetTexture(m_pPtTexture ? m_pPtTexture->GetTexture() : nullptr, q->textureno);
        }

        PxFloat32 u1 = q->crop.u1, u2 = q->crop.u2, v1 = q->crop.v1, v2 = q->crop.v2;
        const PxUint32 attr = PxUint32(q->attr);
        if ((attr & kAttrFlipH) || (exchange && exchange->fliph)) std::swap(u1, u2);
        if ((attr & kAttrFlipV) || (exchange && exchange->flipv)) std::swap(v1, v2);
        const PxFloat32 us[4] = {u1, u2, u1, u2}, vs[4] = {v1, v1, v2, v2};

        ZtTextureVertex v[4];
        for (int k = 0; k < 4; ++k) {
            PxFloat32 x = q->vertex[k].x, y = q->vertex[k].y, z;
            if (is3D) {
                x *= 0.1f, y *= -0.1f, z = 0.005f * PxFloat32(i);
            } else {
                z = depth;
            }
            if (m_bFlipH) x = -x;
            if (m_bFlipV) y = -y;
            if (mtx) {
                if (is3D) {
                    TransformPoint(*mtx, x, y, z);
                } else {
                    PxFloat32 z0 = 0;
                    TransformPoint(*mtx, x, y, z0);
                }
            }
            v[k].x = x, v[k].y = y, v[k].z = z;
            v[k].u = us[k], v[k].v = vs[k];
            v[k].col = ModulateColor(q->vercolor[k].color, m_Color);
        }

        if (m_iControlFlag & PT_CONTROL_USE_BLENDMODE) {
            DvPrimitiveSetBlendMode(m_BlendMode);
        } else {
            DvPrimitiveSetBlendMode((attr & kAttrBlendMask) ? ZT_BLEND_MODE_ADDITION : ZT_BLEND_MODE_RATIO);
        }
        DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
    }
    if (!is3D) {
        env->SetControl(0, savedControl);
        env->SetCurrentMatrix(&savedMatrix);
    }
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
    DvPrimitiveEnd();
}
