// The attack-kind predicates, from one table of kind bits.
#include "collision/col_type.h"

#include <iterator>

namespace {

enum : PxUint8 { kGun = 1, kBomb = 2, kMiniBomb = 4, kFire = 8 };

constexpr PxUint8 kKindBits[] = {
    0,                  // None
    kGun,               // Gun
    kGun,               // SmallGun
    kBomb | kFire,      // Fire
    kBomb,              // Rock
    kMiniBomb,          // Grenade
    kBomb,              // Crane
    kBomb,              // Electric
    kMiniBomb,          // Laser
    kMiniBomb | kFire,  // Burner
    kBomb,              // Funnel
    kBomb,              // Car
    kBomb | kFire,      // CarFire
    kBomb,              // Bomb
    kBomb,              // Drum
    0,                  // CharaBody
    kBomb,              // Train
};
static_assert(std::size(kKindBits) == APCOLLTYPE_Max);

PxBool Has(APCollisionType type, PxUint8 bit)
{
    const int i = int(type);
    return i >= 0 && i < APCOLLTYPE_Max && (kKindBits[i] & bit) ? PX_TRUE : PX_FALSE;
}

}  // namespace

PxBool IsTypeGun(APCollisionType type) { return Has(type, kGun); }
PxBool IsTypeBomb(APCollisionType type) { return Has(type, kBomb); }
PxBool IsTypeMiniBomb(APCollisionType type) { return Has(type, kMiniBomb); }
PxBool IsTypeFire(APCollisionType type) { return Has(type, kFire); }
