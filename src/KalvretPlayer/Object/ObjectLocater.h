// ObjectLocater: where a level object stands, how it is turned and scaled,
// and the matrices its mesh is drawn with. A new target rotation is not shown
// at once: it is eased in by spherical interpolation over IntrpFrame_
// updates, from whatever rotation is on screen when the target changes.
#pragma once
#include "CameraPath/MUMath.h"

namespace Kalvret::NativeData {

class ObjectLocater {
public:
    // Inputs, the matrices and the eased rotations stay unset: the owner sets
    // position, scale and rotation before the first UpdateMatrix.
    ObjectLocater() = default;

    // qRot_ = rotation by rad radians about axis (normalised first).
    void SetRotAxis(const MUVECTOR& axis, float rad);
    // qRot_ = qRot_ x rotation about axis, normalised: a turn about the object's own axis.
    void AddRotAxis(const MUVECTOR& axis, float rad);
    // mRot_ = m and qRot_ = its quaternion; the next UpdateMatrix rebuilds mRot_.
    void SetRotMatrix(const MUMATRIX& m);

    void SetRotIntrpEnable(bool on) { IsRotIntrp_ = on; }
    bool GetRotIntrpEnable() const { return IsRotIntrp_; }
    // Starts an easing of n frames from the rotation on screen to qRot_.
    // Call after the first UpdateMatrix: it marks the locater as seeded.
    void SetRotIntrpFrame(unsigned int n);
    unsigned int GetRotIntrpFrame() const { return IntrpFrame_; }

    // Advances the easing one frame and rebuilds the four matrices.
    void UpdateMatrix();

    const MUMATRIX* GetWorldMatrix() const { return &mWorld_; }
    const MUMATRIX* GetRotateMatrix() const { return &mRot_; }
    const MUMATRIX* GetScaleMatrix() const { return &mScale_; }
    const MUMATRIX* GetPositionMatrix() const { return &mPos_; }

    // Outputs of UpdateMatrix.
    MUMATRIX mRot_;     // the rotation on screen
    MUMATRIX mPos_;     // translation by vPos_
    MUMATRIX mScale_;   // scale, x negated
    MUMATRIX mWorld_;   // mScale_ x mRot_ x mPos_ x diag(1, 1, -1, 1)

    bool     IsRotIntrp_ = true;
    PxUint32 IntrpFrame_ = 10;        // length of an easing in updates; 0 shows targets at once
    PxUint32 IntrpFrameCount_ = 0;    // updates since the current easing started
    MUQUATER qRealRot_;               // the rotation on screen
    MUQUATER qFromRot_;
    MUQUATER qToRot_;
    bool     IsInit_ = false;         // the eased rotations have been seeded

    // Inputs, written by the owner.
    MUVECTOR vPos_;     // position in the level (object-matrix frame)
    MUVECTOR vScale_;   // scale per axis
    MUQUATER qRot_;     // target rotation
};

}  // namespace Kalvret::NativeData
