// The player's resources: life and service life, the intake of enemy damage
// with its protection window, the rage gauge and rage modes, the magazine
// with its reloads, the weapons, items, the shot sounds and the gun recoil.
// Sections: [life] [damage] [rage] [ammunition] [items] [sound and recoil]
#include "mode/player.h"

#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "HudNotice.h"
#include "LEDTask.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "PlayerCamera.h"
#include "PxError.h"
#include "PxNumber.h"
#include "mode/damageconfig.h"

#include <algorithm>
#include <cmath>

namespace {
// Delay in video frames between a player's life running out and the voice for it.
constexpr PxFloat32 kDeathVoiceDelay = 5.0f;
// The longest wait, in frames, before the full-gauge voice; AddRageLevel scales it by the share of
// the gauge that the last gain filled.
constexpr PxFloat32 kRageMaxedVoiceFrames = 120.0f;
}  // namespace

// The result also indexes the two-entry rage supply tables (0 solo, 1 both), so any count other
// than 2 has to come out as 0.
PxSint32 CPlayer::BothInPlay(PxBool chkCont)
{
    const PxSint32 now = PlMgr_GetNowPlayer(chkCont);
    if (now == 2) return 1;
    if (now != 0 && now != 1) {
#if PX_DEBUG
        _pxErrorAssertStop("0", __FILE__, __LINE__);
#endif
    }
    return 0;
}

// ---- [life] ----------------------------------------------------------------------

PxSint32 CPlayer::AddLife(PxSint32 life, PxBool service)
{
    // Zero or less changes nothing and plays no voice, so life cannot be taken through here.
    if (life <= 0) return 0;
    m_Life = PxAddSat(m_Life, life);
    PxSint32 over = 0;
    // With life 4, a maximum of 5 and 3 added, the sum is 7: life stops at 5 and 2 is returned,
    // which PickupItem turns into score.
    if (m_Life > m_MaxLife) {
        over = m_Life - m_MaxLife;
        m_Life = m_MaxLife;
    }
    // The voice follows the amount offered, not the amount that fitted, so it plays even at full
    // life.
    if (!service) SoundMgr_Play(life == 1 ? SND_V_LIFE_01 : SND_V_LIFE_02);
    return over;
}

void CPlayer::SetContinueServiceLife() { m_ServiceLife = ConfigMgr_GetContinueServiceLife(); }

// ---- [damage] --------------------------------------------------------------------

PxBool CPlayer::CanDamagePlayer(PxBool force) const
{
    if (m_PlayerMode != PM_GAME && m_PlayerMode != PM_GAME_HOLD && m_PlayerMode != PM_GAME_EVENT) return 0;
    // force overrides the protection window only; the mode test above still refuses the hit.
    return m_DamageTimer > 0.0f ? PxBool(force ? 1 : 0) : PxBool(1);
}

PxBool CPlayer::DamagePlayer(const char* atk_name, PxBool is_both, PxBool force)
{
    if (!CanDamagePlayer(force) || !atk_name) return 0;
    // Rage started on a full gauge absorbs the hit before the table is read: only the mark is
    // shown, with no life lost, no rage gained and no protection window opened.
    if (m_RageMode == RAGE_MODE_ON_MAX) {
        uiObjmgr_NoDamageMark(m_ID);
        return 0;
    }
    const _tPLAYER_DAMAGE* entry = DamageConfig::instance()->getDamage(atk_name);
    // An unknown attack name leaves before any state has changed.
    if (!entry) {
        PxPrint("Invalid ATTACKNAME = %s\n", atk_name);
        return 0;
    }
    // The file may hold any float: the life taken stops at the int range.
    m_Life = PxSubSat(m_Life, PxSatCast<PxSint32>(entry->paDamage[0]));
    PxLogPrint("Player %d damaged by %s : life %d", PxSint32(m_ID), atk_name, PxSint32(m_Life));
    AddRageLevel(m_SupplyRageByEnemy[BothInPlay(0)], 0);
    cancelFineShotCombo();
#if PX_DEBUG
    if (g_PlMgr_Immortal == 1 && m_Life <= 0) m_Life = 1;
#endif
    // Outside the main game mode life is held at 1, so the branch that leads to the continue modes
    // is not taken.
    if (GetMainMode() != MAINMODE_GAME && m_Life <= 0) {
        m_Life = 1;
#if PX_DEBUG
        PxErrorPrint("[error] not game mode, player dead. check rec data.");
#endif
    }
    // Opens the protection window: while this timer is above zero CanDamagePlayer turns away
    // unforced hits.
    m_DamageTimer = m_DamageInterval;
    ApplyDamageEffects(*entry, BothInPlay(1));
    // A hit refills a partly used magazine at once, but a timed reload already under way keeps
    // running.
    if (!IsReloading() && m_remainBlt < m_MaxBullet) ReqReload(1);
    GmMgr_NotifyMessage(0);
    if (m_Life > 0) {
        m_DamageVoiceFlag = 1;
        if (entry->voice) {
            // With both players in play a shared attack gets one common line, spoken for player 0
            // alone, so two damaged players do not talk over each other.
            if (is_both && BothInPlay(0)) {
                if (m_ID == 0) SoundMgr_Play(SND_V_P00_DMG_SYS);
            } else {
                SoundMgr_Play(m_ID == 0 ? SND_V_P01_DMG_SYS : SND_V_P02_DMG_SYS);
            }
        }
        LEDTask_Start(m_ID, entry->paDamage[0] > 1.0f ? "DAMAGE_2" : "DAMAGE_1", -1);
        return 1;
    }
    // Life is gone: the continue sequence starts, and the voice request below replaces any still
    // pending, such as the full-gauge voice AddRageLevel may have just asked for.
    SetPlayerMode(PM_CONTINIT);
    m_DamageVoiceFlag = 0;
    m_SoundDelayTask->Request(m_ID == 0 ? SND_V_P01_DMG_02 : SND_V_P02_DMG_02, kDeathVoiceDelay);
    return 1;
}

