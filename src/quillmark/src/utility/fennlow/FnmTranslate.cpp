// The translate family.
#include "FnmTranslate.h"

#include "FnkMomServer.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"

#include <new>

using namespace fnm;

namespace {

// Turns parameter records into translations of a matrix: constant, linear, accelerated, sine,
// spline and goal-seeking motion, and variants with random values. The constructors check the
// record, and ExecCalling1st prepares start values and sets the run state, without which Exec and
// Draw do nothing. Apart from the constant class, ExecCallingNow works out the frame's vector and
// Exec then puts it into the matrix. The goal classes walk through a list of parameter sets leg by
// leg, and ControlCallback can make them jump to another set.
bool IsLight(QmSint32 kind) { return kind == 5 || kind == 6; }

// The light frame kinds only reach the (empty) draw side.
void MarkLight(_fnkMomBase* m, QmSint32 kind, uint16_t bit)
{
    if (!IsLight(kind)) return;
    // The caller names the bit because the fixed and the random classes keep this mark in
    // different status bits. Their Exec methods return early when it is set, which leaves the
    // vector to Draw.
    m->SetUserStatus(bit);
    m->SetIsDraw();
}

_fnkMomBase::_TRANS_VEC_TYPE Kind(QmSint32 k) { return _fnkMomBase::_TRANS_VEC_TYPE(k); }

// Goal and RandomGoal: a leg's start and goal carried between local and world
// space by the end kind of the current set.
void StartPos(QmVector* dst, const QmMatrix* m, const QmVector* src, QmSint32 kind, QmUint32 startLocal)
{
    // Start and goal must share a space before they are interpolated. startLocal tells how the
    // previous set ended, kind how the current one does: a local start for a non-local goal goes
    // through the matrix, the reverse case through its inverse, and matching spaces are copied.
    if (kind != 0 && startLocal) {
        QmkMatrixCalcPoint(dst, m, src);
    } else if (kind == 0 && !startLocal) {
        QmMatrix inv;
        QmkMatrixInvert(&inv, m);
        QmkMatrixCalcPoint(dst, &inv, src);
    } else {
        *dst = *src;
    }
}

// End kinds outside -1..2, and -1 without a coordinate renderable, keep the
// goal unconverted.
void EndPos(QmVector* dst, QmMatrix* m, const QmVector* src, QmSint32 kind, QmSint32 node, _fnkTrunkStatus* trunk,
            _fnkBranchStatus* branch, const _fndBranchControl* bctrl)
{
    *dst = *src;
    // Kind 2 is an offset along world axes from the matrix's position: goal (1, 0, 0) with the
    // matrix at (10, 5, 0) gives (11, 5, 0), whatever its rotation.
    if (kind == 2) {
        QmVector t;
        QmkMatrixGetTranslate(&t, m);
        dst->Add(&t);
    } else if (kind == -1 && branch && branch->pCoordSpangle) {
        // The node is resolved against the trunk's master matrix when the branch control asks for
        // it, otherwise against the matrix passed in.
        const QmMatrix* base = (bctrl && bctrl->CoordTarget == 1 && trunk) ? &trunk->MasterMatrix : m;
        QmMatrix nodeMat;
        QmkMatrixUnit(&nodeMat);
        branch->pCoordSpangle->GetNodeConverted(&nodeMat, base, node);
        QmkMatrixCalcPoint(dst, &nodeMat, src);
    }
}

}  // namespace

// ---- Normal -----------------------------------------------------------------------

_fnmTranslateNormal::_fnmTranslateNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'N', 'O'));
    // Five words are asked for because Draw reads up to word 4.
    if (const _fndMomParam* w = Words(this, 5)) MarkLight(this, S(w, 3), FNM_TRANS_LIGHT);
}

void _fnmTranslateNormal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) SetRun();
}

void _fnmTranslateNormal::Exec(QmMatrix* m, float TimeRate)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_TRANS_LIGHT)) return;
    QmVector v = Vec3(GetParam(), 0);
    // Scales the step by the frame's time: (2, 0, 0) at TimeRate 0.5 moves 1 along x.
    if (TimeRate != 1.0f) v.Mul(TimeRate);
    QmkMatrixTranslate(m, &v, m);
}

