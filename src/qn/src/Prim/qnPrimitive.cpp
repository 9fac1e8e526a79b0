// Immediate 2D and 3D primitives.
// Sections: [settings] [shared state] [2D] [3D]
#include "Prim/qnPrimitive.h"
#include "Draw/qnFog.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
// One set of test and mask state. The setters only store into it and TestsAndMasks hands it to GL
// at the next begin, so a change made between begin and end does not reach the batch being drawn.
// The default alpha test, greater than 0, drops fully transparent pixels.
struct PrimSet {
    GLenum    alphaFunc = GL_GREATER;
    GLfloat   alphaRef = 0.0f;
    GLenum    depthFunc = GL_LEQUAL;
    GLboolean depthMask = GL_TRUE;
    GLboolean alphaMask = GL_TRUE;
};
PrimSet s_2d, s_3d;
// The begin call records the format and the draw call uses it to decide how to read its untyped
// vertex pointer, so the vertices passed must match the format of the latest begin.
Sint32 s_2dFormat = QNE_PRIM2D_FMT_P;
Sint32 s_3dFormat = QNE_PRIM3D_FMT_P;

// Material used by Lighting3D at the next 3D begin. Without lighting only the diffuse colour
// counts, and it is passed on as the current GL colour.
QNS_RGBA   s_3dDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
QNS_RGBA   s_3dAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
QNS_RGBA   s_3dSpecular = {0.0f, 0.0f, 0.0f, 1.0f};
Float      s_3dShininess = 16.0f;
QNS_RGBA   s_3dEmission = {0.0f, 0.0f, 0.0f, 1.0f};
// Loaded as the modelview matrix by each 3D begin.
QNS_MATRIX s_3dMatrix = qngUnitMatrix;

const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Column-major texture matrix that turns t into 1 - t and keeps s: the fourth column adds 1 after
// the second has negated t, so t = 0.25 becomes 0.75.
const QNS_MATRIX kPrimEnvMtx = {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}};
}  // namespace

// ---- [settings] ------------------------------------------------------------------
QNE_PRIM_BLEND    qngDrawPrimBlend = QNE_PRIM_BLEND_BLEND;
QNE_BOOL          qngDrawPrimTexture = QNE_FALSE;
Uint32            qngDrawPrimTexName = 0;
QNE_PRIM_TEXCOORD qngDrawPrimTexCoord = QNE_PRIM_TEXCOORD_UV;
Sint32            qngDrawPrimTexBlend = GL_MODULATE;
Sint32            qngDrawPrimTexSWarp = GL_REPEAT, qngDrawPrimTexTWarp = GL_REPEAT;

void qnSetPrimitiveBlend(QNE_PRIM_BLEND blend) { qngDrawPrimBlend = blend; }

// Copies the texture's GL name at the time of the call, so a later change to the list is not
// picked up until this is called again. num runs from 0 to nTex - 1.
void qnSetPrimitiveTexNum(const QNS_TEXLIST* texlist, Sint32 num)
{
    // A null list or an index out of range switches off the flag that the 2D begin checks;
    // qngDrawPrimTexName keeps its previous value.
    if (!texlist || num < 0 || num >= texlist->nTex || !texlist->pTexInfoList) {
        qngDrawPrimTexture = QNE_FALSE;
        return;
    }
    qngDrawPrimTexName = texlist->pTexInfoList[num].TexName;
    qngDrawPrimTexture = QNE_TRUE;
}

