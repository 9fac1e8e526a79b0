// Visibility tests: spheres and boxes against the view volume, the
// node-status pass and the whole-object test.
#include "System/qnSystem.h"

#include <cmath>

namespace {

// Side-plane crossings and the internal near/far notes; only 0x3E survives.
enum : Uint32 {
    // The near and far notes each pair a public bit with a private one: 0x104 holds QNF_CLIP_NEAR
    // (0x4), and 0x208 holds QNF_CLIP_FAR (0x8). The side notes have no bit inside the mask.
    kNoteNear   = 0x104,
    kNoteFar    = 0x208,
    kNoteRight  = 0x1000,
    kNoteLeft   = 0x2000,
    kNoteTop    = 0x4000,
    kNoteBottom = 0x8000,
};

// Reaches of the shape: along z for the depth planes, and toward each side
// plane. For a sphere all are its radius.
struct Reach { Float z, top, bottom, right, left; };

// Shared core of the sphere and box tests; c is already in view space and the reaches are in view
// units. Any plane with the whole shape beyond it ends the test with QNF_CLIP_OUTSIDE.
QNF_CLIP ClipCore(const QNS_VECTOR& c, const Reach& r, bool box, Float* pDepth)
{
    const Float n = qngClip3d.n_clip, f = qngClip3d.f_clip;
    // Depth is written before any rejection, so it is valid for an outside result too. With the
    // camera looking down -z, a box reports its nearest z and a sphere its farthest.
    if (pDepth) *pDepth = box ? c.z + r.z : c.z - r.z;
    // n and f are positive distances, negated here because visible z is negative. With n = 1, a
    // sphere at z = 0 of radius 0.5 has its far point at -0.5 > -1 and is rejected; at z = -1 it
    // spans -1.5 to -0.5 and only notes a near crossing.
    if (c.z - r.z > -n || c.z + r.z < -f) return QNF_CLIP_OUTSIDE;
    Uint32 note = 0;
    if (c.z + r.z > -n) note |= kNoteNear;
    if (c.z - r.z < -f) note |= kNoteFar;
    const QNS_CLIP_PLANE& p = qngClipPlane;
    // Orthographic planes hold (mul, ofs), so subtracting both gives the signed offset from the
    // edge. Top and right reject positive offsets, bottom and left negative ones. With a top edge
    // at 100 and a reach of 10, y = 105 gives 5: a crossing, not a rejection.
    if (qngProjectionType == QNE_PROJECTION_TYPE_ORTHO) {
        const Float dt = (c.y - p.Top.ny) - p.Top.nz;
        if (dt > r.top) return QNF_CLIP_OUTSIDE;
        if (dt > -r.top) note |= kNoteTop;
        const Float db = (c.y - p.Bottom.ny) - p.Bottom.nz;
        if (db < -r.bottom) return QNF_CLIP_OUTSIDE;
        if (db < r.bottom) note |= kNoteBottom;
        const Float dr = (c.x - p.Right.nx) - p.Right.nz;
        if (dr > r.right) return QNF_CLIP_OUTSIDE;
        if (dr > -r.right) note |= kNoteRight;
        const Float dl = (c.x - p.Left.nx) - p.Left.nz;
        if (dl < -r.left) return QNF_CLIP_OUTSIDE;
        if (dl < r.left) note |= kNoteLeft;
    } else {
        // Perspective normals point out of the volume, so each d is a signed distance from a plane
        // through the eye and one comparison serves all four sides.
        const struct { Float d, reach; Uint32 bit; } sides[4] = {
            {p.Top.ny * c.y + p.Top.nz * c.z, r.top, kNoteTop},
            {p.Bottom.ny * c.y + p.Bottom.nz * c.z, r.bottom, kNoteBottom},
            {p.Right.nx * c.x + p.Right.nz * c.z, r.right, kNoteRight},
            {p.Left.nx * c.x + p.Left.nz * c.z, r.left, kNoteLeft},
        };
        for (const auto& s : sides) {
            if (s.d > s.reach) return QNF_CLIP_OUTSIDE;
            if (s.d > -s.reach) note |= s.bit;
        }
    }
    // A shape crossing only side planes returns 0, neither inside nor outside. For example, near
    // plus top is 0x4104 and leaves 0x4, while top alone (0x4000) leaves 0.
    return note ? (note & QNF_CLIP_MASK) : QNF_CLIP_INSIDE;
}

// Reach of a box toward a perspective side plane with normal (p, q) on
// (row, z): the sum over the box axes of |p*m[row] + q*m[z]| * s.
inline Float PlaneReach(const Float* m, int row, Float p, Float q, Float sx, Float sy, Float sz)
{
    // Side normals have no component on the remaining axis, so two matrix rows are enough. With an
    // identity matrix, row 1, (p, q) = (0.6, 0.8) and half extents 1, 2, 3, the sum is 0 + 1.2 +
    // 2.4 = 3.6.
    return std::fabs(p * m[row] * sx + q * m[2] * sx) + std::fabs(p * m[4 + row] * sy + q * m[6] * sy) +
           std::fabs(p * m[8 + row] * sz + q * m[10] * sz);
}

}  // namespace

