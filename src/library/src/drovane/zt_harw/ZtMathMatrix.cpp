// Matrix construction, products and transforms of the math layer; the
// products, inverse and rotations are the low-level library's on the same
// storage. md may be ms everywhere.
// Sections: [whole matrices] [products] [builders] [transforms] [rows and columns]
#include "ZtMath.h"
#include "ZtNotify.h"

#include <cstring>

// ---- [whole matrices] --------------------------------------------------------
ZtMatrix* ZtUnitMatrix(ZtMatrix* md)
{
    *md = PX_UNIT_MATRIX;
    // Returning md lets the call stand inside another expression.
    return md;
}

ZtMatrix* ZtInitMatrix(ZtMatrix* md) { return ZtUnitMatrix(md); }

void ZtUnitMatrixTranslation(ZtMatrix* md)
{
    // Elements 12 to 15 are the fourth column, so this clears the offset and leaves the three axis
    // columns as they were.
    for (int i = 12; i < 16; ++i) md->m[i] = PX_UNIT_MATRIX.m[i];
}

void ZtUnitMatrixRotation(ZtMatrix* md)
{
    // The range also covers m3, m7 and m11, the bottom row under the three axes, which become 0.
    for (int i = 0; i < 12; ++i) md->m[i] = PX_UNIT_MATRIX.m[i];
}

ZtMatrix* ZtCopyMatrix(ZtMatrix* dst, const ZtMatrix* src)
{
    *dst = *src;
    return dst;
}

// memmove rather than memcpy, so p may overlap md's own storage.
void ZtSetMatrix(ZtMatrix* md, const ZtFloat32* p) { std::memmove(md->m, p, sizeof(md->m)); }

void ZtFillMatrix(ZtMatrix* md, ZtFloat32 f)
{
    for (ZtFloat32& e : md->m) e = f;
}

void ZtCopyMatrixRotation(ZtMatrix* dst, const ZtMatrix* src)
{
    for (int i = 0; i < 12; ++i) dst->m[i] = src->m[i];
}

void ZtCopyMatrixTranslation(ZtMatrix* dst, const ZtMatrix* src)
{
    // m15 is copied along with the offset, whereas ZtSetMatrixTranslation writes 1 there.
    for (int i = 12; i < 16; ++i) dst->m[i] = src->m[i];
}

void ZtGetMatrixTranslation(ZtVector* v, const ZtMatrix* m) { v->Set(m->m[12], m->m[13], m->m[14]); }

void ZtSetMatrixTranslation(ZtMatrix* m, const ZtVector* v)
{
    m->m[12] = v->x;
    m->m[13] = v->y;
    m->m[14] = v->z;
    m->m[15] = 1.0f;
}

// ---- [products] --------------------------------------------------------------
void ZtMulMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2)
{
    // QNGLCast passes the same storage to the library, so the product lands directly in md.
    qnMultiplyMatrix(md->QNGLCast(), ms1->QNGLCast(), ms2->QNGLCast());
}

// The operands are swapped on purpose: on a point, ms1 acts first and ms2 second, the reverse of
// ZtMulMatrix.
void ZtMulMatrix4x3(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2) { ZtMulMatrix(md, ms2, ms1); }

void ZtAddMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2)
{
    // m15 is added too: two affine matrices give 2 there, so the sum is not affine. ZtSubMatrix
    // gives 0 in the same place.
    for (int i = 0; i < 16; ++i) md->m[i] = ms1->m[i] + ms2->m[i];
}

void ZtSubMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2)
{
    for (int i = 0; i < 16; ++i) md->m[i] = ms1->m[i] - ms2->m[i];
}

void ZtInvertMatrix(ZtMatrix* md, const ZtMatrix* ms) { qnInvertMatrix(md->QNGLCast(), ms->QNGLCast()); }

// ---- [builders] --------------------------------------------------------------
void ZtScaleMatrix(ZtMatrix* md, const ZtMatrix* ms, const ZtVector* s)
{
    const ZtMatrix src = *ms;
    // The factors are read before the first write to md, so changing md cannot alter them halfway.
    const ZtFloat32 f[3] = {s->x, s->y, s->z};
    for (int c = 0; c < 3; ++c) {
        // Factor c scales the whole of column c, which is what multiplying by S on the right
        // means. With s = (2, 1, 1) only m0, m1 and m2 double; the offset in m12 to m14 is not
        // scaled.
        for (int r = 0; r < 3; ++r) md->m[4 * c + r] = src.m[4 * c + r] * f[c];
        md->m[4 * c + 3] = 0.0f;
    }
    md->m[12] = src.m[12];
    md->m[13] = src.m[13];
    md->m[14] = src.m[14];
    md->m[15] = 1.0f;
}

