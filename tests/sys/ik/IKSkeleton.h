// A generated 17-node soldier skeleton for the IK tests and benchmark:
// standing, facing model +X, bones along their local X axes. Root 0, hips 1
// at y = 9, spine 2-3-4, arms 10 and 11 on the head; legs 5-6-7 (z = +1) and
// 12-13-14 (z = -1) turned to point down with their Y axes forward; ankles
// at y = 1; feet 8 and 15 turned forward; toes 9 and 16. The two-node
// skinned strip's geometry rides on nodes 0 and 1.
#pragma once
#include "qnSampleModels.h"

#include <memory>

namespace iktest {

constexpr float kThigh = 4.0f, kShin = 4.0f, kFoot = 1.6f;
constexpr int   kSkeletonNodes = 17;

std::unique_ptr<QnSampleModel> MakeIKSkeleton();

}  // namespace iktest
