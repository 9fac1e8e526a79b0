// The kinds of attack that collision shapes tell apart. The game stores the
// kind as a plain integer; the predicates answer 0 for anything outside the
// table, so a stray value never counts as a gun or a bomb.
#pragma once
#include "PxTypes.h"

enum APCollisionType : PxSint32 {   // every PxSint32 a value, the stray ones too
    APCOLLTYPE_None      = 0,
    APCOLLTYPE_Gun       = 1,
    APCOLLTYPE_SmallGun  = 2,
    APCOLLTYPE_Fire      = 3,
    APCOLLTYPE_Rock      = 4,
    APCOLLTYPE_Grenade   = 5,
    APCOLLTYPE_Crane     = 6,
    APCOLLTYPE_Electric  = 7,
    APCOLLTYPE_Laser     = 8,
    APCOLLTYPE_Burner    = 9,
    APCOLLTYPE_Funnel    = 10,
    APCOLLTYPE_Car       = 11,
    APCOLLTYPE_CarFire   = 12,
    APCOLLTYPE_Bomb      = 13,
    APCOLLTYPE_Drum      = 14,
    APCOLLTYPE_CharaBody = 15,
    APCOLLTYPE_Train     = 16,
    APCOLLTYPE_Max       = 17,   // count of kinds
};

PxBool IsTypeGun(APCollisionType type);       // 1, 2
PxBool IsTypeBomb(APCollisionType type);      // 3..16 but 5, 8, 9, 15
PxBool IsTypeMiniBomb(APCollisionType type);  // 5, 8, 9
PxBool IsTypeFire(APCollisionType type);      // 3, 9, 12
