// Cameras: the graphics-library camera wrapper and the camera container.
// Sections: [wrapper] [projection] [container]
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "PxError.h"
#include "System/qnSystem.h"
#include "ZtMath.h"
#include "ZtScalar.h"

#include <cmath>
#include <csignal>
#include <cstring>

namespace {

// Cameras in two layers: a wrapper that owns one target/up-vector record, and a container that
// forwards to it and checks that it exists. Other camera forms are converted to that record on the
// way in. The record is the source of truth; the position, target and up vectors handed out are
// copies, and the view matrix is rebuilt when it is next asked for after a change. Mirror and
// offset motion alter that cached matrix and not the record. Projection and culling use the same
// matrix together with a screen.
const PxVector kZero(0.0f, 0.0f, 0.0f, 0.0f);
const PxVector kUp(0.0f, 1.0f, 0.0f, 1.0f);

QNS_VECTOR QnVector(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    QNS_VECTOR v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// With w = 1 the copies can be used as points in matrix transforms.
void ToCached(PxVector* cached, const QNS_VECTOR& v) { *cached = PxVector(v.x, v.y, v.z, 1.0f); }

// The screen a projection uses: the given one, else the current environment's.
const DvScreen* ProjectionScreen(const DvScreen* scn)
{
    if (scn) return scn;
    // There may be no current environment, so callers must handle a null screen.
    DvEnv* env = DvEnvGet();
    return env ? env->GetScreen() : nullptr;
}

// Pixels per unit at depth 1 for a screen of the draw rectangle's height.
PxFloat32 FocalLength(const DvScreen* scn, PxAngle fovy)
{
    PxFloat32 sx, sy, ex, ey;
    scn->GetRect(&sx, &sy, &ex, &ey);
    // Half the height divided by the tangent of half the angle: 480 pixels at 90 degrees give 480
    // / (2 x 1) = 240.
    return (ey - sy) / (2.0f * ZtTan(fovy / 2));
}

}  // namespace

// ---- [wrapper] ------------------------------------------------------------------

DvQnCamera::DvQnCamera() { _initialize(); }

// The defaults come first because the setters need the record pointer. Roll comes last because the
// up vector is worked out from the line between position and target.
DvQnCamera::DvQnCamera(const PxVector* position, const PxVector* target, PxAngle roll)
{
    _initialize();
    SetPosition(position->x, position->y, position->z);
    SetTarget(target->x, target->y, target->z);
    SetRoll(roll);
}

// A null source leaves the default camera in place.
DvQnCamera::DvQnCamera(const DvQnCamera* src)
{
    _initialize();
    CopyCamera(src);
}

// The result of SetUp isn't reported here; if the image holds no camera, the defaults remain.
DvQnCamera::DvQnCamera(void* image, PxUint32 size)
{
    _initialize();
    SetUp(image, size);
}

bool DvQnCamera::SetUp(void* image, PxUint32 size)
{
    // Starts as null so that an image without a camera can be told from one with a camera; on
    // failure the present camera is untouched.
    QNS_CAMERAPTR* camera = nullptr;
    smpBinSetUpCamera(&camera, nullptr, image, size);
    if (!camera || !camera->pCamera) return false;
    SetCamera(camera->fType, camera->pCamera);
    return true;
}

void DvQnCamera::_initialize()
{
    m_Camera = QNS_CAMERA_TARGET_UPVECTOR{};
    m_CameraPtr.fType = QNF_CAMERATYPE_TARGET_UPVECTOR;
    // Must be set before the setters below, which go through the record.
    m_CameraPtr.pCamera = &m_Camera;
    m_Roll = 0;
    m_Center = QNS_VECTOR2D{};
    ZtUnitMatrix(&m_Matrix);
    SetPosition(0.0f, 0.0f, 0.0f);
    SetTarget(0.0f, 0.0f, 1.0f);
    SetUpVector(0.0f, 1.0f, 0.0f);
    // Derives the up vector from the position and target just set, so it follows them.
    SetRoll(0);
    m_Camera.Fovy = 8191;
    m_Camera.Aspect = 4.0f / 3.0f;
    m_Camera.ZNear = 1.0f;
    m_Camera.ZFar = 10000.0f;
    m_matrix_invalid = true;
}

// Brings the three vector copies back in line after something has written to the record directly.
void DvQnCamera::_refresh()
{
    const QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    ToCached(&m_vPos, c->Position);
    ToCached(&m_vTarget, c->Target);
    ToCached(&m_vUp, c->UpVector);
}

// Accepts any of four camera forms and stores it as a target/up-vector record. The source is read
// during the call and not kept, so it may be a temporary.
void DvQnCamera::SetCamera(PxUint32 type, const void* camera)
{
    QNS_CAMERAPTR src{type, const_cast<void*>(camera)};
    switch (type) {
    case QNF_CAMERATYPE_TARGET_ROLL:
        // Of the four forms, this is the one from which the roll angle is taken; the others leave
        // m_Roll as it was.
        m_Roll = static_cast<const QNS_CAMERA_TARGET_ROLL*>(camera)->Roll;
        [[fallthrough]];
    case QNF_CAMERATYPE_TARGET_UPVECTOR:
    case QNF_CAMERATYPE_TARGET_UPTARGET:
    case QNF_CAMERATYPE_ROTATION: {
        // Converting into a local first keeps the source intact while it is read, even if it is
        // this wrapper's own record.
        QNS_CAMERA_TARGET_UPVECTOR converted;
        qnConvertCameraPointerUpVectorCamera(&converted, &src);
        m_Camera = converted;
        break;
    }
    // An unknown form leaves the record unchanged; a debug build also prints a message and raises
    // a trap.
    default: {
#if PX_DEBUG
        // "Not supported" in the system's own text (Shift-JIS), then the stop.
        static const char kText[] = {char(0x94), char(0xF1), char(0x91), char(0xCE), char(0x89), char(0x9E), 0};
        PxPrint("%s", kText);
        PxPrint("Assertion failed.\n");
        std::raise(SIGTRAP);
#endif
        break;
    }
    }
    _refresh();
    m_matrix_invalid = true;
}

// Changes the record and its copy together and marks the matrix stale. The up vector isn't worked
// out again, so a roll meant for the new line of sight has to be set afterwards.
void DvQnCamera::SetPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    c->Position = QnVector(x, y, z);
    m_matrix_invalid = true;
    ToCached(&m_vPos, c->Position);
}

