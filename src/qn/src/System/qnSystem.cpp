// Screen record, focus scale, clip rectangles, the projection and the side
// planes derived from it.
#include "System/qnSystem.h"

#include <cstring>

// These globals are plain shared state without locking. The projection, its type and the side
// planes belong together and change through qnSetProjectionCore; writing the matrix directly
// leaves the planes stale until qnSetClipPlane runs.
QNS_SCREEN          qngScreen;
QNS_CLIP            qngClip2d;
QNS_CLIP            qngClip3d;
QNS_MATRIX44        qngProjectionMatrix;
QNE_PROJECTION_TYPE qngProjectionType = QNE_PROJECTION_TYPE_PERSPECTIVE;
QNS_CLIP_PLANE      qngClipPlane;  // zero until the first projection: nothing is side-culled

void qnConfigureScreen(const QNS_CONFIG_GL* config)
{
    QNS_SCREEN& s = qngScreen;
    s.ax = s.ay = s.aspect = 1.0f;
    // The focal values are written out rather than computed, so a new distance must be carried
    // into xad, yad and both reciprocals. yad is negative because screen y grows downward while
    // view y grows upward.
    s.dist = 500.0f;
    s.xad = 500.0f;
    s.yad = -500.0f;
    s.ooxad = 1.0f / 500.0f;
    s.ooyad = -1.0f / 500.0f;
    s.w = Float(config->WindowWidth);
    s.h = Float(config->WindowHeight);
    s.cx = s.w / 2.0f;
    s.cy = s.h / 2.0f;
    qngScreenFocusScale = 1.0f;
    qngClip2d = {10000.0f, 1.0f, s.w - 1.0f, 0.0f, s.h - 1.0f, 0.0f};
    // The same rectangle measured from the screen centre. For 640 x 480, x runs from -320 to 319
    // and y from -240 to 239.
    qngClip3d = {10000.0f, 1.0f, s.w - 1.0f - s.cx, -s.cx, s.h - 1.0f - s.cy, -s.cy};
}

void qnSetProjectionCore(const QNS_MATRIX44* mtx, QNE_PROJECTION_TYPE type)
{
    qngProjectionMatrix = *mtx;
    qngProjectionType = type;
    // Must come last, since it reads the matrix and type just stored.
    qnSetClipPlane();
}

void qnConvertProjectionMatrixGL(QNS_MATRIX44* dst, const QNS_MATRIX44* src)
{
    // The local copy lets dst and src be the same matrix.
    QNS_MATRIX44 m = *src;
    // Elements are stored by column, so 4 * c + 2 walks the third row. At w = 1, depth -1 becomes
    // -2 + 1 = -1 and depth 0 becomes 1.
    for (int c = 0; c < 4; ++c) m.m[4 * c + 2] = 2.0f * m.m[4 * c + 2] + m.m[4 * c + 3];
    *dst = m;
}

void qnSetScreenFocusScale(Float scale)
{
    qngScreenFocusScale = scale;
}

Float qnGetScreenFocusScale()
{
    return qngScreenFocusScale;
}

void qnSetClipScreenCoordinates(const QNS_VECTOR2D* pos)
{
    qngClip2d.x0 = pos[0].x;
    qngClip2d.y0 = pos[0].y;
    qngClip2d.x1 = pos[1].x;
    qngClip2d.y1 = pos[1].y;
    qngClip3d.x0 = pos[0].x - qngScreen.cx;
    qngClip3d.y0 = pos[0].y - qngScreen.cy;
    qngClip3d.x1 = pos[1].x - qngScreen.cx;
    qngClip3d.y1 = pos[1].y - qngScreen.cy;
    qnSetClipPlane();
}

void qnSetClipZ(Float znear, Float zfar)
{
    // Both distances are positive; the visibility tests negate them and read them directly, so no
    // planes need recomputing.
    qngClip2d.n_clip = qngClip3d.n_clip = znear;
    qngClip2d.f_clip = qngClip3d.f_clip = zfar;
}

void qnSetClipPlane()
{
    const Float* P = qngProjectionMatrix.m;
    QNS_CLIP_PLANE& c = qngClipPlane;
    // An axis without a scale (no projection set yet) keeps zero planes:
    // every side test then reports a crossing, as before any projection.
    if (qngProjectionType == QNE_PROJECTION_TYPE_ORTHO) {
        c.Top = c.Bottom = {0.0f, 0.0f};
        c.Right = c.Left = {0.0f, 0.0f};
        if (P[5] != 0.0f) {
            // The edge is where P[5] * y + P[13] reaches 1 or -1. With P[5] = 0.01 and P[13] =
            // -0.5, the top is 100 + 50 = 150 and the bottom -100 + 50 = -50.
            c.Top    = {1.0f / P[5], -P[13] / P[5]};
            c.Bottom = {-1.0f / P[5], -P[13] / P[5]};
        }
        if (P[0] != 0.0f) {
            c.Right = {1.0f / P[0], -P[12] / P[0]};
            c.Left  = {-1.0f / P[0], -P[12] / P[0]};
        }
        return;
    }
    c.Top = c.Bottom = {0.0f, 0.0f};
    c.Right = c.Left = {0.0f, 0.0f};
    if (P[5] != 0.0f) {
        // e is the half height of the view at distance 1, and ne makes the normal unit length so
        // that dot products are true distances. P[5] = 1 gives a top normal of (0.707, 0.707); the
        // point y = 3, z = -2 then lies 0.707 outside.
        const Float e = 1.0f / P[5];
        const Float ne = 1.0f / qnSqrt(1.0f + e * e);
        c.Top    = {ne, e * ne};
        c.Bottom = {-ne, e * ne};
    }
    if (P[0] != 0.0f) {
        const Float g = 1.0f / P[0];
        const Float ng = 1.0f / qnSqrt(1.0f + g * g);
        c.Right = {ng, g * ng};
        c.Left  = {-ng, g * ng};
    }
}

QNE_BOOL qnIsExtensionSupported(const char* extensionStr, const char* checkExtension)
{
    // An empty name is refused because strstr would match it everywhere.
    if (!extensionStr || !checkExtension || !*checkExtension) return QNE_FALSE;
    const size_t n = std::strlen(checkExtension);
    // Whole names only: the match starts the list or follows a space, and ends
    // it or precedes one.
    for (const char* p = std::strstr(extensionStr, checkExtension); p; p = std::strstr(p + 1, checkExtension))
        if ((p == extensionStr || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return QNE_TRUE;
    return QNE_FALSE;
}
