// Swing data images: one 16-byte header ("SWNG", a kind, version 2, the
// body size) over joint data ("JINT"), object data ("OBJT") or collision
// data ("COLI"). Joint and object data are copied into the runtime's memory
// with their record arrays resolved into native pointers; collision images
// are read in place. Every count and offset is checked against the image's
// size first: an image that runs short is refused with a message. The
// exporters write an image from records in memory, field by field.
// Sections: [layouts] [checks] [joint and object data] [collision images] [export]
#pragma once
#include "PxTypes.h"
#include "kine/qmk_kp4_joint_col.h"
#include "kine/sgl_kp4_swingjoint.h"
#include "kine/sgl_kp4_swingobject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- [layouts] --------------------------------------------------------------------
// The words of the header as the images hold them: "SWNG" reads "GNWS" on disk.
extern const PxUint32 g_swj_header1, g_swj_header2, g_swj_version;   // 'SWNG', 'JINT', 2
extern const PxUint32 g_swo_header1, g_swo_header2, g_swo_version;   // 'SWNG', 'OBJT', 2
extern const PxUint32 g_swc_header1, g_swc_header2, g_swc_version;   // 'SWNG', 'COLI', 2

struct SglSwingImageHeader {
    PxUint32 tag;
    PxUint32 kind;
    PxUint32 version;
    PxUint32 size;   // the body rounded up to 16 bytes; written, never read
};
static_assert(sizeof(SglSwingImageHeader) == 16);

// The joint data's header as stored (40 bytes): the arrays are byte offsets
// counted from its own start (image offset 16).
struct SglSwingJointImageParam {
    PxSint32  nParam;
    PxUint32  pParamArray;
    PxSint32  nCollision;
    PxUint32  pCollisionArray;
    PxSint32  iWindType;
    PxFloat32 fBlendRate;
    PxFloat32 vWindVec[4];
};
static_assert(sizeof(SglSwingJointImageParam) == 40);
static_assert(offsetof(SglSwingJointImageParam, pCollisionArray) == 12 &&
              offsetof(SglSwingJointImageParam, vWindVec) == 24);

// The object data's header as stored (124 bytes).
struct SglSwingObjectImageParam {
    PxSint32  nCollision;
    PxUint32  pCollisionArray;
    PxFloat32 fLength, fWaight, fSpring, fAirRegist, fGravRate, fColRadius;
    PxSint32  iLimitType, iLimit, iMinX, iMaxX, iMinZ, iMaxZ, iWindType;
    PxFloat32 vWindVec[4], vTransVec[4], vRotateVec[4], vScaleVec[4];
};
static_assert(sizeof(SglSwingObjectImageParam) == 124);
static_assert(offsetof(SglSwingObjectImageParam, fLength) == 8 && offsetof(SglSwingObjectImageParam, iWindType) == 56 &&
              offsetof(SglSwingObjectImageParam, vWindVec) == 60 && offsetof(SglSwingObjectImageParam, vScaleVec) == 108);

constexpr size_t SGLSWING_HEADER_SIZE = 16;
constexpr size_t SGLSWING_PARAM_SIZE = 80;       // a chain record
constexpr size_t SGLSWING_COLLISION_SIZE = 72;   // a collider record

// ---- [checks] ---------------------------------------------------------------------
enum SglSwingImageFault : PxSint32 {
    SGLSWING_IMAGE_OK = 0,
    SGLSWING_IMAGE_HEADER = 1,    // tag, kind or version not those of the kind asked for
    SGLSWING_IMAGE_SHORT = 2,     // a count or an offset reaches past the image's end
    SGLSWING_IMAGE_NUMBER = 3,    // a weight, spring, rate, wind or placement that is not finite
};
SglSwingImageFault SglSwingJointImageCheck(const void* image, size_t size);
SglSwingImageFault SglSwingObjectImageCheck(const void* image, size_t size);
SglSwingImageFault SglSwingCollisionImageCheck(const void* image, size_t size);

// ---- [joint and object data] ------------------------------------------------------
// Copies the image into *target (the header and each array on the runtime
// heap). A wrong header stops the debug configuration with the trap report;
// release refuses it, and every configuration refuses an image that runs
// short or holds a number that is not finite, with its message: *target is
// then null and the result 0.
PxBool CreateSglSwingJointData(SglKp4SwingJoint::_AppendUserParam** target, const void* image, size_t size);
void   DestroySglSwingJointData(SglKp4SwingJoint::_AppendUserParam** target);   // *target null after
PxBool CreateSglSwingObjectData(SglKp4SwingObject::_AppendUserParam** target, const void* image, size_t size);
void   DestroySglSwingObjectData(SglKp4SwingObject::_AppendUserParam** target);

// ---- [collision images] -----------------------------------------------------------
// 0 for an image of another kind or version, or one whose records run past
// its end (reported).
PxSint32 GetSglJointCollisionNum(const void* image, size_t size);
// Record i in place, when 0 <= i < the count; null otherwise. Records sit at
// 4-byte offsets: copy them out rather than read through a misaligned pointer.
const void* GetSglJointCollisionDataPtr(const void* image, size_t size, PxSint32 i);
// Record i copied out; false when there is none.
bool GetSglJointCollisionData(const void* image, size_t size, PxSint32 i, SglJointCollision* out);
// A renderable's colliders: count sources from the records in memory or, with
// image, from the collision image in place, with their work entries zeroed.
// The set is freed first; a count below 1 leaves it empty.
void SglJointColli_MakeSet(const SglJointCollision* list, PxSint32 count, const void* image, size_t size,
                           SglJointColliData_Src** sources, SglJointColliData_Work** work, PxSint32* num);
void SglJointColli_FreeSet(SglJointColliData_Src** sources, SglJointColliData_Work** work, PxSint32* num);
// This frame's wind: a random vector within strength[0..2], turned by the
// parent's matrix (type 1, with a parent) or by body (type 2).
PxVector SglKp4RandomWind(const PxFloat32* strength, PxSint32 windType, QmkSpangleBase* parent, const PxMatrix& body);

// ---- [export] ---------------------------------------------------------------------
// The image bytes (little-endian, body padded to 16 bytes).
std::vector<uint8_t> MakeSglSwingJointImage(const SglKp4SwingJoint::_AppendUserParam* header);
std::vector<uint8_t> MakeSglSwingObjectImage(const SglKp4SwingObject::_AppendUserParam* header);
std::vector<uint8_t> MakeSglJointCollisionImage(const SglJointCollision* records, PxSint32 count);
// Each writes one image file; the result is that of closing the file (0),
// or -1 (reported) when it cannot be created or written.
PxSint32 ExportSglSwingJointDataFile(const char* name, const SglKp4SwingJoint::_AppendUserParam* header);
PxSint32 ExportSglSwingObjectDataFile(const char* name, const SglKp4SwingObject::_AppendUserParam* header);
PxSint32 ExportSglJointCollisionFile(const char* name, const SglJointCollision* records, PxSint32 count);