void DvQnCamera::SetTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    c->Target = QnVector(x, y, z);
    m_matrix_invalid = true;
    ToCached(&m_vTarget, c->Target);
}

// Leaves m_Roll alone, so GetRoll doesn't reflect an up vector set this way.
void DvQnCamera::SetUpVector(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    c->UpVector = QnVector(x, y, z);
    m_matrix_invalid = true;
    ToCached(&m_vUp, c->UpVector);
}

// The pointer leads to the wrapper's copy: writing through it doesn't move the camera, and the
// next refresh overwrites it. Use SetPosition to move.
PxVector* DvQnCamera::GetPosition()
{
    if (!GetRecord()) {
        m_vPos = kZero;
        return &m_vPos;
    }
    _refresh();
    return &m_vPos;
}

PxVector* DvQnCamera::GetTarget()
{
    if (!GetRecord()) {
        m_vTarget = kZero;
        return &m_vTarget;
    }
    _refresh();
    return &m_vTarget;
}

PxVector* DvQnCamera::GetUpVector()
{
    if (!GetRecord()) {
        // Without a record the up vector falls back to +Y, since a zero vector would give no
        // direction.
        m_vUp = kUp;
        return &m_vUp;
    }
    _refresh();
    return &m_vUp;
}

// Sets an absolute roll by passing the camera through its target-and-roll form and back. The up
// vector is replaced, so one given to SetUpVector before is lost.
void DvQnCamera::SetRoll(PxAngle angle)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    // The target-and-roll form of this camera, field by field.
    QNS_CAMERA_TARGET_ROLL roll{};
    // The conversion writes over the whole record, so the lens values and user data have to travel
    // with it.
    roll.User = c->User;
    roll.Fovy = c->Fovy;
    roll.Aspect = c->Aspect;
    roll.ZNear = c->ZNear;
    roll.ZFar = c->ZFar;
    roll.Position = c->Position;
    roll.Target = c->Target;
    roll.Roll = angle;
    const QNS_CAMERAPTR src{QNF_CAMERATYPE_TARGET_ROLL, &roll};
    qnConvertCameraPointerUpVectorCamera(c, &src);
    m_Roll = angle;
    _refresh();
    m_matrix_invalid = true;
}

