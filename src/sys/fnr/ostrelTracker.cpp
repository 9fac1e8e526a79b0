// The placement trackers.
#include "ostrelTracker.h"

#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "PxMatrix.h"
#include "SysRenderPass.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int kOverlayPass = 32;

// Compared as addresses: the block may already be on its way out.
bool Within(const void* p, const void* begin, const void* end)
{
    // The range is half open: an address equal to begin matches and one equal to end does not.
    // Integers are compared because ordering pointers to unrelated objects is not well defined in
    // C++.
    const auto a = reinterpret_cast<uintptr_t>(p);
    return p && a >= reinterpret_cast<uintptr_t>(begin) && a < reinterpret_cast<uintptr_t>(end);
}
}  // namespace

// Passing a reference copies the matrix and passing a pointer follows it. The null pointer stored
// here is what makes GetMatrix read the copy and Follows answer false.
ostrelMatrixTracker::ostrelMatrixTracker(const ZtMatrixQNGL& matrix, bool norot)
    : m_pMatrix(nullptr), m_Matrix(matrix), m_noRotate(norot)
{
}

// A null argument is allowed: GetMatrix then falls back to the unit matrix stored here.
ostrelMatrixTracker::ostrelMatrixTracker(const ZtMatrixQNGL* matrix, bool norot)
    : m_pMatrix(matrix), m_Matrix(PX_UNIT_MATRIX), m_noRotate(norot)
{
}

void ostrelMatrixTracker::GetMatrix(ZtMatrixQNGL& mat)
{
    mat = m_pMatrix ? *m_pMatrix : m_Matrix;
    // This works on the caller's copy, so the followed matrix keeps its rotation.
    if (m_noRotate) PxMatrixUnitRotate(mat);
}

bool ostrelMatrixTracker::Follows(const void* begin, const void* end) const { return Within(m_pMatrix, begin, end); }

ostrelMatrixTracker2::ostrelMatrixTracker2(const ZtMatrixQNGL& matrix, const ZtMatrixQNGL& bone, bool noRotation)
    : m_Bone(&bone), m_noRotation(noRotation)
{
    PxMatrix inv;
    PxMatrixInvert(inv, bone);
    // Without rotation only the position is tied to the bone; the rest of the matrix stays as
    // given. With an unrotated bone at x = 10 and a matrix at x = 12, the stored offset is 2; when
    // the bone moves to 15, GetMatrix answers 17.
    if (noRotation) {
        PxVector t, local;
        PxMatrixGetTranslate(t, matrix);
        PxMatrixCalcPoint(local, inv, t);
        m_Matrix = matrix;
        PxMatrixSetTranslate(m_Matrix, local);
    } else {
        // The matrix in the bone's frame, so that bone x it gives it back.
        PxMatrixMul(m_Matrix, inv, matrix);
    }
}

void ostrelMatrixTracker2::GetMatrix(ZtMatrixQNGL& mat)
{
    if (m_noRotation) {
        PxVector t, world;
        PxMatrixGetTranslate(t, m_Matrix);
        PxMatrixCalcPoint(world, *m_Bone, t);
        mat = m_Matrix;
        PxMatrixSetTranslate(mat, world);
    } else {
        PxMatrixMul(mat, *m_Bone, m_Matrix);
    }
}

bool ostrelMatrixTracker2::Follows(const void* begin, const void* end) const { return Within(m_Bone, begin, end); }

ostrelMatrixTrackerWB::ostrelMatrixTrackerWB(const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone, bool noRotation)
    : m_Matrix(&world), m_Bone(&bone), m_noRotation(noRotation)
{
}

void ostrelMatrixTrackerWB::GetMatrix(ZtMatrixQNGL& mat)
{
    PxMatrixMul(mat, *m_Matrix, *m_Bone);
    // Rotation is dropped only after the product, so the bone's offset has already been turned by
    // the world matrix.
    if (m_noRotation) PxMatrixUnitRotate(mat);
}

bool ostrelMatrixTrackerWB::Follows(const void* begin, const void* end) const
{
    // Losing either matrix would break the product, so one match is enough.
    return Within(m_Matrix, begin, end) || Within(m_Bone, begin, end);
}

ostrelNearClipTracker::ostrelNearClipTracker(float x, float y) : m_x(x), m_y(y) { CalcCoordRatio(); }

// World units a pixel at the overlay camera's distance, and the screen's
// width against the 1360 pixels the effects were made for.
void ostrelNearClipTracker::CalcCoordRatio()
{
    DvEnv* env = SysRenderPass_GetEnvPtr(kOverlayPass);
    // When the pass is not ready the ratio and scale keep their earlier values, 1 after
    // construction.
    if (!env || !env->GetScreen() || !env->GetCamera()) return;
    const int w = int(env->GetScreen()->GetWidth());
    const int h = int(env->GetScreen()->GetHeight());
    DvCamera* camera = env->GetCamera();
    const float z = camera->GetPosition()->z;
    const float a = float(camera->GetQNFovy()) * 9.58738e-05f;
    // The view is 2 * tan(a / 2) * z units high at distance z, shared among h pixels. With a =
    // 1.571 radians, z = 540 and h = 1080 that is about 1 unit a pixel.
    if (h > 0) m_ratio = (2.0f * std::tan(a / 2.0f) * z) / float(h);
    m_scale = float(w) / 1360.0f;
}

void ostrelNearClipTracker::GetMatrix(ZtMatrixQNGL& mat)
{
    mat = PX_UNIT_MATRIX;
    mat.m[0] = mat.m[5] = mat.m[10] = m_scale;
    // The position is converted on each call, so SetScreenXY shows at the next one, while a
    // changed screen size needs CalcCoordRatio again.
    mat.m[12] = m_x * m_ratio;
    mat.m[13] = m_y * m_ratio;
    mat.m[14] = -1.0f;
}
