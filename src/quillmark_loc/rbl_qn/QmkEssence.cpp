// Graphics-library resources and their factories.
// Sections: [helpers] [model] [motions, morph targets, light, camera] [textures] [factories]
#include "QmkEssence.h"
#include "Camera/qnCamera.h"
#include "Deform/qnMorph.h"
#include "Draw/qnCopyObject.h"
#include "Draw/qnTexture.h"
#include "GL/qnGL.h"
#include "Node/qnBinChunk.h"
#include "QmkHeap.h"
#include "QmkQnBinary.h"
#include "QmkQnTexture.h"
#include "QmkShaderSetting.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <cstdio>
#include <cstring>

// ---- [helpers] ---------------------------------------------------------------

namespace {

// Returns uninitialised room for n elements, or null without asking the heap when n is zero or
// less. Null alone is therefore no proof of failure, which is why SetUpMorph and AllocWork also
// test the count.
template <class T> T* HeapArray(QmSint32 n)
{
    if (n <= 0) return nullptr;
    return static_cast<T*>(QmkHeapAlloc(sizeof(T) * size_t(n)));
}

// Lets the destructors release every array alike, since an attach that stopped early leaves some
// of them null.
void HeapRelease(void* p)
{
    if (p) QmkHeapFree(p);
}

// A resource that was never attached has no image, and then there is no translation to drop.
void ReleaseImage(void* image)
{
    if (image) qnBinReleaseImage(image);
}

}  // namespace

// ---- [model] -----------------------------------------------------------------

QmkEssenceModel::QmkEssenceModel()
    : m_bAttachedModel(0), m_pModel(nullptr), m_pTexFileList(nullptr), m_pMorphTarget(nullptr),
      m_pNodeNameList(nullptr), m_pModelSrc(nullptr), m_pTrsList(nullptr), m_pTrsList00(nullptr),
      m_pTrsList01(nullptr), m_pMtxList(nullptr), m_pMtxPalUnit(nullptr), m_pMtxPal(nullptr),
      m_pMtxPalWorld(nullptr), m_pNodeStat(nullptr), m_pMorphObj(nullptr), m_fMorphPallet(nullptr),
      m_pImage(nullptr), m_pModelRetired(nullptr)
{
    SetTag(QMK_TAG_QXOB);
}

QmkEssenceModel::~QmkEssenceModel()
{
    // An attached object belongs to the caller and is left alone. With morph targets m_pModel is
    // the file's own object, part of the image's translation, so its GL buffers are deleted here
    // but its memory is not freed as a heap block.
    if (m_pModel && !m_bAttachedModel) {
        qnDeleteBufferObjectGL(m_pModel);
        if (m_pModel != m_pModelSrc) QmkHeapFree(m_pModel);
    }
    // Set only by UseFileObject, which at that moment points m_pModel at the file's object, so
    // this block and the one above never release the same memory.
    if (m_pModelRetired) {
        qnDeleteBufferObjectGL(m_pModelRetired);
        QmkHeapFree(m_pModelRetired);
    }
    HeapRelease(m_pMtxPal);
    HeapRelease(m_pMtxPalUnit);
    HeapRelease(m_pMtxPalWorld);
    HeapRelease(m_pNodeStat);
    HeapRelease(m_pTrsList);
    HeapRelease(m_pTrsList00);
    HeapRelease(m_pTrsList01);
    HeapRelease(m_pMtxList);
    HeapRelease(m_fMorphPallet);
    HeapRelease(m_pMorphObj);
    // The image goes last, because the buffer deletion above may still read the file's object,
    // which lives in the translation.
    ReleaseImage(m_pImage);
}

// Needs m_pModel and m_pMorphTarget in place. Gives 0 only when the heap fails; a model without a
// morph object still counts as success, so callers cannot take 1 to mean that m_pMorphObj exists.
QmUint32 QmkEssenceModel::SetUpMorph()
{
    const Uint32 bytes = qnCalcMorphObjectBufferSize(m_pModel, m_pMorphTarget, QMK_MORPH_CALC_FLAG);
    // A model the morph set-up refuses (the common vertex format, one bound
    // into GL buffers) has no morph object and draws as it is.
    if (bytes == 0) return 1;
    m_pMorphObj = static_cast<QNS_OBJECT*>(QmkHeapAlloc(bytes));
    m_fMorphPallet = HeapArray<QmFloat32>(m_pMorphTarget->nMorphTarget);
    // A list of zero targets has no weight array, so a null pallet is a failure only when the
    // count is positive.
    if (!m_pMorphObj || (m_pMorphTarget->nMorphTarget > 0 && !m_fMorphPallet)) return 0;
    // Heap memory comes uninitialised; zero weights start the model with no target applied.
    if (m_fMorphPallet) std::memset(m_fMorphPallet, 0, sizeof(QmFloat32) * size_t(m_pMorphTarget->nMorphTarget));
    // The flags must be the ones given to the size query above, since that query decided how large
    // this buffer is.
    qnInitMorphObject(m_pMorphObj, m_pModel, m_pMorphTarget, QMK_MORPH_CALC_FLAG);
    return 1;
}