// The new origin is ms applied to the offset.
void ZtTranslateMatrix(ZtMatrix* md, const ZtMatrix* ms, const ZtVector* t)
{
    const ZtMatrix src = *ms;
    const ZtFloat32 x = t->x, y = t->y, z = t->z;
    for (int i = 0; i < 12; ++i) md->m[i] = src.m[i];
    // The offset is measured along the axes of ms. If ms is a quarter turn about Z with its origin
    // at (1, 0, 0), its X column is (0, 1, 0), and t = (5, 0, 0) gives the origin (1, 5, 0).
    md->m[12] = src.m[0] * x + src.m[4] * y + src.m[8] * z + src.m[12];
    md->m[13] = src.m[1] * x + src.m[5] * y + src.m[9] * z + src.m[13];
    md->m[14] = src.m[2] * x + src.m[6] * y + src.m[10] * z + src.m[14];
    md->m[15] = 1.0f;
}

void ZtTranslateTargetMatrix(ZtMatrix* md, const ZtVector* t) { ZtTranslateMatrix(md, md, t); }

// The low-level rotations leave the bottom row alone when they work in
// place; ours write 0, 0, 0, 1 there in every case.
namespace {

void AffineBottomRow(ZtMatrix* md)
{
    // In column-major storage the bottom row is every fourth element, not four neighbours.
    md->m[3] = md->m[7] = md->m[11] = 0.0f;
    md->m[15] = 1.0f;
}

}  // namespace

void ZtRotateMatrixX(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang)
{
    qnRotateXMatrix(md->QNGLCast(), ms->QNGLCast(), ang);
    // Has to follow the library call, so that whatever the call left in the bottom row is
    // replaced. The other rotations keep the same order.
    AffineBottomRow(md);
}

void ZtRotateMatrixY(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang)
{
    qnRotateYMatrix(md->QNGLCast(), ms->QNGLCast(), ang);
    AffineBottomRow(md);
}

void ZtRotateMatrixZ(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang)
{
    qnRotateZMatrix(md->QNGLCast(), ms->QNGLCast(), ang);
    AffineBottomRow(md);
}

void ZtRotateTargetMatrixX(ZtMatrix* md, ZtAngle32 ang) { ZtRotateMatrixX(md, md, ang); }
void ZtRotateTargetMatrixY(ZtMatrix* md, ZtAngle32 ang) { ZtRotateMatrixY(md, md, ang); }
void ZtRotateTargetMatrixZ(ZtMatrix* md, ZtAngle32 ang) { ZtRotateMatrixZ(md, md, ang); }

void ZtRotateMatrixXYZ(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az)
{
    // A point is turned about X, then Y, then Z.
    qnRotateXYZMatrix(md->QNGLCast(), ms->QNGLCast(), ax, ay, az);
    AffineBottomRow(md);
}

void ZtRotateMatrixZXY(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az)
{
    // ZXY names the order of the turns, not of the arguments: the angles are still passed as x, y,
    // z.
    qnRotateZXYMatrix(md->QNGLCast(), ms->QNGLCast(), ax, ay, az);
    AffineBottomRow(md);
}

void ZtRotateTargetMatrixXYZ(ZtMatrix* md, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az)
{
    ZtRotateMatrixXYZ(md, md, ax, ay, az);
}

void ZtRotateTargetMatrixZXY(ZtMatrix* md, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az)
{
    ZtRotateMatrixZXY(md, md, ax, ay, az);
}

void ZtRotateMatrixXRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad)
{
    // The angle is cut to whole units, so the finest step is 2 pi / 65536, about 0.0001 radian. A
    // quarter turn is 16384 units.
    ZtRotateMatrixX(md, ms, _ztRadianToAngle(rad));
}

void ZtRotateMatrixYRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad)
{
    ZtRotateMatrixY(md, ms, _ztRadianToAngle(rad));
}

void ZtRotateMatrixZRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad)
{
    ZtRotateMatrixZ(md, ms, _ztRadianToAngle(rad));
}

void ZtRotateMatrixXYZRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rx, ZtFloat32 ry, ZtFloat32 rz)
{
    // Each angle is converted on its own, then the three turns are made in one call.
    ZtRotateMatrixXYZ(md, ms, _ztRadianToAngle(rx), _ztRadianToAngle(ry), _ztRadianToAngle(rz));
}

void ZtRotateTargetMatrixXYZRadian(ZtMatrix* md, ZtFloat32 rx, ZtFloat32 ry, ZtFloat32 rz)
{
    ZtRotateMatrixXYZRadian(md, md, rx, ry, rz);
}

