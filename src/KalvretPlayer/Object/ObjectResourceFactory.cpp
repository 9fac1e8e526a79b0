// The object kinds' factory: the type table and the creator.
#include "ObjectResourceFactory.h"

#include "BaseNoAutoObject.h"
#include "KalvretAssert.h"
#include "KVEnemy_GrenadeOnly.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_SoldierKind.h"
#include "KVEnemy_SovietSoldier01.h"
#include "KVEnemy_SovietSoldier02.h"
#include "KVEnemy_SovietSoldier03.h"
#include "KVEnemy_SovietSoldier04.h"
#include "KVEnemy_SovietSoldier05.h"
#include "KVEnemy_SovietSoldier06.h"
#include "KVEnemy_SovietSoldier07.h"
#include "KVEnemy_SovietSoldier08.h"
#include "KVEnemy_SovietSoldier09.h"
#include "KVEnemy_SovietSoldier10.h"
#include "KVEnemy_SovietSoldier11.h"
#include "KVEnemy_Tank.h"
#include "KVEnemy_Vehicle.h"
#include "KVEnemy_VietnamSoldier13.h"
#include "KVEnemy_VietnamSoldier14.h"
#include "KVEnemy_VietnamSoldier15.h"
#include "KVEnemy_VietnamSoldier17.h"
#include "KVItemBox.h"
#include "KVObj_HindMissile.h"
#include "KVObj_Hollin.h"
#include "KVObj_HumanWithGun.h"
#include "KVObj_RockSt1Boss.h"
#include "KVObj_VehicleGun.h"
#include "KVObj_Rope.h"
#include "ObjectFactory.h"
#include "ObjectTypeID.h"
#include "PxError.h"