// Turns the present up vector further, where SetRoll starts afresh from the line of sight; an up
// vector set by hand is thus kept as the starting point.
void DvQnCamera::AddRoll(PxAngle angle)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    qnRollUpVectorCamera(c, angle);
    // Past the range the sum wraps, by whole turns, as the angle itself does.
    m_Roll = PxAngle(PxUint32(m_Roll) + PxUint32(angle));
    _refresh();
    m_matrix_invalid = true;
}

const PxMatrix* DvQnCamera::GetMatrix()
{
    if (!m_CameraPtr.pCamera) return nullptr;
    // Several changes in a row cost one rebuild. A mirrored or offset matrix is returned as it is,
    // because those methods clear the flag after writing it.
    if (m_matrix_invalid) {
        qnMakeCameraPointerViewMatrix(m_Matrix.QNGLCast(), &m_CameraPtr);
        m_matrix_invalid = false;
    }
    return &m_Matrix;
}

void DvQnCamera::GetMatrix(PxMatrix* out)
{
    // With no camera the caller's matrix keeps its contents.
    if (const PxMatrix* m = GetMatrix()) *out = *m;
}

// Moving both ends by the same amount keeps the viewing direction; moving one end turns the
// camera.
void DvQnCamera::Translate(PxFloat32 x, PxFloat32 y, PxFloat32 z, bool bPosition, bool bTarget)
{
    const QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    // c points at the live record, but SetPosition leaves Target alone, so the next line still
    // reads the original target.
    if (bPosition) SetPosition(c->Position.x + x, c->Position.y + y, c->Position.z + z);
    if (bTarget) SetTarget(c->Target.x + x, c->Target.y + y, c->Target.z + z);
}

void DvQnCamera::TranslateLocal(PxFloat32 x, PxFloat32 y, PxFloat32 z, bool bPosition, bool bTarget)
{
    const QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    // The move is made on a copy so that just the chosen ends are written back.
    QNS_CAMERA_TARGET_UPVECTOR moved = *c;
    qnMoveUpVectorCameraLocal(&moved, x, y, z);
    if (bPosition) SetPosition(moved.Position.x, moved.Position.y, moved.Position.z);
    if (bTarget) SetTarget(moved.Target.x, moved.Target.y, moved.Target.z);
}

// Swings the eye about the target: the level turn first, then the vertical one, then the roll. The
// order matters, as each step starts from the result of the one before.
void DvQnCamera::RotateTarget(PxAngle aRotateX, PxAngle aRotateY, PxAngle aRotateZ)
{
    QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    if (!c) return;
    qnRotateUpVectorCameraLevelAroundTarget(c, aRotateY);
    qnRotateUpVectorCameraAroundTargetV(c, aRotateX);
    _refresh();
    m_matrix_invalid = true;
    AddRoll(aRotateZ);
}

namespace {
// The motion's camera at frame, in buf (the typed pointer, then the record).
struct EvaluatedCamera {
    // Aligned to 8 because the buffer begins with a structure holding a pointer. The camera is
    // read out of it while it is still in scope.
    alignas(8) unsigned char buf[qnsCameraMotionBufferSize];
    QNS_CAMERAPTR* ptr() { return reinterpret_cast<QNS_CAMERAPTR*>(buf); }
};
}  // namespace

// Replaces the whole camera with the motion's camera at the given frame. A missing motion changes
// nothing and still returns true.
bool DvQnCamera::ExecMotion(const DvQnCameraMotion* motion, PxFloat32 frame, bool aspectDisable)
{
    if (!motion || !motion->GetCamera() || !motion->GetCamera()->pCamera) return true;
    // SetCamera overwrites the record, aspect included, so the old value is saved for callers that
    // want to keep their own.
    const PxFloat32 aspect = m_Camera.Aspect;
    EvaluatedCamera cam;
    qnCalcCameraMotion(cam.ptr(), motion->GetCamera(), motion->GetMotion(), frame);
    SetCamera(cam.ptr()->fType, cam.ptr()->pCamera);
    if (aspectDisable) m_Camera.Aspect = aspect;
    return true;
}

