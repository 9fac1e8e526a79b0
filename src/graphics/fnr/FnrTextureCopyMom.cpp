// Texture copy module and frame-buffer copy element.
#include "FnrTextureCopyMom.h"

#include "Camera/qnCamera.h"
#include "GL/qnGL.h"
#include "QmkCamera.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "QmkServer.h"
#include "QmkSortManager.h"

#include <cmath>

using namespace fnm;

namespace {

// out = a x b, column-major 4 x 4 (element [4c + r] is row r, column c).
void Mul44(float out[16], const float a[16], const float b[16])
{
    // The product is built in r and copied out last, so out may be the same array as a or b.
    // CalcProjection relies on this when it multiplies wvp into itself.
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = s;
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

QNS_VECTOR Qn(const QmVector& v) { return QNS_VECTOR{v.x, v.y, v.z}; }

}  // namespace

// ---- element ------------------------------------------------------------------------------

QmkSpangleCopyTexture::QmkSpangleCopyTexture()
    : m_buffer_index(0), m_copy_mode(0), m_copy_mode_value(0.0f), m_frame_buffer_size_w(0), m_frame_buffer_size_h(0),
      m_copy_timing(0), m_copy_timing_bias(0.0f), m_pLeafSpangle(nullptr)
{
    // The same translucent class as in _Timed; it holds until a distance query with timing 0 to 7
    // sets it anew.
    SetDrawActionType(8);
}

void QmkSpangleCopyTexture::SetCopyParam(int buffer, int mode, float modeValue, int timing, float timingBias,
                                         int fbWidth, int fbHeight)
{
    m_buffer_index = buffer;
    m_copy_mode = mode;
    m_copy_mode_value = modeValue;
    m_copy_timing = timing;
    m_copy_timing_bias = timingBias;
    m_frame_buffer_size_w = fbWidth;
    m_frame_buffer_size_h = fbHeight;
}

// Translucent: colour alpha 0.99 and draw action type 8; opaque: alpha 1 and type 4.
QmFloat32 QmkSpangleCopyTexture::_Timed(QmFloat32 d)
{
    // A distance query thus has a side effect: it also sets the element's colour and draw action
    // type, so that class and depth always come from the same timing.
    auto cls = [this](bool translucent) {
        QmColorReal c;
        c.SetRGBA(1.0f, 1.0f, 1.0f, translucent ? 0.99f : 1.0f);
        SetMaterialColor(c);
        SetDrawActionType(translucent ? 8 : 4);
    };
    // For a leaf at depth 10, timings 0 and 3 give 10.01, just beyond it, and 1 and 2 give 9.99,
    // just nearer. Timings 4 and 5 ignore d and give fixed near and far depths; 6 and 7 add the
    // bias from the data. An unknown timing returns d and leaves the draw class as it was.
    switch (m_copy_timing) {
    case 0: cls(true); return d + 0.01f;
    case 1: cls(true); return d - 0.01f;
    case 2: cls(false); return d - 0.01f;
    case 3: cls(false); return d + 0.01f;
    case 4: cls(true); return 0.01f;
    case 5: cls(false); return 999999.0f;
    case 6: cls(true); return d + m_copy_timing_bias;
    case 7: cls(false); return d + m_copy_timing_bias;
    default: return d;
    }
}

QmFloat32 QmkSpangleCopyTexture::GetZDistanceToCamera(QmkCamera* camera)
{
    // Without a camera the answer is 0 and _Timed is not reached, so the draw class stays as it
    // was.
    if (!camera) return 0.0f;
    float d;
    // With a leaf the element follows its sort group and its own idea of depth, so the small
    // offsets in _Timed are measured from the very value the leaf sorts by.
    if (m_pLeafSpangle) {
        SetSortGroup(m_pLeafSpangle->GetSortGroup());
        d = m_pLeafSpangle->GetZDistanceToCamera(camera);
    } else {
        const QmVector origin(0.0f, 0.0f, 0.0f);
        QmVector world, view;
        QmkMatrixCalcPoint(&world, GetMatrixPtr(), &origin);
        QmkMatrixCalcPoint(&view, camera->GetMatrix(), &world);
        // Points ahead of the camera have negative view z: -12 becomes depth 12, while anything
        // behind is held at 0.
        d = view.z > 0.0f ? 0.0f : -view.z;
    }
    return _Timed(d);
}

QmFloat32 QmkSpangleCopyTexture::GetDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    QmVector eye, at;
    camera->GetPosition(&eye);
    // Unlike the z variant this one doesn't ask the leaf: it measures the straight line from the
    // eye to the translation of the element's own matrix, which DrawCallingNow takes from the
    // leaf.
    QmkMatrixGetTranslate(&at, GetMatrixPtr());
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    return _Timed(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void QmkSpangleCopyTexture::QmVectorProjection(QmVector* out, const float wvp[16], const QmVector* in)
{
    // The point is taken with w = 1, so elements 12 to 15 are added whole as the translation
    // column.
    const float c[4] = {
        wvp[0] * in->x + wvp[4] * in->y + wvp[8] * in->z + wvp[12],
        wvp[1] * in->x + wvp[5] * in->y + wvp[9] * in->z + wvp[13],
        wvp[2] * in->x + wvp[6] * in->y + wvp[10] * in->z + wvp[14],
        wvp[3] * in->x + wvp[7] * in->y + wvp[11] * in->z + wvp[15],
    };
    QmkEnv* env = QmkEnvGet();
    const float hw = env ? float(env->GetScreenSizeW()) / 2.0f : 0.0f;
    const float hh = env ? float(env->GetScreenSizeH()) / 2.0f : 0.0f;
    // Maps -1..1 to 0..width: on a screen 1280 wide, 0.5 gives 640 + 0.5 * 640 = 960. The division
    // by c[3] is not guarded here; a zero gives a non-finite result, which CalcProjection tests
    // for.
    out->x = hw + c[0] / c[3] * hw;
    out->y = hh + c[1] / c[3] * hh;
    out->z = c[2] / c[3];
    out->w = 1.0f;
}

// The product projection x view x m is formed on the processor: the same as
// the model-view stack would give, without reading GL state back.
int QmkSpangleCopyTexture::CalcProjection(const QmMatrix* m, float* x, float* y, float* scaleX, float* scaleY)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    // On this and the other early return of 0, x, y and the scales are left unwritten, so a caller
    // may use them only after a nonzero result.
    if (!cam || !m) return 0;
    QNS_CAMERA_TARGET_UPVECTOR c{};
    c.Position = Qn(*cam->GetPosition());
    c.Target = Qn(*cam->GetTarget());
    c.UpVector = Qn(*cam->GetUpVector());
    QNS_MATRIX view;
    qnMakeTargetUpVectorCameraViewMatrix(&view, &c);
    float wvp[16];
    // Projection times view comes first and the model matrix is multiplied on the right, so a
    // point passes through model, view and projection in that order.
    Mul44(wvp, env->GetProjectionMatrix()->m, view.m);
    Mul44(wvp, wvp, m->m);
    const QmVector origin(0.0f, 0.0f, 0.0f);
    QmVector o;
    QmVectorProjection(&o, wvp, &origin);
    // A point on the camera plane projects nowhere: neither in front nor copied.
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) return 0;
    *x = o.x;
    *y = o.y;
    int front = o.z < 0.0f ? 1 : 0;
    // Without both scale pointers the origin alone decides the result, as in copy mode 2.
    if (!scaleX || !scaleY) return front;
    int behind = 0;
    float sx = 0.0f, sy = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs: i = 5 gives the corner (1, -1, 1).
        const QmVector corner(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        QmVector p;
        QmVectorProjection(&p, wvp, &corner);
        // One corner with negative depth is enough to turn the result to 1, even when the origin's
        // own depth is not negative.
        if (p.z < 0.0f) front = 1;
        else if (p.z > 0.0f) behind = 1;
        // The half extent is the largest screen offset of a corner from the origin's point;
        // corners that project to no finite position are left out.
        if (std::isfinite(p.x) && std::fabs(p.x - o.x) > sx) sx = std::fabs(p.x - o.x);
        if (std::isfinite(p.y) && std::fabs(p.y - o.y) > sy) sy = std::fabs(p.y - o.y);
    }
    // Corners on both sides give no usable extent, so a huge one stands in, and CopyTexture clips
    // the resulting rectangle to the frame buffer.
    if (front && behind) sx = sy = 1000000.0f;
    *scaleX = sx;
    *scaleY = sy;
    return front;
}