// Translates to GL values at once. Whatever is not REPLACE becomes modulate, and whatever is not
// CLAMP becomes repeat.
void qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND blend, QNE_PRIM_TEXCOORD coord, QNE_PRIM_TEXWRAP uwrap,
                            QNE_PRIM_TEXWRAP vwrap)
{
    qngDrawPrimTexBlend = blend == QNE_PRIM_TEXBLEND_REPLACE ? GL_REPLACE : GL_MODULATE;
    qngDrawPrimTexCoord = coord;
    qngDrawPrimTexSWarp = uwrap == QNE_PRIM_TEXWRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    qngDrawPrimTexTWarp = vwrap == QNE_PRIM_TEXWRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

namespace {
// Switches the texture coordinate arrays of units first to last, both included. The loop stops at
// the number of units the driver has, since selecting one beyond it is a GL error. Unit 0 is left
// selected, which later glTexCoordPointer calls rely on.
void ClientTexArrays(Sint32 first, Sint32 last, bool on)
{
    for (Sint32 u = first; u <= last && u < qngGLCaps.textureCoordUnits; ++u) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        if (on) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
}
}  // namespace

// Leaves the coordinate array of unit 0 as it was, so a 3D caller has to switch that one itself.
// Units 1 to 3 are turned off so that glDrawArrays does not fetch through pointers left by earlier
// drawing.
void qnPutPrimitiveTexParameter()
{
    ClientTexArrays(1, 3, false);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, qngDrawPrimTexName);
    // The fixed pipeline (nothing built) samples only an enabled target.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, qngDrawPrimTexBlend);
    // Wrap modes belong to the bound texture object, so they must follow the bind, and they stay
    // with that texture after the primitive is drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, qngDrawPrimTexSWarp);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, qngDrawPrimTexTWarp);
}

void qnPutPrimitiveNoTexture()
{
    ClientTexArrays(0, 3, false);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

void qnSetPrimitive2DAlphaFuncGL(Uint32 func, Float ref) { s_2d.alphaFunc = func, s_2d.alphaRef = ref; }
void qnSetPrimitive3DAlphaFuncGL(Uint32 func, Float ref) { s_3d.alphaFunc = func, s_3d.alphaRef = ref; }
// Tells whether the stored 3D alpha test rejects a pixel of alpha 0. Greater than 0 rejects it,
// because 0 > 0 is false; greater or equal rejects it only for a reference above 0, because 0 >= 0
// passes.
QNE_BOOL qnPrimitive3DDropsZeroAlpha()
{
    const bool drops = s_3d.alphaFunc == GL_NEVER || (s_3d.alphaFunc == GL_GREATER && s_3d.alphaRef >= 0.0f) ||
                       (s_3d.alphaFunc == GL_GEQUAL && s_3d.alphaRef > 0.0f);
    return drops ? QNE_TRUE : QNE_FALSE;
}
void qnSetPrimitive2DDepthFuncGL(Uint32 func) { s_2d.depthFunc = func; }
void qnSetPrimitive3DDepthFuncGL(Uint32 func) { s_3d.depthFunc = func; }
void qnSetPrimitive2DDepthMaskGL(Uint8 mask) { s_2d.depthMask = mask; }
void qnSetPrimitive3DDepthMaskGL(Uint8 mask) { s_3d.depthMask = mask; }
void qnSetPrimitive2DAlphaMaskGL(Uint8 mask) { s_2d.alphaMask = mask; }
void qnSetPrimitive3DAlphaMaskGL(Uint8 mask) { s_3d.alphaMask = mask; }

// Short form: the ambient alpha is fixed at 1, the specular colour is a grey of the given
// strength, and shininess and emission keep their earlier values.
void qnSetPrimitive3DMaterial(const QNS_RGBA* diffuse, const QNS_RGB* ambient, Float specular)
{
    s_3dDiffuse = *diffuse;
    s_3dAmbient = {ambient->r, ambient->g, ambient->b, 1.0f};
    s_3dSpecular = {specular, specular, specular, 1.0f};
}

void qnSetPrimitive3DMaterialGL(const QNS_RGBA* diffuse, const QNS_RGBA* ambient, const QNS_RGBA* specular,
                                Float shininess, const QNS_RGBA* emission)
{
    s_3dDiffuse = *diffuse, s_3dAmbient = *ambient, s_3dSpecular = *specular;
    s_3dShininess = shininess, s_3dEmission = *emission;
}

void qnSetPrimitive3DMatrix(const QNS_MATRIX* mtx) { s_3dMatrix = *mtx; }

// Replaces the matrix in GL at once without touching s_3dMatrix. It has to come after the 3D
// begin, which would overwrite it, and it lasts only until the next begin.
void qnChangePrimitive3DMatrix(const QNS_MATRIX* mtx)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mtx->m);
}

// ---- [shared state] --------------------------------------------------------------
namespace {
void TwoSideOff()
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // The enum exists only with this extension; passing it to a driver without it would raise a GL
    // error.
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
}

