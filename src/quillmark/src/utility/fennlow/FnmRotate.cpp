// The rotate family.
#include "FnmRotate.h"

#include "FnkMomServer.h"

using namespace fnm;

namespace {

// trunc(v x 182.04445) per axis.
QmRotation Angles(const QmVector& deg)
{
    // DegToAngle drops the fraction, so 90 degrees give 16384 units but 0.005 degrees give 0.
    // Callers that add up one frame's turn at a time lose that remainder on each call, and a turn
    // below about 0.0055 degrees per call never moves the leaf.
    QmRotation r;
    r.Set(DegToAngle(deg.x), DegToAngle(deg.y), DegToAngle(deg.z));
    r.w = 0;
    return r;
}

QmRotation Zero()
{
    QmRotation r;
    r.Set(0, 0, 0);
    r.w = 0;
    return r;
}

void ApplyRotation(QmMatrix* m, const QmRotation* r) { QmkMatrixRotate(m, r, m); }

}  // namespace

// ---- Normal, Add, Accel ---------------------------------------------------------------

_fnmRotateNormal::_fnmRotateNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_Rot(Zero()), m_Add(Zero())
{
    SetTag(QMK_TAG('M', 'R', 'N', 'O'));
    Words(this, 3);
}

_fnmRotateAdd::_fnmRotateAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateNormal(t, b, l)
{
    SetTag(QMK_TAG('M', 'R', 'A', 'D'));
    // The kind picks the branch in the methods inherited from _fnmRotateNormal: 0 sets the
    // rotation afresh each call, 1 adds a constant turn, 2 a growing one. The base constructor has
    // checked for 3 words; the fourth, the counter kind, needs the check below.
    m_nKind = 1;
    Words(this, 4);
}

_fnmRotateAccel::_fnmRotateAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateNormal(t, b, l)
{
    SetTag(QMK_TAG('M', 'R', 'A', 'X'));
    m_nKind = 2;
    Words(this, 4);
}

// Puts the adding kinds where the chosen counter says they should already be, so a leaf whose
// counter is past zero doesn't start from no rotation. Kind 1 takes rate x t, kind 2 rate x t x t
// / 2: 2 degrees at t = 10 give 100 degrees. Counter kind 0 leaves kind 2 at zero. Kind 0 needs no
// start value, as ExecCallingNow overwrites it.
void _fnmRotateNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    if (m_nKind == 1) {
        const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
        m_Rot = Angles(Vec3(GetParam(), 0) * t);
    } else if (m_nKind == 2 && S(GetParam(), 3) != 0) {
        const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
        m_Rot = Angles(Vec3(GetParam(), 0) * (t * t * 0.5f));
    }
    // Exec leaves the matrix alone until this flag is set.
    SetRun();
}

void _fnmRotateNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmVector p = Vec3(GetParam(), 0);
    if (m_nKind == 0) {
        m_Rot = Angles(p * TimeRate);
    } else if (m_nKind == 1) {
        // The first call adds nothing, because m_Rot already holds the start value from
        // ExecCalling1st; the status bit marks that this call has passed.
        if (CheckUserStatus(0x0001)) {
            const QmRotation d = Angles(p * TimeRate);
            m_Rot.Add(&d);
        }
        SetUserStatus(0x0001);
    } else {
        // The increment worked out in the previous call lands now, and the next one is prepared
        // after it, so the first call adds the zero from the constructor. Swapping the two steps
        // would put the leaf one step ahead.
        m_Rot.Add(&m_Add);
        const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
        // The increment is the exact growth of t x t / 2 over this step, not rate x t: from t = 10
        // at rate 1 it is (121 - 100) / 2 = 10.5, so 2 degrees of acceleration turn the leaf by
        // 21. Apart from truncation, the sum stays on the curve ExecCalling1st starts from.
        const float u = t + TimeRate;
        m_Add = Angles(p * ((u * u - t * t) * 0.5f));
    }
}

void _fnmRotateNormal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyRotation(m, &m_Rot);
}

