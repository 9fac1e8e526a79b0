// The send-parameter family.
#include "FnmSendParam.h"

#include "FnkMomServer.h"

#include <cmath>
#include <new>

using namespace fnm;

// ---- shared ---------------------------------------------------------------------------

_fnmSendParamBase::_fnmSendParamBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words)
    : _fnkMomBase(t, b, l)
{
    // The receiver search in ExecCalling1st steps over modules whose IsSendParam() holds, so this
    // mark keeps one sender from picking another as its receiver.
    SetSendParam();
    const _fndMomParam* w = Words(this, words);
    // A missing parameter block, a target list that does not bind and an empty list all end in the
    // error state, which makes each later frame call return early.
    if (!w || !m_Targets.Bind(_pDataInst, &w[0], 1) || m_Targets.Num() == 0) SetError();
}

// Finds the receiver, then lets the member set itself up through _Start. SetRun comes last and
// only if _Start raised no error, because Exec and the members' ExecCallingNow do nothing without
// the run state.
void _fnmSendParamBase::ExecCalling1st(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    _fnkMomBase* r = _getNext();
    while (r && r->IsSendParam()) r = r->_getNext();
    if (!r) {
        SetError();
        return;
    }
    m_pTaregt = r;
    _Start(TimeRate);
    if (!CheckError()) SetRun();
}

// The value is asked for once, before the loop, so all targets get the same number in a frame.
// Word 0 of each target entry selects the parameter on the receiver.
void _fnmSendParamBase::Exec(QmMatrix*, float TimeRate)
{
    if (CheckError() || !CheckRun() || !m_pTaregt) return;
    const float v = _SendValue(TimeRate);
    for (QmUint32 j = 0; j < m_Targets.Num(); ++j) m_pTaregt->SetExternControlParam(U(m_Targets.Words(j), 0), v);
}

// Reads the mode at modeWord and the two bounds in the words after it: modeWord 3 takes its bounds
// from words 4 and 5. m_fValue itself stays unclamped, so a member that accumulates goes on from
// the raw number, not from the bound.
float _fnmSendParamBase::_Clamped(QmUint32 modeWord) const
{
    const _fndMomParam* w = const_cast<_fnmSendParamBase*>(this)->GetParam();
    return _fnkClampF32(m_fValue, F(w, modeWord + 1), F(w, modeWord + 2), _FNK_CLAMP(S(w, modeWord)));
}

// ---- Normal, Add, Accel -----------------------------------------------------------------

_fnmSendParamNormal::_fnmSendParamNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamBase(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'P', 'N', 'R'));
}

// Set once and never changed by this class, so the same constant goes out each frame.
void _fnmSendParamNormal::_Start(float) { m_fValue = F(GetParam(), 1); }

_fnmSendParamAdd::_fnmSendParamAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamBase(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'P', 'A', 'D'));
}

// Goes through the Add constructor, which checks six words, the same count this class declares.
// Its tag then replaces the one set there.
_fnmSendParamAccel::_fnmSendParamAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmSendParamAdd(t, b, l)
{
    SetTag(QMK_TAG('S', 'P', 'A', 'C'));
    m_bAccel = true;
}

// Works from the absolute counter and adds nothing up, so uneven frame steps cause no drift. With
// rate 2 and counter 10, Add gives 20 and Accel gives 2 * 50 = 100.
void _fnmSendParamAdd::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError() || !CheckRun()) return;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 2)));
    m_fValue = F(GetParam(), 1) * (m_bAccel ? float(t * t * 0.5f) : t);
}

// ---- Sin, RandomSin -------------------------------------------------------------------------

_fnmSendParamSin::_fnmSendParamSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmSendParamBase(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'P', 'A', 'D'));
}

// kWords here is this class's own 11, not the 6 of its base, so the length check reaches p10.
// m_bRandom may be set this late because it is first read in _Start.
_fnmSendParamRandomSin::_fnmSendParamRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamSin(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'R', 'S', 'I'));
    m_bRandom = true;
}

