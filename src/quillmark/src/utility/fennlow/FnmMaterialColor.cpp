// Material-colour modules.
#include "FnmMaterialColor.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkSpangleBase.h"

#include <cmath>

using namespace fnm;

namespace {

// Computes a colour and applies it to the leaf's renderable, with a fixed colour, sine swings,
// random draws, legs towards goal colours and tables keyed by the camera as sources. The variants
// differ in how they fill the shared m_Col; the Exec they inherit from the plain one hands it
// over. Exec does nothing until ExecCalling1st has called SetRun, and ExecCallingNow refreshes
// m_Col where it changes over time. Each constructor passes down the index of its target word,
// because the parameter layouts differ.
float& Channel(QmColorReal& c, int i) { return i == 0 ? c._r : i == 1 ? c._g : i == 2 ? c._b : c._a; }

// Null when there is no environment, so callers test a single pointer for both cases.
QmkCamera* EnvCamera()
{
    QmkEnv* env = QmkEnvGet();
    return env ? env->GetCamera() : nullptr;
}

}  // namespace

// ---- Normal: p0-p3 colour, p4 target, p5 blend ----------------------------------------------

_fnmMaterialColorNormal::_fnmMaterialColorNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorNormal(t, b, l, 6, 4)
{
    SetTag(QMK_TAG('M', 'M', 'C', 'N'));
}

// Shared by all variants. targetWord is the index of the target selector, and the blend mode has
// to sit in the word right after it, as Exec reads it from there.
_fnmMaterialColorNormal::_fnmMaterialColorNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words,
                                                 QmUint32 targetWord)
    : _fnkMomBase(t, b, l), m_uTargetWord(targetWord)
{
    Words(this, words);
}

void _fnmMaterialColorNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_Col = QmColorReal{F(w, 0), F(w, 1), F(w, 2), F(w, 3)};
    SetRun();
}

void _fnmMaterialColorNormal::Exec(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !CheckRun() || !s) return;
    const QmUint32 blend = U(GetParam(), m_uTargetWord + 1);
    // Target 0 sets the material colour, which also has to be switched on at both the renderable
    // and the leaf. Other values set the general colour, with no such switch.
    if (U(GetParam(), m_uTargetWord) == 0) {
        s->CtrlMaterialColor(blend, &m_Col);
        s->SetUseMaterialColor(1);
        _pLeafStatus->SetUseMaterialColor();
    } else {
        s->CtrlGeneralColor(blend, &m_Col);
    }
}

// ---- Sin: p0 cycle, p1-p8 bounds A, B per channel, p9 start, p10 counter, p11 target ----

_fnmMaterialColorSin::_fnmMaterialColorSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorNormal(t, b, l, 13, 11)
{
    SetTag(QMK_TAG('M', 'M', 'C', 'S'));
}

// Prepares speed and half ranges only; m_Col is first filled by ExecCallingNow.
void _fnmMaterialColorSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_fSpeed = Speed(F(w, 0));
    for (int c = 0; c < 4; ++c) Channel(m_Amplitude, c) = (F(w, 1 + 2 * c) - F(w, 2 + 2 * c)) * 0.5f;
    SetRun();
}

// Swings between B (sine -1) and A (sine +1).
void _fnmMaterialColorSin::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(w, 10))) + F(w, 9));
    // Shifting the sine to 0..2 and scaling by half the range lands exactly on the bounds. With A
    // 1.0 and B 0.2 the amplitude is 0.4, so sine -1, 0 and 1 give 0.2, 0.6 and 1.0. A may be
    // below B; the swing then just runs the other way.
    for (int c = 0; c < 4; ++c) Channel(m_Col, c) = (s + 1.0f) * Channel(m_Amplitude, c) + F(w, 2 + 2 * c);
}

// ---- RandomNormal: p0-p7 ranges, p8 mode, p9 target, p10 blend -----------------------------

_fnmMaterialColorRandomNormal::_fnmMaterialColorRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorNormal(t, b, l, 11, 9)
{
    SetTag(QMK_TAG('M', 'C', 'R', 'N'));
}

void _fnmMaterialColorRandomNormal::_Draw()
{
    const _fndMomParam* w = GetParam();
    const QmSint32 mode = S(w, 8);
    const QmUint32 seed = Seed(this, mode);
    // Channel c draws between words 2c and 2c + 1, with its own seed offset so that the four
    // channels do not share one seed.
    for (int c = 0; c < 4; ++c) Channel(m_Col, c) = Rnd(F(w, 2 * c), F(w, 2 * c + 1), seed + QmUint32(c), mode);
}

void _fnmMaterialColorRandomNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // Mode 3 draws anew in each step of ExecCallingNow; the other modes draw once here and keep
    // the colour.
    if (S(GetParam(), 8) != 3) _Draw();
    SetRun();
}

void _fnmMaterialColorRandomNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    // A rate of 0 keeps the last draw, so the colour does not flicker while time stands still.
    if (!CheckError() && S(GetParam(), 8) == 3 && TimeRate != 0.0f) _Draw();
}

// ---- RandomSin: p0, p1 cycle; p2-p17 bound ranges; p18, p19 start; p20 mode; p21 counter ----

_fnmMaterialColorRandomSin::_fnmMaterialColorRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorNormal(t, b, l, 24, 22)
{
    SetTag(QMK_TAG('M', 'C', 'R', 'S'));
}

void _fnmMaterialColorRandomSin::_SetValueRandomParam()
{
    const _fndMomParam* w = GetParam();
    const QmSint32 mode = S(w, 20);
    const QmUint32 seed = Seed(this, mode);
    m_fSpeed = Speed(Rnd(F(w, 0), F(w, 1), seed, mode));
    for (int c = 0; c < 4; ++c) {
        // Each channel has four words, the range of the upper bound and then that of the lower.
        // Green (c = 1) starts at word 6: 6 and 7 for the upper, 8 and 9 for the lower.
        const QmUint32 base = 2 + 4 * QmUint32(c);
        // Seed offsets are kept apart: 0 for the cycle, 1 to 4 for the lower bounds, 5 to 8 for
        // the upper ones and 9 for the start angle. A new draw needs an offset of its own.
        const float lo = Rnd(F(w, base + 2), F(w, base + 3), seed + 1 + QmUint32(c), mode);
        const float hi = Rnd(F(w, base), F(w, base + 1), seed + 5 + QmUint32(c), mode);
        Channel(m_LowCol, c) = lo;
        Channel(m_Amplitude, c) = (hi - lo) * 0.5f;
    }
    m_fStartAngle = Rnd(F(w, 18), F(w, 19), seed + 9, mode);
}

void _fnmMaterialColorRandomSin::_SetResult()
{
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(GetParam(), 21))) + m_fStartAngle);
    for (int c = 0; c < 4; ++c) Channel(m_Col, c) = (s + 1.0f) * Channel(m_Amplitude, c) + Channel(m_LowCol, c);
}

void _fnmMaterialColorRandomSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetValueRandomParam();
    // Fills m_Col already here, so that Exec has a colour before the first ExecCallingNow.
    _SetResult();
    SetRun();
}

void _fnmMaterialColorRandomSin::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The bounds and speed change only on a redraw, but the colour is worked out in every call
    // because the counter moves on.
    if (Redraw(this, S(GetParam(), 20), TimeRate)) _SetValueRandomParam();
    _SetResult();
    SetUserStatus(0x0001);
}

// ---- Goal, RandomGoal ---------------------------------------------------------------------------
// Goal: p0-p3 set lists, p4 counter, p5 target, p6 blend; sets s0 goal, s1
// interpolation, s2 leg time, s3 coefficient, s4 accelerate, s5 continue, s6
// next. Random: p4 mode, p5 counter, p6 target, p7 blend; sets s0, s1 goal,
// s2 interpolation, s3, s4 leg time, s5, s6 coefficient, s7 accelerate, s8 continue.

_fnmMaterialColorGoal::_fnmMaterialColorGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorGoal(t, b, l, false)
{
}

// Both forms share this constructor, and the flag selects the word offsets here and in the methods
// below. A channel with no set is an error, as _SetParam reads a set straight away.
_fnmMaterialColorGoal::_fnmMaterialColorGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random)
    : _fnmMaterialColorNormal(t, b, l, random ? 8 : 7, random ? 6 : 5), m_pColInfo{}, m_bRandom(random)
{
    SetTag(random ? QMK_TAG('M', 'C', 'R', 'G') : QMK_TAG('M', 'M', 'C', 'G'));
    if (CheckError()) return;
    for (int c = 0; c < 4; ++c) {
        if (!m_Sets[c].Bind(_pDataInst, &GetParam()[c], random ? 9 : 7) || m_Sets[c].Num() == 0) {
            SetError();
            return;
        }
    }
    for (int c = 0; c < 4; ++c) {
        // _SetParam takes the old end as the new start, so this makes the first leg leave from
        // 1.0.
        m_pColInfo[c].m_fEndCol = 1.0f;
        _SetParam(c, true);
    }
    m_Col = QmColorReal{1.0f, 1.0f, 1.0f, 1.0f};
}

