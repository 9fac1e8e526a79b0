// The library's view of the screen: screen record, projection and its type,
// focus scale, clip rectangles and depth range, the four side planes of the
// view volume, and the visibility tests built on them (spheres, boxes, the
// node-status pass, whole objects). Process-global state of the rendering
// thread. The GL side (extension check, loading the projection into GL) sits
// beside this in the GL layer; everything here is plain maths.
#pragma once
#include "Node/qnObject.h"

struct QNS_CONFIG_GL { Sint32 WindowWidth, WindowHeight; };

struct QNS_SCREEN {
    Float xad, yad;      // focal scale: ax * dist, -ay * dist
    Float cx, cy;        // centre in pixels
    Float ooxad, ooyad;  // reciprocals of xad, yad
    Float dist;          // focal distance
    Float ax, ay;        // axis scales
    Float aspect;
    Float w, h;          // size in pixels
};

struct QNS_CLIP {
    Float f_clip, n_clip;  // far and near distances
    Float x1, x0, y1, y0;  // rectangle edges
};

enum QNE_PROJECTION_TYPE : Sint32 {
    QNE_PROJECTION_TYPE_PERSPECTIVE = 0,
    QNE_PROJECTION_TYPE_ORTHO       = 1,
};

// Perspective: (y or x, z) of a unit normal through the eye; orthographic:
// (mul, ofs) whose sum is the edge's position on its axis.
struct QNS_CLIP_PLANE_YZ { Float ny, nz; };
struct QNS_CLIP_PLANE_XZ { Float nx, nz; };
struct QNS_CLIP_PLANE {
    QNS_CLIP_PLANE_YZ Top, Bottom;
    QNS_CLIP_PLANE_XZ Right, Left;
};

typedef Uint32 QNF_CLIP;
typedef Uint32 QNF_SETNODESTATUS;
typedef Uint32 QNF_OBJECTSTATUS;

constexpr Uint32 QNF_CLIP_INSIDE = 0x2;
constexpr Uint32 QNF_CLIP_NEAR = 0x4;
constexpr Uint32 QNF_CLIP_FAR = 0x8;
constexpr Uint32 QNF_CLIP_OUTSIDE = 0x10;
constexpr Uint32 QNF_CLIP_MASK = 0x3E;

constexpr Uint32 QNF_SETNODESTATUS_MARK_CULLED = 0x2;   // culled nodes get 0x400 instead of 0x1
constexpr Uint32 QNF_SETNODESTATUS_ALL_NODES = 0x8;   // also nodes without a palette slot; cull subtrees
constexpr Uint32 QNF_SETNODESTATUS_NODE_SCALE = 0x10;  // scale radii by each node's own matrix
constexpr Uint32 QNF_SETNODESTATUS_NO_BOX = 0x20;

constexpr Uint32 QNF_OBJECTSTATUS_INVISIBLE = 0x1;
constexpr Uint32 QNF_OBJECTSTATUS_INSIDE = 0x2;

extern QNS_SCREEN          qngScreen;
extern QNS_CLIP            qngClip2d;
extern QNS_CLIP            qngClip3d;
extern QNS_MATRIX44        qngProjectionMatrix;
extern QNE_PROJECTION_TYPE qngProjectionType;
extern QNS_CLIP_PLANE      qngClipPlane;

// Resets screen, focus scale and both clip rectangles for a window; the
// configuration call of the GL layer runs this after its one-time checks.
void  qnConfigureScreen(const QNS_CONFIG_GL* config);
// Copies the projection and its type and recomputes the side planes; the GL
// layer's qnSetProjection adds the load into GL.
void  qnSetProjectionCore(const QNS_MATRIX44* mtx, QNE_PROJECTION_TYPE type);
// The matrix GL receives: third row replaced by twice itself plus the fourth,
// so the library's depth range -1..0 becomes GL's -1..1.
void  qnConvertProjectionMatrixGL(QNS_MATRIX44* dst, const QNS_MATRIX44* src);
// QNE_TRUE when checkExtension occurs in the space-separated list as a whole
// name (after the start or a space, before a space or the end).
QNE_BOOL qnIsExtensionSupported(const char* extensionStr, const char* checkExtension);
void  qnSetScreenFocusScale(Float scale);
Float qnGetScreenFocusScale();
void  qnSetClipScreenCoordinates(const QNS_VECTOR2D* pos);  // pos[0] top left, pos[1] bottom right
void  qnSetClipZ(Float znear, Float zfar);
void  qnSetClipPlane();

// Sphere tests; mtx takes model to view coordinates (the camera looks down -z).
QNF_CLIP qnCalcClipCore2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float* pDepth);
QNF_CLIP qnCalcClipCore(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx);
QNF_CLIP qnCalcClip2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float* pDepth);
QNF_CLIP qnCalcClip(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx);
QNF_CLIP qnCalcClipUniformScale2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx,
                                 Float factor, Float* pDepth);
QNF_CLIP qnCalcClipUniformScale(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float factor);
// Box tests (half extents along the model axes).
QNF_CLIP qnCalcClipBox2(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx,
                        Float* pDepth);
QNF_CLIP qnCalcClipBox(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx);
QNF_CLIP qnCalcClipBoxNode2(const QNS_NODE* node, const QNS_MATRIX* mtx, Float* pDepth);
QNF_CLIP qnCalcClipBoxNode(const QNS_NODE* node, const QNS_MATRIX* mtx);
// Bound on how much mtx can stretch a radius.
Float    qnEstimateMatrixScaling(const QNS_MATRIX* mtx);

// Node-status pass for one node. The node list must form a valid tree (the
// walks check it with qnCheckNodeTree before they call this).
void qnCalcClipSetNodeStatus2(QNF_NODESTATUS* pNodeStatList, Float* pNodeDepth, const QNS_NODE* pNodeList,
                              Sint32 nodeIdx, const QNS_MATRIX* pNodeMtx, Float rootscale,
                              QNF_SETNODESTATUS flag);
void qnCalcClipSetNodeStatus(QNF_NODESTATUS* pNodeStatList, const QNS_NODE* pNodeList, Sint32 nodeIdx,
                             const QNS_MATRIX* pNodeMtx, Float rootscale, QNF_SETNODESTATUS flag);
// ORs flag into nodeidx, its later siblings and all their descendants, on the
// list and nodes of the last node-status call.
void qnSetUpNodeStatusListFlag(Sint32 nodeidx, QNF_SETNODESTATUS flag);

QNF_OBJECTSTATUS qnCheckObjectClip(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx);
