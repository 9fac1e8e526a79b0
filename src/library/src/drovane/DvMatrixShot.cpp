// Matrix shots and posture shots: layout in caller buffers, the makers, and
// the node-matrix walk with the model function.
// Sections: [layout] [node matrices] [matrix shots] [posture shots]
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvNotify.h"
#include "Matrix/qnMatrixPalette.h"
#include "PxError.h"
#include "PxHeap.h"
#include "zt_harw/ZtMemory.h"
#include "zt_harw/ZtNotify.h"

#include <cmath>
#include <cstring>

namespace {

// The global heap refuses a null block.
void FreeBlock(void* p)
{
    if (p) PxHeapFree(p);
}

// Shared by all shots. Null until DvCallbackSetModelFunction installs a function; the node walk
// tests it before each call, so models can be posed with none installed.
DvModelFunction s_modelFunction = nullptr;

// Works because 16 is a power of two: 0 stays 0, 1 gives 16, 20 gives 32.
constexpr size_t Round16(size_t n) { return (n + 15) & ~size_t(15); }

struct Counts {
    PxSint32 nNode = 0, nMtxPal = 0;
};

// A null model or one without an object gives zero counts, and a negative count becomes 0, so the
// later casts to size_t cannot wrap to a huge size.
Counts ModelCounts(const DvModel* model)
{
    Counts c;
    if (const QNS_OBJECT* obj = model ? model->GetQnObject() : nullptr) {
        c.nNode = obj->nNode > 0 ? obj->nNode : 0;
        c.nMtxPal = obj->nMtxPal > 0 ? obj->nMtxPal : 0;
    }
    return c;
}

// Header, node matrices, palette, flags, status words and (when asked)
// depths, each array on a 16-byte boundary.
size_t MatrixShotBytes(Counts c, bool depth)
{
    const size_t n = size_t(c.nNode), p = size_t(c.nMtxPal);
    // The two matrix arrays need no rounding, as a matrix is 16 floats, 64 bytes. The smaller
    // elements do: depths for 5 nodes take 20 bytes and reserve 32.
    return sizeof(DvQnMatrixShot) + n * sizeof(PxMatrix) + p * sizeof(PxMatrix) + Round16(n * sizeof(ZtNodeFlag)) +
           Round16(n * sizeof(QNF_NODESTATUS)) + (depth ? Round16(n * sizeof(PxFloat32)) : 0);
}

// Must step through the arrays in the same order and with the same rounding as MatrixShotBytes, or
// the last array runs past the buffer. It writes the header alone. The pointers are absolute
// addresses into the block behind the header, so a shot moved by a raw byte copy would still point
// at its old place.
void LayOutMatrixShot(DvQnMatrixShot* shot, Counts c, bool depth)
{
    auto* at = reinterpret_cast<PxUint8*>(shot) + sizeof(DvQnMatrixShot);
    const size_t n = size_t(c.nNode), p = size_t(c.nMtxPal);
    shot->m_nNode = c.nNode;
    shot->m_nMtxPal = c.nMtxPal;
    shot->m_pMtxList = reinterpret_cast<PxMatrix*>(at);
    at += n * sizeof(PxMatrix);
    shot->m_pMtxPalette = reinterpret_cast<PxMatrix*>(at);
    at += p * sizeof(PxMatrix);
    shot->m_pFlag = reinterpret_cast<ZtNodeFlag*>(at);
    at += Round16(n * sizeof(ZtNodeFlag));
    shot->m_pNnNodeStat = reinterpret_cast<QNF_NODESTATUS*>(at);
    at += Round16(n * sizeof(QNF_NODESTATUS));
    // A null pointer marks a shot laid out without room for depths.
    shot->m_pNodeDepth = depth ? reinterpret_cast<PxFloat32*>(at) : nullptr;
}

const QNS_OBJECT* ObjectOf(const DvModel* model) { return model ? model->GetQnObject() : nullptr; }
const QNS_MOTION* MotionOf(const DvMotion* motion) { return motion ? motion->GetQnMotion() : nullptr; }

// Temporary TRS lists of the makers, freed on every path out.
class TrsLists {
public:
    // One block holds count lists of nNode entries each. At least one entry per list is requested,
    // so a model without nodes does not ask for a zero-sized block.
    TrsLists(PxSint32 nNode, int count)
        : m_n(nNode > 0 ? nNode : 0),
          m_p(static_cast<QNS_TRS*>(PxHeapAlloc(sizeof(QNS_TRS) * size_t(m_n > 0 ? m_n : 1) * size_t(count))))
    {
        // The makers cannot go on without them.
        if (!m_p) PX_TRAP();
    }
    ~TrsLists() { FreeBlock(m_p); }
    TrsLists(const TrsLists&) = delete;
    TrsLists& operator=(const TrsLists&) = delete;
    bool     ok() const { return m_p != nullptr; }
    // With 20 nodes, list 2 starts at entry 40.
    QNS_TRS* operator[](int i) const { return m_p + size_t(i) * size_t(m_n); }

private:
    // Must stay declared before m_p: members are initialised in declaration order, and the
    // allocation size of m_p is computed from m_n.
    PxSint32 m_n;
    QNS_TRS* m_p;
};

// Views the matrices as the plain float arrays the walk takes; elements 12 to 14 of each hold the
// translation.
float (*Rows(PxMatrix* m))[16] { return reinterpret_cast<float(*)[16]>(m); }

}  // namespace