void _fnmTranslateNormal::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    const QmVector v = Vec3(GetParam(), 0);
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 3)), &v, S(GetParam(), 4));
}

// ---- Add, Accel -----------------------------------------------------------------------

_fnmTranslateAdd::_fnmTranslateAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'A', 'D'));
    m_Vec.Init();
    m_BaseVec.Init();
    if (const _fndMomParam* w = Words(this, 6)) MarkLight(this, S(w, 4), FNM_TRANS_LIGHT);
}

_fnmTranslateAccel::_fnmTranslateAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmTranslateAdd(t, b, l)
{
    // Replaces the tag the base constructor has just set. The methods are shared, and m_bAccel
    // switches the formula in ExecCallingNow.
    SetTag(QMK_TAG('M', 'T', 'A', 'X'));
    m_bAccel = true;
}

void _fnmTranslateAdd::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_BaseVec = Vec3(GetParam(), 0);
    SetRun();
}

void _fnmTranslateAdd::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
    // Works from the counter instead of summing frames, so uneven frame times add no drift. Base 3
    // at t = 4 gives 12, or 3 * 16 * 0.5 = 24 when accelerated.
    m_Vec = m_BaseVec * (m_bAccel ? t * t * 0.5f : t);
}

void _fnmTranslateAdd::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_TRANS_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 4)), &m_Vec, 0);
}

void _fnmTranslateAdd::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 4)), &m_Vec, S(GetParam(), 5));
}

// ---- Sin --------------------------------------------------------------------------------

_fnmTranslateSin::_fnmTranslateSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'S', 'I'));
    m_Vec.Init();
    m_Center.Init();
    m_Amplitude.Init();
    if (const _fndMomParam* w = Words(this, 11)) MarkLight(this, S(w, 9), FNM_TRANS_LIGHT);
}

void _fnmTranslateSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_fSpeed = Speed(F(w, 0));
    // The two ends of the swing alternate by axis: x in words 1 and 2, y in 3 and 4, z in 5 and 6.
    // Centre and amplitude are derived once here, so the frames need just a sine.
    const QmVector a(F(w, 1), F(w, 3), F(w, 5)), bnd(F(w, 2), F(w, 4), F(w, 6));
    SetMidAndHalfWidth(&m_Center, &m_Amplitude, a, bnd);
    SetRun();
}

void _fnmTranslateSin::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    // Phase is speed times counter plus the start angle in word 7. With centre 5 and amplitude 3,
    // a sine of 0 gives 5, 1 gives 8 and -1 gives 2. The axes share this one sine, so they swing
    // in step.
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(w, 8))) + F(w, 7));
    m_Vec = m_Center + m_Amplitude * s;
}

void _fnmTranslateSin::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_TRANS_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 9)), &m_Vec, 0);
}

void _fnmTranslateSin::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 9)), &m_Vec, S(GetParam(), 10));
}

// ---- Goal -------------------------------------------------------------------------------
// Set words: s0-s2 goal, s3 interpolation, s4 leg time, s5 coefficient, s6
// accelerate, s7 end kind, s8 node, s9 continue, s10 next set.

_fnmTranslateGoal::_fnmTranslateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr)
{
    SetTag(QMK_TAG('M', 'T', 'G', 'O'));
    m_Vec.Init();
    m_Start.Init();
    m_End.Init();
    const _fndMomParam* w = Words(this, 2);
    // The sets must have 11 words, up to the next-set word s10. An empty list is refused because
    // _SetParam reads set 0 straight away.
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], 11) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam();
}

bool _fnmTranslateGoal::_SetParam()
{
    // The order matters: the old goal becomes the new start before m_End is replaced, and the old
    // set's end kind is read before m_pParam moves on.
    m_Start = m_End;
    if (m_pParam) m_bStartLocal = S(m_pParam, 7) == 0;
    m_pParam = m_Sets.Words(m_uSetNum);
    m_fCount = LegTime(F(m_pParam, 4));
    m_End = Vec3(m_pParam, 0);
    // A leg without time has nothing to interpolate, so the vector lands on the goal and the
    // caller is told by false.
    if (m_fCount > 0.0f) return true;
    m_Vec = m_End;
    return false;
}

