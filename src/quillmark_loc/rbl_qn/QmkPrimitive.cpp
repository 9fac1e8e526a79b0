// Immediate primitive drawing over the graphics library's batches.
// Sections: [module state] [state and batches] [3-D draws] [2-D draws] [lines]
#include "QmkPrimitive.h"
#include "Draw/qnFog.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"
#include "QmkMath.h"

// ---- [module state] -------------------------------------------------------------
// Process-wide, as the drawers share one GL context; QmkPrimitiveCleanup
// forgets the caches.
namespace {

// Chosen by QmkPrimitiveSetType before a batch, and back to QMK_PRIM_NONE after QmkPrimitiveEnd.
uint8_t         g_PrimitiveType = QMK_PRIM_NONE;
// Raised when a setter changes something and lowered when OpenBatch has opened a batch.
QmUint32        g_bCurrentChanged = 0;
QmUint32        g_CurrentPrimAttr = 0;
// Not owned. Together with the number below it is the key by which QmkPrimitiveSetUpTexture
// recognises a repeated request.
QmkEssenceBase* g_pCurrentTexture = nullptr;
QmSint32        g_nCurrentTextureNo = -1;
QmUint32        g_nCurrentBlendType = 3;
// The caller's fog switch, saved by QmkPrimitiveBegin and put back by QmkPrimitiveEnd.
QmUint32        g_CurrentFogSwitch = 0;
// Raised by QmkPopCurrentTexParameter after a draw that bypassed the caches, and lowered once
// PopCurrentTexParam has sent the state again.
QmUint32        g_bObjectiveDraw = 0;
// Cleared when the texture set up has no filled list: the 3-D batches then
// open untextured (the library's 3-D textured formats keep the last texture).
bool            g_bCurrentTextured = true;

const QNS_RGBA kPrimDiffuse = {1.0f, 1.0f, 1.0f, 0.7f};
const QNS_RGB  kPrimAmbient = {0.2f, 0.2f, 0.2f};
constexpr QmFloat32 kPrimSpecular = 0.5f;
constexpr QmFloat32 kDepth2D = -1.0f;

// QmkPrimitiveDrawLineStrip hands its points to the library through a cast, so an array of one
// must step like an array of the other.
static_assert(sizeof(_qmkPrimitivePoint) == sizeof(QNS_PRIM3D_P));

// Packed colours hold red in the top byte and alpha in the lowest: 0xFF000080 is red at about half
// opacity.
void Colour(QmColor w) { glColor4ub(GLubyte(w >> 24), GLubyte((w >> 16) & 0xFF), GLubyte((w >> 8) & 0xFF), GLubyte(w & 0xFF)); }

QNS_TEXLIST* TexList(QmkEssenceBase* e)
{
    // The tag decides whether the cast is valid; any other resource, or null, answers no list.
    return e && e->GetTag() == QMK_TAG_TEX ? static_cast<QmkEssenceTextureBase*>(e)->m_pTexList : nullptr;
}

void OpenBatch(uint8_t type)
{
    // The type fixes the vertex format and lighting. Only light particles carry normals and open
    // with lights enabled; a type outside the list opens nothing.
    switch (type) {
    case QMK_PRIM_TEX3D:
    case QMK_PRIM_PARTICLE:
        qnSetPrimitive3DMaterial(&kPrimDiffuse, &kPrimAmbient, kPrimSpecular);
        qnBeginDrawPrimitive3D(g_bCurrentTextured ? QNE_PRIM3D_FMT_PCT : QNE_PRIM3D_FMT_PC, QNE_PRIM_ALPHABLEND_ON,
                               QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
        break;
    case QMK_PRIM_TEX2D: qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON); break;
    case QMK_PRIM_POLY2D: qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON); break;
    case QMK_PRIM_LIGHTPARTICLE:
        qnSetPrimitive3DMaterial(&kPrimDiffuse, &kPrimAmbient, kPrimSpecular);
        qnBeginDrawPrimitive3D(g_bCurrentTextured ? QNE_PRIM3D_FMT_PNT : QNE_PRIM3D_FMT_PN, QNE_PRIM_ALPHABLEND_ON,
                               QNE_PRIM_LIGHT_ENABLE, QNE_PRIM_CULL_NONE);
        break;
    default: break;
    }
    g_bCurrentChanged = 0;
}

