// The model object wrapper: set-up and copies, node calculations into a
// matrix shot, and the draws.
// Sections: [module] [set-up] [queries] [calculation] [drawing]
#include "DvQnObject.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvMorph.h"
#include "DvNotify.h"
#include "DvQnObjectSwitch.h"
#include "DvQnShader.h"
#include "Draw/qnCopyObject.h"
#include "Draw/qnDebugDraw.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterialMotion.h"
#include "Matrix/qnMatrixPalette.h"
#include "PxError.h"
#include "PxHeap.h"
#include "harw/DvQnBinChunk.h"

#include <cstring>

// ---- [module] -------------------------------------------------------------------
namespace {

// The global heap refuses a null block.
void FreeBlock(void* p)
{
    if (p) PxHeapFree(p);
}

constexpr PxUint32    kStackMatrices = 256;
constexpr size_t      kStackBytes = kStackMatrices * sizeof(QNS_MATRIX);   // 16384
constexpr QNF_DRAWOBJ kDrawFlagStdShader = DV_DRAWFLAG_STDSHADER;          // bit 33: blend in the shader

// One pair of stacks serves all objects. The first object's init allocates the buffers, and they
// stay until DvQnObjectFinish, not until that object goes.
QNS_MATRIXSTACK gMtxStack, gMtxRagStack;
void*           pMtxStackBuf = nullptr;
void*           pMtxRagStackBuf = nullptr;

// Nothing is converted or copied: both types must share one memory layout, and a write through the
// result lands in the caller's matrix.
const QNS_MATRIX* Q(const PxMatrix* m) { return reinterpret_cast<const QNS_MATRIX*>(m); }
QNS_MATRIX*       Q(PxMatrix* m) { return reinterpret_cast<QNS_MATRIX*>(m); }

// The module draw flags, with a render environment's forced profile and
// face culling while it is being rendered.
QNF_DRAWOBJ _DvQnObjectGetDrawFlagDraw()
{
    QNF_DRAWOBJ flag = DvQnObjectGetDrawFlag();
    // The environment can only add flags to the module's own, never clear one. Outside a render
    // there is no environment and the module flags stand alone.
    if (const DvEnv* env = _dvEnvGetRender())
        flag |= env->_getForceDrawObjShaderUserProfileFlag() | env->GetForceDrawObjFaceCulling();
    return flag;
}

const QNF_NODESTATUS* NodeStatus(const DvQnMatrixShot* shot) { return shot ? shot->m_pNnNodeStat : nullptr; }

// Palette from the shot's node matrices (base applied when given), then the
// draw matrix in front of every palette matrix.
void FinishPalette(const QNS_OBJECT* obj, const PxMatrix* pDrawMtx, const PxMatrix* base, DvQnMatrixShot* shot)
{
    // The order matters: the palette is built first and then multiplied in place, so the draw
    // matrix is applied once to each of the nMtxPal matrices. Without a draw matrix the palette
    // stays as built.
    qnCalcMatrixPaletteMatrixList(Q(shot->m_pMtxPalette), obj, Q(shot->m_pMtxList), Q(base));
    if (pDrawMtx) qnCalcMatrixPaletteMultiplyMatrix(Q(shot->m_pMtxPalette), Q(pDrawMtx), Q(shot->m_pMtxPalette),
                                                    obj->nMtxPal);
}

}  // namespace

bool _dvQnGetModelCalcMtxFlag(const QNS_OBJECT* object)
{
    // Calculation can be skipped only in duplicate mode with the calculation flag off; in every
    // other case the answer is yes, even for a null object.
    if (DvQnObjectGetCalcMtxFlag() || !DvQnObjectGetDuplicateFlag()) return true;
    if (!object) return false;
    const PxUint32 kinds = object->fType & QNF_SUBOBJTYPE_DRAWTYPE_MASK;
    // Every kind of sub-object the model has must be in the current draw type. A model with kinds
    // 3 under draw type 1 gives 1, not 3, so its matrices are not calculated.
    return (kinds & DvQnObjectGetDrawType()) == kinds;
}

