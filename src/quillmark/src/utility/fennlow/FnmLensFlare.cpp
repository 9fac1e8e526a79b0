// Lens flare module: element layout on the flare line, sizes, alpha bands,
// the facing fade and the halation.
#include "FnmLensFlare.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkQuery.h"

#include <cmath>
#include <new>

namespace {

// Linear between two (distance, factor) points, held outside them.
float Between(float s, float d0, float f0, float d1, float f1)
{
    // The data may give the two points in either order. The factors are swapped along with the
    // distances so that each stays with its own point.
    if (d0 > d1) {
        std::swap(d0, d1);
        std::swap(f0, f1);
    }
    if (s > d1) return f1;
    if (s < d0) return f0;
    // Two points at one distance: the nearer factor holds.
    return d1 > d0 ? f0 + (s - d0) / (d1 - d0) * (f1 - f0) : f0;
}

// The screen pixel of a world point; the matrix is not used. The runtime's
// QmkCalculateProjection divides by the projected z, which under the GL-style
// projections of this system is not the eye distance and throws the light
// far off the screen; this divides by the projected w, the eye distance.
bool CalculateProjection(const QmMatrix*, const QmVector* position, float* x, float* y)
{
    QmkEnv* env = QmkEnvGet();
    // On failure *x and *y are left as they were, so a caller that ignores the result must have
    // set them beforehand.
    if (!env || !env->GetCurrentMatrix() || !position) return false;
    QmVector v;
    QmkMatrixCalcPoint(&v, env->GetCurrentMatrix(), position);
    // The full 4 x 4 product: the runtime's matrix product is affine and drops w.
    const float* P = env->GetProjectionMatrix()->m;
    // The matrix is stored by columns, so elements 12 to 15 hold the translation. The z row is
    // left out because only x, y and w are needed for a pixel.
    const float cx = P[0] * v.x + P[4] * v.y + P[8] * v.z + P[12];
    const float cy = P[1] * v.x + P[5] * v.y + P[9] * v.z + P[13];
    const float w = P[3] * v.x + P[7] * v.y + P[11] * v.z + P[15];
    if (w == 0.0f) return false;
    // Projected values from -1 to 1 are spread over the screen: at a width of 640, 0.5 becomes 0.5
    // * 320 + 320 = 480. The y value is negated because pixel rows count downwards.
    const float wh = float(env->GetScreenSizeW() >> 1), hh = float(env->GetScreenSizeH() >> 1);
    *x = (cx / w) * wh + wh;
    *y = -(cy / w) * hh + hh;
    return true;
}

void SetQuad(_fnmLensFlare::_Polygon* p, float x0, float y0, float x1, float y1, QmColor col, QmSint32 surface)
{
    p->Vtx[0].SetXYZUVC(x0, y0, 0.0f, 0.0f, 0.0f, col);
    p->Vtx[1].SetXYZUVC(x0, y1, 0.0f, 0.0f, 1.0f, col);
    p->Vtx[2].SetXYZUVC(x1, y0, 0.0f, 1.0f, 0.0f, col);
    p->Vtx[3].SetXYZUVC(x1, y1, 0.0f, 1.0f, 1.0f, col);
    // The entry points at the polygon's own vertices, so the polygon has to stay in place after
    // queuing. That is why the quads live in the module and not on the stack.
    p->Entry = _qmkPrimEntryTex2D{p->Vtx, 4, 0, surface, 0};
}

}  // namespace

// The pointers start out null so that the destructor is correct even when ExecCalling1st never ran
// or stopped halfway.
_fnmLensFlare::_fnmLensFlare(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_vHalation{}, m_vSunLight3D{}, m_pParam(nullptr), m_nParaNum(0),
      m_nTexNo(0), m_fScale(1.0f), m_fParamZ(0), m_fFrame(0), m_Color(nullptr), m_fTexPos(nullptr)
{
    SetTag(QMK_TAG('M', 'L', 'F', 'L'));
    SetIsDraw();
    // Every element's words are read each frame: a short record or element set is refused.
    if (!_pParam || GetParamNum() < kParamWords || !FnmKeyList(_pDataInst, &_pParam[9]).AllKeysHave(kElementWords))
        SetError();
}

_fnmLensFlare::~_fnmLensFlare()
{
    if (m_Color) QmkHeapFree(m_Color);
    if (m_fTexPos) QmkHeapFree(m_fTexPos);
}

_fnkMomBase* _fnmLensFlare::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmLensFlare(trunk, branch, leaf);
}

const _fndMomParam* _fnmLensFlare::Element(int i) const
{
    // The constructor has refused any list with a short element, so for an index below m_nParaNum
    // this is not null, and the callers read it untested.
    return FnmKeyList(_pDataInst, &_pParam[9]).Key(QmUint32(i), kElementWords);
}

float _fnmLensFlare::_GetValueRandom(float min, float max) const { return QmkRandomRange(min, max); }

