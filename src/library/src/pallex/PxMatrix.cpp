// Matrix functions of the framework: copies, products, inverse, transforms
// and the post-multiplying builders. Column-major storage, m[4c + r].
// Sections: [basics] [inverse and product] [transforms] [translation and rotation parts] [builders]
#include "PxMatrix.h"

#include "PxMath.h"

namespace {

// Columns i and j of md become the image of a rotation by angle in the plane
// turning column i toward column j: md = ms x R. Only those two columns change
// (their bottom-row element becomes 0); the others and the translation are
// copied, with the bottom row 0, 0, 0, 1, when md is not ms.
void RotateColumns(PxMatrix& md, const PxMatrix& ms, int i, int j, PxAngle angle)
{
    if (&md != &ms) {
        md = ms;
        md.m[3] = md.m[7] = md.m[11] = 0.0f;
        md.m[15] = 1.0f;
    }
    // In place, a zero angle leaves md wholly untouched, bottom row included. A full turn of 65536
    // is not caught here but gives sine 0 and cosine 1.
    if (angle == 0) return;
    PxFloat32 s, c;
    PxMathSinCos(&s, &c, angle);
    for (int r = 0; r < 3; ++r) {
        // Both old elements are read before either is written, which lets md be ms. At 16384 units
        // (s = 1, c = 0) column i takes the old column j, and column j the negated old column i.
        const PxFloat32 a = ms.m[4 * i + r];
        const PxFloat32 b = ms.m[4 * j + r];
        md.m[4 * i + r] = c * a + s * b;
        md.m[4 * j + r] = c * b - s * a;
    }
    md.m[4 * i + 3] = 0.0f;
    md.m[4 * j + 3] = 0.0f;
}

// md = ms x T(tx, ty, tz): the origin moves to ms applied to the offset.
void TranslateMatrix(PxMatrix& md, const PxMatrix& ms, PxFloat32 tx, PxFloat32 ty, PxFloat32 tz)
{
    PxFloat32 t[3];
    for (int r = 0; r < 3; ++r) {
        // The offset passes through the rotation and scale of ms: with an x scale of 2 and a
        // translation of 10, tx = 3 gives 2 * 3 + 10 = 16.
        t[r] = ms.m[r] * tx + ms.m[4 + r] * ty + ms.m[8 + r] * tz + ms.m[12 + r];
    }
    if (&md != &ms) {
        // Unlike RotateColumns, this carries the bottom-row elements 3, 7 and 11 over as they are.
        for (int k = 0; k < 12; ++k) md.m[k] = ms.m[k];
    }
    md.m[12] = t[0];
    md.m[13] = t[1];
    md.m[14] = t[2];
    md.m[15] = 1.0f;
}

// md = ms x S: columns scaled, their bottom-row elements 0.
void ScaleMatrix(PxMatrix& md, const PxMatrix& ms, PxFloat32 sx, PxFloat32 sy, PxFloat32 sz)
{
    const PxFloat32 f[3] = {sx, sy, sz};
    for (int c = 0; c < 3; ++c) {
        // The scale acts before ms does, so the translation is not scaled: an origin at x = 5
        // stays at 5 under sx = 2.
        for (int r = 0; r < 3; ++r) md.m[4 * c + r] = ms.m[4 * c + r] * f[c];
        md.m[4 * c + 3] = 0.0f;
    }
    if (&md != &ms) {
        md.m[12] = ms.m[12];
        md.m[13] = ms.m[13];
        md.m[14] = ms.m[14];
        md.m[15] = 1.0f;
    }
}

}  // namespace

// ---- [basics] -----------------------------------------------------------------

PxMatrix& PxMatrixUnit(PxMatrix& m)
{
    m = PX_UNIT_MATRIX;
    return m;
}

PxMatrix& PxMatrixInit(PxMatrix& m) { return PxMatrixUnit(m); }
void PxMatrixCopy(PxMatrix& md, const PxMatrix& ms) { md = ms; }

// ---- [inverse and product] ----------------------------------------------------

