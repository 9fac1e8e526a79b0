// The object kinds' factory: the type table and the creator.
#include "ObjectResourceFactory.h"

#include "BaseNoAutoObject.h"
#include "KVEnemy_GrenadeOnly.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_SoldierKind.h"
#include "KVEnemy_SovietSoldier01.h"
#include "KVEnemy_SovietSoldier02.h"
#include "KVEnemy_SovietSoldier03.h"
#include "KVEnemy_SovietSoldier05.h"
#include "KVEnemy_SovietSoldier06.h"
#include "KVEnemy_SovietSoldier08.h"
#include "KVEnemy_SovietSoldier10.h"
#include "KVEnemy_Tank.h"
#include "KVEnemy_Vehicle.h"
#include "KVEnemy_VietnamSoldier13.h"
#include "KVEnemy_VietnamSoldier14.h"
#include "KVEnemy_VietnamSoldier15.h"
#include "KVEnemy_VietnamSoldier17.h"
#include "KVObj_HindMissile.h"
#include "KVObj_Hollin.h"
#include "KVObj_HumanWithGun.h"
#include "KVObj_RockSt1Boss.h"
#include "KVObj_VehicleGun.h"
#include "KVObj_Rope.h"
#include "KVItemBox.h"
#include "KalvretAssert.h"
#include "ObjectFactory.h"
#include "ObjectTypeID.h"
#include "PxError.h"

#include <bitset>

namespace Kalvret::NativeData {

namespace {

constexpr int kTypeMax = 205;

// type, model bank, model, motion entry, collision bank, id, action table,
// category, circle shadow, flash, material bank, id.
#define GENERIC_OBJECT_TYPES(X)                                            \
    X(52, 128, 0, 1, -1, -1, "m0530_vko_no.adt", 1, 3, false, -1, -1)    \
    X(54, 27, 0, 1, -1, -1, "m0610_afg_no.adt", 1, 2, false, -1, -1)     \
    X(55, 40, 0, 1, -1, -1, "m0620_afg_no.adt", 1, 2, false, -1, -1)     \
    X(56, 122, 2, 3, -1, -1, "m0630_hor_no.adt", 1, 0, false, -1, -1)    \
    X(57, 125, 2, 3, -1, -1, "m0640_hor_no.adt", 1, 0, false, -1, -1)    \
    X(68, 131, 0, 4, 131, 0, "m0290_shp_fr.adt", 1, 0, false, -1, -1)    \
    X(72, 25, 0, 7, -1, -1, "", 1, 1, false, -1, -1)                     \
    X(73, 110, 0, 16, -1, -1, "", 1, 0, false, -1, -1)                   \
    X(74, 110, 1, 7, -1, -1, "", 1, 0, false, -1, -1)                    \
    X(78, 121, 0, 1, -1, -1, "", 1, 0, false, -1, -1)                    \
    X(82, 123, 0, 3, -1, -1, "", 1, 0, false, -1, -1)                    \
    X(83, 123, 1, 6, -1, -1, "", 1, 0, false, -1, -1)                    \
    X(86, 129, 0, 1, -1, -1, "m0530_vko_no.adt", 1, 0, false, -1, -1)    \
    X(90, 134, 0, 2, -1, -1, "", 1, 0, true, -1, -1)                     \
    X(91, 134, 1, 44, -1, -1, "", 1, 0, true, -1, -1)                    \
    X(93, 135, 1, 17, 135, 0, "m0251_hel_hi.adt", 1, 0, false, -1, -1)   \
    X(96, 140, 0, 1, -1, -1, "", 1, 0, false, -1, -1)                    \
    X(99, 98, 0, 1, -1, -1, "", 1, 0, false, -1, -1)                     \
    X(100, 39, 0, 1, -1, -1, "", 0, 0, false, -1, -1)                    \
    X(101, 36, 2, 18, 36, 2, "m102_rock_fl.adt", 1, 0, true, 36, 6)      \
    X(102, 36, 3, 19, 36, 3, "m102_rock_fl.adt", 1, 0, true, 36, 7)      \
    X(103, 36, 4, 20, 36, 4, "m102_rock_fl.adt", 1, 0, true, 36, 8)      \
    X(104, 36, 5, 21, 36, 5, "m102_rock_fl.adt", 1, 0, true, 36, 9)      \
    X(105, 36, 0, 16, 36, 0, "m1000_rock_00.adt", 0, 0, false, -1, -1)   \
    X(106, 36, 1, 17, 36, 1, "m1010_rock_10.adt", 0, 0, false, -1, -1)   \
    X(124, 138, 0, 4, 138, 0, "", 1, 0, false, -1, -1)                   \
    X(125, 138, 1, 5, 138, 1, "", 1, 0, false, -1, -1)                   \
    X(127, 136, 0, 2, -1, -1, "", 1, 0, false, -1, -1)                   \
    X(128, 136, 1, 3, -1, -1, "", 1, 0, false, -1, -1)                   \
    X(133, 141, 0, 2, 141, 0, "", 1, 0, false, -1, -1)                   \
    X(135, 144, 0, 5, 144, 0, "", 1, 0, false, -1, -1)                   \
    X(136, 144, 1, 6, 144, 1, "", 1, 0, false, -1, -1)                   \
    X(137, 119, 2, 20, 119, 1, "", 1, 0, false, -1, -1)                  \
    X(138, 119, 3, 21, 119, 2, "", 1, 0, false, -1, -1)                  \
    X(140, 123, 2, 6, -1, -1, "", 1, 0, false, -1, -1)

struct GenericRow {
    int type;
    GenericObjectParam param;
};
#define GENERIC_ROW(t, mb, mid, me, cb, cid, adt, cat, cs, fl, matb, matid) {t, {mb, mid, me, cb, cid, adt, cat, cs, fl, matb, matid}},
constexpr GenericRow kGenericRows[] = {GENERIC_OBJECT_TYPES(GENERIC_ROW)};
#undef GENERIC_ROW

// The door pieces 107..116: model and collision id, and motion entry, by type - 107.
constexpr int kDoorFirst = 107, kDoorLast = 116;
constexpr int kDoorModel[] = {9, 2, 3, 4, 5, 6, 1, 7, 8, 0};
constexpr int kDoorEntry[] = {29, 22, 23, 24, 25, 26, 21, 27, 28, 20};
static_assert(std::size(kDoorModel) == kDoorLast - kDoorFirst + 1 && std::size(kDoorEntry) == std::size(kDoorModel));

// The types with classes of their own.
constexpr int kOwnClassTypes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 20,
                                  22, 23, 24, 26, 31, 32, 48, 49, 50, 87, 51, 58, 59, 60, 61, 62, 63,
                                  65, 66, 67, 69, 70, 71, 75, 76, 77, 79, 80, 81, 84, 85, 88, 89, 92,
                                  94, 95, 97, 98, 117, 130, 126, 131, 132, 118, 119, 120, 121, 122, 123,
                                  129, 134, 139, 200, 201, 202, 203, 204, 205};

std::bitset<kTypeMax + 1> s_skipLogged;   // unbuilt kinds already logged

}  // namespace