void TestsAndMasks(const PrimSet& s)
{
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(s.alphaFunc, s.alphaRef);
    // Depth testing stays enabled even when nothing should be rejected, because GL writes no depth
    // while the test is off. GL_ALWAYS as the function gives writing without rejection.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(s.depthFunc);
    glDepthMask(s.depthMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, s.alphaMask);
}

// The 3D draws pass addresses in client memory. With a buffer still bound, GL would take those
// addresses as offsets into the buffer.
void NoBuffers()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Must run after TestsAndMasks, since one 2D mode turns off the alpha test which that function
// enables. The two modes that work on destination alpha are for 2D only; in 3D they fall back to
// ordinary alpha blending.
void Blend(QNE_PRIM_ALPHABLEND on, bool twoD)
{
    if (on != QNE_PRIM_ALPHABLEND_ON) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Undoes the reverse subtraction that an earlier SUBTRACT batch may have left in place.
    glBlendEquation(GL_FUNC_ADD);
    switch (qngDrawPrimBlend) {
    case QNE_PRIM_BLEND_ADD: glBlendFunc(GL_SRC_ALPHA, GL_ONE); return;
    case QNE_PRIM_BLEND_SUBTRACT:
        // Gives destination minus source times source alpha: 0.8 - 0.5 * 0.4 = 0.6. The alpha
        // factors 0 and 1 leave the destination alpha unchanged under the same equation.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        return;
    case QNE_PRIM_BLEND_ALPHAWRITE:
        if (!twoD) break;
        // This mode keeps the colour and replaces the destination alpha with the source alpha. The
        // test has to be off, or the default one would discard the pixels meant to write alpha 0.
        // qnEndDrawPrimitive2D turns it on again.
        glDisable(GL_ALPHA_TEST);
        glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ZERO);
        return;
    case QNE_PRIM_BLEND_ALPHABLEND:
        if (!twoD) break;
        // Weights the colours by the alpha already in the target and keeps that alpha. Source 1.0
        // over 0.2 with stored alpha 0.25 gives 0.25 + 0.15 = 0.4.
        glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ONE);
        return;
    default: break;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Acts on the active texture unit, so the callers run qnPutPrimitiveTexParameter first to select
// unit 0. Null loads the identity, which clears a matrix left by an environment-mapped batch.
void TextureMatrix(const Float* m)
{
    glMatrixMode(GL_TEXTURE);
    if (m) glLoadMatrixf(m);
    else glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Red sits in the top byte and alpha in the lowest: 0xFF800040 gives 255, 128, 0, 64. Shifting
// makes this independent of the machine's byte order.
void Colour(Uint32 rgba)
{
    glColor4ub(GLubyte(rgba >> 24), GLubyte(rgba >> 16), GLubyte(rgba >> 8), GLubyte(rgba));
}
}  // namespace

// ---- [2D] ------------------------------------------------------------------------
void qnMapPrimitive2DVertex(Float x, Float y, Float pri, QNS_VECTOR* out)
{
    const Float* P = qngProjectionMatrix.m;
    const QNS_SCREEN& s = qngScreen;
    // Screen position to the -1..1 range: with w = 640 and cx = 320, x = 480 gives 0.5. The next
    // line subtracts the other way round because screen y grows downwards while GL's grows
    // upwards.
    const Float nx = (x - s.cx) * 2.0f / s.w;
    const Float ny = (s.cy - y) * 2.0f / s.h;
    // The clip w that the projection will produce at depth pri. Multiplying by it beforehand
    // cancels the perspective divide, so pri affects depth but not the place on screen.
    const Float wc = P[11] * pri + P[15];
    const Float clipW = qnPrimitive2DClipW(qngProjectionMatrix, pri);
    // Solves P[0] * x + P[8] * pri + P[12] = nx * wc for x. With P[0] = 2, no offsets, nx = 0.5
    // and wc = 2, x is 0.5; projecting gives 1, and dividing by 2 returns 0.5. P[0] and P[5] must
    // not be 0.
    out->x = qnKeepPrimitive2DInside((nx * wc - P[8] * pri - P[12]) / P[0], nx, P[0], P[8], P[12], pri, clipW);
    out->y = qnKeepPrimitive2DInside((ny * wc - P[9] * pri - P[13]) / P[5], ny, P[5], P[9], P[13], pri, clipW);
    out->z = pri;
}