// After a foreign texture bind: send our texture and blend again and reopen the batch.
void PopCurrentTexParam()
{
    if (!g_pCurrentTexture) return;
    // Copied out first, because the cleanup below wipes these globals. The wipe is what makes the
    // setters send: with the old values still cached, both would return early.
    QmkEssenceBase* const tex = g_pCurrentTexture;
    const QmSint32 no = g_nCurrentTextureNo;
    const QmUint32 blend = g_nCurrentBlendType, attr = g_CurrentPrimAttr;
    QmkPrimitiveCleanup();
    QmkPrimitiveSetUpBlendMode(blend);
    // The cleanup zeroed the attributes, and QmkPrimitiveEnd needs them to undo the masks and
    // depth test.
    g_CurrentPrimAttr = attr;
    QmkPrimitiveSetUpTexture(tex, QmUint32(no), -1, -1);
    // The batch was opened before the texture and blend were sent, so it is opened again with them
    // in force.
    OpenBatch(g_PrimitiveType);
    g_bObjectiveDraw = 0;
}

// Environment current matrix x matrix (identity when null); identity without an environment.
QmMatrix ModelView(const QmMatrix* matrix)
{
    QmMatrix m;
    QmkMatrixUnit(&m);
    QmkEnv* env = QmkEnvGet();
    const QmMatrix* current = env ? env->GetCurrentMatrix() : nullptr;
    if (current && matrix) QmkMatrixMul(&m, current, matrix);
    else if (current) m = *current;
    else if (matrix) m = *matrix;
    return m;
}

bool Skip3D()
{
    // 3-D primitives stay out of the shadow map pass and obey the environment's disable switch.
    // With no environment they are drawn.
    QmkEnv* env = QmkEnvGet();
    return env && (env->GetCurrentDrawShadowMapSwitch() || env->GetDrawPrimitiveDisable());
}

}  // namespace

// ---- [state and batches] ------------------------------------------------------------

void QmkPrimitiveSetType(uint8_t type)
{
    // The setters come before QmkPrimitiveBegin, which opens the batch from what they stored. As
    // QmkPrimitiveEnd resets the type, it has to be set again for each batch, while texture and
    // blend stay cached.
    if (type == g_PrimitiveType) return;
    g_bCurrentChanged = 1;
    g_PrimitiveType = type;
}

void QmkPrimitiveSetUpTexture(QmkEssenceBase* texture, QmUint32 number, QmSint32, QmSint32)
{
    // The test compares the resource pointer, not its contents. A list replaced under the same
    // pointer and number is sent again only after QmkPrimitiveCleanup or a change of texture.
    if (texture == g_pCurrentTexture && QmSint32(number) == g_nCurrentTextureNo) return;
    g_bCurrentChanged = 1;
    g_pCurrentTexture = texture;
    g_nCurrentTextureNo = QmSint32(number);
    const QNS_TEXLIST* list = TexList(texture);
    g_bCurrentTextured = list != nullptr;
    if (list) {
        qnSetPrimitiveTexNum(list, QmSint32(number));
        qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV, QNE_PRIM_TEXWRAP_REPEAT,
                               QNE_PRIM_TEXWRAP_REPEAT);
    } else {
        // No filled texture (a refused upload keeps its list but not its tag):
        // untextured, never with the texture a previous batch selected.
        qnSetPrimitiveTexNum(nullptr, -1);
    }
}

void QmkPrimitiveSetUpBlendMode(QmUint32 blend)
{
    // This cache holds only while blend changes go through here. Code that sets the library's
    // blend directly must update or clear it, as QmkPrimitiveDrawLineStrip does.
    if (blend == g_nCurrentBlendType) return;
    g_bCurrentChanged = 1;
    // A mode other than 3, 4 or 5 is remembered but leaves the library's blend as it was.
    switch (blend) {
    case 3: qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND); break;
    case 4: qnSetPrimitiveBlend(QNE_PRIM_BLEND_ADD); break;
    case 5: qnSetPrimitiveBlend(QNE_PRIM_BLEND_SUBTRACT); break;
    default: break;
    }
    g_nCurrentBlendType = blend;
}

