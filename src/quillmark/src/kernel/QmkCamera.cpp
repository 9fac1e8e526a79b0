// QmkCamera: view matrix and roll.
#include "QmkCamera.h"
#include "QmkMath.h"
#include "Camera/qnCamera.h"

namespace {

// Up vector of a target-roll camera, as qn converts one.
QNS_VECTOR TargetRollUpVector(const QmVector& eye, const QmVector& target, QmAngle roll)
{
    QNS_CAMERA_TARGET_ROLL cam{};
    cam.Position = {eye.x, eye.y, eye.z};
    cam.Target = {target.x, target.y, target.z};
    cam.Roll = roll;
    const QNS_CAMERAPTR ptr{QNF_CAMERATYPE_TARGET_ROLL, &cam};
    QNS_CAMERA_TARGET_UPVECTOR up{};
    qnConvertCameraPointerUpVectorCamera(&up, &ptr);
    return up.UpVector;
}

}  // namespace

// The matrix flag starts set so that the first UpdateMatrix replaces the identity; the camera flag
// starts clear, so IsUpdateCamera reports only later changes.
QmkCamera::QmkCamera()
    : _CamPos(0.0f, 0.0f, 200.0f), _IntPos(0.0f, 0.0f, 0.0f), _UpVec(0.0f, 1.0f, 0.0f), _CamRoll(0), _Fovy(8190),
      _ZNear(1.0f), _ZFar(10000.0f), _AspectRatio(0.0f), _Roll(0), _IsMatrixUpdate(1), _IsCameraUpdate(0)
{
    SetTag(QMK_TAG('Q', 'P', 'C', 'M'));
    QmkMatrixUnit(&_CameraMatrix);
}

QmkCamera::~QmkCamera() = default;

QmkCamera* QmkCamera::SetPosition(QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    _CamPos.Set(x, y, z);
    // Two flags because each has its own consumer: UpdateMatrix clears the first, IsUpdateCamera
    // the second.
    _IsMatrixUpdate = _IsCameraUpdate = 1;
    return this;
}

QmkCamera* QmkCamera::SetTarget(QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    _IntPos.Set(x, y, z);
    _IsMatrixUpdate = _IsCameraUpdate = 1;
    return this;
}

QmkCamera* QmkCamera::SetUpVector(QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    _UpVec.Set(x, y, z);
    _IsMatrixUpdate = _IsCameraUpdate = 1;
    return this;
}

QmkCamera* QmkCamera::SetRoll(QmAngle roll)
{
    // The roll is turned into an up vector from the present position and target, so set those
    // first; moving either later does not recompute it.
    const QNS_VECTOR up = TargetRollUpVector(_CamPos, _IntPos, roll);
    SetUpVector(up.x, up.y, up.z);
    // The up vector now carries the roll; a remaining angle would make _GetCameraMatrix apply a
    // second one.
    _CamRoll = 0;
    _IsMatrixUpdate = _IsCameraUpdate = 1;
    return this;
}

QmUint32 QmkCamera::IsUpdateCamera()
{
    // Reading consumes the flag: a second call gives 0 until a setter runs again.
    const QmUint32 flag = _IsCameraUpdate;
    _IsCameraUpdate = 0;
    return flag;
}

QmkCamera* QmkCamera::UpdateMatrix()
{
    if (_IsMatrixUpdate) {
        _GetCameraMatrix(&_CameraMatrix);
        _IsMatrixUpdate = 0;
    }
    return this;
}

void QmkCamera::_GetCameraMatrix(QmMatrix* out) const
{
    QmVector z;
    QmkPointToVector(&z, &_CamPos, &_IntPos);
    QmkVectorNormalize(&z, nullptr);
    // The up vector made perpendicular to z.
    const QmFloat32 d = QmkVectorInnerProduct(&z, &_UpVec);
    QmVector y;
    // With up (0, 1, 0) and z (0, 0.6, 0.8), d is 0.6 and y becomes (0, 0.64, -0.48), normalised
    // to (0, 0.8, -0.6). An up vector parallel to z leaves no direction for y.
    y.Set(_UpVec.x - z.x * d, _UpVec.y - z.y * d, _UpVec.z - z.z * d, 0.0f);
    QmkVectorNormalize(&y, nullptr);
    QmVector x;
    // x is y cross z, already of unit length because both are perpendicular unit vectors.
    x.Set(y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x, 0.0f);

    QmFloat32* m = out->m;
    // The axes fill the rows of the column-major matrix, which makes the rotation the inverse of
    // the camera's own.
    m[0] = x.x; m[4] = x.y; m[8] = x.z;
    m[1] = y.x; m[5] = y.y; m[9] = y.z;
    m[2] = z.x; m[6] = z.y; m[10] = z.z;
    m[3] = m[7] = m[11] = 0.0f;
    // These offsets bring the camera position to the origin: at (0, 0, 200) with z (0, 0, 1),
    // m[14] is -200.
    m[12] = -QmkVectorInnerProduct(&x, &_CamPos);
    m[13] = -QmkVectorInnerProduct(&y, &_CamPos);
    m[14] = -QmkVectorInnerProduct(&z, &_CamPos);
    m[15] = 1.0f;

    // Roll about the view axis: R x view.
    const QmFloat32 r = -QmFloat32(_CamRoll) * QMK_ANGLE_TO_RAD;
    QmMatrix roll;
    QmkMatrixUnit(&roll);
    QmkMatrixRotateZRadian(&roll, r, nullptr);
    // The roll multiplies from the left, so it acts after the view transform; out is both operand
    // and result.
    QmkMatrixMul(out, &roll, out);
}