void QmkSpangleCopyTexture::CopyTexture(const void* textureList, int x, int y, int w, int h)
{
    const auto* list = static_cast<const QNS_TEXLIST*>(textureList);
    if (!list || list->nTex < 1 || !list->pTexInfoList) return;
    // Clipped in 64 bits: rectangles from data may lie far outside.
    int64_t X = x, Y = y, W = w, H = h;
    // With a buffer 1280 wide, x = -100 and w = 300 end as X = 0 and W = 200.
    if (X + W > m_frame_buffer_size_w) W = m_frame_buffer_size_w - X;
    if (X < 0) W += X, X = 0;
    if (Y + H > m_frame_buffer_size_h) H = m_frame_buffer_size_h - Y;
    if (Y < 0) H += Y, Y = 0;
    // A negative size means the rectangle lies wholly outside. A size of exactly zero goes on, and
    // the copy then moves no pixels.
    if (W < 0 || H < 0) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    if (m_copy_mode == 0 && (vp[2] != W || vp[3] != H)) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, list->pTexInfoList[0].TexName);
    // The source is in window coordinates, so the viewport's origin is added to it, while the
    // place in the texture is counted from the viewport's corner. GL rejects the copy if X + W or
    // Y + H exceeds the texture's size.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, GLint(X), GLint(Y), GLint(X + vp[0]), GLint(Y + vp[1]), GLsizei(W), GLsizei(H));
    glDisable(GL_TEXTURE_2D);
}