void DvQnObjectFinish()
{
    FreeBlock(pMtxStackBuf);
    FreeBlock(pMtxRagStackBuf);
    // Nulling the pointers lets the next object constructed allocate the buffers anew, and tells
    // DrawCircumsphere that there is no stack.
    pMtxStackBuf = pMtxRagStackBuf = nullptr;
}

// ---- [set-up] -------------------------------------------------------------------

DvQnObject::DvQnObject() { init(); }

DvQnObject::DvQnObject(void* pFileImage, PxUint32 size, bool bBindBufferGL)
{
    // Must come before Setup: that fills only what the image provides, and the rest has to hold
    // its empty values for Cleanup.
    init();
    Setup(pFileImage, size, bBindBufferGL);
}

DvQnObject::DvQnObject(const DvQnObject* orgObject, const DvQnMotion* materialMotion)
{
    init();
    SetupMatMotObj(orgObject ? orgObject->m_pObject : nullptr, materialMotion ? materialMotion->GetMotion() : nullptr);
}

DvQnObject::DvQnObject(const QNS_OBJECT* object)
{
    init();
    SetupDuplicateQNSObject(object);
}

DvQnObject::~DvQnObject() { Cleanup(); }

// Writes over the pointers without releasing anything, so it suits a new object only; one that is
// in use goes through Cleanup.
void DvQnObject::init()
{
    m_pObject = nullptr;
    m_pTexFileList = nullptr;
    m_pTexList = nullptr;
    qnSetUpObjectMeasure(&m_Measure);
    m_pTexListBuf = nullptr;
    m_bIsMatMotObject = QNE_FALSE;
    m_bIsDuplicateQNSObject = QNE_FALSE;
    m_pMorphTgtlist = nullptr;
    m_pPreMaterialMotionObject = nullptr;
    m_stat = 0;
    // -1 stands for no range and no special node, which SetNodeStatus then leaves alone.
    m_rmin = m_rmax = m_r_alw = -1;
    // Only the first object gets here, or the first one after DvQnObjectFinish.
    if (!pMtxStackBuf) {
        pMtxStackBuf = PxHeapAlloc(kStackBytes);
        pMtxRagStackBuf = PxHeapAlloc(kStackBytes);
        if (!pMtxStackBuf || !pMtxRagStackBuf) {
            // Too early in start-up for the global heap to fail: a broken heap.
            PX_TRAP();
            // One of the two allocations may have worked; this frees it and leaves both pointers
            // null, so the next object tries again.
            DvQnObjectFinish();
            return;
        }
        qnSetUpMatrixStack(&gMtxStack, static_cast<QNS_MATRIX*>(pMtxStackBuf), kStackMatrices);
        qnSetUpMatrixStack(&gMtxRagStack, static_cast<QNS_MATRIX*>(pMtxRagStackBuf), kStackMatrices);
    }
}