// QmkPrimitiveBegin sets the whole colour mask from its attributes, so a call made before it is
// overridden.
void QmkPrimitiveSetUpAlphaMaskMode(QmUint32 flag) { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, flag ? GL_TRUE : GL_FALSE); }

void QmkPrimitiveBegin(QmUint32 attributes)
{
    g_CurrentPrimAttr = attributes;
    g_bCurrentChanged = 1;
    // Saved before the switch below alters it. The override lasts only while the batch is opened,
    // and the saved value returns at the end of this function.
    g_CurrentFogSwitch = qnGetFogSwitch();
    switch (g_PrimitiveType) {
    case QMK_PRIM_TEX3D:
    case QMK_PRIM_PARTICLE:
    case QMK_PRIM_LIGHTPARTICLE:
        // Additive 3-D primitives draw without fog.
        if (qngDrawPrimBlend == QNE_PRIM_BLEND_ADD) qnSetFogSwitch(QNE_FALSE);
        break;
    case QMK_PRIM_TEX2D:
    case QMK_PRIM_POLY2D: qnSetFogSwitch(QNE_FALSE); break;
    default: break;
    }
    OpenBatch(g_PrimitiveType);
    // A sprite draw since the last batch has left its own texture bound. The check follows
    // OpenBatch, as PopCurrentTexParam opens the batch once more after resending.
    if (g_bObjectiveDraw) PopCurrentTexParam();
    if (attributes & QMK_PRIM_ATTR_NO_DEPTH_WRITE) glDepthMask(GL_FALSE);
    // Set in both cases, so an alpha mask left by earlier code does not carry over into this
    // batch.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, (attributes & QMK_PRIM_ATTR_NO_ALPHA_WRITE) ? GL_FALSE : GL_TRUE);
    if (attributes & QMK_PRIM_ATTR_NO_DEPTH_TEST) glDisable(GL_DEPTH_TEST);
    qnSetFogSwitch(QNE_BOOL(g_CurrentFogSwitch));
}

void QmkPrimitiveEnd()
{
    // Undoes only what the stored attributes say was changed. QmkPrimitiveCleanup zeroes them, so
    // calling it between begin and end would leave depth writes, alpha writes or the depth test
    // off.
    if (g_CurrentPrimAttr & QMK_PRIM_ATTR_NO_DEPTH_WRITE) glDepthMask(GL_TRUE);
    if (g_CurrentPrimAttr & QMK_PRIM_ATTR_NO_ALPHA_WRITE) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (g_CurrentPrimAttr & QMK_PRIM_ATTR_NO_DEPTH_TEST) glEnable(GL_DEPTH_TEST);
    g_PrimitiveType = QMK_PRIM_NONE;
    qnSetFogSwitch(QNE_BOOL(g_CurrentFogSwitch));
}

void QmkPrimitiveCleanup()
{
    g_bCurrentChanged = 0;
    g_CurrentPrimAttr = 0;
    g_pCurrentTexture = nullptr;
    g_nCurrentTextureNo = -1;
    // 0 is none of the modes the setter sends, so the next request for 3, 4 or 5 reaches the
    // library. The batch type, fog switch and redraw flag are left alone; PopCurrentTexParam
    // depends on the type surviving when it reopens the batch.
    g_nCurrentBlendType = 0;
    g_bCurrentTextured = true;
}

// Only notes that foreign code has bound a texture; the resending waits for the next
// QmkPrimitiveBegin.
void QmkPopCurrentTexParameter() { g_bObjectiveDraw = 1; }

QmkPrimitiveState QmkPrimitiveGetState()
{
    // The values are matched to the members by position, so this list must follow the order of the
    // struct.
    return {g_PrimitiveType,     g_bCurrentChanged,   g_CurrentPrimAttr,  g_pCurrentTexture,
            g_nCurrentTextureNo, g_nCurrentBlendType, g_CurrentFogSwitch, g_bObjectiveDraw};
}

// ---- [3-D draws] --------------------------------------------------------------------