// The screen effects of a hit: the entry's effect over this player's half
// (or the whole screen for one player) with its frame, the damage mark and
// the camera shake.
void CPlayer::ApplyDamageEffects(const _tPLAYER_DAMAGE& entry, PxBool both)
{
    // An entry without a first effect also skips the damage mark and the camera shake.
    if (entry.effects[0].empty()) return;
    if (both) {
        PlayerEffect_Create2DScreen(entry.effects[0].c_str(), m_ID);
        PlayerEffect_Create2DScreen(m_ID == 0 ? "EF_2D_DMG_FRAME_1P" : "EF_2D_DMG_FRAME_2P", m_ID);
    } else {
        PlayerEffect_Create2DScreen(entry.effects[0].c_str(), -1);
        PlayerEffect_Create2DScreen("EF_2D_DMG_FRAME_SOLO", -1);
    }
    uiObjmgr_DamageMark(m_ID);
    if (!entry.shake) return;
    const bool machineGun = m_WeaponType == PWEAPON_MACHINEGUN;
    PxVector vec = {0.0f, machineGun ? 2.0f : 6.0f, 1.0f, 0.0f};
    PlayerCamera_SetShake(&vec, 10.0f, machineGun ? 128 : 1024, 2, 0.0f);
}

// Ends the player as a fatal hit does, but asks neither the mode nor the protection window, so it
// works at any moment.
void CPlayer::Suicide()
{
    m_Life = 0;
    SetPlayerMode(PM_CONTINIT);
    m_DamageVoiceFlag = 0;
    m_SoundDelayTask->Request(m_ID == 0 ? SND_V_P01_DMG_02 : SND_V_P02_DMG_02, kDeathVoiceDelay);
}

// ---- [rage] ----------------------------------------------------------------------

PxSint32 CPlayer::GetRageLevel() const
{
    // Clamped because the gauge is tuned apart from its maximum: a gauge of 100 reads 80 once the
    // maximum is lowered to 80.
    const PxSint32 level = PxSatCast<PxSint32>(m_RageLevel);
    return std::min(std::max(level, PxSint32(0)), m_MaxRageLevel);
}

void CPlayer::AddRageLevel(PxFloat32 rage, PxBool service)
{
    const PxFloat32 max = PxFloat32(m_MaxRageLevel);
    if (!(rage > 0.0f) || m_RageLevel >= max) return;   // NaN adds nothing
    const PxFloat32 old = m_RageLevel;
    m_RageLevel += rage;
    if (m_RageLevel < max) return;
    // During rage the gauge stops one point short, so a gain cannot fill it again: with a maximum
    // of 100, 98 plus 5 becomes 99.
    if (IsRageMode()) {
        m_RageLevel = max - 1.0f;
        return;
    }
    m_RageLevel = max;
    // The test on max guards the division below; hold, select and event modes fill the gauge
    // without the voice.
    if (!service && m_PlayerMode <= PM_GAME && max > 0.0f) {
        // From 75 to a maximum of 100 the wait is 25 / 100 * 120 = 30 frames; filling from zero
        // waits the whole 120.
        m_SoundDelayTask->Request(SND_V_MORVEN_MAXED, (max - old) / max * kRageMaxedVoiceFrames);
    }
    LEDTask_Start(m_ID, "RAGE_CHAGE_MAX", -1);
}

