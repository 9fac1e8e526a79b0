// Debug text print: queue, built-in font texture, flush.
#include "Prim/qnPrint.h"
#include "Draw/qnFog.h"
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <initializer_list>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {
// Caller-owned, one record of four vertices per character. It is read at flush time, so it must
// stay valid until qnExitPrint drops the pointer.
QNS_PRINT_BUF* qnsPrintBuf = nullptr;
Sint32   qnsDebugMax = 0;
Sint32   qnsDebugNum = 0;
GLubyte  qnsCharColor[4] = {192, 192, 192, 255};
GLfloat  qnsCharSizeX = 16.0f, qnsCharSizeY = 16.0f;
GLfloat  qnsScaleX = 1.0f, qnsScaleY = 1.0f;
// Set only when qnInitPrint made the texture itself, so qnExitPrint deletes that one and leaves a
// caller's font alone.
QNE_BOOL qnsLoadDefaultFont = QNE_FALSE;
GLuint   qnsPrintTexName = 0;

// Index 0 transparent, 1 opaque black, 2 opaque white, 3 transparent black.
const GLushort qngPrintTableRGB[4] = {0, 0, 65535, 0};
const GLushort qngPrintTableA[4] = {0, 65535, 65535, 0};
}  // namespace

Uint32 qnGetPrintBufferSize(Sint32 n) { return n > 0 ? Uint32(n) * Uint32(sizeof(QNS_PRINT_BUF)) : 0; }

// With a null font this creates a texture, so a GL context must be current.
void qnInitPrint(void* buf, Sint32 n, const QNS_TEXINFO* font)
{
    qnsPrintBuf = static_cast<QNS_PRINT_BUF*>(buf);
    // A null buffer gives capacity 0, which makes qnCharacter return before it touches the
    // pointer.
    qnsDebugMax = buf && n > 0 ? n : 0;
    qnsCharSizeX = qnsCharSizeY = 16.0f;
    qnsScaleX = qnsScaleY = 1.0f;
    qnsCharColor[0] = qnsCharColor[1] = qnsCharColor[2] = 192;
    qnsCharColor[3] = 255;
    if (font) {
        qnsPrintTexName = font->TexName;
        qnsLoadDefaultFont = QNE_FALSE;
    } else {
        // The two pushes keep the unpack settings and GL_MAP_COLOR changed below from leaking into
        // later texture uploads.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPushAttrib(GL_PIXEL_MODE_BIT);
        glPixelMapusv(GL_PIXEL_MAP_I_TO_R, 4, qngPrintTableRGB);
        glPixelMapusv(GL_PIXEL_MAP_I_TO_G, 4, qngPrintTableRGB);
        glPixelMapusv(GL_PIXEL_MAP_I_TO_B, 4, qngPrintTableRGB);
        glPixelMapusv(GL_PIXEL_MAP_I_TO_A, 4, qngPrintTableA);
        glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glGenTextures(1, &qnsPrintTexName);
        glBindTexture(GL_TEXTURE_2D, qnsPrintTexName);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // Two bits per channel lose nothing, as the tables hold only 0 and 65535. The 128 by 128
        // image gives 16 by 16 cells of 8 texels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA2, 128, 128, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, qngPrintTex);
        glPopAttrib();
        glPopClientAttrib();
        qnsLoadDefaultFont = QNE_TRUE;
    }
    qnsDebugNum = 0;
}

void qnExitPrint()
{
    if (qnsLoadDefaultFont && qnsPrintTexName) glDeleteTextures(1, &qnsPrintTexName);
    qnsLoadDefaultFont = QNE_FALSE;
    qnsPrintTexName = 0;
    qnsPrintBuf = nullptr;
    qnsDebugMax = qnsDebugNum = 0;
}

void qnSetPrintSize(Float sizex, Float sizey) { qnsCharSizeX = sizex, qnsCharSizeY = sizey; }

// Zero, negative, infinite or NaN factors fall back to 1, each axis on its own.
void qnSetPrintScale(Float sx, Float sy)
{
    qnsScaleX = std::isfinite(sx) && sx > 0.0f ? sx : 1.0f;
    qnsScaleY = std::isfinite(sy) && sy > 0.0f ? sy : 1.0f;
}