void PxMatrixInvert(PxMatrix& md, const PxMatrix& ms)
{
    // a[r][c] is row r, column c of the 3x3 part.
    const PxFloat32 a00 = ms.m[0], a10 = ms.m[1], a20 = ms.m[2];
    // Every input element is copied to a local before md is written; the in-place overload relies
    // on this.
    const PxFloat32 a01 = ms.m[4], a11 = ms.m[5], a21 = ms.m[6];
    const PxFloat32 a02 = ms.m[8], a12 = ms.m[9], a22 = ms.m[10];
    const PxFloat32 tx = ms.m[12], ty = ms.m[13], tz = ms.m[14];

    // These three cofactors of the first row give the determinant and, once divided by it, the
    // first column of the inverse.
    const PxFloat32 c00 = a11 * a22 - a12 * a21;
    const PxFloat32 c01 = a12 * a20 - a10 * a22;
    const PxFloat32 c02 = a10 * a21 - a11 * a20;
    const PxFloat32 det = a00 * c00 + a01 * c01 + a02 * c02;
    // Only an exact 0 counts as singular; a tiny determinant goes on and gives huge elements. The
    // singular result is zero throughout, so m[15] is 0 there and 1 after a real inverse.
    if (det == 0.0f) {
        for (PxFloat32& e : md.m) e = 0.0f;
        return;
    }
    const PxFloat32 inv = 1.0f / det;
    // b = adj(a) / det; b[r][c] = cofactor[c][r] / det.
    const PxFloat32 b00 = c00 * inv;
    const PxFloat32 b01 = (a02 * a21 - a01 * a22) * inv;
    const PxFloat32 b02 = (a01 * a12 - a02 * a11) * inv;
    const PxFloat32 b10 = c01 * inv;
    const PxFloat32 b11 = (a00 * a22 - a02 * a20) * inv;
    const PxFloat32 b12 = (a02 * a10 - a00 * a12) * inv;
    const PxFloat32 b20 = c02 * inv;
    const PxFloat32 b21 = (a01 * a20 - a00 * a21) * inv;
    const PxFloat32 b22 = (a00 * a11 - a01 * a10) * inv;

    md.m[0] = b00;  md.m[1] = b10;  md.m[2] = b20;  md.m[3] = 0.0f;
    md.m[4] = b01;  md.m[5] = b11;  md.m[6] = b21;  md.m[7] = 0.0f;
    md.m[8] = b02;  md.m[9] = b12;  md.m[10] = b22; md.m[11] = 0.0f;
    // The inverse translation is -(b x t). For an x scale of 2 and a translation of 10, b00 is 0.5
    // and m[12] is -5, so 16 goes back to 8 - 5 = 3.
    md.m[12] = -(b00 * tx + b01 * ty + b02 * tz);
    md.m[13] = -(b10 * tx + b11 * ty + b12 * tz);
    md.m[14] = -(b20 * tx + b21 * ty + b22 * tz);
    md.m[15] = 1.0f;
}

void PxMatrixInvert(PxMatrix& md) { PxMatrixInvert(md, md); }
// This is the general inverse, so a scale in ms is inverted as well.
void PxMatrixInvertNoScale(PxMatrix& md, const PxMatrix& ms) { PxMatrixInvert(md, ms); }

void PxMatrixMul(PxMatrix& md, const PxMatrix& ms1, const PxMatrix& ms2)
{
    // The product is built aside because md may be either factor, as in the two-argument form.
    PxMatrix out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Both factors are taken as affine: their bottom rows are not read but assumed to be
            // 0, 0, 0, 1. For points, ms2 acts first and ms1 second.
            PxFloat32 sum = ms1.m[r] * ms2.m[4 * c] + ms1.m[4 + r] * ms2.m[4 * c + 1] +
                            ms1.m[8 + r] * ms2.m[4 * c + 2];
            // Only the translation column of ms2 has an implied bottom element of 1, so only it
            // picks up the translation of ms1.
            if (c == 3) sum += ms1.m[12 + r];
            out.m[4 * c + r] = sum;
        }
        out.m[4 * c + 3] = (c == 3) ? 1.0f : 0.0f;
    }
    md = out;
}