// Loads the channel's current set as a new leg that starts where the last one was to end. With
// renewTime false the random form draws a new goal and coefficient but keeps the running time.
// Returns false when no time is left, with the colour already on the goal.
bool _fnmMaterialColorGoal::_SetParam(int c, bool renewTime)
{
    _stColorInfo& ci = m_pColInfo[c];
    // Has to come before the new goal is stored, or the start would be lost.
    ci.m_fStartCol = ci.m_fEndCol;
    const _fndMomParam* s = ci.m_pParam = m_Sets[c].Words(ci.m_uSetNum);
    if (!m_bRandom) {
        ci.m_fTime = ci.m_fCount = LegTime(F(s, 2));
        ci.m_fCoefficient = F(s, 3);
        ci.m_fEndCol = F(s, 0);
    } else {
        const QmSint32 mode = S(GetParam(), 4);
        const QmUint32 seed = Seed(this, mode) + QmUint32(c);
        if (renewTime) ci.m_fTime = ci.m_fCount = LegTime(Rnd(F(s, 3), F(s, 4), seed, mode));
        ci.m_fEndCol = Rnd(F(s, 0), F(s, 1), seed + 1, mode);
        ci.m_fCoefficient = Rnd(F(s, 5), F(s, 6), seed + 2, mode);
    }
    if (ci.m_fCount > 0.0f) return true;
    ci.m_fCol = ci.m_fEndCol;
    return false;
}

void _fnmMaterialColorGoal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), m_bRandom ? 5 : 4)));
    // The first ExecCallingNow advances by the counter's present value, later ones by the rate.
    // Starting at counter 5, a leg of 20 goes to 15 and then, at rate 1, to 14.
    for (_stColorInfo& ci : m_pColInfo) ci.m_fSubCount = t;
    SetRun();
}

void _fnmMaterialColorGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const bool redraw = m_bRandom && Redraw(this, S(GetParam(), 4), TimeRate);
    for (int c = 0; c < 4; ++c) {
        _stColorInfo& ci = m_pColInfo[c];
        if (!ci.m_pParam) continue;
        if (redraw) _SetParam(c, false);
        // Advance works on the channel's set number and times by reference. The callbacks load a
        // set, read the set's continue flag and settle the colour on the goal.
        const Leg leg = Advance(
            ci.m_uSetNum, m_Sets[c].Num(), ci.m_fCount, ci.m_fSubCount, true, [&](QmUint32) { return _SetParam(c, true); },
            [&] { return U(ci.m_pParam, m_bRandom ? 8 : 5) != 0; }, [&] { ci.m_fCol = ci.m_fEndCol; });
        if (leg == Leg::Error) {  // a channel without leg time stops; the others go on
            // The null pointer makes later calls skip this channel, which goes on supplying its
            // goal colour to m_Col.
            ci.m_pParam = nullptr;
            ci.m_fCol = ci.m_fEndCol;
            continue;
        }
        if (leg == Leg::Held) continue;
        ci.m_fCount -= ci.m_fSubCount;
        ci.m_fSubCount = TimeRate;
        // A leg of no length goes straight to its goal and skips the rate, which is taken over
        // m_fTime.
        if (ci.m_fTime == 0.0f) {
            ci.m_fCol = ci.m_fEndCol;
            continue;
        }
        const _fndMomParam* s = ci.m_pParam;
        // Elapsed time is the leg time less what is left: 20 with 15 left is 5. A rate of 0.25 on
        // the way from 1.0 to 0.2 then gives 0.8.
        const float r = CalcGoalInterpolationRate(_GOAL_INTERPOLATION(S(s, m_bRandom ? 2 : 1)), ci.m_fTime - ci.m_fCount,
                                                  ci.m_fTime, U(s, m_bRandom ? 7 : 4) != 0, ci.m_fCoefficient);
        ci.m_fCol = ci.m_fStartCol + (ci.m_fEndCol - ci.m_fStartCol) * r;
    }
    m_Col = QmColorReal{m_pColInfo[0].m_fCol, m_pColInfo[1].m_fCol, m_pColInfo[2].m_fCol, m_pColInfo[3].m_fCol};
    if (m_bRandom) SetUserStatus(0x0001);
}

// Param1's low four bits pick the channels; Param0 0 jumps to each one's
// next set, 1 to set Param1 >> 16. A jump restarts a stopped channel.
void _fnmMaterialColorGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError() || (Param0 != 0 && Param0 != 1)) return;
    for (int c = 0; c < 4; ++c) {
        if (!(Param1 & (1 << c))) continue;
        _stColorInfo& ci = m_pColInfo[c];
        QmUint32 to;
        if (Param0 == 0) {
            // A stopped channel has no current set to name the next one, so only Param0 1 can
            // restart it.
            if (!ci.m_pParam) continue;
            const QmSint32 next = S(ci.m_pParam, 6);
            if (next < 0 || QmUint32(next) >= m_Sets[c].Num()) continue;
            to = QmUint32(next);
        } else {
            // The cast comes before the shift so that a set top bit is not spread. With Param0 1,
            // Param1 0x00020005 sends channels 0 and 2 to set 2.
            to = QmUint32(Param1) >> 16;
            if (to >= m_Sets[c].Num()) continue;
        }
        ci.m_uSetNum = to;
        // _SetParam starts from the stored end, so putting the present colour there lets the new
        // leg begin without a jump.
        ci.m_fEndCol = ci.m_fCol;
        _SetParam(c, true);
    }
}