// ---- [transforms] ------------------------------------------------------------
namespace {

inline void CalcPoint(ZtVector* dst, const ZtFloat32* m, const ZtVector* src)
{
    // Copied before the first write because dst may be src; otherwise the y line would use the new
    // x.
    const ZtFloat32 x = src->x, y = src->y, z = src->z;
    dst->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    dst->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    dst->z = m[2] * x + m[6] * y + m[10] * z + m[14];
    dst->w = 1.0f;
}

inline void CalcVector(ZtVector* dst, const ZtFloat32* m, const ZtVector* src)
{
    const ZtFloat32 x = src->x, y = src->y, z = src->z;
    // Leaves out m12 to m14, so moving the matrix does not change a direction. As w is set to 1
    // here too, w cannot tell a direction from a point afterwards.
    dst->x = m[0] * x + m[4] * y + m[8] * z;
    dst->y = m[1] * x + m[5] * y + m[9] * z;
    dst->z = m[2] * x + m[6] * y + m[10] * z;
    dst->w = 1.0f;
}

// The source's w is taken as 1.
inline void CalcPointPerspective(ZtVector* dst, const ZtFloat32* m, const ZtVector* src)
{
    const ZtFloat32 x = src->x, y = src->y, z = src->z;
    const ZtFloat32 px = m[0] * x + m[4] * y + m[8] * z + m[12];
    const ZtFloat32 py = m[1] * x + m[5] * y + m[9] * z + m[13];
    const ZtFloat32 pz = m[2] * x + m[6] * y + m[10] * z + m[14];
    const ZtFloat32 pw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // The two branches meet at w' = 1, where both give 1 with the same slope, so there is no jump.
    // For example w' = 4 gives 0.25, w' = 0 gives 2 and w' = -3 gives 5; no value of w' leads to a
    // division by zero.
    const ZtFloat32 u = pw >= 1.0f ? 1.0f / pw : 2.0f - pw;
    dst->x = px * u;
    dst->y = py * u;
    // z stays undivided and w' is kept beside it, so a caller can still work out z / w'.
    dst->z = pz;
    dst->w = pw;
}

}  // namespace

// Works on the matrix itself, without a copy, so here dst must not lie inside m; the array forms
// below allow that.
void ZtCalcPoint(ZtVector* dst, const ZtMatrix* m, const ZtVector* src) { CalcPoint(dst, m->m, src); }
void ZtCalcVector(ZtVector* dst, const ZtMatrix* m, const ZtVector* src) { CalcVector(dst, m->m, src); }

// The matrix is copied first, so dst may overlap it.
void ZtCalcPoints(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num)
{
    const ZtMatrix mat = *m;
    // dst may equal src, as each point is read before it is written. With dst one element past
    // src, each result would overwrite the next input. A num of 0 or less does nothing.
    for (ZtSint32 i = 0; i < num; ++i) CalcPoint(&dst[i], mat.m, &src[i]);
}

void ZtCalcVectors(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num)
{
    const ZtMatrix mat = *m;
    for (ZtSint32 i = 0; i < num; ++i) CalcVector(&dst[i], mat.m, &src[i]);
}

void ZtCalcPointPerspective(ZtVector* dst, const ZtMatrix* m, const ZtVector* src)
{
    CalcPointPerspective(dst, m->m, src);
}

void ZtCalcPointsPerspective(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num)
{
    const ZtMatrix mat = *m;
    // Follows the same overlap rules as ZtCalcPoints, with the divide done separately for each
    // point.
    for (ZtSint32 i = 0; i < num; ++i) CalcPointPerspective(&dst[i], mat.m, &src[i]);
}

// ---- [rows and columns] ------------------------------------------------------
namespace {

bool RotationIndexOk(ZtUint32 index)
{
    // The index is unsigned, so a caller's -1 arrives as a huge number and fails this one test.
    if (index < 3) return true;
    ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_MATRIX_ACCESS);
    return false;
}

}  // namespace

void ZtGetMatrixRotationColumn(ZtVector* rot, const ZtMatrix* mat, ZtUint32 c)
{
    // Checked before any element is touched, so a bad index leaves rot as it was. Column 1 is m4,
    // m5 and m6.
    if (!RotationIndexOk(c)) return;
    *rot = ZtVector(mat->m[4 * c], mat->m[4 * c + 1], mat->m[4 * c + 2], 0.0f);
}

void ZtSetMatrixRotationColumn(ZtMatrix* mat, ZtUint32 c, const ZtVector* rot)
{
    if (!RotationIndexOk(c)) return;
    // Writes three elements and leaves m[4c + 3], the bottom row, alone. The values are stored as
    // given, not normalised.
    mat->m[4 * c] = rot->x;
    mat->m[4 * c + 1] = rot->y;
    mat->m[4 * c + 2] = rot->z;
}

void ZtGetMatrixRotationRow(ZtVector* rot, const ZtMatrix* mat, ZtUint32 r)
{
    if (!RotationIndexOk(r)) return;
    *rot = ZtVector(mat->m[r], mat->m[r + 4], mat->m[r + 8], 0.0f);
}

void ZtSetMatrixRotationRow(ZtMatrix* mat, ZtUint32 r, const ZtVector* rot)
{
    if (!RotationIndexOk(r)) return;
    // A row's elements lie four apart: row 1 is m1, m5 and m9. The fourth, m[r + 12], belongs to
    // the translation and is kept.
    mat->m[r] = rot->x;
    mat->m[r + 4] = rot->y;
    mat->m[r + 8] = rot->z;
}
