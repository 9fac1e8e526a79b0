/*
 * Builds the skeleton by taking the sample skinned strip and replacing its node list with a table
 * of links, offsets and Z turns; the strip's geometry is left as it is.
 */
#include "IKSkeleton.h"

#include "Math/qnMath.h"

namespace iktest {

std::unique_ptr<QnSampleModel> MakeIKSkeleton()
{
    auto m = qnMakeSampleSkinnedStrip();
    struct Row {
        Sint16 parent, child, sibling;
        float  x, y, z;
        Sint32 turnZ;   // 65536 a turn
    };
    const Row rows[kSkeletonNodes] = {
        {-1, 1, -1, 0, 0, 0, 0},      {0, 2, -1, 0, 9, 0, 0},       {1, 3, 5, 0, 1, 0, 0},
        {2, 4, -1, 0, 1, 0, 0},       {3, 10, -1, 0, 1, 0, 0},      {1, 6, 12, 0, 0, 1, -16384},
        {5, 7, -1, kThigh, 0, 0, 0},  {6, 8, -1, kShin, 0, 0, 0},   {7, 9, -1, 0, 0, 0, 16384},
        {8, -1, -1, kFoot, 0, 0, 0},  {4, -1, 11, 0, 0, 1, 0},      {4, -1, -1, 0, 0, -1, 0},
        {1, 13, -1, 0, 0, -1, -16384}, {12, 14, -1, kThigh, 0, 0, 0}, {13, 15, -1, kShin, 0, 0, 0},
        {14, 16, -1, 0, 0, 0, 16384}, {15, -1, -1, kFoot, 0, 0, 0},
    };
    const QNS_NODE proto = m->nodes[0];
    m->nodes.assign(kSkeletonNodes, proto);
    for (int i = 0; i < kSkeletonNodes; ++i) {
        QNS_NODE& n = m->nodes[size_t(i)];
        n.iMatrix = i < 2 ? Sint16(i) : Sint16(-1);
        n.iParent = rows[i].parent;
        n.iChild = rows[i].child;
        n.iSibling = rows[i].sibling;
        n.Translation = {rows[i].x, rows[i].y, rows[i].z};
        n.Rotation = {0, 0, rows[i].turnZ};
    }
    // Node 1 stands at y = 9, so its inverse bind matrix moves by -9 to cancel that in the
    // standing pose.
    qnMakeTranslateMatrix(&m->nodes[1].InvInitMtx, 0, -9, 0);
    m->obj.nNode = kSkeletonNodes;
    // The assign above may move the vector's storage, so the object's pointer and count are set
    // after it.
    m->obj.pNodeList = m->nodes.data();
    return m;
}

}  // namespace iktest
