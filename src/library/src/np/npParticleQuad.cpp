// Particle quads: the live instance of a quad attribute (facing modes,
// transparency, packed corner colours, texture coordinates), queued on its
// composite each update; drawing sorts the queue and hands each quad to the
// render system's primitive batch with its blend mode, texture and light.
// Sections: [set-up] [update] [sorting] [drawing]
#include "npParticle.h"
#include "npParticle_local.h"

#include "DvAttribute.h"
#include "DvPrimitive.h"
#include "PxMatrix.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

namespace {

constexpr npFLOAT kPi = 3.14159265f;

using npparticle::AxisLength;
using npparticle::DegreeToAngle;

const npPARTICLEQUAD* QuadOf(const npPARTICLEPRIMITIVE* p)
{
    return reinterpret_cast<const npPARTICLEQUAD*>(p->Object.m_pAttr);
}

bool Has(const npPARTICLEPRIMITIVE* p, npSTATE flag) { return p->Object.m_pAttr->Node.Object.m_nState & flag; }

// NaN from file data becomes lo. Written as a minimum and a maximum, so that
// it compiles to the two instructions (a zero's sign may go).
inline npFLOAT Clamp(npFLOAT v, npFLOAT lo, npFLOAT hi)
{
    const npFLOAT m = hi < v ? hi : v;
    return lo < m ? m : lo;
}

// The camera's world position: the position of the inverse view matrix.
void CameraPosition(const npCONTEXT* ctx, npFLOAT out[3])
{
    PxMatrix inv;
    PxMatrixInvert(inv, ctx->m_matPallet[NP_MATRIX_VIEW]);
    out[0] = inv.m[12];
    out[1] = inv.m[13];
    out[2] = inv.m[14];
}

// md = a * b of affine matrices, term for term as PxMatrixMul; here so that the
// per-particle step has it inline.
inline void MulAffine(PxMatrix& md, const PxMatrix& a, const PxMatrix& b)
{
    PxMatrix out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            PxFloat32 sum = a.m[r] * b.m[4 * c] + a.m[4 + r] * b.m[4 * c + 1] + a.m[8 + r] * b.m[4 * c + 2];
            if (c == 3) sum += a.m[12 + r];
            out.m[4 * c + r] = sum;
        }
        out.m[4 * c + 3] = (c == 3) ? 1.0f : 0.0f;
    }
    md = out;
}

// The unit matrix turned about z and scaled, as PxMatrixUnit, PxMatrixRotateZ and
// PxMatrixScaleXYZ make it; without a turn, inline.
inline void UnitRotateZScale(PxMatrix& l, PxAngle rz, npFLOAT sx, npFLOAT sy, npFLOAT sz)
{
    if (rz != 0) {
        PxMatrixUnit(l);
        PxMatrixRotateZ(l, rz);
        PxMatrixScaleXYZ(l, sx, sy, sz);
        return;
    }
    const npFLOAT zx = 0.0f * sx, zy = 0.0f * sy, zz = 0.0f * sz;
    l = PxMatrix(sx, zx, zx, 0, zy, sy, zy, 0, zz, zz, sz, 0, 0, 0, 0, 1);
}

// Additive and subtractive pairs carry their transparency in the colour.
inline bool Premultiplied(npU32 src, npU32 dst)
{
    return (src == GL_ONE && dst == GL_ONE) || (src == GL_ONE && dst == GL_ONE_MINUS_SRC_COLOR) ||
           (src == GL_ZERO && dst == GL_ONE_MINUS_SRC_COLOR) || (src == GL_DST_ALPHA && dst == GL_ONE);
}

// What a quad's update takes from its attribute's flags and blend pair and
// from its tracks' styles (which never change after set-up), worked out once
// at birth.
enum : npU32 {
    kPlanDirect        = 0x1,   // a billboard inheriting neither rotation nor scale
    kPlanPremultiply   = 0x2,   // its blend pair carries the transparency in the colour
    kPlanSingleColor   = 0x4,
    kPlanFixedCorners  = 0x8,   // all four corners fixed
};