// Only the centre is transformed; the radius must already be in view units. The other sphere tests
// scale it first and end here.
QNF_CLIP qnCalcClipCore2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float* pDepth)
{
    QNS_VECTOR c;
    qnTransformVector(&c, mtx, center);
    return ClipCore(c, {radius, radius, radius, radius, radius}, false, pDepth);
}

QNF_CLIP qnCalcClipCore(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx)
{
    return qnCalcClipCore2(center, radius, mtx, nullptr);
}

QNF_CLIP qnCalcClip2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float* pDepth)
{
    // A zero radius skips the test and returns 0, which does not cull. *pDepth is then left
    // unwritten.
    if (radius == 0.0f) return 0;
    // The estimate never falls below the real stretch, so it may keep a sphere that is just
    // outside but does not cull one that reaches in.
    return qnCalcClipCore2(center, radius * qnEstimateMatrixScaling(mtx), mtx, pDepth);
}

QNF_CLIP qnCalcClip(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx)
{
    return qnCalcClip2(center, radius, mtx, nullptr);
}

// For callers that already know the scale of mtx, which saves estimating it. A factor below the
// real stretch would cull visible spheres.
QNF_CLIP qnCalcClipUniformScale2(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float factor,
                                 Float* pDepth)
{
    if (radius == 0.0f) return 0;
    return qnCalcClipCore2(center, radius * factor, mtx, pDepth);
}

QNF_CLIP qnCalcClipUniformScale(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, Float factor)
{
    return qnCalcClipUniformScale2(center, radius, mtx, factor, nullptr);
}

QNF_CLIP qnCalcClipBox2(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx,
                        Float* pDepth)
{
    const Float* m = mtx->m;
    QNS_VECTOR c;
    qnTransformVector(&c, mtx, center);
    Reach r;
    // Half extent of the transformed box along view z: each model axis adds the size of its z
    // component times its half extent.
    r.z = std::fabs(m[2] * sx) + std::fabs(m[6] * sy) + std::fabs(m[10] * sz);
    // Orthographic sides are aligned with the view axes, so opposite sides share one reach.
    // Perspective sides are tilted, so each needs a reach along its own normal.
    if (qngProjectionType == QNE_PROJECTION_TYPE_ORTHO) {
        r.right = r.left = std::fabs(m[0] * sx) + std::fabs(m[4] * sy) + std::fabs(m[8] * sz);
        r.top = r.bottom = std::fabs(m[1] * sx) + std::fabs(m[5] * sy) + std::fabs(m[9] * sz);
    } else {
        const QNS_CLIP_PLANE& p = qngClipPlane;
        r.top = PlaneReach(m, 1, p.Top.ny, p.Top.nz, sx, sy, sz);
        r.bottom = PlaneReach(m, 1, p.Bottom.ny, p.Bottom.nz, sx, sy, sz);
        r.right = PlaneReach(m, 0, p.Right.nx, p.Right.nz, sx, sy, sz);
        r.left = PlaneReach(m, 0, p.Left.nx, p.Left.nz, sx, sy, sz);
    }
    return ClipCore(c, r, true, pDepth);
}

