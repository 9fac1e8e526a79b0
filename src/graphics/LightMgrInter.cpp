// How the lights change over time: interpolations over frames, light motions
// of the data banks, the extra types that recompute a light every frame from
// the camera or the player's gun, and the manager's per-frame step.
// Sections: [interpolation] [motions and extra types] [frame]
#include "DataMgr.h"
#include "DvEnv.h"
#include "FrameRateMgr.h"
#include "LightMgr_local.h"
#include "PauseMgr.h"
#include "PxMatrix.h"
#include "PxQuaternion.h"
#include "PxVector.h"
#include "zt_harw/ZtScalar.h"

#include <cstring>

namespace {

// The light-motion entries of a bank are kind 9 (made from "DLIT" chunks).
constexpr PxUint32 kKindLightMotion = 9;

// Rate 0 gives old and rate 1 gives tgt. With old 0.2, tgt 1.0 and rate 0.25 the result is 0.25 +
// 0.15 = 0.4.
PxFloat32 Mix(PxFloat32 tgt, PxFloat32 old, PxFloat32 rate) { return tgt * rate + old * (1.0f - rate); }

// The delivered values at rate (steps 4 to 6 of a step).
void Deliver(const CLightMgr::LIGHT_INTER* lip, PxFloat32 rate, bool sphere, PxVector* outvec, DvColorReal* outcol,
             PxFloat32* outNear, PxFloat32* outFar)
{
    outcol->r = Mix(lip->tgt.r, lip->old.r, rate);
    outcol->g = Mix(lip->tgt.g, lip->old.g, rate);
    outcol->b = Mix(lip->tgt.b, lip->old.b, rate);
    // Alpha is not blended: it comes out as 0 whatever the two ends hold.
    outcol->a = 0.0f;
    // The range is written only for a point light. In other cases the caller's values stay, so
    // callers fill them with the light's own range first.
    if (outNear && outFar && lip->type == DV_LIGHT_TYPE_POINT) {
        *outNear = Mix(lip->range, lip->rangeold, rate);
        *outFar = Mix(lip->rangefar, lip->rangefarold, rate);
    }
    // The ambient callers pass no vector and need only the colour written above.
    if (!outvec) return;
    if (sphere && lip->type == DV_LIGHT_TYPE_PARALLEL) {
        // The direction turns along the sphere: the vectors taken as quaternions.
        // Taken at unit length: two longer vectors pointing apart would make
        // the shorter arc end on the target's opposite.
        PxVector from, to;
        PxVectorUnit(from, lip->vecold);
        PxVectorUnit(to, lip->vectgt);
        // With w = 1 and unit vectors, the dot product of the two quaternions is 1 + cos of the
        // angle between them, which does not go below 0. Two opposite vectors of length 2 would
        // give 1 - 4 = -3 instead.
        const PxQuaternion q0(from.x, from.y, from.z, 1.0f);
        const PxQuaternion q1(to.x, to.y, to.z, 1.0f);
        PxQuaternion q;
        PxQuaternionSlerp(q, q1, q0, rate);
        // The w part is dropped and the rest brought back to unit length, so the delivered value
        // is again a plain direction.
        PxVector v(q.x, q.y, q.z);
        PxVectorUnit(*outvec, v);
    } else {
        *outvec = PxVector(Mix(lip->vectgt.x, lip->vecold.x, rate), Mix(lip->vectgt.y, lip->vecold.y, rate),
                           Mix(lip->vectgt.z, lip->vecold.z, rate));
    }
}

// Steps 1 to 3: advances while level-1 code may run; ends past the last frame.
bool Advance(CLightMgr::LIGHT_INTER* lip, PxFloat32* rate)
{
    // A frameMax of 0 is turned away before the division below. On false the rate is not written,
    // so callers must return without using it.
    if (!lip->interon || lip->frameMax == 0.0f) return false;
    // While the pause manager refuses level 1 the frame stands still, but the function goes on and
    // still delivers the value reached so far.
    if (g_CPauseMgr.CheckLevel(1)) lip->frame += FrameRateMgr_GetDiffByVcntf();
    *rate = lip->frame / lip->frameMax;
    // The test is strictly above 1. With frameMax 10 and steps of 1, frame 10 gives rate 1 and
    // stays on; frame 11 gives 1.1, is cut to 1 and switches the interpolation off. That last call
    // still returns true, so the exact target is delivered before the end.
    if (*rate > 1.0f) {
        *rate = 1.0f;
        lip->interon = 0;
    }
    return true;
}

// Advance without its side effects: frame and interon stay as they are, so drawing may ask several
// times in a frame without speeding the blend up. Past the end it only limits the rate and leaves
// the switching off to Advance.
bool Peek(const CLightMgr::LIGHT_INTER* lip, PxFloat32* rate)
{
    if (!lip->interon || lip->frameMax == 0.0f) return false;
    *rate = lip->frame / lip->frameMax;
    if (*rate > 1.0f) *rate = 1.0f;
    return true;
}

PxVector Apply(const PxMatrix& m, const PxVector& v)
{
    PxVector out;
    PxMatrixCalcPoint(out, m, v);
    return out;
}

}  // namespace

