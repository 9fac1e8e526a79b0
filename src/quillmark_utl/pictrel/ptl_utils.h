// 2-D transforms of the sprite library: the transform record with its scale
// and rotation parts, inherited colour and visibility, the products that
// carry or drop the parent's scale and rotation, the 32-entry matrix stack,
// and the interpolation formulas of the key-frame tracks.
#pragma once
#include "ptl_types.h"

namespace Pictrel {

// Points are column vectors: (x, y) maps to (m11·x + m12·y + m13,
// m21·x + m22·y + m23). s.. is the scale part, r.. the rotation part, laid
// out alike; matcolor and visible are handed down to children.
struct TMATRIX {
    PtFloat m11, m12, m13, m21, m22, m23, m31, m32, m33;
    PtFloat s11, s12, s13, s21, s22, s23, s31, s32, s33;
    PtFloat r11, r12, r13, r21, r22, r23, r31, r32, r33;
    TCOLOR  matcolor;
    PtBool  visible;
};

// All three parts the identity, opaque white, visible.
inline constexpr TMATRIX s_UnitMatrix = {
    1, 0, 0, 0, 1, 0, 0, 0, 1,
    1, 0, 0, 0, 1, 0, 0, 0, 1,
    1, 0, 0, 0, 1, 0, 0, 0, 1,
    {PT_COLOR_WHITE}, true,
};

// Set by SetNoInheritMode at the start of each scene calculation; they select
// which parts the products carry. Process-wide, like the matrix stack.
extern PtBool s_bNoInheritRotate;
extern PtBool s_bNoInheritScale;
void SetNoInheritMode(PtBool rotate, PtBool scale);

void MatrixMakeIdentity(TMATRIX* mat);       // *mat = s_UnitMatrix
void MatrixMakeIdentityLite(TMATRIX* mat);   // the combined part only
// result = mat1 × mat2; result may be one of the inputs.
void MatrixMultiply(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2);
// Combined part only; colour and visibility too when calcopt, else result's
// own stay. The scale and rotation parts of result keep their values.
void MatrixMultiplyLite(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2, PtBool calcopt);
// Carries the scale part when `scale` (and scale is inherited), the rotation
// part when `rotate` (and rotation is inherited); identity otherwise. Without
// calcopt the colour and visibility are the unit record's, or the result's
// own when both parts are carried.
void MatrixMultiplyOpt(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2, PtBool calcopt, PtBool scale,
                       PtBool rotate);
void PointMultiply(TPOINTF* point, const TMATRIX* matrix);
// Per channel color1 × color2 ÷ 255, cut toward zero; color may alias either.
void ColorCharacter(TCOLOR* color, const TCOLOR* color1, const TCOLOR* color2);

PtFloat PtSin(PtFloat x);   // radians, single precision
PtFloat PtCos(PtFloat x);

// Key-frame segment formulas: val2 is the value at the segment's start, val1
// at its end, frame the distance from the start, maxframe the length.
PtFloat CalcLinear(PtFloat frame, PtFloat maxframe, PtFloat val1, PtFloat val2);
PtFloat CalcHermite(PtFloat frame, PtFloat maxframe, PtFloat val1, PtFloat val2, PtFloat herm1, PtFloat herm2);

constexpr PtInt PT_MATRIX_STACK_MAX = 32;

class CMatrixStack {
public:
    constexpr CMatrixStack() : m_Current(s_UnitMatrix), m_pStack{}, m_iStackPoint(0) {}
    virtual ~CMatrixStack() = default;

    void     Initialize();                  // empty; current = unit record
    TMATRIX* GetCurrent() { return &m_Current; }
    // Full: null, nothing stored. Otherwise a copy of current goes on top.
    TMATRIX* Push();
    // Empty: null, nothing changes. Otherwise current = top entry, removed.
    TMATRIX* Pop();
    // current = copy of the top entry (kept); the unit record when empty.
    TMATRIX* Restore();
    PtInt    GetDepth() const { return m_iStackPoint; }

    // current = current × translation / rotation (degrees) / scale.
    void Transrate(PtFloat x, PtFloat y);
    void Rotate(PtFloat deg);
    void Scale(PtFloat x, PtFloat y);

private:
    TMATRIX m_Current;
    TMATRIX m_pStack[PT_MATRIX_STACK_MAX];
    PtInt   m_iStackPoint;   // stored entries, 0..32
};

}  // namespace Pictrel