void CPlayer::RageModeProc()
{
    if (!g_CPauseMgr.CheckLevel(1)) return;
    if (m_PlayerMode != PM_GAME && m_PlayerMode != PM_GAME_EVENT) return;
    const PxUint8 pid = PxUint8(m_ID);
    if (IsRageMode()) {
        // Letting go of the trigger, aiming away or coming down to one round refills the magazine
        // at once, so rage fire is not held up by a timed reload.
        if (m_remainBlt < 2 || !GunMgr_GetShotOn(pid, 0) || GunMgr_GetReloadOn(pid, 0)) ReqReload(1);
#if PX_DEBUG
        // The drain is frames passed times the rate per frame: at the default 0.01 a gauge of 100
        // lasts 10000 frames.
        if (!g_PlMgr_InfiniteRage)
#endif
            m_RageLevel -= FrameRateMgr_GetDiffByVcntPerSkips() * m_ConsumeRagePerFrame;
        if (m_RageLevel <= 0.0f) stopRageMode(0);
        return;
    }
    // Event mode drains a running rage but cannot start one, and a start needs at least one whole
    // point.
    if (m_PlayerMode == PM_GAME && GunMgr_GetSWPress(pid, 0) && m_RageLevel >= 1.0f) startRageMode();
}

void CPlayer::startRageMode()
{
    if (IsRageMode()) return;
    // Decided once, at the start: a rage begun on a full gauge keeps its protection from damage
    // until it stops, however far the gauge has drained.
    m_RageMode = m_RageLevel >= PxFloat32(m_MaxRageLevel) ? RAGE_MODE_ON_MAX : RAGE_MODE_ON;
    SoundMgr_Play(m_ID == 0 ? SND_V_P01_MORVEN : SND_V_P02_MORVEN);
    ReqReload(1);
    // The running loop has to end here, because playShotSE keeps a live handle and would not
    // change over to the rage loop.
    stopShotSE(1);
    PlMgr_startRageModeBGM(m_RageMode);
    LEDTask_Start(m_ID, "RAGE_CHAGE_MAX", 0);
    if (m_RageMode == RAGE_MODE_ON_MAX) {
        // The handle is owned, so an effect still held is destroyed before it is overwritten.
        PlayerEffect_Destroy(m_pRageEffect);
        m_pRageEffect =
            PlayerEffect_Create2DScreenKept(m_ID == 0 ? "EF_3D_SNT_ANGER_FIRE_1P" : "EF_3D_SNT_ANGER_FIRE_2P", -1);
        LEDTask_Start(m_ID, "RAGING_MAX", -1);
    } else {
        LEDTask_Start(m_ID, "RAGING", -1);
    }
}

void CPlayer::stopRageMode(PxBool)
{
    // Outside rage mode only the music call at the end runs.
    if (IsRageMode()) {
        m_RageMode = RAGE_MODE_OFF;
        // The last drain step can overshoot, as 0.005 - 0.01 does, so the gauge is brought back to
        // zero.
        if (m_RageLevel < 0.0f) m_RageLevel = 0.0f;
        ReqReload(1);
        stopShotSE(0);
        PlayerEffect_Destroy(m_pRageEffect);
        m_pRageEffect = nullptr;
        LEDTask_Start(m_ID, "RAGING_MAX", 0);
        LEDTask_Start(m_ID, "RAGING", 0);
    }
    PlMgr_stopRageModeBGM();
}

// ---- [ammunition] ----------------------------------------------------------------

void CPlayer::ReqReload(PxBool immediate)
{
    if (immediate) {
        m_remainBlt = Weapon().ammo;
        m_reloadTimer = 0.0f;
    } else if (Weapon().reload > 0.0f) {
        // An empty magazine with a running timer is the reloading state; ShotProc counts it down
        // and then calls back with immediate set.
        m_remainBlt = 0;
        m_reloadTimer = Weapon().reload;
    } else {
        // A reload of no frames would never count down: it is done at once.
        m_remainBlt = Weapon().ammo;
        m_reloadTimer = 0.0f;
    }
    // Whichever way the reload goes, a pending automatic one is cancelled, so it cannot start a
    // second reload.
    m_AutoReloadTimer = 0.0f;
}

void CPlayer::StartTimedReload()
{
    stopGunRecoil();
    stopShotSE(1);
    ReqReload(0);
}