// Sizes the arrays from the counts of m_pModel, so the drawn object must be chosen before the
// call. On failure the arrays already made stay in their fields for the destructor.
QmUint32 QmkEssenceModel::AllocWork()
{
    const QmSint32 nPal = m_pModel->nMtxPal, nNode = m_pModel->nNode;
    m_pMtxPal = HeapArray<QNS_MATRIX>(nPal);
    m_pMtxPalUnit = HeapArray<QNS_MATRIX>(nPal);
    m_pMtxPalWorld = HeapArray<QNS_MATRIX>(nPal);
    // A model with no matrix palette has three null arrays here and goes on to its nodes.
    if (nPal > 0 && (!m_pMtxPal || !m_pMtxPalUnit || !m_pMtxPalWorld)) return 0;
    // Without nodes the per-node arrays stay null and the resource is still complete.
    if (nNode == 0) return 1;
    m_pNodeStat = HeapArray<QNF_NODESTATUS>(nNode);
    m_pTrsList = HeapArray<QNS_TRS>(nNode);
    m_pTrsList00 = HeapArray<QNS_TRS>(nNode);
    m_pTrsList01 = HeapArray<QNS_TRS>(nNode);
    m_pMtxList = HeapArray<QNS_MATRIX>(nNode);
    return m_pNodeStat && m_pTrsList && m_pTrsList00 && m_pTrsList01 && m_pMtxList;
}

QmUint32 QmkEssenceModel::AttachChunkData(QmChunk* chunk)
{
    // A second attach would overwrite the pointers of the first and lose its blocks, so a ready
    // resource refuses it.
    if (CheckReady() || !chunk) return 0;
    void* image = chunk->GetData();
    const QmUint32 size = QmkChunkDataSize(chunk);
    m_pImage = image;  // noted first: the destructor releases a refused image too
    QNS_OBJECT* src = nullptr;
    qnuBinSetUpObject(&src, &m_pTexFileList, image, size);
    if (!src) return 0;
    smpBinSetUpMorphTargetList2(&m_pMorphTarget, image, size);
    qnuBinSetUpNodeNameList2(&m_pNodeNameList, image, size);
    m_pModelSrc = src;
    // The two branches decide what is drawn. Morph set-up refuses an object bound into GL buffers,
    // so a model with targets keeps the file's object; any other is drawn from a copy bound into
    // GL buffers, with the file's object kept in m_pModelSrc for UseFileObject.
    if (m_pMorphTarget) {
        m_pModel = src;
        qnRegistObjectShaderProfilesGL(m_pModel, 0x10000);
        if (!SetUpMorph()) return 0;
        QmkRegistObjectShaderProfilesGL(m_pMorphObj);
    } else {
        m_pModel = static_cast<QNS_OBJECT*>(QmkHeapAlloc(qnCalcBindBufferObjectSizeGL(src, 0)));
        if (!m_pModel) return 0;
        qnBindBufferObjectGL(m_pModel, src, 0);
        QmkRegistObjectShaderProfilesGL(m_pModel);
    }
    // Stands after both branches so that the shader profiles of this model are registered by the
    // time it runs.
    QmkBuildShaderIfSynch();
    if (!AllocWork()) return 0;
    // Marked ready only once everything is in place. An earlier return leaves the resource
    // unready, and the destructor releases whatever was made so far.
    SetReady();
    return 1;
}

QmUint32 QmkEssenceModel::AttachModelData(QNS_OBJECT* pModel, QNS_MORPHTARGETLIST* pMorphTarget,
                                          QNS_TEXFILELIST* pTexFileList)
{
    if (CheckReady() || !pModel) return 0;
    m_pModel = pModel;
    m_pMorphTarget = pMorphTarget;
    m_pTexFileList = pTexFileList;
    // Set before anything can fail, so that the destructor never frees the caller's object, even
    // after a refused attach.
    m_bAttachedModel = 1;
    if (m_pMorphTarget) {
        if (!SetUpMorph()) return 0;
        // SetUpMorph can succeed without making a morph object, hence the test.
        if (m_pMorphObj) qnRegistObjectShaderProfilesGL(m_pMorphObj, 0);
    }
    if (!AllocWork()) return 0;
    SetReady();
    return 1;
}

