// Transform products, the matrix stack and the segment formulas.
#include "ptl_utils.h"

#include <cmath>

namespace Pictrel {

// Both start false, so until SetNoInheritMode is called the products may carry the scale and
// rotation parts.
PtBool s_bNoInheritRotate = false;
PtBool s_bNoInheritScale = false;

namespace {

// One 3×3 part of a record, row by row, as plain numbers to multiply.
struct Part {
    PtFloat v[9];
};

// Chosen at compile time, so Get, Set and MultiplyPart each become a plain copy or product of one
// block with no test at run time.
enum PartKind { COMBINED, SCALE, ROTATION };

template <PartKind K> inline Part Get(const TMATRIX& m)
{
    if constexpr (K == COMBINED) return {{m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33}};
    if constexpr (K == SCALE) return {{m.s11, m.s12, m.s13, m.s21, m.s22, m.s23, m.s31, m.s32, m.s33}};
    if constexpr (K == ROTATION) return {{m.r11, m.r12, m.r13, m.r21, m.r22, m.r23, m.r31, m.r32, m.r33}};
}

template <PartKind K> inline void Set(TMATRIX& m, const Part& p)
{
    const PtFloat* v = p.v;
    if constexpr (K == COMBINED) {
        m.m11 = v[0], m.m12 = v[1], m.m13 = v[2], m.m21 = v[3], m.m22 = v[4], m.m23 = v[5];
        m.m31 = v[6], m.m32 = v[7], m.m33 = v[8];
    }
    if constexpr (K == SCALE) {
        m.s11 = v[0], m.s12 = v[1], m.s13 = v[2], m.s21 = v[3], m.s22 = v[4], m.s23 = v[5];
        m.s31 = v[6], m.s32 = v[7], m.s33 = v[8];
    }
    if constexpr (K == ROTATION) {
        m.r11 = v[0], m.r12 = v[1], m.r13 = v[2], m.r21 = v[3], m.r22 = v[4], m.r23 = v[5];
        m.r31 = v[6], m.r32 = v[7], m.r33 = v[8];
    }
}

constexpr Part kIdentityPart = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// Both inputs are copied before any multiplication and the product is returned by value, so
// neither record changes here.
template <PartKind K> inline Part MultiplyPart(const TMATRIX& a, const TMATRIX& b)
{
    const Part x = Get<K>(a), y = Get<K>(b);
    Part r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Entry (i, j) is row i of the first matrix times column j of the second; with rows
            // stored in sequence, that column sits at j, 3 + j and 6 + j.
            r.v[i * 3 + j] = x.v[i * 3] * y.v[j] + x.v[i * 3 + 1] * y.v[3 + j] + x.v[i * 3 + 2] * y.v[6 + j];
        }
    }
    return r;
}

// Every output is formed before the record is written, so the result may be
// one of the inputs.
inline void Store(TMATRIX* result, const Part& combined, const Part& scale, const Part& rotation, TCOLOR colour,
                  PtBool visible)
{
    Set<COMBINED>(*result, combined);
    Set<SCALE>(*result, scale);
    Set<ROTATION>(*result, rotation);
    result->matcolor = colour;
    result->visible = visible;
}

}  // namespace

void SetNoInheritMode(PtBool rotate, PtBool scale)
{
    s_bNoInheritRotate = rotate;
    s_bNoInheritScale = scale;
}

void MatrixMakeIdentity(TMATRIX* mat) { *mat = s_UnitMatrix; }

void MatrixMakeIdentityLite(TMATRIX* mat) { Set<COMBINED>(*mat, kIdentityPart); }

void MatrixMultiply(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2)
{
    const PtBool inheritScale = !s_bNoInheritScale;
    // The flags are not symmetrical: the scale part is dropped as soon as scale is flagged, the
    // rotation part only when both are. The combined part is multiplied in every case.
    const PtBool inheritRotate = !(s_bNoInheritRotate && s_bNoInheritScale);
    const Part combined = MultiplyPart<COMBINED>(*mat1, *mat2);
    const Part scale = inheritScale ? MultiplyPart<SCALE>(*mat1, *mat2) : kIdentityPart;
    const Part rotation = inheritRotate ? MultiplyPart<ROTATION>(*mat1, *mat2) : kIdentityPart;
    TCOLOR colour;
    ColorCharacter(&colour, &mat1->matcolor, &mat2->matcolor);
    Store(result, combined, scale, rotation, colour, mat1->visible && mat2->visible);
}

void MatrixMultiplyLite(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2, PtBool calcopt)
{
    const Part combined = MultiplyPart<COMBINED>(*mat1, *mat2);
    if (calcopt) {
        TCOLOR colour;
        ColorCharacter(&colour, &mat1->matcolor, &mat2->matcolor);
        const PtBool visible = mat1->visible && mat2->visible;
        // Written only after both inputs' colour and visibility have been read, since the result
        // may be one of them.
        result->matcolor = colour;
        result->visible = visible;
    }
    Set<COMBINED>(*result, combined);
}

// Parts not carried are the identity. Without calcopt the colour and
// visibility are those of the start: the unit record when a part is dropped,
// the result's own when both parts are carried.
void MatrixMultiplyOpt(TMATRIX* result, const TMATRIX* mat1, const TMATRIX* mat2, PtBool calcopt, PtBool scale,
                       PtBool rotate)
{
    const PtBool inhS = !s_bNoInheritScale && scale;
    // The same flag rule as in MatrixMultiply, further narrowed by the caller's request: a flag
    // can drop a part that was asked for but cannot add one that was not.
    const PtBool inhR = (!s_bNoInheritRotate || !s_bNoInheritScale) && rotate;
    const Part combined = MultiplyPart<COMBINED>(*mat1, *mat2);
    const Part scalePart = inhS ? MultiplyPart<SCALE>(*mat1, *mat2) : kIdentityPart;
    const Part rotationPart = inhR ? MultiplyPart<ROTATION>(*mat1, *mat2) : kIdentityPart;
    const TMATRIX& start = inhS && inhR ? *result : s_UnitMatrix;
    TCOLOR colour = start.matcolor;
    PtBool visible = start.visible;
    if (calcopt) {
        ColorCharacter(&colour, &mat1->matcolor, &mat2->matcolor);
        visible = mat1->visible && mat2->visible;
    }
    Store(result, combined, scalePart, rotationPart, colour, visible);
}

