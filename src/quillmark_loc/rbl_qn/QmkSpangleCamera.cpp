// The camera renderable.
#include "QmkSpangleCamera.h"
#include "Node/qnBinChunk.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"
#include "QmkMath.h"

#include <cmath>
#include <cstring>

namespace {

// Every camera record starts with these fields.
struct CameraHead {
    // The order and types must follow the library's records, since ApplyCommon reads the record of
    // any camera type through this struct.
    Uint32 User;
    Angle32 Fovy;
    Float Aspect, ZNear, ZFar;
    QNS_VECTOR Position, Target;
};
// Stops the build if the common fields no longer end exactly where the first type-specific one
// begins.
static_assert(sizeof(CameraHead) == offsetof(QNS_CAMERA_TARGET_ROLL, Roll));

// Bytes left for the record behind the typed pointer. Both copies into the block are cut to this.
constexpr Uint32 kRecordRoom = QMK_CAMERA_BUFFER_SIZE - Uint32(sizeof(QNS_CAMERAPTR));

QmVector Vec(const QNS_VECTOR& v) { return QmVector(v.x, v.y, v.z); }

}  // namespace

// If the allocation fails the object still exists with a null block, and AttachResource and
// ServerExec then do nothing.
QmkSpangleCamera::QmkSpangleCamera() : m_fCamMotionFrame(0.0f), m_pCametaMot(nullptr), m_pCamMotBuf(nullptr)
{
    SetTag(QMK_TAG('Q', 'B', 'C', 'M'));
    m_pCamMotBuf = static_cast<QNS_CAMERAPTR*>(QmkHeapAlloc(QMK_CAMERA_BUFFER_SIZE));
    if (m_pCamMotBuf) {
        // Leaves pCamera null, which keeps ServerExec idle until a camera has been attached.
        std::memset(m_pCamMotBuf, 0, QMK_CAMERA_BUFFER_SIZE);
        m_pCamMotBuf->fType = QNF_CAMERATYPE_TARGET_ROLL;
    }
}

QmkSpangleCamera::~QmkSpangleCamera()
{
    // Frees the block with the record in it. The motion belongs to the resource and is left alone.
    if (m_pCamMotBuf) QmkHeapFree(m_pCamMotBuf);
}

QmkSpangleBase* QmkSpangleCamera::SetUp() { return new QmkSpangleCamera(); }

QmUint32 QmkSpangleCamera::AttachResource(QmkEssenceBase* resource)
{
    if (!resource || resource->GetTag() != QMK_TAG_QXMC || !m_pCamMotBuf) return 1;
    auto* ess = static_cast<QmkEssenceCameraMotion*>(resource);
    // Borrowed, not copied, so the resource must outlive its use here. It is taken even if the
    // resource has no camera, in which case the earlier record stays.
    m_pCametaMot = ess->m_pMotion;
    const QNS_CAMERAPTR* cam = ess->m_pCamMotBuf;
    if (!cam || !cam->pCamera) return 1;
    void* record = reinterpret_cast<Uint8*>(m_pCamMotBuf) + sizeof(QNS_CAMERAPTR);
    const Uint32 bytes = qnBinCameraRecordSize(cam->fType);
    m_pCamMotBuf->fType = cam->fType;
    // Points into the own block, so later evaluation never writes to the resource's camera.
    m_pCamMotBuf->pCamera = record;
    // Each record is copied with its own size, so a short one is not overread.
    if (bytes) std::memcpy(record, cam->pCamera, bytes < kRecordRoom ? bytes : kRecordRoom);
    // Sets every value once, because ServerExec later writes just the animated ones.
    Apply(QMK_CAMMASK_ALL);
    return 1;
}