// ---- [interpolation] ------------------------------------------------------------------
PxBool CLightMgr::AmbLightInterExec(LIGHT_INTER* lip, DvColorReal* outcol)
{
    PxFloat32 rate;
    // On 0 the outputs are untouched, so a caller applies them only when the result is 1.
    if (!Advance(lip, &rate)) return 0;
    Deliver(lip, rate, false, nullptr, outcol, nullptr, nullptr);
    return 1;
}

// The stepping form for slot lights: the direction of a parallel light turns along the sphere,
// while a point light's position moves in a straight line.
PxBool CLightMgr::LightInterExec(LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol, PxFloat32* outNear,
                                 PxFloat32* outFar)
{
    PxFloat32 rate;
    if (!Advance(lip, &rate)) return 0;
    Deliver(lip, rate, true, outvec, outcol, outNear, outFar);
    return 1;
}

// Blends the vector part by part whatever the type. The second light uniform carries a plain
// number in x, which bringing to unit length would destroy: from 0 to 4 at rate 0.5 must give 2,
// not 1.
PxBool CLightMgr::LightInterExec2(LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol)
{
    PxFloat32 rate;
    if (!Advance(lip, &rate)) return 0;
    Deliver(lip, rate, false, outvec, outcol, nullptr, nullptr);
    return 1;
}

// The reading twin of AmbLightInterExec, for binding a scene between two steps of Main.
PxBool CLightMgr::AmbLightInterGet(const LIGHT_INTER* lip, DvColorReal* outcol)
{
    PxFloat32 rate;
    if (!Peek(lip, &rate)) return 0;
    Deliver(lip, rate, false, nullptr, outcol, nullptr, nullptr);
    return 1;
}

// Must deliver in the same way as LightInterExec, or a light bound while drawing would differ from
// the one Main sets.
PxBool CLightMgr::LightInterGet(const LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol, PxFloat32* outNear,
                                PxFloat32* outFar)
{
    PxFloat32 rate;
    if (!Peek(lip, &rate)) return 0;
    Deliver(lip, rate, true, outvec, outcol, outNear, outFar);
    return 1;
}

// ---- [motions and extra types] ----------------------------------------------------------
PxBool CLightMgr::SetLightMotion(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 BankId, PxSint32 LMotId,
                                 PxSint32 LightExtraType, PxFloat32)
{
    // A scene id out of range returns 1 with nothing changed, while a bad slot within a valid
    // scene returns 0.
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    // An entry of -1 detaches the motion, and so does an entry of another kind. The kind has to be
    // tested before the cast below, which would otherwise read foreign data as a motion. Enable
    // and ExtraType keep their values.
    if (LMotId == -1 || DataMgr_GetKind(BankId, LMotId) != kKindLightMotion) {
        s.pLightMot = nullptr;
        return 1;
    }
    auto* mot = static_cast<DvLightMotion*>(DataMgr_GetData(BankId, LMotId));
    if (!mot) {
        s.pLightMot = nullptr;
        return 1;
    }
    s.Enable = 1;
    s.ExtraType = LightExtraType;
    s.pLightMot = mot;
    // The bank and entry are kept beside the raw pointer so that MotionAlive can look the entry up
    // again before each use.
    m_MotionRef[LightSceneId][LightId] = {BankId, LMotId};
    // Playback begins at the motion's own first frame, which need not be 0.
    s.LightMotFrame = mot->GetMinMotionFrame();
    s.LightMotSpd = 1.0f;
    return 1;
}