// Lays the motion over the present view without touching the record. The next setter call marks
// the matrix stale and so drops the offset; it has to be applied again for each new view.
bool DvQnCamera::ExecOffsetMotion(const DvQnCameraMotion* motion, PxFloat32 frame)
{
    if (!motion || !motion->GetCamera() || !motion->GetCamera()->pCamera) return true;
    // Forces a rebuild from the record. Otherwise a second call would multiply its offset onto the
    // first.
    m_matrix_invalid = true;
    const PxMatrix* view = GetMatrix();
    if (!view) return true;
    EvaluatedCamera cam;
    qnCalcCameraMotion(cam.ptr(), motion->GetCamera(), motion->GetMotion(), frame);
    PxMatrix offset;
    ZtUnitMatrix(&offset);
    qnMakeCameraPointerViewMatrix(offset.QNGLCast(), cam.ptr());
    // view points at m_Matrix, which is also the destination, so the product needs a separate
    // copy.
    const PxMatrix plain = *view;
    ZtMulMatrix(&m_Matrix, &offset, &plain);
    // Marked valid so that GetMatrix returns the product and doesn't rebuild the plain view.
    m_matrix_invalid = false;
    return true;
}

void DvQnCamera::CopyCamera(const DvQnCamera* src)
{
    if (!src) return;
    m_CameraPtr.fType = src->m_CameraPtr.fType;
    // Points at this object's own record, so the two cameras share no storage and either may be
    // deleted first.
    m_CameraPtr.pCamera = &m_Camera;
    m_vPos = src->m_vPos;
    m_vTarget = src->m_vTarget;
    m_vUp = src->m_vUp;
    m_Matrix = src->m_Matrix;
    m_Roll = src->m_Roll;
    m_Center = src->m_Center;
    // The matrix and its flag are copied as a pair, so a mirror or offset in effect on the source
    // carries over.
    m_matrix_invalid = src->m_matrix_invalid;
    qnConvertCameraPointerUpVectorCamera(&m_Camera, &src->m_CameraPtr);
    // The wrapper always holds the target/up-vector form.
    m_CameraPtr.fType = QNF_CAMERATYPE_TARGET_UPVECTOR;
}

// Multiplies the view by a reflection in the plane with normal x, y, z and offset w. For the plane
// 0, 1, 0, -2, r.m[5] becomes -1 and r.m[13] becomes 4, so y turns into 4 - y: a point at height 0
// goes to 4, mirrored about height 2.
void DvQnCamera::SetMirrorMatrix(PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w)
{
    const PxFloat32 n = x * x + y * y + z * z;
    if (n == 0.0f) return;   // no plane: the view stays as it is
    const PxFloat32 a = x / n, b = y / n, c = z / n, d = w / n;
    PxMatrix r;
    ZtUnitMatrix(&r);
    r.m[0] = 1.0f - 2.0f * a * a;
    r.m[1] = r.m[4] = -2.0f * a * b;
    r.m[2] = r.m[8] = -2.0f * a * c;
    r.m[5] = 1.0f - 2.0f * b * b;
    r.m[6] = r.m[9] = -2.0f * b * c;
    r.m[10] = 1.0f - 2.0f * c * c;
    r.m[12] = -2.0f * a * d;
    r.m[13] = -2.0f * b * d;
    r.m[14] = -2.0f * c * d;
    // A copy is needed because m_Matrix is both a factor and the result.
    const PxMatrix view = m_Matrix;
    ZtMulMatrix(&m_Matrix, &view, &r);
    // Keeps GetMatrix from rebuilding the view without the mirror.
    m_matrix_invalid = false;
}

// ---- [projection] ------------------------------------------------------------------

bool DvQnCamera::CalculateProjection(const PxMatrix*, const PxVector* position, PxFloat32* x, PxFloat32* y,
                                     const DvScreen* scn)
{
    // The matrix argument is unnamed and ignored; the camera's own view matrix is used.
    const QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    const PxMatrix* view = GetMatrix();
    if (!c || !view) return false;
    PxVector p;
    ZtCalcPoint(&p, view, position);
    // The camera looks along -z, so visible depths lie between -ZFar and -ZNear: with ZNear 1, a
    // point at z = -0.5 is rejected. On this path x and y aren't written.
    if (p.z > -c->ZNear || p.z < -c->ZFar) return false;
    scn = ProjectionScreen(scn);
    if (!scn) return false;
    PxFloat32 cx, cy, sx, sy, ex, ey;
    scn->GetCenter(&cx, &cy);
    scn->GetRect(&sx, &sy, &ex, &ey);
    const PxFloat32 d = FocalLength(scn, c->Fovy);
    const PxFloat32 focus = qnGetScreenFocusScale();
    // A focus scale near zero counts as 1, which avoids dividing by it.
    const PxFloat32 s = focus > 1e-6f ? 1.0f / focus : 1.0f;
    PxFloat32 px, py;
    if (ZtAbs(p.z) > 1e-6f) {
        // z is negative here, so +x moves right and +y moves up the screen. With centre 320, 240,
        // d = 240 and s = 1, the point 1, 1, -2 lands at 440, 120.
        px = cx - p.x * d / p.z * s;
        py = cy + d * p.y / p.z * s;
    } else {
        px = cx - p.x * d * s;
        py = cy + d * p.y * s;
    }
    *x = px;
    *y = py;
    // The borders count as inside. The coordinates have been written by now, so a caller also gets
    // the place of a point beyond the edge.
    return sx <= px && px <= ex && sy <= py && py <= ey;
}