PxBool DvCallbackSetModelFunction(DvModelFunction func)
{
    // A null argument is ignored and still reported as success, so an installed function can be
    // replaced but not removed.
    if (func) s_modelFunction = func;
    return PX_TRUE;
}

DvModelFunction DvCallbackGetModelFunction() { return s_modelFunction; }

// ---- [layout] -------------------------------------------------------------------

size_t DvMatrixShotGetSize(const DvModel* model)
{
    if (!model) PX_TRAP();
    // Counts the depth array, because DvInitMatrixShot lays one out. The buffer given to that
    // function must have at least this size for the same model.
    return Round16(MatrixShotBytes(ModelCounts(model), true));
}

void DvInitMatrixShot(DvMatrixShot* shot, const DvModel* model)
{
    if (!shot) return;
    const Counts c = ModelCounts(model);
    LayOutMatrixShot(shot, c, true);
    // Matrices and palette are not cleared; the node matrices hold whatever the buffer held until
    // a maker fills them.
    std::memset(shot->m_pFlag, 0, size_t(c.nNode) * sizeof(ZtNodeFlag));
    // Status words and depths start cleared too: a draw before the first
    // status pass then shows every node.
    std::memset(shot->m_pNnNodeStat, 0, size_t(c.nNode) * sizeof(QNF_NODESTATUS));
    std::memset(shot->m_pNodeDepth, 0, size_t(c.nNode) * sizeof(PxFloat32));
}

size_t DvMatrixShotGetSizeMatrixShot(const DvMatrixShot* shot)
{
    if (!shot) return 0;
    // Sized for DvMatrixShotCopy, which drops the depths, so this can be smaller than
    // DvMatrixShotGetSize for the same model.
    return Round16(MatrixShotBytes({shot->m_nNode, shot->m_nMtxPal}, false));
}

PxSint32 DvMatrixShotCopy(DvMatrixShot* dst, const DvMatrixShot* src)
{
    if (!dst || !src) return 0;
    const Counts c{src->m_nNode, src->m_nMtxPal};
    // dst needs no earlier set-up: its header is rebuilt from the counts of src and its arrays
    // follow its own header. The buffer must hold DvMatrixShotGetSizeMatrixShot(src) bytes.
    LayOutMatrixShot(dst, c, false);
    std::memcpy(dst->m_pMtxList, src->m_pMtxList, size_t(c.nNode) * sizeof(PxMatrix));
    std::memcpy(dst->m_pMtxPalette, src->m_pMtxPalette, size_t(c.nMtxPal) * sizeof(PxMatrix));
    std::memcpy(dst->m_pFlag, src->m_pFlag, size_t(c.nNode) * sizeof(ZtNodeFlag));
    std::memcpy(dst->m_pNnNodeStat, src->m_pNnNodeStat, size_t(c.nNode) * sizeof(QNF_NODESTATUS));
    return 1;
}

size_t DvPostureShotGetSize(const DvModel* model)
{
    if (!model) PX_TRAP();
    const size_t n = size_t(ModelCounts(model).nNode);
    return Round16(sizeof(DvPostureShot) + n * sizeof(ZtPosture) + Round16(n * sizeof(ZtNodeFlag)));
}

