// Set-up routines over the library's chunk files, and the motion wrappers.
#include "harw/DvQnBinChunk.h"
#include "Light/qnLight.h"
#include "Node/qnBinChunk.h"

#include <cstring>
#include <vector>

namespace {

// Finds records in a chunk file image by their tags and hands them out as typed pointers. The
// set-up functions list the chunks, pick those whose tag fits and resolve each through Record; the
// motion classes keep the resulting pointers and read frame ranges from them. A bad image yields
// an empty list, so the searches simply find nothing.
constexpr PxUint32 kQHOB = qnBinTag('Q', 'H', 'O', 'B'), kQHTL = qnBinTag('Q', 'H', 'T', 'L'),
                   kQHMT = qnBinTag('Q', 'H', 'M', 'T'), kQHMO = qnBinTag('Q', 'H', 'M', 'O'),
                   kQHMA = qnBinTag('Q', 'H', 'M', 'A'), kQHMC = qnBinTag('Q', 'H', 'M', 'C'),
                   kQHML = qnBinTag('Q', 'H', 'M', 'L'), kQHCA = qnBinTag('Q', 'H', 'C', 'A'),
                   kQHLI = qnBinTag('Q', 'H', 'L', 'I');

// The data chunks of a good image; empty for a bad one.
std::vector<QNS_BINCNK_ENTRY> Chunks(const void* image, PxUint32 size)
{
    // The first call has no output array and only counts; the second fills an array of exactly
    // that size.
    const Sint32 n = qnBinReadChunks(image, size, nullptr, 0, nullptr);
    if (n <= 0) return {};
    std::vector<QNS_BINCNK_ENTRY> c(static_cast<size_t>(n));
    qnBinReadChunks(image, size, c.data(), n, nullptr);
    return c;
}

// The cast is unchecked: the caller must have compared e.Id with the tag that belongs to T.
template <class T> T* Record(void* image, PxUint32 size, const QNS_BINCNK_ENTRY& e)
{
    return static_cast<T*>(qnBinGetRecord(image, size, e.Id, e.OfsMainData));
}

// A typed pointer and its motion: the first of each kind.
template <class P> void PointerAndMotion(P** pPtr, QNS_MOTION** pMotion, PxUint32 ptrTag, PxUint32 motTag, void* image,
                                         PxUint32 size)
{
    if (!pPtr && !pMotion) return;
    if (pPtr) *pPtr = nullptr;
    if (pMotion) *pMotion = nullptr;
    // An output that was not asked for counts as already found. With pPtr null, the search ends at
    // the first motion chunk.
    bool havePtr = !pPtr, haveMot = !pMotion;
    for (const QNS_BINCNK_ENTRY& e : Chunks(image, size)) {
        if (e.Id == ptrTag && !havePtr) {
            *pPtr = Record<P>(image, size, e);
            havePtr = true;
        } else if (e.Id == motTag && !haveMot) {
            *pMotion = Record<QNS_MOTION>(image, size, e);
            haveMot = true;
        }
        if (havePtr && haveMot) break;
    }
}

}  // namespace

// 0 for anything that is not a library file: a copy of another kind of
// chunk is walked no further than its tag.
PxUint32 DvQnGetResourceSize(const void* image, PxUint32 size)
{
    // The size test comes first so that the tag comparison stays within the image.
    if (!image || size < 4 || std::memcmp(image, "QHIF", 4) != 0) return 0;
    return qnBinGetResourceSize(image, size);
}

void* DvQnBinResolvePointer(void* image, PxUint32 size)
{
    QNS_BINCNK_ENTRY first;
    // Room for one entry is enough, as only the first data chunk is resolved.
    if (qnBinReadChunks(image, size, &first, 1, nullptr) <= 0) return nullptr;
    return qnBinGetRecord(image, size, first.Id, first.OfsMainData);
}