npU32 MakePlan(const npPARTICLEQUADSURFACE* s, const npPARTICLEQUAD* quad)
{
    const npSTATE f = quad->Attr.Node.Object.m_nState;
    npU32 plan = 0;
    if ((f & NP_ATTR_BILLBOARD) && !(f & (NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE))) plan |= kPlanDirect;
    if (Premultiplied(quad->m_nSrcBlend, quad->m_nDstBlend)) plan |= kPlanPremultiply;
    if (f & NP_ATTR_SINGLE_COLOR) plan |= kPlanSingleColor;
    bool fixed = true;
    for (const npPARTICLETRANSFORM& corner : s->m_vecCorner) fixed &= corner.Style.Object.m_nType == NP_STYLE_FIXED;
    if (fixed) plan |= kPlanFixedCorners;
    return plan;
}

// A colour of r, g, b, w already clamped to 0..255 packed under transparency a.
inline npU32 PackClamped(const npFVECTOR& col, npFLOAT a, bool premultiply)
{
    const npFLOAT aw = a * col.w;
    npFLOAT r = col.x, g = col.y, b = col.z;
    if (premultiply) {
        const npFLOAT f = aw / 255.0f;
        r *= f;
        g *= f;
        b *= f;
    }
    const npU32 A = npU32(aw), R = npU32(r), G = npU32(g), B = npU32(b);
    return (A & 0xFF) << 24 | (R & 0xFF) << 16 | (G & 0xFF) << 8 | (B & 0xFF);
}

}  // namespace

// ---- [set-up] ----------------------------------------------------------------------
npU32 npParticleSetupQuadSurface(npPARTICLEQUADSURFACE* s, npPARTICLEEMITTER* parent, const npPARTICLEQUAD* quad)
{
    npPARTICLEPRIMITIVE& p = s->Primitive;
    npParticleSetupObject(&p.Object, parent, &quad->Attr);
    const npS32 life = p.Object.m_nLifespan;
    const npSTATE f = quad->Attr.Node.Object.m_nState;
    p.m_fAlphaRate = 1.0f;
    p.m_nPrimType = 0;
    p.m_nStride = sizeof(npPARTICLEVERTEX);
    p.m_fZValue = 0.0f;
    if (f & NP_ATTR_TRANSPARENCY) {
        npParticleSetupTransformFLOAT(&p.m_vecAlpha, &quad->Alpha);
        p.m_vecAlpha.m_nFrameLength = life;
    }
    for (int i = 0; i < 4; ++i) {
        npParticleSetupTransformFVEC3(&s->m_vecCorner[i], &quad->Vertex[i]);
        s->m_vecCorner[i].m_nFrameLength = life;
        npPARTICLEVERTEX& v = s->m_aVertex[i];
        v = {};
        v.nz = 1.0f;
    }
    const int colors = (f & NP_ATTR_SINGLE_COLOR) ? 1 : 4;
    for (int i = 0; i < colors; ++i) {
        npParticleSetupTransformFVEC4(&s->m_vecColor[i], &quad->Color[i]);
        s->m_vecColor[i].m_nFrameLength = life;
    }
    if (f & NP_ATTR_TEXTURED) {
        for (int i = 0; i < 2; ++i) {
            npParticleSetupTransformFVEC2(&s->m_vecTexCoord[i], &quad->TexCoord[i]);
            s->m_vecTexCoord[i].m_nFrameLength = life;
        }
    }
    s->m_nPlan = MakePlan(s, quad);
    return NP_OK;
}

npU32 npParticleCreateQuadSurface(const npPARTICLEATTRIBUTE* quad, npPARTICLEEMITTER* parent, npPARTICLESUBJECT** out)
{
    npPARTICLESUBJECT* s = nullptr;
    const npU32 r = npParticleCreateSubject(&s);
    if (r != NP_OK) return r;
    s->Object.Node.Object.m_nType = NP_NODE_QUAD;
    s->Object.Node.Object.m_nState = 0;
    npParticleSetupQuadSurface(&s->Quad, parent, reinterpret_cast<const npPARTICLEQUAD*>(quad));
    *out = s;
    return NP_OK;
}

void npParticleReleaseQuadSurface(npPARTICLESUBJECT* s) { npParticleReleaseSubject(s); }

// ---- [update] -------------------------------------------------------------------------
npU32 npParticlePackColor(npFLOAT r, npFLOAT g, npFLOAT b, npFLOAT w, npFLOAT a, npU32 src, npU32 dst)
{
    const npFVECTOR col = {Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255), Clamp(w, 0, 255)};
    return PackClamped(col, a, Premultiplied(src, dst));
}

