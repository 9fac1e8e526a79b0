// Debug colouring and the normal, tangent and binormal lines.
#include "Draw/qnDebugDraw.h"

#include "Draw/qnFog.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnVertexData.h"
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <cstdlib>

// Makes a model's structure visible through fixed-function GL: colours picked from strip, meshset,
// material, weight or texture numbers, and lines along vertex normals, tangents and binormals. The
// setters for lengths, line colours and wire colour only fill globals, which are read when
// something is drawn. The colour routines change just the current GL colour, so they must run
// before the geometry they tint, and qnPutFixedMaterialGL turns off lighting and fog so that this
// colour shows. qnDrawObjectNormal moves vertices to eye space on the CPU and turns directions
// with the inverse transposes built here.
Float    qngNormalLength = 1.0f, qngTangentLength = 1.0f, qngBinormalLength = 1.0f;
QNS_RGBA qngNormalColor = {1, 1, 1, 1};
QNS_RGBA qngTangentColor = {1, 0, 0, 1};
QNS_RGBA qngBinormalColor = {0, 1, 0, 1};
QNS_RGBA qngWireColor = {1, 1, 1, 1};

void qnSetNormalLength(Float len) { qngNormalLength = len; }
void qnSetTangentLength(Float len) { qngTangentLength = len; }
void qnSetBinormalLength(Float len) { qngBinormalLength = len; }
void qnSetNormalColor(Float r, Float g, Float b, Float a) { qngNormalColor = {r, g, b, a}; }
void qnSetTangentColor(Float r, Float g, Float b, Float a) { qngTangentColor = {r, g, b, a}; }
void qnSetBinormalColor(Float r, Float g, Float b, Float a) { qngBinormalColor = {r, g, b, a}; }
void qnSetWireColor(Float r, Float g, Float b, Float a) { qngWireColor = {r, g, b, a}; }

// ---- [matrices] --------------------------------------------------------------
namespace {
// Cofactor matrix of the 3x3 part (which is the inverse transpose times the
// determinant); returns the determinant.
Float Cofactors(Float c[9], const QNS_MATRIX* s)
{
    const Float* m = s->m;
    // Elements are column-major: a(1, 2), row 1 and column 2, reads m[9].
    auto a = [m](int r, int col) { return m[4 * col + r]; };
    c[0] = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    c[1] = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    c[2] = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    c[3] = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    c[4] = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    c[5] = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    c[6] = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    c[7] = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    c[8] = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // c[3r + k] is the cofactor of element (r, k); the inverse transpose has
    // it at row r, column k.
    return a(0, 0) * c[0] + a(0, 1) * c[1] + a(0, 2) * c[2];
}

// Writes only the 3x3 part, scaled by k. The fourth row and column of d keep their old values, so
// a caller needing a full matrix must initialise it first.
void Store(QNS_MATRIX* d, const Float c[9], Float k)
{
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) d->m[4 * col + r] = c[3 * r + col] * k;
}
}  // namespace

// Divides the cofactors by the determinant. Scaling x by 2 gives cofactors 1, 2, 2 and determinant
// 2, so the diagonal becomes 0.5, 1, 1. A determinant of zero yields an all-zero 3x3 part instead
// of a division by zero. dst may be src, because the cofactors are complete before anything is
// stored.
void qnInvertTransposeMatrix33(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    Float c[9];
    const Float det = Cofactors(c, src);
    Store(dst, c, det != 0.0f ? 1.0f / det : 0.0f);
}

// Skips the division, so the result is off by the factor of the determinant. That is enough where
// the transformed vector is normalized afterwards.
void qnInvertTransposeMatrix33NotNormalized(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    Float c[9];
    Cofactors(c, src);
    Store(dst, c, 1.0f);
}

// ---- [colouring] -------------------------------------------------------------
void qnPutWireColor() { glColor4fv(&qngWireColor.r); }

