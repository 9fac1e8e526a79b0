// Vector operations (the Fast twins read and write x, y, z and keep w) and
// the matrix stack over a caller's buffer.
#include "Math/qnMath.h"

// ---- vectors -----------------------------------------------------------------
// One body for both vector records; V is QNS_VECTOR or QNS_VECTORFAST.
namespace {

// The sums go through locals before d is written, so d may be a or b. Sub and ScaleAdd follow the
// same pattern.
template <class V> inline void Add(V* d, const V* a, const V* b)
{
    const Float x = a->x + b->x, y = a->y + b->y, z = a->z + b->z;
    d->x = x; d->y = y; d->z = z;
}
template <class V> inline void Sub(V* d, const V* a, const V* b)
{
    const Float x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
    d->x = x; d->y = y; d->z = z;
}
// Needs no locals even when d is a, since each component depends only on itself.
template <class V> inline void Scale(V* d, const V* a, Float s)
{
    d->x = a->x * s; d->y = a->y * s; d->z = a->z * s;
}
// Computes a + b * s, for example a position moved by a velocity b over a time s.
template <class V> inline void ScaleAdd(V* d, const V* a, const V* b, Float s)
{
    const Float x = a->x + b->x * s, y = a->y + b->y * s, z = a->z + b->z * s;
    d->x = x; d->y = y; d->z = z;
}
// The locals are essential here: each component reads two others, so writing d->x early would
// spoil y and z when d is a or b. X cross Y gives Z.
template <class V> inline void Cross(V* d, const V* a, const V* b)
{
    const Float x = a->y * b->z - a->z * b->y;
    const Float y = a->z * b->x - a->x * b->z;
    const Float z = a->x * b->y - a->y * b->x;
    d->x = x; d->y = y; d->z = z;
}
template <class V> inline Float Dot(const V* a, const V* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
template <class V> inline Float DistSq(const V* a, const V* b)
{
    const Float x = b->x - a->x, y = b->y - a->y, z = b->z - a->z;
    return x * x + y * y + z * z;
}
// Only a squared length of exactly 0 fails, leaving a zero vector and QNE_FALSE. Very small
// components can also end here, because their squares underflow to 0.
template <class V> inline QNE_BOOL Normalize(V* d, const V* a)
{
    const Float sq = Dot(a, a);
    if (sq == 0.0f) {
        d->x = d->y = d->z = 0.0f;
        return QNE_FALSE;
    }
    Scale(d, a, qnInvertSqrt(sq));
    return QNE_TRUE;
}
// Treats a as a point with an implied fourth component of 1, so the translation is added. The
// bottom row is not read and there is no division by w.
template <class V> inline void Transform(V* d, const QNS_MATRIX* mtx, const V* a)
{
    const Float* m = mtx->m;
    const Float x = a->x, y = a->y, z = a->z;
    d->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    d->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    d->z = m[2] * x + m[6] * y + m[10] * z + m[14];
}
// Leaves out the translation, as suits directions. The 3x3 part is applied as it is, so scale
// changes the length: with a scale of 2, (0, 1, 0) becomes (0, 2, 0).
template <class V> inline void TransformNormal(V* d, const QNS_MATRIX* mtx, const V* a)
{
    const Float* m = mtx->m;
    const Float x = a->x, y = a->y, z = a->z;
    d->x = m[0] * x + m[4] * y + m[8] * z;
    d->y = m[1] * x + m[5] * y + m[9] * z;
    d->z = m[2] * x + m[6] * y + m[10] * z;
}

}  // namespace

void qnAddVector(QNS_VECTOR* d, const QNS_VECTOR* a, const QNS_VECTOR* b) { Add(d, a, b); }
void qnSubtractVector(QNS_VECTOR* d, const QNS_VECTOR* a, const QNS_VECTOR* b) { Sub(d, a, b); }
void qnScaleVector(QNS_VECTOR* d, const QNS_VECTOR* a, Float s) { Scale(d, a, s); }
void qnScaleAddVector(QNS_VECTOR* d, const QNS_VECTOR* a, const QNS_VECTOR* b, Float s) { ScaleAdd(d, a, b, s); }
void qnCrossProductVector(QNS_VECTOR* d, const QNS_VECTOR* a, const QNS_VECTOR* b) { Cross(d, a, b); }
Float qnDotProductVector(const QNS_VECTOR* a, const QNS_VECTOR* b) { return Dot(a, b); }
Float qnLengthVector(const QNS_VECTOR* v) { return qnSqrt(Dot(v, v)); }
// Saves the square root, which is enough for comparing lengths against a squared limit.
Float qnLengthSqVector(const QNS_VECTOR* v) { return Dot(v, v); }
Float qnDistanceVector(const QNS_VECTOR* a, const QNS_VECTOR* b) { return qnSqrt(DistSq(a, b)); }
Float qnDistanceSqVector(const QNS_VECTOR* a, const QNS_VECTOR* b) { return DistSq(a, b); }
QNE_BOOL qnNormalizeVector(QNS_VECTOR* d, const QNS_VECTOR* a) { return Normalize(d, a); }
void qnCopyVector(QNS_VECTOR* d, const QNS_VECTOR* a) { *d = *a; }
void qnTransformVector(QNS_VECTOR* d, const QNS_MATRIX* m, const QNS_VECTOR* a) { Transform(d, m, a); }
void qnTransformNormalVector(QNS_VECTOR* d, const QNS_MATRIX* m, const QNS_VECTOR* a) { TransformNormal(d, m, a); }

void qnAddVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { Add(d, a, b); }
void qnSubtractVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { Sub(d, a, b); }
void qnScaleVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a, Float s) { Scale(d, a, s); }
void qnScaleAddVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a, const QNS_VECTORFAST* b, Float s) { ScaleAdd(d, a, b, s); }
void qnCrossProductVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { Cross(d, a, b); }
Float qnDotProductVectorFast(const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { return Dot(a, b); }
Float qnLengthVectorFast(const QNS_VECTORFAST* v) { return qnSqrt(Dot(v, v)); }
Float qnLengthSqVectorFast(const QNS_VECTORFAST* v) { return Dot(v, v); }
Float qnDistanceVectorFast(const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { return qnSqrt(DistSq(a, b)); }
Float qnDistanceSqVectorFast(const QNS_VECTORFAST* a, const QNS_VECTORFAST* b) { return DistSq(a, b); }
QNE_BOOL qnNormalizeVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a) { return Normalize(d, a); }
// Assigns the whole record, so w is copied too, unlike in the arithmetic functions for this type.
void qnCopyVectorFast(QNS_VECTORFAST* d, const QNS_VECTORFAST* a) { *d = *a; }
void qnTransformVectorFast(QNS_VECTORFAST* d, const QNS_MATRIX* m, const QNS_VECTORFAST* a) { Transform(d, m, a); }
void qnTransformNormalVectorFast(QNS_VECTORFAST* d, const QNS_MATRIX* m, const QNS_VECTORFAST* a) { TransformNormal(d, m, a); }
// Leaves w as it was, so a fresh record still needs its w set elsewhere if anything reads it.
void qnSetUpVectorFast(QNS_VECTORFAST* d, Float x, Float y, Float z) { d->x = x; d->y = y; d->z = z; }

// ---- matrix stack --------------------------------------------------------------
void qnSetUpMatrixStack(QNS_MATRIXSTACK* mstk, QNS_MATRIX* buffer, Uint32 size)
{
    // Size and buffer must be stored before the clear, which reads both. The stack keeps only the
    // pointer, so the caller's buffer must hold size matrices and outlive the stack.
    mstk->nMtx = size;
    mstk->pStackTop = buffer;
    qnClearMatrixStack(mstk);
}

// Returns to the bottom level and makes it the unit matrix. Higher levels keep their old contents
// until a push overwrites them.
void qnClearMatrixStack(QNS_MATRIXSTACK* mstk)
{
    mstk->StackIdx = 0;
    mstk->pCurrent = mstk->pStackTop;
    // With a size of 0 there is no element to write, so the buffer is left alone.
    if (mstk->nMtx > 0) qnMakeUnitMatrix(mstk->pCurrent);
}

// Points into the caller's buffer, so writing through it changes the current level. After a push
// the same pointer refers to the level below the new one.
QNS_MATRIX* qnGetCurrentMatrix(QNS_MATRIXSTACK* mstk)
{
    return mstk->pCurrent;
}

// Replaces the current level without changing the depth. The stack must have room for at least one
// matrix.
void qnSetCurrentMatrix(QNS_MATRIXSTACK* mstk, const QNS_MATRIX* mtx)
{
    *mstk->pCurrent = *mtx;
}

// Adds a level holding mtx, or a duplicate of the current matrix when mtx is null, so that changes
// can be undone by a pop.
QNE_BOOL qnPushMatrix(QNS_MATRIXSTACK* mstk, const QNS_MATRIX* mtx)
{
    // The bottom level takes one place, so a size of 4 allows three pushes. A refused push changes
    // nothing, and the caller must then not make the matching pop.
    if (mstk->StackIdx + 1 >= mstk->nMtx) return QNE_FALSE;
    QNS_MATRIX* next = mstk->pCurrent + 1;
    *next = mtx ? *mtx : *mstk->pCurrent;
    // Moved only after the copy, because the null case reads the old current matrix.
    mstk->pCurrent = next;
    mstk->StackIdx++;
    return QNE_TRUE;
}

void qnPopMatrix(QNS_MATRIXSTACK* mstk)
{
    // The bottom level cannot be removed; an extra pop does nothing and is not reported.
    if (mstk->StackIdx == 0) return;
    mstk->pCurrent--;
    mstk->StackIdx--;
}
