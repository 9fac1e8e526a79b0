// Blur belt 2.
#include "FnrBlurBelt2Mom.h"

#include "QmkPrimitive.h"

#include <cmath>

_fnmBlurBelt2::_fnmBlurBelt2(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmBlurBelt(t, b, l), m_fUVScale(1.0f)
{
    if (GetParamNum() < kParamWords2) SetError();
}

void _fnmBlurBelt2::ExecCalling1st(QmMatrix* m, float rate)
{
    // The engine's checks and allocations first; the scale only once they held.
    _fnmBlurBelt::ExecCalling1st(m, rate);
    if (CheckError()) return;
    m_fUVScale = _pParam[37].fnd_f32;
}

// U by the length walked from the newest pair's point-2 side back along the
// odd vertices; the two end vertices keep what the belt gave them.
void _fnmBlurBelt2::_AfterUpdateVertex()
{
    _qmkPrimitivePolygon* v = _Vertices();
    const QmSint32 n = _VertexNum();
    if (!v) return;
    float length = 0.0f;
    for (QmSint32 r = n - 3; r >= 0; r -= 2) {
        const float dx = v[r + 2]._Posx - v[r]._Posx, dy = v[r + 2]._Posy - v[r]._Posy, dz = v[r + 2]._Posz - v[r]._Posz;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
        const float u = m_fUVScale != 0.0f ? length / m_fUVScale : length;
        v[r].SetUV(u, 0.0f);
        v[r + 1].SetUV(u, 1.0f);
    }
}
