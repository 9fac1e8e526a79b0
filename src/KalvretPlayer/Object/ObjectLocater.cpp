// ObjectLocater: rotation easing and the world matrix.
#include "ObjectLocater.h"

#include <cmath>

namespace Kalvret::NativeData {

void ObjectLocater::SetRotAxis(const MUVECTOR& axis, float rad) { MUQUATERRotationAxis(&qRot_, axis, rad); }

void ObjectLocater::AddRotAxis(const MUVECTOR& axis, float rad)
{
    MUQUATER turn;
    MUQUATERRotationAxis(&turn, axis, rad);
    const MUQUATER product = qRot_ * turn;
    // Normalised because rounding in repeated products would slowly pull the quaternion off unit
    // length.
    MUQUATERRotationNormalize(&qRot_, product);
}

void ObjectLocater::SetRotMatrix(const MUMATRIX& m)
{
    mRot_ = m;
    MUQUATERRotationMatrix(&qRot_, m);
}

void ObjectLocater::SetRotIntrpFrame(unsigned int n)
{
    // Marked as seeded so the next UpdateMatrix does not overwrite qFromRot_ with the target,
    // which would skip the easing.
    IsInit_ = true;
    IntrpFrame_ = n;
    IntrpFrameCount_ = 0;
    qToRot_ = qRot_;
    qFromRot_ = qRealRot_;
}

namespace {

constexpr float kTargetEpsilon = 0.000001f;

bool TargetMoved(const MUQUATER& to, const MUQUATER& target)
{
    // Compares components, so a quaternion and its negative count as different although they
    // describe the same rotation.
    return std::fabs(to.w - target.w) > kTargetEpsilon || std::fabs(to.x - target.x) > kTargetEpsilon ||
           std::fabs(to.y - target.y) > kTargetEpsilon || std::fabs(to.z - target.z) > kTargetEpsilon;
}

}  // namespace

void ObjectLocater::UpdateMatrix()
{
    if (!IsInit_) {
        // The first update starts at the target, so the object does not ease in from unset values.
        qToRot_ = qFromRot_ = qRealRot_ = qRot_;
        IsInit_ = true;
    }
    if (IsRotIntrp_) {
        if (TargetMoved(qToRot_, qRot_)) {
            qToRot_ = qRot_;
            qFromRot_ = qRealRot_;
            IntrpFrameCount_ = 0;
        }
        ++IntrpFrameCount_;
        // The count is raised first: with IntrpFrame_ 10 the first update gives t = 0.1 and the
        // tenth 1.0, later ones being clamped. Zero frames must not reach the division.
        float t = IntrpFrame_ == 0 ? 1.0f : float(IntrpFrameCount_) / float(IntrpFrame_);
        if (t > 1.0f) t = 1.0f;
        MUQUATERSlerp(&qRealRot_, qFromRot_, qToRot_, t);
    } else {
        qRealRot_ = qRot_;
    }

    MUMATRIXIdentity(&mScale_);
    mScale_(0, 0) = -vScale_.x;
    mScale_(1, 1) = vScale_.y;
    mScale_(2, 2) = vScale_.z;

    // The runtime's quaternion matrix is the column-vector one; w negated gives the row-vector matrix.
    MUMATRIXRotationQuaternion(&mRot_, MUQUATER(qRealRot_.x, qRealRot_.y, qRealRot_.z, -qRealRot_.w));

    MUMATRIXIdentity(&mPos_);
    mPos_(3, 0) = vPos_.x;
    mPos_(3, 1) = vPos_.y;
    mPos_(3, 2) = vPos_.z;

    MUMATRIX flipZ;
    MUMATRIXIdentity(&flipZ);
    flipZ(2, 2) = -1.0f;
    MUMATRIXMultiply(&mWorld_, mScale_, mRot_);
    mWorld_ *= mPos_;
    // Applied last, so it also mirrors the translation: vPos_ (1, 2, 3) ends up as (1, 2, -3) in
    // mWorld_.
    mWorld_ *= flipZ;
}

}  // namespace Kalvret::NativeData
