// The object type numbers that the framework itself tells apart (the kinds'
// whole table is the object factory's).
#pragma once

namespace Kalvret::NativeData {

enum : unsigned int {
    OBJ_TYPE_SOVIETSOLDIER01 = 0,
    OBJ_TYPE_SOVIETSOLDIER03 = 2,
    OBJ_TYPE_SOVIETSOLDIER04 = 3,
    OBJ_TYPE_SOVIETSOLDIER05 = 4,
    OBJ_TYPE_SOVIETSOLDIER07 = 6,
    OBJ_TYPE_SOVIETSOLDIER12 = 11,
    OBJ_TYPE_VIETNAMSOLDIER15 = 14,
    OBJ_TYPE_RIDER_FIRST = 20,          // the riders: 20..32, 81 and 129
    OBJ_TYPE_SOVIETSOLDIER01B = 20,
    OBJ_TYPE_SOVIETSOLDIER03B = 22,
    OBJ_TYPE_SOVIETSOLDIER04B = 23,
    OBJ_TYPE_SOVIETSOLDIER05B = 24,
    OBJ_TYPE_SOVIETSOLDIER07B = 26,
    OBJ_TYPE_SOVIETSOLDIER12B = 31,
    OBJ_TYPE_RIDER_LAST = 32,
    OBJ_TYPE_VIETNAMSOLDIER13B = 32,
    OBJ_TYPE_TANK = 58,
    OBJ_TYPE_TANK_CATERPILLAR = 59,
    OBJ_TYPE_SOVIETSOLDIER09_BOSS = 67,
    OBJ_TYPE_SOVIETSOLDIER11_ST1BOSS = 81,
    OBJ_TYPE_SOVIETSOLDIER11_ST3BOSS = 129,
};

constexpr bool IsRiderType(unsigned int type)
{
    return (type >= OBJ_TYPE_RIDER_FIRST && type <= OBJ_TYPE_RIDER_LAST) || type == OBJ_TYPE_SOVIETSOLDIER11_ST1BOSS ||
           type == OBJ_TYPE_SOVIETSOLDIER11_ST3BOSS;
}

}  // namespace Kalvret::NativeData
