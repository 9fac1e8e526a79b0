// The scale family.
#include "FnmScale.h"

#include "FnkMomServer.h"

using namespace fnm;

namespace {

// The factor that changes nothing. Scales start from it, and growths are added to it, so a growth
// of 0 leaves the leaf at its own size.
const QmVector kOne(1.0f, 1.0f, 1.0f);

// Three factors from (w[i], w[i+3]) ..., or one from the x range for all axes.
QmVector RndScale(const _fndMomParam* w, QmUint32 i, QmUint32 seed, QmSint32 mode, bool uniform)
{
    // With the flag off each axis has its own range. With it on, only words i and i + 3 are read
    // and the y and z ranges are ignored: 0.5 and 2 there give one draw used for x, y and z, which
    // keeps the leaf's proportions.
    if (!uniform) return RndVector(w, i, seed, mode);
    const float v = Rnd(F(w, i), F(w, i + 3), seed, mode);
    return QmVector(v, v, v);
}

// The matrix is both source and target. Callers pass the whole factor for the frame, not the
// change since the last one.
void ApplyScale(QmMatrix* m, const QmVector* v) { QmkMatrixScale(m, v, m); }

}  // namespace

// ---- Normal, Add, Accel ---------------------------------------------------------------

_fnmScaleNormal::_fnmScaleNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l), _Scl(kOne)
{
    SetTag(QMK_TAG('M', 'S', 'N', 'O'));
    // Three words are enough for the plain constant. The derived constructors ask again for four,
    // because they also read the counter kind in word 3.
    Words(this, 3);
}

_fnmScaleAdd::_fnmScaleAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmScaleNormal(t, b, l)
{
    SetTag(QMK_TAG('M', 'S', 'A', 'D'));
    // The base constructor has already run and left this at 0, with its own tag. Both are replaced
    // here, and ExecCallingNow branches on the new value.
    m_nKind = 1;
    Words(this, 4);
}

_fnmScaleAccel::_fnmScaleAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmScaleNormal(t, b, l)
{
    SetTag(QMK_TAG('M', 'S', 'A', 'X'));
    m_nKind = 2;
    Words(this, 4);
}

void _fnmScaleNormal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) SetRun();
}

void _fnmScaleNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmVector p = Vec3(GetParam(), 0);
    // The constant form must return before word 3 is read, since its constructor asked for three
    // words only.
    if (m_nKind == 0) {
        _Scl = p * TimeRate;
        return;
    }
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
    // The scale is worked out afresh from the counter, so no rounding error builds up. With p =
    // 0.1 and t = 5, Add gives 1 + 0.1 * 5 = 1.5 and Accel gives 1 + 0.1 * 12.5 = 2.25.
    const float k = m_nKind == 1 ? t : float(t * t * 0.5f);
    _Scl = kOne + p * k;
}

void _fnmScaleNormal::Exec(QmMatrix* m, float)
{
    // The run flag is set in ExecCalling1st, so the matrix is left alone until that has succeeded.
    if (!CheckError() && CheckRun()) ApplyScale(m, &_Scl);
}

// ---- RandomNormal, RandomAdd, RandomAccel ------------------------------------------------
// p0-p5 ranges, p6 random mode, then (Add, Accel) p7 counter kind; the uniform
// flag is the last word.

_fnmScaleRandomNormal::_fnmScaleRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_Scl(kOne)
{
    SetTag(QMK_TAG('S', 'R', 'N', 'O'));
    m_Rnd.Init();
    Words(this, 8);
}

void _fnmScaleRandomNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    // The uniform flag is word 7 here but word 8 in the Add and Accel forms, which have the
    // counter kind in between.
    m_Rnd = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 7) != 0);
    SetRun();
}

void _fnmScaleRandomNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    // m_Rnd holds the raw draw and is never scaled itself. Multiplying it in place would compound
    // TimeRate from frame to frame whenever no redraw happens.
    if (Redraw(this, mode, TimeRate)) m_Rnd = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 7) != 0);
    m_Scl = m_Rnd * TimeRate;
    SetUserStatus(0x0001);
}

void _fnmScaleRandomNormal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Scl);
}