bool DvQnCamera::CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxVector* screen,
                                     const DvScreen* scn)
{
    // Zeroed because the projection may return without writing them; the caller then gets 0, 0 and
    // false.
    PxFloat32 x = 0.0f, y = 0.0f;
    const bool inside = CalculateProjection(mtx, position, &x, &y, scn);
    screen->x = x;
    screen->y = y;
    screen->z = 0.0f;
    return inside;
}

bool DvQnCamera::CheckInnerProjection(const PxMatrix* mtx, const PxVector* position, const DvScreen* scn)
{
    // Receive coordinates that aren't needed; the result alone counts.
    PxFloat32 x, y;
    return CalculateProjection(mtx, position, &x, &y, scn);
}

bool DvQnCamera::CheckInnerSphere(const PxMatrix*, const PxVector* center, PxFloat32 radius, const DvScreen* scn)
{
    const QNS_CAMERA_TARGET_UPVECTOR* c = GetRecord();
    const PxMatrix* view = GetMatrix();
    if (!c || !view) return false;
    PxVector p;
    ZtCalcPoint(&p, view, center);
    const PxFloat32 r = radius;
    // Rejects a sphere lying wholly before the near plane or wholly past the far plane; one that
    // crosses either plane goes on to the edge tests.
    if (p.z - r > -c->ZNear || p.z + r < -c->ZFar) return false;
    scn = ProjectionScreen(scn);
    if (!scn) return false;
    PxFloat32 cx, cy, sx, sy, ex, ey;
    scn->GetCenter(&cx, &cy);
    scn->GetRect(&sx, &sy, &ex, &ey);
    const PxFloat32 d = FocalLength(scn, c->Fovy);
    const PxFloat32 a = c->Aspect * qnGetScreenFocusScale();
    // Uses the depth of the sphere's far side: z = -10 and radius 2 give 1/12. The smaller scale
    // draws the sphere's edges towards the screen centre, so the test leans towards keeping it.
    const PxFloat32 k = -1.0f / (p.z - r);
    const PxFloat32 ax = a * d * k;
    const PxFloat32 ay = -d * k;
    // ay is negative, so p.y - r gives the lower screen edge. With cy = 240, d = 240, sy = 0 and
    // the scale 1/12, ay is -20: for radius 2, height 15 gives -20 and is rejected, height 14
    // gives 0 and is kept.
    if ((p.y - r) * ay + cy < sy || (p.y + r) * ay + cy > ey) return false;
    if ((p.x + r) * ax + cx < sx || (p.x - r) * ax + cx > ex) return false;
    return true;
}

// ---- [container] --------------------------------------------------------------------

DvCamera::DvCamera() : DvContainer(nullptr), _dv_handle(nullptr), _dv_camera_matrix(nullptr)
{
    // After an error the wrapper stays null and the object isn't marked ready; the forwarding
    // methods below check for that null.
    if (CheckError()) return;
    _dv_handle = new DvQnCamera();
    _finishConstruction();
}

DvCamera::DvCamera(const PxVector* vPosition, const PxVector* vTarget, PxAngle aRoll)
    : DvContainer(nullptr), _dv_handle(nullptr), _dv_camera_matrix(nullptr)
{
    if (CheckError()) return;
    _dv_handle = new DvQnCamera(vPosition, vTarget, aRoll);
    _finishConstruction();
}

DvCamera::DvCamera(const PxChunk* chunk) : DvContainer(chunk), _dv_handle(nullptr), _dv_camera_matrix(nullptr)
{
    if (CheckError()) return;
    _dv_handle = new DvQnCamera();   // the image is kept, not read
    _finishConstruction();
}

