// Model motion type set and camera no-aspect motion set.
#include "FnrMotionMom.h"

#include "PxMath.h"
#include "PxNumber.h"
#include "QmkMath.h"
#include "QmkQuery.h"
#include "QmkSpangleBase.h"

using namespace fnm;

// ---- model motion type set ----------------------------------------------------------------
// p0 order, p1 passes, p2 choice source, p3 speed, p4 link switch, p5 link length, p6 link
// frame, p7 carry, p8 node, p9 list-end message, p10, p11 its words, p12 info list. Info: i0
// motion, i1 end, i2 loops, i3 motion type, i4 loop wait, i5 entry wait, i6 translate mode,
// i7-i9 translation, i10 rotate mode, i11-i13 degrees.

namespace {

constexpr QmUint32 kTypeSetWords = 13, kTypeSetList = 12, kTypeSetInfoWords = 14;

}  // namespace

_fnmModelMotionTypeSet::_fnmModelMotionTypeSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMotionSequencer(t, b, l, kTypeSetWords, kTypeSetList, kTypeSetInfoWords)
{
    SetTag(QMK_TAG('M', 'M', 'T', 'T'));
    QmkMatrixUnit(&m_MoveMat);
    QmkMatrixUnit(&m_MoveMatTemp);
    m_pfExtParam.Clear(0.0f);
    if (CheckError()) return;
    // A fade of no length ends at once instead of dividing by zero.
    m_fMotLinkSpeed = F(GetParam(), 5) > 0.0f ? 1.0f / F(GetParam(), 5) : 1.0f;
    ClearExternControlParam();
}

_fnmModelMotionTypeSet::~_fnmModelMotionTypeSet() { ResetUserStatus(FNM_MOTION_RELEASE); }

void _fnmModelMotionTypeSet::ClearExternControlParam()
{
    m_pfExtParam.v[0] = 0.0f;
    m_pfExtParam.v[1] = GetParamNum() >= kTypeSetWords ? F(GetParam(), 3) : 0.0f;
}

void _fnmModelMotionTypeSet::_SetMotionInfo()
{
    if (!_Advance()) {
        _Notice(9);
        ResetUserStatus(FNM_MOTION_RELEASE);
        SetFinish();
        return;
    }
    if (!_pLeafStatus || _pLeafStatus->ResType != FND_RES_MODEL) {
        SetError();
        return;
    }
    const _fndMomParam* i = m_pParam = m_Infos.Words(m_uInfoNum);
    QmkSpangleBase* s = _Renderable();
    float last = 0.0f;
    if (U(i, 0) < _ResourceNum(0)) {
        _SetMotionLink(4, F(GetParam(), 6));   // -1: the end of the motion being left
        m_pInstHMT = _Resource(0, U(i, 0));
        last = QmkMotionGetMaxFrame(m_pInstHMT);
        if (s) s->AttachResource(m_pInstHMT);
    } else {
        SetError();
    }
    // A frame that is no number is taken as an unset one.
    const float start = PxFiniteOr(m_pfExtParam.v[0], 0.0f), end = PxFiniteOr(F(i, 1), -1.0f);
    m_fFrame = start < 0.0f ? 0.0f : start;
    m_fFrameEnd = end < 0.0f ? last : end;
    m_nLoopNum = S(i, 2);
    m_fLoopWait = F(i, 4);
    m_fShiftInfoWait = F(i, 5);
    m_bHeldAtEnd = false;
    if (s) s->SetMotionFrame(U(i, 3), m_fFrame);
    ++m_nSetChangedNum;
}

void _fnmModelMotionTypeSet::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetMotionInfo();
    m_fFrame = PxFiniteOr(m_pfExtParam.v[0], 0.0f);
    // Whole ends off a start past the end, exactly: a quotient taken in floats
    // leaves a remainder past the end, or overflows to -inf.
    if (m_fFrame != 0.0f && m_fFrame >= m_fFrameEnd) PxTimeWrap(m_fFrame, m_fFrameEnd);
    SetRun();
}