// Each submotion adds one bit, the first group in the chain that matches. Types 0x100 and 0x40000
// in two submotions give 0x001 | 0x004 = 0x005, while a single type with both bits would give
// position alone.
QmUint32 QmkSpangleCamera::CalcChannelMask(const QNS_MOTION* motion)
{
    QmUint32 mask = 0;
    if (!motion) return 0;
    for (Sint32 i = 0; i < motion->nSubmotion; ++i) {
        const Uint32 t = motion->pSubmotion[i].fType;
        if (t & 0x700) mask |= QMK_CAMMASK_POSITION;
        else if (t & 0x7800) mask |= QMK_CAMMASK_ROTATION;
        else if (t & 0x1C0000) mask |= QMK_CAMMASK_TARGET;
        else if (t & 0x10000000) mask |= QMK_CAMMASK_FOVY;
        else if (t & 0x200000) mask |= QMK_CAMMASK_ROLL;
        else if (t & 0x1C00000) mask |= QMK_CAMMASK_UPTARGET;
        else if (t & 0xE000000) mask |= QMK_CAMMASK_UPVECTOR;
        else if (t & 0x20000000) mask |= QMK_CAMMASK_NEAR;
        else if (t & 0x40000000) mask |= QMK_CAMMASK_FAR;
        else if (t & 0x80000000u) mask |= QMK_CAMMASK_ASPECT;
    }
    return mask;
}

// Evaluates the motion from a copy of the stored camera into a second buffer, then stores the
// result as the new record. Values the motion does not touch therefore carry over from frame to
// frame.
void QmkSpangleCamera::ServerExec()
{
    if (!m_pCametaMot || !m_pCamMotBuf || !m_pCamMotBuf->pCamera) return;
    // Aligned because these byte arrays are used as structs that hold pointers.
    alignas(8) Uint8 src[QMK_CAMERA_BUFFER_SIZE];
    alignas(8) Uint8 dst[QMK_CAMERA_BUFFER_SIZE];
    std::memcpy(src, m_pCamMotBuf, QMK_CAMERA_BUFFER_SIZE);
    auto* srcPtr = reinterpret_cast<QNS_CAMERAPTR*>(src);
    // The copied pointer still refers to the member block and has to be turned to the record
    // inside the copy.
    srcPtr->pCamera = src + sizeof(QNS_CAMERAPTR);
    std::memset(dst, 0, sizeof dst);
    auto* dstPtr = reinterpret_cast<QNS_CAMERAPTR*>(dst);
    qnCalcCameraMotion(dstPtr, srcPtr, m_pCametaMot, m_fCamMotionFrame);
    const Uint32 bytes = qnEstimateCameraBufferSize(dstPtr->fType);
    // Stored together with the record, as Apply picks the record's layout by this type.
    m_pCamMotBuf->fType = dstPtr->fType;
    // Just the record's bytes are taken. The member's own pCamera stays, since a pointer into the
    // local buffers would dangle after return.
    if (dstPtr->pCamera && bytes)
        std::memcpy(m_pCamMotBuf->pCamera, dstPtr->pCamera, bytes < kRecordRoom ? bytes : kRecordRoom);
    // Limited to animated channels, so values set on the camera by other code survive.
    Apply(CalcChannelMask(m_pCametaMot));
}

// Needs a non-null block and record, which both callers ensure. Other camera types change nothing.
void QmkSpangleCamera::Apply(QmUint32 mask)
{
    switch (m_pCamMotBuf->fType) {
    case QNF_CAMERATYPE_TARGET_ROLL: SetCameraMotion_TGTROLL(mask); break;
    case QNF_CAMERATYPE_TARGET_UPVECTOR: SetCameraMotion_TGTUPVEC(mask); break;
    case QNF_CAMERATYPE_TARGET_UPTARGET: SetCameraMotion_TGTUPTGT(mask); break;
    default: break;
    }
}

void QmkSpangleCamera::ApplyCommon(QmUint32 mask)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (!cam) return;
    const auto* head = static_cast<const CameraHead*>(m_pCamMotBuf->pCamera);
    const QmVector pos = Vec(head->Position), tgt = Vec(head->Target);
    QmVector outPos, outTgt;
    // Eye and target are moved as a pair even if the mask holds one of them, because the view
    // direction comes from both.
    CalcMatrixToCamera(&outPos, &outTgt, &pos, &tgt, &_Matrix);
    if (mask & QMK_CAMMASK_POSITION) cam->SetPosition(&outPos);
    if (mask & QMK_CAMMASK_TARGET) cam->SetTarget(&outTgt);
    if (mask & QMK_CAMMASK_FOVY) cam->SetFovy(head->Fovy);
    if (mask & QMK_CAMMASK_NEAR) cam->SetNearPlane(head->ZNear);
    if (mask & QMK_CAMMASK_FAR) cam->SetFarPlane(head->ZFar);
    if (mask & QMK_CAMMASK_ASPECT) cam->SetAspectRatio(head->Aspect);
}