// ---- RandomNormal, RandomAdd, RandomAccel ------------------------------------------------

_fnmRotateRandomNormal::_fnmRotateRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_Rot(Zero())
{
    SetTag(QMK_TAG('R', 'R', 'N', 'O'));
    m_Rnd.Init();
    m_Add.Init();
    m_Accel.Init();
    Words(this, 7);
}

_fnmRotateRandomAdd::_fnmRotateRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateRandomNormal(t, b, l)
{
    SetTag(QMK_TAG('R', 'R', 'A', 'D'));
    m_nKind = 1;
    Words(this, 8);
}

_fnmRotateRandomAccel::_fnmRotateRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateRandomNormal(t, b, l)
{
    SetTag(QMK_TAG('R', 'R', 'A', 'X'));
    m_nKind = 2;
    Words(this, 8);
}

void _fnmRotateRandomNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    // Word 6 is the random mode in all three kinds; word 7, the counter kind, exists just for
    // kinds 1 and 2, so kind 0 must not read it. The drawn vector stays in degrees and is
    // converted when used.
    const QmVector v = RndVector(GetParam(), 0, Seed(this, mode), mode);
    if (m_nKind == 0) {
        m_Rnd = v;
    } else if (m_nKind == 1) {
        m_Add = v;
        m_Rot = Angles(m_Add * GetGTCounter(_GT_COUNTER(S(GetParam(), 7))));
    } else {
        m_Accel = v;
        if (S(GetParam(), 7) != 0) {
            const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
            m_Rot = Angles(m_Accel * (t * t * 0.5f));
        }
    }
    SetRun();
}

void _fnmRotateRandomNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    const bool again = Redraw(this, mode, TimeRate);
    if (m_nKind == 0) {
        if (again) m_Rnd = RndVector(GetParam(), 0, Seed(this, mode), mode);
        m_Rot = Angles(m_Rnd * TimeRate);
    } else if (m_nKind == 1) {
        // As in the plain form, the first call keeps the start value. A redraw replaces the rate
        // before this frame's turn is added, but the turn gathered so far stays.
        if (CheckUserStatus(0x0001)) {
            if (again) m_Add = RndVector(GetParam(), 0, Seed(this, mode), mode);
            const QmRotation d = Angles(m_Add * TimeRate);
            m_Rot.Add(&d);
        }
    } else {
        if (CheckUserStatus(0x0001)) {
            if (again) m_Accel = RndVector(GetParam(), 0, Seed(this, mode), mode);
            // Here m_Add is the pending increment in degrees, not a rate as in kind 1. It was made
            // with the earlier acceleration, so a value redrawn just above takes effect one call
            // later.
            const QmRotation d = Angles(m_Add);
            m_Rot.Add(&d);
        }
        // With t = 10 and a rate of 0.5 the step is (110.25 - 100) / 2 = 5.125, and the extra
        // factor halves it to 2.5625; at rate 1 the factor changes nothing.
        const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
        const float u = t + TimeRate;
        // The increment carries the rate once more than the translate twin's.
        m_Add = m_Accel * ((u * u - t * t) * 0.5f) * TimeRate;
    }
    SetUserStatus(0x0001);
}

void _fnmRotateRandomNormal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyRotation(m, &m_Rot);
}

// ---- Sin, RandomSin -------------------------------------------------------------------------

_fnmRotateSin::_fnmRotateSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l), m_Rot(Zero())
{
    SetTag(QMK_TAG('M', 'R', 'S', 'I'));
    m_Center.Init();
    m_Amplitude.Init();
    Words(this, 9);
}

_fnmRotateRandomSin::_fnmRotateRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateSin(t, b, l)
{
    SetTag(QMK_TAG('R', 'R', 'S', 'I'));
    m_bRandom = true;
    // The base constructor has checked for the plain form's 9 words. With 18 or more present, an
    // error left by it is dropped before the check for this form's own count.
    if (GetParamNum() >= 18) ResetError();
    Words(this, 18);
}