// Sin: p1 cycle, p2, p3 bounds, p4 start angle, p5 counter kind. RandomSin:
// p1-p8 ranges of the same, p9 random mode, p10 counter kind.
void _fnmSendParamSin::_SetValueRandomParam()
{
    const _fndMomParam* w = GetParam();
    float a, b;
    if (!m_bRandom) {
        m_fSpeed = Speed(F(w, 1));
        a = F(w, 2);
        b = F(w, 3);
        m_fStartAngle = F(w, 4);
    } else {
        const QmSint32 mode = S(w, 9);
        // One seed serves four draws, with offsets 0 to 3 separating them. The offset belongs to
        // the quantity, not to its place in the code: moving one changes the numbers a given seed
        // yields.
        const QmUint32 seed = Seed(this, mode);
        m_fSpeed = Speed(Rnd(F(w, 1), F(w, 2), seed, mode));
        b = Rnd(F(w, 5), F(w, 6), seed + 1, mode);
        a = Rnd(F(w, 3), F(w, 4), seed + 2, mode);
        m_fStartAngle = Rnd(F(w, 7), F(w, 8), seed + 3, mode);
    }
    // Bounds of 2 and 6 give a centre of 4 and a half width of 2, so the sine swings over exactly
    // the given range.
    m_fAmplitude = HalfWidthOf(a, b);
    m_fCenter = MidOf(a, b);
}

// Evaluates the curve at the absolute counter. After a redraw the new speed applies to the whole
// elapsed time, so the value can jump.
void _fnmSendParamSin::_SetResult()
{
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), m_bRandom ? 10 : 5)));
    m_fValue = m_fCenter + m_fAmplitude * SinDeg(m_fSpeed * t + m_fStartAngle);
}

void _fnmSendParamSin::_Start(float)
{
    _SetValueRandomParam();
    // The random form needs its first value now, since its first ExecCallingNow only sets the user
    // flag. The plain form computes a value on each running call and needs none here.
    if (m_bRandom) _SetResult();
}

void _fnmSendParamSin::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || !CheckRun()) return;
    if (!m_bRandom) {
        _SetResult();
        return;
    }
    // False on the first call only: the value from _Start then stands, and redraws begin with the
    // second call.
    if (CheckUserStatus(0x0001)) {
        if (Redraw(this, S(GetParam(), 9), TimeRate)) _SetValueRandomParam();
        _SetResult();
    }
    SetUserStatus(0x0001);
}

// ---- RandomNormal, RandomAdd, RandomAccel ------------------------------------------------------

_fnmSendParamRandomNormal::_fnmSendParamRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamRandomNormal(t, b, l, kWords, 0)
{
}

// Common constructor of the three random members. kind indexes the tag table and later selects the
// branch in _Start, ExecCallingNow and _SendValue, so it must be 0, 1 or 2.
_fnmSendParamRandomNormal::_fnmSendParamRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words,
                                                     int kind)
    : _fnmSendParamBase(t, b, l, words), m_nKind(kind)
{
    static const QmUint32 tags[] = {QMK_TAG('S', 'R', 'N', 'R'), QMK_TAG('S', 'R', 'A', 'D'), QMK_TAG('S', 'R', 'A', 'C')};
    SetTag(tags[kind]);
}

_fnmSendParamRandomAdd::_fnmSendParamRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamRandomNormal(t, b, l, kWords, 1)
{
}

_fnmSendParamRandomAccel::_fnmSendParamRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamRandomNormal(t, b, l, kWords, 2)
{
}

// Draws one number from the p1 to p2 range; the caller decides whether it is a value, a rate or an
// acceleration.
float _fnmSendParamRandomNormal::_Draw()
{
    const QmSint32 mode = S(GetParam(), 3);
    return Rnd(F(GetParam(), 1), F(GetParam(), 2), Seed(this, mode), mode);
}

// Add and Accel start from what the counter has already covered: a drawn rate of 0.5 at counter 4
// starts Add at 2. Accel does this only for a nonzero counter kind; otherwise its value starts at
// 0.
void _fnmSendParamRandomNormal::_Start(float)
{
    if (m_nKind == 0) {
        m_fValue = _Draw();
        return;
    }
    const QmSint32 counter = S(GetParam(), 4);
    const float t = GetGTCounter(_GT_COUNTER(counter));
    if (m_nKind == 1) {
        m_fAdd = _Draw();
        m_fValue = t * m_fAdd;
    } else {
        m_fAccel = _Draw();
        if (counter != 0) m_fValue = m_fAccel * (t * t * 0.5f);
    }
}

