// Cameras: DvQnCamera, the engine's wrapper of a graphics-library camera kept
// in target/up-vector form (eye, target, up, field of view, aspect, near and
// far) with cached vectors, the roll angle and a lazily built view matrix;
// DvCamera, the camera resource (a container owning one wrapper), with moves,
// turns, look-at forms and the projection of world points onto a DvScreen.
// Angles are 65536 units a turn.
#pragma once
#include "Camera/qnCamera.h"
#include "DvContainer.h"
#include "PxChunk.h"
#include "PxMathTypes.h"
#include "harw/DvQnBinChunk.h"

class DvScreen;
class DvCameraMotion;

class DvQnCamera {
public:
    // Type 383 on its own record; eye at the origin, target (0, 0, 1), up
    // (0, 1, 0), roll 0, fovy 8191, aspect 4/3, near 1, far 10000.
    DvQnCamera();
    DvQnCamera(const PxVector* position, const PxVector* target, PxAngle roll);
    explicit DvQnCamera(const DvQnCamera* src);
    // The defaults, then SetUp(image, size).
    DvQnCamera(void* image, PxUint32 size);
    ~DvQnCamera() = default;
    DvQnCamera(const DvQnCamera&) = delete;   // points at its own record
    DvQnCamera& operator=(const DvQnCamera&) = delete;

    // Target-and-roll (255, roll kept), target/up-vector (383), target/up-
    // target (639) and rotation (3135) cameras convert into this camera's
    // record. Any other type stops the debug configuration; release leaves
    // the record unchanged.
    void SetCamera(PxUint32 type, const void* camera);
    // The first camera of a camera file image (size bytes) through
    // SetCamera. An image without a camera is no camera image: false, and
    // the camera is left as it was.
    bool SetUp(void* image, PxUint32 size);

    // Eye, target and up mark the view matrix for rebuilding.
    void      SetPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void      SetTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void      SetUpVector(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    PxVector* GetPosition();   // the cached vector, refreshed; w 1
    PxVector* GetTarget();
    PxVector* GetUpVector();
    void      GetPosition(PxVector* v) { *v = *GetPosition(); }
    void      GetTarget(PxVector* v) { *v = *GetTarget(); }
    void      GetUpVector(PxVector* v) { *v = *GetUpVector(); }

    // SetRoll recomputes the up vector from eye, target and the angle;
    // AddRoll turns the current up vector about the viewing axis.
    void    SetRoll(PxAngle angle);
    void    AddRoll(PxAngle angle);
    PxAngle GetRoll() const { return m_Roll; }

    // The view matrix does not depend on these.
    void      SetFovy(PxAngle fovy) { m_Camera.Fovy = fovy; }
    void      SetAspect(PxFloat32 aspect) { m_Camera.Aspect = aspect; }
    void      SetZNear(PxFloat32 znear) { m_Camera.ZNear = znear; }
    void      SetZFar(PxFloat32 zfar) { m_Camera.ZFar = zfar; }
    PxAngle   GetFovy() const { return m_Camera.Fovy; }
    PxFloat32 GetAspect() const { return m_Camera.Aspect; }
    PxFloat32 GetZNear() const { return m_Camera.ZNear; }
    PxFloat32 GetZFar() const { return m_Camera.ZFar; }

    const PxMatrix* GetMatrix();              // rebuilt when marked
    void            GetMatrix(PxMatrix* out);
    void            SetMatrixInvalid() { m_matrix_invalid = true; }

    // Moves eye and/or target in world space, or along the camera's axes.
    void Translate(PxFloat32 x, PxFloat32 y, PxFloat32 z, bool bPosition, bool bTarget);
    void TranslateLocal(PxFloat32 x, PxFloat32 y, PxFloat32 z, bool bPosition, bool bTarget);
    // Turns the eye about the target: aRotateY horizontally, then aRotateX
    // vertically, then rolls by aRotateZ.
    void RotateTarget(PxAngle aRotateX, PxAngle aRotateY, PxAngle aRotateZ);

    // World point onto the screen (the current environment's when scn is
    // null). False outside the near..far depth range (nothing written), or
    // with no screen; otherwise x and y are written and the result says
    // whether they lie within the draw rectangle, edges included. mtx is
    // not applied.
    bool CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxFloat32* x, PxFloat32* y,
                             const DvScreen* scn);
    bool CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxVector* screen, const DvScreen* scn);
    bool CheckInnerProjection(const PxMatrix* mtx, const PxVector* position, const DvScreen* scn);
    bool CheckInnerSphere(const PxMatrix* mtx, const PxVector* center, PxFloat32 radius, const DvScreen* scn);

    // The motion's camera at frame becomes this camera; aspectDisable keeps
    // the aspect set before. A motion without a camera changes nothing.
    bool ExecMotion(const DvQnCameraMotion* motion, PxFloat32 frame, bool aspectDisable);
    // view = (the motion's view at frame) x (this camera's plain view); the
    // matrix then counts as valid until the camera changes.
    bool ExecOffsetMotion(const DvQnCameraMotion* motion, PxFloat32 frame);

    void CopyCamera(const DvQnCamera* src);
    // view = view x reflection about x X + y Y + z Z + w = 0; the matrix then
    // counts as valid. A zero normal leaves the view as it is.
    void SetMirrorMatrix(PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w);
    const QNS_CAMERAPTR* GetCameraPtr() const { return &m_CameraPtr; }
    QNS_CAMERA_TARGET_UPVECTOR*       GetRecord() { return static_cast<QNS_CAMERA_TARGET_UPVECTOR*>(m_CameraPtr.pCamera); }
    const QNS_CAMERA_TARGET_UPVECTOR* GetRecord() const
    {
        return static_cast<const QNS_CAMERA_TARGET_UPVECTOR*>(m_CameraPtr.pCamera);
    }