_fnmScaleRandomAdd::_fnmScaleRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l), m_Scl(kOne)
{
    SetTag(QMK_TAG('S', 'R', 'A', 'D'));
    m_Add.Init();
    Words(this, 9);
}

void _fnmScaleRandomAdd::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    m_Add = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 8) != 0);
    // Brings the scale up to the present counter: a draw of 0.1 with the counter at 5 starts at
    // 1.5. From then on ExecCallingNow adds frame by frame.
    m_Scl = kOne + m_Add * GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
    SetRun();
}

void _fnmScaleRandomAdd::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The first pass only sets the bit, because ExecCalling1st has already produced the value for
    // it. Adding here at once would put the growth one step ahead.
    if (CheckUserStatus(0x0001)) {
        const QmSint32 mode = S(GetParam(), 6);
        if (Redraw(this, mode, TimeRate)) m_Add = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 8) != 0);
        // Accumulated instead of recomputed from the counter, so that a redraw changes only the
        // growth still to come and not what has already been added.
        m_Scl += m_Add * TimeRate;
    }
    SetUserStatus(0x0001);
}

void _fnmScaleRandomAdd::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Scl);
}

_fnmScaleRandomAccel::_fnmScaleRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_Scl(kOne)
{
    SetTag(QMK_TAG('S', 'R', 'A', 'X'));
    m_Add.Init();
    m_Accel.Init();
    Words(this, 9);
}

void _fnmScaleRandomAccel::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    m_Accel = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 8) != 0);
    const QmSint32 counter = S(GetParam(), 7);
    // With counter kind 0 the scale keeps the 1 given by the constructor. Otherwise it starts at 1
    // + a * t * t / 2, the same curve the later steps follow.
    if (counter != 0) {
        const float t = GetGTCounter(_GT_COUNTER(counter));
        m_Scl = kOne + m_Accel * (t * t * 0.5f);
    }
    SetRun();
}

void _fnmScaleRandomAccel::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    if (CheckUserStatus(0x0001)) {
        if (Redraw(this, mode, TimeRate)) m_Accel = RndScale(GetParam(), 0, Seed(this, mode), mode, U(GetParam(), 8) != 0);
        // Adds the step prepared on the previous pass. A redraw just above therefore does not
        // touch this frame's step; it first counts in the one computed below.
        m_Scl += m_Add;
    }
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
    const float u = t + TimeRate;
    // The exact difference between two points of t * t / 2, so with a constant draw the steps sum
    // to the closed form. For t = 3 and TimeRate = 1 the factor is (16 - 9) * 0.5 = 3.5, which
    // takes 4.5 to 8.
    m_Add = m_Accel * ((u * u - t * t) * 0.5f);
    SetUserStatus(0x0001);
}

void _fnmScaleRandomAccel::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Scl);
}

// ---- Sin, RandomSin -------------------------------------------------------------------------

_fnmScaleSin::_fnmScaleSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l), m_Scl(kOne)
{
    SetTag(QMK_TAG('M', 'S', 'S', 'I'));
    m_Center.Init();
    m_Amplitude.Init();
    Words(this, 9);
}

void _fnmScaleSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_fSpeed = Speed(F(w, 0));
    // The bounds are interleaved by axis, words 1 and 2 for x, 3 and 4 for y, 5 and 6 for z. This
    // differs from the random ranges above, which keep the second bounds three words further on.
    const QmVector a(F(w, 1), F(w, 3), F(w, 5)), bnd(F(w, 2), F(w, 4), F(w, 6));
    SetMidAndHalfWidth(&m_Center, &m_Amplitude, a, bnd);
    SetRun();
}

void _fnmScaleSin::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    // Word 7 is a start angle in degrees, added after speed times counter. The sine stays within
    // -1 and 1, so the scale moves between m_Center minus and plus m_Amplitude.
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(GetParam(), 8))) + F(GetParam(), 7));
    m_Scl = m_Center + m_Amplitude * s;
}

void _fnmScaleSin::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Scl);
}

_fnmScaleRandomSin::_fnmScaleRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l), m_Scl(kOne)
{
    SetTag(QMK_TAG('S', 'R', 'S', 'I'));
    m_Center.Init();
    m_Amplitude.Init();
    Words(this, 19);
}