DvCamera::DvCamera(DvCamera* camera) : DvContainer(nullptr), _dv_handle(nullptr), _dv_camera_matrix(nullptr)
{
    if (CheckError()) return;
    // The copy gets a wrapper of its own; a null source, or one without a wrapper, gives a default
    // camera.
    _dv_handle = camera && camera->_dv_handle ? new DvQnCamera(camera->_dv_handle) : new DvQnCamera();
    _finishConstruction();
}

// Runs after the wrapper exists, because the destructor deletes it only if the object is ready.
void DvCamera::_finishConstruction()
{
    SetTTL(0);
    SetReady();
}

DvCamera::~DvCamera()
{
    if (CheckReady()) delete _dv_handle;
    _dv_handle = nullptr;
}

void DvCamera::SetCamera(PxUint32 type, const void* camera)
{
    if (_dv_handle) _dv_handle->SetCamera(type, camera);
}
// 0 stands for no wrapper.
PxUint32 DvCamera::GetQNCameraType() const { return _dv_handle ? _dv_handle->GetCameraPtr()->fType : 0; }
const QNS_CAMERA_TARGET_UPVECTOR* DvCamera::GetQNCamera() const
{
    return _dv_handle ? _dv_handle->GetRecord() : nullptr;
}

void DvCamera::SetPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->SetPosition(x, y, z);
}
void DvCamera::SetTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->SetTarget(x, y, z);
}
void DvCamera::SetUpVector(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->SetUpVector(x, y, z);
}
// Null without a wrapper; otherwise the pointer leads to the wrapper's copy and lives as long as
// it does.
PxVector* DvCamera::GetPosition() { return _dv_handle ? _dv_handle->GetPosition() : nullptr; }
PxVector* DvCamera::GetTarget() { return _dv_handle ? _dv_handle->GetTarget() : nullptr; }
PxVector* DvCamera::GetUpVector() { return _dv_handle ? _dv_handle->GetUpVector() : nullptr; }
// Without a wrapper the caller's vector isn't written, so it should hold a usable value
// beforehand.
void DvCamera::GetPosition(PxVector* v)
{
    if (_dv_handle) _dv_handle->GetPosition(v);
}
void DvCamera::GetTarget(PxVector* v)
{
    if (_dv_handle) _dv_handle->GetTarget(v);
}
void DvCamera::GetUpVector(PxVector* v)
{
    if (_dv_handle) _dv_handle->GetUpVector(v);
}

void DvCamera::SetRoll(PxAngle roll)
{
    if (_dv_handle) _dv_handle->SetRoll(roll);
}
PxAngle DvCamera::GetRoll() const { return _dv_handle ? _dv_handle->GetRoll() : 0; }
void DvCamera::AddRoll(PxAngle roll)
{
    if (_dv_handle) _dv_handle->AddRoll(roll);
}

void DvCamera::SetQNFovy(PxAngle fovy)
{
    if (_dv_handle) _dv_handle->SetFovy(fovy);
}
void DvCamera::SetQNAspect(PxFloat32 aspect)
{
    if (_dv_handle) _dv_handle->SetAspect(aspect);
}
void DvCamera::SetQNZNear(PxFloat32 znear)
{
    if (_dv_handle) _dv_handle->SetZNear(znear);
}
void DvCamera::SetQNZFar(PxFloat32 zfar)
{
    if (_dv_handle) _dv_handle->SetZFar(zfar);
}
// Without a wrapper the lens getters return 0, which callers shouldn't divide by.
PxAngle DvCamera::GetQNFovy() const { return _dv_handle ? _dv_handle->GetFovy() : 0; }
PxFloat32 DvCamera::GetQNAspect() const { return _dv_handle ? _dv_handle->GetAspect() : 0.0f; }
PxFloat32 DvCamera::GetQNZNear() const { return _dv_handle ? _dv_handle->GetZNear() : 0.0f; }
PxFloat32 DvCamera::GetQNZFar() const { return _dv_handle ? _dv_handle->GetZFar() : 0.0f; }

