// The weapons' one rule for following a node: any object's node as a world
// matrix with an offset, in the object runtime's mirrored-Z frame. Held
// weapons, riders, carried projectiles and blow-backs all place by it.
// The weapon object itself comes with the enemy kinds.
#pragma once
#include "MUMath.h"

namespace Kalvret::NativeData {

class BaseObject;

// The world matrix of node BoneNum of pParentObj's action mesh, then a half
// turn about Y and OffSet as translation. The object must have an action
// mesh with a matrix shot holding that node (a stop otherwise).
void GetBoneMatrix(BaseObject* pParentObj, MUMATRIX* pResult, const MUVECTOR& OffSet, int BoneNum);

}  // namespace Kalvret::NativeData
