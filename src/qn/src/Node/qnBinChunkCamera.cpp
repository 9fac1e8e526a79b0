// Camera record sizes for the chunk images (the camera and light headers
// cannot share a translation unit).
#include "Camera/qnCamera.h"
#include "Node/qnBinChunk.h"

static_assert(sizeof(QNS_CAMERAPTR) == 16 && offsetof(QNS_CAMERAPTR, pCamera) == 8);

Uint32 qnBinCameraRecordSize(Uint32 type)
{
    switch (type) {
    case QNF_CAMERATYPE_TARGET_ROLL: return sizeof(QNS_CAMERA_TARGET_ROLL);
    case QNF_CAMERATYPE_TARGET_UPVECTOR: return sizeof(QNS_CAMERA_TARGET_UPVECTOR);
    case QNF_CAMERATYPE_TARGET_UPTARGET: return sizeof(QNS_CAMERA_TARGET_UPTARGET);
    case QNF_CAMERATYPE_ROTATION: return sizeof(QNS_CAMERA_ROTATION);
    default: return 0;
    }
}