PxBool CLightMgr::SetLightExtraType(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 LightExtraType, PxFloat32 r,
                                    PxFloat32 g, PxFloat32 b, PxFloat32)
{
    if (LightExtraType < 0 || LightExtraType >= LIGHT_EXTRA_TYPE_MAX) return 0;
    if (LightSceneId < LIGHT_SCENE_COMMON || LightSceneId >= LIGHT_SCENE_MAX) return 1;
    if (!ValidSlot(LightSceneId, LightId)) return 0;
    LIGHT_SET& s = Scene(LightSceneId).set[LightId];
    s.Enable = 1;
    s.ExtraType = LightExtraType;
    s.ExtraR = r, s.ExtraG = g, s.ExtraB = b;
    // Zero restarts the turn of AROUND and both packed angles of CAMAROUND.
    s.ExtraParam = 0.0f;
    // From here on ExecLightMotion passes the slot by, so a motion and the type set here do not
    // both drive the light.
    s.pLightMot = nullptr;
    return 1;
}

bool CLightMgr::MotionAlive(const LIGHT_SET* l_set, PxSint32 i) const
{
    for (PxSint32 id = LIGHT_SCENE_COMMON; id < LIGHT_SCENE_MAX; ++id) {
        // The slot array is recognised by its address. The cast is needed because Scene is not
        // const; nothing is changed through it.
        if (const_cast<CLightMgr*>(this)->Scene(id).set != l_set) continue;
        // The entry must still be a light motion and still lie at the remembered address. A bank
        // loaded again elsewhere therefore counts as gone.
        const MotionRef& r = m_MotionRef[id][i];
        return DataMgr_GetKind(r.bank, r.entry) == kKindLightMotion &&
               DataMgr_GetData(r.bank, r.entry) == l_set[i].pLightMot;
    }
    return true;   // not a slot array of the manager: the caller's to keep alive
}

void CLightMgr::ExecLightMotion(DvEnv* env, LIGHT_SET* l_set, PxSint32 light_max, PxBool SetFlag, PxSint32 set_id)
{
    for (PxSint32 i = 0; i < light_max; ++i) {
        LIGHT_SET& s = l_set[i];
        if (!s.pLightMot) continue;
        if (!MotionAlive(l_set, i)) {
            s.pLightMot = nullptr;   // its bank was freed
            continue;
        }
        // The current frame is applied before it is advanced, so a newly attached motion shows its
        // first frame.
        s.pLightMot->SetFrame(s.LightMotFrame);
        s.pLight->ExecMotion(s.pLightMot);
        // Only the scene now bound goes straight to the pass, and only into its eight light slots.
        if (SetFlag && env && set_id + i < 8) env->SetLight(s.pLight, set_id + i);
        s.LightMotFrame += FrameRateMgr_GetDiffByVcntf() * s.LightMotSpd;
        // The overshoot is not carried into the next round: in a motion from 0 to 30, frame 29.5
        // plus 1 gives 30.5 and starts again at 0.
        if (s.LightMotFrame >= s.pLightMot->GetMaxMotionFrame()) s.LightMotFrame = s.pLightMot->GetMinMotionFrame();
    }
}

