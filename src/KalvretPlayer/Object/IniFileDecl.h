// Object parameter records: the tuning of every enemy kind and the rules all
// level objects share, one plain record a kind, filled from
// "../fs/ObjInit/<kind>.oni" (section "Params", resolved from the program's
// directory) at power-on and by the debug command "Reload Ini". Every load
// writes every field: from the file, or the field's coded default when the
// file, the section or the key is missing or the file is broken. Readers use
// the global records directly.
//
// Each record's fields are one list, in declaration order (the load order):
// F(type, key, default) a field, A(type, key, length, default) an array whose
// element i has the key "key{i}". The lists expand into the records and into
// their loaders.
// Sections: [common record] [soldier records] [tank record] [records and globals]
#pragma once
#include "PxTypes.h"

#include <type_traits>

namespace IniFileDecl {

// ---- [common record] ---------------------------------------------------------
#define INIFILE_COMMON_FIELDS(F, A)                          \
    F(PxSint32, ScoreGoldPoint, 3000)                        \
    F(PxSint32, ScoreSilverPoint, 1000)                      \
    F(PxSint32, ScoreContinue, 1)                            \
    F(PxSint32, ScoreAddComboRate, 20)                       \
    F(PxSint32, ScoreAdditionalAttack, 20)                   \
    F(PxSint32, ScoreOverRecover, 300)                       \
    F(PxSint32, ScoreOverRecoverInResult, 300)               \
    F(PxSint32, ScoreHitEnemy, 10)                           \
    F(PxSint32, ScoreHitItemBox, 10)                         \
    F(PxSint32, ScoreHitRock, 10)                            \
    F(PxSint32, ScoreHitBossEnemy, 10)                       \
    F(PxSint32, ScoreExplosionHitEnemy, 150)                 \
    F(PxSint32, ScoreBeatEnemy, 100)                         \
    F(PxSint32, ScoreBreakRock, 100)                         \
    F(PxSint32, ScoreEnemyBulletBreak, 0)                    \
    F(PxSint32, ScoreBeatBossEnemy, 1500)                    \
    F(PxSint32, ScoreBeatEnemyRage, 300)                     \
    F(PxSint32, ScoreQuickShot, 40)                          \
    F(PxSint32, ScoreJusticeShot, 130)                       \
    F(PxSint32, ScoreHiroicShot, 180)                        \
    F(PxSint32, MaxFineShotComboNum, 10)                     \
    F(PxFloat32, EnemyStopDistFromCam, 20.0f)                \
    F(PxFloat32, EnemyDefaultG, 0.049f)                      \
    F(PxFloat32, WeaponDefaultG, 0.0327f)                    \
    F(PxFloat32, EnemyGrenadeGUntilTop, 0.024f)              \
    F(PxFloat32, EnemyGrenadeGAfterTop, 0.098f)              \
    F(PxSint32, EnemyGrenadeGChangeFrame, 45)                \
    F(PxFloat32, GrenadeExplosionRadius, 30.0f)              \
    F(PxSint32, ComboAttackEnableFrame, 30)                  \
    F(PxSint32, ComboAttackEnableNum, 5)                     \
    F(PxSint32, EnemyVanishFrame, 45)                        \
    F(PxSint32, EnemyVanishingFrame, 30)                     \
    F(PxSint32, FinalBlowBackVanishFrame, 30)                \
    F(PxSint32, FineShotVanishFrame, 60)                     \
    F(PxSint32, ItemVanishFrame, 10)                         \
    F(PxSint32, ComboDamageStartFrame, 3)                    \
    F(PxSint32, ComboDamageInterpFrame, 0)                   \
    F(PxSint32, FlashFrame, 2)                               \
    A(PxFloat32, FlashColor, 4, 1.0f)                        \
    A(PxFloat32, ItemDrumCanMaxHP, 4, 3.0f)                  \
    A(PxFloat32, ItemBoxMaxHP, 4, 3.0f)                      \
    A(PxFloat32, DrumCanBlowBack_RotX_Max, 3, 5.0f)          \
    A(PxFloat32, DrumCanBlowBack_RotX_Min, 3, -5.0f)         \
    A(PxFloat32, DrumCanBlowBack_RotY_Max, 3, 5.0f)          \
    A(PxFloat32, DrumCanBlowBack_RotY_Min, 3, -5.0f)         \
    A(PxFloat32, DrumCanBlowBack_RotZ_Max, 3, 5.0f)          \
    A(PxFloat32, DrumCanBlowBack_RotZ_Min, 3, -5.0f)         \
    F(PxFloat32, DrumCanVanishFrame, 30.0f)                  \
    F(PxFloat32, DrumCanBlowBackHeight, 7.5f)                \
    F(PxFloat32, DrumCanBoundHeight, 3.0f)                   \
    F(PxFloat32, DrumCanG, 0.0327f)                          \
    F(PxFloat32, DrumCanMatAnimSpeed, 1.0f)                  \
    F(PxFloat32, DrumCanBlowBack_Y, 0.75f)                   \
    F(PxFloat32, DrumCanBlowBack_Z, 2.0f)                    \
    F(PxFloat32, CameraShakeNormal, 2.5f)                    \
    F(PxFloat32, CameraShakeFineShot, 5.0f)                  \
    F(PxFloat32, CameraShakeRageShot, 3.33f)                 \
    F(PxFloat32, CameraShakeFrame, 5.0f)                     \
    F(PxFloat32, GrenadeScale, 4.5f)                         \
    F(PxFloat32, RPGBulletScale, 1.0f)                       \
    F(PxSint32, FrameUntilGrenadeHit, 90)                    \
    F(PxSint32, FrameUntilRPGBulletHit, 90)                  \
    F(PxSint32, St1RockHP, 10)                               \
    F(PxSint32, St3RockHP, 10)                               \
    F(PxFloat32, EffectOnAlpha, 0.5f)                        \
    F(PxFloat32, SoundOnAlpha, 0.1f)                         \
    F(PxFloat32, HitShakeY_Bias1, 0.008f)                    \
    F(PxFloat32, HitShakeY_Bias2, 0.04f)                     \
    F(PxSint32, HitShakeY_Rand, 100)                         \
    F(PxSint32, HitShakeRotX_Base, -1500)                    \
    F(PxSint32, HitShakeRotX_Rand, 3000)                     \
    F(PxSint32, HitShakeRotY_Base, -250)                     \
    F(PxSint32, HitShakeRotY_Rand, 500)                      \
    F(PxSint32, HitShakeRotZ_Base, -1000)                    \
    F(PxSint32, HitShakeRotZ_Rand, 3000)                     \
    F(PxSint32, DamageHitRockNormal, 1)                      \
    F(PxSint32, DamageHitRockRage, 3)

// ---- [soldier records] -------------------------------------------------------
// The pattern all sixteen kinds share: N attack entries of default FRAME, the
// attack-wait type WAIT; kinds 04, 09 and 11 insert keys of their own.
#define INIFILE_SOLDIER_HEAD(F, A, N, FRAME)                 \
    F(PxFloat32, WallColRadius, 10.5f)                       \
    F(PxFloat32, ObjColRadius, 1.0f)                         \
    F(PxFloat32, MaxHP, 1.0f)                                \
    A(PxUint32, AttackFrame, N, FRAME)                       \
    A(PxUint32, AttackInterpFrame, N, FRAME)
#define INIFILE_SOLDIER_MIDDLE(F, A, WAIT)                   \
    F(PxFloat32, WeaponRadius, 5.0f)                         \
    F(PxSint32, QuickShotFrame, 120)                         \
    F(PxSint32, AttackWaitType, WAIT)                        \
    F(PxSint32, DefaultAttackWaitMarkerOn, 30)               \
    F(PxSint32, DamageActionChangeRate, 80)
#define INIFILE_SOLDIER_BLOWBACK(F, A)                       \
    A(PxFloat32, WeaponBlowBack_PosX_Max, 3, 0.0f)           \
    A(PxFloat32, WeaponBlowBack_PosX_Min, 3, 0.0f)           \
    A(PxFloat32, WeaponBlowBack_PosY_Max, 3, 0.85f)          \
    A(PxFloat32, WeaponBlowBack_PosY_Min, 3, 0.85f)          \
    A(PxFloat32, WeaponBlowBack_PosZ_Max, 3, -1.0f)          \
    A(PxFloat32, WeaponBlowBack_PosZ_Min, 3, -1.0f)          \
    A(PxFloat32, WeaponBlowBack_RotX_Max, 3, 5.0f)           \
    A(PxFloat32, WeaponBlowBack_RotX_Min, 3, -5.0f)          \
    A(PxFloat32, WeaponBlowBack_RotY_Max, 3, 5.0f)           \
    A(PxFloat32, WeaponBlowBack_RotY_Min, 3, -5.0f)          \
    A(PxFloat32, WeaponBlowBack_RotZ_Max, 3, 5.0f)           \
    A(PxFloat32, WeaponBlowBack_RotZ_Min, 3, -5.0f)
#define INIFILE_SOLDIER_FIELDS(F, A, N, FRAME, WAIT) \
    INIFILE_SOLDIER_HEAD(F, A, N, FRAME) INIFILE_SOLDIER_MIDDLE(F, A, WAIT) INIFILE_SOLDIER_BLOWBACK(F, A)

#define INIFILE_SOVIETSOLDIER01_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 19, 2, 0)
#define INIFILE_SOVIETSOLDIER02_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 4, 57, 1)
#define INIFILE_SOVIETSOLDIER03_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)
#define INIFILE_SOVIETSOLDIER04_FIELDS(F, A)                 \
    INIFILE_SOLDIER_HEAD(F, A, 6, 57)                        \
    A(PxSint32, AttackAwakeFrame, 6, 0)                      \
    INIFILE_SOLDIER_MIDDLE(F, A, 3)                          \
    INIFILE_SOLDIER_BLOWBACK(F, A)                           \
    F(PxFloat32, GrenadeRotMax, 10.0f)                       \
    F(PxFloat32, GrenadeRotMin, 5.0f)
#define INIFILE_SOVIETSOLDIER05_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)
#define INIFILE_SOVIETSOLDIER06_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 4, 57, 5)
#define INIFILE_SOVIETSOLDIER07_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)
#define INIFILE_SOVIETSOLDIER08_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 11, 57, 7)
#define INIFILE_SOVIETSOLDIER09_FIELDS(F, A)                 \
    INIFILE_SOLDIER_HEAD(F, A, 4, 57)                        \
    INIFILE_SOLDIER_MIDDLE(F, A, 8)                          \
    F(PxFloat32, BossAlphaStart, 15.0f)                      \
    F(PxFloat32, BossAlphaEnd, 45.0f)                        \
    INIFILE_SOLDIER_BLOWBACK(F, A)
#define INIFILE_SOVIETSOLDIER10_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 11, 2, 0)
#define INIFILE_SOVIETSOLDIER11_FIELDS(F, A)                 \
    INIFILE_SOLDIER_FIELDS(F, A, 14, 5, 0)                   \
    F(PxFloat32, BossAlphaStartTime, 60.0f)                  \
    F(PxFloat32, BossAlphaEndTime, 137.0f)
#define INIFILE_SOVIETSOLDIER12_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)
#define INIFILE_VIETNAMSOLDIER13_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 15, 2, 0)
#define INIFILE_VIETNAMSOLDIER14_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 5, 57, 1)
#define INIFILE_VIETNAMSOLDIER15_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)
#define INIFILE_VIETNAMSOLDIER17_FIELDS(F, A) INIFILE_SOLDIER_FIELDS(F, A, 6, 5, 0)

// ---- [tank record] -----------------------------------------------------------
#define INIFILE_TANK_FIELDS(F, A)                            \
    F(PxFloat32, WallColRadius, 10.5f)                       \
    F(PxFloat32, ObjColRadius, 1.0f)                         \
    F(PxFloat32, MaxHP, 100.0f)                              \
    F(PxFloat32, MaxHPLeftGun, 100.0f)                       \
    F(PxFloat32, MaxHPRightGun, 100.0f)                      \
    F(PxSint32, QuickShotFrame, 120)

// ---- [records and globals] ---------------------------------------------------
// The eighteen kinds in load order: X(kind, field list). There is no kind 16.
#define INIFILE_KINDS(X)                                     \
    X(Common, INIFILE_COMMON_FIELDS)                         \
    X(SovietSoldier01, INIFILE_SOVIETSOLDIER01_FIELDS)       \
    X(SovietSoldier02, INIFILE_SOVIETSOLDIER02_FIELDS)       \
    X(SovietSoldier03, INIFILE_SOVIETSOLDIER03_FIELDS)       \
    X(SovietSoldier04, INIFILE_SOVIETSOLDIER04_FIELDS)       \
    X(SovietSoldier05, INIFILE_SOVIETSOLDIER05_FIELDS)       \
    X(SovietSoldier06, INIFILE_SOVIETSOLDIER06_FIELDS)       \
    X(SovietSoldier07, INIFILE_SOVIETSOLDIER07_FIELDS)       \
    X(SovietSoldier08, INIFILE_SOVIETSOLDIER08_FIELDS)       \
    X(SovietSoldier09, INIFILE_SOVIETSOLDIER09_FIELDS)       \
    X(SovietSoldier10, INIFILE_SOVIETSOLDIER10_FIELDS)       \
    X(SovietSoldier11, INIFILE_SOVIETSOLDIER11_FIELDS)       \
    X(SovietSoldier12, INIFILE_SOVIETSOLDIER12_FIELDS)       \
    X(VietnamSoldier13, INIFILE_VIETNAMSOLDIER13_FIELDS)     \
    X(VietnamSoldier14, INIFILE_VIETNAMSOLDIER14_FIELDS)     \
    X(VietnamSoldier15, INIFILE_VIETNAMSOLDIER15_FIELDS)     \
    X(VietnamSoldier17, INIFILE_VIETNAMSOLDIER17_FIELDS)     \
    X(Tank, INIFILE_TANK_FIELDS)

#define INIFILE_MEMBER(type, key, def) type key;
#define INIFILE_ARRAY_MEMBER(type, key, n, def) type key[n];
#define INIFILE_WORDS(type, key, def) +1
#define INIFILE_ARRAY_WORDS(type, key, n, def) +(n)

// A record of 32-bit fields with no padding, zero until the first load;
// LoadIniFile overwrites every field.
#define INIFILE_DECLARE_RECORD(kind, FIELDS)                                         \
    struct IniFile_##kind {                                                          \
        FIELDS(INIFILE_MEMBER, INIFILE_ARRAY_MEMBER)                                 \
        void LoadIniFile();                                                          \
    };                                                                               \
    static_assert(std::is_trivial_v<IniFile_##kind> &&                               \
                  sizeof(IniFile_##kind) == 4 * (0 FIELDS(INIFILE_WORDS, INIFILE_ARRAY_WORDS))); \
    extern IniFile_##kind g_IniFile_##kind;
INIFILE_KINDS(INIFILE_DECLARE_RECORD)
#undef INIFILE_DECLARE_RECORD

// The common record's flash length in frames for a mesh's Flash: one below 0
// from the file flashes for none.
inline PxUint32 CommonFlashFrames()
{
    return g_IniFile_Common.FlashFrame > 0 ? PxUint32(g_IniFile_Common.FlashFrame) : 0u;
}

// Writes "Load IniFileDecl." (debug configuration), loads the eighteen
// records in the order above, writes "Load IniFileDecl Done.".
void IniFileDecl_AllLoad();
// Whether the last load of the kind's record ("SovietSoldier01", ...) read its
// file; false before the first load. loadNo: how many loads of that record
// ran, so a reader can report a missing file once a load.
bool IniFileDecl_FileFound(const char* kind, unsigned int* loadNo);

}  // namespace IniFileDecl