void DvInitPostureShot(DvPostureShot* ps, const DvModel* model)
{
    if (!ps) return;
    const PxSint32 n = ModelCounts(model).nNode;
    auto* at = reinterpret_cast<PxUint8*>(ps) + sizeof(DvPostureShot);
    ps->num_node = n;
    ps->posture = reinterpret_cast<ZtPosture*>(at);
    // The flags follow the last posture directly, matching the sum in DvPostureShotGetSize.
    // Neither array is written here.
    ps->flag = reinterpret_cast<ZtNodeFlag*>(at + size_t(n) * sizeof(ZtPosture));
}

// ---- [node matrices] ------------------------------------------------------------

// The library's list from a motion writes nothing for a motion that moves no
// node; the makers' lists would keep whatever their heap block held.
void DvQnCalcTRSListMotion(QNS_TRS* list, const QNS_OBJECT* obj, const QNS_MOTION* motion, PxFloat32 frame)
{
    if (!qnCalcTRSListMotion(list, obj, motion, frame)) qnCalcTRSList(list, obj);
}

void DvQnCalcMatrixListTRSList(float (*mtxlist)[16], const QNS_OBJECT* obj, const QNS_TRS* trslist,
                               float (*basemtx)[16], const DvQnTree* nodeflag)
{
    // On any of these failures the output list is left as it was. The walk is a single forward
    // pass that reads the parent's finished matrix, so a parent has to come before its children in
    // the node list.
    if (!mtxlist || !obj || !trslist || !qnCheckNodeTree(obj, nullptr)) return;
    auto* list = reinterpret_cast<QNS_MATRIX*>(mtxlist);
    const QNS_MATRIX* base = basemtx ? reinterpret_cast<const QNS_MATRIX*>(basemtx) : &qngUnitMatrix;
    QNS_MATRIX rootBase = *base;
    for (PxSint32 i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& node = obj->pNodeList[i];
        QNS_MATRIX& M = list[i];
        const QNS_MATRIX* parent = node.iParent >= 0 ? &list[node.iParent] : base;
        const PxUint32 type = node.fType;
        // Nodes with any of these bits skip the ordinary path below, the model function included.
        // 0x8000 takes precedence over 0x4000: a node with both but no grandchild gets neither IK
        // call, and its entry is left alone. A node with just 0x2000 or 0x10000 is not written by
        // its own turn either.
        if (type & (0x2000 | 0x4000 | 0x8000 | 0x10000)) {
            const PxSint32 child = node.iChild;
            const PxSint32 grandchild = child >= 0 ? obj->pNodeList[child].iChild : -1;
            if ((type & 0x8000) && grandchild >= 0) {
                M = *parent;
                // The call receives the entries of the node, its child and its grandchild, so M
                // has to hold the parent's matrix first.
                qnCalcMatrixTRSList2BoneSIIK(&M, &list[child], &list[grandchild], obj, trslist, base, i);
            } else if (!(type & 0x8000) && (type & 0x4000) && child >= 0) {
                M = *parent;
                qnCalcMatrixTRSList1BoneSIIK(&M, &list[child], obj, trslist, base, i);
            }
            continue;
        }
        if (node.iParent < 0) rootBase = *parent;
        const QNS_TRS& T = trslist[i];
        // M = P × translate(T)
        M = *parent;
        // The offset is carried through the parent's axes, scale included: a parent scaled by 2 at
        // x = 10 puts a child with offset x = 1 at 2 * 1 + 10 = 12. This comes before the axes are
        // changed below, so dropping the inherited scale does not move the node.
        for (int r = 0; r < 3; ++r)
            M.m[12 + r] = parent->m[r] * T.Translation.x + parent->m[4 + r] * T.Translation.y +
                          parent->m[8 + r] * T.Translation.z + parent->m[12 + r];
        if (type & QNF_NODETYPE_BASE_ORIENTATION) {
            // The node takes its axes from the base matrix instead of its parent, but keeps the
            // position just computed from the parent.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) M.m[4 * c + r] = rootBase.m[4 * c + r];
        } else {
            for (int c = 0; c < 3; ++c) {
                // Bits 0x40000, 0x80000 and 0x100000 select columns 0, 1 and 2. A selected axis
                // loses its inherited length before the node's own scaling: (0, 3, 0) becomes (0,
                // 1, 0), and a local scale of 2 then gives length 2 instead of 6. A zero-length
                // axis is kept, avoiding a division by zero.
                if (!(type & (0x40000u << c))) continue;
                const float len = std::sqrt(M.m[4 * c] * M.m[4 * c] + M.m[4 * c + 1] * M.m[4 * c + 1] +
                                            M.m[4 * c + 2] * M.m[4 * c + 2]);
                if (len > 0.0f)
                    for (int r = 0; r < 3; ++r) M.m[4 * c + r] /= len;
            }
        }
        QNS_MATRIX rot;
        qnMakeQuaternionMatrix(&rot, &T.Rotation);
        // Multiplied on the right, so the rotation acts in the node's local space, after its
        // scaling and before the translation.
        qnMultiplyMatrix(&M, &M, &rot);
        const float s[3] = {T.Scaling.x, T.Scaling.y, T.Scaling.z};
        // Scaling the columns equals multiplying by a scale matrix on the right; the translation
        // column is untouched.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) M.m[4 * c + r] *= s[c];
        // Called once M is complete and before any child reads it, so a change made by the
        // function carries on to the descendants. nodeflag is indexed by node and needs an entry
        // for each; null turns the calls off.
        if (nodeflag && (nodeflag[i].system_flag & DV_QNTREE_CALLBACK_MASK) && s_modelFunction)
            s_modelFunction(i, reinterpret_cast<PxMatrix*>(&M), nodeflag[i].builtin_flag);
    }
}