void _fnmScaleRandomSin::_SetValueRandomParam()
{
    const _fndMomParam* w = GetParam();
    const QmSint32 mode = S(w, 16);
    // Each draw below takes its own offset from this seed, and the speed uses the seed itself.
    // Giving two draws one offset would tie their values together.
    const QmUint32 seed = Seed(this, mode);
    m_fSpeed = Speed(Rnd(F(w, 0), F(w, 1), seed, mode));
    QmVector a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f);
    if (U(w, 18) != 0) {
        // Uniform mode reads just the x ranges, words 2 to 5. It makes fewer draws, so the start
        // angle uses seed + 3 here and seed + 7 in the other branch.
        const float bv = Rnd(F(w, 4), F(w, 5), seed + 1, mode), av = Rnd(F(w, 2), F(w, 3), seed + 2, mode);
        b.Set(bv, bv, bv);
        a.Set(av, av, av);
        m_fStartAngle = Rnd(F(w, 14), F(w, 15), seed + 3, mode);
    } else {
        b.Set(Rnd(F(w, 4), F(w, 5), seed + 1, mode), Rnd(F(w, 8), F(w, 9), seed + 2, mode), Rnd(F(w, 12), F(w, 13), seed + 3, mode));
        a.Set(Rnd(F(w, 2), F(w, 3), seed + 4, mode), Rnd(F(w, 6), F(w, 7), seed + 5, mode), Rnd(F(w, 10), F(w, 11), seed + 6, mode));
        m_fStartAngle = Rnd(F(w, 14), F(w, 15), seed + 7, mode);
    }
    SetMidAndHalfWidth(&m_Center, &m_Amplitude, a, b);
}

void _fnmScaleRandomSin::_SetResult()
{
    // The speed multiplies the whole counter instead of adding steps, so a frame depends only on
    // the counter and the current draws.
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(GetParam(), 17))) + m_fStartAngle);
    m_Scl = m_Center + m_Amplitude * s;
}

void _fnmScaleRandomSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetValueRandomParam();
    _SetResult();
    SetRun();
}

void _fnmScaleRandomSin::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The first pass keeps the result of ExecCalling1st. Later ones redraw first and evaluate
    // afterwards, so new bounds show in the same frame.
    if (CheckUserStatus(0x0001)) {
        if (Redraw(this, S(GetParam(), 16), TimeRate)) _SetValueRandomParam();
        _SetResult();
    }
    SetUserStatus(0x0001);
}

void _fnmScaleRandomSin::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Scl);
}

// ---- Goal, RandomGoal ---------------------------------------------------------------------
// Goal set: s0-s2 factors, s3 interpolation, s4 leg time, s5 coefficient, s6
// accelerate, s7 continue, s8 next. Random set: s0-s5 ranges, s6
// interpolation, s7, s8 leg time, s9, s10 coefficient, s11 accelerate, s12
// continue, s13 next. Random words: p1 mode, p2 counter kind, p3 uniform.

_fnmScaleGoal::_fnmScaleGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmScaleGoal(t, b, l, false) {}

_fnmScaleGoal::_fnmScaleGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random)
    : _fnkMomBase(t, b, l), m_Vec(kOne), m_Start(kOne), m_End(kOne), m_bRandom(random)
{
    SetTag(QMK_TAG('M', 'S', 'G', 'O'));
    const _fndMomParam* w = Words(this, random ? 4 : 2);
    // The order of the tests matters: w must be known to be non-null before &w[0] is taken, and
    // the sets must be bound before they are counted. An empty list is refused because the
    // constructor goes on to load set 0. The stride is 14 words for a random set and 9 for a plain
    // one.
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], random ? 14 : 9) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam(true);
}