void QmkPrimitiveDrawPolygonStrip(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix)
{
    if (!prim || Skip3D()) return;
    const QmMatrix mv = ModelView(matrix);
    qnChangePrimitive3DMatrix(&mv);
    // The vertices carry no normals, so one facing +z serves the whole strip.
    glNormal3f(0.0f, 0.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (QmUint32 i = 0; i < count; ++i) {
        Colour(prim[i]._Col);
        glMultiTexCoord2f(GL_TEXTURE0, prim[i]._Uv.u, prim[i]._Uv.v);
        // Reads three floats starting at _Posx, so x, y and z must stay adjacent and in that
        // order.
        glVertex3fv(&prim[i]._Posx);
    }
    glEnd();
}

void QmkPrimitiveDrawPolygonStrip(_qmkPrimitivePolygon* prim, QmUint32 count, QmUint32 corner, QmMatrix* matrix)
{
    // A corner count of 0 would divide by zero in the loop below.
    if (!prim || corner == 0 || Skip3D()) return;
    const QmMatrix mv = ModelView(matrix);
    qnChangePrimitive3DMatrix(&mv);
    // Only complete strips are drawn: 10 vertices with 4 corners make 2 strips, and the last 2
    // vertices are ignored.
    for (QmUint32 s = 0; s < count / corner; ++s) {
        const _qmkPrimitivePolygon* p = prim + size_t(s) * corner;
        glBegin(GL_TRIANGLE_STRIP);
        for (QmUint32 i = 0; i < corner; ++i) {
            Colour(p[i]._Col);
            glTexCoord2fv(&p[i]._Uv.u);
            glVertex3fv(&p[i]._Posx);
        }
        glEnd();
    }
}

namespace {

// Camera-facing quads in view space; normals only for lit particles.
void DrawQuads(const _qmkPrimitiveParticle* prim, size_t stride, QmUint32 count, QmMatrix* matrix, bool lit)
{
    QmMatrix identity;
    QmkMatrixUnit(&identity);
    // The library gets an identity matrix because the centres are transformed here instead. The
    // corner offsets are then added in view space, so the quads face the camera and keep their
    // size whatever scale the matrix holds.
    qnChangePrimitive3DMatrix(&identity);
    const QmMatrix T = ModelView(matrix);
    glBegin(GL_QUADS);
    for (QmUint32 i = 0; i < count; ++i) {
        // Light particles are larger than the base record, so ordinary indexing through the base
        // pointer would land inside the wrong element. The caller's stride steps correctly for
        // both kinds.
        const auto* p = reinterpret_cast<const _qmkPrimitiveParticle*>(reinterpret_cast<const uint8_t*>(prim) + i * stride);
        const QmFloat32 hw = p->_w * 0.5f, hh = p->_h * 0.5f;
        QmFloat32 s = 0.0f, c = 1.0f;
        QmkSinCos(&s, &c, p->_rz);
        // The half extents turned by _rz. The first corner (-hw, hh) becomes (-a, b) and the
        // second (-hw, -hh) becomes (-e, -d); the other two are their opposites. With w = 4, h = 2
        // and a quarter turn, a = 1, b = -2, e = -1, d = 2.
        const QmFloat32 a = s * hh + c * hw, b = c * hh - s * hw, e = c * hw - s * hh, d = s * hw + c * hh;
        QmVector centre, C;
        centre.Set(p->_x, p->_y, p->_z, 1.0f);
        QmkMatrixCalcPoint(&C, &T, &centre);
        QmFloat32 N[3] = {0.0f, 0.0f, 1.0f};
        if (lit) {
            QmFloat32 sg = 0.0f, cg = 1.0f;
            // The slant tilts each corner's normal outwards, in the direction of that corner, so
            // the flat quad is shaded as if it bulged. At slant 0 all four normals are (0,0,1).
            // The cast holds only for lit calls, whose array really is of light particles.
            QmkSinCos(&sg, &cg, static_cast<const _qmkPrimitiveLightParticle*>(p)->_nSlant);
            N[0] = (c + s) * sg;
            N[1] = (c - s) * sg;
            N[2] = cg;
        }
        Colour(p->_col);
        if (lit) glNormal3f(-N[0], N[1], N[2]);
        glTexCoord2f(p->_u0, p->_v0);
        glVertex3f(C.x - a, C.y + b, C.z);
        if (lit) glNormal3f(-N[1], -N[0], N[2]);
        glTexCoord2f(p->_u0, p->_v1);
        glVertex3f(C.x - e, C.y - d, C.z);
        if (lit) glNormal3f(N[0], -N[1], N[2]);
        glTexCoord2f(p->_u1, p->_v1);
        glVertex3f(C.x + a, C.y - b, C.z);
        if (lit) glNormal3f(N[1], N[0], N[2]);
        glTexCoord2f(p->_u1, p->_v0);
        glVertex3f(C.x + e, C.y + d, C.z);
    }
    glEnd();
}

}  // namespace

void QmkPrimitiveDrawParticle(_qmkPrimitiveParticle* prim, QmUint32 count, QmMatrix* matrix)
{
    if (!prim || Skip3D()) return;
    DrawQuads(prim, sizeof(_qmkPrimitiveParticle), count, matrix, false);
}

void QmkPrimitiveDrawLightParticle(_qmkPrimitiveLightParticle* prim, QmUint32 count, QmMatrix* matrix)
{
    if (!prim || Skip3D()) return;
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    // With lighting on, the vertex colour is ignored unless the material follows it. The faces and
    // parameters are named before the enable, because enabling copies the current colour into
    // whatever is being tracked at that moment.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    DrawQuads(prim, sizeof(_qmkPrimitiveLightParticle), count, matrix, true);
    // Turned off again so that later lit drawing keeps its own material.
    glDisable(GL_COLOR_MATERIAL);
}

// ---- [2-D draws] --------------------------------------------------------------------

namespace {

// A 2-D draw needs an environment whose screen and projection can be inverted.
bool Can2D()
{
    QmkEnv* env = QmkEnvGet();
    // QmkVertexGL divides by the screen size and by P[0] and P[5], so a zero in one of them has to
    // stop the draw here.
    if (!env || env->GetScreenSizeW() == 0 || env->GetScreenSizeH() == 0) return false;
    const QmFloat32* P = env->GetProjectionMatrix()->m;
    return P[0] != 0.0f && P[5] != 0.0f;
}

void Rectangle2D(const _qmkPrimitivePolygon* v, const QmMatrix* matrix)
{
    QmFloat32 sx = 1.0f, sy = 1.0f;
    if (matrix) {
        const QmFloat32* m = matrix->m;
        // Only the scale is taken from the matrix rows, so the rectangle stays upright under a
        // rotated matrix.
        sx = QmkSqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        sy = QmkSqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    }
    // The order is top left, bottom left, top right, bottom right. The size comes from vertices 0,
    // 1 and 2; vertex 3 gives only colour and texture coordinates. (10,10), (10,30), (50,10) give
    // width 40, height 20 and centre (30,20).
    const QmFloat32 width = v[2]._Posx - v[0]._Posx, height = v[1]._Posy - v[0]._Posy;
    QmFloat32 cx = v[0]._Posx + width * 0.5f, cy = v[0]._Posy + height * 0.5f;
    if (matrix) {
        cx += matrix->m[12];
        cy += matrix->m[13];
    }
    // Scaling is about the centre: the rectangle above at sx = 2 runs from x = -10 to 70 instead
    // of 10 to 50.
    const QmFloat32 hw = width * 0.5f * sx, hh = height * 0.5f * sy;
    const QmFloat32 x[4] = {cx - hw, cx - hw, cx + hw, cx + hw}, y[4] = {cy - hh, cy + hh, cy - hh, cy + hh};
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        Colour(v[i]._Col);
        glTexCoord2f(v[i]._Uv.u, v[i]._Uv.v);
        QmkVertexGL(x[i], y[i], kDepth2D);
    }
    glEnd();
}

}  // namespace