void PointMultiply(TPOINTF* point, const TMATRIX* m)
{
    // Both coordinates are copied first because the new x is written before y is computed from the
    // old one. The third row is not used, as these transforms are affine.
    const PtFloat x = point->x, y = point->y;
    point->x = m->m11 * x + m->m12 * y + m->m13;
    point->y = m->m21 * x + m->m22 * y + m->m23;
}

void ColorCharacter(TCOLOR* color, const TCOLOR* color1, const TCOLOR* color2)
{
    TCOLOR c;
    // 255 acts as one: 128 with 255 stays 128, while 128 with 128 gives 16384 / 255, cut to 64.
    // Multiplying by a white record therefore leaves a colour unchanged.
    c.r = PtByte(PtUInt(color1->r) * color2->r / 255);
    c.g = PtByte(PtUInt(color1->g) * color2->g / 255);
    c.b = PtByte(PtUInt(color1->b) * color2->b / 255);
    c.a = PtByte(PtUInt(color1->a) * color2->a / 255);
    *color = c;
}

PtFloat PtSin(PtFloat x) { return std::sin(x); }
PtFloat PtCos(PtFloat x) { return std::cos(x); }

PtFloat CalcLinear(PtFloat frame, PtFloat maxframe, PtFloat val1, PtFloat val2)
{
    // Needs a non-zero length. From 10 to 30 over 20 frames, frame 5 gives 10 + 20 * 5 / 20 = 15.
    return val2 + (val1 - val2) * frame / maxframe;
}

PtFloat CalcHermite(PtFloat frame, PtFloat maxframe, PtFloat val1, PtFloat val2, PtFloat herm1, PtFloat herm2)
{
    const PtFloat s = frame / maxframe;
    const PtFloat delta = val1 - val2;
    // The tangents are slopes per frame while s runs from 0 to 1, so they are scaled by the
    // length. herm1 is the slope at the start and herm2 at the end.
    const PtFloat m0 = maxframe * herm1;
    const PtFloat m1 = maxframe * herm2;
    // At s = 0 this gives val2 and at s = 1 the tangents cancel and leave val1. From 0 to 100 over
    // 10 frames with flat tangents, frame 5 gives 75 - 25 = 50 and frame 2.5 gives 15.625, an ease
    // in and out.
    return val2 + s * m0 + s * s * (3 * delta - 2 * m0 - m1) + s * s * s * (-2 * delta + m0 + m1);
}

// ---- CMatrixStack -------------------------------------------------------------

void CMatrixStack::Initialize()
{
    m_iStackPoint = 0;
    m_Current = s_UnitMatrix;
}

TMATRIX* CMatrixStack::Push()
{
    if (m_iStackPoint >= PT_MATRIX_STACK_MAX) return nullptr;
    // The current record stays as it is, so right after a push it equals the top entry.
    m_pStack[m_iStackPoint++] = m_Current;
    return &m_Current;
}

TMATRIX* CMatrixStack::Pop()
{
    if (m_iStackPoint <= 0) return nullptr;
    m_Current = m_pStack[--m_iStackPoint];
    return &m_Current;
}

TMATRIX* CMatrixStack::Restore()
{
    // Lets each sibling start from the same parent: what the previous one did to the current
    // record is discarded, while the entry stays for the next.
    m_Current = m_iStackPoint > 0 ? m_pStack[m_iStackPoint - 1] : s_UnitMatrix;
    return &m_Current;
}

void CMatrixStack::Transrate(PtFloat x, PtFloat y)
{
    TMATRIX t = s_UnitMatrix;
    t.m13 = x;
    t.m23 = y;
    // The lite product leaves the scale and rotation parts alone. The offset passes through the
    // current matrix: under a scale of 2, moving by 10 shifts the origin by 20.
    MatrixMultiplyLite(&m_Current, &m_Current, &t, true);
}

void CMatrixStack::Rotate(PtFloat deg)
{
    // The stored factor, slightly off pi/180: Rotate(90) leaves cos a ≈ 1.1e-6.
    const PtFloat a = deg * 0.01745328f;
    const PtFloat c = PtCos(a), s = PtSin(a);
    TMATRIX t = s_UnitMatrix;
    t.m11 = t.r11 = c;
    // With y pointing down, this sign makes positive degrees turn counter-clockwise on screen: at
    // 90, the point (1, 0) goes to about (0, -1).
    t.m12 = t.r12 = s;
    t.m21 = t.r21 = -s;
    t.m22 = t.r22 = c;
    MatrixMultiplyOpt(&m_Current, &m_Current, &t, true, false, true);
}

void CMatrixStack::Scale(PtFloat x, PtFloat y)
{
    TMATRIX t = s_UnitMatrix;
    t.m11 = t.s11 = x;
    t.m22 = t.s22 = y;
    // Multiplies the first column by x and the second by y, leaving the translation unchanged, so
    // scaling happens about the cast's origin; a negative factor mirrors.
    MatrixMultiplyOpt(&m_Current, &m_Current, &t, true, true, false);
}

}  // namespace Pictrel