void _fnmModelMotionTypeSet::ExecCallingNow(QmMatrix*, float rate)
{
    if (CheckError()) return;
    QmkSpangleBase* s = _Renderable();
    if (!CheckFinish() && m_pParam) {
        if (s) s->SetMotionFrame(U(m_pParam, 3), m_fFrame);
        // A speed that is no number holds the frame, as a speed of 0 does.
        const float next = PxFiniteOr(m_pfExtParam.v[1] * rate + m_fFrame, m_fFrame);
        const bool carry = U(GetParam(), 7) != 0;
        if (next < m_fFrameEnd) {
            m_fFrame = next;
        } else if (m_nLoopNum != 0) {
            if (m_fLoopWait > 0.0f) {
                m_fLoopWait -= rate;
            } else {
                if (carry) _CalculateMotionMoved();
                m_fFrame = next - m_fFrameEnd;   // the overshoot carries into the new loop
                if (m_nLoopNum > 0) --m_nLoopNum;
            }
        } else if (m_fShiftInfoWait > 0.0f) {
            m_fShiftInfoWait -= rate;
        } else if (!m_bHeldAtEnd) {
            // A held end (order 2) is carried once, not again every frame it holds.
            if (carry) _CalculateMotionMoved();
            m_fFrame = m_fFrameEnd;
            if (S(GetParam(), 0) != 2) _SetMotionInfo();
            else m_bHeldAtEnd = true;
        }
    }
    _LinkStep(rate);
    SetUserStatus(FNM_MOTION_NOT_FIRST);
}

void _fnmModelMotionTypeSet::_CalculateMotionMoved()
{
    QmkSpangleBase* s = _Renderable();
    if (!s || !m_pParam) return;
    const _fndMomParam* i = m_pParam;
    QmMatrix node;
    QmkMatrixUnit(&node);
    s->GetNodeMatrix(&node, U(GetParam(), 8));
    const QmSint32 tmode = S(i, 6), rmode = S(i, 10);
    if (tmode == 0 && rmode == 0) {
        m_MoveMatTemp = node;
        m_bRenewMat = 1;
        return;
    }
    const QmVector ahead(0.0f, 0.0f, 100.0f);
    QmVector d;
    QmkMatrixCalcVector(&d, &node, &ahead);
    QmRotation r;
    r.Init();
    QmkVectorToRotation(&r, d.x, d.y, d.z);
    // Whole degrees to angle units, wrapping as angles do.
    auto deg = [&](QmUint32 w) { return QmAngle(QmUint32(S(i, w)) * 182u); };
    QmMatrix step;
    QmkMatrixUnit(&step);
    switch (rmode) {
    case 0: QmkMatrixRotateXYZ(&step, r.x, r.y, r.z, &step); break;
    case 1: QmkMatrixRotateXYZ(&step, deg(11), r.y, r.z, &step); break;
    case 2: QmkMatrixRotateXYZ(&step, r.x, deg(12), r.z, &step); break;
    case 3: QmkMatrixRotateXYZ(&step, r.x, r.y, deg(13), &step); break;
    case 4: QmkMatrixRotateXYZ(&step, deg(11), deg(12), r.z, &step); break;
    case 5: QmkMatrixRotateXYZ(&step, deg(11), r.y, deg(13), &step); break;
    case 6: QmkMatrixRotateXYZ(&step, r.x, deg(12), deg(13), &step); break;
    default: break;
    }
    QmVector n;
    QmkMatrixGetTranslate(&n, &node);
    const QmVector t = FnmNodeStepPlace(n, F(i, 7), F(i, 8), F(i, 9), tmode);
    QmkMatrixSetTranslate(&step, &t);
    m_MoveMatTemp = step;
    m_bRenewMat = 1;
}

void _fnmModelMotionTypeSet::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    if (m_bRenewMat && m_uInfoNum < m_uInfoNumMax) {
        QmkMatrixMul(&m_MoveMat, &m_MoveMat, &m_MoveMatTemp);
        m_bRenewMat = 0;
    }
    QmkMatrixMul(m, m, &m_MoveMat);
}

// ---- camera no-aspect motion set ------------------------------------------------------------

QmUint32 gChgCameraNoAspectMotion = 0;

_fnmCameraNoAspectMotionSet::_fnmCameraNoAspectMotionSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMotionSet(t, b, l)
{
}

_fnmCameraNoAspectMotionSet::~_fnmCameraNoAspectMotionSet()
{
    ResetUserStatus(FNM_MOTION_RELEASE);
    gChgCameraNoAspectMotion = 0;
}

void _fnmCameraNoAspectMotionSet::_SetMotionInfo(bool advance)
{
    if (advance) gChgCameraNoAspectMotion = 1;
    // Model, camera and light leaves only: a sprite leaf is refused like any other.
    if (!_pLeafStatus || _pLeafStatus->ResType == FND_RES_PICTREL) {
        SetError();
        return;
    }
    _fnmMotionSet::_SetMotionInfo(advance);
}

void _fnmCameraNoAspectMotionSet::ExecCallingNow(QmMatrix* m, float rate)
{
    if (CheckError()) return;
    gChgCameraNoAspectMotion = 0;
    _fnmMotionSet::ExecCallingNow(m, rate);
}