void smpBinSetUpObject(QNS_OBJECT** pObj, QNS_TEXFILELIST** pTexFileList, void* image, PxUint32 size)
{
    if (!pObj && !pTexFileList) return;
    if (pObj) *pObj = nullptr;
    if (pTexFileList) *pTexFileList = nullptr;
    // The search stops at the first object, so a texture list is found only when it comes before
    // it: QHTL then QHOB gives both, QHOB then QHTL leaves the list null.
    for (const QNS_BINCNK_ENTRY& e : Chunks(image, size)) {
        if (e.Id == kQHTL && pTexFileList) *pTexFileList = Record<QNS_TEXFILELIST>(image, size, e);
        if (e.Id == kQHOB) {
            if (pObj) *pObj = Record<QNS_OBJECT>(image, size, e);
            break;
        }
    }
}

// The last matching chunk wins. Without one, *pList keeps the value the caller had in it, so set
// it beforehand.
void smpBinSetUpMorphTargetList3(QNS_MORPHTARGETLIST** pList, void* image, PxUint32 size)
{
    if (!pList) return;
    for (const QNS_BINCNK_ENTRY& e : Chunks(image, size)) {
        if (e.Id == kQHMT) *pList = Record<QNS_MORPHTARGETLIST>(image, size, e);
    }
}

void smpBinSetUpMotion(QNS_MOTION** pMotion, void* image, PxUint32 size)
{
    if (!pMotion) return;
    *pMotion = nullptr;
    for (const QNS_BINCNK_ENTRY& e : Chunks(image, size)) {
        // Any of the four motion kinds is accepted, and the first in file order wins.
        if (e.Id == kQHMO || e.Id == kQHMA || e.Id == kQHMC || e.Id == kQHML) {
            *pMotion = Record<QNS_MOTION>(image, size, e);
            return;
        }
    }
}

void smpBinSetUpCamera(QNS_CAMERAPTR** pCamera, QNS_MOTION** pMotion, void* image, PxUint32 size)
{
    // Only a QHMC motion pairs with a camera; other motion kinds in the same file are passed over.
    PointerAndMotion(pCamera, pMotion, kQHCA, kQHMC, image, size);
}

void smpBinSetUpLight(QNS_LIGHTPTR** pLight, QNS_MOTION** pMotion, void* image, PxUint32 size)
{
    PointerAndMotion(pLight, pMotion, kQHLI, kQHML, image, size);
}

void DvQnStandardShaderInit(const char*, const char*) {}

PxBool DvQnMotion::Setup(void* image, PxUint32 size)
{
    // A file without motion still returns true; m_pMotion is then null and both frame getters
    // answer 0.
    smpBinSetUpMotion(&m_pMotion, image, size);
    return PX_TRUE;
}

PxFloat32 DvQnMotion::GetMaxMotionFrame() const { return m_pMotion ? m_pMotion->EndFrame : 0.0f; }
PxFloat32 DvQnMotion::GetStartMotionFrame() const { return m_pMotion ? m_pMotion->StartFrame : 0.0f; }

// Only forgets the pointers; nothing is freed, as the class does not own the records.
void DvQnCameraMotion::Cleanup()
{
    m_pCameraPtr = nullptr;
    m_pMotion = nullptr;
}

PxBool DvQnCameraMotion::SetUp(void* image, PxUint32 size)
{
    // Both pointers are reset before the search, so a second SetUp does not keep records from the
    // earlier image.
    smpBinSetUpCamera(&m_pCameraPtr, &m_pMotion, image, size);
    return PX_TRUE;
}

PxFloat32 DvQnCameraMotion::GetMinMotionFrame() const { return m_pMotion ? m_pMotion->StartFrame : 0.0f; }
PxFloat32 DvQnCameraMotion::GetMaxMotionFrame() const { return m_pMotion ? m_pMotion->EndFrame : 0.0f; }

void DvQnLightMotion::Cleanup()
{
    m_pLightPtr = nullptr;
    m_pMotion = nullptr;
}

PxBool DvQnLightMotion::SetUp(void* image, PxUint32 size)
{
    smpBinSetUpLight(&m_pLightPtr, &m_pMotion, image, size);
    return PX_TRUE;
}