void _fnmLensFlare::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // Elements are counted in full width: a list of any length is laid out whole.
    const QmUint32 n = FnmKeyList(_pDataInst, &_pParam[9]).Num();
    // An element is one quad of 4 vertices, so at most 65536 / 4 = 16384 elements are laid out.
    m_nParaNum = QmSint32(FnmFitVertexPool(n, 4, "MLFL", &m_bPoolWarned));
    m_pLensFlare.reset(new (std::nothrow) _Polygon[size_t(m_nParaNum)]());
    m_fParamZ = _pParam[2].fnd_f32;
    m_Color = static_cast<QmColorReal*>(QmkHeapAlloc(sizeof(QmColorReal) * size_t(m_nParaNum ? m_nParaNum : 1)));
    m_fTexPos = static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * size_t(m_nParaNum ? m_nParaNum : 1)));
    // Whatever was allocated before the failure stays in the members and is freed by the
    // destructor.
    if (!m_Color || !m_fTexPos || !m_pLensFlare) {
        SetError();
        return;
    }
    // Position and tint are copied out of the data once. The position drifts later on, and the
    // random tint, drawn between a low and a high word for each channel, must not change from
    // frame to frame.
    for (int i = 0; i < m_nParaNum; ++i) {
        const _fndMomParam* e = Element(i);
        m_fTexPos[i] = e[1].fnd_f32;
        const float r = _GetValueRandom(e[14].fnd_f32, e[15].fnd_f32);
        const float g = _GetValueRandom(e[16].fnd_f32, e[17].fnd_f32);
        const float b = _GetValueRandom(e[18].fnd_f32, e[19].fnd_f32);
        m_Color[i].SetRGBA(r, g, b, 1.0f);
    }
    if (_pLeafStatus && _pLeafStatus->pSpangle) _pLeafStatus->pSpangle->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    SetRun();
}

void _fnmLensFlare::ExecCallingNow(QmMatrix* pMomMatrix, float)
{
    if (CheckError()) return;
    // The light's position is kept here because DrawCallingNow projects this stored copy and does
    // not take it from its own matrix.
    QmkMatrixGetTranslate(&m_vSunLight3D, pMomMatrix);
}

void _fnmLensFlare::ExecCallingAfter(QmMatrix*, float)
{
    if (!_isKeepAffection()) ResetRun();
}

void _fnmLensFlare::Exec(QmMatrix*, float) { (void)CheckRun(); }

int _fnmLensFlare::_ElementAlpha(int am, float s, const _fndMomParam* e)
{
    // Words 12, 10 and 8 are rising distances, and words 13, 11 and 9 the factors that go with
    // them. With am 200, distances 0.2, 0.6 and 1 and factors 1, 0.5 and 0, s = 0.4 gives 100 +
    // 100 * 0.2 / 0.4 = 150.
    const float e8 = e[8].fnd_f32, e9 = e[9].fnd_f32, e10 = e[10].fnd_f32, e11 = e[11].fnd_f32;
    const float e12 = e[12].fnd_f32, e13 = e[13].fnd_f32;
    const float a = float(am);
    if (s < e12) return QmkF32S32(a * e13);
    // This line is reached only with s at or above e12, so s < e10 means the divisor is above
    // zero; the next band is protected in the same way.
    if (s < e10) return QmkF32S32(a * e11 + float(QmkF32S32(a * e13 - a * e11)) * (e10 - s) / (e10 - e12));
    // This band fades to 0 at e8 whatever e9 is; from e8 on the alpha is a * e9.
    if (s < e8) return QmkF32S32(float(QmkF32S32(a * e11)) * (e8 - s) / (e8 - e10));
    return QmkF32S32(a * e9);
}

