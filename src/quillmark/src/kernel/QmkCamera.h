// QmkCamera: the look-at camera of every render environment. Eye, target, up
// vector, roll, vertical field of view, clip distances and aspect, with a view
// matrix rebuilt only when eye, target, up or roll changed. Two flags: the
// matrix must be rebuilt; the camera changed since the flag was last read.
#pragma once
#include "QmValueTypes.h"
#include "QmkBase.h"

class QmkCamera : public QmkBase {
public:
    // Tag "QPCM"; eye (0, 0, 200), target origin, up (0, 1, 0), roll 0,
    // fovy 8190, near 1, far 10000; matrix to be rebuilt, not changed.
    QmkCamera();
    ~QmkCamera() override;

    // Eye, target and up: x, y, z stored (w kept); both flags set.
    QmkCamera* SetPosition(QmFloat32 x, QmFloat32 y, QmFloat32 z);
    QmkCamera* SetPosition(const QmVector* v) { return SetPosition(v->x, v->y, v->z); }
    QmkCamera* SetTarget(QmFloat32 x, QmFloat32 y, QmFloat32 z);
    QmkCamera* SetTarget(const QmVector* v) { return SetTarget(v->x, v->y, v->z); }
    QmkCamera* SetUpVector(QmFloat32 x, QmFloat32 y, QmFloat32 z);
    QmkCamera* SetUpVector(const QmVector* v) { return SetUpVector(v->x, v->y, v->z); }
    void      GetPosition(QmVector* out) const { *out = _CamPos; }
    void      GetTarget(QmVector* out) const { *out = _IntPos; }
    void      GetUpVector(QmVector* out) const { *out = _UpVec; }
    QmVector* GetPosition() { return &_CamPos; }
    QmVector* GetTarget() { return &_IntPos; }
    QmVector* GetUpVector() { return &_UpVec; }

    // These mark the camera changed only; the view matrix does not use them.
    void      SetFovy(QmAngle fovy) { _Fovy = fovy; _IsCameraUpdate = 1; }
    void      SetNearPlane(QmFloat32 z) { _ZNear = z; _IsCameraUpdate = 1; }
    void      SetFarPlane(QmFloat32 z) { _ZFar = z; _IsCameraUpdate = 1; }
    void      SetAspectRatio(QmFloat32 a) { _AspectRatio = a; _IsCameraUpdate = 1; }
    QmAngle   GetFovy() const { return _Fovy; }
    QmFloat32 GetNearPlane() const { return _ZNear; }
    QmFloat32 GetFarPlane() const { return _ZFar; }
    QmFloat32 GetAspectRatio() const { return _AspectRatio; }

    // Folds the roll into the up vector, measured from the level frame of eye
    // and target (the current up vector takes no part); the roll itself stays 0.
    QmkCamera* SetRoll(QmAngle roll);
    QmkCamera* AddRoll(QmAngle d) { return SetRoll(d + _CamRoll); }
    QmAngle    GetRoll() const { return _CamRoll; }
    void       GetRoll(QmAngle* out) const { *out = _CamRoll; }

    QmUint32 IsUpdateCamera();  // the changed flag, then cleared
    void     SetUpdateCameraFlag(QmUint32 flag) { _IsCameraUpdate = flag; }

    QmkCamera* UpdateMatrix();  // rebuilds the view matrix when marked
    void       GetMatrix(QmMatrix* out) { UpdateMatrix(); *out = _CameraMatrix; }
    QmMatrix*  GetMatrix() { UpdateMatrix(); return &_CameraMatrix; }

private:
    void _GetCameraMatrix(QmMatrix* m) const;

    QmMatrix  _CameraMatrix;
    QmVector  _CamPos;
    QmVector  _IntPos;
    QmVector  _UpVec;
    QmAngle   _CamRoll;
    QmAngle   _Fovy;
    QmFloat32 _ZNear;
    QmFloat32 _ZFar;
    QmFloat32 _AspectRatio;  // 0 until whoever sets up the camera sets it
    [[maybe_unused]] QmSint32 _Roll;         // spare; the kernel neither reads nor writes it
    QmUint32  _IsMatrixUpdate;
    QmUint32  _IsCameraUpdate;
};
