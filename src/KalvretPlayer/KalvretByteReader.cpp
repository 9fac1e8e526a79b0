// Curve-position decoding of the stage file.
#include "KalvretByteReader.h"

#include "KalvretAssert.h"

#include <cmath>

KalvretCurvePos KalvretDecodeCurvePos(float v, PxUint32 curveCount)
{
    const float count = float(curveCount);
    if (v >= count) return KalvretCurvePos{curveCount - 1, 1.0f};   // all bits set with no curve
    KALVRET_ASSERT_EXP(v > -1.0f && curveCount > 0, "GetBezierCurveNum() <= BezT", "BezT = %f, curves = %u",
                       double(v), curveCount);
    if (v < 0.0f) return KalvretCurvePos{0, 0.0f};
    const float whole = std::trunc(v);
    return KalvretCurvePos{PxUint32(whole), v - whole};
}