// The new factor goes on the right, so it acts on a point before what md already held.
void PxMatrixMul(PxMatrix& md, const PxMatrix& ms1) { PxMatrixMul(md, md, ms1); }

// ---- [transforms] -------------------------------------------------------------

void PxMatrixCalcPoint(PxVector& pd, const PxMatrix& m, const PxVector& ps)
{
    // The locals let pd and ps be the same vector; otherwise the new x would leak into y and z.
    // The bottom row is not read and there is no divide by w.
    const PxFloat32 x = ps.x, y = ps.y, z = ps.z;
    pd.x = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    pd.y = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    pd.z = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
    pd.w = 1.0f;
}

void PxMatrixCalcPoint(PxVector& pd, const PxMatrix& m) { PxMatrixCalcPoint(pd, m, pd); }

void PxMatrixCalcVector(PxVector& vd, const PxMatrix& m, const PxVector& vs)
{
    const PxFloat32 x = vs.x, y = vs.y, z = vs.z;
    // The translation is left out, as suits directions and offsets. The result is not normalized,
    // so a scale in m changes its length.
    vd.x = m.m[0] * x + m.m[4] * y + m.m[8] * z;
    vd.y = m.m[1] * x + m.m[5] * y + m.m[9] * z;
    vd.z = m.m[2] * x + m.m[6] * y + m.m[10] * z;
    vd.w = 1.0f;
}

void PxMatrixCalcVector(PxVector& vd, const PxMatrix& m) { PxMatrixCalcVector(vd, m, vd); }

// ---- [translation and rotation parts] -----------------------------------------

void PxMatrixGetTranslate(PxVector& v, const PxMatrix& m)
{
    // v.w is not written and keeps whatever it held.
    v.x = m.m[12];
    v.y = m.m[13];
    v.z = m.m[14];
}

void PxMatrixSetTranslate(PxMatrix& m, const PxVector& v)
{
    m.m[12] = v.x;
    m.m[13] = v.y;
    m.m[14] = v.z;
    m.m[15] = 1.0f;
}

void PxMatrixSetTranslate(PxMatrix& m, const PxMatrix& mr)
{
    // The bottom element m[15] comes along from mr, whereas the vector form sets it to 1.
    for (int k = 12; k < 16; ++k) m.m[k] = mr.m[k];
}

void PxMatrixUnitTranslate(PxMatrix& md, const PxMatrix& ms)
{
    md = ms;
    PxMatrixUnitTranslate(md);
}

void PxMatrixUnitTranslate(PxMatrix& md)
{
    for (int k = 12; k < 16; ++k) md.m[k] = PX_UNIT_MATRIX.m[k];
}

void PxMatrixUnitRotate(PxMatrix& md)
{
    // Scale goes with the rotation, since both live in these three columns; the translation stays.
    for (int k = 0; k < 12; ++k) md.m[k] = PX_UNIT_MATRIX.m[k];
}

void PxMatrixSetRotate(PxMatrix& m, const PxMatrix& mr)
{
    for (int k = 0; k < 12; ++k) m.m[k] = mr.m[k];
}

void PxMatrixGetRotate(PxMatrix& mr, const PxMatrix& m)
{
    // The last column of mr is not written, so the caller must have filled it; a
    // default-constructed matrix holds unset floats there.
    for (int k = 0; k < 12; ++k) mr.m[k] = m.m[k];
}

// ---- [builders] ---------------------------------------------------------------