void _fnmTranslateGoal::ExecCalling1st(QmMatrix*, float)
{
    // Time already on the counter is charged to the first leg, so a module that starts late enters
    // it part of the way in.
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), 1)));
    SetRun();
}

void _fnmTranslateGoal::ExecCallingNow(QmMatrix* m, float TimeRate)
{
    if (CheckError()) return;
    auto endPos = [&](QmVector* dst, const QmVector* src) {
        EndPos(dst, m, src, S(m_pParam, 7), S(m_pParam, 8), _pTrunkStatus, _pBranchStatus, m_pBranchCtrl);
    };
    // Advance decides whether the leg goes on, another set is loaded or the vector is held. The
    // load callback ignores its argument, since _SetParam reads m_uSetNum itself; the last
    // callback writes the goal converted with the current matrix.
    const Leg leg = Advance(
        m_uSetNum, m_Sets.Num(), m_fCount, m_fSubCount, true, [&](QmUint32) { return _SetParam(); },
        [&] { return U(m_pParam, 9) != 0; }, [&] { endPos(&m_Vec, &m_End); });
    if (leg == Leg::Error) {
        SetError();
        return;
    }
    if (leg == Leg::Held) return;
    // A frame's time is charged one call later, because m_fSubCount still holds the previous
    // TimeRate here. With a leg of 10, a counter at 0 and TimeRate 1, the first call is at elapsed
    // 0 and the second at 1.
    m_fCount -= m_fSubCount;
    m_fSubCount = TimeRate;
    QmVector start, end;
    // Both ends are converted anew on each frame of the leg, as the matrix they depend on can move
    // meanwhile.
    StartPos(&start, m, &m_Start, S(m_pParam, 7), m_bStartLocal);
    endPos(&end, &m_End);
    const float T = LegTime(F(m_pParam, 4));
    if (T != 0.0f) {
        const float r = CalcGoalInterpolationRate(_GOAL_INTERPOLATION(S(m_pParam, 3)), T - m_fCount, T,
                                                  U(m_pParam, 6) != 0, F(m_pParam, 5));
        QmkVectorInterpolate(&m_Vec, &start, &end, r);
    } else {
        m_Vec = end;
    }
}

void _fnmTranslateGoal::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    // A kind 0 vector is relative and moves the matrix; for other kinds m_Vec is a final position
    // and replaces the translation.
    if (S(m_pParam, 7) == 0)
        QmkMatrixTranslate(m, &m_Vec, m);
    else
        QmkMatrixSetTranslate(m, &m_Vec);
}

void _fnmTranslateGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, 10), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // _SetParam takes its start from m_End, so storing the current vector there makes the new leg
    // begin where the motion is now. A negative target has already returned and leaves the running
    // leg alone.
    m_End = m_Vec;
    _SetParam();
}

// ---- Spline -----------------------------------------------------------------------------
// Key words: k0 frame step, k1-k3 position, k4 tension, k5 continuity, k6
// bias, k7 ease-to, k8 ease-from.

_fnmTranslateSpline::_fnmTranslateSpline(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'S', 'P'));
    m_Vec.Init();
    QmkMatrixUnit(&m_1stCallMat);
    const _fndMomParam* w = Words(this, 4);
    if (!w || !m_Keys.Bind(_pDataInst, &w[0], 9) || m_Keys.Num() < 2) {
        SetError();
        return;
    }
    const QmSint32 code = S(w, 2);
    MarkLight(this, code, FNM_TRANS_LIGHT);
    if (IsDebug()) SetIsDraw();
    // Codes 0, 1 and -1 are mapped by hand and others are cast as they are. From here on Exec and
    // Draw use m_nVecType, while MarkLight above needs the raw code.
    m_nVecType = code == 0 ? _TRANS_VEC_TYPE_WORLD : code == 1 ? _TRANS_VEC_TYPE_WORLD_VEC : code == -1 ? _TRANS_VEC_TYPE_LOCAL : Kind(code);
}