// Extra types 1..8 set the slot as a parallel light of the extra colour every
// frame; without a camera (or a player where one is needed) the slot is left
// as it is that frame.
void CLightMgr::ExecLightExtraType(DvEnv*, LIGHT_SET* l_set, PxSint32 light_max, PxSint32 scene_id)
{
    const LightMgrReaders& rd = *LightMgr_GetReaders();
    for (PxSint32 i = 0; i < light_max; ++i) {
        LIGHT_SET& s = l_set[i];
        const PxSint32 type = s.ExtraType;
        if (type <= LIGHT_EXTRA_TYPE_NORMAL || type >= LIGHT_EXTRA_TYPE_MAX) continue;
        // The ambient types must stand in the same order as the scenes: the distance from AMB_BG
        // picks the scene. The slot's light lends its colour to that scene's ambient light, so
        // ExtraR, ExtraG and ExtraB are not used here.
        if (type >= LIGHT_EXTRA_TYPE_AMB_BG) {
            DvLight* amb = GetAmbient(LIGHT_SCENE_BG + (type - LIGHT_EXTRA_TYPE_AMB_BG));
            DvColorReal c;
            s.pLight->GetColor(&c);
            amb->SetLightAmbient(&c);
            continue;
        }
        PxVector campos(0, 0, 0), camtgt(0, 0, 0);
        // Both camera reads must succeed; a missing reader counts as no camera.
        const bool haveCam = rd.getCamPosition && rd.getCamTarget && rd.getCamPosition(&campos) &&
                             rd.getCamTarget(&camtgt);
        const PxSint32 now = rd.getNowPlayer ? rd.getNowPlayer(0) : -1;
        PxVector vec(0, 0, 0), r_vec(0, 0, 0), l_vec(0, 0, 0), vec_local(0, 0, 0);
        const bool inPlay = now != -1 && rd.getPlayerShotVector;
        // The player manager answers 2 (both in play) with player 1's vectors.
        if (inPlay) rd.getPlayerShotVector(now, &vec, &r_vec, &l_vec, &vec_local);
        // Points from the camera's target back to the camera and keeps its full length.
        const PxVector fromTarget(campos.x - camtgt.x, campos.y - camtgt.y, campos.z - camtgt.z);
        PxVector v(0, 0, 0);
        PxMatrix m;
        switch (type) {
        case LIGHT_EXTRA_TYPE_BG:
        case LIGHT_EXTRA_TYPE_BGREVERSE:
        case LIGHT_EXTRA_TYPE_BGINVERT: {
            if (inPlay) {
                // BGREVERSE takes the player's second vector, the others the first. BGINVERT uses
                // it as it stands, the others negated.
                const PxVector& p = type == LIGHT_EXTRA_TYPE_BGREVERSE ? r_vec : vec;
                v = type == LIGHT_EXTRA_TYPE_BGINVERT ? PxVector(p.x, p.y, p.z) : PxVector(-p.x, -p.y, -p.z);
            } else {
                // Inside the switch, continue belongs to the slot loop: it skips SetParallelLight
                // below and goes on to the next slot.
                if (!haveCam) continue;
                v = type == LIGHT_EXTRA_TYPE_BGINVERT ? PxVector(-fromTarget.x, -fromTarget.y, -fromTarget.z)
                                                      : fromTarget;
            }
            break;
        }
        case LIGHT_EXTRA_TYPE_CHARA: {
            if (!haveCam) continue;
            // The heading from the camera to its target, about Y only; the camera's height plays
            // no part.
            const ZtAngle32 h = ZtArcTan2(-fromTarget.x, -fromTarget.z);
            PxMatrixUnit(m);
            PxMatrixRotateY(m, h);
            PxMatrixRotateX(m, -55040);
            PxMatrixRotateY(m, 3312);
            v = Apply(m, PxVector(0, 0, -1));
            break;
        }
        case LIGHT_EXTRA_TYPE_AROUND: {
            // A parameter outside 0..1 (CAMAROUND's packed angles, kept by a
            // light motion) starts the turn again like one past 1.
            s.ExtraParam += 0.005f;
            // Written as a negated range test so that a NaN, which fails both comparisons, is also
            // reset. At 0.005 a call, one turn takes about 200 calls.
            if (!(s.ExtraParam >= 0.0f && s.ExtraParam <= 1.0f)) s.ExtraParam = 0.0f;
            // The share of a turn becomes a 16-bit angle: 0.25 gives 16383, a quarter turn.
            const ZtAngle32 a = ZtAngle32(s.ExtraParam * 65535.0f);
            PxMatrixUnit(m);
            PxMatrixRotateY(m, a);
            PxMatrixRotateX(m, -55040);
            PxMatrixRotateY(m, 3312);
            v = Apply(m, PxVector(0, 0, -1));
            break;
        }
        case LIGHT_EXTRA_TYPE_CAMAROUND: {
            // ExtraParam serves here as storage for two 16-bit angles, z in the low half and y in
            // the high half. The bits are copied, since converting the float's value would lose
            // them.
            PxUint32 bits;
            static_assert(sizeof(bits) == sizeof(s.ExtraParam));
            std::memcpy(&bits, &s.ExtraParam, sizeof(bits));
            PxUint32 z = bits & 0xFFFFu, y = bits >> 16;
            // Each half wraps by itself, so z never carries into y: 0xFFC0 + 128 = 0x10040 becomes
            // 0x0040.
            z = (z + 128) & 0xFFFFu;
            y = (y + 1024) & 0xFFFFu;
            bits = z | (y << 16);
            std::memcpy(&s.ExtraParam, &bits, sizeof(bits));
            PxMatrix view;
            // The angles are already stored at this point, so they keep turning in frames without
            // a camera matrix.
            if (!rd.getCamMatrix || !rd.getCamMatrix(&view)) continue;
            // Only a direction is wanted, so the camera's position is taken out before the matrix
            // is inverted.
            PxMatrixUnitTranslate(view);
            PxMatrixInvert(view);
            m = view;
            PxMatrixRotateZ(m, ZtAngle32(z));
            PxMatrixRotateY(m, ZtAngle32(y));
            v = Apply(m, PxVector(0, 0, -1));
            break;
        }
        case LIGHT_EXTRA_TYPE_GUN: {
            PxVector d;
            if (inPlay) {
                d = PxVector(-l_vec.x, -l_vec.y, -l_vec.z);
            } else {
                if (!haveCam) continue;
                d = fromTarget;
            }
            const ZtAngle32 a = ZtArcTan2(d.x, d.z);
            ZtFloat32 c;
            ZtAngle32 p;
            // Picks the larger of cosine and sine, so the division hidden in the arc tangent stays
            // well conditioned. Heading 0x1000 gives 0x3000 & 0x4000 = 0 and takes the cosine with
            // d.z; heading 0x4000 gives 0x6000 & 0x4000, not 0, and takes the sine with d.x.
            if (((a + 0x2000) & 0x4000) == 0) {
                c = ZtCos(a);
                p = ZtArcTan2(-d.y * c, d.z);
            } else {
                c = ZtSin(a);
                p = ZtArcTan2(-d.y * c, d.x);
            }
            // A negative c flips both arguments of the arc tangent and turns p by half a turn,
            // which is taken back here. For d = (0, 1, -1) c is -1 and p is 0x6000; less 0x8000
            // that is -0x2000, the pitch of -1 over 1.
            if (c < 0.0f) p = ZtAngle32(PxSint16(p - 0x8000));
            PxMatrixUnit(m);
            // The turns about Y come first and those about X after them. Turns about different
            // axes cannot change places without changing the result.
            PxMatrixRotateY(m, a);
            PxMatrixRotateY(m, 7437);
            PxMatrixRotateX(m, p);
            PxMatrixRotateX(m, 57053);
            PxMatrixCalcVector(v, m, PxVector(0, 0, 1));
            break;
        }
        case LIGHT_EXTRA_TYPE_CAMERA:
            if (!haveCam) continue;
            v = PxVector(-fromTarget.x, -fromTarget.y, -fromTarget.z);
            break;
        default: continue;
        }
        SetParallelLight(scene_id, i, s.ExtraR, s.ExtraG, s.ExtraB, &v, 0, 0.0f, -1, -1);
    }
}