namespace {
// The driver forms s·v + k·z + p with its sums rounded one at a time or fused.
bool Outside(Float v, Float s, Float k, Float p, Float z, Float clipW)
{
    // Both ways of rounding are tried, and exceeding clipW in either one counts as outside.
    const Float sv = s * v;
    const Float summed = (sv + k * z) + p;
    const Float fused = std::fma(k, z, sv) + p;
    return std::fabs(summed) > clipW || std::fabs(fused) > clipW;
}
}  // namespace

// Rounding in the inverse mapping can push a vertex on the screen edge just past the clip plane.
// This moves v by at most four float steps until its clip coordinate fits within clipW.
Float qnKeepPrimitive2DInsideEdge(Float v, Float n, Float s, Float k, Float p, Float z, Float clipW)
{
    // Points meant to lie off screen are left alone. The negated comparisons also catch NaN, and
    // with s = 0 moving v would change nothing.
    if (!(n >= -1.0f && n <= 1.0f) || !(clipW > 0.0f) || s == 0.0f) return v;
    Float u = v;
    for (int i = 0; i < 4 && Outside(u, s, k, p, z, clipW); ++i) {
        // The step has to shrink the clip value's magnitude. A value that is too high needs a
        // smaller u when s is positive but a larger u when s is negative; a value that is too low
        // needs the reverse.
        const bool high = s * u + k * z + p > 0.0f;
        u = std::nextafter(u, high == (s > 0.0f) ? -HUGE_VALF : HUGE_VALF);
    }
    // If four steps were not enough, the original value is returned rather than a partly moved
    // one.
    return Outside(u, s, k, p, z, clipW) ? v : u;
}

// Takes the smaller of the separately rounded and the fused result, so a coordinate kept within it
// fits whichever way w is computed.
Float qnPrimitive2DClipW(const QNS_MATRIX44& P, Float z)
{
    const Float summed = P.m[11] * z + P.m[15];
    return std::min(summed, std::fma(P.m[11], z, P.m[15]));
}

// Sets the whole state for a 2D batch and must precede the draw calls. The blend, texture and test
// settings are read here.
void qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT fmt, QNE_PRIM_ALPHABLEND blend)
{
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    TwoSideOff();
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    TestsAndMasks(s_2d);
    NoBuffers();
    Blend(blend, true);
    qnPutFogSwitchGL(qngFogSwitch);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
    s_2dFormat = fmt;
    // Without a usable texture a PCT batch is still drawn, by vertex colour alone. The recorded
    // format stays PCT, so Draw2D steps over the unused coordinates correctly.
    if (fmt == QNE_PRIM2D_FMT_PCT && qngDrawPrimTexture) {
        qnPutPrimitiveTexParameter();
        TextureMatrix(nullptr);
        qnBindPrimitive2DShaderGL(QNE_TRUE);
    } else {
        qnPutPrimitiveNoTexture();
        qnBindPrimitive2DShaderGL(QNE_FALSE);
    }
    // Vertex2D already supplies positions in view space, so any other modelview matrix would move
    // them.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

namespace {
// pri is a view-space z, negative in front of the eye, while the clip distances are positive. With
// n_clip = 1 and f_clip = 100, pri may run from -100 to -1, both included.
bool InClip2D(Float pri) { return -qngClip2d.f_clip <= pri && pri <= -qngClip2d.n_clip; }

void Vertex2D(Float x, Float y, Float pri)
{
    QNS_VECTOR v;
    qnMapPrimitive2DVertex(x, y, pri, &v);
    glVertex3f(v.x, v.y, v.z);
}

// Sends nothing for null vertices, a count of 0 or less, or a depth outside the clip range.
// Vertices go one by one because each needs mapping from screen to view space. The P format sets
// no colour and uses the current one.
void Draw2D(GLenum mode, const void* vertices, Sint32 count, Float pri)
{
    if (!vertices || count <= 0 || !InClip2D(pri)) return;
    switch (s_2dFormat) {
    case QNE_PRIM2D_FMT_P: {
        const auto* v = static_cast<const QNS_PRIM2D_P*>(vertices);
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) Vertex2D(v[i].Pos.x, v[i].Pos.y, pri);
        glEnd();
        break;
    }
    case QNE_PRIM2D_FMT_PC: {
        const auto* v = static_cast<const QNS_PRIM2D_PC*>(vertices);
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            // Colour and texture coordinates must be set before the vertex call, which captures
            // their current values.
            Colour(v[i].Col.rgba);
            Vertex2D(v[i].Pos.x, v[i].Pos.y, pri);
        }
        glEnd();
        break;
    }
    case QNE_PRIM2D_FMT_PCT: {
        const auto* v = static_cast<const QNS_PRIM2D_PCT*>(vertices);
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            Colour(v[i].Col.rgba);
            glTexCoord2f(v[i].Tex.u, v[i].Tex.v);
            Vertex2D(v[i].Pos.x, v[i].Pos.y, pri);
        }
        glEnd();
        break;
    }
    default: break;
    }
}
}  // namespace

