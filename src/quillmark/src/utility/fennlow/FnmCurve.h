// What the parameter-curve modules share: checked reads of a module record's
// words and of the set lists they point to, the degree-to-angle conversion,
// the seeded and system random draws, the sine curve and the goal-leg
// stepping that the translate, rotate, scale, send-parameter, colour and
// texture families run on their own values.
//
// Every module checks its record's word count (and every set of its lists)
// against its layout in its constructor; a short record puts it in error and
// it then reads nothing.
#pragma once
#include "FnkMomBase.h"
#include "PxMath.h"
#include "PxNumber.h"
#include "QmkMath.h"

#include <cfloat>
#include <cmath>

namespace fnm {

constexpr QmFloat32 kDegToAngle = 182.04445f;  // the float nearest 65536 / 360
constexpr QmFloat32 kAngleToDeg = 0.0054931640625f;

// Degrees to 16-bit angle units: the product rounded to float, then truncated.
inline QmAngle DegToAngle(QmFloat32 deg) { return QmkF32S32(deg * kDegToAngle); }

inline QmFloat32 F(const _fndMomParam* w, QmUint32 i) { return w[i].fnd_f32; }
inline QmSint32  S(const _fndMomParam* w, QmUint32 i) { return w[i].fnd_s32; }
inline QmUint32  U(const _fndMomParam* w, QmUint32 i) { return w[i].fnd_u32; }

// A list word: a set whose words refer to sets (goal legs, spline keys,
// targets, locations). Checked whole: every entry must resolve inside the
// image and hold at least minWords words.
class SetList {
public:
    bool Bind(FnkDataInst* inst, const _fndMomParam* word, QmUint32 minWords);
    QmUint32 Num() const { return _num; }
    // Words of entry i, or null past the end.
    const _fndMomParam* Words(QmUint32 i) const;
    QmUint32 WordNum(QmUint32 i) const;

private:
    FnkDataInst*        _inst = nullptr;
    const _fndMomParam* _entries = nullptr;
    QmUint32            _num = 0;
};

// The record's words when it holds at least n of them; null (and the module's
// error bit set) otherwise.
const _fndMomParam* Words(_fnkMomBase* mom, QmUint32 n);

// Seed of a draw (random modes 0 and 1: counter and birth index; else 0).
QmUint32 Seed(_fnkMomBase* mom, QmSint32 mode);
// min + table(seed) x (max - min) for modes 0 and 1, min + QmkRandom(max - min)
// for 2 and 3, 0 for any other mode; a range too wide for a float still gives
// a value between its ends.
QmFloat32 Rnd(QmFloat32 min, QmFloat32 max, QmUint32 seed, QmSint32 mode);

// The middle and the half width of a sine's bounds from outside data: bounds
// far apart, or both near the float range's end, would overflow their sum or
// difference, so the width is taken from halved bounds.
inline QmFloat32 MidOf(QmFloat32 a, QmFloat32 b) { return PxLerpFinite(b, a, 0.5f); }
inline QmFloat32 HalfWidthOf(QmFloat32 a, QmFloat32 b) { return QmkAbs(a * 0.5f - b * 0.5f); }
inline void SetMidAndHalfWidth(QmVector* mid, QmVector* half, const QmVector& a, const QmVector& b)
{
    mid->Set(MidOf(a.x, b.x), MidOf(a.y, b.y), MidOf(a.z, b.z));
    half->Set(HalfWidthOf(a.x, b.x), HalfWidthOf(a.y, b.y), HalfWidthOf(a.z, b.z));
}
// The sine of a curve at `deg` degrees: QmkSin of the truncated angle.
inline QmFloat32 SinDeg(QmFloat32 deg) { return QmkSin(DegToAngle(deg)); }
// A goal leg's time from the data: NaN counts as a leg of no time, an
// infinity as the longest finite one (+: the leg never ends, -: no time), so
// the elapsed fraction of a leg is always a number.
inline QmFloat32 LegTime(QmFloat32 t) { return PxClampFinite(t, -FLT_MAX, FLT_MAX, 0.0f); }
// Degrees a frame of a cycle in frames; a cycle of 0 holds the phase.
inline QmFloat32 Speed(QmFloat32 cycle) { return cycle != 0.0f ? 360.0f / cycle : 0.0f; }

// Goal-leg stepping (the time to consume against the time left in the leg).
// Load(index) loads set `index` as the current leg and answers whether it has
// time; Continue() reads the current set's continue flag; Hold() sets the
// value at the goal. A frame that comes back to the set it began at without a
// timed leg (AddGoal style: at all) ends in error.
enum class Leg { Running, Held, Error };

template <class Load, class Continue, class Hold>
Leg Advance(QmUint32& setNum, QmUint32 setCount, QmFloat32& count, QmFloat32& subCount, bool anyCycle, Load load,
            Continue cont, Hold hold)
{
    const QmUint32 bak = setNum;
    bool any = false, first = true;
    float cycle = 0.0f;  // the legs walked since the one the frame began in
    // A leg time below 0 is consumed as 0 and counts as no time (Load answers
    // false for it), so a cycle of such legs ends in error instead of looping.
    while (subCount >= count) {
        if (!cont()) {
            hold();
            return Leg::Held;
        }
        const float used = count < 0.0f ? 0.0f : count;
        subCount -= used;
        if (!first) cycle += used;
        first = false;
        setNum = setNum + 1 >= setCount ? 0 : setNum + 1;
        if (anyCycle) {
            any = load(setNum) || any;
            if (setNum == bak && !any) return Leg::Error;
        } else {
            if (setNum == bak) return Leg::Error;
            load(setNum);
        }
        // Back at the first set with time still to consume: whole cycles
        // more would end here again, so only the remainder is walked (legs
        // too short to change the time to consume one by one wrap as well).
        if (setNum == bak) {
            const float full = cycle + (count < 0.0f ? 0.0f : count);
            if (subCount >= count && (!(full > 0.0f) || (subCount >= full && !PxTimeWrap(subCount, full))))
                return Leg::Error;
            cycle = 0.0f;
        }
    }
    return Leg::Running;
}

}  // namespace fnm

