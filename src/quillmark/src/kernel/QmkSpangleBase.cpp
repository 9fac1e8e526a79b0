// Renderable base and the model-renderable base: neutral defaults.
#include "QmkSpangleBase.h"

namespace {

void Identity(QmMatrix* out) { qnMakeUnitMatrix(out); }

}  // namespace

// ---- QmkSpangleBase ------------------------------------------------------------------
QmkSpangleBase::QmkSpangleBase()
    : _MaterialColor{0, 0, 0, 0}, _Color{0, 0, 0, 0}, _BlendType(3), _SortGroup(0), _DrawAction(1), _Flags(0)
{
    SetTag(QMK_TAG('Q', 'P', 'S', 'B'));
    // The member initializers do not cover _Matrix, so it is set here; its translation is then
    // zero, which GetDistanceToCamera(QmVector*) reads.
    Identity(&_Matrix);
}

QmkSpangleBase::~QmkSpangleBase() = default;

// Negative, which the squared distance of the overload below cannot be, so the two results stay
// distinguishable.
QmFloat32 QmkSpangleBase::GetDistanceToCamera(QmkCamera*) { return -1.0f; }

QmFloat32 QmkSpangleBase::GetDistanceToCamera(QmVector* point)
{
    const QmFloat32 dx = _Matrix.m[12] - point->x;
    const QmFloat32 dy = _Matrix.m[13] - point->y;
    const QmFloat32 dz = _Matrix.m[14] - point->z;
    // The squared distance, with no root taken: an offset of (3, 4, 0) gives 25, not 5. It still
    // orders objects by nearness, but must not be compared with plain lengths.
    return dx * dx + dy * dy + dz * dz;
}

QmFloat32 QmkSpangleBase::GetZDistanceToCamera(QmkCamera*) { return -1.0f; }

QmUint32 QmkSpangleBase::GetNodeMatrix(QmMatrix* out, QmUint32)
{
    // out is filled even though the result is 0, so a caller that ignores the result still holds a
    // valid matrix. The other node getters below do the same.
    Identity(out);
    return 0;
}

// The matrix passed in is ignored; the output is the identity, not that matrix.
QmUint32 QmkSpangleBase::GetNodeConverted(QmMatrix* out, const QmMatrix*, QmSint32)
{
    Identity(out);
    return 0;
}

QmUint32 QmkSpangleBase::GetNodeMatrix(QmMatrix* out, char*)
{
    Identity(out);
    return 0;
}

QmUint32 QmkSpangleBase::GetNodeConverted(QmMatrix* out, const QmMatrix*, char*)
{
    Identity(out);
    return 0;
}

// Returns 1, unlike the node getters, and leaves the matrix unwritten, so the caller must have
// initialized it.
QmUint32 QmkSpangleBase::GetCalculateMotionMoved(QmMatrix*, QmUint32, QmFloat32) { return 1; }
void QmkSpangleBase::SetUV(QmUint32, QmFloat32, QmFloat32) {}
void QmkSpangleBase::SetUV(QmUint32, QmFloat32, QmFloat32, QmFloat32, QmFloat32) {}
void QmkSpangleBase::AddUV(QmUint32, QmFloat32, QmFloat32) {}
void QmkSpangleBase::AddUV(QmUint32, QmFloat32, QmFloat32, QmFloat32, QmFloat32) {}
void QmkSpangleBase::SetMotionFrame(QmFloat32) {}
void QmkSpangleBase::SetMotionFrame(QmUint32, QmFloat32) {}
// Frames given to the base setters are dropped, so this is 0 for every type.
QmFloat32 QmkSpangleBase::GetMotionFrame(QmUint32) { return 0.0f; }
void QmkSpangleBase::SetPictrelActionNo(QmUint32) {}
void QmkSpangleBase::SetTextureSurfaceNumber(QmUint32) {}
void QmkSpangleBase::SetMotionLinkFrame(QmFloat32, QmFloat32) {}
QmUint32 QmkSpangleBase::InitMultiDrawObject(QmSint32, QmMatrix*) { return 0; }
void QmkSpangleBase::DirectDrawInitial(QmMatrix*) {}

// Combines c into dst in place, alpha included. Nothing is clamped: adding 0.5 to 0.75 gives 1.25,
// and subtracting 0.5 from 0.25 gives -0.25. An unknown mode leaves dst as it was.
void QmkSpangleBase::CtrlColor(QmColorReal* dst, QmUint32 mode, const QmColorReal* c)
{
    switch (mode) {
    case QMK_COLOR_BLEND_MODULATION:
        dst->_r *= c->_r; dst->_g *= c->_g; dst->_b *= c->_b; dst->_a *= c->_a;
        break;
    case QMK_COLOR_BLEND_ADDITION:
        dst->_r += c->_r; dst->_g += c->_g; dst->_b += c->_b; dst->_a += c->_a;
        break;
    case QMK_COLOR_BLEND_SUBTRACTION:
        dst->_r -= c->_r; dst->_g -= c->_g; dst->_b -= c->_b; dst->_a -= c->_a;
        break;
    case QMK_COLOR_BLEND_REPLACE:
        *dst = *c;
        break;
    default:
        break;
    }
}

// ---- QmkSpangleObject ----------------------------------------------------------------
QmkSpangleObject::QmkSpangleObject()
    : _OffsetU(0), _OffsetV(0), _MotionNo(0), _MotionFrame{0, 0, 0}, _MotionLinkFrame(0), _MotionLinkRate(0),
      _TexLayer(0), _TexSurfaceNumber(-1)
{
    // Replaces the tag that the QmkSpangleBase constructor has just set.
    SetTag(QMK_TAG('Q', 'B', 'P', 'M'));
}

QmkSpangleObject::~QmkSpangleObject() = default;

// Returns 0 without touching the resource; a derived class has to supply the real attachment.
QmUint32 QmkSpangleObject::AttachResource(QmkEssenceBase*) { return 0; }
void QmkSpangleObject::ServerDraw(uint8_t) {}
// Without a type the frame goes to entry 0, the same as passing type 0 to the overload below.
void QmkSpangleObject::SetMotionFrame(QmFloat32 frame) { _MotionFrame[0] = frame; }

void QmkSpangleObject::SetMotionFrame(QmUint32 type, QmFloat32 frame)
{
    // The bound check protects the array: an out-of-range type is dropped silently here and reads
    // back as 0 in GetMotionFrame.
    if (type < QMK_MOTION_TYPE_NUM) _MotionFrame[type] = frame;
}

QmFloat32 QmkSpangleObject::GetMotionFrame(QmUint32 type)
{
    return type < QMK_MOTION_TYPE_NUM ? _MotionFrame[type] : 0.0f;
}

void QmkSpangleObject::SetMotionLinkFrame(QmFloat32 frame, QmFloat32 rate)
{
    // Both values are only stored; neither changes _MotionFrame.
    _MotionLinkFrame = frame;
    _MotionLinkRate = rate;
}

void QmkSpangleObject::DirectDrawInitial(QmMatrix*) {}