void _fnmTranslateSpline::ExecCalling1st(QmMatrix* m, float)
{
    if (CheckError()) return;
    const QmUint32 n = m_Keys.Num();
    auto* keys = new (std::nothrow) QmkInterpolationKBSpline::Key[n];
    if (!keys) {
        SetError();
        return;
    }
    float frame = 0.0f;
    for (QmUint32 i = 0; i < n; ++i) {
        const _fndMomParam* k = m_Keys.Words(i);
        // Keys store frame steps, while the spline gets running frames: steps 0, 10 and 5 put keys
        // at 0, 10 and 15. ExecCallingNow reads the curve with a counter on the same scale.
        frame += F(k, 0);
        QmkInterpolationKBSpline::SetKey(keys[i], frame, F(k, 1), F(k, 2), F(k, 3), F(k, 4), F(k, 5), F(k, 6), F(k, 7), F(k, 8));
    }
    const QmUint32 made = m_Spline.Create(keys, n);
    // The keys are scratch memory, freed before the result is tested so that the error return does
    // not leak them.
    delete[] keys;
    if (!made) {
        SetError();
        return;
    }
    if (IsDebug()) {
        // The debug curve is laid out from where the motion began, so the first matrix is kept;
        // the one Draw receives later may have moved.
        m_1stCallMat = *m;
        if (m_nVecType == _TRANS_VEC_TYPE_WORLD_VEC) QmkMatrixUnitRotate(&m_1stCallMat, &m_1stCallMat);
    }
    SetRun();
}

void _fnmTranslateSpline::ExecCallingNow(QmMatrix*, float)
{
    if (!CheckError()) m_Spline.GetPosition(m_Vec, GetGTCounter(_GT_COUNTER(S(GetParam(), 1))));
}

void _fnmTranslateSpline::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_TRANS_LIGHT)) return;
    CalcTranslateVectorMain(m, m_nVecType, &m_Vec, 0);
}

void _fnmTranslateSpline::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, m_nVecType, &m_Vec, S(GetParam(), 3));
    if (!IsDebug()) return;
    float span = 0.0f;
    // Adds up the steps again to get the last key's frame, 15 for steps 0, 10 and 5.
    for (QmUint32 i = 0; i < m_Keys.Num(); ++i) span += F(m_Keys.Words(i), 0);
    QmMatrix unit;
    QmkMatrixUnit(&unit);
    const QmMatrix* ref = nullptr;
    // Local and world-vector paths are drawn from the first-call matrix, world paths from the unit
    // matrix. Other kinds leave ref null and get no curve.
    if (m_nVecType == _TRANS_VEC_TYPE_LOCAL || m_nVecType == _TRANS_VEC_TYPE_WORLD_VEC) ref = &m_1stCallMat;
    else if (m_nVecType == _TRANS_VEC_TYPE_WORLD) ref = &unit;
    if (ref) _fnkDebugDrawKBSpline(&m_Spline, span, ref, 100, 0xFFFFFFFFu);
}

// ---- AddGoal ----------------------------------------------------------------------------
// Set words: s0-s2 goal velocity, s3 interpolation, s4 leg time, s5
// coefficient, s6 accelerate, s7 continue, s8 next set.

_fnmTranslateAddGoal::_fnmTranslateAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'A', 'G'));
    m_VecTotal.Init();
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

void _fnmTranslateAddGoal::_SetParam()
{
    // The sets hold velocities here, so a new leg starts from the previous goal velocity. As in
    // the Goal class, this must come before m_End is replaced.
    m_Start = m_End;
    m_pParam = m_Sets.Words(m_uSetNum);
    m_fCount = LegTime(F(m_pParam, 4));
    m_End = Vec3(m_pParam, 0);
}

void _fnmTranslateAddGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), 1)));
    SetRun();
}

void _fnmTranslateAddGoal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    if (!AddGoalFrame(this, m_Sets.Num(), [&] { _SetParam(); })) {
        SetError();
        return;
    }
    // The offset is the velocity summed over time: velocity 2 at TimeRate 0.5 adds 1, and TimeRate
    // 0 adds nothing.
    m_VecTotal += m_Vec * TimeRate;
}