QNF_CLIP qnCalcClipBox(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx)
{
    return qnCalcClipBox2(center, sx, sy, sz, mtx, nullptr);
}

QNF_CLIP qnCalcClipBoxNode2(const QNS_NODE* node, const QNS_MATRIX* mtx, Float* pDepth)
{
    // The half extent along the node's x axis is SIIKBoneLength; y and z come from the bounding
    // box fields.
    return qnCalcClipBox2(&node->Center, node->SIIKBoneLength, node->BoundingBoxY, node->BoundingBoxZ, mtx,
                          pDepth);
}

QNF_CLIP qnCalcClipBoxNode(const QNS_NODE* node, const QNS_MATRIX* mtx)
{
    return qnCalcClipBoxNode2(node, mtx, nullptr);
}

// The result is the root of the largest squared axis length plus twice the largest overlap between
// two axes, which bounds the stretch even under shear. Orthogonal axes of length 2, 3 and 1 give
// 3. Axes (1,0,0), (1,1,0), (0,0,1) give sqrt(2 + 2) = 2, above the true 1.62.
Float qnEstimateMatrixScaling(const QNS_MATRIX* mtx)
{
    const Float* m = mtx->m;
    const auto dot = [m](int a, int b) { return m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2]; };
    Float a = dot(0, 0);
    if (dot(4, 4) > a) a = dot(4, 4);
    if (dot(8, 8) > a) a = dot(8, 8);
    Float b = std::fabs(dot(0, 4));
    if (std::fabs(dot(0, 8)) > b) b = std::fabs(dot(0, 8));
    if (std::fabs(dot(4, 8)) > b) b = std::fabs(dot(4, 8));
    return qnSqrt(a + 2.0f * b);
}

// ---- node-status pass ----------------------------------------------------------
// The list and node array of the last node-status call.
static QNF_NODESTATUS* s_statusList;
// Both pointers are borrowed, so the arrays must stay alive for as long as
// qnSetUpNodeStatusListFlag may be called.
static const QNS_NODE* s_statusNodes;

// Starting at a node also flags its later siblings, so callers that want only the descendants pass
// iChild. A negative index ends a chain; a cycle in the links would never end.
static void OrSubtree(Sint32 idx, Uint32 flag)
{
    // Sibling chains iterate; only children recurse, so depth is the tree's.
    for (; idx >= 0; idx = s_statusNodes[idx].iSibling) {
        s_statusList[idx] |= flag;
        if (s_statusNodes[idx].iChild >= 0) OrSubtree(s_statusNodes[idx].iChild, flag);
    }
}

void qnSetUpNodeStatusListFlag(Sint32 nodeidx, QNF_SETNODESTATUS flag)
{
    if (!s_statusList || !s_statusNodes) return;
    OrSubtree(nodeidx, flag);
}