// The factory and id every module class registers (FnkMomServer::AttachMomentum).
#define FNM_MODULE(Class, Id)                                                                   \
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)      \
    {                                                                                           \
        return new Class(t, b, l);                                                              \
    }                                                                                           \
    static QmUint32 GetId() { return Id; }                                                      \
    Class(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)

namespace fnm {
// ControlCallback's set: Param0 1 jumps to set Param1, 0 to the current set's
// next-set word `next`; -1 for any other command or a set that does not exist.
inline int JumpTarget(int Param0, int Param1, QmSint32 next, QmUint32 num)
{
    if (Param0 == 1) return (Param1 >= 0 && QmUint32(Param1) < num) ? Param1 : -1;
    if (Param0 == 0) return (next >= 0 && QmUint32(next) < num) ? next : -1;
    return -1;
}

// Random mode 3 draws again from the second computed frame on, unless paused.
inline bool Redraw(_fnkMomBase* m, QmSint32 mode, float TimeRate, uint16_t computedBit = 0x0001)
{
    return mode == 3 && TimeRate != 0.0f && m->CheckUserStatus(computedBit);
}

// x from (w[i], w[i+3]) with seed, y and z from the next pairs with seed + 1, + 2.
inline QmVector RndVector(const _fndMomParam* w, QmUint32 i, QmUint32 seed, QmSint32 mode)
{
    return QmVector(Rnd(F(w, i), F(w, i + 3), seed, mode), Rnd(F(w, i + 1), F(w, i + 4), seed + 1, mode),
                    Rnd(F(w, i + 2), F(w, i + 5), seed + 2, mode));
}

inline QmVector Vec3(const _fndMomParam* w, QmUint32 i) { return QmVector(F(w, i), F(w, i + 1), F(w, i + 2)); }

// After the window: a module keeping its affection goes on applying its last value.
inline void KeepOrStop(_fnkMomBase* m)
{
    if (!m->_isKeepAffection()) m->ResetRun();
}

// One frame of a Goal or RandomGoal module `g` whose value `cur` eases from
// `start` to `end` with lerp(&cur, &start, &end, rate): a random module draws
// anew in random mode 3, load(renewTime) loads the current set, and the set's
// easing words (3, 6 and 7, or random 6, 11 and 12) give the rate and the
// continue flag. False when the legs end in error.
template <class G, class V, class Load, class Lerp>
bool GoalFrame(G* g, bool random, QmUint32 setCount, V& cur, const V& start, const V& end, float TimeRate, Load load,
               Lerp lerp)
{
    if (random) {
        if (Redraw(g, S(g->GetParam(), 1), TimeRate)) load(false);
        g->SetUserStatus(0x0001);
    }
    const QmUint32 contWord = random ? 12 : 7;
    const Leg leg = Advance(
        g->m_uSetNum, setCount, g->m_fCount, g->m_fSubCount, true, [&](QmUint32) { return load(true); },
        [&] { return U(g->m_pParam, contWord) != 0; }, [&] { cur = end; });
    if (leg == Leg::Error) return false;
    if (leg == Leg::Held) return true;
    g->m_fCount -= g->m_fSubCount;
    g->m_fSubCount = TimeRate;
    if (g->m_fTime != 0.0f) {
        const float r = g->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION(S(g->m_pParam, random ? 6 : 3)),
                                                     g->m_fTime - g->m_fCount, g->m_fTime,
                                                     U(g->m_pParam, random ? 11 : 6) != 0, g->m_fCoefficient);
        lerp(&cur, &start, &end, r);
    } else {
        cur = end;
    }
    return true;
}

// One frame of an AddGoal module `g`: its velocity m_Vec eases from m_Start
// to m_End over the current set's leg (s3 easing, s4 time, s5 coefficient,
// s6 accelerate, s7 continue); load() loads the current set. False when the
// legs end in error.
template <class G, class Load>
bool AddGoalFrame(G* g, QmUint32 setCount, Load load)
{
    const Leg leg = Advance(
        g->m_uSetNum, setCount, g->m_fCount, g->m_fSubCount, false, [&](QmUint32) { load(); return true; },
        [&] { return U(g->m_pParam, 7) != 0; }, [&] { g->m_Vec = g->m_End; });
    if (leg == Leg::Error) return false;
    if (leg == Leg::Running) {
        g->m_fCount -= g->m_fSubCount;
        g->m_fSubCount = 1.0f;
        const float T = LegTime(F(g->m_pParam, 4));
        if (T != 0.0f) {
            const float r = g->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION(S(g->m_pParam, 3)),
                                                         T - g->m_fCount, T, U(g->m_pParam, 6) != 0, F(g->m_pParam, 5));
            QmkVectorInterpolate(&g->m_Vec, &g->m_Start, &g->m_End, r);
        } else {
            g->m_Vec = g->m_End;
        }
    }
    return true;
}
}  // namespace fnm
