// Bounding volumes of an object, its nodes and its meshsets, drawn as line
// models coloured by their clip result.
#include "Draw/qnDebugDraw.h"

#include "Matrix/qnMatrix_local.h"
#include "Prim/qnPrimitive.h"
#include "System/qnSystem.h"

// Default colours for the object sphere and, below, for node and meshset volumes. The last two are
// indexed by the result of qnEstCircumColNum, which lies between 0 and 6, so entry 7 is not
// reached that way.
QNS_RGBA   qngObjCircumCol = {1, 1, 1, 0.3f};
QNS_RGBA   qngNodeCircumCol[8] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                                  {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0}};
QNS_RGBA   qnsMsstCircumCol[8] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                                  {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0}};
// Zeros until qnInitCircumsphere runs; a sphere drawn before that collapses to its centre.
QNS_VECTOR qngCircumPoint[qnsCircumPointNum];
// Holds the flag of the latest walk, set in VolumeWalk::Run.
Uint32     qnsDrawCsFlag = 0;

namespace {
// The 12 edges of the cube (+-1, +-1, +-1) as a line list.
const QNS_PRIM3D_P kBox[24] = {
    {{-1, -1, -1}}, {{1, -1, -1}}, {{1, -1, -1}}, {{1, 1, -1}}, {{1, 1, -1}}, {{-1, 1, -1}}, {{-1, 1, -1}}, {{-1, -1, -1}},
    {{-1, -1, 1}}, {{1, -1, 1}}, {{1, -1, 1}}, {{1, 1, 1}}, {{1, 1, 1}}, {{-1, 1, 1}}, {{-1, 1, 1}}, {{-1, -1, 1}},
    {{-1, -1, -1}}, {{-1, -1, 1}}, {{1, -1, -1}}, {{1, -1, 1}}, {{1, 1, -1}}, {{1, 1, 1}}, {{-1, 1, -1}}, {{-1, 1, 1}},
};
}  // namespace

void qnInitCircumsphere()
{
    // Three circles of 20 segments, each segment as a pair of points.
    Float s90, c90, sh, ch;
    // With 0x10000 to a turn, this is a quarter turn: sine 1 and cosine 0. The next angle is one
    // unit short of half a turn, so its cosine is about -1 and its sine almost 0.
    qnSinCos(0x4000, &s90, &c90);
    qnSinCos(0x7FFF, &sh, &ch);
    // A turn in 20 steps, each end rounded on its own, so that the last
    // segment ends on the first point (0x10000 / 20 is not whole).
    auto at = [](int k) { return Angle32((k % 20) * 0x10000 / 20); };
    // Step 1 is 65536 / 20 = 3276.8, cut to 3276. At k = 19 the end point is step 20, which wraps
    // to angle 0 and closes the circle.
    for (int k = 0; k < 20; ++k) {
        Float s0, c0, s1, c1;
        qnSinCos(at(k), &s0, &c0);
        qnSinCos(at(k + 1), &s1, &c1);
        // Points 0 to 39 form the circle in the XY plane.
        qngCircumPoint[2 * k] = {c0, s0, 0};
        qngCircumPoint[2 * k + 1] = {c1, s1, 0};
        // The XY circle turned a quarter about Y: x vanishes and the circle lies in the YZ plane,
        // at points 40 to 79.
        qngCircumPoint[40 + 2 * k] = {c0 * c90, s0, c0 * s90};
        qngCircumPoint[40 + 2 * k + 1] = {c1 * c90, s1, c1 * s90};
        // Points 80 to 119 form the circle in the XZ plane, with y almost 0.
        qngCircumPoint[80 + 2 * k] = {ch * c0, sh, ch * s0};
        qngCircumPoint[80 + 2 * k + 1] = {ch * c1, sh, ch * s1};
    }
}

// dstflag is compared as a whole, so a combination such as 0x300 changes nothing. colnum is
// ignored for the object colour, and an index outside 0 to 7 is dropped for the other two.
void qnSetCircumsphereColor(Uint32 dstflag, Sint32 colnum, const QNS_RGBA* col)
{
    if (!col) return;
    if (dstflag == 0x100) qngObjCircumCol = *col;
    else if (dstflag == 0x200 && colnum >= 0 && colnum < 8) qngNodeCircumCol[colnum] = *col;
    else if (dstflag == 0x400 && colnum >= 0 && colnum < 8) qnsMsstCircumCol[colnum] = *col;
}