void _fnmRotateSin::_SetValueRandomParam()
{
    const _fndMomParam* w = GetParam();
    QmVector a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f);
    if (!m_bRandom) {
        m_fSpeed = Speed(F(w, 0));
        // The two ends are interleaved per axis, x in words 1 and 2, y in 3 and 4, z in 5 and 6.
        // Ends of -30 and 90 degrees become a centre of 30 and a half width of 60.
        a.Set(F(w, 1), F(w, 3), F(w, 5));
        b.Set(F(w, 2), F(w, 4), F(w, 6));
        m_fStartAngle = F(w, 7);
    } else {
        const QmSint32 mode = S(w, 16);
        const QmUint32 seed = Seed(this, mode);
        m_fSpeed = Speed(Rnd(F(w, 0), F(w, 1), seed, mode));
        // Each value has its own offset from the seed, so one seed doesn't give the axes and ends
        // the same draw. Renumbering the offsets would change what a seeded mode draws.
        b.Set(Rnd(F(w, 4), F(w, 5), seed + 1, mode), Rnd(F(w, 8), F(w, 9), seed + 2, mode), Rnd(F(w, 12), F(w, 13), seed + 3, mode));
        a.Set(Rnd(F(w, 2), F(w, 3), seed + 4, mode), Rnd(F(w, 6), F(w, 7), seed + 5, mode), Rnd(F(w, 10), F(w, 11), seed + 6, mode));
        m_fStartAngle = Rnd(F(w, 14), F(w, 15), seed + 7, mode);
    }
    SetMidAndHalfWidth(&m_Center, &m_Amplitude, a, b);
}

// The rotation follows from the counter alone and is never summed, so no truncation error builds
// up. With speed 3, start angle 30 and counter 20 the sine is taken at 90 degrees, which puts each
// axis a full amplitude from its centre.
void _fnmRotateSin::_SetResult()
{
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), m_bRandom ? 17 : 8)));
    const float s = SinDeg(m_fSpeed * t + m_fStartAngle);
    m_Rot = Angles(m_Center + m_Amplitude * s);
}

void _fnmRotateSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetValueRandomParam();
    // The random form needs its result here because its first ExecCallingNow skips the
    // calculation; the plain form calculates in every call.
    if (m_bRandom) _SetResult();
    SetRun();
}

void _fnmRotateSin::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    if (!m_bRandom) {
        _SetResult();
        return;
    }
    if (CheckUserStatus(0x0001)) {
        // A redraw must come before _SetResult to show in the same frame. It replaces speed, ends
        // and start angle together, so the rotation may jump.
        if (Redraw(this, S(GetParam(), 16), TimeRate)) _SetValueRandomParam();
        _SetResult();
    }
    SetUserStatus(0x0001);
}

void _fnmRotateSin::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyRotation(m, &m_Rot);
}

// ---- Goal, RandomGoal ------------------------------------------------------------------------
// Goal set: s0-s2 angles, s3 interpolation, s4 leg time, s5 coefficient, s6
// accelerate, s7 continue, s8 next. Random set: s0-s5 ranges, s6
// interpolation, s7, s8 leg time, s9, s10 coefficient, s11 accelerate, s12
// continue, s13 next; p1 random mode, p2 counter kind.

_fnmRotateGoal::_fnmRotateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateGoal(t, b, l, false) {}

_fnmRotateGoal::_fnmRotateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random)
    : _fnkMomBase(t, b, l), m_Rot(Zero()), m_Start(Zero()), m_End(Zero()), m_bRandom(random)
{
    SetTag(QMK_TAG('M', 'R', 'G', 'O'));
    const _fndMomParam* w = Words(this, random ? 3 : 2);
    // An empty list is an error because _SetParam reads a set at once. The last argument is the
    // words per set, which differs between the two forms.
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], random ? 14 : 9) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam(true);
}

