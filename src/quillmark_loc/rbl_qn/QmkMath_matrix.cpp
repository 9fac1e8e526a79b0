// Matrix functions of the runtime over qn's maths (which lets a destination
// alias any source).
#include "QmkMath.h"

namespace {

// The result may be md itself, so a function that writes md piece by piece must copy the source
// first, as QmkMatrixTranspose does.
inline const QmMatrix* Src(const QmMatrix* ms, QmMatrix* md) { return ms ? ms : md; }

}  // namespace

void QmkMatrixUnit(QmMatrix* m) { qnMakeUnitMatrix(m); }
// With ms null this copies md onto itself and changes nothing.
void QmkMatrixCopy(QmMatrix* md, const QmMatrix* ms) { *md = *Src(ms, md); }

void QmkMatrixTranslate(QmMatrix* md, const QmVector* v, const QmMatrix* ms)
{
    // Only the matrix source may be null; v is read directly.
    qnTranslateMatrix(md, Src(ms, md), v->x, v->y, v->z);
}

void QmkMatrixTranslateXYZ(QmMatrix* md, QmFloat32 x, QmFloat32 y, QmFloat32 z, const QmMatrix* ms)
{
    qnTranslateMatrix(md, Src(ms, md), x, y, z);
}

void QmkMatrixTranslateX(QmMatrix* md, QmFloat32 t, const QmMatrix* ms) { QmkMatrixTranslateXYZ(md, t, 0, 0, ms); }
void QmkMatrixTranslateY(QmMatrix* md, QmFloat32 t, const QmMatrix* ms) { QmkMatrixTranslateXYZ(md, 0, t, 0, ms); }
void QmkMatrixTranslateZ(QmMatrix* md, QmFloat32 t, const QmMatrix* ms) { QmkMatrixTranslateXYZ(md, 0, 0, t, ms); }

void QmkMatrixRotate(QmMatrix* md, const QmRotation* rot, const QmMatrix* ms)
{
    qnRotateXYZMatrix(md, Src(ms, md), rot->x, rot->y, rot->z);
}

void QmkMatrixRotateXYZ(QmMatrix* md, QmAngle x, QmAngle y, QmAngle z, const QmMatrix* ms)
{
    qnRotateXYZMatrix(md, Src(ms, md), x, y, z);
}

// The arguments stay in x, y, z order although the rotations are applied in another one.
void QmkMatrixRotateZXY(QmMatrix* md, QmAngle x, QmAngle y, QmAngle z, const QmMatrix* ms)
{
    qnRotateZXYMatrix(md, Src(ms, md), x, y, z);
}

void QmkMatrixRotateX(QmMatrix* md, QmAngle a, const QmMatrix* ms) { qnRotateXMatrix(md, Src(ms, md), a); }
void QmkMatrixRotateY(QmMatrix* md, QmAngle a, const QmMatrix* ms) { qnRotateYMatrix(md, Src(ms, md), a); }
void QmkMatrixRotateZ(QmMatrix* md, QmAngle a, const QmMatrix* ms) { qnRotateZMatrix(md, Src(ms, md), a); }

void QmkMatrixRotateXRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms)
{
    // The angle passes through whole angle units and is truncated: 0.001 rad x 10430.378 = 10.43
    // becomes 10 units, about 0.00096 rad. Anything below one unit, about 0.0000959 rad, does not
    // rotate at all.
    QmkMatrixRotateX(md, QmkRadianToAngle(r), ms);
}

void QmkMatrixRotateYRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms)
{
    QmkMatrixRotateY(md, QmkRadianToAngle(r), ms);
}

void QmkMatrixRotateZRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms)
{
    QmkMatrixRotateZ(md, QmkRadianToAngle(r), ms);
}

void QmkMatrixRotateXYZRadian(QmMatrix* md, QmFloat32 rx, QmFloat32 ry, QmFloat32 rz, const QmMatrix* ms)
{
    QmkMatrixRotateXYZ(md, QmkRadianToAngle(rx), QmkRadianToAngle(ry), QmkRadianToAngle(rz), ms);
}

void QmkMatrixScaleXYZ(QmMatrix* md, QmFloat32 x, QmFloat32 y, QmFloat32 z, const QmMatrix* ms)
{
    qnScaleMatrix(md, Src(ms, md), x, y, z);
}

void QmkMatrixScale(QmMatrix* md, const QmVector* v, const QmMatrix* ms) { QmkMatrixScaleXYZ(md, v->x, v->y, v->z, ms); }
// The untouched axes get 1, where the translations above pass 0.
void QmkMatrixScaleX(QmMatrix* md, QmFloat32 s, const QmMatrix* ms) { QmkMatrixScaleXYZ(md, s, 1, 1, ms); }
void QmkMatrixScaleY(QmMatrix* md, QmFloat32 s, const QmMatrix* ms) { QmkMatrixScaleXYZ(md, 1, s, 1, ms); }
void QmkMatrixScaleZ(QmMatrix* md, QmFloat32 s, const QmMatrix* ms) { QmkMatrixScaleXYZ(md, 1, 1, s, ms); }

