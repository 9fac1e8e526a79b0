// Sine and cosine of binary angles for the framework's rotations.
#include "PxMath.h"

#include <cmath>

void PxMathSinCos(PxFloat32* s, PxFloat32* c, PxAngle angle)
{
    // Fold to the first quadrant so that quarter turns come out exact.
    const PxUint32 turn = static_cast<PxUint32>(angle) & 0xFFFFu;
    const PxUint32 quadrant = turn >> 14;
    const double radians = static_cast<double>(turn & 0x3FFFu) * (2.0 * M_PI / 65536.0);
    const PxFloat32 s0 = static_cast<PxFloat32>(std::sin(radians));
    const PxFloat32 c0 = static_cast<PxFloat32>(std::cos(radians));
    PxFloat32 sv, cv;
    switch (quadrant) {
    case 0:  sv = s0;  cv = c0;  break;
    case 1:  sv = c0;  cv = -s0; break;
    case 2:  sv = -s0; cv = -c0; break;
    default: sv = -c0; cv = s0;  break;
    }
    if (s) *s = sv;
    if (c) *c = cv;
}
