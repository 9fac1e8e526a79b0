// Camera records, view matrices, camera motion and camera moves.
#include "Camera/qnCamera.h"

#include <cstring>
#include <initializer_list>

namespace {
// The head the four records share.
struct Head { Uint32 User; Angle32 Fovy; Float Aspect, ZNear, ZFar; QNS_VECTOR Position; };
// User and Fovy take 8 bytes, the three floats 12 and Position 12. The head is copied bytewise to
// and from the start of camera records, so padding or a moved field would shift every value after
// it.
static_assert(sizeof(Head) == 32);

// Tells whether fType names one of the four record layouts; the perspective matrix and the
// up-vector conversion fall back to a reduced result for other values.
bool Known(QNF_CAMERATYPE t)
{
    return t == QNF_CAMERATYPE_TARGET_ROLL || t == QNF_CAMERATYPE_TARGET_UPVECTOR ||
           t == QNF_CAMERATYPE_TARGET_UPTARGET || t == QNF_CAMERATYPE_ROTATION;
}

// Builds the camera axes from a line of sight and a rough up direction. l points from the target
// back to the camera, so the view looks down negative z. up needs neither unit length nor a right
// angle to l, but must not be parallel to it, or the cross product gives no right axis. With pos
// (0,0,5), the target at the origin and up (0,1,0), the axes are l (0,0,1), r (1,0,0) and u
// (0,1,0).
void TargetUpView(QNS_MATRIX* mtx, const QNS_VECTOR& pos, const QNS_VECTOR& target, const QNS_VECTOR& up)
{
    QNS_VECTOR l, r, u;
    qnSubtractVector(&l, &pos, &target);
    qnNormalizeVector(&l, &l);
    qnCrossProductVector(&r, &up, &l);
    qnNormalizeVector(&r, &r);
    // l and r are perpendicular unit vectors by now, so u has unit length without another
    // normalization.
    qnCrossProductVector(&u, &l, &r);
    qnMakeVectorCameraViewMatrix(mtx, &pos, &r, &u, &l);
}

// Matrices are stored column by column, so a row is spread over every fourth element. In a view
// matrix, rows 0, 1 and 2 are the camera's right, up and backward axes in world space.
QNS_VECTOR Row(const QNS_MATRIX& m, int r) { return {m.m[r], m.m[4 + r], m.m[8 + r]}; }

// -a of an angle: whole turns wrap, so the lowest angle is its own negative
// (a file may hold any 32 bits).
Angle32 Neg(Angle32 a) { return Angle32(0u - Uint32(a)); }

// The axis passes through the origin, so callers hand in offsets or directions, not points: they
// subtract the position or target first and add it back afterwards.
void Rotate(QNS_VECTOR* v, const QNS_VECTOR& axis, Angle32 ang)
{
    QNS_MATRIX m;
    qnMakeRotateAxisMatrix(&m, axis.x, axis.y, axis.z, ang);
    qnTransformVector(v, &m, v);
}
}  // namespace

// ---- [matrices] --------------------------------------------------------------
Uint32 qnEstimateCameraBufferSize(QNF_CAMERATYPE type)
{
    // The head takes 32 bytes. A target and a roll, or a rotation with its type, add 16 to make
    // 48; two vectors add 24 to make 56. An unknown type gets the larger size.
    return (type == QNF_CAMERATYPE_TARGET_ROLL || type == QNF_CAMERATYPE_ROTATION) ? 48 : 56;
}

void qnMakeVectorCameraViewMatrix(QNS_MATRIX* mtx, const QNS_VECTOR* pos, const QNS_VECTOR* right,
                                  const QNS_VECTOR* up, const QNS_VECTOR* ilook)
{
    const QNS_VECTOR* rows[3] = {right, up, ilook};
    for (int r = 0; r < 3; ++r) {
        mtx->m[r] = rows[r]->x;
        mtx->m[4 + r] = rows[r]->y;
        mtx->m[8 + r] = rows[r]->z;
        // The translation is the camera position measured along each axis and negated, so pos
        // itself lands on the origin. With pos (0,0,5) and ilook (0,0,1), element 14 is -5. This
        // inverts the camera placement only if the three axes are perpendicular unit vectors.
        mtx->m[12 + r] = -qnDotProductVector(rows[r], pos);
    }
    mtx->m[3] = mtx->m[7] = mtx->m[11] = 0.0f;
    mtx->m[15] = 1.0f;
}

void qnMakeTargetUpVectorCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_UPVECTOR* cam)
{
    TargetUpView(mtx, cam->Position, cam->Target, cam->UpVector);
}

void qnMakeTargetUpTargetCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_UPTARGET* cam)
{
    QNS_VECTOR up;
    // UpTarget is a point, so the up direction runs from the camera to it; its length does not
    // matter, since TargetUpView normalizes the axes.
    qnSubtractVector(&up, &cam->UpTarget, &cam->Position);
    TargetUpView(mtx, cam->Position, cam->Target, up);
}

void qnMakeTargetRollCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_TARGET_ROLL* cam)
{
    QNS_VECTOR l, r, u;
    qnSubtractVector(&l, &cam->Position, &cam->Target);
    qnNormalizeVector(&l, &l);
    // This is the cross product of (0,1,0) and l written out, which keeps the right axis level.
    // Looking straight up or down makes l.x and l.z zero and leaves no direction to normalize.
    r = {l.z, 0.0f, -l.x};
    qnNormalizeVector(&r, &r);
    qnCrossProductVector(&u, &l, &r);
    QNS_MATRIX v, roll;
    qnMakeVectorCameraViewMatrix(&v, &cam->Position, &r, &u, &l);
    // A view matrix undoes the camera's own placement, so the roll enters negated, like the angles
    // in qnMakeRotationCameraViewMatrix.
    qnMakeRotateZMatrix(&roll, Neg(cam->Roll));
    qnMultiplyMatrix(mtx, &roll, &v);
}

void qnMakeRotationCameraViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERA_ROTATION* cam)
{
    const QNS_ROTATE_A32& r = cam->Rotation;
    switch (cam->RotType) {
    case QNE_ROTATETYPE_XZY:
        qnMakeRotateXMatrix(mtx, Neg(r.x));
        qnRotateZMatrix(mtx, mtx, Neg(r.z));
        qnRotateYMatrix(mtx, mtx, Neg(r.y));
        break;
    case QNE_ROTATETYPE_ZXY:
        qnMakeRotateZMatrix(mtx, Neg(r.z));
        qnRotateXMatrix(mtx, mtx, Neg(r.x));
        qnRotateYMatrix(mtx, mtx, Neg(r.y));
        break;
    // XYZ and any value without a case of its own take this order.
    default:
        qnMakeRotateXMatrix(mtx, Neg(r.x));
        qnRotateYMatrix(mtx, mtx, Neg(r.y));
        qnRotateZMatrix(mtx, mtx, Neg(r.z));
        break;
    }
    // The position is negated but not rotated, unlike the translation in
    // qnMakeVectorCameraViewMatrix, so it has to act on a point before the turns do; multiplying
    // it in last gives that order.
    qnTranslateMatrix(mtx, mtx, -cam->Position.x, -cam->Position.y, -cam->Position.z);
}

void qnMakeCameraPointerViewMatrix(QNS_MATRIX* mtx, const QNS_CAMERAPTR* camptr)
{
    switch (camptr->fType) {
    case QNF_CAMERATYPE_TARGET_ROLL:
        qnMakeTargetRollCameraViewMatrix(mtx, static_cast<const QNS_CAMERA_TARGET_ROLL*>(camptr->pCamera));
        break;
    case QNF_CAMERATYPE_TARGET_UPVECTOR:
        qnMakeTargetUpVectorCameraViewMatrix(mtx, static_cast<const QNS_CAMERA_TARGET_UPVECTOR*>(camptr->pCamera));
        break;
    case QNF_CAMERATYPE_TARGET_UPTARGET:
        qnMakeTargetUpTargetCameraViewMatrix(mtx, static_cast<const QNS_CAMERA_TARGET_UPTARGET*>(camptr->pCamera));
        break;
    case QNF_CAMERATYPE_ROTATION:
        qnMakeRotationCameraViewMatrix(mtx, static_cast<const QNS_CAMERA_ROTATION*>(camptr->pCamera));
        break;
    // An unknown type writes nothing, so mtx keeps what the caller had in it.
    default: break;
    }
}