void qnCalcClipSetNodeStatus2(QNF_NODESTATUS* list, Float* depth, const QNS_NODE* nodes, Sint32 i,
                              const QNS_MATRIX* mtx, Float rootscale, QNF_SETNODESTATUS flag)
{
    // Stored before any early return, because the subtree flagging below works through these
    // pointers.
    s_statusList = list;
    s_statusNodes = nodes;
    QNF_NODESTATUS& st = list[i];
    const QNS_NODE& node = nodes[i];
    // A node flagged through an ancestor is skipped here, which saves its test when parents are
    // visited first. Bits are only ever ORed in, so a list reused for a new pass must be reset
    // first.
    if (st & (QNF_NODESTATUS_HIDE | QNF_NODESTATUS_CULLED)) return;
    // This hides the node alone: its children are untouched and its own clip test can still run.
    if (node.fType & QNF_NODETYPE_HIDE) st |= QNF_NODESTATUS_HIDE;
    if (node.fType & QNF_NODETYPE_HIDE_TREE) {
        st |= QNF_NODESTATUS_HIDE;
        qnSetUpNodeStatusListFlag(node.iChild, QNF_NODESTATUS_HIDE);
        return;
    }
    // With no flags, only the hide types are applied and nothing is clipped.
    if (flag == 0) return;
    if (node.iMatrix == -1 && !(flag & QNF_SETNODESTATUS_ALL_NODES)) return;
    Float* pd = depth ? &depth[i] : nullptr;
    QNF_CLIP r;
    // The box is preferred when the node has one and neither the node nor the caller forbids it;
    // otherwise the sphere is scaled by the node's matrix or by rootscale.
    if ((node.fType & QNF_NODETYPE_BOUNDING_BOX) && !(node.fType & QNF_NODETYPE_NO_BOX_CLIP) &&
        !(flag & QNF_SETNODESTATUS_NO_BOX)) {
        r = qnCalcClipBoxNode2(&node, mtx, pd);
    } else if (flag & QNF_SETNODESTATUS_NODE_SCALE) {
        r = qnCalcClip2(&node.Center, node.Radius, mtx, pd);
    } else {
        r = qnCalcClipUniformScale2(&node.Center, node.Radius, mtx, rootscale, pd);
    }
    st |= r;
    if (st & QNF_CLIP_OUTSIDE) {
        st |= (flag & QNF_SETNODESTATUS_MARK_CULLED) ? QNF_NODESTATUS_CULLED : QNF_NODESTATUS_HIDE;
        // The whole status is handed down, including the hide or culled bit, so later calls for
        // the descendants return early. The parent's bounds thus decide for the entire subtree.
        if ((flag & QNF_SETNODESTATUS_ALL_NODES) && node.iChild >= 0) qnSetUpNodeStatusListFlag(node.iChild, st);
    }
}

void qnCalcClipSetNodeStatus(QNF_NODESTATUS* list, const QNS_NODE* nodes, Sint32 i, const QNS_MATRIX* mtx,
                             Float rootscale, QNF_SETNODESTATUS flag)
{
    qnCalcClipSetNodeStatus2(list, nullptr, nodes, i, mtx, rootscale, flag);
}

QNF_OBJECTSTATUS qnCheckObjectClip(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx)
{
    // Works on a copy, so the caller's base matrix stays unchanged. The root node's transform is
    // added in the order translation, rotation, inverse initial matrix; changing that order would
    // move the sphere.
    QNS_MATRIX m = basemtx ? *basemtx : qngUnitMatrix;
    if (obj->nNode > 0 && obj->pNodeList) {
        const QNS_NODE& root = obj->pNodeList[0];
        if (!(root.fType & QNF_NODETYPE_NO_TRANSLATION))
            qnTranslateMatrix(&m, &m, root.Translation.x, root.Translation.y, root.Translation.z);
        if (!(root.fType & QNF_NODETYPE_NO_ROTATION)) {
            const QNS_ROTATE_A32& r = root.Rotation;
            switch (root.fType & QNF_NODETYPE_ROTATE_MASK) {
            case QNF_NODETYPE_ROTATE_XZY: qnRotateXZYMatrix(&m, &m, r.x, r.y, r.z); break;
            case QNF_NODETYPE_ROTATE_ZXY: qnRotateZXYMatrix(&m, &m, r.x, r.y, r.z); break;
            default: qnRotateXYZMatrix(&m, &m, r.x, r.y, r.z); break;
            }
        }
        if (!(root.fType & QNF_NODETYPE_NO_INVINITMTX)) qnMultiplyMatrix(&m, &m, &root.InvInitMtx);
    }
    QNF_CLIP r = qnCalcClip(&obj->Center, obj->Radius, &m);
    if (r & QNF_CLIP_OUTSIDE) r |= QNF_OBJECTSTATUS_INVISIBLE;
    // Only invisible (0x1) and inside (0x2) are returned. Outside becomes 0x11 and leaves 0x1; a
    // near crossing (0x4) leaves 0, meaning partly visible or untested.
    return r & 0x3;
}