void qnDrawPrimitive2D(QNE_PRIM_TRIANGLE type, const void* vertices, Sint32 count, Float pri)
{
    Draw2D(type == QNE_PRIM_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES, vertices, count, pri);
}

void qnEndDrawPrimitive2D()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Looks at the present blend setting, not the one used at begin, so the mode must stay
    // unchanged between the two for the alpha test to be restored.
    if (qngDrawPrimBlend == QNE_PRIM_BLEND_ALPHAWRITE) glEnable(GL_ALPHA_TEST);
}

void qnBeginDrawPrimitiveLine2D(const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend)
{
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_P, blend);
    // Set after the begin; a null col leaves the current GL colour in use.
    if (col) glColor4f(col->r, col->g, col->b, col->a);
}

void qnDrawPrimitiveLine2D(QNE_PRIM_LINE type, const QNS_PRIM2D_P* vertices, Sint32 count, Float pri)
{
    Draw2D(type == QNE_PRIM_LINE_STRIP ? GL_LINE_STRIP : GL_LINES, vertices, count, pri);
}

void qnEndDrawPrimitiveLine2D() { qnEndDrawPrimitive2D(); }

void qnBeginDrawPrimitivePoint2D(QNE_PRIM2D_POINT_FMT fmt, const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend)
{
    qnBeginDrawPrimitive2D(fmt == QNE_PRIM2D_POINT_FMT_PC ? QNE_PRIM2D_FMT_PC : QNE_PRIM2D_FMT_P, blend);
    // Matters for the P format only; with PC each vertex replaces this colour by its own.
    if (col) glColor4f(col->r, col->g, col->b, col->a);
}

void qnDrawPrimitivePoint2D(const void* vertices, Sint32 count, Float pri) { Draw2D(GL_POINTS, vertices, count, pri); }
void qnEndDrawPrimitivePoint2D() { qnEndDrawPrimitive2D(); }

// ---- [3D] ------------------------------------------------------------------------
namespace {
// Turns the stored material into GL state. Plain lighting blacks out specular and emission so that
// values from an earlier batch cannot show, while the specular mode sends the stored ones.
void Lighting3D(QNE_PRIM_LIGHT light)
{
    switch (light) {
    case QNE_PRIM_LIGHT_DISABLE:
        glDisable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
        glColor4f(s_3dDiffuse.r, s_3dDiffuse.g, s_3dDiffuse.b, s_3dDiffuse.a);
        break;
    case QNE_PRIM_LIGHT_ENABLE:
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &s_3dAmbient.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &s_3dDiffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
        break;
    case QNE_PRIM_LIGHT_SPECULAR: {
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &s_3dAmbient.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &s_3dDiffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &s_3dSpecular.r);
        Float sh = s_3dShininess;
        // GL rejects a shininess outside its range and would keep the old one, so the value is
        // limited here: -3 is sent as 0, and anything above the driver's maximum as that maximum.
        if (sh > qngGLExtensions.max_shininess) sh = qngGLExtensions.max_shininess;
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, sh < 0.0f ? 0.0f : sh);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &s_3dEmission.r);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
        break;
    }
    default: break;
    }
}