void CPlayer::ReloadProc()
{
    if (IsReloading()) return;
    // Needs at least one round missing; a weapon with endless ammunition refills at once instead
    // of waiting out its reload time.
    if (m_remainBlt < m_MaxBullet && GunMgr_GetReloadOn(PxUint8(m_ID), 0)) {
        if (Weapon().inf_ammo) ReqReload(1);
        else StartTimedReload();
        return;
    }
    // Zero means none is pending; ShotProc arms this timer when the last round is fired.
    if (m_AutoReloadTimer <= 0.0f) return;
    m_AutoReloadTimer -= FrameRateMgr_GetDiffByVcntPerSkips();
    if (m_AutoReloadTimer <= 0.0f) StartTimedReload();
}

void CPlayer::resetWeaponState()
{
    m_MaxBullet = m_remainBlt = Weapon().ammo;
    m_shotTimer = 0.0f;
    m_reloadTimer = 0.0f;
    m_AutoReloadTimer = 0.0f;
    m_ShotFlag = 0;
    m_LastHitState.hit = 0;
    cancelFineShotCombo();
    stopGunRecoil();
}

void CPlayer::SetWeapon(PxSint32 type, const PlayerWeaponParam& param)
{
    if (type < 0 || type >= PWEAPON_MAX) {
#if PX_DEBUG
        _pxErrorAssertStop("type < PWEAPON_MAX", __FILE__, __LINE__);
#endif
        return;
    }
    m_WeaponParam[type] = param;
    // Only the weapon in hand is reset; settings for another type wait until ChangeWeapon selects
    // it.
    if (type == m_WeaponType) resetWeaponState();
}

void CPlayer::ChangeWeapon(PxSint32 type)
{
    if (type < 0 || type >= PWEAPON_MAX) {
#if PX_DEBUG
        _pxErrorAssertStop("type < PWEAPON_MAX", __FILE__, __LINE__);
#endif
        return;
    }
    // Set before the reload below, which reads the ammunition count through Weapon().
    m_WeaponType = type;
    stopShotSE(1);
    stopGunRecoil();
    ReqReload(1);
}

// ---- [items] ---------------------------------------------------------------------

void CPlayer::PickupItem(const ItemParam& item)
{
    switch (item.type) {
    case ITEM_TYPE_MEDAL:
        SoundMgr_Play(SND_I_GET);
        AddScore(item.score, -1);
        AddMedals(item.extra);
        LEDTask_Start(m_ID, "ITEM_GET", -1);
        uiObjmgr_GetMedal(m_ID, item.extra);
        break;
    case ITEM_TYPE_LIFE: {
        SoundMgr_Play(SND_I_GET);
        const PxSint32 over = AddLife(item.life, 0);
        // Life that did not fit is paid as score: 2 points over at 1000 each add 2000.
        AddScore(PxMulSat(over, item.score), -1);   // both from the item table
        LEDTask_Start(m_ID, "ITEM_GET", -1);
        break;
    }
    case ITEM_TYPE_RAGE:
        SoundMgr_Play(SND_I_GET);
        AddRageLevel(PxFloat32(item.rage), 0);
        LEDTask_Start(m_ID, "ITEM_GET", -1);
        break;
    case ITEM_TYPE_SCORE: AddScore(item.score, -1); break;
    default: break;
    }
}

// ---- [sound and recoil] ----------------------------------------------------------

void CPlayer::playShotSE()
{
    // ShotProc calls this for each shot, but a valid handle means the loop is already playing, so
    // it starts once per burst.
    if (m_ShotSndHandle.is_valid()) return;
    const PxSint32 se = IsRageMode() ? PxSint32(SND_P_MORVEN_SHOOT_LOOP) : Weapon().se_loop;
    m_ShotSndHandle = SoundMgr_PlayPort(se, m_ID);
}

void CPlayer::stopShotSE(PxBool echo)
{
    // ShotProc also calls this on frames without firing; the guard lets the echo sound once, when
    // a loop really ends.
    if (!m_ShotSndHandle.is_valid()) return;
    SoundMgr_Stop(m_ShotSndHandle);
    m_ShotSndHandle.invalidate();
    if (echo) SoundMgr_PlayPort(IsRageMode() ? PxSint32(SND_P_MORVEN_SHOOT_ECHO) : Weapon().se_echo, m_ID);
}

void CPlayer::startGunRecoil() { GunMgr_StartSolenoid(m_ID == 0 ? SOLENOID_ID1 : SOLENOID_ID2); }

void CPlayer::stopGunRecoil() { GunMgr_StopSolenoid(m_ID == 0 ? SOLENOID_ID1 : SOLENOID_ID2); }