void qnMakeCameraPointerPerspectiveMatrix(QNS_MATRIX44* dst, const QNS_CAMERAPTR* camptr)
{
    // The head sits at the start of each known record, so one copy serves all four types. For an
    // unknown type the matrix is made from zeros.
    Head h{};
    if (Known(camptr->fType)) std::memcpy(&h, camptr->pCamera, sizeof h);
    qnMakePerspectiveMatrix(dst, h.Fovy, h.Aspect, h.ZNear, h.ZFar);
}

void qnConvertCameraPointerUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, const QNS_CAMERAPTR* camptr)
{
    if (!Known(camptr->fType)) {
        // Only the head of an unknown record can be read.
        std::memcpy(cam, camptr->pCamera, sizeof(Head));
        return;
    }
    // The result is put together in out and stored at the end, so for a known type the source
    // record may be the same memory as cam.
    QNS_CAMERA_TARGET_UPVECTOR out;
    std::memcpy(&out, camptr->pCamera, sizeof(Head));
    out.Target = cam->Target;
    out.UpVector = cam->UpVector;
    switch (camptr->fType) {
    case QNF_CAMERATYPE_TARGET_UPVECTOR: {
        const auto* c = static_cast<const QNS_CAMERA_TARGET_UPVECTOR*>(camptr->pCamera);
        out.Target = c->Target;
        out.UpVector = c->UpVector;
        break;
    }
    case QNF_CAMERATYPE_TARGET_UPTARGET: {
        const auto* c = static_cast<const QNS_CAMERA_TARGET_UPTARGET*>(camptr->pCamera);
        out.Target = c->Target;
        // The up vector need not be perpendicular to the line of sight; the view matrix built from
        // it is the same, because TargetUpView squares up the axes.
        qnSubtractVector(&out.UpVector, &c->UpTarget, &c->Position);
        qnNormalizeVector(&out.UpVector, &out.UpVector);
        break;
    }
    case QNF_CAMERATYPE_TARGET_ROLL: {
        const auto* c = static_cast<const QNS_CAMERA_TARGET_ROLL*>(camptr->pCamera);
        QNS_MATRIX v;
        qnMakeTargetRollCameraViewMatrix(&v, c);
        out.Target = c->Target;
        // Row 1 of the view matrix is the camera's up axis in world space, with the roll already
        // in it.
        out.UpVector = Row(v, 1);
        qnNormalizeVector(&out.UpVector, &out.UpVector);
        break;
    }
    default: {  // rotation
        QNS_MATRIX v, m;
        qnMakeRotationCameraViewMatrix(&v, static_cast<const QNS_CAMERA_ROTATION*>(camptr->pCamera));
        // The inverse of the view leads from camera space back to the world. The record has no
        // target, so a point one unit ahead stands for it: with no rotation and position (1,2,3),
        // the target becomes (1,2,2) and the up vector (0,1,0).
        qnInvertOrthoMatrix(&m, &v);
        const QNS_VECTOR up = {0, 1, 0}, ahead = {0, 0, -1};
        // Up is a direction and must not pick up the camera position, while ahead is a point and
        // needs it; hence the two different transforms.
        qnTransformNormalVector(&out.UpVector, &m, &up);
        qnTransformVector(&out.Target, &m, &ahead);
        break;
    }
    }
    *cam = out;
}