// Sets state without saving it, so the caller must restore whatever it needs later. With lighting
// off, fragments take the current colour, and blending lets that colour's alpha act.
void qnPutFixedMaterialGL()
{
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // The two-sided enable exists only with the vertex program extension; without it the call
    // would raise a GL error.
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    glDisable(GL_LIGHTING);
    qnPutFogSwitchGL(QNE_FALSE);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    qnBindFixedShaderGL();
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

void qnSetDivColor(Float r, Float g, Float b, Float a) { glColor4f(r, g, b, a); }

namespace {
// The multiplication spreads small neighbouring seeds far apart before they reach srand;
// kRandScale is 1/2^31, bringing a 31-bit value into 0 to 1.
constexpr Uint32 kSeedMul = 986956175u;
constexpr Float  kRandScale = 1.0f / 2147483648.0f;
}  // namespace

// Reseeds the C library's shared generator, so equal seeds repeat their colour within a run, and
// any other user of rand() has its sequence restarted.
void qnSetDivColorRandom(Uint32 seed)
{
    std::srand(seed * kSeedMul);
    const Float r = Float(std::rand()) * kRandScale;
    const Float g = Float(std::rand()) * kRandScale;
    const Float b = Float(std::rand()) * kRandScale;
    glColor3f(r, g, b);
}

// Folds a list of seeds into one colour. Each round draws six numbers: three stir s, which carries
// into the next seed and makes the order matter, and three are XORed into the channels. An empty
// list gives black.
void qnSetDivColorRandomA(Sint32 n, const Uint32* seeds)
{
    Uint32 s = 0, r = 0, g = 0, b = 0;
    for (Sint32 i = 0; i < n; ++i) {
        s ^= seeds[i] * kSeedMul;
        std::srand(s);
        Uint32 v[6];
        for (Uint32& x : v) x = Uint32(std::rand());
        s = s ^ v[0] ^ (v[1] << 10) ^ (v[2] << 20);
        r ^= v[3];
        g ^= v[4];
        b ^= v[5];
    }
    glColor3f(Float(r) * kRandScale, Float(g) * kRandScale, Float(b) * kRandScale);
}

// Strip 1 of meshset 2 in subobject 3 seeds with 10007 + 14 + 3 = 10024. Strip 0 shares its seed,
// and so its colour, with qnPutColorMeshset for the same meshset.
void qnPutColorStrip(Sint32 iStrip, Sint32 iMeshset, Sint32 iSubobj)
{
    qnSetDivColorRandom(Uint32(iStrip) * 10007u + Uint32(iMeshset) * 7u + Uint32(iSubobj));
}

void qnPutColorMeshset(Sint32 iMeshset, Sint32 iSubobj) { qnSetDivColorRandom(Uint32(iSubobj) + Uint32(iMeshset) * 7u); }

void qnPutColorMaterial(Sint32 iMaterial) { qnSetDivColorRandom(Uint32(iMaterial)); }

// Blue, green, yellow, magenta and red stand for 0 to 4 weights. A null list, an unrecognised type
// or a count outside that range leaves the current colour alone.
void qnPutColorNWeight(const QNS_VTXLISTPTR* vlistptr)
{
    static const GLfloat kCol[5][3] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}};
    if (!vlistptr || !vlistptr->pVtxList) return;
    Sint32 n = -1;
    if (vlistptr->fType & QNF_VTXTYPE_GL) {
        const auto* v = static_cast<const QNS_VTXLIST_GL_DESC*>(vlistptr->pVtxList);
        // A GL list without a matrix index array counts as unweighted.
        n = 0;
        for (Sint32 i = 0; i < v->nArray; ++i)
            if (v->pArray[i].Type == QNF_VTXARRAY_MTXIDX) n = v->pArray[i].Size;
    } else if (vlistptr->fType & QNF_VTXTYPE_COMMON_MASK) {
        const auto* v = static_cast<const QNS_VTXLIST_COMMON_DESC*>(vlistptr->pVtxList);
        // The weight count is coded as single bits, so a combination of them matches no case and n
        // stays -1.
        switch (v->List0.fType & 0x3E00) {
        case 0: n = 0; break;
        case 0x200: n = 1; break;
        case 0x400: n = 2; break;
        case 0x800: n = 3; break;
        case 0x1000: n = 4; break;
        default: break;
        }
    }
    if (n < 0 || n > 4) return;
    glColor3fv(kCol[n]);
}