namespace {

// A colour track stepped, clamped to 0..255 and packed under transparency a.
[[gnu::always_inline]] inline npU32 StepColor(npPARTICLETRANSFORM& track, unsigned step, npS32 age, npFLOAT a,
                                               bool premultiply)
{
    using namespace npparticle;
    npFVECTOR& col = track.m_vecFValue;
    // A fixed colour that has counted time was clamped when it started to.
    if (track.Style.Object.m_nType != NP_STYLE_FIXED || track.m_nLocalFrame == 0) {
        StepTrack<4, Count::Age>(&track, step, age);
        col.x = Clamp(col.x, 0, 255);
        col.y = Clamp(col.y, 0, 255);
        col.z = Clamp(col.z, 0, 255);
        col.w = Clamp(col.w, 0, 255);
    } else {
        track.m_nLocalFrame = age;
    }
    return PackClamped(col, a, premultiply);
}

// npParticleUpdateQuadSurface, inline for the runs of quads an emitter updates.
[[gnu::always_inline]] inline void UpdateQuad(npPARTICLECOMPOSITE* c, npPARTICLEQUADSURFACE* s, unsigned step)
{
    using namespace npparticle;
    npPARTICLEPRIMITIVE& p = s->Primitive;
    npPARTICLEOBJECT& o = p.Object;
    const npPARTICLEQUAD* quad = QuadOf(&p);
    const npSTATE f = quad->Attr.Node.Object.m_nState;
    const npU32 plan = s->m_nPlan;
    const npS32 age = o.m_nLocalFrame = npParticleClampS32(int64_t(o.m_nLocalFrame) + step);
    if ((f & NP_ATTR_MORTAL) && age > o.m_nLifespan) {
        o.Node.Object.m_nState |= NP_STATE_FINISHED;
        return;
    }

    // The object update. A billboard that takes neither rotation nor scale
    // from its parent would get unit axes from it: its world matrix is written
    // in one go below instead. A fixed scale that has counted time was
    // clamped when it started to.
    const auto* parent = reinterpret_cast<const npPARTICLEOBJECT*>(o.Node.m_pParent);
    const bool direct = parent && (plan & kPlanDirect);
    if (parent && !direct) InheritMatrix(&o, parent->m_matGlobal, f);
    StepTrack<3, Count::Age>(&o.m_vecTrans, step, age);
    StepTrack<3, Count::Age>(&o.m_vecRot, step, age);
    npPARTICLETRANSFORM& scale = o.m_vecScale;
    if (scale.Style.Object.m_nType == NP_STYLE_FIXED && scale.m_nLocalFrame != 0) {
        scale.m_nLocalFrame = age;
        FinishObject<false>(&o, step, f);
    } else {
        StepTrack<3, Count::Age>(&scale, step, age);
        FinishObject<true>(&o, step, f);
    }

    npFLOAT a = 1.0f;
    if (f & NP_ATTR_TRANSPARENCY) {
        StepTrack<1, Count::Age, true>(&p.m_vecAlpha, step, age);
        p.m_vecAlpha.m_vecFValue.x = Clamp(p.m_vecAlpha.m_vecFValue.x, 0, 1);
        a = p.m_vecAlpha.m_vecFValue.x;
    }

    const npFVECTOR& t = o.m_vecTrans.m_vecFValue;
    const npFVECTOR& r = o.m_vecRot.m_vecFValue;
    const npFVECTOR& sc = o.m_vecScale.m_vecFValue;
    PxMatrix& w = o.m_matGlobal;
    if (f & NP_ATTR_BILLBOARD) {
        npFLOAT rz = r.z;
        if ((f & NP_ATTR_ADD_PARENT_ROLL) && parent) rz += parent->m_vecRot.m_vecFValue.z;
        const PxAngle roll = DegreeToAngle(rz);
        if (direct) {
            // [unit axes | position] x translate(T) x L: L at the position moved
            // by T (the product's numbers but for the sign of a zero).
            const PxMatrix& at = (f & NP_ATTR_FOLLOW) ? parent->m_matGlobal : o.m_matOrigin;
            const npFLOAT x = t.x + at.m[12], y = t.y + at.m[13], z = t.z + at.m[14];
            if (roll == 0) {
                w = PxMatrix(sc.x, 0, 0, 0, 0, sc.y, 0, 0, 0, 0, sc.z, 0, x, y, z, 1);
            } else {
                UnitRotateZScale(w, roll, sc.x, sc.y, sc.z);
                w.m[12] = x;
                w.m[13] = y;
                w.m[14] = z;
            }
        } else {
            const bool R = f & NP_ATTR_INHERIT_ROT, S = f & NP_ATTR_INHERIT_SCALE;
            PxMatrix l;
            UnitRotateZScale(l, roll, sc.x, sc.y, sc.z);
            if (R && !S) {
                PxVector pos;
                PxMatrixCalcPoint(pos, w, PxVector(t.x, t.y, t.z));
                l.m[12] = pos.x;
                l.m[13] = pos.y;
                l.m[14] = pos.z;
                PxMatrixUnit(w);
            } else if (R && S) {
                PxVector d;
                PxMatrixCalcVector(d, w, PxVector(t.x, t.y, t.z));
                npFLOAT len[3];
                for (int k = 0; k < 3; ++k) len[k] = AxisLength(w, k);
                l.m[12] = len[0] != 0 ? d.x / len[0] : 0;
                l.m[13] = len[1] != 0 ? d.y / len[1] : 0;
                l.m[14] = len[2] != 0 ? d.z / len[2] : 0;
                PxMatrix keep;
                PxMatrixUnit(keep);
                for (int k = 0; k < 3; ++k) keep.m[5 * k] = len[k];
                keep.m[12] = w.m[12];
                keep.m[13] = w.m[13];
                keep.m[14] = w.m[14];
                w = keep;
            } else {
                l.m[12] = t.x;
                l.m[13] = t.y;
                l.m[14] = t.z;
            }
            MulAffine(w, w, l);
        }
    } else if (f & NP_ATTR_AXIS_BILLBOARD) {
        PxMatrixTranslateXYZ(w, t.x, t.y, t.z);
    } else {
        PxMatrix m;
        PxMatrixUnit(m);
        PxMatrixTranslateXYZ(m, t.x, t.y, t.z);
        PxMatrixRotateZXY(m, DegreeToAngle(r.x), DegreeToAngle(r.y), DegreeToAngle(r.z));
        PxMatrixScaleXYZ(m, sc.x, sc.y, sc.z);
        PxMatrixMul(w, m);
    }
    w.m[12] += o.m_vecAcc.x;
    w.m[13] += o.m_vecAcc.y;
    w.m[14] += o.m_vecAcc.z;

    if (plan & kPlanFixedCorners) {
        for (npPARTICLETRANSFORM& corner : s->m_vecCorner) corner.m_nLocalFrame = age;
    } else {
        for (npPARTICLETRANSFORM& corner : s->m_vecCorner) StepTrack<3, Count::Age>(&corner, step, age);
    }

    const bool premultiply = plan & kPlanPremultiply;
    if (plan & kPlanSingleColor) {
        const npU32 color = StepColor(s->m_vecColor[0], step, age, a, premultiply);
        for (npPARTICLEVERTEX& v : s->m_aVertex) v.color = color;
    } else {
        for (int i = 0; i < 4; ++i) s->m_aVertex[i].color = StepColor(s->m_vecColor[i], step, age, a, premultiply);
    }

    if (f & NP_ATTR_TEXTURED) {
        StepTrack<2, Count::Age>(&s->m_vecTexCoord[0], step, age);
        StepTrack<2, Count::Age>(&s->m_vecTexCoord[1], step, age);
        const npFVECTOR& ta = s->m_vecTexCoord[0].m_vecFValue;
        const npFVECTOR& tb = s->m_vecTexCoord[1].m_vecFValue;
        const npFLOAT uv[4][2] = {{ta.x, ta.y}, {tb.x, ta.y}, {ta.x, tb.y}, {tb.x, tb.y}};
        for (int i = 0; i < 4; ++i) {
            s->m_aVertex[i].u = uv[i][0];
            s->m_aVertex[i].v = uv[i][1];
        }
    }
    // A full queue leaves the quad undrawn this update; it still lives.
    if (c->m_nStack < NP_COMPOSITE_STACK_MAX) c->m_pStack[c->m_nStack++] = &p;
}

}  // namespace