// ---- [matrix shots] -------------------------------------------------------------

PxSint32 DvMatrixShotMakeByModel(DvMatrixShot* shot, const DvModel* model, const DvQnTree* nodeFlag)
{
    // Returns 0 whether or not matrices were made, so the result cannot be used as a success test.
    // The shot must have been laid out for this model: the walk writes obj->nNode matrices without
    // comparing that with the shot's count. The palette is not filled here.
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!shot || !obj) return 0;
    TrsLists trs(obj->nNode, 1);
    if (!trs.ok()) return 0;
    qnCalcTRSList(trs[0], obj);
    DvQnCalcMatrixListTRSList(Rows(shot->m_pMtxList), obj, trs[0], nullptr, nodeFlag);
    return 0;
}

PxSint32 DvMatrixShotMakeByMotion(DvMatrixShot* shot, const DvModel* model, const DvMotion* motion, PxFloat32 frame,
                                  const DvQnTree* nodeFlag)
{
    if (!shot || !model || !motion) {
        PX_TRAP();
        return 0;
    }
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!obj) return 0;
    TrsLists trs(obj->nNode, 1);
    if (!trs.ok()) return 0;
    // Sampled through the wrapper so that a motion that moves no node gives the model's own pose.
    DvQnCalcTRSListMotion(trs[0], obj, MotionOf(motion), frame);
    DvQnCalcMatrixListTRSList(Rows(shot->m_pMtxList), obj, trs[0], nullptr, nodeFlag);
    return 0;
}

PxSint32 DvMatrixShotMakeByMotionLink(DvMatrixShot* shot, const DvModel* model, const DvMotion* motion1,
                                      PxFloat32 frame1, const DvMotion* motion2, PxFloat32 frame2, PxFloat32 rate,
                                      const DvQnTree* nodeFlag)
{
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!shot || !obj) return 0;
    // Two lists for the sampled motions and a third for their mix.
    TrsLists trs(obj->nNode, 3);
    if (!trs.ok()) return 0;
    DvQnCalcTRSListMotion(trs[0], obj, MotionOf(motion1), frame1);
    DvQnCalcTRSListMotion(trs[1], obj, MotionOf(motion2), frame2);
    // The weight is passed inverted: a rate of 0.25 hands 0.75 to qnLinkMotion.
    qnLinkMotion(trs[2], trs[0], trs[1], obj->nNode, 1.0f - rate);
    DvQnCalcMatrixListTRSList(Rows(shot->m_pMtxList), obj, trs[2], nullptr, nodeFlag);
    return 0;
}

PxSint32 DvMatrixShotMakeByPostureShot(DvMatrixShot* shot, const DvModel* model, const DvPostureShot* posture,
                                       const DvQnTree* nodeFlag)
{
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!shot || !obj || !posture) return 1;
    // The postures are already a TRS list, so no temporary is needed. They must cover all nodes of
    // the model.
    DvQnCalcMatrixListTRSList(Rows(shot->m_pMtxList), obj, posture->posture, nullptr, nodeFlag);
    return 1;
}