void QmkSpangleCopyTexture::ServerDraw(uint8_t)
{
    // The buffer is looked up by id at every draw, and no list pointer is kept between frames.
    const void* list = QmkBufferManagerGetData(m_buffer_index, nullptr);
    if (!list) return;
    const float v = m_copy_mode_value;
    float X = 0.0f, Y = 0.0f, SX = 0.0f, SY = 0.0f;
    switch (m_copy_mode) {
    case 0: CopyTexture(list, 0, 0, m_frame_buffer_size_w, m_frame_buffer_size_h); break;
    case 1:
        // SX and SY are half extents, so v = 2 covers the cube's full extent: with X = 600 and SX
        // = 50 the copy starts at 550 and is 100 wide.
        if (CalcProjection(GetMatrixPtr(), &X, &Y, &SX, &SY) == 1)
            CopyTexture(list, QmkF32S32(X - v * SX / 2.0f), QmkF32S32(Y - v * SY / 2.0f), QmkF32S32(v * SX),
                        QmkF32S32(v * SY));
        break;
    // A square of v pixels centred on the projected origin, whatever the size of the leaf.
    case 2:
        if (CalcProjection(GetMatrixPtr(), &X, &Y, nullptr, nullptr) == 1)
            CopyTexture(list, QmkF32S32(X - v / 2.0f), QmkF32S32(Y - v / 2.0f), QmkF32S32(v), QmkF32S32(v));
        break;
    default: break;
    }
}

// ---- module ----------------------------------------------------------------------------------

// p0 buffer id, p1 copy mode, p2 mode value, p3 timing 0-7, p4 timing bias.
_fnmTextureCopy::_fnmTextureCopy(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_spangl_copy_tex(nullptr)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'R'));
    SetIsDraw();
    Words(this, 5);
}

_fnmTextureCopy::~_fnmTextureCopy() { delete m_spangl_copy_tex; }

void _fnmTextureCopy::ExecCalling1st(QmMatrix*, float)
{
    // The element is made once and kept. The screen size is read here too and serves as the
    // clipping bound from then on.
    if (CheckError() || m_spangl_copy_tex) return;
    QmkEnv* env = QmkEnvGet();
    m_spangl_copy_tex = new QmkSpangleCopyTexture();
    if (!m_spangl_copy_tex) {
        SetError();
        return;
    }
    const _fndMomParam* w = GetParam();
    m_spangl_copy_tex->SetCopyParam(S(w, 0), S(w, 1), F(w, 2), S(w, 3), F(w, 4),
                                    env ? QmSint32(env->GetScreenSizeW()) : 0, env ? QmSint32(env->GetScreenSizeH()) : 0);
}

void _fnmTextureCopy::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_spangl_copy_tex) return;
    m_spangl_copy_tex->SetLeafSpangle(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
}

void _fnmTextureCopy::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_spangl_copy_tex) return;
    // The element has no shape of its own: the leaf's matrix gives it the place for both
    // projection and distance. It is set before the element is attached, since the sort manager
    // may ask for a depth from then on.
    if (QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr) {
        m_spangl_copy_tex->SetMatrix(s->GetMatrixPtr());
        m_spangl_copy_tex->SetSortGroup(s->GetSortGroup());
    }
    // Without a sort manager there is no pass order to join: nothing is copied.
    QmkSpangleServer* server = _qmkGetDefaultSpangleServer();
    if (QmkSpangleSortManager* sort = server ? server->GetSortManager() : nullptr)
        sort->AttachSpangle(m_spangl_copy_tex);
}