namespace Kalvret::NativeData {

namespace {

// Turns an object's type number into a new object. Most plain types are described by data alone: a
// table row, or for the door range a computed set of values, supplies the arguments of a
// BaseNoAutoObject. Types with a class of their own go through a table of maker functions instead.
// GetObjectTypeKind tells which way a type goes, GetGenericObjectParam yields the data, and
// CreateKalvretObject uses both sources to build the object. KalvretRegisterObjectFactory installs
// that creator in the object factory. The constant here is the highest type number accepted by
// GetObjectTypeKind, so a higher new type needs it raised as well.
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

// Pairs a type number with its constructor data. Rows are found by a linear scan and the first
// match is used, so the order of the rows does not matter as long as each type appears once.
struct GenericRow {
    int type;
    GenericObjectParam param;
};
// Splits a flat table line into the type and a nested parameter block. The block is filled by
// position, so the columns must keep the field order of GenericObjectParam; swapping two integer
// columns would still compile and give the object wrong data.
#define GENERIC_ROW(t, mb, mid, me, cb, cid, adt, cat, cs, fl, matb, matid) {t, {mb, mid, me, cb, cid, adt, cat, cs, fl, matb, matid}},
// Passing the row macro as X expands the list into initialisers: the line for type 54 becomes {54,
// {27, 0, 1, ...}}, that is model bank 27, model 0 and motion entry 1.
constexpr GenericRow kGenericRows[] = {GENERIC_OBJECT_TYPES(GENERIC_ROW)};
#undef GENERIC_ROW

// The door pieces 107..116: model and collision id, and motion entry, by type - 107.
constexpr int kDoorFirst = 107, kDoorLast = 116;
// Indexed by type - 107 and not in ascending order: type 107 takes model 9, type 108 model 2 and
// type 116 model 0. The same number serves as the collision ID.
constexpr int kDoorModel[] = {9, 2, 3, 4, 5, 6, 1, 7, 8, 0};
// Each entry is the model number at the same index plus 20, as with model 9 and entry 29, so the
// two arrays have to be edited together.
constexpr int kDoorEntry[] = {29, 22, 23, 24, 25, 26, 21, 27, 28, 20};
// The range 107..116 needs ten elements in each array. Widening the range without filling both
// stops the build, where otherwise the lookup would read past an array's end.
static_assert(std::size(kDoorModel) == kDoorLast - kDoorFirst + 1 && std::size(kDoorEntry) == std::size(kDoorModel));

// Every type with a class of its own, and its class.
template <class T> BaseObject* Make(const IObjectData* data) { return new T(data); }
// Ties a type to a function that constructs its class. Every Make instantiation has this same
// signature, which lets constructors of unrelated classes share one table; a class listed there
// must derive from BaseObject and be constructible from the object data pointer alone.
struct OwnClassMaker {
    int type;
    BaseObject* (*make)(const IObjectData* data);
};
// Several types may share one class, as the item boxes 200..205 do. The maker passes on nothing
// but the object data, so whatever tells such types apart has to come from there. The table is
// scanned from the top and the first row with the type decides, so a second row for the same type
// would never be reached.
const OwnClassMaker kOwnClassMakers[] = {
    {OBJ_TYPE_SOVIETSOLDIER01, Make<KVEnemy_SovietSoldier01>},
    {OBJ_TYPE_SOVIETSOLDIER01B, Make<KVEnemy_SovietSoldier01b>},
    {1, Make<KVEnemy_SovietSoldier02>},   // OBJ_TYPE_SOVIETSOLDIER02
    {OBJ_TYPE_SOVIETSOLDIER03, Make<KVEnemy_SovietSoldier03>},
    {OBJ_TYPE_SOVIETSOLDIER03B, Make<KVEnemy_SovietSoldier03b>},
    {OBJ_TYPE_SOVIETSOLDIER05, Make<KVEnemy_SovietSoldier05>},
    {OBJ_TYPE_SOVIETSOLDIER05B, Make<KVEnemy_SovietSoldier05b>},
    {5, Make<KVEnemy_SovietSoldier06>},   // OBJ_TYPE_SOVIETSOLDIER06
    {7, Make<KVEnemy_SovietSoldier08>},   // OBJ_TYPE_SOVIETSOLDIER08
    {9, Make<KVEnemy_SovietSoldier10>},   // OBJ_TYPE_SOVIETSOLDIER10
    {12, Make<KVEnemy_VietnamSoldier13>},   // OBJ_TYPE_VIETNAMSOLDIER13
    {OBJ_TYPE_VIETNAMSOLDIER13B, Make<KVEnemy_VietnamSoldier13b>},
    {13, Make<KVEnemy_VietnamSoldier14>},   // OBJ_TYPE_VIETNAMSOLDIER14
    {OBJ_TYPE_VIETNAMSOLDIER15, Make<KVEnemy_VietnamSoldier15>},
    {16, Make<KVEnemy_VietnamSoldier17>},   // OBJ_TYPE_VIETNAMSOLDIER17
    {OBJ_TYPE_SOVIETSOLDIER04, Make<KVEnemy_SovietSoldier04>},
    {OBJ_TYPE_SOVIETSOLDIER04B, Make<KVEnemy_SovietSoldier04b>},
    {OBJ_TYPE_SOVIETSOLDIER07, Make<KVEnemy_SovietSoldier07>},
    {OBJ_TYPE_SOVIETSOLDIER12, Make<KVEnemy_SovietSoldier12>},
    {OBJ_TYPE_SOVIETSOLDIER07B, Make<KVEnemy_SovietSoldier07b>},
    {OBJ_TYPE_SOVIETSOLDIER12B, Make<KVEnemy_SovietSoldier12b>},
    {8, Make<KVEnemy_SovietSoldier09>},   // OBJ_TYPE_SOVIETSOLDIER09
    {OBJ_TYPE_SOVIETSOLDIER09_BOSS, Make<KVEnemy_SovietSoldier09_Boss>},
    {10, Make<KVEnemy_SovietSoldier11>},   // OBJ_TYPE_SOVIETSOLDIER11
    {OBJ_TYPE_SOVIETSOLDIER11_ST1BOSS, Make<KVEnemy_SovietSoldier11_Boss>},
    {OBJ_TYPE_SOVIETSOLDIER11_ST3BOSS, Make<KVEnemy_SovietSoldier11_Boss>},
    {51, Make<KVObj_Hollin>},   // OBJ_TYPE_HOLLIN
    {65, Make<KVEnemy_GrenadeOnly>},   // OBJ_TYPE_GRENADEONLY01
    {66, Make<KVEnemy_GrenadeOnly>},   // OBJ_TYPE_GRENADEONLY02
    {117, Make<KVObj_RockSt1Boss>},   // OBJ_TYPE_ST1ROCK01
    {126, Make<KVObj_RockSt1Boss>},   // OBJ_TYPE_ST3ROCK01
    {130, Make<KVObj_RockSt1Boss>},   // OBJ_TYPE_ST1ROCK02
    {131, Make<KVObj_RockSt1Boss>},   // OBJ_TYPE_ST3ROCK02
    {132, Make<KVObj_RockSt1Boss>},   // OBJ_TYPE_ST3ROCK03
    {200, Make<KVItemBox>}, {201, Make<KVItemBox>}, {202, Make<KVItemBox>},   // OBJ_TYPE_ITEMBOX01..06
    {203, Make<KVItemBox>}, {204, Make<KVItemBox>}, {205, Make<KVItemBox>},
    {48, Make<KVObj_HumanWithGun>}, {49, Make<KVObj_HumanWithGun>}, {50, Make<KVObj_HumanWithGun>},   // OBJ_TYPE_HUMANWITHGUN01..04
    {87, Make<KVObj_HumanWithGun>},
    {94, Make<KVChildObj_HumanWithGun>}, {95, Make<KVChildObj_HumanWithGun>}, {98, Make<KVChildObj_HumanWithGun>},   // OBJ_TYPE_TORVO_RED_ST2, OBJ_TYPE_VEKKO_ST2, OBJ_TYPE_HOLLIN_ATTACH
    {79, Make<KVObj_Rope>},   // OBJ_TYPE_ROPE01
    {80, Make<KVObj_Rope>},   // OBJ_TYPE_ROPE02
    {58, Make<KVEnemy_Tank>},   // OBJ_TYPE_TANK
    {59, Make<KVEnemy_TankCaterpillar>},   // OBJ_TYPE_TANK_CATERPILLAR
    {60, Make<KVEnemy_Vehicle>}, {61, Make<KVEnemy_Vehicle>}, {62, Make<KVEnemy_Vehicle>},   // OBJ_TYPE_JEEP .. OBJ_TYPE_HIND2
    {63, Make<KVEnemy_Vehicle>}, {69, Make<KVEnemy_Vehicle>}, {75, Make<KVEnemy_Vehicle>},
    {88, Make<KVEnemy_Vehicle>}, {92, Make<KVEnemy_Vehicle>}, {97, Make<KVEnemy_Vehicle>},
    {118, Make<KVEnemy_Vehicle>}, {119, Make<KVEnemy_Vehicle>}, {120, Make<KVEnemy_Vehicle>},   // the vehicle props
    {121, Make<KVEnemy_Vehicle>}, {122, Make<KVEnemy_Vehicle>}, {123, Make<KVEnemy_Vehicle>},
    {70, Make<KVObj_VehicleGun>}, {71, Make<KVObj_VehicleGun>}, {76, Make<KVObj_VehicleGun>},   // OBJ_TYPE_PATROL_SHIP1GUN_FRONT .. OBJ_TYPE_PATROL_SHIP2GUN_BACK
    {77, Make<KVObj_VehicleGun>},
    {84, Make<KVObj_VehicleGun>}, {85, Make<KVObj_VehicleGun>}, {134, Make<KVObj_VehicleGun>},   // OBJ_TYPE_HELI_VEKKO_LGUN, _RGUN, OBJ_TYPE_HIND_GUN, OBJ_TYPE_HIND2_GUN
    {139, Make<KVObj_VehicleGun>},
    {OBJ_TYPE_HELI_MISSILE, Make<KVObj_HindMissile>},
};

}  // namespace

// Classifies a type without creating anything. It consults the same tables as the creator, so a
// type added to either one is recognised here without further change, provided it does not exceed
// kTypeMax.
ObjectTypeKind GetObjectTypeKind(int type)
{
    if (type < 0 || type > kTypeMax) return ObjectTypeKind::None;
    // Own classes are looked up first here, whereas CreateKalvretObject tries the generic data
    // first. A type must therefore stand in only one of the two tables, or the reported kind and
    // the object built would differ.
    for (const OwnClassMaker& m : kOwnClassMakers)
        if (m.type == type) return ObjectTypeKind::OwnClass;
    // The doors have no rows in the generic table, so their range needs a test of its own.
    if (type >= kDoorFirst && type <= kDoorLast) return ObjectTypeKind::Generic;
    for (const GenericRow& row : kGenericRows)
        if (row.type == type) return ObjectTypeKind::Generic;
    // Being within the range is not enough: numbers between 0 and kTypeMax that no table lists end
    // up here too.
    return ObjectTypeKind::None;
}

// Writes the output and returns true only for a generic type; otherwise the output is left
// untouched. False also comes back for types with their own class, so it does not mean that the
// type is unknown.
bool GetGenericObjectParam(int type, GenericObjectParam* out)
{
    if (type >= kDoorFirst && type <= kDoorLast) {
        // Type 110 gives index 3, hence model 4 and motion entry 24; model and collision both come
        // from bank 38.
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

// Puts the object folder in front of the name without checking it, so an empty name would yield
// the folder itself.
std::string GetObjectAdtPath(const char* name) { return std::string("../fs/kalvret/object/") + name; }

// Tries the generic data first, then the class table. The object comes from plain new and passes
// to the caller, which has to delete it or hand it to an owner.
BaseObject* CreateKalvretObject(const IObjectData* pObjData)
{
    const int type = int(pObjData->GetType());
    GenericObjectParam p;
    if (GetGenericObjectParam(type, &p)) {
        // Testing the first character keeps a missing action table name as an empty path;
        // GetObjectAdtPath would turn it into the bare folder.
        const std::string adt = p.AdtFile[0] ? GetObjectAdtPath(p.AdtFile) : std::string();
        return new BaseNoAutoObject(pObjData, p.ModelBank, p.ModelID, p.MotionEntryPoint, p.ColBank, p.ColID, adt,
                                    p.category, p.CirecleShadowType, p.UseFlash, p.MatBank, p.MatID);
    }
    for (const OwnClassMaker& m : kOwnClassMakers)
        if (m.type == type) return m.make(pObjData);
    // A stage file naming a type that does not exist.
    PX_ASSERT(false);
    // Reached where the assertion lets execution go on: the type is logged and the caller gets
    // null, which it must be ready for.
    KALVRET_LOG("CreateObject : unknown Type = %d", type);
    return nullptr;
}

// Has to run before any object is requested from the object factory, because the creator is
// installed here. The gun and soldier registrations are part of the same setup step, so a single
// call covers all three.
void KalvretRegisterObjectFactory()
{
    ObjectFactorySetCreateFunc(CreateKalvretObject);
    KalvretRegisterEnemyGun();
    KalvretRegisterSoldierKinds();
}


}  // namespace Kalvret::NativeData