void PxMatrixTranslate(PxMatrix& md, const PxVector& v) { TranslateMatrix(md, md, v.x, v.y, v.z); }
void PxMatrixTranslate(PxMatrix& md, const PxVector& v, const PxMatrix& ms)
{
    TranslateMatrix(md, ms, v.x, v.y, v.z);
}
void PxMatrixTranslateXYZ(PxMatrix& md, PxFloat32 tx, PxFloat32 ty, PxFloat32 tz)
{
    TranslateMatrix(md, md, tx, ty, tz);
}
void PxMatrixTranslateX(PxMatrix& md, PxFloat32 tx) { TranslateMatrix(md, md, tx, 0.0f, 0.0f); }
void PxMatrixTranslateY(PxMatrix& md, PxFloat32 ty) { TranslateMatrix(md, md, 0.0f, ty, 0.0f); }
void PxMatrixTranslateY(PxMatrix& md, PxFloat32 ty, const PxMatrix& ms)
{
    TranslateMatrix(md, ms, 0.0f, ty, 0.0f);
}
void PxMatrixTranslateZ(PxMatrix& md, PxFloat32 tz) { TranslateMatrix(md, md, 0.0f, 0.0f, tz); }
void PxMatrixTranslateZ(PxMatrix& md, PxFloat32 tz, const PxMatrix& ms)
{
    TranslateMatrix(md, ms, 0.0f, 0.0f, tz);
}

// About X, Y turns toward Z; about Y, Z toward X; about Z, X toward Y.
void PxMatrixRotateX(PxMatrix& md, PxAngle rx) { RotateColumns(md, md, 1, 2, rx); }
void PxMatrixRotateX(PxMatrix& md, PxAngle rx, const PxMatrix& ms) { RotateColumns(md, ms, 1, 2, rx); }
// The column order 2, 0 makes Z turn toward X; passing 0, 2 would reverse the sense of the angle.
void PxMatrixRotateY(PxMatrix& md, PxAngle ry) { RotateColumns(md, md, 2, 0, ry); }
void PxMatrixRotateY(PxMatrix& md, PxAngle ry, const PxMatrix& ms) { RotateColumns(md, ms, 2, 0, ry); }
void PxMatrixRotateZ(PxMatrix& md, PxAngle rz) { RotateColumns(md, md, 0, 1, rz); }
void PxMatrixRotateZ(PxMatrix& md, PxAngle rz, const PxMatrix& ms) { RotateColumns(md, ms, 0, 1, rz); }

void PxMatrixRotateXYZ(PxMatrix& md, PxAngle rx, PxAngle ry, PxAngle rz)
{
    // Each builder multiplies on the right, so md becomes md x Rz x Ry x Rx and a point turns
    // about X first, then Y, then Z.
    PxMatrixRotateZ(md, rz);
    PxMatrixRotateY(md, ry);
    PxMatrixRotateX(md, rx);
}

void PxMatrixRotate(PxMatrix& md, const PxRotation& r) { PxMatrixRotateXYZ(md, r.x, r.y, r.z); }

void PxMatrixRotateZXY(PxMatrix& md, PxAngle rx, PxAngle ry, PxAngle rz)
{
    // Here a point turns about Z, then X, then Y. With rx and rz a quarter turn and ry 0, (1, 0,
    // 0) ends at (0, 0, 1), while PxMatrixRotateXYZ takes it to (0, 1, 0).
    PxMatrixRotateY(md, ry);
    PxMatrixRotateX(md, rx);
    PxMatrixRotateZ(md, rz);
}

void PxMatrixRotateXRadian(PxMatrix& md, PxFloat32 rad) { PxMatrixRotateX(md, PxRadAng(rad)); }
void PxMatrixRotateYRadian(PxMatrix& md, PxFloat32 rad) { PxMatrixRotateY(md, PxRadAng(rad)); }

void PxMatrixScale(PxMatrix& md, const PxVector& v) { ScaleMatrix(md, md, v.x, v.y, v.z); }
void PxMatrixScaleXYZ(PxMatrix& md, PxFloat32 sx, PxFloat32 sy, PxFloat32 sz)
{
    // Later builders work in the scaled axes: after sx = 2, PxMatrixTranslateX by 3 moves the
    // origin by 6 along the old x axis. A factor of 0 leaves a matrix for which PxMatrixInvert
    // gives all zeros.
    ScaleMatrix(md, md, sx, sy, sz);
}
void PxMatrixScaleXYZ(PxMatrix& md, PxFloat32 sx, PxFloat32 sy, PxFloat32 sz, const PxMatrix& ms)
{
    ScaleMatrix(md, ms, sx, sy, sz);
}