// ---- [motion] ----------------------------------------------------------------
void qnCalcMotionCameraScalar(const QNS_SUBMOTION* submot, Float frame, Float* val)
{
    // Without keys, or with an interpolation kind not listed below, *val keeps its value.
    // qnCalcCameraMotionCore relies on this: it passes fields preset from the source camera.
    if (submot->nKeyFrame <= 0 || !submot->pKeyList) return;
    const void* k = submot->pKeyList;
    const Sint32 n = submot->nKeyFrame;
    // fIPType is masked because it holds more than the kind; qnCalcMotionFrame is given the
    // unmasked value.
    switch (submot->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF1(k, n, frame, val); break;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF1(k, n, frame, val); break;
    case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierF1(k, n, frame, val); break;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineF1(k, n, frame, val); break;
    default: break;
    }
}

void qnCalcMotionCameraAngle(const QNS_SUBMOTION* submot, Float frame, Angle32* ang)
{
    if (submot->nKeyFrame <= 0 || !submot->pKeyList) return;
    const void* k = submot->pKeyList;
    const Sint32 n = submot->nKeyFrame;
    const Uint32 kind = submot->fIPType & QNF_SMOTIPTYPE_MASK;
    // The 32-bit flag wins if both are set, and with neither flag the angle stays as it was.
    if (submot->fType & QNF_SUBMOTION_ANGLE32) {
        switch (kind) {
        case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearA32_1(k, n, frame, ang); break;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA32_1(k, n, frame, ang); break;
        case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierA32_1(k, n, frame, ang); break;
        case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA32_1(k, n, frame, ang); break;
        default: break;
        }
    } else if (submot->fType & QNF_SUBMOTION_ANGLE16) {
        Angle16 a;
        bool done = true;
        switch (kind) {
        case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearA16_1(k, n, frame, &a); break;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA16_1(k, n, frame, &a); break;
        case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA16_1(k, n, frame, &a); break;
        // There is no Bezier case for 16-bit keys. done keeps the unset a from being stored for
        // that kind and for unknown ones.
        default: done = false; break;
        }
        // The value is converted without scaling, so both key sizes count in the same angle unit.
        if (done) *ang = Angle32(a);
    }
}

void qnCalcMotionCameraXYZ(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* xyz)
{
    if (submot->nKeyFrame <= 0 || !submot->pKeyList) return;
    const Uint32 t = submot->fType;
    const Uint32 groups[3] = {QNF_SUBMOTION_CAMERA_TARGET_XYZ, QNF_SUBMOTION_CAMERA_UPTARGET_XYZ,
                              QNF_SUBMOTION_CAMERA_UPVECTOR_XYZ};
    for (Uint32 g : groups) {
        // A track drives the whole vector only when every bit of a group is set. This must come
        // before the single-axis tests, which would also match such a track and change x alone.
        if ((t & g) != g) continue;
        const Uint32 kind = submot->fIPType & QNF_SMOTIPTYPE_MASK;
        // Whole-vector tracks know two kinds, linear and constant; any other leaves xyz untouched.
        if (kind == QNF_SMOTIPTYPE_LINEAR) qnInterpolateLinearF3(submot->pKeyList, submot->nKeyFrame, frame, xyz);
        else if (kind == QNF_SMOTIPTYPE_CONSTANT)
            qnInterpolateConstantF3(submot->pKeyList, submot->nKeyFrame, frame, xyz);
        return;
    }
    // One axis is driven per track, the first that matches: a track with the X and Y bits but not
    // Z changes x alone.
    if (t & (QNF_SUBMOTION_CAMERA_TARGET_X | QNF_SUBMOTION_CAMERA_UPTARGET_X | QNF_SUBMOTION_CAMERA_UPVECTOR_X))
        qnCalcMotionCameraScalar(submot, frame, &xyz->x);
    else if (t & (QNF_SUBMOTION_CAMERA_TARGET_Y | QNF_SUBMOTION_CAMERA_UPTARGET_Y | QNF_SUBMOTION_CAMERA_UPVECTOR_Y))
        qnCalcMotionCameraScalar(submot, frame, &xyz->y);
    else if (t & (QNF_SUBMOTION_CAMERA_TARGET_Z | QNF_SUBMOTION_CAMERA_UPTARGET_Z | QNF_SUBMOTION_CAMERA_UPVECTOR_Z))
        qnCalcMotionCameraScalar(submot, frame, &xyz->z);
}