void qnSetClipBoundColor(Uint32 dstflag, Sint32 colnum, const QNS_RGBA* col) { qnSetCircumsphereColor(dstflag, colnum, col); }

// Turns a clip result into a colour index by its exact value. Combinations without a case of their
// own, such as 33, share index 6.
Sint32 qnEstCircumColNum(Uint32 clip)
{
    switch (clip) {
    case 0: return 0;
    case 1: return 1;
    case 17: return 2;
    case 2: case 34: return 3;
    case 32: return 4;
    case 4: return 5;
    default: return 6;
    }
}

// Draws the sphere as three circles. Only the centre goes through the full matrix; the radius
// takes a single scale factor, so the shape stays round under uneven scaling and the circles do
// not turn with the matrix.
void qnDrawCircumsphereCore(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, const QNS_RGBA* col,
                            QNE_BOOL trans)
{
    const QNS_MATRIX* m = mtx ? mtx : &qngUnitMatrix;
    QNS_VECTOR c;
    qnTransformVector(&c, m, center);
    const Float r = radius * qnEstimateMatrixScaling(m);
    QNS_MATRIX s;
    qnMakeTranslateMatrix(&s, c.x, c.y, c.z);
    qnScaleMatrix(&s, &s, r, r, r);
    // The circle points are handed over as line vertices by a cast, which works only while both
    // types have the same size.
    static_assert(sizeof(QNS_PRIM3D_P) == sizeof(QNS_VECTOR));
    qnSetPrimitive3DMatrix(&s);
    qnBeginDrawPrimitiveLine3D(col, trans ? QNE_PRIM_ALPHABLEND_ON : QNE_PRIM_ALPHABLEND_OFF);
    qnDrawPrimitiveLine3D(QNE_PRIM_LINE_LIST, reinterpret_cast<const QNS_PRIM3D_P*>(qngCircumPoint),
                          qnsCircumPointNum);
    qnEndDrawPrimitiveLine3D();
}

// Unlike the sphere, the box keeps the whole matrix and so turns and stretches with it. The unit
// cube runs from -1 to 1, so the sizes are half extents: sx = 2 draws a box 4 wide.
void qnDrawClipBoxCore(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx,
                       const QNS_RGBA* col, QNE_BOOL trans)
{
    QNS_MATRIX m = mtx ? *mtx : qngUnitMatrix;
    qnTranslateMatrix(&m, &m, center->x, center->y, center->z);
    qnScaleMatrix(&m, &m, sx, sy, sz);
    qnSetPrimitive3DMatrix(&m);
    qnBeginDrawPrimitiveLine3D(col, trans ? QNE_PRIM_ALPHABLEND_ON : QNE_PRIM_ALPHABLEND_OFF);
    qnDrawPrimitiveLine3D(QNE_PRIM_LINE_LIST, kBox, 24);
    qnEndDrawPrimitiveLine3D();
}

void qnDrawClipSphere(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx)
{
    const QNS_MATRIX* m = mtx ? mtx : &qngUnitMatrix;
    const Uint32 r = qnCalcClip(center, radius, m);
    // Bit 4 of the clip result is copied into bit 0, so that a result of 16 becomes 17 and gets
    // colour 2, not the default. NodeVolume and MeshsetVolumes also set bit 0 for volumes outside.
    qnDrawCircumsphereCore(center, radius, m, &qngNodeCircumCol[qnEstCircumColNum(r | ((r >> 4) & 1))], QNE_TRUE);
}

void qnDrawClipBox(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx)
{
    const QNS_MATRIX* m = mtx ? mtx : &qngUnitMatrix;
    const Uint32 r = qnCalcClipBox(center, sx, sy, sz, m);
    qnDrawClipBoxCore(center, sx, sy, sz, m, &qngNodeCircumCol[qnEstCircumColNum(r | ((r >> 4) & 1))], QNE_TRUE);
}

// ---- walks -------------------------------------------------------------------
namespace {
// The object's centre is not relative to node 0, so the node's inverse initial matrix is applied
// first, unless the node is flagged as having none.
void ObjectSphere(const QNS_OBJECT* obj, const QNS_MATRIX& nodeMtx)
{
    const QNS_NODE& root = obj->pNodeList[0];
    QNS_MATRIX m = nodeMtx;
    if (!(root.fType & QNF_NODETYPE_NO_INVINITMTX)) qnMultiplyMatrix(&m, &nodeMtx, &root.InvInitMtx);
    qnDrawCircumsphereCore(&obj->Center, obj->Radius, &m, &qngObjCircumCol, QNE_TRUE);
}

// How each node's matrix is made: applied to the current matrix, which holds
// the parent's on entry.
struct NodeSource {
    const QNS_MOTION* mot = nullptr;
    Float             frame = 0;
    const QNS_TRS*    trs = nullptr;
    // Handed from one node to the next in visiting order, so a source serves one walk only and
    // must start again at 0.
    Sint32            cursor = 0;  // submotion walk of the motion source

