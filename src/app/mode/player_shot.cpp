// The road of one shot inside the player: the aim vectors from the gun's
// screen position and the main camera, the firing rule, the normal,
// machine-gun and rage shots through the gun-collision manager, the miss
// effect, the shot marker and the firing line, and the player's side of a
// confirmed hit.
// Sections: [aim] [firing rule] [shots] [effects] [confirmed hit]
#include "mode/player.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "SysRenderPass.h"
#include "FrameRateMgr.h"
#include "GunMgr.h"
#include "Object/ObjectHitInfoAdapter.h"
#include "PlayerCamera.h"
#include "PxMatrix.h"
#include "PxVector.h"
#include "Resolution.h"
#include "System/qnSystem.h"
#include "collision/gun_collision.h"
#include "zt_harw/ZtScalar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// w is cleared before the call so that it cannot enter the length, and after it so that the result
// stays a pure direction.
PxVector Unit(PxVector v)
{
    v.w = 0.0f;
    PxVectorUnit(v);
    v.w = 0.0f;
    return v;
}

PxVector Rotate(const PxMatrix& r, const PxVector& v)
{
    PxVector out;
    PxMatrixCalcVector(out, r, v);
    out.w = 0.0f;
    return out;
}

PxVector Along(const PxVector& from, const PxVector& dir, PxFloat32 len)
{
    return PxVector(from.x + dir.x * len, from.y + dir.y * len, from.z + dir.z * len);
}

PxVector Negated(const PxVector& v) { return PxVector(-v.x, -v.y, -v.z, 0.0f); }