// ---- camera tables ---------------------------------------------------------------------------------

_fnmMaterialColorSetByCamDist::_fnmMaterialColorSetByCamDist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorSetByCamDist(t, b, l, 3, 0)
{
}

_fnmMaterialColorSetByCamDist::_fnmMaterialColorSetByCamDist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l,
                                                             QmUint32 words, QmUint32 targetWord)
    : _fnmMaterialColorNormal(t, b, l, words, targetWord)
{
    SetTag(QMK_TAG('M', 'C', 'C', 'D'));
    if (CheckError()) return;
    // The table is bound through the last parameter word, which is why the derived class passes
    // its own word count. An entry is a key and four channels, and _Lookup relies on there being
    // at least one.
    if (!m_Table.Bind(_pDataInst, &GetParam()[words - 1], 5) || m_Table.Num() == 0) SetError();
}

void _fnmMaterialColorSetByCamDist::ExecCalling1st(QmMatrix*, float)
{
    // Overridden because the plain version would read words 0 to 3 as a colour.
    if (!CheckError()) SetRun();
}

// The first entry whose key reaches `key`, mixed with the one before it.
void _fnmMaterialColorSetByCamDist::_Lookup(float key)
{
    // Expects ascending keys and holds the end colours outside them. With keys 10 and 20, a key of
    // 15 mixes half and half, 10 or less gives the first colour and more than 20 the last.
    const QmUint32 n = m_Table.Num();
    const _fndMomParam* prev = nullptr;
    for (QmUint32 i = 0; i < n; ++i) {
        const _fndMomParam* e = m_Table.Words(i);
        if (key > F(e, 0)) {
            prev = e;
            continue;
        }
        if (!prev) {
            m_Col = QmColorReal{F(e, 1), F(e, 2), F(e, 3), F(e, 4)};
            return;
        }
        // The divisor is above 0 even with duplicate keys, since prev lies below key and this
        // entry does not.
        const float f = (key - F(prev, 0)) / (F(e, 0) - F(prev, 0));
        for (int c = 0; c < 4; ++c) Channel(m_Col, c) = F(prev, 1 + c) + (F(e, 1 + c) - F(prev, 1 + c)) * f;
        return;
    }
    const _fndMomParam* last = m_Table.Words(n - 1);
    m_Col = QmColorReal{F(last, 1), F(last, 2), F(last, 3), F(last, 4)};
}

void _fnmMaterialColorSetByCamDist::ExecCallingNow(QmMatrix* m, float)
{
    QmkCamera* cam = EnvCamera();
    // Without a camera m_Col keeps its last value.
    if (CheckError() || !cam) return;
    QmVector p;
    QmkMatrixGetTranslate(&p, m);
    _Lookup(QmkCollisionDistanceP2P(&p, cam->GetPosition()));
}

// p0-p2 direction, p3 target, p4 blend, p5 table keyed by degrees.
_fnmMaterialColorSetByCamDire::_fnmMaterialColorSetByCamDire(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMaterialColorSetByCamDist(t, b, l, 6, 3)
{
    m_NormalVec.Init();
}

void _fnmMaterialColorSetByCamDire::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_NormalVec = Vec3(GetParam(), 0);
    // Both vectors must have unit length for their dot product to be the cosine of the angle.
    m_NormalVec.Unit();
    SetRun();
}

void _fnmMaterialColorSetByCamDire::ExecCallingNow(QmMatrix*, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    // Only the camera's view direction counts; the leaf's own position plays no part.
    QmVector v = *cam->GetTarget() - *cam->GetPosition();
    v.Unit();
    const QmVector& n = m_NormalVec;
    float dot = n.x * v.x + n.y * v.y + n.z * v.z;
    QmAngle angle = 0;
    // Rounding can push the dot product slightly past 1 either way. At 1 or more the angle stays
    // 0, and below -1 it is clamped so that the square root gets no negative argument.
    if (dot < 1.0f) {
        if (dot < -1.0f) dot = -1.0f;
        // Arc cosine by way of the arctangent: a dot product of 0 gives 16383, positive ones give
        // less and negative ones more.
        angle = 16383 + QmkArcTan(-dot / std::sqrt(1.0f - dot * dot));
        if (n.z * v.x - n.x * v.z < 0.0f) angle = -angle;  // the y of n x v
    }
    // The table is keyed by the size of the angle, so turning to either side reads the same
    // colour.
    const QmAngle a = angle < 0 ? -angle : angle;
    _Lookup(float(a) * kAngleToDeg);
}
