// The engine's view of the graphics library's chunk files (models, motions,
// cameras, lights, morph data): the set-up routines that find the records of
// a file image and three small wrappers keeping motion records. The records
// come from the library's translation of the image (Node/qnBinChunk.h): the
// image is read, never changed, so setting an image up twice changes nothing.
// Every routine takes the image's byte count and finds nothing in an image
// that is not "QHIF" or does not fit in it. The container owning the image
// calls qnBinReleaseImage when it frees or moves it.
#pragma once
#include "Node/qnObject.h"
#include "PxTypes.h"

struct QNS_MOTION;
struct QNS_CAMERAPTR;
struct QNS_LIGHTPTR;
struct QNS_MORPHTARGETLIST;

// The file's size: offset of its "QEND" chunk + 16 (0 when none lies in size).
PxUint32 DvQnGetResourceSize(const void* image, PxUint32 size);
// The first data chunk's main record; null for a bad image.
void* DvQnBinResolvePointer(void* image, PxUint32 size);
// Both outputs cleared (either may be null; both null: nothing happens); the
// last "QHTL" before the first "QHOB" gives the list, the first "QHOB" the object.
void smpBinSetUpObject(QNS_OBJECT** pObj, QNS_TEXFILELIST** pTexFileList, void* image, PxUint32 size);
// Only for a "QHIF" image; the output is not cleared; the last "QHMT" wins.
void smpBinSetUpMorphTargetList3(QNS_MORPHTARGETLIST** pList, void* image, PxUint32 size);
// Cleared, then the first "QHMO", "QHMA", "QHMC" or "QHML".
void smpBinSetUpMotion(QNS_MOTION** pMotion, void* image, PxUint32 size);
// Cleared; the first "QHCA" and the first "QHMC"; the walk ends once every
// requested output is found.
void smpBinSetUpCamera(QNS_CAMERAPTR** pCamera, QNS_MOTION** pMotion, void* image, PxUint32 size);
// The same with "QHLI" and "QHML".
void smpBinSetUpLight(QNS_LIGHTPTR** pLight, QNS_MOTION** pMotion, void* image, PxUint32 size);
void DvQnStandardShaderInit(const char* vertexSource, const char* fragmentSource);   // nothing on this platform

class DvQnMotion {
public:
    DvQnMotion() {}
    DvQnMotion(void* image, PxUint32 size) { Setup(image, size); }
    explicit DvQnMotion(QNS_MOTION* motion) : m_pMotion(motion) {}
    ~DvQnMotion() { Cleanup(); }
    PxBool      Setup(void* image, PxUint32 size);
    void        Cleanup() {}
    QNS_MOTION* GetMotion() const { return m_pMotion; }
    PxFloat32   GetMaxMotionFrame() const;     // the end frame (0 without a motion)
    PxFloat32   GetStartMotionFrame() const;

    QNS_MOTION* m_pMotion = nullptr;
};

class DvQnCameraMotion {
public:
    DvQnCameraMotion(void* image, PxUint32 size)
    {
        init();
        SetUp(image, size);
    }
    ~DvQnCameraMotion() { Cleanup(); }
    void           init() { Cleanup(); }
    void           Cleanup();
    PxBool         SetUp(void* image, PxUint32 size);
    QNS_CAMERAPTR* GetCamera() const { return m_pCameraPtr; }
    QNS_MOTION*    GetMotion() const { return m_pMotion; }
    PxFloat32      GetMinMotionFrame() const;
    PxFloat32      GetMaxMotionFrame() const;

    QNS_CAMERAPTR* m_pCameraPtr = nullptr;
    QNS_MOTION*    m_pMotion = nullptr;
};

class DvQnLightMotion {
public:
    DvQnLightMotion(void* image, PxUint32 size)
    {
        init();
        SetUp(image, size);
    }
    ~DvQnLightMotion() { Cleanup(); }
    void   init() { Cleanup(); }
    void   Cleanup();
    PxBool SetUp(void* image, PxUint32 size);

    QNS_LIGHTPTR* m_pLightPtr = nullptr;
    QNS_MOTION*   m_pMotion = nullptr;
};