// The record holds a vertical angle, so the horizontal one is converted with the current aspect;
// set the aspect first. For 90 degrees at 4:3, tan 45 / 1.333 = 0.75, and twice its arc tangent is
// about 73.7 degrees.
void DvCamera::SetQNFovx(PxAngle fovx)
{
    if (!_dv_handle) return;
    // The aspect may come from a camera file: one that is no number gives no
    // angle, and the vertical field of view stays.
    const PxFloat32 across = ZtTan(fovx / 2) / GetQNAspect();
    if (std::isnan(across)) return;
    SetQNFovy(2 * ZtArcTan(across));
}

const PxMatrix* DvCamera::GetMatrix() { return _dv_handle ? _dv_handle->GetMatrix() : nullptr; }
void DvCamera::GetMatrix(PxMatrix* out)
{
    if (_dv_handle) _dv_handle->GetMatrix(out);
}

// Roll goes last, as it is measured on the new line of sight.
void DvCamera::SetLookAt(const PxVector* vPosition, const PxVector* vTarget, PxAngle aRoll)
{
    SetPosition(vPosition);
    SetTarget(vTarget);
    SetRoll(aRoll);
}

// Keeps the present up vector, where the form with a roll works out a new one.
void DvCamera::SetLookAt(const PxVector* vPosition, const PxVector* vTarget)
{
    SetPosition(vPosition);
    SetTarget(vTarget);
}

void DvCamera::SetLookAt(const PxVector* vPosition, const PxRotation* vRotation, PxFloat32 fLength, PxAngle aRoll)
{
    SetLookAt(vPosition, vRotation, fLength);
    SetRoll(aRoll);
}

void DvCamera::SetLookAt(const PxVector* vPosition, const PxRotation* vRotation, PxFloat32 fLength)
{
    PxMatrix m;
    ZtUnitMatrix(&m);
    ZtRotateMatrixXYZ(&m, &m, vRotation->x, vRotation->y, vRotation->z);
    // Forward is -z. With no rotation, an eye at 0, 0, 5 and a length of 10 give a target at 0, 0,
    // -5.
    const PxVector ahead(0.0f, 0.0f, -fLength, 1.0f);
    PxVector d;
    ZtCalcVector(&d, &m, &ahead);
    SetPosition(vPosition);
    SetTarget(vPosition->x + d.x, vPosition->y + d.y, vPosition->z + d.z);
}

void DvCamera::SetLookAt(const PxMatrix* pMatrix, PxFloat32 fLength)
{
    PxVector eye(0.0f, 0.0f, 0.0f, 1.0f);
    ZtGetMatrixTranslation(&eye, pMatrix);
    const PxVector ahead(0.0f, 0.0f, -fLength, 1.0f);
    PxVector target;
    // Transformed as a point, so the matrix's translation is already in the target and isn't added
    // again, unlike in the rotation form above.
    ZtCalcPoint(&target, pMatrix, &ahead);
    SetPosition(&eye);
    SetTarget(&target);
}

// Shifts along world axes; the TranslateLocal family uses the camera's own axes.
void DvCamera::Translate(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->Translate(x, y, z, true, true);
}
void DvCamera::TranslatePosition(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->Translate(x, y, z, true, false);
}
void DvCamera::TranslateTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->Translate(x, y, z, false, true);
}
void DvCamera::TranslateLocal(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->TranslateLocal(x, y, z, true, true);
}
void DvCamera::TranslateLocalPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->TranslateLocal(x, y, z, true, false);
}
void DvCamera::TranslateLocalTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    if (_dv_handle) _dv_handle->TranslateLocal(x, y, z, false, true);
}

// Turns the view about a fixed eye by swinging the target: x about the side axis, then y about the
// camera's own up axis, then z as added roll.
void DvCamera::Rotate(PxAngle fRotateX, PxAngle fRotateY, PxAngle fRotateZ)
{
    if (!_dv_handle) return;
    // Copied by value, since the getters return pointers into storage that later calls rewrite.
    const PxVector eye = *GetPosition();
    const PxVector up = *GetUpVector();
    PxVector d;
    ZtSubVector(&d, GetTarget(), &eye);
    d.w = 1.0f;
    PxVector r;
    // Up crossed with the viewing direction gives the side axis for the x turn.
    ZtOuterProduct(&r, &up, &d);
    PxQuaternion q;
    PxMatrix m;
    ZtCreateQuaternion(&q, &r, fRotateX);
    ZtQuaternionToMatrix(&m, &q);
    ZtCalcVector(&d, &m, &d);
    PxVector s;
    // Worked out after the x turn, so this axis is square to the new viewing direction and the y
    // turn follows the tilted camera.
    ZtOuterProduct(&s, &d, &r);
    ZtCreateQuaternion(&q, &s, fRotateY);
    ZtQuaternionToMatrix(&m, &q);
    ZtCalcVector(&d, &m, &d);
    SetTarget(eye.x + d.x, eye.y + d.y, eye.z + d.z);
    AddRoll(fRotateZ);
}