void _fnmTranslateAddGoal::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    QmkMatrixTranslate(m, &m_VecTotal, m);
}

void _fnmTranslateAddGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, 8), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // The new leg starts from the current velocity. m_VecTotal is not touched, so the position
    // carries on without a jump.
    m_End = m_Vec;
    _SetParam();
}

// ---- random members ----------------------------------------------------------------------


_fnmTranslateRandomNormal::_fnmTranslateRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('T', 'R', 'N', 'O'));
    m_Vec.Init();
    m_Rnd.Init();
    if (const _fndMomParam* w = Words(this, 9)) MarkLight(this, S(w, 7), FNM_RND_LIGHT);
}

void _fnmTranslateRandomNormal::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    // The first draw is made here, so ExecCallingNow needs a new one just when Redraw asks for it.
    // The mode goes into both the seed and the draw.
    m_Rnd = RndVector(GetParam(), 0, Seed(this, mode), mode);
    SetRun();
}

void _fnmTranslateRandomNormal::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    if (Redraw(this, mode, TimeRate)) m_Rnd = RndVector(GetParam(), 0, Seed(this, mode), mode);
    // This is the drawn vector scaled by the frame's time, not a running sum: 4 at TimeRate 0.5
    // gives 2.
    m_Vec = m_Rnd * TimeRate;
    SetUserStatus(FNM_RND_COMPUTED);
}

void _fnmTranslateRandomNormal::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_RND_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 7)), &m_Vec, 0);
}

void _fnmTranslateRandomNormal::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 7)), &m_Vec, S(GetParam(), 8));
}

_fnmTranslateRandomAdd::_fnmTranslateRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('T', 'R', 'A', 'D'));
    m_Vec.Init();
    m_Add.Init();
    if (const _fndMomParam* w = Words(this, 10)) MarkLight(this, S(w, 8), FNM_RND_LIGHT);
}

void _fnmTranslateRandomAdd::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    m_Add = RndVector(GetParam(), 0, Seed(this, mode), mode);
    // Start offset for time already on the counter: velocity 2 at counter 3 gives 6.
    m_Vec = m_Add * GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
    SetRun();
}

void _fnmTranslateRandomAdd::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The first call adds nothing, so the start offset stands for one frame: 6, then 8 at TimeRate
    // 1. Summing by steps lets a redrawn velocity bend the path while the offset reached so far is
    // kept.
    if (CheckUserStatus(FNM_RND_COMPUTED)) {
        const QmSint32 mode = S(GetParam(), 6);
        if (Redraw(this, mode, TimeRate)) m_Add = RndVector(GetParam(), 0, Seed(this, mode), mode);
        m_Vec += m_Add * TimeRate;
    }
    SetUserStatus(FNM_RND_COMPUTED);
}

void _fnmTranslateRandomAdd::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_RND_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 8)), &m_Vec, 0);
}

void _fnmTranslateRandomAdd::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 8)), &m_Vec, S(GetParam(), 9));
}

_fnmTranslateRandomAccel::_fnmTranslateRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('T', 'R', 'A', 'X'));
    m_Vec.Init();
    m_Add.Init();
    m_Accel.Init();
    if (const _fndMomParam* w = Words(this, 10)) MarkLight(this, S(w, 8), FNM_RND_LIGHT);
}

void _fnmTranslateRandomAccel::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    m_Accel = RndVector(GetParam(), 0, Seed(this, mode), mode);
    const QmSint32 counter = S(GetParam(), 7);
    // With counter 0 the vector keeps its initial value; otherwise it starts at the distance
    // covered by time t.
    if (counter != 0) {
        const float t = GetGTCounter(_GT_COUNTER(counter));
        m_Vec = m_Accel * (t * t * 0.5f);
    }
    SetRun();
}