bool _fnmScaleGoal::_SetParam(bool renewTime)
{
    // A leg starts at the previous goal, not at the last interpolated value, so rounding is not
    // carried over. The first leg starts at 1, the value the constructor gave m_End.
    m_Start = m_End;
    const _fndMomParam* s = m_pParam = m_Sets.Words(m_uSetNum);
    if (!m_bRandom) {
        // The plain form reloads its leg time at each call and ignores renewTime.
        m_fTime = m_fCount = LegTime(F(s, 4));
        m_fCoefficient = F(s, 5);
        m_End = Vec3(s, 0);
    } else {
        const QmSint32 mode = S(GetParam(), 1);
        const QmUint32 seed = Seed(this, mode);
        // When renewTime is false the drawn leg time and the count are both kept, while the goal
        // and the coefficient are still drawn anew.
        if (renewTime) m_fTime = m_fCount = LegTime(Rnd(F(s, 7), F(s, 8), seed, mode));
        if (U(GetParam(), 3) != 0) {
            const float v = Rnd(F(s, 0), F(s, 1), seed + 1, mode);
            m_End.Set(v, v, v);
        } else {
            m_End.Set(Rnd(F(s, 0), F(s, 1), seed + 1, mode), Rnd(F(s, 2), F(s, 3), seed + 2, mode),
                      Rnd(F(s, 4), F(s, 5), seed + 3, mode));
        }
        // The offset is 4 in both branches, although uniform mode used just one draw for the goal.
        m_fCoefficient = Rnd(F(s, 9), F(s, 10), seed + 4, mode);
    }
    // A leg without length has nothing to interpolate, so the goal is taken at once and false
    // tells the caller so. The constructor can ignore the result, since m_Vec is already set.
    if (m_fTime > 0.0f) return true;
    m_Vec = m_End;
    return false;
}

void _fnmScaleGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), m_bRandom ? 2 : 1)));
    SetRun();
}

void _fnmScaleGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The set loader is protected, so it is handed over as a lambda. A false result puts the
    // member into the error state, and Exec then stops scaling.
    if (!GoalFrame(this, m_bRandom, m_Sets.Num(), m_Vec, m_Start, m_End, TimeRate,
                   [&](bool renewTime) { return _SetParam(renewTime); }, QmkVectorInterpolate))
        SetError();
}

void _fnmScaleGoal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_Vec);
}

void _fnmScaleGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, m_bRandom ? 13 : 8), m_Sets.Num());
    // A negative target means no jump, and the current leg carries on untouched.
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // Must come before _SetParam, which copies m_End into m_Start. This makes the new leg begin at
    // the scale shown now; without it the leaf would snap to the old goal first.
    m_End = m_Vec;
    _SetParam(true);
}

// ---- AddGoal ------------------------------------------------------------------------------------

_fnmScaleAddGoal::_fnmScaleAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_Vec(kOne), m_Start(kOne), m_End(kOne)
{
    SetTag(QMK_TAG('M', 'S', 'A', 'G'));
    // The total starts at 0, not at 1, while the growth m_Vec starts at 1. The legs therefore
    // steer what is added per frame, and the scale is the sum of it.
    m_SclTotal.Set(0.0f, 0.0f, 0.0f, 0.0f);
    const _fndMomParam* w = Words(this, 2);
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], 9) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam();
}

void _fnmScaleAddGoal::_SetParam()
{
    m_Start = m_End;
    m_pParam = m_Sets.Words(m_uSetNum);
    // Only the count is kept, with no separate leg length and no shortcut for a leg of zero time,
    // unlike the goal form above.
    m_fCount = LegTime(F(m_pParam, 4));
    m_End = Vec3(m_pParam, 0);
}

void _fnmScaleAddGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), 1)));
    SetRun();
}

void _fnmScaleAddGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    if (!AddGoalFrame(this, m_Sets.Num(), [&] { _SetParam(); })) {
        SetError();
        return;
    }
    // Reached only if the leg step succeeded, so a failed frame adds nothing. A growth of 0.1 at
    // TimeRate 1 adds 1 to the total over ten frames.
    m_SclTotal += m_Vec * TimeRate;
}

void _fnmScaleAddGoal::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) ApplyScale(m, &m_SclTotal);
}

void _fnmScaleAddGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, 8), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // The jump starts from the present growth, so the speed changes smoothly. m_SclTotal is not
    // reset and the size reached so far is kept.
    m_End = m_Vec;
    _SetParam();
}