void QmkVertexGL(QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    QmkEnv* env = QmkEnvGet();
    if (!env) return;
    const QmFloat32* P = env->GetProjectionMatrix()->m;
    const QmFloat32 W = QmFloat32(env->GetScreenSizeW()), H = QmFloat32(env->GetScreenSizeH());
    // The clip-space w that the projection will give at this depth. The result is multiplied by it
    // in advance to cancel the perspective divide.
    const QmFloat32 w = P[11] * z + P[15];
    // Pixels to the -1..1 range, with y turned over because screen y grows downwards. On a 640
    // wide screen, x = 160 gives -0.5.
    const QmFloat32 nx = 2.0f * (x - W / 2.0f) / W, ny = 2.0f * (H / 2.0f - y) / H;
    // Solves the projection for x and y, so that projecting the vertex lands on the requested
    // pixel. Only the projection is undone, so the model matrix has to be identity for the pixel
    // to be exact.
    glVertex3f((nx * w - z * P[8] - P[12]) / P[0], (ny * w - z * P[9] - P[13]) / P[5], z);
}

void QmkPrimitiveDrawTexturePolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix)
{
    if (!prim || !Can2D()) return;
    // Four vertices are treated as an upright rectangle, rebuilt from the first three; other
    // counts go out vertex by vertex.
    if (count == 4) {
        Rectangle2D(prim, matrix);
        return;
    }
    glBegin(GL_TRIANGLE_STRIP);
    for (QmUint32 i = 0; i < count; ++i) {
        Colour(prim[i]._Col);
        glTexCoord2f(prim[i]._Uv.u, prim[i]._Uv.v);
        QmkVertexGL(prim[i]._Posx, prim[i]._Posy, kDepth2D);
    }
    glEnd();
}

void QmkPrimitiveDrawTexturePolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmUint32 corner,
                                           QmMatrix* matrix)
{
    if (!prim || corner == 0 || !Can2D()) return;
    // Each rectangle takes four vertices, whatever the corner count.
    for (QmUint32 r = 0; r < count / corner && size_t(r) * 4 + 4 <= count; ++r) Rectangle2D(prim + size_t(r) * 4, matrix);
}

void QmkPrimitiveDrawPolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix)
{
    if (!prim || count == 0 || !QmkEnvGet()) return;
    glActiveTexture(GL_TEXTURE0);
    // These vertices have no texture coordinates, so texturing is switched off on unit 0 and the
    // vertex colour stands alone.
    glDisable(GL_TEXTURE_2D);
    // The library takes its own record layout, so the vertices are copied into a temporary block,
    // freed after the draw. If the allocation fails, nothing is drawn.
    auto* rec = static_cast<QNS_PRIM2D_PC*>(QmkHeapAlloc(sizeof(QNS_PRIM2D_PC) * count));
    if (!rec) return;
    // Only the translation of the matrix applies here; scale and rotation are not read.
    const QmFloat32 tx = matrix ? matrix->m[12] : 0.0f, ty = matrix ? matrix->m[13] : 0.0f;
    for (QmUint32 i = 0; i < count; ++i) {
        rec[i].Pos.x = prim[i]._Posx + tx;
        rec[i].Pos.y = prim[i]._Posy + ty;
        rec[i].Col.rgba = prim[i]._Col;
    }
    qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, rec, Sint32(count), kDepth2D);
    QmkHeapFree(rec);
}

// ---- [lines] ------------------------------------------------------------------------

void QmkPrimitiveDrawLineStrip(_qmkPrimitivePoint* prim, QmColorReal* colour, QmUint32 count, QmMatrix* matrix)
{
    if (!prim) return;
    const QmMatrix m = ModelView(matrix);
    // Lines do not use QmkPrimitiveBegin, so the matrix, blend and batch are set up and closed
    // within this call.
    qnSetPrimitive3DMatrix(&m);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    g_nCurrentBlendType = 3;  // what the library now holds, so the cache stays true
    // White serves when no colour is given; one colour covers all the lines.
    QNS_RGBA c = {1.0f, 1.0f, 1.0f, 1.0f};
    if (colour) c = {colour->_r, colour->_g, colour->_b, colour->_a};
    qnBeginDrawPrimitiveLine3D(&c, QNE_PRIM_ALPHABLEND_OFF);
    // A line list joins points in pairs, so 4 points make 2 separate segments.
    qnDrawPrimitiveLine3D(QNE_PRIM_LINE_LIST, reinterpret_cast<const QNS_PRIM3D_P*>(prim), Sint32(count));
    qnEndDrawPrimitiveLine3D();
}