void _fnmTranslateRandomAccel::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    const QmSint32 mode = S(GetParam(), 6);
    if (CheckUserStatus(FNM_RND_COMPUTED)) {
        // A redrawn acceleration does not alter m_Add, which dates from the previous call; it
        // takes effect with the step worked out below.
        if (Redraw(this, mode, TimeRate)) m_Accel = RndVector(GetParam(), 0, Seed(this, mode), mode);
        m_Vec += m_Add;
    }
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 7)));
    const float u = t + TimeRate;
    // Distance covered from t to t + TimeRate, kept for the next call. From t = 2 at TimeRate 1 it
    // is (9 - 4) * 0.5 = 2.5 times the acceleration, which takes the factor from 2 to 4.5, the
    // same as 3 * 3 * 0.5.
    m_Add = m_Accel * ((u * u - t * t) * 0.5f);
    SetUserStatus(FNM_RND_COMPUTED);
}

void _fnmTranslateRandomAccel::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_RND_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 8)), &m_Vec, 0);
}

void _fnmTranslateRandomAccel::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 8)), &m_Vec, S(GetParam(), 9));
}

// ---- RandomSin ----------------------------------------------------------------------------

_fnmTranslateRandomSin::_fnmTranslateRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'I'));
    m_Vec.Init();
    m_Center.Init();
    m_Amplitude.Init();
    if (const _fndMomParam* w = Words(this, 20)) MarkLight(this, S(w, 18), FNM_RND_LIGHT);
}

void _fnmTranslateRandomSin::_SetValueRandomParam()
{
    const _fndMomParam* w = GetParam();
    const QmSint32 mode = S(w, 16);
    // Eight values are drawn with seed to seed + 7, a different one for each. Changing an offset
    // can change the motion a given seed produces.
    const QmUint32 seed = Seed(this, mode);
    m_fSpeed = Speed(Rnd(F(w, 0), F(w, 1), seed, mode));
    // Each axis has four words, a range for either end of the swing. For x, a is drawn from words
    // 2 and 3 and b from 4 and 5.
    const QmVector b(Rnd(F(w, 4), F(w, 5), seed + 1, mode), Rnd(F(w, 8), F(w, 9), seed + 2, mode),
                     Rnd(F(w, 12), F(w, 13), seed + 3, mode));
    const QmVector a(Rnd(F(w, 2), F(w, 3), seed + 4, mode), Rnd(F(w, 6), F(w, 7), seed + 5, mode),
                     Rnd(F(w, 10), F(w, 11), seed + 6, mode));
    SetMidAndHalfWidth(&m_Center, &m_Amplitude, a, b);
    m_fStartAngle = Rnd(F(w, 14), F(w, 15), seed + 7, mode);
}

void _fnmTranslateRandomSin::_SetResult()
{
    const float s = SinDeg(m_fSpeed * GetGTCounter(_GT_COUNTER(S(GetParam(), 17))) + m_fStartAngle);
    m_Vec = m_Center + m_Amplitude * s;
}

void _fnmTranslateRandomSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetValueRandomParam();
    _SetResult();
    SetRun();
}

void _fnmTranslateRandomSin::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // The first call keeps the result ExecCalling1st computed. Later a redraw replaces speed,
    // centre, amplitude and start angle together, so the vector can jump to a new swing.
    if (CheckUserStatus(FNM_RND_COMPUTED)) {
        if (Redraw(this, S(GetParam(), 16), TimeRate)) _SetValueRandomParam();
        _SetResult();
    }
    SetUserStatus(FNM_RND_COMPUTED);
}

void _fnmTranslateRandomSin::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun() || CheckUserStatus(FNM_RND_LIGHT)) return;
    CalcTranslateVectorMain(m, Kind(S(GetParam(), 18)), &m_Vec, 0);
}

void _fnmTranslateRandomSin::Draw(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    CalcTranslateVectorDraw(m, Kind(S(GetParam(), 18)), &m_Vec, S(GetParam(), 19));
}

// ---- RandomGoal ----------------------------------------------------------------------------
// Set words: s0-s5 goal ranges x, y, z; s6 interpolation; s7, s8 leg time;
// s9, s10 coefficient; s11 accelerate; s12 end kind; s13 node; s14 continue;
// s15 next set.

_fnmTranslateRandomGoal::_fnmTranslateRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr)
{
    SetTag(QMK_TAG('M', 'T', 'G', 'O'));
    m_Vec.Init();
    m_Start.Init();
    m_End.Init();
    const _fndMomParam* w = Words(this, 3);
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], 16) || m_Sets.Num() == 0) {
        SetError();
        return;
    }
    _SetParam(true);
}