void npParticleUpdateQuadSurface(npPARTICLECOMPOSITE* c, npPARTICLESUBJECT* subject, unsigned step)
{
    UpdateQuad(c, &subject->Quad, step);
}

npPARTICLENODE* npparticle::UpdateQuadRun(npPARTICLECOMPOSITE* c, npPARTICLENODE* child, unsigned step)
{
    while (child && child->Object.m_nType == NP_NODE_QUAD) {
        npPARTICLENODE* next = child->m_pSibling;
        auto* s = reinterpret_cast<npPARTICLESUBJECT*>(child);
        UpdateQuad(c, &s->Quad, step);
        if (child->Object.m_nState & NP_STATE_FINISHED) npParticleReleaseQuadSurface(s);
        child = next;
    }
    return child;
}

// ---- [sorting] -------------------------------------------------------------------------
npU32 npParticleSortComposite(npCONTEXT* context, npPARTICLECOMPOSITE* c, npPARTICLEPRIMITIVE** order)
{
    const npU32 n = c->m_nStack < NP_COMPOSITE_STACK_MAX ? c->m_nStack : NP_COMPOSITE_STACK_MAX;
    for (npU32 i = 0; i < n; ++i) order[i] = c->m_pStack[i];
    const npSTATE rootFlags = c->Root.Object.m_pAttr ? c->Root.Object.m_pAttr->Node.Object.m_nState : 0;
    if (rootFlags & NP_ATTR_SORT_DISTANCE) {
        npFLOAT cam[3];
        CameraPosition(context, cam);
        for (npU32 i = 0; i < n; ++i) {
            const PxMatrix& w = order[i]->Object.m_matGlobal;
            const npFLOAT dx = w.m[12] - cam[0], dy = w.m[13] - cam[1], dz = w.m[14] - cam[2];
            order[i]->m_fZValue = dx * dx + dy * dy + dz * dz;
        }
        // Farthest first; at equal distances the translucent one first.
        auto before = [](const npPARTICLEPRIMITIVE* a, const npPARTICLEPRIMITIVE* b) {
            return a->m_fZValue > b->m_fZValue ||
                   (a->m_fZValue == b->m_fZValue && Has(a, NP_ATTR_TRANSPARENCY) && !Has(b, NP_ATTR_TRANSPARENCY));
        };
        for (npU32 i = 1; i < n; ++i) {
            npPARTICLEPRIMITIVE* x = order[i];
            npU32 j = i;
            for (; j > 0 && before(x, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = x;
        }
    } else if (!(rootFlags & NP_ATTR_UNSORTED)) {
        auto before = [](const npPARTICLEPRIMITIVE* a, const npPARTICLEPRIMITIVE* b) {
            const npU32 pa = QuadOf(a)->m_nPriority, pb = QuadOf(b)->m_nPriority;
            return pa < pb || (pa == pb && Has(a, NP_ATTR_TRANSPARENCY) && !Has(b, NP_ATTR_TRANSPARENCY));
        };
        for (npU32 i = 1; i < n; ++i) {
            npPARTICLEPRIMITIVE* x = order[i];
            npU32 j = i;
            for (; j > 0 && before(x, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = x;
        }
    }
    return n;
}

// ---- [drawing] -----------------------------------------------------------------------------
void npParticleRenderComposite(npCONTEXT* context, npPARTICLECOMPOSITE* c, npTEXTURE** textures,
                               unsigned textureCount, unsigned useShader)
{
    const PxMatrix savedWorld = context->m_matPallet[NP_MATRIX_WORLD];
    const PxMatrix savedView = context->m_matPallet[NP_MATRIX_VIEW];
    npPARTICLEPRIMITIVE* order[NP_COMPOSITE_STACK_MAX];
    const npU32 n = npParticleSortComposite(context, c, order);
    for (npU32 i = 0; i < n; ++i)
        npParticleRenderQuadSurface(context, order[i], textures, textureCount, &c->m_vecScale, &c->m_vecTrans,
                                    useShader);
    context->m_matPallet[NP_MATRIX_VIEW] = savedView;
    context->m_matPallet[NP_MATRIX_WORLD] = savedWorld;
}

namespace {

// The light applies unless its direction is degenerate in the library's sense.
bool LightApplies(const npFVEC3& v) { return v.x == v.y ? v.z != 0.0f : v.z != 1.0f; }

// Each channel c (alpha too) is lit as c x (k x diffuse + ambient), the light
// on it capped at full: a particle is never lit past its own colour, and a
// full ambient (the game's effect light) leaves it, transparency and all, as
// authored.
npU32 LightColor(npU32 color, npFLOAT k, const npFRGBA& diff, const npFRGBA& amb)
{
    const npFLOAT d[4] = {diff.b, diff.g, diff.r, diff.a};
    const npFLOAT am[4] = {amb.b, amb.g, amb.r, amb.a};
    npU32 out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const npU32 c = (color >> (8 * ch)) & 0xFF;
        npFLOAT light = k * d[ch] + am[ch];
        if (!(light > 0.0f)) light = 0.0f;   // NaN too
        if (light > 1.0f) light = 1.0f;
        out |= npU32(npFLOAT(c) * light) << (8 * ch);
    }
    return out;
}

// A quad over the whole texture in one colour, a parallelogram, with its
// texture's clear corners cut off: the octagon left, as a strip of 8. The cut
// points lie on the quad's edges with their coordinates taken in step, so
// every pixel left takes the values the quad gave it; the pixels cut off
// sample alpha 0, which the primitive layer drops. False: draw the quad.
bool TrimClearCorners(const npTEXTURE* tex, const ZtTextureVertex (&v)[4], ZtTextureVertex (&out)[8])
{
    const npFLOAT* clear = tex->m_fClear;
    if (!(clear[0] > 0 || clear[1] > 0 || clear[2] > 0 || clear[3] > 0)) return false;
    for (const ZtTextureVertex& q : v) {
        if (q.col != v[0].col || (q.u != 0.0f && q.u != 1.0f) || (q.v != 0.0f && q.v != 1.0f)) return false;
    }
    // The strip's corners: 0 and 3 opposite, 1 beside 0 along u, 2 along v.
    if (v[0].u == v[3].u || v[0].v == v[3].v || v[1].u != v[3].u || v[1].v != v[0].v || v[2].u != v[0].u ||
        v[2].v != v[3].v)
        return false;
    if (v[0].x + v[3].x != v[1].x + v[2].x || v[0].y + v[3].y != v[1].y + v[2].y || v[0].z + v[3].z != v[1].z + v[2].z)
        return false;
    if (!DvPrimitiveDropsZeroAlpha()) return false;
    auto toward = [](const ZtTextureVertex& c, const ZtTextureVertex& o, npFLOAT f) {
        ZtTextureVertex r = c;
        r.x = c.x + (o.x - c.x) * f;
        r.y = c.y + (o.y - c.y) * f;
        r.z = c.z + (o.z - c.z) * f;
        r.u = c.u + (o.u - c.u) * f;
        r.v = c.v + (o.v - c.v) * f;
        return r;
    };
    static constexpr int kRound[4] = {0, 1, 3, 2};   // the strip's corners around the quad
    ZtTextureVertex ring[8];
    for (int k = 0; k < 4; ++k) {
        const ZtTextureVertex& c = v[kRound[k]];
        const npFLOAT f = clear[(c.u == 1.0f ? 1 : 0) + (c.v == 1.0f ? 2 : 0)];
        ring[2 * k] = toward(c, v[kRound[(k + 3) % 4]], f);
        ring[2 * k + 1] = toward(c, v[kRound[(k + 1) % 4]], f);
    }
    // The convex ring as a strip: from one end, zigzagging to the other.
    static constexpr int kStrip[8] = {0, 1, 7, 2, 6, 3, 5, 4};
    for (int i = 0; i < 8; ++i) out[i] = ring[kStrip[i]];
    return true;
}

}  // namespace

void npParticleRenderQuadSurface(npCONTEXT* context, npPARTICLEPRIMITIVE* p, npTEXTURE** textures,
                                 unsigned textureCount, npFVECTOR* compositeScale, npFVECTOR*, unsigned useShader)
{
    if (p->Object.Node.Object.m_nType != NP_NODE_QUAD) return;   // emitters are never drawn
    auto* s = reinterpret_cast<npPARTICLEQUADSURFACE*>(p);
    const npPARTICLEQUAD* quad = QuadOf(p);
    const npSTATE f = quad->Attr.Node.Object.m_nState;
    const PxMatrix& view = context->m_matPallet[NP_MATRIX_VIEW];
    // The camera's position takes a matrix inverse: only the facing modes that use it ask.
    npFLOAT cam[3] = {};
    if (f & (NP_ATTR_AXIS_BILLBOARD | NP_ATTR_LIT_CAMERA)) CameraPosition(context, cam);

    PxMatrix w = p->Object.m_matGlobal;
    if (f & NP_ATTR_BILLBOARD) {
        // Camera rotation (the transposed view) applied to each axis.
        PxMatrix out = w;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                out.m[4 * c + r] = view.m[4 * r + 0] * w.m[4 * c + 0] + view.m[4 * r + 1] * w.m[4 * c + 1] +
                                   view.m[4 * r + 2] * w.m[4 * c + 2];
        w = out;
    } else if (f & NP_ATTR_AXIS_BILLBOARD) {
        const npFVECTOR& r = p->Object.m_vecRot.m_vecFValue;
        const npFVECTOR& sc = p->Object.m_vecScale.m_vecFValue;
        PxMatrix m;
        PxMatrixUnit(m);
        PxMatrixRotateZXY(m, npParticleDegreeToAngle(r.x), npParticleDegreeToAngle(r.y), npParticleDegreeToAngle(r.z));
        PxMatrixScaleXYZ(m, sc.x, sc.y, sc.z);
        PxMatrix a;
        PxMatrixMul(a, w, m);
        npFVEC3 az = {a.m[8], a.m[9], a.m[10]};
        npNormalizeFVEC3(&az, &az);
        npFVEC3 b = {az.x * a.m[0] + az.y * a.m[1] + az.z * a.m[2], az.x * a.m[4] + az.y * a.m[5] + az.z * a.m[6],
                     az.x * a.m[8] + az.y * a.m[9] + az.z * a.m[10]};
        npNormalizeFVEC3(&b, &b);
        npFVEC3 d = {cam[0] - w.m[12], cam[1] - w.m[13], cam[2] - w.m[14]};
        if (d.x == 0 && d.y == 0 && d.z == 0) return;   // at the camera: nothing to face
        npNormalizeFVEC3(&d, &d);
        npFVEC3 cv = {d.x * a.m[0] + d.y * a.m[1] + d.z * a.m[2], 0,
                      d.x * a.m[8] + d.y * a.m[9] + d.z * a.m[10]};
        npNormalizeFVEC3(&cv, &cv);
        npFLOAT angle = std::acos(Clamp(cv.x * b.x + cv.y * b.y + cv.z * b.z, -1, 1));
        npFVEC3 cross;
        npCrossFVEC3(&cross, &b, &cv);
        if (cross.y < 0) angle = 2 * kPi - angle;
        npFVEC3 axis = {m.m[4], m.m[5], m.m[6]};
        npNormalizeFVEC3(&axis, &axis);
        // Rotation about the axis by the angle in whole units.
        const PxAngle units = npParticleTrunc(double(angle * 10430.378f));
        const npFLOAT rad = npFLOAT(units) * (2 * kPi / 65536.0f);
        const npFLOAT cs = std::cos(rad), sn = std::sin(rad), t1 = 1 - cs;
        PxMatrix rot;
        PxMatrixUnit(rot);
        const npFLOAT x = axis.x, y = axis.y, z = axis.z;
        rot.m[0] = t1 * x * x + cs;
        rot.m[1] = t1 * x * y + sn * z;
        rot.m[2] = t1 * x * z - sn * y;
        rot.m[4] = t1 * x * y - sn * z;
        rot.m[5] = t1 * y * y + cs;
        rot.m[6] = t1 * y * z + sn * x;
        rot.m[8] = t1 * x * z + sn * y;
        rot.m[9] = t1 * y * z - sn * x;
        rot.m[10] = t1 * z * z + cs;
        PxMatrixMul(w, rot);
        PxMatrixMul(w, m);
    }
    // The composite's scale acts in world space.
    const npFVECTOR& k = *compositeScale;
    for (int c = 0; c < 4; ++c) {
        w.m[4 * c] *= k.x;
        w.m[4 * c + 1] *= k.y;
        w.m[4 * c + 2] *= k.z;
    }
    context->m_matPallet[NP_MATRIX_WORLD] = w;

    for (int i = 0; i < 4; ++i) {
        s->m_aVertex[i].x = s->m_vecCorner[i].m_vecFValue.x;
        s->m_aVertex[i].y = s->m_vecCorner[i].m_vecFValue.y;
        s->m_aVertex[i].z = s->m_vecCorner[i].m_vecFValue.z;
    }
    const npU32 src = quad->m_nSrcBlend, dst = quad->m_nDstBlend;
    context->m_pRenderState[NP_RS_SRCBLEND] = src;
    context->m_pRenderState[NP_RS_DSTBLEND] = dst;
    const bool lit = f & (NP_ATTR_LIT | NP_ATTR_LIT_CAMERA);
    context->m_pRenderState[NP_RS_LIGHTING] = lit ? 1 : 0;
    if (f & NP_ATTR_LIT_CAMERA) {
        const npFLOAT dot = (cam[0] - w.m[12]) * w.m[8] + (cam[1] - w.m[13]) * w.m[9] + (cam[2] - w.m[14]) * w.m[10];
        for (auto& v : s->m_aVertex) v.nz = dot < 0 ? -1.0f : 1.0f;
    }
    const npTEXTURE* tex = (f & NP_ATTR_TEXTURED) && quad->m_nTexture < textureCount && textures
                               ? textures[quad->m_nTexture] : nullptr;
    context->m_nVertexFormat = tex ? 4 : 2;

    PxSint32 mode = ZT_BLEND_MODE_RATIO;
    if ((src == GL_ONE && dst == GL_ONE) || (src == GL_ONE && dst == GL_ONE_MINUS_SRC_COLOR) ||
        (src == GL_SRC_ALPHA && dst == GL_ONE))
        mode = ZT_BLEND_MODE_ADDITION;
    else if ((src == GL_ZERO && dst == GL_ONE_MINUS_SRC_COLOR) || (src == GL_DST_ALPHA && dst == GL_ONE))
        mode = ZT_BLEND_MODE_SUBTRACTION;
    const bool translucent = !(src == GL_ONE && dst == GL_ZERO);
    DvPrimitiveSetBlendMode(mode);

    if (tex) {
        DvPrimitiveSetTextureSurface(tex->m_pTexSurf);
        const bool light = lit && LightApplies(context->m_LightVec);
        ZtTextureVertex v[4];
        for (int i = 0; i < 4; ++i) {
            const npPARTICLEVERTEX& q = s->m_aVertex[i];
            npU32 color = q.color;
            if (light) {
                npFVEC3 n = {q.nx, q.ny, q.nz};
                if (!(f & (NP_ATTR_BILLBOARD | NP_ATTR_AXIS_BILLBOARD))) {
                    n = {w.m[0] * q.nx + w.m[4] * q.ny + w.m[8] * q.nz, w.m[1] * q.nx + w.m[5] * q.ny + w.m[9] * q.nz,
                         w.m[2] * q.nx + w.m[6] * q.ny + w.m[10] * q.nz};
                    npNormalizeFVEC3(&n, &n);
                }
                const npFVEC3& l = context->m_LightVec;
                const npFLOAT kd = Clamp(n.x * l.x + n.y * l.y + n.z * l.z, 0, 1);
                color = LightColor(color, kd, context->m_LightDiff, context->m_LightAmb);
            }
            v[i].x = q.x;
            v[i].y = q.y;
            v[i].z = q.z;
            v[i].u = q.u;
            v[i].v = q.v;
            v[i].col = color;
        }
        DvPrimitiveSetType(useShader ? ZT_PRIM_TYPE_TEXTURE_SHADER_3D : ZT_PRIM_TYPE_TEXTURE_3D, translucent);
        ZtTextureVertex trimmed[8];
        if (TrimClearCorners(tex, v, trimmed)) DvPrimitiveSetTextureVertex(trimmed, 8, 8, &w);
        else DvPrimitiveSetTextureVertex(v, 4, 4, &w);
    } else {
        ZtPolygonVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = s->m_aVertex[i].x;
            v[i].y = s->m_aVertex[i].y;
            v[i].z = s->m_aVertex[i].z;
            v[i].col = s->m_aVertex[i].color;
        }
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_3D, translucent);
        DvPrimitiveSetPolygonVertex(v, 4, 4, &w);
    }
}