void qnPutColorNTexture(Sint32 nTexture)
{
    static const GLfloat kCol[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                       {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    // The unsigned conversion turns a negative count into a huge one, so it is clamped to 7 and
    // shown white like any large count.
    Uint32 n = Uint32(nTexture);
    if (n > 7) n = 7;
    glColor3fv(kCol[n]);
}

// ---- [normals] ---------------------------------------------------------------
namespace {
// Emits one GL_LINES pair, so it must run between glBegin and glEnd. dir is normalized first,
// making len the drawn length whatever scale dir carries.
void Line(const QNS_VECTOR& v, const QNS_VECTOR& dir, Float len, const QNS_RGBA& col)
{
    QNS_VECTOR n, e;
    qnNormalizeVector(&n, &dir);
    qnScaleAddVector(&e, &v, &n, len);
    glColor4fv(&col.r);
    glVertex3fv(&v.x);
    glVertex3fv(&e.x);
}

// Constants the normal display decodes with (slightly different roundings
// from the skinning's).
constexpr Float kShortDir = 65537.0f / 2147483648.0f;
// About 1/127.5, so 127 maps to 0.996, while 32767 by kShortDir gives 0.99998. Line normalizes, so
// the shortfall does not shorten what is drawn.
constexpr Float kByteDir = 8421505.0f / 1073741824.0f;
}  // namespace

// Flag 0x100 asks for normals, 0x200 for tangents and binormals. Only GL-type vertex and primitive
// lists are drawn. Every early return comes before the matrix push, which keeps the stack
// balanced.
void qnDrawObjectNormal(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr, const QNS_MATRIX* mtxpal,
                        QNF_DRAWOBJ flag)
{
    qnDisableClientArraysGL();
    if (!vlistptr || !(vlistptr->fType & QNF_VTXTYPE_GL) || !vlistptr->pVtxList) return;
    if (!plistptr || !(plistptr->fType & QNF_PRIMTYPE_GL) || !plistptr->pPrimList) return;
    const auto* vl = static_cast<const QNS_VTXLIST_GL_DESC*>(vlistptr->pVtxList);
    const auto* pl = static_cast<const QNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    const bool skinned = vl->nMatrix > 0 && mtxpal;
    if (skinned && !qnCheckMatrixTable(vl)) return;

    qnMappedBuffer vbuf, ibuf;
    const Uint8* vbase = nullptr;
    if (vlistptr->fType & QNF_VTXTYPE_BUFFER_OBJECT) {
        vbase = static_cast<const Uint8*>(vbuf.Map(GL_ARRAY_BUFFER, vl->BufferName, GL_READ_ONLY));
        if (!vbase) return;
    }
    qnVertexArrays a;
    a.Find(vl, vbase);
    const bool wantN = flag & 0x100, wantT = flag & 0x200;
    // Unrequested arrays are dropped before the checks, so they neither count as something to draw
    // nor get read in the loop.
    if (!wantN) a.normal = {};
    if (!wantT) a.tangent = a.binormal = {};
    // A constant-frame list can be drawn without direction arrays: the defaults set for each
    // vertex in the loop supply its frame.
    const bool frame = vl->Type & QNF_VTXLIST_CONSTANT_FRAME;
    const bool haveN = a.normal.data || frame;
    const bool haveT = a.tangent.data || a.binormal.data || frame;
    if (!((wantN && haveN) || (wantT && haveT)) || !a.position.data) return;
    if (skinned ? !qnCheckBlendArrays(a, vl) : !qnCheckReadableArrays(a)) return;

    const Uint8* ibase = nullptr;
    if (plistptr->fType & QNF_PRIMTYPE_BUFFER_OBJECT) {
        ibase = static_cast<const Uint8*>(ibuf.Map(GL_ELEMENT_ARRAY_BUFFER, pl->BufferName, GL_READ_ONLY));
        if (!ibase) return;
    }

    QNS_MATRIX mv;
    // Must be read before the identity is loaded. Vertices are sent already in eye space, so GL
    // must not transform them again; a skinning palette must therefore include the modelview
    // itself.
    glGetFloatv(GL_MODELVIEW_MATRIX, mv.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Both tables are fixed at qnsBlendMatrixMax, so nMatrix must not exceed it.
    QNS_MATRIX P[qnsBlendMatrixMax], N[qnsBlendMatrixMax];
    QNS_MATRIX rigidN = qngUnitMatrix;
    if (skinned) {
        for (Sint32 i = 0; i < vl->nMatrix; ++i) {
            // Vertices index the list's own table, not the palette: with pMatrixIndices[2] equal
            // to 17, a vertex byte of 2 selects mtxpal[17].
            P[i] = mtxpal[vl->pMatrixIndices[i]];
            N[i] = qngUnitMatrix;
            // The divided form is needed here, since differently scaled matrices would otherwise
            // skew the weighted sum of directions. N[i] starts as the unit matrix because only its
            // 3x3 part is written.
            qnInvertTransposeMatrix33(&N[i], &P[i]);
        }
    } else {
        qnInvertTransposeMatrix33NotNormalized(&rigidN, &mv);
    }
    const QNS_VECTOR tConst = {(vl->Type & QNF_VTXLIST_NEGATE_TANGENT) ? -1.0f : 1.0f, 0, 0};
    const Sint32 m = skinned ? a.mtxidx.size : 0;
    const Uint32 nVertex = Uint32(vl->nVertex > 0 ? vl->nVertex : 0);

    for (Sint32 p = 0; p < pl->nPrim; ++p) {
        glBegin(GL_LINES);
        const Uint8* idx = qnPrimIndexBase(pl, p, ibase);
        // Walks indices, not vertices, so a vertex used by several indices has its lines drawn
        // again in the same place.
        for (Sint32 k = 0; k < pl->pCounts[p]; ++k) {
            const Uint32 i = qnReadIndex(idx, pl->DataType, k);
            if (i >= nVertex) continue;  // no vertex there: nothing to read
            QNS_VECTOR n = {0, 0, 1}, t = tConst, b = {0, 1, 0};
            if (a.normal.data) a.normal.Direction(i, &n, kShortDir, kByteDir);
            if (a.tangent.data) a.tangent.Direction(i, &t, kShortDir, kByteDir);
            if (a.binormal.data) a.binormal.Direction(i, &b, kShortDir, kByteDir);
            QNS_VECTOR v;
            a.position.Position(i, &v);
            QNS_VECTOR v2 = {0, 0, 0}, n2 = {0, 0, 0}, t2 = {0, 0, 0}, b2 = {0, 0, 0};
            if (skinned) {
                // Weighted sum over the m influences: weights 0.75 and 0.25 with transformed x of
                // 4 and 8 give 3 + 2 = 5. w has four slots, so m must not exceed 4.
                Float w[4];
                a.Weights(i, m, w);
                for (Sint32 j = 0; j < m; ++j) {
                    const Uint8 mi = a.mtxidx.Byte(i, j);
                    QNS_VECTOR r;
                    qnTransformVector(&r, &P[mi], &v);
                    qnScaleAddVector(&v2, &v2, &r, w[j]);
                    if (wantN) qnTransformNormalVector(&r, &N[mi], &n), qnScaleAddVector(&n2, &n2, &r, w[j]);
                    if (wantT) {
                        qnTransformNormalVector(&r, &N[mi], &t), qnScaleAddVector(&t2, &t2, &r, w[j]);
                        qnTransformNormalVector(&r, &N[mi], &b), qnScaleAddVector(&b2, &b2, &r, w[j]);
                    }
                }
            } else {
                qnTransformVector(&v2, &mv, &v);
                qnTransformNormalVector(&n2, &rigidN, &n);
                qnTransformNormalVector(&t2, &rigidN, &t);
                qnTransformNormalVector(&b2, &rigidN, &b);
            }
            if (wantN) Line(v2, n2, qngNormalLength, qngNormalColor);
            if (wantT) {
                Line(v2, t2, qngTangentLength, qngTangentColor);
                Line(v2, b2, qngBinormalLength, qngBinormalColor);
            }
        }
        glEnd();
    }
    glPopMatrix();
}