// Loads set m_uSetNum as the next leg. Returns false when the leg has no duration, with m_Rot
// already on the goal, so nothing is left to interpolate.
bool _fnmRotateGoal::_SetParam(bool renewTime)
{
    // The old goal becomes the new start, so legs join without a jump; this must happen before
    // m_End is overwritten. On the first load m_End is still zero.
    m_Start = m_End;
    const _fndMomParam* s = m_pParam = m_Sets.Words(m_uSetNum);
    if (!m_bRandom) {
        m_fTime = m_fCount = LegTime(F(s, 4));
        m_fCoefficient = F(s, 5);
        m_End = Angles(Vec3(s, 0));
    } else {
        const QmSint32 mode = S(GetParam(), 1);
        const QmUint32 seed = Seed(this, mode);
        // Without renewTime the random form keeps its running leg time and redraws just the goal
        // and coefficient. The plain form ignores the flag.
        if (renewTime) m_fTime = m_fCount = LegTime(Rnd(F(s, 7), F(s, 8), seed, mode));
        m_End = Angles(QmVector(Rnd(F(s, 0), F(s, 1), seed + 1, mode), Rnd(F(s, 2), F(s, 3), seed + 2, mode),
                                Rnd(F(s, 4), F(s, 5), seed + 3, mode)));
        m_fCoefficient = Rnd(F(s, 9), F(s, 10), seed + 4, mode);
    }
    if (m_fTime > 0.0f) return true;
    m_Rot = m_End;
    return false;
}

void _fnmRotateGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), m_bRandom ? 2 : 1)));
    SetRun();
}

void _fnmRotateGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // GoalFrame is handed the loader as a callback, so it can move to another set in the middle of
    // a frame. If it fails, the error flag stops Exec from turning the matrix.
    if (!GoalFrame(this, m_bRandom, m_Sets.Num(), m_Rot, m_Start, m_End, TimeRate,
                   [&](bool renewTime) { return _SetParam(renewTime); }, QmkRotationInterpolate))
        SetError();
}

void _fnmRotateGoal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyRotation(m, &m_Rot);
}

void _fnmRotateGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, m_bRandom ? 13 : 8), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // _SetParam starts the new leg from m_End, so the current rotation is put there first;
    // otherwise a jump in mid-leg would snap the leaf to the goal it hadn't reached. A negative
    // target leaves the running leg untouched.
    m_End = m_Rot;
    _SetParam(true);
}

// ---- AddGoal ------------------------------------------------------------------------------------

_fnmRotateAddGoal::_fnmRotateAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_RotTotal(Zero())
{
    SetTag(QMK_TAG('M', 'S', 'A', 'G'));
    m_Vec.Init();
    m_Start.Init();
    m_End.Init();
    const _fndMomParam* w = Words(this, 2);
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], 9) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam();
}

void _fnmRotateAddGoal::_SetParam()
{
    m_Start = m_End;
    m_pParam = m_Sets.Words(m_uSetNum);
    m_fCount = LegTime(F(m_pParam, 4));
    m_End = Vec3(m_pParam, 0);
}

void _fnmRotateAddGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), 1)));
    SetRun();
}

void _fnmRotateAddGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    if (!AddGoalFrame(this, m_Sets.Num(), [&] { _SetParam(); })) {
        SetError();
        return;
    }
    const QmRotation d = Angles(m_Vec * TimeRate);
    m_RotTotal.Add(&d);
}

void _fnmRotateAddGoal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyRotation(m, &m_RotTotal);
}

void _fnmRotateAddGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, 8), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // The new leg starts from the current rate, so the turning speed doesn't jump; m_RotTotal
    // keeps what has been turned so far.
    m_End = m_Vec;
    _SetParam();
}

// ---- Erase ----------------------------------------------------------------------------------------

_fnmRotateErase::_fnmRotateErase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'R', 'E', 'R'));
}

// Works on the matrix directly instead of waiting for Exec, and reads no parameter words, so it
// has neither an error nor a run check. Rotation applied to the matrix after this call is kept.
void _fnmRotateErase::ExecCallingNow(QmMatrix* m, float) { QmkMatrixUnitRotate(m, m); }