void QmkSpangleCamera::SetCameraMotion_TGTROLL(QmUint32 mask)
{
    ApplyCommon(mask);
    QmkEnv* env = QmkEnvGet();
    // ApplyCommon returns quietly without a camera, so the environment is checked again here.
    if (!(mask & QMK_CAMMASK_ROLL) || !env || !env->GetCamera()) return;
    QNS_CAMERA_TARGET_UPVECTOR up;
    // The library turns the roll into an up vector. It goes to the camera as it is: _Matrix moves
    // just eye and target.
    qnConvertCameraPointerUpVectorCamera(&up, m_pCamMotBuf);
    env->GetCamera()->SetUpVector(up.UpVector.x, up.UpVector.y, up.UpVector.z);
}

void QmkSpangleCamera::SetCameraMotion_TGTUPVEC(QmUint32 mask)
{
    ApplyCommon(mask);
    QmkEnv* env = QmkEnvGet();
    if (!(mask & QMK_CAMMASK_UPVECTOR) || !env || !env->GetCamera()) return;
    const auto* rec = static_cast<const QNS_CAMERA_TARGET_UPVECTOR*>(m_pCamMotBuf->pCamera);
    env->GetCamera()->SetUpVector(rec->UpVector.x, rec->UpVector.y, rec->UpVector.z);
}

void QmkSpangleCamera::SetCameraMotion_TGTUPTGT(QmUint32 mask)
{
    ApplyCommon(mask);
    QmkEnv* env = QmkEnvGet();
    if (!(mask & QMK_CAMMASK_UPTARGET) || !env || !env->GetCamera()) return;
    // The up-target point's coordinates are taken as the up vector.
    const auto* rec = static_cast<const QNS_CAMERA_TARGET_UPTARGET*>(m_pCamMotBuf->pCamera);
    env->GetCamera()->SetUpVector(rec->UpTarget.x, rec->UpTarget.y, rec->UpTarget.z);
}

void QmkSpangleCamera::CalcMatrixToCamera(QmVector* OutPos, QmVector* OutTgt, const QmVector* CamPos,
                                          const QmVector* CamTgt, const QmMatrix* Matrix)
{
    // Points from target to eye, because the camera looks along its negative z axis.
    const QmFloat32 dx = CamPos->x - CamTgt->x, dy = CamPos->y - CamTgt->y, dz = CamPos->z - CamTgt->z;
    // 10430.378 is 65536 / 2 pi, so a full turn is 65536. An eye at (10, 0, 0) looking at the
    // origin gets a quarter turn, about 16384. Equal eye and target give angle 0.
    const QmAngle yaw = QmAngle(QmkF32S32(std::atan2(dx, dz) * 10430.378f));
    // Negative when the eye is above the target, so the view tilts down: dy 10 over a ground
    // distance of 10 gives about -8192.
    const QmAngle pitch = QmAngle(QmkF32S32(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 10430.378f));
    QmMatrix m, r, world;
    QmkMatrixUnit(&m);
    QmkMatrixSetTranslate(&m, CamPos);
    QmkMatrixRotateZXY(&r, pitch, yaw, 0, &m);
    // Matrix is applied after the camera's own placement, so the translation of the product is the
    // moved eye.
    QmkMatrixMul(&world, Matrix, &r);
    QmkMatrixGetTranslate(OutPos, &world);
    QmVector ahead(0.0f, 0.0f, -100.0f), turned;
    // With w = 0 this is a direction: it is turned but not translated, and the eye is added
    // afterwards.
    ahead.w = 0.0f;
    QmkMatrixCalcVector(&turned, &world, &ahead);
    // With a unit matrix, eye (0, 0, 10) and target (0, 0, 0) give the eye unchanged and the
    // target (0, 0, -90). The original distance of 10 is not kept.
    QmkVectorAdd(OutTgt, &turned, OutPos);
    OutTgt->w = 1.0f;
}