Sint32 qnGetCameraMotionKeySize(QNF_SUBMOTION_TYPE t, QNF_SMOTIPTYPE ip)
{
    // The channels in the order qnCalcCameraMotionCore tests them.
    const Uint32 keyKind = t & QNF_SUBMOTION_KEYKIND_MASK;
    // Other camera bits are stripped, so the node function sees just the translation channel and
    // the key kind. The order of these tests decides which channel sets the size when several are
    // flagged, and must stay in step with the motion code.
    if (t & QNF_SUBMOTION_TRANSLATION_MASK) return qnGetNodeMotionKeySize((t & QNF_SUBMOTION_TRANSLATION_MASK) | keyKind, ip);
    if (t & QNF_SUBMOTION_ROTATION_MASK) return qnGetNodeMotionKeySize((t & QNF_SUBMOTION_ROTATION_MASK) | keyKind, ip);
    const auto xyz = [&]() {
        // A complete group has three floats per key, a partial one a single float, matching the
        // choice in qnCalcMotionCameraXYZ.
        for (Uint32 g : {QNF_SUBMOTION_CAMERA_TARGET_XYZ, QNF_SUBMOTION_CAMERA_UPTARGET_XYZ, QNF_SUBMOTION_CAMERA_UPVECTOR_XYZ})
            if ((t & g) == g) return qnGetFloat3KeySize(ip);
        return qnGetFloatKeySize(ip);
    };
    if (t & QNF_SUBMOTION_CAMERA_TARGET_XYZ) return xyz();
    if (t & (QNF_SUBMOTION_CAMERA_FOVY | QNF_SUBMOTION_CAMERA_ROLL)) return qnGetAngleKeySize(t, ip);
    if (t & (QNF_SUBMOTION_CAMERA_UPTARGET_XYZ | QNF_SUBMOTION_CAMERA_UPVECTOR_XYZ)) return xyz();
    if (t & (QNF_SUBMOTION_CAMERA_ZNEAR | QNF_SUBMOTION_CAMERA_ZFAR | QNF_SUBMOTION_CAMERA_ASPECT)) return qnGetFloatKeySize(ip);
    return 0;
}

