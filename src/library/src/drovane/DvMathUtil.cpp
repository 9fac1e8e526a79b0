// Billboard fixes and point and vector operations of the render engine.
#include "DvMathUtil.h"
#include "DvNotify.h"
#include "PxMatrix.h"
#include "ZtMath.h"

namespace {

enum class BillboardAxis { X, Y, Z };

// Turns the target's local axis a onto the reference direction b along the
// shortest arc, about the target's own position.
void FixCameraAxis(PxMatrix* dst, const PxMatrix* target, BillboardAxis axis)
{
    const PxMatrix src = *target;

    static const ZtVector kLocalAxis[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    ZtVector a;
    ZtCalcVector(&a, &src, &kLocalAxis[int(axis)]);
    ZtNormalizeVector(&a, nullptr);

    ZtVector t(0.0f, 0.0f, 0.0f);
    ZtGetMatrixTranslation(&t, &src);
    ZtVector b = t;
    if (axis == BillboardAxis::X) b.y = 0.0f;
    if (axis == BillboardAxis::Y) b.x = 0.0f;
    ZtNormalizeVector(&b, nullptr);
    // X: the line of sight turned a quarter about Y, (x, y, z) -> (-z, y, x);
    // Y: turned a quarter about X, (x, y, z) -> (x, -z, y).
    if (axis == BillboardAxis::X) b.Set(-b.z, b.y, b.x);
    if (axis == BillboardAxis::Y) b.Set(b.x, -b.z, b.y);

    const ZtFloat32 s = ZtSqrt(2.0f * (1.0f + ZtInnerProduct(&a, &b)));
    if (s < 0.01f) {
        // a points against b: half a turn about an axis across a.
        switch (axis) {
        case BillboardAxis::X: PxMatrixRotateY(*dst, 32768, src); break;
        case BillboardAxis::Y: PxMatrixRotateZ(*dst, 32768, src); break;
        case BillboardAxis::Z: PxMatrixRotateX(*dst, 32768, src); break;
        }
        return;
    }

    ZtVector n;
    ZtOuterProduct(&n, &a, &b);
    const ZtQuaternion q(n.x / s, n.y / s, n.z / s, s / 2.0f);
    ZtMatrix r;
    ZtQuaternionToMatrix(&r, &q);
    // translate(t) R translate(-t) target: R on the rotation part, the
    // position kept as it is.
    ZtMulMatrix(dst, &r, &src);
    ZtSetMatrixTranslation(dst, &t);
}

}  // namespace

void DvMatrixFixCameraAxisX(PxMatrix* dst, const PxMatrix* target) { FixCameraAxis(dst, target, BillboardAxis::X); }
void DvMatrixFixCameraAxisY(PxMatrix* dst, const PxMatrix* target) { FixCameraAxis(dst, target, BillboardAxis::Y); }
void DvMatrixFixCameraAxisZ(PxMatrix* dst, const PxMatrix* target) { FixCameraAxis(dst, target, BillboardAxis::Z); }

void _DvPointToVector(PxVector* out, const PxVector* p0, const PxVector* p1)
{
    *out = PxVector(p0->x - p1->x, p0->y - p1->y, p0->z - p1->z, 0.0f);
}

PxFloat32 _DvVectorToLength(PxFloat32 x, PxFloat32 y, PxFloat32 z) { return ZtSqrt(x * x + y * y + z * z); }
PxFloat32 _DvVectorToLength(const PxVector* v) { return _DvVectorToLength(v->x, v->y, v->z); }

PxFloat32 _DvVectorToLength(const PxVector* p0, const PxVector* p1)
{
    return _DvVectorToLength(p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
}

void DvVectorToRotation(PxRotation* rot, PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    rot->y = ZtArcTan2(x, z);
    rot->x = -ZtArcTan2(y, ZtSqrt(x * x + z * z));
    rot->z = 0;
}

void DvVectorToRotation(PxRotation* rot, const PxVector* v) { DvVectorToRotation(rot, v->x, v->y, v->z); }

void DvVectorToRotation(PxRotation* rot, const PxVector* p0, const PxVector* p1)
{
    DvVectorToRotation(rot, p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
}

void _DvVectorCalcPoint2Length(PxVector* out, const PxVector* p0, const PxVector* p1, PxFloat32 length)
{
    ZtVector d(p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
    ZtNormalizeVector(&d, nullptr);
    *out = PxVector(p0->x + d.x * length, p0->y + d.y * length, p0->z + d.z * length, 1.0f);
}

void DvMatrixCreateDecal(PxMatrix*, const PxVector*, const PxVector*, const PxVector*)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