// The order of the arguments sets the sign: x crossed with y gives +z, y crossed with x gives -z.
PxVector Cross(const PxVector& a, const PxVector& b)
{
    return PxVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

PxFloat32 Dot(const PxVector& a, const PxVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr int kOverlayPass = 32;   // the 2-D effects' pass

}  // namespace

// ---- [aim] -----------------------------------------------------------------------

void CPlayer::CalcTargetVector()
{
    // Refreshes the stored aim that the shot functions read, so it has to run before ShotProc for
    // a shot to follow the gun's present position.
    GetTarget(5, 5, &m_ShotPos, &m_ShotVec, &m_ShotVecReverse, &m_ShotVecLarge, &m_ShotVecLocal);
    m_CalcTargetFlag = 1;
}

void PlayerPassSize(const DvEnv* env, PxFloat32* w, PxFloat32* h)
{
    if (env && env->GetScreen()) {
        env->GetScreen()->GetSize(w, h);
        return;
    }
    PxUint32 uw = 0, uh = 0;
    GetResolution(&uw, &uh);
    *w = PxFloat32(uw);
    *h = PxFloat32(uh);
}

PxBool PlayerShotRay(PxSint32 envno, PxSint32 camno, PxFloat32 gx, PxFloat32 gy, PlayerShotRayResult* out)
{
    DvCamera* camera = CamMgr_GetCameraPtr(camno);
    DvScreen* slotScreen = CamMgr_GetScreenPtr(camno);
    // Only the camera is required, and it is tested before out is touched; without a screen in the
    // slot the centre stays at (0, 0).
    if (!camera) return 0;
    camera->GetPosition(&out->eye);
    out->eye.w = 1.0f;
    PxFloat32 cx = 0.0f, cy = 0.0f;
    if (slotScreen) slotScreen->GetCenter(&cx, &cy);
    const PxAngle fovy = camera->GetQNFovy();
    const PxFloat32 aspect = camera->GetQNAspect();
    PxFloat32 w = 0.0f, h = 0.0f;
    PlayerPassSize(SysRenderPass_GetEnvPtr(envno), &w, &h);
    gx *= w;
    gy *= h;
    // Corrects for a screen whose shape differs from the camera's: 1920 by 1080 with a camera
    // aspect of 4/3 gives 1.333, and the horizontal offset is divided by it. The fallback of 1
    // avoids a division by zero.
    const PxFloat32 ax = (h > 0.0f && aspect != 0.0f) ? (w / h) / aspect : 1.0f;
    const PxFloat32 s = qnGetScreenFocusScale();
    // h / focus is the distance of the screen plane in pixels. With a 90-degree field, a scale of
    // 1 and h = 1080, focus is 2 and the plane lies at z = -540, so a point 540 pixels above the
    // centre is aimed 45 degrees up.
    const PxFloat32 focus = 2.0f * ZtTan(PxAngle(fovy / 2)) * s;
    // Screen y grows downward and camera y upward, hence cy - gy; forward is -z.
    out->local = Unit(PxVector((gx - cx) / ax, cy - gy, focus != 0.0f ? -h / focus : -1.0f, 0.0f));
    PxMatrix view;
    camera->GetMatrix(&view);
    // The eye was read separately, so the translation is dropped and the inverse only turns
    // directions from camera to world.
    PxMatrixUnitTranslate(view);
    PxMatrixInvert(out->toWorld, view);
    out->dir = Rotate(out->toWorld, out->local);
    return 1;
}

PxBool CPlayer::GetTarget(PxSint32 envno, PxSint32 camno, PxVector* pos, PxVector* vec, PxVector* r_vec,
                          PxVector* l_vec, PxVector* vec_local)
{
    PxFloat32 gx = 0.0f, gy = 0.0f;
    GunMgr_GetGunTarget(&gx, &gy, PxUint8(m_ID), 0);
    PlayerShotRayResult ray;
    if (!PlayerShotRay(envno, camno, gx, gy, &ray)) return 1;   // no camera slots yet: the aim stays as it was
    if (pos) *pos = ray.eye;
    const PxVector& t = ray.local;
    // The muzzle point is refreshed along with the world vectors; a caller asking only for pos or
    // vec_local leaves it as it was.
    if (vec || r_vec || l_vec) {
        const PxMatrix& r = ray.toWorld;
        if (vec) *vec = ray.dir;
        // The aim mirrored through the view axis: a shot up and to the right gives a vector down
        // and to the left.
        if (r_vec) *r_vec = Rotate(r, Unit(PxVector(-t.x, -t.y, t.z, 0.0f)));
        // Doubling x and y doubles the tangent of the angle off the view axis, not the angle: 45
        // degrees becomes about 63.
        if (l_vec) *l_vec = Rotate(r, Unit(PxVector(2.0f * t.x, 2.0f * t.y, t.z, 0.0f)));
        PxVector o = Weapon().shot_offset;
        // Player 0 takes the sideways offset with its sign turned, so equal settings put the two
        // muzzles on opposite sides.
        if (m_ID == 0) o.x = -o.x;
        o.w = 0.0f;
        const PxVector muzzle = Rotate(r, o);
        // Despite its name m_ShotOffset ends up as a point in the world: the offset turned with
        // the camera, plus the eye.
        m_ShotOffset = PxVector(muzzle.x + ray.eye.x, muzzle.y + ray.eye.y, muzzle.z + ray.eye.z);
        PxMatrixSetTranslate(m_ShotMatrix, m_ShotOffset);
    }
    if (vec_local) *vec_local = t;
    return 1;
}

void CPlayer::GetPlayerShotVector(PxVector* vec, PxVector* r_vec, PxVector* l_vec, PxVector* vec_local) const
{
    if (vec) *vec = m_ShotVec;
    if (r_vec) *r_vec = m_ShotVecReverse;
    if (l_vec) *l_vec = m_ShotVecLarge;
    if (vec_local) *vec_local = m_ShotVecLocal;
}

void CPlayer::GetPlayerShot2DPosition(PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen) const
{
    // The position is written only when both pointers are given.
    if (pX && pY) GunMgr_GetGunTarget(pX, pY, PxUint8(m_ID), 0);
    if (pInScreen) *pInScreen = GunMgr_GetReloadOn(PxUint8(m_ID), 0) ? 0 : 1;
    if (pShot) *pShot = m_ShotFlag;
}

// ---- [firing rule] ---------------------------------------------------------------

void CPlayer::ShotProc()
{
    const PxFloat32 passed = FrameRateMgr_GetDiffByVcntPerSkips();
    // The shot interval keeps running down during a reload, and stopping at zero drops any surplus
    // instead of carrying it into the next shot.
    if (m_shotTimer > 0.0f) m_shotTimer = std::max(0.0f, m_shotTimer - passed);
    if (IsReloading()) {
        m_reloadTimer -= passed;
        // StartTimedReload already stopped the loop and the recoil, so waiting needs nothing more.
        // On the frame the timer runs out control goes on below, and a held trigger can fire at
        // once.
        if (m_reloadTimer > 0.0f) return;
        SoundMgr_Play(SND_P_RELOAD);
        ReqReload(1);
    }
    const PxUint8 pid = PxUint8(m_ID);
    // Select mode uses the trigger as a button, so an empty magazine does not block it.
    const PxBool select = m_PlayerMode == PM_GAME_SELECT;
    if (!GunMgr_GetShotOn(pid, 0) || GunMgr_GetReloadOn(pid, 0) || (m_remainBlt <= 0 && !select)) {
        stopGunRecoil();
        stopShotSE(1);
        return;
    }
    // Between two shots of a held trigger the loop and the recoil are left running.
    if (m_shotTimer > 0.0f) return;
    m_shotTimer = IsRageMode() ? Weapon().rage_shot_interval : Weapon().shot_interval;
    // A press in select mode only raises the flag and restarts the interval: no round is spent and
    // no shot is counted.
    if (select) {
        m_ShotFlag = 1;
        return;
    }
    --m_remainBlt;
#if PX_DEBUG
    if (g_PlMgr_RecoilFlag) PlayerCamera_SetRecoil(1.0f);
#endif
    if (IsRageMode()) {
        ShotRageMode();
    } else {
        // With 30 rounds, the first shot leaves 29 and stands; the next leaves 28, below 29, and
        // the magazine goes back to 30.
        if (Weapon().inf_ammo) {
            if (m_remainBlt < m_MaxBullet - 1) ReqReload(1);
        }
#if PX_DEBUG
        else if (g_PlMgr_InfiniteBullet) {
            // Gives back the round taken above, so the magazine never runs down while the switch
            // is on.
            ++m_remainBlt;
        }
#endif
        if (m_WeaponType == PWEAPON_MACHINEGUN) ShotMachineGun();
        else Shot();
    }
    playShotSE();
    startGunRecoil();
    // The last round arms the automatic reload, which ReloadProc counts down unless another reload
    // comes first.
    if (m_remainBlt <= 0) m_AutoReloadTimer = m_AutoReloadPeriod;
    m_ShotFlag = 1;
}

// ---- [shots] ---------------------------------------------------------------------

void CPlayer::Shot()
{
    ++m_ShotNum[CurrentStage()];
    // The ray starts at the eye, not at the muzzle, so it meets what lies under the aimed point of
    // the screen; the muzzle only serves the firing line.
    const SAPCollisionSegment segment = {m_ShotPos, Along(m_ShotPos, m_ShotVec, Weapon().range)};
    HitState* state = nullptr;
    GunCollisionManager::instance()->attack(segment, PxUint32(m_ID), Weapon().damage, &state);
    // A state still null after the attack means a miss.
    if (state) {
        m_LastHitState.position = state->getPosition(PxUint32(m_ID));
        m_LastHitState.normal = state->getNormal(PxUint32(m_ID));
        m_LastHitState.hit = 1;
        // Debug configuration: the hit-effect test tool takes the hit instead of the marker.
        if (Kalvret::NativeData::HitEffectToolTakeShot(state)) return;
    } else {
        // A miss shows its effect at the end of the weapon's range, turned back along the shot.
        PlayerEffect_CreateHit(m_ID == 0 ? "EF_3D_HT_VOID_1P" : "EF_3D_HT_VOID_2P", Negated(m_ShotVec), segment.ed);
    }
    drawShotMarker();
}

// Unlike Shot, a miss here has no effect of its own: the firing line runs out to full range
// instead of to the hit point.
void CPlayer::ShotMachineGun()
{
    ++m_ShotNum[CurrentStage()];
    const SAPCollisionSegment segment = {m_ShotPos, Along(m_ShotPos, m_ShotVec, Weapon().range)};
    HitState* state = nullptr;
    GunCollisionManager::instance()->attack(segment, PxUint32(m_ID), Weapon().damage, &state);
    PxVector end = segment.ed;
    if (state) {
        end = state->getPosition(PxUint32(m_ID));
        m_LastHitState.position = end;
        m_LastHitState.normal = state->getNormal(PxUint32(m_ID));
        m_LastHitState.hit = 1;
    }
    if (!Weapon().fl_eff_name.empty()) drawFiringLine(end, Weapon().fl_eff_name.c_str());
    drawShotMarker();
}

void CPlayer::ShotRageMode()
{
    ++m_ShotNum[CurrentStage()];
    SAPCollisionSegment segment = {m_ShotPos, Along(m_ShotPos, m_ShotVec, Weapon().range)};
    // The centre is provisional and is replaced by the point the ray hits.
    SAPCollisionSphere sphere = {Weapon().rage_shot_effect_range, segment.ed};
    // Flag 8 is the caller's own mark; the nearest hit, nothing recorded.
    SCollisionCondition condition{};
    condition.flag = 8;
    condition.objid = 0;
    condition.type = 0;
    condition.method = 0;
    condition.usage = ~0u;
    condition.coefficient = 0.0f;
    SAPCollisionHit hit{};
    Collision* hitObj = nullptr;
    // The ray only finds where the shot lands; the damage comes from the sphere attack around that
    // point, with the rage shot's own radius and damage.
    if (CollisionServer::instance()->CheckCollision(&segment, &condition, &hit, &hitObj)) {
        sphere.center = hit.position;
        sphere.center.w = 1.0f;
        HitState* state = nullptr;
        GunCollisionManager::instance()->attack(sphere, PxUint32(m_ID), Weapon().rage_shot_damage, &state, 0);
        PlayerEffect_CreateHit("EF_3D_HT_MORVEN", Negated(m_ShotVec), sphere.center);
        // The marker below is drawn only when the ray hits nothing.
        return;
    }
    PlayerEffect_CreateHit(m_ID == 0 ? "EF_3D_HT_VOID_1P" : "EF_3D_HT_VOID_2P", Negated(m_ShotVec), segment.ed);
    drawShotMarker();
}

// ---- [effects] -------------------------------------------------------------------

// 2-D effects stand in the overlay pass's screen pixels, centred: the sprite
// space, which differs from the display at most of the switch bank's sizes.
void CPlayer::drawShotMarker()
{
    PxFloat32 gx = 0.0f, gy = 0.0f;
    GunMgr_GetGunTarget(&gx, &gy, PxUint8(m_ID), 0);
    PxFloat32 w = 0.0f, h = 0.0f;
    PlayerPassSize(SysRenderPass_GetEnvPtr(kOverlayPass), &w, &h);
    // Moves the origin to the centre and turns y upward: (0.75, 0.25) on 1280 by 720 lands at
    // (320, 180).
    PlayerEffect_Create2D(m_HitMarkerName.c_str(), (gx - 0.5f) * w, -(gy - 0.5f) * h);
}

// Builds a frame whose third row points from the muzzle to the target. It relies on m_ShotOffset
// from the last aim, so the line starts where the gun was then.
void CPlayer::drawFiringLine(const PxVector& target, const char* effect)
{
    const PxVector f = Unit(PxVector(target.x - m_ShotOffset.x, target.y - m_ShotOffset.y,
                                     target.z - m_ShotOffset.z, 0.0f));
    PxVector u(0.0f, 1.0f, 0.0f, 0.0f);
    // A line within about 37 degrees of vertical takes z as its reference, since the cross product
    // with a nearly parallel axis would shrink toward zero.
    if (std::fabs(Dot(f, u)) >= 0.8f) u = PxVector(0.0f, 0.0f, 1.0f, 0.0f);
    const PxVector side = Cross(u, f);
    const PxVector up = Cross(f, side);
    const PxVector rows[3] = {side, up, f};
    for (int r = 0; r < 3; ++r) {
        m_ShotMatrix.mm[r][0] = rows[r].x;
        m_ShotMatrix.mm[r][1] = rows[r].y;
        m_ShotMatrix.mm[r][2] = rows[r].z;
        m_ShotMatrix.mm[r][3] = 0.0f;
    }
    PxMatrixSetTranslate(m_ShotMatrix, m_ShotOffset);
    PlayerEffect_Create3D(effect, m_ShotMatrix);
}

// ---- [confirmed hit] -------------------------------------------------------------

PxBool CPlayer::onHitShot(PxSint32 kind)
{
    // A hit confirmed outside modes 1 to 8 counts for nothing and leaves the shot flag raised.
    if (!CheckPlayerGameMode(0)) return 0;
    const PxSint32 stage = CurrentStage();
    // The first confirmed hit takes the flag down, so a shot that strikes several targets adds one
    // to the hit count, while rage and fine shots are credited for each call.
    const PxSint32 counted = m_ShotFlag ? 1 : 0;
    m_ShotFlag = 0;
    const PxSint32 both = BothInPlay(0);
    const PlayerWeaponParam& w = Weapon();
    PxFloat32 rage = 0.0f;
    switch (kind) {
    case HITSHOT_NORMAL:
        rage = w.supply_rage[both];
        m_HitShotNum[stage] += counted;
        break;
    case HITSHOT_QUICK_SHOT:
    case HITSHOT_JUSTICE_SHOT:
    case HITSHOT_HEROIC_SHOT: {
        const PxFloat32* supply = kind == HITSHOT_QUICK_SHOT     ? w.supply_rage_quick
                                  : kind == HITSHOT_JUSTICE_SHOT ? w.supply_rage_justice
                                                                 : w.supply_rage_heroic;
        rage = supply[both];
        m_HitShotNum[stage] += counted;
        ++m_FineShotCombo;
        // The subtraction gives the row, 0 quick to 2 heroic, and so depends on the three kinds
        // having consecutive values in that order.
        ++m_FineShotNum[kind - HITSHOT_QUICK_SHOT][stage];
        break;
    }
    // Counts as a hit, but rage stays 0, so rage shots do not feed the gauge that pays for them.
    case HITSHOT_RAGE: m_HitShotNum[stage] += counted; break;
    // Other kinds add no hit and no rage, though the shot flag has been spent.
    default: break;
    }
    AddRageLevel(rage, 0);
    // A kind outside the enum's range is stored as HITSHOT_OTHER, so the saved type is one its
    // readers can expect.
    m_LastHitState.type = HITSHOT_TYPE(kind >= 0 && kind < HITSHOT_TYPE_MAX ? kind : HITSHOT_OTHER);
    m_LastHitState.hit = 1;
    return 1;
}