// Here the target stays put and the eye moves, the reverse of Rotate.
void DvCamera::RotateTarget(PxAngle x, PxAngle y, PxAngle z)
{
    if (_dv_handle) _dv_handle->RotateTarget(x, y, z);
}

bool DvCamera::CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxFloat32* x, PxFloat32* y,
                                   const DvScreen* scn)
{
    // The matrix is passed along, but the wrapper doesn't use it.
    return _dv_handle && _dv_handle->CalculateProjection(mtx, position, x, y, scn);
}
bool DvCamera::CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxVector* screen,
                                   const DvScreen* scn)
{
    return _dv_handle && _dv_handle->CalculateProjection(mtx, position, screen, scn);
}
bool DvCamera::CheckInnerProjection(const PxMatrix* mtx, const PxVector* position, const DvScreen* scn)
{
    return _dv_handle && _dv_handle->CheckInnerProjection(mtx, position, scn);
}
bool DvCamera::CheckInnerSphere(const PxMatrix* mtx, const PxVector* center, PxFloat32 radius, const DvScreen* scn)
{
    return _dv_handle && _dv_handle->CheckInnerSphere(mtx, center, radius, scn);
}

// Returns true even when there was nothing to play, so the result doesn't show whether the camera
// moved.
bool DvCamera::ExecMotion(DvCameraMotion* motion, bool aspectDisable)
{
    if (motion && _dv_handle) _dv_handle->ExecMotion(motion->GetMotion(), motion->GetFrame(), aspectDisable);
    return true;
}

bool DvCamera::ExecOffsetMotion(DvCameraMotion* motion)
{
    if (motion && _dv_handle) _dv_handle->ExecOffsetMotion(motion->GetMotion(), motion->GetFrame());
    return true;
}

bool DvCamera::CopyCamera(DvCamera* camera)
{
    // Here the result does tell: false means a wrapper was missing on either side and nothing was
    // copied.
    if (!_dv_handle || !camera || !camera->_dv_handle) return false;
    _dv_handle->CopyCamera(camera->_dv_handle);
    return true;
}

bool DvCamera::SetMirrorMatrix(PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w)
{
    // True means a wrapper exists; a zero normal also returns true though the view is unchanged.
    if (!_dv_handle) return false;
    _dv_handle->SetMirrorMatrix(x, y, z, w);
    return true;
}

bool DvCamera::ResetMirrorMatrix()
{
    if (!_dv_handle) return false;
    // Marking the matrix stale is enough: the next GetMatrix rebuilds it from the record, which
    // the mirror didn't touch. An offset motion is dropped in the same way.
    _dv_handle->SetMatrixInvalid();
    return true;
}

// ---- camera motions ----------------------------------------------------------------

DvCameraMotion::DvCameraMotion(void* image, PxUint32 size)
    : DvContainer(image, size), _dv_handle(nullptr), _dv_frame(0.0f)
{
    SetTag(PX_TAG('D', 'C', 'M', 'T'));
    // Without a usable chunk the motion is never marked ready and has no wrapper.
    if (CheckError() || !GetChunk()) return;
    _dv_handle = new DvQnCameraMotion(GetChunk(), DvQnGetResourceSize(GetChunk(), size));
    SetTTL(0);
    SetReady();
}

DvCameraMotion::~DvCameraMotion()
{
    // Ready is set after the wrapper has been created, so the flag tells whether there is one to
    // delete.
    if (CheckReady()) delete _dv_handle;
    _dv_handle = nullptr;
}

// The ready check keeps the null wrapper of a failed load from being used; such a motion reports
// frame 0 for both ends.
PxFloat32 DvCameraMotion::GetMinMotionFrame() const { return CheckReady() ? _dv_handle->GetMinMotionFrame() : 0.0f; }
PxFloat32 DvCameraMotion::GetMaxMotionFrame() const { return CheckReady() ? _dv_handle->GetMaxMotionFrame() : 0.0f; }
