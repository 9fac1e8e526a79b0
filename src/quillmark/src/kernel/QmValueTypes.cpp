// Out-of-line members of the value types.
#include "QmValueTypes.h"
#include "QmkBase.h"
#include "QmkMath.h"

QmVector& QmVector::Unit()
{
    QmkVectorNormalize(this, nullptr);
    return *this;
}

QmColor QmColorReal::GetColor() const
{
    // 0.5 gives 127.5, cut to 127; 1.5 gives 382 (0x17E), of which the mask keeps 0x7E. Without
    // the mask the excess bits would spill into the neighbouring channel.
    const auto byte = [](QmFloat32 c) { return QmColor(QmkF32S32(c * 255.0f)) & 0xFFu; };
    return (byte(_r) << 24) | (byte(_g) << 16) | (byte(_b) << 8) | byte(_a);
}

void QmColorReal::SetColor(QmColor packed)
{
    constexpr QmFloat32 k = 0.003921569f;
    _r = QmFloat32((packed >> 24) & 0xFF) * k;
    _g = QmFloat32((packed >> 16) & 0xFF) * k;
    _b = QmFloat32((packed >> 8) & 0xFF) * k;
    _a = QmFloat32(packed & 0xFF) * k;
}