void _fnmSendParamRandomNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || !CheckRun()) return;
    // Mode 3 draws anew on each call that advances time. A TimeRate of 0 keeps the last draw, so
    // the number holds still during a stop.
    const bool mode3 = S(GetParam(), 3) == 3 && TimeRate != 0.0f;
    if (m_nKind == 2) {
        if (mode3) m_fAccel = _Draw();
        // Adds the step prepared by the previous call, then prepares the next one, which keeps the
        // sum level with the counter. With acceleration 2 and steps of 1 from counter 0, the calls
        // give 0, 1 and 4, which is 2 * t * t / 2.
        m_fValue += m_fAdd;
        const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 4)));
        const float u = t + TimeRate;
        m_fAdd = m_fAccel * (u * u - t * t) * 0.5f;
    } else if (CheckUserStatus(0x0001)) {
        if (m_nKind == 0) {
            if (mode3) m_fValue = _Draw();
        } else {
            if (mode3) m_fAdd = _Draw();
            m_fValue += TimeRate * m_fAdd;
        }
    }
    SetUserStatus(0x0001);
}

// ---- Goal, AddGoal, RandomGoal ----------------------------------------------------------------
// Goal sets: s0 goal, s1 interpolation, s2 leg time, s3 coefficient, s4
// accelerate, s5 continue, s6 next. Random sets: s0, s1 goal, s2
// interpolation, s3, s4 leg time, s5, s6 coefficient, s7 accelerate, s8
// continue, s9 next; p2 random mode, p3 counter kind.

namespace {
// Words in one set, indexed by m_nKind; the random form is longer because its goal, leg time and
// coefficient are ranges.
constexpr QmUint32 kSetWords[] = {7, 7, 10};
}

_fnmSendParamGoal::_fnmSendParamGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmSendParamGoal(t, b, l, kWords, 0) {}

_fnmSendParamAddGoal::_fnmSendParamAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamGoal(t, b, l, kWords, 1)
{
}

_fnmSendParamRandomGoal::_fnmSendParamRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamGoal(t, b, l, kWords, 2)
{
}

_fnmSendParamGoal::_fnmSendParamGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, int kind)
    : _fnmSendParamBase(t, b, l, words), m_nKind(kind)
{
    static const QmUint32 tags[] = {QMK_TAG('S', 'P', 'G', 'L'), QMK_TAG('S', 'P', 'A', 'G'), QMK_TAG('S', 'P', 'R', 'G')};
    SetTag(tags[kind]);
    // The base may have failed for want of parameters, so leave before p1 is read.
    if (CheckError()) return;
    if (!m_Sets.Bind(_pDataInst, &GetParam()[1], kSetWords[kind]) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    // Loads the first set. m_fEnd is still 0 here, so the first leg starts from 0.
    _SetParam(true);
}

// Enters the set at m_uSetNum. The old goal becomes the new start, which joins the legs without a
// gap. Returns false when the leg has no time left, with the value already put on the goal.
bool _fnmSendParamGoal::_SetParam(bool renewTime)
{
    m_fStart = m_fEnd;
    const _fndMomParam* s = m_pParam = m_Sets.Words(m_uSetNum);
    if (m_nKind != 2) {
        m_fTime = m_fCount = LegTime(F(s, 2));
        m_fCoefficient = F(s, 3);
        m_fEnd = F(s, 0);
    } else {
        const QmSint32 mode = S(GetParam(), 2);
        const QmUint32 seed = Seed(this, mode);
        // A redraw during a leg passes false: goal and coefficient change, but the leg time and
        // what remains of it carry on.
        if (renewTime) m_fTime = m_fCount = LegTime(Rnd(F(s, 3), F(s, 4), seed, mode));
        m_fEnd = Rnd(F(s, 0), F(s, 1), seed + 1, mode);
        m_fCoefficient = Rnd(F(s, 5), F(s, 6), seed + 2, mode);
    }
    if (m_fCount > 0.0f) return true;
    m_fValue = m_fEnd;
    return false;
}

void _fnmSendParamGoal::_Start(float)
{
    const bool random = m_nKind == 2;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), random ? 3 : 2)));
    m_fSubCount = t;
    // A late start on a list whose every set continues lands at the phase it
    // would have reached: at most one whole cycle is walked in this frame.
    float sum = 0.0f;
    for (QmUint32 i = 0; i < m_Sets.Num(); ++i) {
        const _fndMomParam* s = m_Sets.Words(i);
        // One set that does not continue means the list does not loop, so the full counter stays
        // as the time to use up.
        if (U(s, random ? 8 : 5) == 0) return;
        sum += F(s, random ? 4 : 2);
    }
    // With a cycle of 30 and a counter of 100, fmod leaves 10 and the result is 40: one cycle plus
    // the phase. For random sets the cycle is summed from s4, the second leg time word.
    if (sum > 0.0f && sum < t) m_fSubCount = std::fmod(t, sum) + sum;
}