    // A motion takes precedence over a TRS list, and the node's own values are used when neither
    // is given.
    void Apply(QNS_MATRIX* m, const QNS_OBJECT* obj, Sint32 i, const QNS_MATRIX* base)
    {
        const QNS_NODE& n = obj->pNodeList[i];
        if (mot) {
            cursor = qnCalcNodeMotionCore(m, nullptr, base, &n, i, mot, cursor, frame, obj);
        } else if (trs) {
            qnlocal::PoseTransform(m, n, trs[i], base);
        } else {
            // Translation comes first so that the node's own rotation and scaling do not shift its
            // origin.
            if (!(n.fType & QNF_NODETYPE_NO_TRANSLATION)) qnTranslateMatrix(m, m, n.Translation.x, n.Translation.y, n.Translation.z);
            qnlocal::InheritOrientation(m, n.fType, base);
            if (!(n.fType & QNF_NODETYPE_NO_ROTATION)) qnlocal::RotateEuler(m, n.Rotation, n.fType);
            if (!(n.fType & QNF_NODETYPE_NO_SCALING)) qnScaleMatrix(m, m, n.Scaling.x, n.Scaling.y, n.Scaling.z);
        }
    }
};

struct VolumeWalk {
    const QNS_OBJECT* obj;
    const QNS_MATRIX* base;
    QNS_MATRIXSTACK*  mstk;
    Uint32            flag;
    NodeSource        src;

    // Draws one node's volume and tells the caller what its children inherit. The value 4 in
    // inherited means that an ancestor hides its whole tree. A node with only the hide flag hides
    // itself and passes on what it was given.
    void NodeVolume(Sint32 i, const QNS_MATRIX& m, Uint32 inherited, Uint32* childHide)
    {
        const QNS_NODE& n = obj->pNodeList[i];
        *childHide = inherited;
        Uint32 status;
        // A box is used only if the node has one and neither the node nor flag bit 0x8000 turns
        // boxes off; otherwise the sphere is tested and drawn.
        const bool box = (n.fType & QNF_NODETYPE_BOUNDING_BOX) && !(n.fType & QNF_NODETYPE_NO_BOX_CLIP) &&
                         !(flag & 0x8000);
        if (n.fType & QNF_NODETYPE_HIDE_TREE) {
            status = 1;
            *childHide = 4;
        } else if ((n.fType & QNF_NODETYPE_HIDE) || (inherited & 4)) {
            status = 1;
        } else {
            status = box ? qnCalcClipBoxNode(&n, &m) : qnCalcClip(&n.Center, n.Radius, &m);
            if (status & QNF_CLIP_OUTSIDE) status |= 1;
        }
        // Bit 0 marks hidden nodes and volumes outside the view. They are drawn only when 0x10000
        // is set, in the colour of their status.
        if (!((flag & 0x10000) || !(status & 1))) return;
        const QNS_RGBA* col = &qngNodeCircumCol[qnEstCircumColNum(status)];
        // The box's X size is read from SIIKBoneLength, while Y and Z have fields of their own.
        if (box) qnDrawClipBoxCore(&n.Center, n.SIIKBoneLength, n.BoundingBoxY, n.BoundingBoxZ, &m, col, QNE_TRUE);
        else qnDrawCircumsphereCore(&n.Center, n.Radius, &m, col, QNE_TRUE);
    }