// ---- [frame] ------------------------------------------------------------------------------
void CLightMgr::Main()
{
    // Nothing below advances on such a frame, neither motions nor interpolations.
    if (FrameRateMgr_GetSkipFrames() > 0) return;
#if PX_DEBUG
    // Comes before the pause test, so the debug light also works while the game is paused.
    if (g_SetDebugLight) SetDebugLight();
#endif
    if (!g_CPauseMgr.CheckLevel(1)) return;
    DvEnv* env = LightMgrGamePass();
    if (!env) return;
    // The order of the passes matters: motions, extra types, then interpolations. Where several
    // drive the same light, the later one has the last word, and an ambient extra type sees the
    // colour its motion has just set.
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id)
        ExecLightMotion(env, Scene(id).set, SCENE_LIGHT_MAX, id == m_CurrentLightSceneId, 0);
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id)
        ExecLightExtraType(env, Scene(id).set, SCENE_LIGHT_MAX, id);
    for (PxSint32 id = LIGHT_SCENE_BG; id < LIGHT_SCENE_MAX; ++id) {
        SceneRef sc = Scene(id);
        DvColorReal c;
        // The ambient light is reached through a pointer in the scene reference, and is touched
        // only while its interpolation runs.
        if (AmbLightInterExec(sc.ambInter, &c)) (*sc.amb)->SetLightAmbient(&c);
    }
    const SceneRef scenes[4] = {Scene(LIGHT_SCENE_BG), Scene(LIGHT_SCENE_CHARA), Scene(LIGHT_SCENE_EFFECT),
                                Scene(LIGHT_SCENE_ETC)};
    for (PxSint32 i = 0; i < SCENE_LIGHT_MAX; ++i) {
        for (const SceneRef& sc : scenes) {
            if (!sc.inter[i].interon) continue;
            DvLight* light = sc.set[i].pLight;
            PxVector v;
            DvColorReal c;
            PxFloat32 rn = 0.0f, rf = 0.0f;
            // Read first because LightInterExec leaves both values alone unless the interpolation
            // is of the point type.
            light->GetRange(&rn, &rf);
            if (LightInterExec(&sc.inter[i], &v, &c, &rn, &rf)) ApplyInterValue(light, sc.inter[i], v, c, rn, rf);
        }
    }
    DvColorReal c;
    if (AmbLightInterExec(&m_LightUniform1_inter, &c)) {
        m_LightUniform1.r = c.r, m_LightUniform1.g = c.g, m_LightUniform1.b = c.b;
#if PX_DEBUG
        // The debug values follow the blend. Without this the branch below would throw the uniform
        // back to its old value as soon as the blend ends.
        g_DebugLightUniform1_R = c.r, g_DebugLightUniform1_G = c.g, g_DebugLightUniform1_B = c.b;
    } else {
        // In debug builds these values are the source whenever no blend runs, so a setter must
        // write them as well or its colour is lost here.
        m_LightUniform1.r = g_DebugLightUniform1_R;
        m_LightUniform1.g = g_DebugLightUniform1_G;
        m_LightUniform1.b = g_DebugLightUniform1_B;
#endif
    }
    PxVector p;
    // The blended number comes back in x; y and z are not used.
    if (LightInterExec2(&m_LightUniform2_inter, &p, &c)) {
        m_LightUniform2.r = c.r, m_LightUniform2.g = c.g, m_LightUniform2.b = c.b;
        m_LightUniform2P = p.x;
#if PX_DEBUG
        g_DebugLightUniform2_R = c.r, g_DebugLightUniform2_G = c.g, g_DebugLightUniform2_B = c.b;
        g_DebugLightUniform2_P = p.x;
    } else {
        m_LightUniform2.r = g_DebugLightUniform2_R;
        m_LightUniform2.g = g_DebugLightUniform2_G;
        m_LightUniform2.b = g_DebugLightUniform2_B;
        m_LightUniform2P = g_DebugLightUniform2_P;
#endif
    }
    // Sent after both uniforms are settled, so the pass gets this frame's values.
    SetUserUniformExec();
#if PX_DEBUG
    ExecDebugLightMotion(m_LightSetBG, g_DebugLightBGBuf, SCENE_LIGHT_MAX);
    ExecDebugLightMotion(m_LightSetCHARA, g_DebugLightCHARABuf, SCENE_LIGHT_MAX);
    ExecDebugLightMotion(m_LightSetEFFECT, g_DebugLightEFFECTBuf, SCENE_LIGHT_MAX);
    ExecDebugLightMotion(m_LightSetETC, g_DebugLightETCBuf, SCENE_LIGHT_MAX);
#endif
}