void QmkMatrixAdd(QmMatrix* md, const QmMatrix* a, const QmMatrix* b)
{
    // Both operands are copied before md is written, so md may be either of them. All 16 elements
    // are added, so the sum of two affine matrices has 2 in its last element, not 1.
    const QmMatrix l = b ? *a : *md;
    const QmMatrix r = b ? *b : *a;
    for (int i = 0; i < 16; ++i) md->m[i] = l.m[i] + r.m[i];
}

void QmkMatrixSub(QmMatrix* md, const QmMatrix* a, const QmMatrix* b)
{
    // Order matters here: with b null, an element 5 in md and 3 in a gives 5 - 3 = 2.
    const QmMatrix l = b ? *a : *md;
    const QmMatrix r = b ? *b : *a;
    for (int i = 0; i < 16; ++i) md->m[i] = l.m[i] - r.m[i];
}

void QmkMatrixMul(QmMatrix* md, const QmMatrix* a, const QmMatrix* b)
{
    if (b) qnMultiplyMatrix(md, a, b);
    else qnMultiplyMatrix(md, md, a);
}

void QmkMatrixInvert(QmMatrix* md, const QmMatrix* ms) { qnInvertMatrix(md, Src(ms, md)); }

void QmkMatrixTranspose(QmMatrix* md, const QmMatrix* ms)
{
    // Copied because md may be the source, and the translation is still needed after the
    // transposition has overwritten md.
    const QmMatrix s = *Src(ms, md);
    qnTransposeMatrix(md, &s);
    md->m[12] = s.m[12];
    md->m[13] = s.m[13];
    md->m[14] = s.m[14];
}

void QmkMatrixCalcPoint(QmVector* pd, const QmMatrix* m, const QmVector* ps)
{
    // A null ps transforms pd in place.
    qnTransformVectorFast(pd, m, ps ? ps : pd);
}

void QmkMatrixCalcVector(QmVector* vd, const QmMatrix* m, const QmVector* vs)
{
    qnTransformNormalVectorFast(vd, m, vs ? vs : vd);
}

void QmkMatrixGetTranslate(QmVector* v, const QmMatrix* m)
{
    // Elements 12 to 14 are the translation column; w of v is left as it was.
    v->x = m->m[12];
    v->y = m->m[13];
    v->z = m->m[14];
}

void QmkMatrixSetTranslate(QmMatrix* m, const QmVector* v)
{
    m->m[12] = v->x;
    m->m[13] = v->y;
    m->m[14] = v->z;
    // Restores the affine corner, whatever it held. The overload below copies that element from mt
    // instead.
    m->m[15] = 1.0f;
}

void QmkMatrixSetTranslate(QmMatrix* m, const QmMatrix* mt)
{
    for (int i = 12; i < 16; ++i) m->m[i] = mt->m[i];
}

// The translation is copied too; a caller that wants the rotation alone must clear it, for example
// with QmkMatrixUnitTranslate.
void QmkMatrixGetRotate(QmMatrix* mr, const QmMatrix* m) { *mr = *m; }
void QmkMatrixSetRotate(QmMatrix* m, const QmMatrix* mr) { *m = *mr; }

void QmkMatrixUnitTranslate(QmMatrix* md, const QmMatrix* ms)
{
    if (ms) *md = *ms;
    md->m[12] = md->m[13] = md->m[14] = 0.0f;
    md->m[15] = 1.0f;
}

void QmkMatrixUnitRotate(QmMatrix* md, const QmMatrix* ms)
{
    if (ms) *md = *ms;
    // Resets the first three columns and leaves the translation column, elements 12 to 15, alone.
    for (int i = 0; i < 12; ++i) md->m[i] = qngUnitMatrix.m[i];
}

void QmkMatrixGetRotateColumn(QmVector* v, const QmMatrix* m, QmUint32 column)
{
    if (column > 2) {
        v->Set(0, 0, 0, 0);
        return;
    }
    // Column 1 reads elements 4, 5 and 6; w is set to 0, so the result is a direction.
    v->Set(m->m[4 * column], m->m[4 * column + 1], m->m[4 * column + 2], 0.0f);
}

void QmkMatrixSetRotateColumn(QmMatrix* m, QmUint32 column, const QmVector* v)
{
    if (column > 2) return;
    // Writes three elements only; the fourth of the column, 4 x column + 3, keeps its value.
    m->m[4 * column] = v->x;
    m->m[4 * column + 1] = v->y;
    m->m[4 * column + 2] = v->z;
}

void QmkMatrixSetElement(QmMatrix* m, QmUint32 row, QmUint32 column, QmFloat32 value)
{
    // Storage runs column by column: row 1, column 3 is element 1 + 4 x 3 = 13, the y translation.
    // Negative arguments wrap to large unsigned values and are ignored.
    if (row < 4 && column < 4) m->m[row + 4 * column] = value;
}

QmFloat32 QmkMatrixGetElement(const QmMatrix* m, QmUint32 row, QmUint32 column)
{
    // A result of 0 can mean a stored zero or an index out of range; the caller cannot tell them
    // apart.
    return row < 4 && column < 4 ? m->m[row + 4 * column] : 0.0f;
}