void _fnmSendParamGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || !CheckRun()) return;
    const bool random = m_nKind == 2;
    if (random) {
        if (Redraw(this, S(GetParam(), 2), TimeRate)) _SetParam(false);
        SetUserStatus(0x0001);
    }
    // The add-goal member keeps the goal's guard, so a folded first frame
    // does not end it in error.
    const Leg leg = Advance(
        m_uSetNum, m_Sets.Num(), m_fCount, m_fSubCount, true, [&](QmUint32) { return _SetParam(true); },
        [&] { return U(m_pParam, random ? 8 : 5) != 0; }, [&] { m_fValue = m_fEnd; });
    if (leg == Leg::Error) {
        SetError();
        return;
    }
    if (leg == Leg::Running) {
        // m_fSubCount is the time still to be taken off the leg: the counter on the first call,
        // afterwards the TimeRate of the call before. The value therefore belongs to the start of
        // the frame's step.
        m_fCount -= m_fSubCount;
        m_fSubCount = TimeRate;
        // A leg of no length has no rate to interpolate by, so it goes straight to the goal.
        if (m_fTime != 0.0f) {
            const float r = CalcGoalInterpolationRate(_GOAL_INTERPOLATION(S(m_pParam, random ? 2 : 1)), m_fTime - m_fCount,
                                                      m_fTime, U(m_pParam, random ? 7 : 4) != 0, m_fCoefficient);
            m_fValue = m_fStart + (m_fEnd - m_fStart) * r;
        } else {
            m_fValue = m_fEnd;
        }
    }
    // AddGoal treats the goal curve as a speed and sends its running sum. This is also reached
    // when no leg is running, so the total keeps growing at the last value.
    if (m_nKind == 1) m_fValueTotal += m_fValue * TimeRate;
}

void _fnmSendParamGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError() || !m_pParam) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, m_nKind == 2 ? 9 : 6), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // _SetParam copies m_fEnd into m_fStart, so putting the current value there first makes the
    // new leg begin where the curve stands now.
    m_fEnd = m_fValue;
    _SetParam(true);
}

// ---- Spline, EqualSpace ------------------------------------------------------------------------

_fnmSendParamSpline::_fnmSendParamSpline(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamBase(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'P', 'S', 'P'));
    if (CheckError()) return;
    // A key takes seven words: its step, its value and five more for SetKey. A curve needs at
    // least two keys.
    if (!m_Keys.Bind(_pDataInst, &GetParam()[1], 7) || m_Keys.Num() < 2) SetError();
}

void _fnmSendParamSpline::_Start(float)
{
    const QmUint32 n = m_Keys.Num();
    auto* keys = new (std::nothrow) QmkInterpolationKBSpline::Key[n];
    if (!keys) {
        SetError();
        return;
    }
    // Key i sits at the sum of the steps of the keys before it.
    float frame = 0.0f;
    for (QmUint32 i = 0; i < n; ++i) {
        const _fndMomParam* k = m_Keys.Words(i);
        QmkInterpolationKBSpline::SetKey(keys[i], frame, F(k, 1), 0.0f, 0.0f, F(k, 2), F(k, 3), F(k, 4), F(k, 5), F(k, 6));
        // Steps of 10 and 20 put the first three keys at 0, 10 and 30. The last key's step places
        // nothing.
        frame += F(k, 0);
    }
    const QmUint32 made = m_Spline.Create(keys, n);
    // Released before the result is tested, so a failed Create does not leak the array.
    delete[] keys;
    if (!made) SetError();
}

void _fnmSendParamSpline::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError() || !CheckRun()) return;
    QmVector p;
    m_Spline.GetPosition(p, GetGTCounter(_GT_COUNTER(S(GetParam(), 2))));
    // The curve is one number carried in x; _Start gave each key 0 for y and z.
    m_fValue = p.x;
}

_fnmSendParamEqualSpace::_fnmSendParamEqualSpace(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmSendParamBase(t, b, l, kWords)
{
    SetTag(QMK_TAG('S', 'P', 'E', 'S'));
}

// Spreads the values evenly over the births: from 0 to 10 with five births, id 2 gets 5 and id 4
// gets 10. A single birth takes the middle, which also avoids dividing by n - 1 = 0.
void _fnmSendParamEqualSpace::_Start(float)
{
    const float first = F(GetParam(), 1), last = F(GetParam(), 2);
    const QmUint32 n = GetNumBirth();
    m_fValue = n > 1 ? first + (last - first) * float(GetBirthId()) / float(n - 1) : first + (last - first) * 0.5f;
}