PxSint32 DvMatrixShotMakeByPostureShotLink(DvMatrixShot* shot, const DvModel* model, const DvPostureShot* posture,
                                           const DvMotion* motion, PxFloat32 frame, PxFloat32 rate)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!shot || !obj || !posture) return 1;
    TrsLists trs(obj->nNode, 2);
    if (!trs.ok()) return 1;
    DvQnCalcTRSListMotion(trs[0], obj, MotionOf(motion), frame);
    qnLinkMotion(trs[1], posture->posture, trs[0], obj->nNode, 1.0f - rate);
    // This is the library's own walk, so the model function is not called for any node.
    qnCalcMatrixListTRSList(reinterpret_cast<QNS_MATRIX*>(shot->m_pMtxList), obj, trs[1], nullptr);
    return 1;
}

PxSint32 DvCopyMatrixShotMatrix(DvMatrixShot* dst, int top, const PxMatrix* matrices, int count)
{
    // The sum is taken in 64 bits so that a large top plus count cannot overflow and pass the
    // test. With 10 nodes, top 8 and count 2 fit; count 3 is refused and nothing is copied.
    if (!dst || !matrices || top < 0 || count < 0 || PxSint64(top) + count > dst->m_nNode) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_NODE_COUNT);
        return 0;
    }
    // The length is in units of 16 bytes, four per matrix: 3 matrices give 12.
    ZtMemCopy16(dst->m_pMtxList + top, matrices, count * PxSint32(sizeof(PxMatrix) / 16));
    return 1;
}

const PxMatrix* DvMatrixShotGetMatrix(const DvMatrixShot* shot, int n)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    if (!shot || n < 0 || n >= shot->m_nNode) {
        PX_TRAP();
        return nullptr;
    }
    // Points into the shot's own buffer, so the contents change when a maker runs again and the
    // pointer ends with the buffer.
    return &shot->m_pMtxList[n];
}

PxSint32 DvMatrixShotSetMatrix(DvMatrixShot*, const DvModel*, int, const PxMatrix*)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return 0;
}

// ---- [posture shots] ------------------------------------------------------------

PxSint32 DvPostureShotMakeByModel(DvPostureShot* ps, const DvModel* model)
{
    // Fills the shot's postures in place. The result is 1 even when a null argument or a model
    // without an object leaves them unwritten.
    if (const QNS_OBJECT* obj = ObjectOf(model); ps && obj) qnCalcTRSList(ps->posture, obj);
    return 1;
}

PxSint32 DvPostureShotMakeByMotion(DvPostureShot* ps, const DvModel* model, const DvMotion* motion, PxFloat32 frame)
{
    if (const QNS_OBJECT* obj = ObjectOf(model); ps && obj) DvQnCalcTRSListMotion(ps->posture, obj, MotionOf(motion), frame);
    return 1;
}

PxSint32 DvPostureShotMakeByMotionLink(DvPostureShot* ps, const DvModel* model, const DvMotion* motion1,
                                       PxFloat32 frame1, const DvMotion* motion2, PxFloat32 frame2, PxFloat32 rate)
{
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!ps || !obj) return 1;
    // Two temporaries suffice, since the mix goes straight into the caller's postures, which need
    // room for obj->nNode entries.
    TrsLists trs(obj->nNode, 2);
    if (!trs.ok()) return 1;
    DvQnCalcTRSListMotion(trs[0], obj, MotionOf(motion1), frame1);
    DvQnCalcTRSListMotion(trs[1], obj, MotionOf(motion2), frame2);
    qnLinkMotion(ps->posture, trs[0], trs[1], obj->nNode, 1.0f - rate);
    return 1;
}

PxSint32 DvPostureShotMakeByPostureShotLink(DvPostureShot* dest, const DvModel* model, const DvPostureShot* src,
                                            const DvMotion* motion, PxFloat32 frame, PxFloat32 rate)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!dest || !src || !obj) return 1;
    TrsLists trs(obj->nNode, 1);
    if (!trs.ok()) return 1;
    DvQnCalcTRSListMotion(trs[0], obj, MotionOf(motion), frame);
    qnLinkMotion(dest->posture, src->posture, trs[0], obj->nNode, 1.0f - rate);
    return 1;
}

PxSint32 DvPostureShotMakeByMotionBlend(DvPostureShot* dest, const DvModel* model, const DvPostureShot* src,
                                        const DvMotion* motion, PxFloat32 frame)
{
    const QNS_OBJECT* obj = ObjectOf(model);
    if (!dest || !src || !obj) return 1;
    // Takes the motion directly, without a temporary list, so the fallback to the model's pose in
    // DvQnCalcTRSListMotion plays no part here.
    qnBlendMotion(dest->posture, src->posture, obj, MotionOf(motion), frame, QNE_MOTIONBLEND_REPLACE_ALL);
    return 1;
}
