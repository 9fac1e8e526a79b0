// Cameras: four small records behind a typed pointer, their view and
// projection matrices, camera motion at a frame, and the moves and turns of
// a target/up-vector camera. Pure maths: no state, nothing allocated.
// Sections: [records] [matrices] [motion] [operations]
#pragma once
#include "Node/qnMotion.h"

// ---- [records] ---------------------------------------------------------------
typedef Uint32 QNF_CAMERATYPE;
constexpr QNF_CAMERATYPE QNF_CAMERATYPE_TARGET_ROLL = 0xFF;
constexpr QNF_CAMERATYPE QNF_CAMERATYPE_TARGET_UPVECTOR = 0x17F;
constexpr QNF_CAMERATYPE QNF_CAMERATYPE_TARGET_UPTARGET = 0x27F;
constexpr QNF_CAMERATYPE QNF_CAMERATYPE_ROTATION = 0xC3F;

struct QNS_CAMERA_TARGET_ROLL {
    Uint32 User; Angle32 Fovy; Float Aspect, ZNear, ZFar; QNS_VECTOR Position;
    QNS_VECTOR Target; Angle32 Roll;
};
struct QNS_CAMERA_TARGET_UPVECTOR {
    Uint32 User; Angle32 Fovy; Float Aspect, ZNear, ZFar; QNS_VECTOR Position;
    QNS_VECTOR Target; QNS_VECTOR UpVector;
};
struct QNS_CAMERA_TARGET_UPTARGET {
    Uint32 User; Angle32 Fovy; Float Aspect, ZNear, ZFar; QNS_VECTOR Position;
    QNS_VECTOR Target; QNS_VECTOR UpTarget;
};
struct QNS_CAMERA_ROTATION {
    Uint32 User; Angle32 Fovy; Float Aspect, ZNear, ZFar; QNS_VECTOR Position;
    QNE_ROTATETYPE RotType; QNS_ROTATE_A32 Rotation;
};
static_assert(sizeof(QNS_CAMERA_TARGET_ROLL) == 48 && sizeof(QNS_CAMERA_TARGET_UPVECTOR) == 56 &&
              sizeof(QNS_CAMERA_TARGET_UPTARGET) == 56 && sizeof(QNS_CAMERA_ROTATION) == 48);
static_assert(offsetof(QNS_CAMERA_TARGET_ROLL, Position) == 20 && offsetof(QNS_CAMERA_TARGET_ROLL, Roll) == 44 &&
              offsetof(QNS_CAMERA_TARGET_UPVECTOR, UpVector) == 44 &&
              offsetof(QNS_CAMERA_ROTATION, Rotation) == 36);

struct QNS_CAMERAPTR {
    QNF_CAMERATYPE fType;
    void*          pCamera;  // the record of that type, owned by whoever made the pointer
};
// Bytes the caller gives qnCalcCameraMotion: the typed pointer, then the
// largest record, at an 8-byte boundary.
constexpr Uint32 qnsCameraMotionBufferSize = sizeof(QNS_CAMERAPTR) + 56;

// ---- [matrices] --------------------------------------------------------------
// 48 for the target-roll and rotation types, 56 for the others and any other value.
Uint32 qnEstimateCameraBufferSize(QNF_CAMERATYPE type);
// Unknown types leave mtx as it was.
void qnMakeCameraPointerViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERAPTR* camptr);
void qnMakeCameraPointerPerspectiveMatrix(QNS_MATRIX44* dst, const QNS_CAMERAPTR* camptr);
void qnMakeTargetRollCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_ROLL* cam);
void qnMakeTargetUpVectorCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_UPVECTOR* cam);
void qnMakeTargetUpTargetCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_UPTARGET* cam);
void qnMakeRotationCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_ROTATION* cam);
// Rows r, u, l with the translations -axis.pos; the axes are used as given.
void qnMakeVectorCameraViewMatrix(QNS_MATRIX* mtx, const QNS_VECTOR* pos, const QNS_VECTOR* right,
                                  const QNS_VECTOR* up, const QNS_VECTOR* ilook);
void qnConvertCameraPointerUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, const QNS_CAMERAPTR* camptr);

// ---- [motion] ----------------------------------------------------------------
constexpr Uint32 QNF_SUBMOTION_CAMERA_TARGET_X = 0x40000, QNF_SUBMOTION_CAMERA_TARGET_Y = 0x80000,
                 QNF_SUBMOTION_CAMERA_TARGET_Z = 0x100000, QNF_SUBMOTION_CAMERA_TARGET_XYZ = 0x1C0000,
                 QNF_SUBMOTION_CAMERA_ROLL = 0x200000,
                 QNF_SUBMOTION_CAMERA_UPTARGET_X = 0x400000, QNF_SUBMOTION_CAMERA_UPTARGET_Y = 0x800000,
                 QNF_SUBMOTION_CAMERA_UPTARGET_Z = 0x1000000, QNF_SUBMOTION_CAMERA_UPTARGET_XYZ = 0x1C00000,
                 QNF_SUBMOTION_CAMERA_UPVECTOR_X = 0x2000000, QNF_SUBMOTION_CAMERA_UPVECTOR_Y = 0x4000000,
                 QNF_SUBMOTION_CAMERA_UPVECTOR_Z = 0x8000000, QNF_SUBMOTION_CAMERA_UPVECTOR_XYZ = 0xE000000,
                 QNF_SUBMOTION_CAMERA_FOVY = 0x10000000, QNF_SUBMOTION_CAMERA_ZNEAR = 0x20000000,
                 QNF_SUBMOTION_CAMERA_ZFAR = 0x40000000, QNF_SUBMOTION_CAMERA_ASPECT = 0x80000000u;

// dstptr: a buffer of qnsCameraMotionBufferSize bytes (8-byte aligned); the
// typed pointer is written at its start and the record right after it.
void qnCalcCameraMotion(QNS_CAMERAPTR* dstptr, const QNS_CAMERAPTR* camptr, const QNS_MOTION* mot, Float frame);
void qnCalcCameraMotionCore(QNS_CAMERAPTR* dstptr, const QNS_CAMERAPTR* camptr, const QNS_MOTION* mot, Float frame);
void qnCalcMotionCameraXYZ(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* xyz);
// Bytes of one key that the camera motion reads for a channel word and
// interpolation word (0 where it evaluates none); the loader checks key lists
// against it.
Sint32 qnGetCameraMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);
void qnCalcMotionCameraAngle(const QNS_SUBMOTION* submot, Float frame, Angle32* ang);
void qnCalcMotionCameraScalar(const QNS_SUBMOTION* submot, Float frame, Float* val);

// ---- [operations] ------------------------------------------------------------
void qnTransformUpVectorCameraLocal(QNS_VECTOR* vec, const QNS_CAMERA_TARGET_UPVECTOR* cam, Float x, Float y, Float z);
void qnMoveUpVectorCameraLocal(QNS_CAMERA_TARGET_UPVECTOR* cam, Float x, Float y, Float z);
void qnPitchUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 pitch);
void qnYawUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 yaw);
void qnRollUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 roll);
void qnApproachTargetUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d);
void qnApproachTargetUpVectorCameraLevel(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d);
void qnMoveTargetUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d);
void qnRotateUpVectorCameraAroundTargetH(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang);
void qnRotateUpVectorCameraAroundTargetV(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang);
void qnRotateUpVectorCameraLevelAroundTarget(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang);