// Red is the top byte: 0xFF800040 gives 255, 128, 0, 64. Characters already queued keep their
// colour.
void qnSetPrintColor(Uint32 color)
{
    qnsCharColor[0] = GLubyte(color >> 24);
    qnsCharColor[1] = GLubyte(color >> 16);
    qnsCharColor[2] = GLubyte(color >> 8);
    qnsCharColor[3] = GLubyte(color);
}

Sint32 qnGetPrintCount() { return qnsDebugNum; }

// x and y count character cells, not pixels: at size 16 and scale 1, cell (3, 2) starts at pixel
// (48, 32). Size and scale therefore move text as well as enlarge it.
void qnCharacter(Sint32 x, Sint32 y, Sint32 ch)
{
    // A full queue drops further characters silently until a flush.
    if (qnsDebugNum >= qnsDebugMax) return;
    // The low four bits pick the column and the next four the row: 'A' (65) is column 1, row 4.
    const GLfloat s = GLfloat(ch & 15) / 16.0f, t = GLfloat((ch >> 4) & 15) / 16.0f, d = 1.0f / 16.0f;
    const GLfloat cw = qnsCharSizeX * qnsScaleX, chh = qnsCharSizeY * qnsScaleY;
    const GLfloat px = GLfloat(x) * cw, py = GLfloat(y) * chh;
    const GLfloat corner[4][4] = {{s, t, px, py},
                                  {s + d, t, px + cw, py},
                                  {s + d, t + d, px + cw, py + chh},
                                  {s, t + d, px, py + chh}};
    QNS_PRINT_BUF& b = qnsPrintBuf[qnsDebugNum++];
    for (int i = 0; i < 4; ++i) {
        QNS_PRINT_VERTEX& v = b.vtx[i];
        v.t[0] = corner[i][0], v.t[1] = corner[i][1];
        for (int k = 0; k < 4; ++k) v.c[k] = qnsCharColor[k];
        v.v[0] = corner[i][2], v.v[1] = corner[i][3], v.v[2] = 0.0f;
    }
}

// Cells left of column 0 are skipped but still counted, so "abc" at x = -2 shows only "c", in
// column 0. A newline does not start a new row; it is queued like other characters.
void qnPrintC(Sint32 x, Sint32 y, const char* s)
{
    if (y < 0 || !s) return;
    for (; *s; ++s, ++x)
        if (x >= 0) qnCharacter(x, y, static_cast<unsigned char>(*s));
}

// At most 255 characters are printed, but the result is the untruncated length: a 300-character
// text returns 300.
Sint32 qnPrint(Sint32 x, Sint32 y, const char* fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    qnPrintC(x, y, text);
    return n;
}

// Only the depth function and projection matrix are put back; the other state set here stays
// changed for later draws.
void qnFlushPrint()
{
    if (qnsDebugNum <= 0) return;
    // The print draws over everything; the draws after it whose material
    // names no depth function test depth as before it.
    GLint depthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    glDisable(GL_LIGHTING);
    qnPutFogSwitchGL(QNE_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_ALPHA_TEST);
    // Drops the transparent glyph background, which would otherwise write depth too.
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_DEPTH_TEST);
    // The test stays enabled and passes everything, because disabling it would also stop depth
    // writes.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);
    for (GLuint a : {6u, 7u, 1u, 5u}) glDisableVertexAttribArray(a);
    // With a buffer bound, GL would take the qnsPrintBuf pointer below as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    qnBindPrintShaderGL();
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    // glInterleavedArrays sets up only the active unit, so arrays left enabled on the others would
    // still be read.
    for (GLenum u = 1; u <= 3 && GLint(u) < qngGLCaps.textureCoordUnits; ++u) {
        glClientActiveTexture(GL_TEXTURE0 + u);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, qnsPrintTexName);
    // The fixed pipeline (no print program built) samples only an enabled target.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel with y growing downwards, matching the positions qnCharacter stores.
    glOrtho(0.0, qngScreen.w, qngScreen.h, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Stride 0 means tightly packed 24-byte vertices, so QNS_PRINT_VERTEX must keep the order
    // texture coordinate, colour, position without padding.
    glInterleavedArrays(GL_T2F_C4UB_V3F, 0, qnsPrintBuf);
    glDrawArrays(GL_QUADS, 0, qnsDebugNum * 4);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDepthFunc(GLenum(depthFunc));
    qnsDebugNum = 0;
}