void QmkEssenceModel::UseFileObject()
{
    // Does nothing for an attached model, which has no file object, or when the file's object is
    // already drawn. A second call therefore stops here and cannot overwrite m_pModelRetired.
    if (!m_pModelSrc || m_pModel == m_pModelSrc) return;
    if (m_pModel && !m_bAttachedModel) m_pModelRetired = m_pModel;  // at most one copy is ever made
    m_pModel = m_pModelSrc;
}

// ---- [motions, morph targets, light, camera] --------------------------------------

QmkEssenceMotion::QmkEssenceMotion(QmkMotionType type) : m_pMotion(nullptr), m_nMotionType(type), m_pImage(nullptr)
{
    SetTag(QMK_TAG_QXMO);
}

QmkEssenceMotion::~QmkEssenceMotion() { ReleaseImage(m_pImage); }

QmUint32 QmkEssenceMotion::AttachChunkData(QmChunk* chunk)
{
    if (!chunk) return 0;
    // Noted before the set-up, so the destructor releases the translation whatever the set-up
    // finds.
    m_pImage = chunk->GetData();
    const QmUint32 size = QmkChunkDataSize(chunk);
    // The type given to the constructor by the factory picks the reader, as all three kinds share
    // one result field. An unknown type leaves the motion null and the attach still returns 1.
    switch (m_nMotionType) {
    case QMK_MOTION_NODE: qnuBinSetUpMotion(&m_pMotion, m_pImage, size); break;
    case QMK_MOTION_MORPH: qnuBinSetUpMorphMotion(&m_pMotion, m_pImage, size); break;
    case QMK_MOTION_MATERIAL: qnuBinSetUpMaterialMotion(&m_pMotion, m_pImage, size); break;
    default: break;
    }
    SetTag(QMK_TAG_QXMO);
    return 1;
}

QmkEssenceMorphTarget::QmkEssenceMorphTarget() : m_pMorphTarget(nullptr), m_pImage(nullptr) { SetTag(QMK_TAG_QXMT); }
QmkEssenceMorphTarget::~QmkEssenceMorphTarget() { ReleaseImage(m_pImage); }

QmUint32 QmkEssenceMorphTarget::AttachChunkData(QmChunk* chunk)
{
    if (!chunk) return 0;
    m_pImage = chunk->GetData();
    qnuBinSetUpMorphTargetList(&m_pMorphTarget, m_pImage, QmkChunkDataSize(chunk));
    SetTag(QMK_TAG_QXMT);
    return 1;
}

QmkEssenceLightData::QmkEssenceLightData() : m_pLightPtr(nullptr), m_pLightMot(nullptr), m_pImage(nullptr)
{
    SetTag(QMK_TAG_QXLD);
}
QmkEssenceLightData::~QmkEssenceLightData() { ReleaseImage(m_pImage); }

QmUint32 QmkEssenceLightData::AttachChunkData(QmChunk* chunk)
{
    if (!chunk) return 0;
    m_pImage = chunk->GetData();
    // One call fills both the light and its motion from the same image, so both pointers are valid
    // only as long as its translation.
    qnuBinSetUpLightMotion(&m_pLightPtr, &m_pLightMot, m_pImage, QmkChunkDataSize(chunk));
    SetTag(QMK_TAG_QXLD);
    return 1;
}

QmkEssenceCameraMotion::QmkEssenceCameraMotion()
    : m_pMotion(nullptr), m_pCamMotBuf(nullptr), m_bCamMotBufFlag(0), m_pImage(nullptr)
{
    SetTag(QMK_TAG_QXMC);
}

QmkEssenceCameraMotion::~QmkEssenceCameraMotion()
{
    // Only a record copied from a caller is a heap block. One set up from a file belongs to the
    // translation and goes with the image.
    if (m_bCamMotBufFlag) HeapRelease(m_pCamMotBuf);
    ReleaseImage(m_pImage);
}