    // Draws the spheres of the meshsets attached to node i. Their centres are in the object's
    // space, hence the inverse initial matrix, and nodes without a palette matrix are skipped. The
    // node's hide flags play no part here.
    void MeshsetVolumes(Sint32 i, const QNS_MATRIX& cur)
    {
        const QNS_NODE& n = obj->pNodeList[i];
        if (n.iMatrix == -1) return;
        QNS_MATRIX m;
        qnMultiplyMatrix(&m, &cur, &n.InvInitMtx);
        for (Sint32 s = 0; s < obj->nSubobj; ++s) {
            const QNS_SUBOBJ& so = obj->pSubobjList[s];
            for (Sint32 k = 0; k < so.nMeshset; ++k) {
                const QNS_MESHSET& ms = so.pMeshsetList[k];
                if (ms.iNode != i) continue;
                Uint32 st = qnCalcClip(&ms.Center, ms.Radius, &m);
                if (st & QNF_CLIP_OUTSIDE) st |= 1;
                if ((flag & 0x10000) || !(st & QNF_CLIP_OUTSIDE))
                    qnDrawCircumsphereCore(&ms.Center, ms.Radius, &m, &qnsMsstCircumCol[qnEstCircumColNum(st)],
                                           QNE_TRUE);
            }
        }
    }

    // Siblings are handled by the loop and children by recursion, so the stack needs room for the
    // depth of the tree, not its number of nodes.
    void Node(Sint32 i, Uint32 hide)
    {
        for (; i >= 0; i = obj->pNodeList[i].iSibling) {
            // Every sibling works on a pushed copy, so the parent's matrix is intact for the next
            // one.
            qnPushMatrix(mstk, nullptr);
            QNS_MATRIX* m = qnGetCurrentMatrix(mstk);
            src.Apply(m, obj, i, base);
            if (i == 0 && (flag & 0x100)) ObjectSphere(obj, *m);
            Uint32 childHide = hide;
            if (flag & 0x200) NodeVolume(i, *m, hide, &childHide);
            if (flag & 0x400) MeshsetVolumes(i, *m);
            // Children come before the pop because their matrices build on this node's.
            Node(obj->pNodeList[i].iChild, childHide);
            qnPopMatrix(mstk);
        }
    }

    void Run()
    {
        qnsDrawCsFlag = flag;
        // The object sphere alone needs just node 0, so this path works without a matrix stack.
        // The exact comparison means that an added bit such as 0x10000 takes the full walk.
        if (flag == 0x100) {
            QNS_MATRIX m = *base;
            src.Apply(&m, obj, 0, base);
            ObjectSphere(obj, m);
            return;
        }
        if (!qnlocal::CheckWalk(obj, mstk)) return;
        // The walk overwrites the stack's current matrix with base. The saved index is used to
        // return the stack to its depth on entry.
        const Uint32 idx = mstk->StackIdx;
        qnSetCurrentMatrix(mstk, base);
        Node(0, 0);
        while (mstk->StackIdx > idx) qnPopMatrix(mstk);
    }
};

// A null stack is accepted only for the flag that draws the object sphere alone, and a flag of 0
// draws nothing.
bool Drawable(const QNS_OBJECT* obj, QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    return flag && obj && obj->nNode > 0 && obj->pNodeList && (flag == 0x100 || mstk);
}
}  // namespace

// The empty source makes the walk use the transforms stored in the nodes.
void qnDrawCircumsphere(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    if (!Drawable(obj, mstk, flag)) return;
    VolumeWalk{obj, qnlocal::Base(basemtx), mstk, flag, {}}.Run();
}

void qnDrawClipBound(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    qnDrawCircumsphere(obj, basemtx, mstk, flag);
}

void qnDrawCircumsphereMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                              QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    if (!Drawable(obj, mstk, flag) || !qnlocal::IsNodeMotion(mot)) return;
    Float f;
    // When the motion gives no frame for this time, the volumes are drawn in the nodes' own pose.
    // Otherwise f, not the caller's frame, drives the walk.
    if (!qnCalcMotionFrame(&f, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        qnDrawCircumsphere(obj, basemtx, mstk, flag);
        return;
    }
    NodeSource src;
    src.mot = mot;
    src.frame = f;
    VolumeWalk{obj, qnlocal::Base(basemtx), mstk, flag, src}.Run();
}

void qnDrawClipBoundMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                           QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    qnDrawCircumsphereMotion(obj, mot, frame, basemtx, mstk, flag);
}

// trslist is indexed by node number, so it must have an entry for each node the walk reaches.
void qnDrawCircumsphereTRSList(const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                               QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    if (!Drawable(obj, mstk, flag) || !trslist) return;
    NodeSource src;
    src.trs = trslist;
    VolumeWalk{obj, qnlocal::Base(basemtx), mstk, flag, src}.Run();
}

void qnDrawClipBoundTRSList(const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                            QNS_MATRIXSTACK* mstk, Uint32 flag)
{
    qnDrawCircumsphereTRSList(obj, trslist, basemtx, mstk, flag);
}