PxSint32 DvQnObject::Setup(void* pFileImage, PxUint32 size, bool bBindBufferGL)
{
    // The object, texture file list and morph targets come out of the file image. Cleanup drops
    // these pointers without freeing them, so the memory remains the caller's and must last as
    // long as this object uses it.
    smpBinSetUpObject(&m_pObject, &m_pTexFileList, pFileImage, size);
    smpBinSetUpMorphTargetList3(&m_pMorphTgtlist, pFileImage, size);
    if (m_pObject) {
        DvQnRegistObjectShaderProfile(m_pObject);
        // An object that already has GL buffers, or has common vertices, is not bound here. The
        // bound flag is what later tells Cleanup to delete the buffers.
        if (bBindBufferGL && !(m_pObject->fType & QNF_OBJECTTYPE_COMMON_VERTEX) &&
            !(m_pObject->fType & QNF_OBJECTTYPE_BUFFER_OBJECT))
            qnBindBufferObjectDirectGL(m_pObject, 0);
    }
    if (m_pTexFileList && m_pTexFileList->nTex > 0) {
        // The texture list needs a buffer of its own, sized by the number of textures. If the
        // allocation fails, m_pTexList stays null and the model is set up without it.
        m_pTexListBuf = _allocTexList(PxUint32(m_pTexFileList->nTex));
        if (m_pTexListBuf) qnSetUpTexlist(&m_pTexList, m_pTexFileList->nTex, m_pTexListBuf);
    }
    qnSetUpObjectMeasure(&m_Measure);
    // Measures all kinds of sub-object, independent of the current draw type. Without an object
    // the measure keeps its reset values.
    if (m_pObject)
        qnCalcObjectMeasure(&m_Measure, nullptr, m_pObject, nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    return 1;
}

QNS_OBJECT* DvQnObject::SetupMatMotObj(const QNS_OBJECT* object, const QNS_MOTION* materialMotion)
{
    void* block = nullptr;
    if (object && materialMotion) {
        // The size depends on both the object and the motion, so the copy belongs to this pair;
        // another motion needs a new set-up.
        block = PxHeapAlloc(qnCalcMaterialMotionObjectBufferSize(object, materialMotion));
        if (block) qnInitMaterialMotionObject(static_cast<QNS_OBJECT*>(block), object, materialMotion);
    }
    m_pObject = static_cast<QNS_OBJECT*>(block);
    // Set even when the block is null, so that Cleanup takes the branch that frees it, which
    // accepts null.
    m_bIsMatMotObject = QNE_TRUE;
    // Kept as the source for ExecMaterialMotion, which calculates from it on each call. It is not
    // owned and has to outlive this object.
    m_pPreMaterialMotionObject = object;
    return m_pObject;
}

QNS_OBJECT* DvQnObject::SetupDuplicateQNSObject(const QNS_OBJECT* object)
{
    void* block = object ? PxHeapAlloc(qnCalcObjectSize(object)) : nullptr;
    // The copy of a bound object gets GL buffers of its own (the library
    // copies them buffer to buffer); it keeps the bound flag, so that its
    // clean-up deletes them. The source's buffers stay the source's.
    if (block) qnCopyObject(static_cast<QNS_OBJECT*>(block), object, 0);
    // Marks the block as owned, so that Cleanup frees it after deleting the GL buffers; a model
    // set up from a file image is never freed.
    m_bIsDuplicateQNSObject = QNE_TRUE;
    m_pObject = static_cast<QNS_OBJECT*>(block);
    return m_pObject;
}

void DvQnObject::Cleanup()
{
    if (m_bIsMatMotObject) {
        // The material motion copy is only freed: its GL buffers, if flagged, are not deleted
        // here, since the other branch is passed over.
        FreeBlock(m_pObject);
        m_pObject = nullptr;
        m_pPreMaterialMotionObject = nullptr;
        m_bIsMatMotObject = QNE_FALSE;
    } else if (m_pObject && (m_pObject->fType & QNF_OBJECTTYPE_BUFFER_OBJECT)) {
        // The buffers go before the memory, as the call still reads the object, which a duplicate
        // frees a few steps below.
        qnDeleteBufferObjectGL(m_pObject);
        // For a model in a file image the object outlives this wrapper; with the flag cleared, a
        // later Setup on the same image can bind it again.
        m_pObject->fType &= ~QNF_OBJECTTYPE_BUFFER_OBJECT;
    }
    if (m_bIsDuplicateQNSObject) {
        FreeBlock(m_pObject);
        m_bIsDuplicateQNSObject = QNE_FALSE;
    }
    m_pObject = nullptr;
    m_pTexFileList = nullptr;
    m_pTexList = nullptr;
    m_pMorphTgtlist = nullptr;
    // m_pTexList was set up in this buffer and is already null here, so nothing points at the
    // freed memory. A second Cleanup finds only null pointers and cleared flags.
    _freeTexList(m_pTexListBuf);
    m_pTexListBuf = nullptr;
    m_rmin = m_rmax = m_r_alw = -1;
}

// _freeTexList must return the buffer to the same heap, so the two have to be changed together.
void* DvQnObject::_allocTexList(PxUint32 n) { return PxHeapAlloc(qnEstimateTexlistSize(PxSint32(n))); }
void  DvQnObject::_freeTexList(void* buf) { FreeBlock(buf); }

// ---- [queries] ------------------------------------------------------------------

PxUint32 DvQnObject::GetVertexNum() const
{
    if (!m_pObject) return 0;
    // Measured afresh into a local on each call; m_Measure keeps the values from Setup.
    QNS_OBJECT_MEASURE ms;
    qnSetUpObjectMeasure(&ms);
    qnCalcObjectMeasure(&ms, nullptr, m_pObject, nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
    return PxUint32(ms.nVtx);
}

void DvQnObject::GetNodeMatrix(PxMatrix* out, PxSint32 node) const
{
    // Without an object the caller's matrix is left as it was, so it should hold something usable
    // beforehand.
    if (m_pObject) qnCalcNodeMatrix(Q(out), m_pObject, node, nullptr);
}

void DvQnObject::GetNodeMatrixMotion(PxMatrix* out, PxSint32 node, const DvQnMotion* motion, PxFloat32 frame) const
{
    if (!m_pObject) return;
    // A motion that moves no node (or none) gives the initial pose.
    const QNS_MOTION* mot = motion ? motion->GetMotion() : nullptr;
    // The motion result is used only when the library reports that it wrote one; otherwise the
    // initial pose fills the output.
    if (!mot || !qnCalcNodeMatrixMotion(Q(out), m_pObject, node, mot, frame, nullptr))
        qnCalcNodeMatrix(Q(out), m_pObject, node, nullptr);
}

QNE_BOOL DvQnObject::ExecMaterialMotion(const DvQnMotion* motion, PxFloat32 frame)
{
    // The result tells whether this is a material motion object, not whether a motion was applied:
    // with a null motion it is still true.
    if (!m_bIsMatMotObject) return QNE_FALSE;
    if (m_pObject && m_pPreMaterialMotionObject && motion && motion->GetMotion())
        qnCalcMaterialMotion(m_pObject, m_pPreMaterialMotionObject, motion->GetMotion(), frame);
    return QNE_TRUE;
}

void DvQnObject::SetNodeStatus(QNF_NODESTATUS* list) const
{
    if (!list) return;
    // Both ends are included: a range of 2 to 4 writes entries 2, 3 and 4. The list must reach at
    // least to m_rmax, as no length is passed.
    if (m_rmin != -1)
        for (PxSint32 i = m_rmin; i <= m_rmax; ++i) list[i] = m_stat;
    // Written after the range, so it wins where they overlap: with the range 2 to 4 and m_r_alw 3,
    // entry 3 ends as 1 whatever m_stat is.
    if (m_r_alw != -1) list[m_r_alw] = 1;
}

// ---- [calculation] --------------------------------------------------------------

void DvQnObject::Calc(const PxMatrix* pDrawMtx, const PxMatrix* m, DvQnMatrixShot* mtxShot)
{
    // When the calculation is skipped the shot keeps its earlier matrices, and a following draw
    // uses those.
    if (!m_pObject || !mtxShot || !_dvQnGetModelCalcMtxFlag(m_pObject)) return;
    qnCalcMatrixList(Q(mtxShot->m_pMtxList), m_pObject, Q(m));
    // The base is null because the node matrices already contain m; passing it again would apply
    // it twice.
    FinishPalette(m_pObject, pDrawMtx, nullptr, mtxShot);
}

// Uses the node matrices already in the shot, so one of the other calculations must have filled
// them. Here m is applied while the palette is built, and the list itself is not changed.
void DvQnObject::Calc2(const PxMatrix* pDrawMtx, const PxMatrix* m, DvQnMatrixShot* mtxShot)
{
    if (!m_pObject || !mtxShot || !_dvQnGetModelCalcMtxFlag(m_pObject)) return;
    FinishPalette(m_pObject, pDrawMtx, m, mtxShot);
}

void DvQnObject::CalcMotion(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion* motion, PxFloat32 frame,
                            DvQnMatrixShot* mtxShot)
{
    if (!m_pObject || !mtxShot || !_dvQnGetModelCalcMtxFlag(m_pObject)) return;
    // A motion that moves no node (or none) stands for the initial pose, as
    // in the linked calculation: the library leaves the list as it was.
    const QNS_MOTION* mot = motion ? motion->GetMotion() : nullptr;
    // Both paths put m in front of the root, so the palette step needs no base matrix in either
    // case.
    if (!mot || !qnCalcMatrixListMotion(Q(mtxShot->m_pMtxList), m_pObject, mot, frame, Q(m)))
        qnCalcMatrixList(Q(mtxShot->m_pMtxList), m_pObject, Q(m));
    FinishPalette(m_pObject, pDrawMtx, nullptr, mtxShot);
}

void DvQnObject::CalcMotion2(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion*, PxFloat32,
                             DvQnMatrixShot* mtxShot)
{
    // The motion and frame play no part: the pose is the one already in the shot, as in Calc2.
    Calc2(pDrawMtx, m, mtxShot);
}

void DvQnObject::CalcMotionLink(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion* motion1,
                                PxFloat32 frame1, const DvQnMotion* motion2, PxFloat32 frame2, PxFloat32 rate,
                                DvQnMatrixShot* mtxShot)
{
    if (!m_pObject || !mtxShot || !_dvQnGetModelCalcMtxFlag(m_pObject)) return;
    const PxSint32 n = m_pObject->nNode;
    // One block holds three lists: with 5 nodes, entries 0 to 4 are the first pose, 5 to 9 the
    // second and 10 to 14 the result. At least one set is requested, so a model without nodes does
    // not ask for zero bytes.
    auto* lists = static_cast<QNS_TRS*>(PxHeapAlloc(sizeof(QNS_TRS) * 3 * size_t(n > 0 ? n : 1)));
    if (!lists) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
        return;
    }
    QNS_TRS* first = lists;
    QNS_TRS* second = lists + n;
    QNS_TRS* result = lists + 2 * n;
    // Both poses are taken as separate scale, rotation and translation lists, since these can be
    // blended node by node where finished matrices could not be blended cleanly.
    DvQnCalcTRSListMotion(first, m_pObject, motion1 ? motion1->GetMotion() : nullptr, frame1);
    DvQnCalcTRSListMotion(second, m_pObject, motion2 ? motion2->GetMotion() : nullptr, frame2);
    qnLinkMotion(result, first, second, n, rate);
    // Matrices are made only after blending, and m enters here, once for the whole model.
    qnCalcMatrixListTRSList(Q(mtxShot->m_pMtxList), m_pObject, result, Q(m));
    FinishPalette(m_pObject, pDrawMtx, nullptr, mtxShot);
    // Frees all three lists at once; the other two pointers lie inside the same block.
    FreeBlock(lists);
}

void DvQnObject::CalcMorph(const DvMorph* morph, DvQnMatrixShot*)
{
    if (!m_pObject || !morph) return;
    const ZtMorphHandle* h = morph->_getHandle();
    // The handle must have the target object, the shapes and the rates; if one is missing the
    // morph object keeps its last form.
    if (!h->morph || !h->shapes || !h->shapes->shape || !h->rate) return;
    qnCalcMorphObject(h->morph, m_pObject, h->shapes->shape, h->rate, QNF_CALCMORPH_ALL_CHANNELS);
}

void DvQnObject::CalcMorphMotion(const DvMorphMotion* morphMotion, PxFloat32 frame, DvQnMatrixShot*)
{
    if (!m_pObject || !morphMotion) return;
    const ZtMorphHandle* h = morphMotion->_getHandle();
    if (!h->morph || !h->shapes || !h->shapes->shape || !h->rate) return;
    // The rates have to be updated before the shapes are mixed, or the object would show the rates
    // of the previous call. Without a motion the rates in the handle are used as they are.
    if (h->motion) qnCalcMorphMotion(h->rate, h->shapes->shape, h->motion, frame);
    qnCalcMorphObject(h->morph, m_pObject, h->shapes->shape, h->rate, QNF_CALCMORPH_ALL_CHANNELS);
}

void DvQnObject::CalcPliable(DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable)
{
    // With the shader flag set, blending happens in the shader and DrawPalette ignores the pliable
    // object, so there is nothing to prepare. Otherwise the palette must already be finished in
    // the shot, as the blended vertices are made from it.
    if (!pliable || !mtxShot || (_DvQnObjectGetDrawFlagDraw() & kDrawFlagStdShader)) return;
    qnCalcPliableObject(pliable, Q(mtxShot->m_pMtxPalette), pliable->flag);
}

// ---- [drawing] ------------------------------------------------------------------
namespace {

// One object (or morph object) with the shot's palette: whole, or rigid
// sub-objects from it and blended ones from the pliable object.
void DrawPalette(const QNS_OBJECT* obj, const DvQnMatrixShot* shot, const DvQnPliableObj* pliable)
{
    if (!obj || !shot) return;
    const QNF_DRAWOBJ flag = _DvQnObjectGetDrawFlagDraw();
    const PxUint32 type = DvQnObjectGetDrawType();
    const QNF_NODESTATUS* stat = NodeStatus(shot);
    // The same flag test as in CalcPliable: both must agree, or a pliable object that was not
    // calculated would be drawn.
    if (!pliable || (flag & kDrawFlagStdShader)) {
        qnDrawObject(obj, Q(shot->m_pMtxPalette), stat, type, flag);
        DvQnAddObjectMeasureParam(obj, stat, type, 1);
        return;
    }
    // Leaves out the blended kind, which the pliable draw below supplies. Without this mask,
    // blended parts would appear twice.
    qnDrawObject(obj, Q(shot->m_pMtxPalette), stat, type & ~QNF_SUBOBJTYPE_BLEND, flag);
    DvQnAddObjectMeasureParam(obj, stat, type & ~QNF_SUBOBJTYPE_BLEND, 1);
    // No palette is passed, because CalcPliable has already worked it into the pliable object. The
    // rigid kind is masked out, as it has just been drawn.
    qnDrawPliableObject(pliable, nullptr, stat, type & ~QNF_SUBOBJTYPE_RIGID, flag);
    DvQnAddObjectMeasureParam(pliable->pObject, stat, type & ~QNF_SUBOBJTYPE_RIGID, 1);
}

}  // namespace

void DvQnObject::DrawInitialPose(DvQnMatrixShot* mtxShot, const PxMatrix* m)
{
    if (!m_pObject) return;
    const PxUint32 type = DvQnObjectGetDrawType();
    // The shot supplies only the node status here and may be null; its matrices are not used, so
    // no calculation is needed beforehand. A null m means the unit matrix.
    qnDrawObjectInitialPose(m_pObject, m ? Q(m) : &qngUnitMatrix, NodeStatus(mtxShot), type,
                            _DvQnObjectGetDrawFlagDraw());
    DvQnAddObjectMeasureParam(m_pObject, NodeStatus(mtxShot), type, 1);
}

void DvQnObject::DrawCircumsphere(const PxMatrix* m, PxUint32 flag)
{
    if (!m_pObject) return;
    // Without the stack's buffer (the layer finished) only the object's own
    // sphere, which walks no nodes, can be drawn.
    qnDrawCircumsphere(m_pObject, m ? Q(m) : &qngUnitMatrix, pMtxStackBuf ? &gMtxStack : nullptr, flag);
}

void DvQnObject::DrawInitialPoseNodeSort(DvQnMatrixShot* mtxShot, const PxMatrix* m)
{
    if (!m_pObject) return;
    const PxUint32 type = DvQnObjectGetDrawType();
    // Hands over the shot's node depth buffer for the sorting, or null without a shot.
    qnDrawObjectInitialPoseSort(m_pObject, m ? Q(m) : &qngUnitMatrix, NodeStatus(mtxShot),
                                mtxShot ? mtxShot->m_pNodeDepth : nullptr, type, _DvQnObjectGetDrawFlagDraw());
    DvQnAddObjectMeasureParam(m_pObject, NodeStatus(mtxShot), type, 1);
}

void DvQnObject::DrawCalculated(DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable)
{
    // Draws what the last calculation left in the shot, so one of the Calc methods belongs before
    // it with the same shot.
    DrawPalette(m_pObject, mtxShot, pliable);
}

void DvQnObject::DrawCalculatedMorph(const DvMorph* morph, DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable)
{
    // The morph object takes the place of the model's own, but the palette is still the one
    // calculated for the model, so both need the same matrix palette layout.
    if (morph) DrawPalette(morph->_getHandle()->morph, mtxShot, pliable);
}

void DvQnObject::DrawCalculatedMorphMotion(const DvMorphMotion* morphMotion, DvQnMatrixShot* mtxShot,
                                           DvQnPliableObj* pliable)
{
    // The motion is not evaluated here: CalcMorphMotion must have brought the morph object to the
    // wanted frame.
    if (morphMotion) DrawPalette(morphMotion->_getHandle()->morph, mtxShot, pliable);
}

void DvQnObject::DrawMultitude(const PxMatrix* m, const PxMatrix* place_matrix, PxSint32 num_model)
{
    if (!m_pObject || !place_matrix || num_model <= 0) return;
    // PxHeapAlloc blocks are 32-byte aligned.
    auto* list = static_cast<QNS_MATRIX*>(PxHeapAlloc(sizeof(QNS_MATRIX) * size_t(num_model)));
    if (!list) return;
    const QNS_MATRIX* base = m ? Q(m) : &qngUnitMatrix;
    // m goes in front of each placement, so moving m moves the whole group: entry i is m times
    // place_matrix[i].
    for (PxSint32 i = 0; i < num_model; ++i) qnMultiplyMatrix(&list[i], base, Q(&place_matrix[i]));
    const PxUint32 type = DvQnObjectGetDrawType();
    qnDrawMultiObjectInitialPoseBaseMatrixList(m_pObject, list, nullptr, type, _DvQnObjectGetDrawFlagDraw(),
                                               num_model);
    // The list is only needed for the draw call, so it is released here and nothing of it is kept
    // between calls.
    FreeBlock(list);
    // Counted num_model times, as one call draws that many copies.
    DvQnAddObjectMeasureParam(m_pObject, nullptr, type, num_model);
}

void DvQnObject::DrawMultitudeMatrixPalette(PxMatrix* matrixPalettePtrArray[], PxSint32 num_model)
{
    if (!m_pObject || !matrixPalettePtrArray || num_model <= 0) return;
    const PxUint32 type = DvQnObjectGetDrawType();
    // Each array entry points at the finished palette of one model, so the caller calculates them
    // first and supplies at least num_model pointers. The casts only change the type; no palette
    // is copied.
    qnDrawMultiObject(m_pObject, const_cast<const QNS_MATRIX**>(reinterpret_cast<QNS_MATRIX**>(matrixPalettePtrArray)),
                      nullptr, type, _DvQnObjectGetDrawFlagDraw(), num_model);
    DvQnAddObjectMeasureParam(m_pObject, nullptr, type, num_model);
}