QmUint32 QmkEssenceCameraMotion::AttachChunkData(QmChunk* chunk)
{
    if (!chunk) return 0;
    // The file's camera takes the place of a record copied from a caller.
    if (m_bCamMotBufFlag) {
        HeapRelease(m_pCamMotBuf);
        // Cleared as well as freed, so that a file without a camera leaves null here and not the
        // address of the freed block.
        m_pCamMotBuf = nullptr;
        m_bCamMotBufFlag = 0;
    }
    m_pImage = chunk->GetData();
    qnuBinSetUpCameraMotion(&m_pCamMotBuf, &m_pMotion, m_pImage, QmkChunkDataSize(chunk));
    SetTag(QMK_TAG_QXMC);
    return 1;
}

QmUint32 QmkEssenceCameraMotion::AttachCameraMotionData(QNS_MOTION* cammot, const QNS_CAMERAPTR* cam)
{
    m_pMotion = cammot;
    // An owned block is reused by later calls. A record that came from a file is not written to: a
    // new block takes its place in the field.
    if (!m_bCamMotBufFlag) {
        m_pCamMotBuf = static_cast<QNS_CAMERAPTR*>(QmkHeapAlloc(QMK_CAMERA_BUFFER_SIZE));
        if (!m_pCamMotBuf) return 0;
        // With no camera given, the first call leaves a zero type and a null record pointer; a
        // later call without one keeps the camera copied before.
        std::memset(m_pCamMotBuf, 0, QMK_CAMERA_BUFFER_SIZE);
        m_bCamMotBufFlag = 1;
    }
    if (cam) {
        // The record follows the typed pointer, as qnCalcCameraMotion lays it out.
        void* record = reinterpret_cast<Uint8*>(m_pCamMotBuf) + sizeof(QNS_CAMERAPTR);
        const Uint32 bytes = qnBinCameraRecordSize(cam->fType);
        const Uint32 room = QMK_CAMERA_BUFFER_SIZE - Uint32(sizeof(QNS_CAMERAPTR));
        m_pCamMotBuf->fType = cam->fType;
        // Points into the owned block and not at the caller's record, so the caller may drop its
        // camera after the call.
        m_pCamMotBuf->pCamera = record;
        // The copy is cut to the room behind the typed pointer, so a large record cannot run past
        // the block.
        if (cam->pCamera && bytes) std::memcpy(record, cam->pCamera, bytes < room ? bytes : room);
    }
    SetTag(QMK_TAG_QXMC);
    return 1;
}

// ---- [textures] --------------------------------------------------------------

QmkEssenceTextureBase::QmkEssenceTextureBase()
    : m_pTexList(nullptr), m_pTexListBuf(nullptr), m_pTexSizeW(nullptr), m_pTexSizeH(nullptr)
{
}

QmkEssenceTextureBase::~QmkEssenceTextureBase()
{
    // Must come before m_pTexListBuf is freed, because the list was built inside that buffer.
    if (m_pTexList) qnuTexRelease(m_pTexList);
    HeapRelease(m_pTexListBuf);
    HeapRelease(m_pTexSizeW);
    HeapRelease(m_pTexSizeH);
}

// The derived classes call this as their last step, so a texture that failed to load does not get
// the tag.
QmUint32 QmkEssenceTextureBase::AttachChunkData(QmChunk*)
{
    SetTag(QMK_TAG_TEX);
    return 1;
}

QmUint32 QmkEssenceTextureBase::GetTextureSizeW(QmUint32 No)
{
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and
    // fails the range test.
    if (!m_pTexSizeW || !m_pTexList || No >= QmUint32(m_pTexList->nTex)) return 0;
    return m_pTexSizeW[No];
}

QmUint32 QmkEssenceTextureBase::GetTextureSizeH(QmUint32 No)
{
    if (!m_pTexSizeH || !m_pTexList || No >= QmUint32(m_pTexList->nTex)) return 0;
    return m_pTexSizeH[No];
}

QmUint32 QmkEssenceTextureBase::AllocList(QmSint32 n)
{
    if (m_pTexList) return 0;  // filled once
    m_pTexListBuf = QmkHeapAlloc(qnEstimateTexlistSize(n));
    // One spare word keeps an empty archive's size arrays real blocks.
    m_pTexSizeW = static_cast<QmUint32*>(QmkHeapAlloc(sizeof(QmUint32) * size_t(n + 1)));
    m_pTexSizeH = static_cast<QmUint32*>(QmkHeapAlloc(sizeof(QmUint32) * size_t(n + 1)));
    if (!m_pTexListBuf || !m_pTexSizeW || !m_pTexSizeH) return 0;
    // Entries the loader does not fill then report a size of 0.
    std::memset(m_pTexSizeW, 0, sizeof(QmUint32) * size_t(n + 1));
    std::memset(m_pTexSizeH, 0, sizeof(QmUint32) * size_t(n + 1));
    // m_pTexList is set only after every allocation succeeded, so after a failure the destructor
    // has no list to release textures from.
    qnSetUpTexlist(&m_pTexList, n, m_pTexListBuf);
    return 1;
}