// Sets all three arrays explicitly, because enables persist between batches and glDrawArrays would
// read a stale pointer of any array left on.
void Arrays(bool vertex, bool normal, bool colour)
{
    if (vertex) glEnableClientState(GL_VERTEX_ARRAY);
    else glDisableClientState(GL_VERTEX_ARRAY);
    if (normal) glEnableClientState(GL_NORMAL_ARRAY);
    else glDisableClientState(GL_NORMAL_ARRAY);
    if (colour) glEnableClientState(GL_COLOR_ARRAY);
    else glDisableClientState(GL_COLOR_ARRAY);
}
}  // namespace

// Sets up a 3D batch from the stored settings and has to precede the draw calls. The stored matrix
// and material are read here, so setting them later affects only the next batch.
void qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT fmt, QNE_PRIM_ALPHABLEND blend, QNE_PRIM_LIGHT light, QNE_PRIM_CULL cull)
{
    glShadeModel(GL_SMOOTH);
    TwoSideOff();
    TestsAndMasks(s_3d);
    NoBuffers();
    // Generic attribute arrays left enabled by other drawing would also be fetched by
    // glDrawArrays, through their old pointers.
    for (GLuint a : {1u, 5u, 6u, 7u}) glDisableVertexAttribArray(a);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    Blend(blend, false);
    qnPutFogSwitchGL(qngFogSwitch);
    Lighting3D(light);
    const QNE_BOOL lit = light != QNE_PRIM_LIGHT_DISABLE ? QNE_TRUE : QNE_FALSE;
    s_3dFormat = fmt;
    switch (fmt) {
    case QNE_PRIM3D_FMT_PN:
        Arrays(true, true, false);
        if (qngDrawPrimTexCoord == QNE_PRIM_TEXCOORD_ENVIRONMENT) {
            // PN vertices carry no texture coordinates, and qnPutPrimitiveTexParameter does not
            // touch the array of unit 0, so it is turned off here.
            ClientTexArrays(0, 0, false);
            qnPutPrimitiveTexParameter();
            TextureMatrix(kPrimEnvMtx.m);
            qnBindPrimitive3DShaderGL(lit, QNE_TRUE, QNE_PRIM_TEXCOORD_ENVIRONMENT);
        } else {
            qnPutPrimitiveNoTexture();
            qnBindPrimitive3DShaderGL(lit, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
        }
        break;
    case QNE_PRIM3D_FMT_PC:
        qnPutPrimitiveNoTexture();
        // Formats with vertex colours ask for the unlit shader whatever light says.
        qnBindPrimitive3DShaderGL(QNE_FALSE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
        break;
    case QNE_PRIM3D_FMT_PNT:
        Arrays(true, true, false);
        qnPutPrimitiveTexParameter();
        // Draw3D supplies coordinates for unit 0 from the vertices, so its array is enabled once
        // the others have been switched off.
        ClientTexArrays(0, 0, true);
        TextureMatrix(nullptr);
        qnBindPrimitive3DShaderGL(lit, QNE_TRUE, QNE_PRIM_TEXCOORD_UV);
        break;
    case QNE_PRIM3D_FMT_PCT:
        qnPutPrimitiveTexParameter();
        TextureMatrix(nullptr);
        qnBindPrimitive3DShaderGL(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV);
        break;
    default:
        // An unknown format is recorded as P, so that Draw3D reads the vertices as bare positions,
        // in agreement with the arrays enabled here.
        s_3dFormat = QNE_PRIM3D_FMT_P;
        Arrays(true, false, false);
        qnPutPrimitiveNoTexture();
        qnBindPrimitive3DShaderGL(QNE_FALSE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
        break;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(s_3dMatrix.m);
    // Which faces count as back faces depends on the GL front-face setting, which is not changed
    // here. A value outside the three cases leaves culling as it was.
    switch (cull) {
    case QNE_PRIM_CULL_R: glEnable(GL_CULL_FACE), glCullFace(GL_BACK); break;
    case QNE_PRIM_CULL_L: glEnable(GL_CULL_FACE), glCullFace(GL_FRONT); break;
    case QNE_PRIM_CULL_NONE: glDisable(GL_CULL_FACE); break;
    default: break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

namespace {
// Draws with the format recorded at begin. Formats without vertex colours use client arrays; those
// with packed colours go vertex by vertex so that Colour can unpack them.
void Draw3D(GLenum mode, const void* vertices, Sint32 count)
{
    if (!vertices || count <= 0) return;
    switch (s_3dFormat) {
    case QNE_PRIM3D_FMT_PN:
        // The stride is six floats of 4 bytes, position then normal, which puts the normal at byte
        // 12. PNT adds two floats of texture coordinates at byte 24, making 32.
        glVertexPointer(3, GL_FLOAT, 24, vertices);
        glNormalPointer(GL_FLOAT, 24, static_cast<const char*>(vertices) + 12);
        glDrawArrays(mode, 0, count);
        break;
    case QNE_PRIM3D_FMT_PNT:
        glVertexPointer(3, GL_FLOAT, 32, vertices);
        glNormalPointer(GL_FLOAT, 32, static_cast<const char*>(vertices) + 12);
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, 32, static_cast<const char*>(vertices) + 24);
        glDrawArrays(mode, 0, count);
        break;
    case QNE_PRIM3D_FMT_PC: {
        const auto* v = static_cast<const QNS_PRIM3D_PC*>(vertices);
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            Colour(v[i].Col.rgba);
            glVertex3f(v[i].Pos.x, v[i].Pos.y, v[i].Pos.z);
        }
        glEnd();
        break;
    }
    case QNE_PRIM3D_FMT_PCT: {
        const auto* v = static_cast<const QNS_PRIM3D_PCT*>(vertices);
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            Colour(v[i].Col.rgba);
            glTexCoord2f(v[i].Tex.u, v[i].Tex.v);
            glVertex3f(v[i].Pos.x, v[i].Pos.y, v[i].Pos.z);
        }
        glEnd();
        break;
    }
    // P vertices are three tightly packed floats, 12 bytes apart.
    default:
        glVertexPointer(3, GL_FLOAT, 12, vertices);
        glDrawArrays(mode, 0, count);
        break;
    }
}
}  // namespace

void qnDrawPrimitive3D(QNE_PRIM_TRIANGLE type, const void* vertices, Sint32 count)
{
    Draw3D(type == QNE_PRIM_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES, vertices, count);
}

// Restores only the colour mask, which the batch may have narrowed; tests, arrays, matrices and
// the bound texture stay as the batch left them.
void qnEndDrawPrimitive3D() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

void qnBeginDrawPrimitiveLine3D(const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend)
{
    qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_P, blend, QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
    glDisable(GL_LIGHTING);
    // Must follow the begin, which has just set the current colour to the stored diffuse. With a
    // null col the lines are drawn in that diffuse colour.
    if (col) glColor4f(col->r, col->g, col->b, col->a);
}

void qnDrawPrimitiveLine3D(QNE_PRIM_LINE type, const QNS_PRIM3D_P* vertices, Sint32 count)
{
    Draw3D(type == QNE_PRIM_LINE_STRIP ? GL_LINE_STRIP : GL_LINES, vertices, count);
}

void qnEndDrawPrimitiveLine3D() { qnEndDrawPrimitive3D(); }

void qnBeginDrawPrimitivePoint3D(QNE_PRIM3D_POINT_FMT fmt, const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend)
{
    qnBeginDrawPrimitive3D(fmt == QNE_PRIM3D_POINT_FMT_PC ? QNE_PRIM3D_FMT_PC : QNE_PRIM3D_FMT_P, blend,
                           QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
    glDisable(GL_LIGHTING);
    // Overrides the stored diffuse for P points; PC points take the colour in each vertex instead.
    if (col) glColor4f(col->r, col->g, col->b, col->a);
}

// The vertex layout follows the fmt given to the begin: bare positions for P, position and packed
// colour for PC.
void qnDrawPrimitivePoint3D(const void* vertices, Sint32 count) { Draw3D(GL_POINTS, vertices, count); }
void qnEndDrawPrimitivePoint3D() { qnEndDrawPrimitive3D(); }
