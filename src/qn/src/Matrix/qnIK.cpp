// One- and two-bone inverse kinematics: aiming a joint's X axis at a target,
// the cosine theorem and the two solvers. Each bone lies along its joint's
// local X axis; effector targets are positions in base space.
#include "Matrix/qnMatrix_local.h"

#include <cmath>

using namespace qnlocal;

void qnRotateXMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c)
{
    qnRotateXMatrixSinCos(mtx, mtx, s, c);
}

void qnRotateYMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c)
{
    qnRotateYMatrixSinCos(mtx, mtx, s, c);
}

void qnRotateZMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c)
{
    qnRotateZMatrixSinCos(mtx, mtx, s, c);
}

void qnAdjustMatrixXaxis(QNS_MATRIX* mtx, const QNS_VECTOR* pos)
{
    const Float x = pos->x, y = pos->y, z = pos->z;
    const Float hsq = x * x + y * y;
    const Float lsq = hsq + z * z;
    constexpr Float eps2 = QN_SIIK_EPSILON * QN_SIIK_EPSILON;
    // A target at the joint gives no direction; on the local Z axis the turn
    // about Z is undefined but the turn about Y alone still aims at it.
    if (lsq < eps2) return;
    const Float h = qnSqrt(hsq);
    if (hsq >= eps2) qnRotateZMatrixSinCosFast(mtx, y / h, x / h);
    const Float g = qnInvertSqrt(lsq);
    qnRotateYMatrixSinCosFast(mtx, -z * g, h * g);
}

namespace {

// Sine and cosine of the angle between sides a and b opposite c; the cosine
// is clamped to [-1, 1]. Zero sides of a degenerate triangle (a target at the
// joint with equal bones) give 0/0: that angle counts as 0 instead of NaN.
void CosineTheorem(Float* s, Float* c, Float a, Float b, Float opp)
{
    const Float cs = (a * a + b * b - opp * opp) / (2.0f * a * b);
    if (std::isnan(cs)) {
        *s = 0.0f;
        *c = 1.0f;
    } else if (cs > 1.0f) {
        *s = 0.0f;
        *c = 1.0f;
    } else if (cs < -1.0f) {
        *s = 0.0f;
        *c = -1.0f;
    } else {
        *s = qnSqrt(1.0f - cs * cs);
        *c = cs;
    }
}

// The point p of target in jnt's local space.
QNS_VECTOR LocalTarget(const QNS_MATRIX* jnt, const QNS_MATRIX* eff)
{
    QNS_MATRIX inv;
    qnInvertMatrix(&inv, jnt);
    const QNS_VECTOR t = {eff->m[12], eff->m[13], eff->m[14]};
    QNS_VECTOR p;
    qnTransformVector(&p, &inv, &t);
    return p;
}

// R = unit matrix with eff's 3x3 part; eff's 3x3 part becomes from's.
QNS_MATRIX TakeOrientation(QNS_MATRIX* eff, const QNS_MATRIX* from)
{
    QNS_MATRIX r = qngUnitMatrix;
    Copy3x3(&r, eff);
    Copy3x3(eff, from);
    return r;
}

}  // namespace

void qnCalcCosineTheorem(Float* sin, Float* cos, Float a, Float b, Float c)
{
    CosineTheorem(sin, cos, a, b, c);
}

void qnCalcCosineTheorem2(Float* sin0, Float* cos0, Float* sin1, Float* cos1, Float a, Float b, Float c)
{
    CosineTheorem(sin0, cos0, a, b, c);
    CosineTheorem(sin1, cos1, a, c, b);
}

void qnCalc1BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt1motmtx, QNS_MATRIX* effmtx, Float lbone1)
{
    const QNS_VECTOR p = LocalTarget(jnt1mtx, effmtx);
    qnAdjustMatrixXaxis(jnt1mtx, &p);
    const Float k = jnt1motmtx->m[0];
    qnScaleMatrix(jnt1motmtx, jnt1motmtx, 1.0f / k, 1.0f, 1.0f);
    qnMultiplyMatrix(jnt1mtx, jnt1mtx, jnt1motmtx);
    const QNS_MATRIX r = TakeOrientation(effmtx, jnt1mtx);
    const QNS_VECTOR tip = {k * lbone1, 0.0f, 0.0f};
    QNS_VECTOR w;
    qnTransformVector(&w, jnt1mtx, &tip);
    qnCopyVectorMatrixTranslation(effmtx, &w);
    qnMultiplyMatrix(effmtx, effmtx, &r);
    qnScaleMatrix(jnt1mtx, jnt1mtx, k, 1.0f, 1.0f);
    qnScaleMatrix(effmtx, effmtx, k, 1.0f, 1.0f);
}

void qnCalc2BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt1motmtx, QNS_MATRIX* jnt2mtx, QNS_MATRIX* jnt2motmtx,
                     QNS_MATRIX* effmtx, Float lbone1, Float lbone2, QNE_BOOL zpref)
{
    const QNS_VECTOR p = LocalTarget(jnt1mtx, effmtx);
    const Float d = qnLengthVector(&p);
    qnAdjustMatrixXaxis(jnt1mtx, &p);

    const Float k1 = jnt1motmtx->m[0];
    Float k2 = jnt2motmtx->m[0];
    qnScaleMatrix(jnt1motmtx, jnt1motmtx, 1.0f / k1, 1.0f, 1.0f);
    qnScaleMatrix(jnt2motmtx, jnt2motmtx, 1.0f / k2, 1.0f, 1.0f);
    k2 = k1 * k2;
    const Float L1 = k1 * lbone1, L2 = lbone2 * k2;
    Float s1, c1, s2, c2;
    qnCalcCosineTheorem2(&s1, &c1, &s2, &c2, L1, d, L2);

    qnMultiplyMatrix(jnt1mtx, jnt1mtx, jnt1motmtx);
    qnRotateZMatrixSinCosFast(jnt1mtx, zpref ? s1 : -s1, c1);
    qnTranslateMatrix(jnt2mtx, jnt1mtx, L1, 0.0f, 0.0f);
    qnRotateZMatrixSinCosFast(jnt2mtx, zpref ? -s2 : s2, -c2);
    jnt2motmtx->m[12] = jnt2motmtx->m[13] = jnt2motmtx->m[14] = 0.0f;
    qnMultiplyMatrix(jnt2mtx, jnt2mtx, jnt2motmtx);

    const QNS_MATRIX r = TakeOrientation(effmtx, jnt2mtx);
    if (d > L1 + L2) {
        // Out of reach: the end of the straightened chain.
        const Float* P1 = &jnt1mtx->m[12];
        const Float* P2 = &jnt2mtx->m[12];
        for (int i = 0; i < 3; ++i) effmtx->m[12 + i] = (P2[i] * (L1 + L2) - P1[i] * L2) / L1;
    }
    qnMultiplyMatrix(effmtx, effmtx, &r);
    qnScaleMatrix(jnt1mtx, jnt1mtx, k1, 1.0f, 1.0f);
    qnScaleMatrix(jnt2mtx, jnt2mtx, k2, 1.0f, 1.0f);
    qnScaleMatrix(effmtx, effmtx, k2, 1.0f, 1.0f);
}