void _fnmLensFlare::DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || m_nParaNum == 0 || !m_pLensFlare) return;
    QmkEnv* env = QmkEnvGet();
    // The cast gives null for a leaf whose spangle is not a primitive one, and nothing is drawn
    // then.
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (!env || !env->GetCamera() || !prim) return;
    // The projection's result is not tested, so these zeros are the light's pixel when it fails.
    float lx = 0.0f, ly = 0.0f;
    CalculateProjection(pMomMatrix, &m_vSunLight3D, &lx, &ly);
    const QmUint32 W = env->GetScreenSizeW(), H = env->GetScreenSizeH();
    // R, half the screen width, is the unit of all screen distances below. It is kept from being 0
    // because it is a divisor.
    const float cx = float(W >> 1), cy = float(H >> 1), R = float(W >> 1) > 0.0f ? float(W >> 1) : 1.0f;
    const QmVector* pc = env->GetCamera()->GetPosition();
    QmVector toCam;
    QmkVectorSub(&toCam, pc, &m_vSunLight3D);
    const float dc = QmkVectorGetScalar(&toCam);
    const int am = int(prim->GetMaterialColor()->GetColor() & 0xFF);
    QmVector axis{}, z{};
    z.z = 1.0f;
    QmkMatrixCalcVector(&axis, pMomMatrix, &z);
    axis.Unit();
    const float dLC = std::sqrt((lx - cx) * (lx - cx) + (ly - cy) * (ly - cy));
    const QmSint32 facing = _pParam[7].fnd_s32;
    float k = 1.0f;
    if (facing > 0) {
        QmVector u = toCam;
        u.Unit();
        // The fade depends on the angle between the matrix's z axis and the direction to the
        // camera, and either end of the axis counts alike. With facing at 45, a cosine of 0.75
        // gives -0.25 * 2 + 1 = 0.5, and 0.5 or less gives 0.
        k = (std::fabs(QmkVectorInnerProduct(&u, &axis)) - 1.0f) * 90.0f / float(facing) + 1.0f;
        if (k < 0.0f) k = 0.0f;
    }
    QmkEssenceBase* tex = prim->GetTexture();
    const QmSint32 surfaces = QmkTexGetSurfaceNum(tex);
    const bool material = _pLeafStatus->GetUseMaterialColor();
    prim->SetBlendType(4);
    for (int i = 0; i < m_nParaNum; ++i) {
        const _fndMomParam* e = Element(i);
        m_pParam = e;
        m_nTexNo = e[0].fnd_s32;
        const float t = m_fTexPos[i];
        // At t = 0 the element sits on the light, at 1 on the screen centre and at 2 as far again
        // on the other side: a light at x 100 with the centre at 320 gives 640 - 100 = 540.
        const float ex = t * cx + (1.0f - t) * lx, ey = t * cy + (1.0f - t) * ly;
        const float s = std::sqrt((ex - lx) * (ex - lx) + (ey - ly) * (ey - ly)) / R;
        m_fScale = Between(s, e[4].fnd_f32, e[5].fnd_f32, e[6].fnd_f32, e[7].fnd_f32);
        // The first factor follows the element's screen distance from the light, this one the
        // light's distance from the camera, and they multiply.
        m_fScale *= Between(dc, _pParam[3].fnd_f32, _pParam[4].fnd_f32, _pParam[5].fnd_f32, _pParam[6].fnd_f32);
        // A surface outside the texture's list has no size: the element is empty.
        const bool inList = m_nTexNo >= 0 && m_nTexNo < surfaces;
        const float w = inList ? float(QmkTexGetSizeW(tex, QmUint32(m_nTexNo))) * m_fScale : 0.0f;
        const float h = inList ? float(QmkTexGetSizeH(tex, QmUint32(m_nTexNo))) * m_fScale : 0.0f;
        int alpha = _ElementAlpha(am, s, e);
        if (facing > 0) alpha = QmkF32S32(float(alpha) * k);
        // The alpha is put into the low byte of the packed colour, so a value outside 0 to 255
        // would spill into the other channels.
        alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        // Blending works on a copy, as the stored tint is the input again next frame.
        QmColorReal col = m_Color[i];
        if (material) {
            SetColor(&col, _COLOR_BLEND_MODE(_pParam[8].fnd_s32), prim->GetMaterialColor(), &m_Color[i]);
            _fnkColorRealClipUnderZero(&col);
        }
        const QmColor packed = (col.GetColor() & 0xFFFFFF00u) | QmUint32(alpha);
        _Polygon& p = m_pLensFlare[size_t(i)];
        SetQuad(&p, ex - w / 2, ey - h / 2, ex + w / 2, ey + h / 2, packed, m_nTexNo);
        prim->SetTextureSurfaceNumber(QmUint32(m_nTexNo));
        prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX2D, &p.Entry);
        // Drift begins once word 3's number of frames has passed, and a negative word 3 turns it
        // off. The step is taken after drawing, so it shows from the next frame. A speed of 0.01
        // moves t by 0.5 in 50 frames at rate 1.
        if (e[3].fnd_f32 >= 0.0f && m_fFrame >= e[3].fnd_f32) m_fTexPos[i] += TimeRate * e[2].fnd_f32;
    }
    // The clock moves on after the loop so that all elements compare their delay with the same
    // time.
    m_fFrame += TimeRate;
    int h = 0;
    const float strength = _pParam[1].fnd_f32;
    // The halation is strongest with the light at the screen centre and gone at word 0 times R
    // from it. Strength 0.5 and half that distance give 0.5 * 255 * 0.5, about 63. A word 0 of 0
    // skips the division and leaves the alpha 0.
    if (_pParam[0].fnd_f32 != 0.0f) h = QmkF32S32(strength * 255.0f * (1.0f - dLC / (_pParam[0].fnd_f32 * R)));
    h = QmkF32S32(float(h) * k);
    const int hmax = QmkF32S32(strength * 255.0f);
    // A negative word 0 would make the bracket larger than 1, so the alpha is held to the full
    // strength.
    if (h > hmax) h = hmax;
    if (h < 0) h = 0;
    // A white quad over the whole screen, with h as its alpha, is queued after the elements.
    SetQuad(&m_vHalation, 0.0f, 0.0f, float(W), float(H), 0xFFFFFF00u | QmUint32(h), m_nTexNo);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_POLY2D, &m_vHalation.Entry);
}