QmUint32 QmkEssenceTextureDDM::AttachChunkData(QmChunk* chunk)
{
    if (!chunk) return 0;
    const void* data = chunk->GetData();
    const QmUint32 size = QmkChunkDataSize(chunk);
    const Sint32 n = smpDdmGetTextureCount(data, size);
    // A negative count refuses the data, while a count of 0 is accepted and gives an empty list.
    if (n < 0 || !AllocList(n)) return 0;
    // The loader writes signed sizes; ours are the same words read unsigned.
    smpDdmLoadMemory(m_pTexList, data, size, reinterpret_cast<Sint32*>(m_pTexSizeW),
                     reinterpret_cast<Sint32*>(m_pTexSizeH));
    return QmkEssenceTextureBase::AttachChunkData(chunk);
}

QmkEssenceTextureDDS::QmkEssenceTextureDDS() : m_nTexSizeW(0), m_nTexSizeH(0) {}

QmUint32 QmkEssenceTextureDDS::AttachChunkData(QmChunk* chunk)
{
    if (!chunk || !AllocList(1)) return 0;
    // The name is written straight into the list, so the destructor releases the texture even when
    // the upload below is refused.
    glGenTextures(1, &m_pTexList->pTexInfoList[0].TexName);
    glBindTexture(GL_TEXTURE_2D, m_pTexList->pTexInfoList[0].TexName);
    Sint32 w = 0, h = 0;
    const Sint32 levels = qnuTexLoadDDSTexImage2D(chunk->GetData(), QmkChunkDataSize(chunk), &w, &h);
    if (levels <= 0) return 0;
    m_nTexSizeW = QmUint32(w);
    m_nTexSizeH = QmUint32(h);
    m_pTexSizeW[0] = m_nTexSizeW;
    m_pTexSizeH[0] = m_nTexSizeH;
    // A texture with a single level would be incomplete under a mipmap filter, so 1 level gets
    // GL_LINEAR and 2 or more get the trilinear filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The parameter exists only with the extension; without it GL would raise an error. A value of
    // 1.0 means no anisotropic filtering.
    if (qngGLCaps.EXT_texture_filter_anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    return QmkEssenceTextureBase::AttachChunkData(chunk);
}

// ---- [factories] -------------------------------------------------------------

QmkEssenceBase* SetUpQNDataInstance(QmChunk* chunk)
{
    // The new resource is still empty, as the chunk is read here only for its kind; the caller
    // fills it through AttachChunkData.
    switch (GetQNDataInstanceType(chunk)) {
    case qnBinTag('Q', 'H', 'O', 'B'): return new QmkEssenceModel();
    case qnBinTag('Q', 'H', 'M', 'O'): return new QmkEssenceMotion(QMK_MOTION_NODE);
    case qnBinTag('Q', 'H', 'M', 'M'): return new QmkEssenceMotion(QMK_MOTION_MORPH);
    case qnBinTag('Q', 'H', 'M', 'A'): return new QmkEssenceMotion(QMK_MOTION_MATERIAL);
    case qnBinTag('Q', 'H', 'M', 'C'): return new QmkEssenceCameraMotion();
    case qnBinTag('Q', 'H', 'L', 'I'):
    case qnBinTag('Q', 'H', 'M', 'L'): return new QmkEssenceLightData();
    case qnBinTag('Q', 'H', 'M', 'T'): return new QmkEssenceMorphTarget();
    default: break;
    }
    std::fputs("\x96\xA2\x91\xCE\x89\x9E" "Assertion failed.\n", stdout);
    // Flushed at once so that the report is not left in the buffer if the program stops on the
    // null result.
    std::fflush(stdout);
    return nullptr;
}

// The texture factories ignore the chunk. Whether its data is usable shows only when
// AttachChunkData runs.
QmkEssenceBase* SetUpQNTextureDDMInstance(QmChunk*) { return new QmkEssenceTextureDDM(); }
QmkEssenceBase* SetUpQNTextureDDSInstance(QmChunk*) { return new QmkEssenceTextureDDS(); }