void qnCalcCameraMotionCore(QNS_CAMERAPTR* dstptr, const QNS_CAMERAPTR* camptr, const QNS_MOTION* mot, Float frame)
{
    Head h;
    std::memcpy(&h, camptr->pCamera, sizeof h);
    const QNF_CAMERATYPE type = camptr->fType;
    // The working values start from the source camera, so a channel without an active track comes
    // out unchanged.
    QNS_VECTOR target{}, second{};
    Angle32 roll = 0;
    QNS_ROTATE_A32 rot{};
    QNE_ROTATETYPE rtype = QNE_ROTATETYPE_XYZ;
    switch (type) {
    case QNF_CAMERATYPE_TARGET_ROLL: {
        const auto* c = static_cast<const QNS_CAMERA_TARGET_ROLL*>(camptr->pCamera);
        target = c->Target, roll = c->Roll;
        break;
    }
    case QNF_CAMERATYPE_TARGET_UPVECTOR:
    case QNF_CAMERATYPE_TARGET_UPTARGET: {
        // The two records share their layout.
        const auto* c = static_cast<const QNS_CAMERA_TARGET_UPVECTOR*>(camptr->pCamera);
        target = c->Target, second = c->UpVector;
        break;
    }
    case QNF_CAMERATYPE_ROTATION: {
        const auto* c = static_cast<const QNS_CAMERA_ROTATION*>(camptr->pCamera);
        rot = c->Rotation, rtype = c->RotType;
        break;
    }
    default: break;
    }
    // Both start from the same vector, but only the one that fits the camera type is written back.
    // A track for the other kind changes a local value that is then dropped.
    QNS_VECTOR upTarget = second, upVector = second;
    for (Sint32 i = 0; i < mot->nSubmotion; ++i) {
        const QNS_SUBMOTION* s = &mot->pSubmotion[i];
        Float sf;
        // Both ends of the range count as active. When several tracks drive the same channel, the
        // later one in the list writes over the earlier.
        if (!(s->StartFrame <= frame && frame <= s->EndFrame)) continue;
        if (!qnCalcMotionFrame(&sf, s->fIPType, s->StartKeyFrame, s->EndKeyFrame, frame)) continue;
        const Uint32 t = s->fType;
        // The first matching channel takes the track, so one submotion never drives two channels.
        if (t & QNF_SUBMOTION_TRANSLATION_MASK) {
            qnCalcMotionTranslate(s, sf, &h.Position);
        } else if (t & QNF_SUBMOTION_ROTATION_MASK) {
            // The rotation is worked out on a copy and taken over only for a return value of 1;
            // otherwise the earlier angles stay. q is needed for the call but its content is not
            // used.
            QNS_ROTATE_A32 rv = rot;
            QNS_QUATERNION q;
            // The rotate-type numbers 1 and 4 are the node rotate bits 0x100 and 0x400.
            if (qnCalcMotionRotate(s, sf, &rv, &q, Uint32(rtype) << 8) == 1) rot = rv;
        } else if (t & QNF_SUBMOTION_CAMERA_TARGET_XYZ) {
            qnCalcMotionCameraXYZ(s, sf, &target);
        } else if (t & QNF_SUBMOTION_CAMERA_FOVY) {
            qnCalcMotionCameraAngle(s, sf, &h.Fovy);
        } else if (t & QNF_SUBMOTION_CAMERA_ROLL) {
            qnCalcMotionCameraAngle(s, sf, &roll);
        } else if (t & QNF_SUBMOTION_CAMERA_UPTARGET_XYZ) {
            qnCalcMotionCameraXYZ(s, sf, &upTarget);
        } else if (t & QNF_SUBMOTION_CAMERA_UPVECTOR_XYZ) {
            qnCalcMotionCameraXYZ(s, sf, &upVector);
        } else if (t & QNF_SUBMOTION_CAMERA_ZNEAR) {
            qnCalcMotionCameraScalar(s, sf, &h.ZNear);
        } else if (t & QNF_SUBMOTION_CAMERA_ZFAR) {
            qnCalcMotionCameraScalar(s, sf, &h.ZFar);
        } else if (t & QNF_SUBMOTION_CAMERA_ASPECT) {
            qnCalcMotionCameraScalar(s, sf, &h.Aspect);
        }
    }
    // The head goes back whole except User, which the motion does not touch.
    Head out;
    // The destination's head is read first to keep its User field. By now everything needed from
    // the source has been copied to locals, so dstptr and camptr may share one record.
    std::memcpy(&out, dstptr->pCamera, sizeof out);
    out.Fovy = h.Fovy, out.Aspect = h.Aspect, out.ZNear = h.ZNear, out.ZFar = h.ZFar, out.Position = h.Position;
    std::memcpy(dstptr->pCamera, &out, sizeof out);
    // The layout follows the source type, not dstptr->fType, so the destination record must
    // already have that type and size.
    switch (type) {
    case QNF_CAMERATYPE_TARGET_ROLL: {
        auto* c = static_cast<QNS_CAMERA_TARGET_ROLL*>(dstptr->pCamera);
        c->Target = target, c->Roll = roll;
        break;
    }
    case QNF_CAMERATYPE_TARGET_UPVECTOR: {
        auto* c = static_cast<QNS_CAMERA_TARGET_UPVECTOR*>(dstptr->pCamera);
        c->Target = target, c->UpVector = upVector;
        break;
    }
    case QNF_CAMERATYPE_TARGET_UPTARGET: {
        auto* c = static_cast<QNS_CAMERA_TARGET_UPTARGET*>(dstptr->pCamera);
        c->Target = target, c->UpTarget = upTarget;
        break;
    }
    // RotType is not written, so the destination must already hold the source's rotation order;
    // qnCalcCameraMotion ensures this by copying the whole record beforehand.
    case QNF_CAMERATYPE_ROTATION: static_cast<QNS_CAMERA_ROTATION*>(dstptr->pCamera)->Rotation = rot; break;
    default: break;
    }
}