bool _fnmTranslateRandomGoal::_SetParam(bool renewTime)
{
    const QmSint32 mode = S(GetParam(), 1);
    const QmUint32 seed = Seed(this, mode);
    // A redraw inside a leg also passes here, so the goal drawn before becomes the start even when
    // the set stays the same.
    m_Start = m_End;
    if (m_pParam) m_bStartLocal = S(m_pParam, 12) == 0;
    const _fndMomParam* s = m_pParam = m_Sets.Words(m_uSetNum);
    // The drawn time is stored because a second draw from the same words could differ;
    // ExecCallingNow measures elapsed time against it. With renewTime false the clock is left
    // alone and just goal and coefficient are drawn anew.
    if (renewTime) m_fTime = m_fCount = LegTime(Rnd(F(s, 7), F(s, 8), seed, mode));
    m_End.Set(Rnd(F(s, 0), F(s, 1), seed + 1, mode), Rnd(F(s, 2), F(s, 3), seed + 2, mode),
              Rnd(F(s, 4), F(s, 5), seed + 3, mode));
    m_fCoefficient = Rnd(F(s, 9), F(s, 10), seed + 4, mode);
    if (m_fTime > 0.0f) return true;
    m_Vec = m_End;
    return false;
}

void _fnmTranslateRandomGoal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) m_fSubCount = GetGTCounter(_GT_COUNTER(S(GetParam(), 2)));
    SetRun();
}

void _fnmTranslateRandomGoal::ExecCallingNow(QmMatrix* m, float TimeRate)
{
    if (CheckError()) return;
    // In mode 3 a new goal is drawn on each call with running time after the first, while the
    // leg's clock goes on.
    if (S(GetParam(), 1) == 3 && TimeRate != 0.0f && CheckUserStatus(FNM_RND_COMPUTED)) _SetParam(false);
    SetUserStatus(FNM_RND_COMPUTED);
    auto endPos = [&](QmVector* dst, const QmVector* src) {
        EndPos(dst, m, src, S(m_pParam, 12), S(m_pParam, 13), _pTrunkStatus, _pBranchStatus, m_pBranchCtrl);
    };
    const Leg leg = Advance(
        m_uSetNum, m_Sets.Num(), m_fCount, m_fSubCount, true, [&](QmUint32) { return _SetParam(true); },
        [&] { return U(m_pParam, 14) != 0; }, [&] { endPos(&m_Vec, &m_End); });
    if (leg == Leg::Error) {
        SetError();
        return;
    }
    if (leg == Leg::Held) return;
    m_fCount -= m_fSubCount;
    m_fSubCount = TimeRate;
    QmVector start, end;
    StartPos(&start, m, &m_Start, S(m_pParam, 12), m_bStartLocal);
    endPos(&end, &m_End);
    // A leg of zero length skips the rate calculation and takes the converted goal directly.
    if (m_fTime != 0.0f) {
        const float r = CalcGoalInterpolationRate(_GOAL_INTERPOLATION(S(m_pParam, 6)), m_fTime - m_fCount, m_fTime,
                                                  U(m_pParam, 11) != 0, m_fCoefficient);
        QmkVectorInterpolate(&m_Vec, &start, &end, r);
    } else {
        m_Vec = end;
    }
}

void _fnmTranslateRandomGoal::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    // As in the Goal class, kind 0 moves the matrix and other kinds replace its translation; the
    // kind sits in word 12 here.
    if (S(m_pParam, 12) == 0)
        QmkMatrixTranslate(m, &m_Vec, m);
    else
        QmkMatrixSetTranslate(m, &m_Vec);
}

void _fnmTranslateRandomGoal::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    const int to = JumpTarget(Param0, Param1, S(m_pParam, 15), m_Sets.Num());
    if (to < 0) return;
    m_uSetNum = QmUint32(to);
    // Hands the current vector over as the new start. Passing true below gives the set jumped to
    // its own leg time instead of the rest of the old one.
    m_End = m_Vec;
    _SetParam(true);
}