ObjectTypeKind GetObjectTypeKind(int type)
{
    if (type < 0 || type > kTypeMax) return ObjectTypeKind::None;
    for (int t : kOwnClassTypes)
        if (t == type) return ObjectTypeKind::OwnClass;
    if (type >= kDoorFirst && type <= kDoorLast) return ObjectTypeKind::Generic;
    for (const GenericRow& row : kGenericRows)
        if (row.type == type) return ObjectTypeKind::Generic;
    return ObjectTypeKind::None;
}

bool GetGenericObjectParam(int type, GenericObjectParam* out)
{
    if (type >= kDoorFirst && type <= kDoorLast) {
        const int i = type - kDoorFirst;
        *out = {38, kDoorModel[i], kDoorEntry[i], 38, kDoorModel[i], "", 0, 0, false, -1, -1};
        return true;
    }
    for (const GenericRow& row : kGenericRows) {
        if (row.type != type) continue;
        *out = row.param;
        return true;
    }
    return false;
}

std::string GetObjectAdtPath(const char* name) { return std::string("../fs/kalvret/object/") + name; }

BaseObject* CreateKalvretObject(const IObjectData* pObjData)
{
    const int type = int(pObjData->GetType());
    GenericObjectParam p;
    if (GetGenericObjectParam(type, &p)) {
        const std::string adt = p.AdtFile[0] ? GetObjectAdtPath(p.AdtFile) : std::string();
        return new BaseNoAutoObject(pObjData, p.ModelBank, p.ModelID, p.MotionEntryPoint, p.ColBank, p.ColID, adt,
                                    p.category, p.CirecleShadowType, p.UseFlash, p.MatBank, p.MatID);
    }
    switch (type) {
    case OBJ_TYPE_SOVIETSOLDIER01:
        return new KVEnemy_SovietSoldier01(pObjData);
    case OBJ_TYPE_SOVIETSOLDIER01B:
        return new KVEnemy_SovietSoldier01b(pObjData);
    case 1:   // OBJ_TYPE_SOVIETSOLDIER02
        return new KVEnemy_SovietSoldier02(pObjData);
    case OBJ_TYPE_SOVIETSOLDIER03:
        return new KVEnemy_SovietSoldier03(pObjData);
    case OBJ_TYPE_SOVIETSOLDIER03B:
        return new KVEnemy_SovietSoldier03b(pObjData);
    case OBJ_TYPE_SOVIETSOLDIER05:
        return new KVEnemy_SovietSoldier05(pObjData);
    case OBJ_TYPE_SOVIETSOLDIER05B:
        return new KVEnemy_SovietSoldier05b(pObjData);
    case 5:   // OBJ_TYPE_SOVIETSOLDIER06
        return new KVEnemy_SovietSoldier06(pObjData);
    case 7:   // OBJ_TYPE_SOVIETSOLDIER08
        return new KVEnemy_SovietSoldier08(pObjData);
    case 9:   // OBJ_TYPE_SOVIETSOLDIER10
        return new KVEnemy_SovietSoldier10(pObjData);
    case 12:   // OBJ_TYPE_VIETNAMSOLDIER13
        return new KVEnemy_VietnamSoldier13(pObjData);
    case OBJ_TYPE_VIETNAMSOLDIER13B:
        return new KVEnemy_VietnamSoldier13b(pObjData);
    case 13:   // OBJ_TYPE_VIETNAMSOLDIER14
        return new KVEnemy_VietnamSoldier14(pObjData);
    case OBJ_TYPE_VIETNAMSOLDIER15:
        return new KVEnemy_VietnamSoldier15(pObjData);
    case 16:   // OBJ_TYPE_VIETNAMSOLDIER17
        return new KVEnemy_VietnamSoldier17(pObjData);
    case 51:   // OBJ_TYPE_HOLLIN
        return new KVObj_Hollin(pObjData);
    case 65:   // OBJ_TYPE_GRENADEONLY01
    case 66:   // OBJ_TYPE_GRENADEONLY02
        return new KVEnemy_GrenadeOnly(pObjData);
    case 117:   // OBJ_TYPE_ST1ROCK01
    case 126:   // OBJ_TYPE_ST3ROCK01
    case 130:   // OBJ_TYPE_ST1ROCK02
    case 131:   // OBJ_TYPE_ST3ROCK02
    case 132:   // OBJ_TYPE_ST3ROCK03
        return new KVObj_RockSt1Boss(pObjData);
    case 200: case 201: case 202: case 203: case 204: case 205:   // OBJ_TYPE_ITEMBOX01..06
        return new KVItemBox(pObjData);
    case 48: case 49: case 50: case 87:   // OBJ_TYPE_HUMANWITHGUN01..04
        return new KVObj_HumanWithGun(pObjData);
    case 94: case 95: case 98:   // OBJ_TYPE_TORVO_RED_ST2, OBJ_TYPE_VEKKO_ST2, OBJ_TYPE_HOLLIN_ATTACH
        return new KVChildObj_HumanWithGun(pObjData);
    case 79:   // OBJ_TYPE_ROPE01
    case 80:   // OBJ_TYPE_ROPE02
        return new KVObj_Rope(pObjData);
    case 58:   // OBJ_TYPE_TANK
        return new KVEnemy_Tank(pObjData);
    case 59:   // OBJ_TYPE_TANK_CATERPILLAR
        return new KVEnemy_TankCaterpillar(pObjData);
    case 60: case 61: case 62: case 63: case 69: case 75: case 88: case 92: case 97:   // OBJ_TYPE_JEEP .. OBJ_TYPE_HIND2
    case 118: case 119: case 120: case 121: case 122: case 123:   // the vehicle props
        return new KVEnemy_Vehicle(pObjData);
    case 70: case 71: case 76: case 77:   // OBJ_TYPE_PATROL_SHIP1GUN_FRONT .. OBJ_TYPE_PATROL_SHIP2GUN_BACK
    case 84: case 85: case 134: case 139:   // OBJ_TYPE_HELI_VEKKO_LGUN, _RGUN, OBJ_TYPE_HIND_GUN, OBJ_TYPE_HIND2_GUN
        return new KVObj_VehicleGun(pObjData);
    case OBJ_TYPE_HELI_MISSILE:
        return new KVObj_HindMissile(pObjData);
    default:
        break;
    }
    if (GetObjectTypeKind(type) == ObjectTypeKind::OwnClass) {
        // The enemy, vehicle, item and special kinds register here as their classes land.
        if (!s_skipLogged.test(size_t(type))) {
            s_skipLogged.set(size_t(type));
            KALVRET_LOG("CreateObject : Type = %d not built, skipped", type);
        }
        return nullptr;
    }
    // A stage file naming a type that does not exist.
    PX_ASSERT(false);
    KALVRET_LOG("CreateObject : unknown Type = %d", type);
    return nullptr;
}

void KalvretRegisterObjectFactory()
{
    ObjectFactorySetCreateFunc(CreateKalvretObject);
    KalvretRegisterEnemyGun();
    KalvretRegisterSoldierKinds();
}

void ObjectFactoryResetSkipLog() { s_skipLogged.reset(); }

}  // namespace Kalvret::NativeData