private:
    void _initialize();
    void _refresh();   // cached vectors from the record

    QNS_CAMERAPTR              m_CameraPtr;
    PxVector                   m_vPos;
    PxVector                   m_vTarget;
    PxVector                   m_vUp;
    PxMatrix                   m_Matrix;
    QNS_CAMERA_TARGET_UPVECTOR m_Camera;
    PxAngle                    m_Roll;
    QNS_VECTOR2D               m_Center;   // copied by CopyCamera only
    bool                       m_matrix_invalid;
};

class DvCamera : public DvContainer {
public:
    DvCamera();
    DvCamera(const PxVector* vPosition, const PxVector* vTarget, PxAngle aRoll);
    // Keeps a copy of the chunk as its image; the camera is the default one.
    explicit DvCamera(const PxChunk* chunk);
    explicit DvCamera(DvCamera* camera);
    ~DvCamera() override;   // deletes the wrapper when ready

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    DvQnCamera* _getHandle() { return _dv_handle; }

    void        SetCamera(PxUint32 type, const void* camera);
    PxUint32    GetQNCameraType() const;
    const QNS_CAMERA_TARGET_UPVECTOR* GetQNCamera() const;

    void      SetPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void      SetPosition(const PxVector* v) { SetPosition(v->x, v->y, v->z); }
    void      SetTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void      SetTarget(const PxVector* v) { SetTarget(v->x, v->y, v->z); }
    void      SetUpVector(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void      SetUpVector(const PxVector* v) { SetUpVector(v->x, v->y, v->z); }
    PxVector* GetPosition();
    PxVector* GetTarget();
    PxVector* GetUpVector();
    void      GetPosition(PxVector* v);
    void      GetTarget(PxVector* v);
    void      GetUpVector(PxVector* v);

    void    SetRoll(PxAngle roll);
    PxAngle GetRoll() const;
    void    GetRoll(PxSint32* roll) const { *roll = GetRoll(); }
    void    AddRoll(PxAngle roll);

    void      SetQNFovy(PxAngle fovy);
    void      SetQNAspect(PxFloat32 aspect);
    void      SetQNZNear(PxFloat32 znear);
    void      SetQNZFar(PxFloat32 zfar);
    PxAngle   GetQNFovy() const;
    PxFloat32 GetQNAspect() const;
    PxFloat32 GetQNZNear() const;
    PxFloat32 GetQNZFar() const;
    // fovy = 2 atan(tan(fovx / 2) / aspect), fovx / 2 an integer division.
    void      SetQNFovx(PxAngle fovx);

    const PxMatrix* GetMatrix();   // null without a wrapper
    void            GetMatrix(PxMatrix* out);

    void SetLookAt(const PxVector* vPosition, const PxVector* vTarget, PxAngle aRoll);
    void SetLookAt(const PxVector* vPosition, const PxVector* vTarget);
    // Target fLength ahead of the eye along -Z turned by vRotation (X, Y, Z order).
    void SetLookAt(const PxVector* vPosition, const PxRotation* vRotation, PxFloat32 fLength, PxAngle aRoll);
    void SetLookAt(const PxVector* vPosition, const PxRotation* vRotation, PxFloat32 fLength);
    // Eye = the matrix's translation, target = the matrix applied to (0, 0, -fLength).
    void SetLookAt(const PxMatrix* pMatrix, PxFloat32 fLength);

    void Translate(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void Translate(const PxVector* v) { Translate(v->x, v->y, v->z); }
    void TranslateX(PxFloat32 d) { Translate(d, 0.0f, 0.0f); }
    void TranslateY(PxFloat32 d) { Translate(0.0f, d, 0.0f); }
    void TranslateZ(PxFloat32 d) { Translate(0.0f, 0.0f, d); }
    void TranslatePosition(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void TranslatePosition(const PxVector* v) { TranslatePosition(v->x, v->y, v->z); }
    void TranslateTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void TranslateTarget(const PxVector* v) { TranslateTarget(v->x, v->y, v->z); }
    void TranslateLocal(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void TranslateLocal(const PxVector* v) { TranslateLocal(v->x, v->y, v->z); }
    void TranslateLocalX(PxFloat32 d) { TranslateLocal(d, 0.0f, 0.0f); }
    void TranslateLocalY(PxFloat32 d) { TranslateLocal(0.0f, d, 0.0f); }
    void TranslateLocalZ(PxFloat32 d) { TranslateLocal(0.0f, 0.0f, d); }
    void TranslateLocalPosition(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void TranslateLocalPosition(const PxVector* v) { TranslateLocalPosition(v->x, v->y, v->z); }
    void TranslateLocalTarget(PxFloat32 x, PxFloat32 y, PxFloat32 z);
    void TranslateLocalTarget(const PxVector* v) { TranslateLocalTarget(v->x, v->y, v->z); }

    // Turns the view about the eye: pitch by x, yaw by y; then rolls by z.
    void Rotate(PxAngle fRotateX, PxAngle fRotateY, PxAngle fRotateZ);
    void Rotate(const PxRotation* vRotate) { Rotate(vRotate->x, vRotate->y, vRotate->z); }
    void RotateX(PxAngle a) { Rotate(a, 0, 0); }
    void RotateY(PxAngle a) { Rotate(0, a, 0); }
    void RotateZ(PxAngle a) { AddRoll(a); }
    void RotateTarget(PxAngle x, PxAngle y, PxAngle z);
    void RotateTarget(const PxRotation* r) { RotateTarget(r->x, r->y, r->z); }
    void RotateTargetX(PxAngle a) { RotateTarget(a, 0, 0); }
    void RotateTargetY(PxAngle a) { RotateTarget(0, a, 0); }
    void RotateTargetZ(PxAngle a) { AddRoll(a); }

    bool CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxFloat32* x, PxFloat32* y,
                             const DvScreen* scn);
    bool CalculateProjection(const PxMatrix* mtx, const PxVector* position, PxVector* screen, const DvScreen* scn);
    bool CheckInnerProjection(const PxMatrix* mtx, const PxVector* position, const DvScreen* scn);
    bool CheckInnerSphere(const PxMatrix* mtx, const PxVector* center, PxFloat32 radius, const DvScreen* scn);

    // The motion at its current frame; a null motion changes nothing. True.
    bool ExecMotion(DvCameraMotion* motion, bool aspectDisable);
    bool ExecOffsetMotion(DvCameraMotion* motion);

    bool CopyCamera(DvCamera* camera);   // false when either has no wrapper
    bool SetMirrorMatrix(PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w);
    bool SetMirrorMatrix(const PxVector* plane) { return SetMirrorMatrix(plane->x, plane->y, plane->z, plane->w); }
    bool ResetMirrorMatrix();   // the next GetMatrix rebuilds the plain view

private:
    void _finishConstruction();

    DvQnCamera* _dv_handle;
    [[maybe_unused]] PxMatrix* _dv_camera_matrix;   // not set by these operations
};

// A camera motion of a camera file image ("QHCA" camera, "QHMC" motion),
// with its own current frame.
class DvCameraMotion : public DvContainer {
public:
    // Ready with TTL 0 unless the container could not be made.
    DvCameraMotion(void* image, PxUint32 size);
    ~DvCameraMotion() override;   // deletes the wrapper when ready

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    void      SetFrame(PxFloat32 frame) { _dv_frame = frame; }
    PxFloat32 GetFrame() const { return _dv_frame; }
    void      AddFrame(PxFloat32 frame) { _dv_frame += frame; }
    // Start and end frame of the motion; 0 when not ready.
    PxFloat32 GetMinMotionFrame() const;
    PxFloat32 GetMaxMotionFrame() const;
    DvQnCameraMotion* GetMotion() const { return _dv_handle; }
    QNS_MOTION*       GetQnMotion() const { return _dv_handle ? _dv_handle->GetMotion() : nullptr; }

private:
    DvQnCameraMotion* _dv_handle;
    PxFloat32         _dv_frame;
};