void qnCalcCameraMotion(QNS_CAMERAPTR* dstptr, const QNS_CAMERAPTR* camptr, const QNS_MOTION* mot, Float frame)
{
    dstptr->fType = camptr->fType;
    // The record lives directly behind the pointer structure, so the caller must provide
    // sizeof(QNS_CAMERAPTR) plus qnEstimateCameraBufferSize bytes. After a bytewise copy of the
    // buffer elsewhere, pCamera still points into the old one.
    dstptr->pCamera = reinterpret_cast<Uint8*>(dstptr) + sizeof(QNS_CAMERAPTR);
    // The unanimated camera is copied first, so each early return below still leaves a complete
    // result.
    std::memcpy(dstptr->pCamera, camptr->pCamera, qnEstimateCameraBufferSize(camptr->fType));
    if (!mot || !(mot->fType & QNF_MOTIONTYPE_CAMERA)) return;
    Float f;
    if (!qnCalcMotionFrame(&f, mot->fType, mot->StartFrame, mot->EndFrame, frame)) return;
    qnCalcCameraMotionCore(dstptr, camptr, mot, f);
}

// ---- [operations] ------------------------------------------------------------
void qnTransformUpVectorCameraLocal(QNS_VECTOR* vec, const QNS_CAMERA_TARGET_UPVECTOR* cam, Float x, Float y, Float z)
{
    QNS_VECTOR f, n, left;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    qnNormalizeVector(&n, &f);
    // x runs to the left, y along UpVector and z towards the target. For a camera at the origin
    // looking at (0,0,-5) with up (0,1,0), left is (-1,0,0), so x = 2 gives (-2,0,0). UpVector is
    // used as it is: unless it has unit length and is perpendicular to n, the x and y distances
    // come out scaled.
    qnCrossProductVector(&left, &cam->UpVector, &n);
    *vec = {left.x * x + cam->UpVector.x * y + n.x * z, left.y * x + cam->UpVector.y * y + n.y * z,
            left.z * x + cam->UpVector.z * y + n.z * z};
}

void qnMoveUpVectorCameraLocal(QNS_CAMERA_TARGET_UPVECTOR* cam, Float x, Float y, Float z)
{
    QNS_VECTOR d;
    // The offset is computed before either point moves, and both get the same one, so the view
    // direction and the distance to the target are kept.
    qnTransformUpVectorCameraLocal(&d, cam, x, y, z);
    qnAddVector(&cam->Position, &cam->Position, &d);
    qnAddVector(&cam->Target, &cam->Target, &d);
}

void qnPitchUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 pitch)
{
    QNS_VECTOR f, axis;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    // The axis points to the camera's right. UpVector is not turned along, so repeated pitching
    // can bring the line of sight parallel to it, where this cross product vanishes.
    qnCrossProductVector(&axis, &f, &cam->UpVector);
    qnNormalizeVector(&axis, &axis);
    Rotate(&f, axis, pitch);
    qnAddVector(&cam->Target, &cam->Position, &f);
}

void qnYawUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 yaw)
{
    QNS_VECTOR f;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    // The negated axis reverses the turn: a positive yaw runs opposite to a positive angle in
    // qnRotateUpVectorCameraAroundTargetH.
    Rotate(&f, {-cam->UpVector.x, -cam->UpVector.y, -cam->UpVector.z}, yaw);
    qnAddVector(&cam->Target, &cam->Position, &f);
}

void qnRollUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 roll)
{
    QNS_VECTOR f;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    qnNormalizeVector(&f, &f);
    // Only the up vector turns, about the line of sight; position and target stay.
    Rotate(&cam->UpVector, f, roll);
}

void qnApproachTargetUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d)
{
    QNS_VECTOR f;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    // f has its full length, so dividing d by that length moves the camera d units: at distance
    // 10, d = 4 gives the factor 0.4 and leaves 6. A d above the distance carries the camera past
    // the target, and the two points must differ or the division is by zero.
    qnScaleAddVector(&cam->Position, &cam->Position, &f, d / qnLengthVector(&f));
}

void qnApproachTargetUpVectorCameraLevel(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d)
{
    const Float fx = cam->Target.x - cam->Position.x, fz = cam->Target.z - cam->Position.z;
    // Only the horizontal distance counts, and the height stays. With fx = 3, fz = 4 and d = 1, k
    // is 0.2 and the camera moves by 0.6 and 0.8. The target must not be straight above or below
    // the camera.
    const Float k = d / qnSqrt(fx * fx + fz * fz);
    cam->Position.x += fx * k;
    cam->Position.z += fz * k;
}

void qnMoveTargetUpVectorCamera(QNS_CAMERA_TARGET_UPVECTOR* cam, Float d)
{
    QNS_VECTOR f;
    qnSubtractVector(&f, &cam->Target, &cam->Position);
    // The minus sign pulls the target towards the camera for a positive d: at distance 10, d = 4
    // leaves it 6 away.
    qnScaleAddVector(&cam->Target, &cam->Target, &f, -d / qnLengthVector(&f));
}

void qnRotateUpVectorCameraAroundTargetH(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang)
{
    QNS_VECTOR p;
    qnSubtractVector(&p, &cam->Position, &cam->Target);
    // UpVector is the axis of the turn, so it needs no update itself.
    Rotate(&p, cam->UpVector, ang);
    qnAddVector(&cam->Position, &cam->Target, &p);
}

void qnRotateUpVectorCameraAroundTargetV(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang)
{
    QNS_VECTOR p, n, axis;
    qnSubtractVector(&p, &cam->Position, &cam->Target);
    qnNormalizeVector(&n, &p);
    qnCrossProductVector(&axis, &n, &cam->UpVector);
    QNS_MATRIX m;
    // One matrix turns both the offset and UpVector, so the angle between them is kept and the
    // camera can pass over the top of the target. The axis is not normalized here; it has unit
    // length when UpVector is a unit vector perpendicular to the line of sight.
    qnMakeRotateAxisMatrix(&m, axis.x, axis.y, axis.z, ang);
    qnTransformVector(&p, &m, &p);
    qnAddVector(&cam->Position, &cam->Target, &p);
    qnTransformVector(&cam->UpVector, &m, &cam->UpVector);
}

void qnRotateUpVectorCameraLevelAroundTarget(QNS_CAMERA_TARGET_UPVECTOR* cam, Angle32 ang)
{
    Float s, c;
    qnSinCos(ang, &s, &c);
    // The offsets are held in locals because Position.x is overwritten before the new z is
    // computed. The turn is about the vertical through the target, so heights stay: with s = 1 and
    // c = 0, an offset of (0,5) in x and z becomes (5,0).
    const Float px = cam->Position.x - cam->Target.x, pz = cam->Position.z - cam->Target.z;
    cam->Position.x = cam->Target.x + c * px + s * pz;
    cam->Position.z = cam->Target.z - s * px + c * pz;
    // The up vector gets the same turn, so a tilted camera keeps its tilt relative to the line of
    // sight.
    const Float ux = cam->UpVector.x, uz = cam->UpVector.z;
    cam->UpVector.x = c * ux + s * uz;
    cam->UpVector.z = -s * ux + c * uz;
}
