// Model and motion modules.
#include "FnmMotion.h"

#include "FnkMomServer.h"
#include "PxMath.h"
#include "PxNumber.h"
#include "QmkQuery.h"
#include "QmkSpangleBase.h"

#include <cmath>
#include <cstring>

using namespace fnm;

namespace {

// These pick one of the leaf's three resource lists in _ResourceNum and _Resource. LIST_SCENE has
// no case of its own there, so the default branches serve it and an unknown value would be treated
// as a scene.
enum { LIST_MOTION, LIST_CAMERA_MOTION, LIST_SCENE };
constexpr QmUint32 kLinkFlag = 0x2000000;

// ControlCallback only carries ints, so a float travels as its bit pattern: 0x3F800000 comes back
// as 1.0. The memcpy avoids the undefined behaviour of reading an int through a float pointer.
float Bits(int v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

}  // namespace

// ---- model set: p0 model (highest drawn), p1 mode (0 fixed, 1 drawn once, 2 redrawn), p2 period

_fnmModelSet::_fnmModelSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'M', 'D', 'S'));
    Words(this, 3);
}

// Attaches the current model when it differs from the last one attached.
bool _fnmModelSet::_Attach()
{
    // Only an index outside the list counts as failure. A null model or a leaf without a
    // renderable still returns true, and m_pLastModel then stays as it was, so a later call tries
    // the attachment again.
    if (m_nModel < 0 || m_nModel >= m_nModelCount) return false;
    m_pModel = GetLeafModel(QmUint32(m_nModel));
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (m_pModel && m_pModel != m_pLastModel && s) {
        s->AttachResource(m_pModel);
        m_pLastModel = m_pModel;
    }
    return true;
}

void _fnmModelSet::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_nModelCount = GetLeafModelCount();
    // Mode 0 uses p0 itself as the index, while modes 1 and 2 pass p0 + 1 as the bound so that p0
    // can be drawn too. With another mode m_nModel keeps its initial 0 and the first model is
    // shown.
    const QmUint32 mode = U(GetParam(), 1);
    if (m_nModelCount >= 1) {
        if (mode == 0) m_nModel = S(GetParam(), 0);
        else if (mode == 1 || mode == 2) m_nModel = QmSint32(QmkRandomI(U(GetParam(), 0) + 1));
    }
    // An empty model list or an index past its end puts the module in error, and ExecCallingNow
    // and ControlCallback then return at once.
    if (m_nModelCount < 1 || !_Attach()) SetError();
}

void _fnmModelSet::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || U(GetParam(), 1) != 2) return;
    // The count is tested before it is advanced, and the call that draws adds no time. With a
    // period of 10 and a TimeRate of 1, ten calls count up and the eleventh draws. A draw that
    // falls outside the model list ends the module with an error.
    if (m_fCount >= F(GetParam(), 2)) {
        m_nModel = QmSint32(QmkRandomI(U(GetParam(), 0) + 1));
        if (!_Attach()) SetError();
        m_fCount = 0.0f;
    } else {
        m_fCount += TimeRate;
    }
}

void _fnmModelSet::ControlCallback(int Param0, int)
{
    if (CheckError()) return;
    // An index outside the list falls back to model 0 instead of raising an error. The count is 0
    // until ExecCalling1st has run, so an earlier callback attaches nothing.
    m_nModel = Param0 >= 0 && Param0 < m_nModelCount ? Param0 : 0;
    _Attach();
}

// ---- shared sequencing -------------------------------------------------------------------------

_fnmMotionSequencer::_fnmMotionSequencer(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words,
                                         QmUint32 listWord, QmUint32 infoWords)
    : _fnkMomBase(t, b, l)
{
    // An empty info list is refused here because m_uInfoNumMax is later the divisor in
    // _DetermineInfoNum and the bound for m_uInfoNum. Derived constructors test CheckError before
    // they read their own words.
    const _fndMomParam* w = Words(this, words);
    if (!w || !m_Infos.Bind(_pDataInst, &w[listWord], infoWords) || m_Infos.Num() == 0) {
        SetError();
        return;
    }
    m_uInfoNumMax = m_Infos.Num();
    // Counts the repeats after the first pass and matters only for order 0: 0 plays the list once,
    // 2 plays it three times, and a negative value repeats it without end.
    m_nInfoLoopNum = S(w, 1);
}

QmkSpangleBase* _fnmMotionSequencer::_Renderable() { return _pLeafStatus ? _pLeafStatus->pSpangle : nullptr; }

QmUint32 _fnmMotionSequencer::_ResourceNum(int list)
{
    const _fndResource* r = _pLeafStatus ? _pLeafStatus->pResource : nullptr;
    if (!r) return 0;
    switch (list) {
    case LIST_MOTION: return r->ResArrayModel.DMO.Num;  // DMT holds morph targets
    case LIST_CAMERA_MOTION: return r->ResArrayCamera.DCM.Num;
    default: return r->ResArrayPictrel.DSP.Num;
    }
}

QmkEssenceBase* _fnmMotionSequencer::_Resource(int list, QmUint32 no)
{
    // The number is checked against the list first, since a list entry only holds an index into
    // the data instance, which is where the resource pointer comes from. Null is returned when the
    // leaf has no resource, the instance is missing or the number is too high.
    const _fndResource* r = _pLeafStatus ? _pLeafStatus->pResource : nullptr;
    if (!r || !_pDataInst || no >= _ResourceNum(list)) return nullptr;
    QmUint32 index;
    switch (list) {
    case LIST_MOTION: index = r->ResArrayModel.DMO.Get(no)->Index; break;
    case LIST_CAMERA_MOTION: index = r->ResArrayCamera.DCM.Get(no)->Index; break;
    default: index = r->ResArrayPictrel.DSP.Get(no)->Index; break;
    }
    return _pDataInst->GetResourcePtr(index);
}

// p2 draw kind: 0 table by module time, 1 by branch time, 2 system draw.
void _fnmMotionSequencer::_DetermineInfoNum()
{
    // The birth id is added to the time so that leaves drawing at the same moment can get
    // different infos. The table value is cut to 0-255 and then reduced to the list: 167 with 5
    // infos selects info 2. Any other draw kind leaves the selection unchanged.
    switch (S(GetParam(), 2)) {
    case 0:
        m_uInfoNum = (QmUint32(_fnkGetEasyRndInteger(QmkF32U32(GetMyCounter()) + GetBirthId())) & 0xFF) % m_uInfoNumMax;
        break;
    case 1:
        m_uInfoNum = (QmUint32(_fnkGetEasyRndInteger(QmkF32U32(GetBranchCounter()) + GetBirthId())) & 0xFF) % m_uInfoNumMax;
        break;
    case 2: m_uInfoNum = QmkRandomI(m_uInfoNumMax) % m_uInfoNumMax; break;
    default: break;
    }
}

bool _fnmMotionSequencer::_Advance()
{
    // Order 0 walks the list, order 1 draws at each change, and order 2 draws once and keeps that
    // info. FNM_MOTION_NOT_FIRST tells the first start from later ones, so order 0 begins with
    // info 0 instead of skipping it. With three infos and p1 = 1 the sequence is 0, 1, 2, 0, 1, 2
    // and then false.
    switch (S(GetParam(), 0)) {
    case 0:
        if (!CheckUserStatus(FNM_MOTION_NOT_FIRST)) return true;
        if (m_uInfoNum + 1 < m_uInfoNumMax) {
            ++m_uInfoNum;
            return true;
        }
        if (m_nInfoLoopNum == 0) return false;
        if (m_nInfoLoopNum > 0) --m_nInfoLoopNum;
        m_uInfoNum = 0;
        return true;
    case 1: _DetermineInfoNum(); return true;
    case 2:
        if (!CheckUserStatus(FNM_MOTION_NOT_FIRST)) _DetermineInfoNum();
        return true;
    default: return true;
    }
}

void _fnmMotionSequencer::_Notice(QmUint32 switchWord)
{
    // The switch word and the two words after it must lie together in the parameters, as both
    // following words are handed to the callback along with the module's time.
    if (U(GetParam(), switchWord) == 0 || !_pTrunkStatus || !_pTrunkStatus->Callback) return;
    _pTrunkStatus->Callback(3, GetMyCounter(), S(GetParam(), switchWord + 1), S(GetParam(), switchWord + 2));
}

// linkFrame -1: the end frame of the current motion.
void _fnmMotionSequencer::_SetMotionLink(QmUint32 switchWord, QmFloat32 linkFrame)
{
    // A link still running is dropped first, so a change with the switch off also cancels it. The
    // first info gets no link because there is no earlier motion to blend from.
    ResetUserStatus(FNM_MOTION_LINKING);
    if (U(GetParam(), switchWord) == 0 || !CheckUserStatus(FNM_MOTION_NOT_FIRST)) return;
    m_fMotLinkRate = 0.0f;
    m_fMotLinkFrame = linkFrame == -1.0f ? QmkMotionGetMaxFrame(m_pInstHMT) : linkFrame;
    SetUserStatus(FNM_MOTION_LINKING);
}

void _fnmMotionSequencer::_LinkStep(float TimeRate)
{
    QmkSpangleBase* s = _Renderable();
    if (!CheckUserStatus(FNM_MOTION_LINKING) || !s) return;
    // The rate is handed over before it is advanced, so a link starts at exactly 0. With a speed
    // of 0.25 and a TimeRate of 1 the renderable receives 0, 0.25, 0.5, 0.75 and 1; the rate then
    // reaches 1.25, and the flag is taken off again in that same call.
    s->SetSpangleBaseFlag(1, kLinkFlag);
    s->SetMotionLinkFrame(m_fMotLinkFrame, m_fMotLinkRate);
    m_fMotLinkRate += m_fMotLinkSpeed * TimeRate;
    if (m_fMotLinkRate > 1.0f) {
        s->SetSpangleBaseFlag(0, kLinkFlag);
        ResetUserStatus(FNM_MOTION_LINKING);
    }
}

void _fnmMotionSequencer::ExecCallingAfter(QmMatrix*, float)
{
    // Once the affection is no longer kept the module is marked finished, which stops the frame
    // from advancing in ExecCallingNow. The early return keeps this from being repeated.
    if (CheckError() || CheckFinish() || _isKeepAffection()) return;
    ResetUserStatus(FNM_MOTION_RELEASE);
    SetFinish();
}

// ---- motion set: p0 order, p1 info loops, p2 draw kind, p3 link switch, p4 link time,
// p5 info list, p6 notice switch, p7, p8 notice words. Info: i0 resource, i1 speed,
// i2 start, i3 end, i4 loops, i5 slot, i6 phase counter, i7 loop consumption,
// i8 loop wait, i9 wait before the next info, i10 loop from the motion's start.

_fnmMotionSet::_fnmMotionSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmMotionSequencer(t, b, l, 9, 5, 11)
{
    SetTag(QMK_TAG('M', 'M', 'T', 'S'));
    // A link time of 0 or less links in one step instead of never ending.
    if (!CheckError()) m_fMotLinkSpeed = F(GetParam(), 4) > 0.0f ? 1.0f / F(GetParam(), 4) : 1.0f;
}

void _fnmMotionSet::_SetMotionInfo(bool advance)
{
    // At the end of the sequence m_pParam and the frame keep their last values, so ExecCallingNow
    // goes on showing the final frame.
    if (advance && !_Advance()) {
        SetFinish();
        return;
    }
    // The pointer is kept, not just used here: ExecCallingNow reads the slot and the loop wait
    // through it on later frames. It is null until the first info has been selected.
    const _fndMomParam* i = m_pParam = m_Infos.Words(m_uInfoNum);
    // Frames and a speed that are no number are taken as unset (a speed of 0).
    m_fFrameSpeed = PxFiniteOr(F(i, 1), 0.0f);
    const float start = PxFiniteOr(F(i, 2), -1.0f), end = PxFiniteOr(F(i, 3), -1.0f);
    // The sign of the speed decides the direction, and a speed of 0 counts as forwards. The flag
    // has to be settled before the frame window below is laid out.
    if (m_fFrameSpeed < 0.0f) SetUserStatus(FNM_MOTION_BACKWARDS);
    else ResetUserStatus(FNM_MOTION_BACKWARDS);
    QmkSpangleBase* s = _Renderable();
    float max = 0.0f;
    switch (_pLeafStatus ? _pLeafStatus->ResType : -1) {
    case FND_RES_MODEL:
        if (U(i, 0) >= _ResourceNum(LIST_MOTION)) {
            SetError();
            return;
        }
        m_pInstHMT = _Resource(LIST_MOTION, U(i, 0));
        max = QmkMotionGetMaxFrame(m_pInstHMT);
        if (s) s->AttachResource(m_pInstHMT);
        if (S(i, 5) == 0) _SetMotionLink(3, F(GetParam(), 4));
        break;
    case FND_RES_CAMERA:
        if (U(i, 0) >= _ResourceNum(LIST_CAMERA_MOTION)) {
            SetError();
            return;
        }
        m_pInstHMT = _Resource(LIST_CAMERA_MOTION, U(i, 0));
        max = QmkCameraMotionGetMaxFrame(m_pInstHMT);
        if (s) s->AttachResource(m_pInstHMT);
        break;
    case FND_RES_PICTREL:
        // The renderable is required here, unlike for models and cameras, because the length of
        // the motion is asked from it. Word i5 selects the action for this kind of leaf.
        if (U(i, 0) >= _ResourceNum(LIST_SCENE) || !s) {
            SetError();
            return;
        }
        m_pInstHMT = _Resource(LIST_SCENE, U(i, 0));
        max = s->GetPictrelMotionMaxFrame();
        s->SetPictrelActionNo(U(i, 5));
        break;
    // A light attaches no motion, so max stays 0 and its frame window has to come from i2 and i3.
    case FND_RES_LIGHT: break;
    default: SetError(); return;
    }
    float loopStart;
    // A negative start or end means unset. With max 60 and both unset, forwards runs from 0
    // towards 60 with the cut at 59, and backwards runs from 59 to 0 with the cut at 0. The
    // forward end is exclusive, the backward end is reached.
    if (!CheckUserStatus(FNM_MOTION_BACKWARDS)) {
        m_fFrame = start < 0.0f ? 0.0f : start;
        loopStart = S(i, 10) != 0 ? 0.0f : m_fFrame;
        m_fFrameEnd = end < 0.0f ? max : end;
        m_fFrameCut = end < 0.0f ? max - 1.0f : end;
    } else {
        m_fFrame = start < 0.0f ? max - 1.0f : start;
        loopStart = S(i, 10) != 0 ? max - 1.0f : m_fFrame;
        m_fFrameEnd = end < 0.0f ? 0.0f : end;
        m_fFrameCut = m_fFrameEnd;
    }
    m_nLoopNum = S(i, 4);
    // This is where a loop returns to, which can differ from where the first pass begins. With
    // start 20, end 60 and i10 set, the first pass covers 20 to 60 and later ones 0 to 60.
    m_fFrameStart = loopStart;
    m_fLoopWait = F(i, 8);
    m_fShiftInfoWait = F(i, 9);
    const float span = QmkAbs(m_fFrameEnd - m_fFrameStart);
    // A phase counter lets the motion begin as if it had already been running for that long. The
    // span must be above 0 because it divides below.
    if (S(i, 6) != 0 && span > 0.0f) {
        const float e = m_fFrameSpeed * GetGTCounter(_GT_COUNTER(S(i, 6)));
        // An offset past the float range has no place in the cycle: the
        // start frame stays (its remainder would be NaN, kept for good).
        if (std::isfinite(e)) m_fFrame += QmkMod(e, span);
        // Loops that the offset has already covered are taken off the count. An offset of 120 over
        // a span of 60 uses up two: five loops become three, while a single loop is used up
        // entirely and the motion starts at its cut frame.
        if (S(i, 7) != 0) {
            const QmSint32 n = QmkF32S32(QmkAbs(QmkRoundOff(e / span)));   // saturates
            if (m_nLoopNum < n) {
                m_nLoopNum = 0;
                m_fFrame = m_fFrameCut;
            } else {
                m_nLoopNum -= n;
            }
        }
    }
    if (s) s->SetMotionFrame(U(i, 5), m_fFrame);
}

void _fnmMotionSet::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetMotionInfo(true);
}

void _fnmMotionSet::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    // Set before the step, so an info that ends within this very call already moves on to the next
    // one and may start a link.
    SetUserStatus(FNM_MOTION_NOT_FIRST);
    QmkSpangleBase* s = _Renderable();
    // The frame from the previous call is written before it is advanced, so the start frame is
    // really shown. This stands outside the finish test, which keeps the last frame applied after
    // the sequence has ended.
    if (s && m_pParam) s->SetMotionFrame(U(m_pParam, 5), m_fFrame);
    if (!CheckFinish() && m_pParam) {
        const bool back = CheckUserStatus(FNM_MOTION_BACKWARDS);
        const float span = QmkAbs(m_fFrameEnd - m_fFrameStart);
        m_fFrame += m_fFrameSpeed * TimeRate;
        // On the last pass the frame is clamped instead of wrapped: at 59 for a forward end of 60,
        // at the end itself when running backwards. The clamp is met again on each call while the
        // wait before the next info runs down. Order 2 then stays here for good, without a notice.
        if (m_nLoopNum == 0) {
            bool held = false;
            if (!back && m_fFrame > m_fFrameEnd - 1.0f) {
                m_fFrame = m_fFrameEnd - 1.0f;
                held = true;
            } else if (back && m_fFrame < m_fFrameEnd) {
                m_fFrame = m_fFrameEnd;
                held = true;
            }
            if (held) {
                if (m_fShiftInfoWait > 0.0f) {
                    m_fShiftInfoWait -= TimeRate;
                } else if (S(GetParam(), 0) != 2) {
                    // The notice goes out before the next info is loaded, so the receiver hears of
                    // the end before anything has changed.
                    _Notice(6);
                    _SetMotionInfo(true);
                }
            }
        } else if (!back ? m_fFrame >= m_fFrameEnd : m_fFrame <= m_fFrameEnd) {
            // The frame is held inside the window until the loop wait is used up; the wait is
            // reloaded below for the following loop.
            if (m_fLoopWait > 0.0f) {
                m_fLoopWait -= TimeRate;
                m_fFrame = back ? m_fFrameEnd : m_fFrameEnd - 1.0f;
            } else {
                _Notice(6);
                // Moving by the whole span keeps the overshoot, so timing does not drift: 61.5
                // over a span of 60 continues at 1.5.
                m_fFrame += back ? span : -span;
                // A negative count is left alone and loops without end. A count of 2 gives three
                // passes, since the pass that runs at 0 is the last one.
                if (m_nLoopNum > 0) --m_nLoopNum;
                m_fLoopWait = F(m_pParam, 8);
            }
        }
    }
    _LinkStep(TimeRate);
}

// Param0 0: info Param1 loaded without advancing; 1: frame, 2: speed from Param1's bits.
void _fnmMotionSet::ControlCallback(int Param0, int Param1)
{
    if (CheckError()) return;
    if (Param0 == 0) {
        if (Param1 < 0 || QmUint32(Param1) >= m_uInfoNumMax) return;
        m_uInfoNum = QmUint32(Param1);
        // The info has just been chosen, so it is loaded without _Advance, which would step past
        // it or draw another.
        _SetMotionInfo(false);
    } else if (Param0 == 1) {
        PxSetIfFinite(m_fFrame, Bits(Param1));
    } else if (Param0 == 2) {
        PxSetIfFinite(m_fFrameSpeed, Bits(Param1));
    }
}

// ---- model motion set: p0 order, p1 info loops, p2 draw kind, p3 speed, p4 link switch,
// p5 link time, p6 link frame, p7 carry, p8 node, p9 notice switch, p10, p11 notice words,
// p12 info list. Info: i0 motion, i1 end, i2 loops, i3 loop wait, i4 wait before the
// next, i5 translate mode, i6-i8 position overrides, i9 rotate mode, i10-i12 angle overrides.

_fnmModelMotionSet::_fnmModelMotionSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmMotionSequencer(t, b, l, 13, 12, 13)
{
    SetTag(QMK_TAG('M', 'M', 'T', '2'));
    // Both matrices start as identity, so Exec leaves the leaf's matrix unchanged until a first
    // carry has been calculated.
    QmkMatrixUnit(&m_MoveMat);
    QmkMatrixUnit(&m_MoveMatTemp);
    if (CheckError()) return;
    m_fMotLinkSpeed = F(GetParam(), 5) > 0.0f ? 1.0f / F(GetParam(), 5) : 1.0f;
    ClearExternControlParam();
}

void _fnmModelMotionSet::SetExternControlParam(unsigned ParamNo, float Value)
{
    // Only entries 0 and 1 exist; a higher number is ignored and nothing is written past the
    // array.
    if (ParamNo < 2) m_pfExtParam[ParamNo] = Value;
}

void _fnmModelMotionSet::ClearExternControlParam()
{
    // The default start is frame 0 and the default speed is p3. The parameter count is checked
    // because this can also be called from outside on a module whose parameters were refused.
    m_pfExtParam[0] = 0.0f;
    m_pfExtParam[1] = GetParamNum() > 3 ? F(GetParam(), 3) : 0.0f;
}

void _fnmModelMotionSet::_SetMotionInfo()
{
    if (!_Advance()) {
        _Notice(9);
        ResetUserStatus(FNM_MOTION_RELEASE);
        SetFinish();
        // An index one past the list makes Exec leave out the carry calculated at this last end,
        // so the accumulated matrix no longer changes.
        m_uInfoNum = m_uInfoNumMax;
        return;
    }
    const _fndMomParam* i = m_pParam = m_Infos.Words(m_uInfoNum);
    QmkSpangleBase* s = _Renderable();
    const bool model = _pLeafStatus && _pLeafStatus->ResType == FND_RES_MODEL;
    float max = 0.0f;
    if (!model || U(i, 0) >= _ResourceNum(LIST_MOTION)) {
        SetError();
        if (!model) return;
    } else {
        _SetMotionLink(4, F(GetParam(), 6));  // -1 takes the end of the motion being left
        // This must follow _SetMotionLink, which may read the length of the old motion through
        // m_pInstHMT; in the other order a link frame of -1 would give the end of the new motion.
        m_pInstHMT = _Resource(LIST_MOTION, U(i, 0));
        max = QmkMotionGetMaxFrame(m_pInstHMT);
        if (s) s->AttachResource(m_pInstHMT);
    }
    // A frame that is no number is taken as an unset one.
    const float start = PxFiniteOr(m_pfExtParam[0], 0.0f), end = PxFiniteOr(F(i, 1), -1.0f);
    // The start comes from the external parameter and not from the info, so it applies to each
    // info in turn.
    m_fFrame = start < 0.0f ? 0.0f : start;
    m_fFrameEnd = end < 0.0f ? max : end;
    m_nLoopNum = S(i, 2);
    m_fLoopWait = F(i, 3);
    m_fShiftInfoWait = F(i, 4);
    m_bHeldAtEnd = false;
    if (s) s->SetMotionFrame(m_fFrame);
    ++m_nSetChangedNum;
}

void _fnmModelMotionSet::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetMotionInfo();
    // The start is taken again so that one past the end can be wrapped into the motion: a start of
    // 130 with an end of 60 begins at frame 10.
    m_fFrame = PxFiniteOr(m_pfExtParam[0], 0.0f);
    // Whole ends off a start past the end, exactly: a quotient taken in floats
    // leaves a remainder off by whole steps, or overflows to -inf.
    if (m_fFrame >= m_fFrameEnd) PxTimeWrap(m_fFrame, m_fFrameEnd);
    // Exec does nothing before this mark is set, so the leaf's matrix is not touched until the
    // first info has been started.
    SetRun();
}

void _fnmModelMotionSet::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    QmkSpangleBase* s = _Renderable();
    if (!CheckFinish() && m_pParam) {
        if (s) s->SetMotionFrame(m_fFrame);
        // A speed that is no number holds the frame, as a speed of 0 does.
        const float next = PxFiniteOr(m_fFrame + m_pfExtParam[1] * TimeRate, m_fFrame);
        // While a wait runs, m_fFrame stays at the last frame below the end and only next reaches
        // past it. The same branch is therefore entered on each call until the wait is used up.
        if (m_nLoopNum == 0) {
            if (next >= m_fFrameEnd) {
                if (m_fShiftInfoWait > 0.0f) {
                    m_fShiftInfoWait -= TimeRate;
                } else if (!m_bHeldAtEnd) {
                    // Carried once at the end; with order 2 the last frame then holds.
                    if (U(GetParam(), 7) != 0) _CalculateMotionMoved();
                    m_fFrame = m_fFrameEnd;
                    // Starting the next info overwrites the end frame just stored. With order 2
                    // there is no next info, and m_bHeldAtEnd keeps the carry from being
                    // calculated again on each later call.
                    if (S(GetParam(), 0) != 2) _SetMotionInfo();
                    else m_bHeldAtEnd = true;
                }
            } else {
                m_fFrame = next;
            }
        } else if (next >= m_fFrameEnd) {
            if (m_fLoopWait > 0.0f) {
                m_fLoopWait -= TimeRate;
            } else {
                // The carry is taken while the model still stands at the end of the motion. After
                // the return to frame 0 the node matrix would no longer hold the distance covered.
                if (U(GetParam(), 7) != 0) _CalculateMotionMoved();
                // The loop restarts at exactly 0 and drops the overshoot: a next frame of 61.5
                // with an end of 60 gives 0, not 1.5.
                m_fFrame = 0.0f;
                if (m_nLoopNum > 0) --m_nLoopNum;
                if (s) s->SetMotionFrame(0.0f);
            }
        } else {
            m_fFrame = next;
        }
    }
    _LinkStep(TimeRate);
    SetUserStatus(FNM_MOTION_NOT_FIRST);
}

void _fnmModelMotionSet::_CalculateMotionMoved()
{
    QmkSpangleBase* s = _Renderable();
    if (!s || !m_pParam) return;
    const _fndMomParam* i = m_pParam;
    QmMatrix node;
    QmkMatrixUnit(&node);
    s->GetNodeMatrix(&node, U(GetParam(), 8));
    const QmSint32 tmode = S(i, 5), rmode = S(i, 9);
    // With no overrides the node's whole matrix is carried over, roll included. Any other mode
    // rebuilds the matrix below from separate angles and a position.
    if (tmode == 0 && rmode == 0) {
        m_MoveMatTemp = node;
        m_bRenewMat = 1;
        return;
    }
    // The node's heading is found by sending a vector along z through its matrix and turning the
    // result into angles. Only the x and y angles are used afterwards, so roll is lost unless the
    // rotate mode supplies it from i12.
    const QmVector ahead(0.0f, 0.0f, 100.0f);
    QmVector d;
    QmkMatrixCalcVector(&d, &node, &ahead);
    QmRotation r;
    QmkVectorToRotation(&r, d.x, d.y, d.z);
    // Degrees from data to angle units, wrapping as angles do.
    auto degrees = [&](int w) { return QmAngle(QmUint32(S(i, w)) * 182u); };
    // The words are whole degrees: 90 becomes 16380 units. Multiplying as unsigned keeps negative
    // or very large values free of signed overflow.
    const QmAngle ox = degrees(10), oy = degrees(11), oz = degrees(12);
    QmMatrix m;
    QmkMatrixUnit(&m);
    // Modes 1-3 replace one angle and 4-6 replace two, the rest coming from the node's heading. A
    // mode outside 0-6 leaves the matrix without rotation.
    switch (rmode) {
    case 0: QmkMatrixRotateXYZ(&m, r.x, r.y, 0, &m); break;
    case 1: QmkMatrixRotateXYZ(&m, ox, r.y, 0, &m); break;
    case 2: QmkMatrixRotateXYZ(&m, r.x, oy, 0, &m); break;
    case 3: QmkMatrixRotateXYZ(&m, r.x, r.y, oz, &m); break;
    case 4: QmkMatrixRotateXYZ(&m, ox, oy, 0, &m); break;
    case 5: QmkMatrixRotateXYZ(&m, ox, r.y, oz, &m); break;
    case 6: QmkMatrixRotateXYZ(&m, r.x, oy, oz, &m); break;
    default: break;
    }
    QmVector n;
    QmkMatrixGetTranslate(&n, &node);
    const QmVector t = FnmNodeStepPlace(n, F(i, 6), F(i, 7), F(i, 8), tmode);
    QmkMatrixSetTranslate(&m, &t);
    m_MoveMatTemp = m;
    // Tells Exec that a new step is waiting. The step is only stored here, and a second
    // calculation before Exec runs would replace it.
    m_bRenewMat = 1;
}

QmVector FnmNodeStepPlace(const QmVector& n, float px, float py, float pz, QmSint32 mode)
{
    // A mode outside 0-6 gives the origin. With a node at (1, 2, 3) and overrides (10, 20, 30),
    // mode 2 gives (1, 20, 3) and mode 5 gives (10, 2, 30).
    QmVector t(0.0f, 0.0f, 0.0f);
    switch (mode) {
    case 0: t.Set(n.x, n.y, n.z); break;
    case 1: t.Set(px, n.y, n.z); break;
    case 2: t.Set(n.x, py, n.z); break;
    case 3: t.Set(n.x, n.y, pz); break;
    case 4: t.Set(px, py, n.z); break;
    case 5: t.Set(px, n.y, pz); break;
    case 6: t.Set(n.x, py, pz); break;
    default: break;
    }
    return t;
}

void _fnmModelMotionSet::Exec(QmMatrix* m, float)
{
    if (CheckError() || !CheckRun()) return;
    // Each step is multiplied into m_MoveMat once and the flag is then cleared; without that a
    // single loop end would move the model again on each frame. A pure shift of 5 along z per loop
    // adds up to 15 after three loops.
    if (m_uInfoNum < m_uInfoNumMax && m_bRenewMat) {
        QmkMatrixMul(&m_MoveMat, &m_MoveMat, &m_MoveMatTemp);
        m_bRenewMat = 0;
    }
    // The accumulated matrix is applied on each call, also when no new step has arrived, so the
    // model stays where earlier loops carried it.
    QmkMatrixMul(m, m, &m_MoveMat);
}

// ---- frame counter: p1 speed, p2 start frame, p3 end frame (-1 none) ----------------------

_fnmMotionFrameSet::_fnmMotionFrameSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'B', 'M', 'T'));
    Words(this, 4);
}

void _fnmMotionFrameSet::ExecCalling1st(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !s) return;
    s->SetMotionFrame(F(GetParam(), 2));
    SetRun();
}

void _fnmMotionFrameSet::ExecCallingNow(QmMatrix*, float TimeRate)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !s) return;
    // The frame is read back from the renderable instead of being counted here, so a frame set by
    // other code is simply continued from.
    const float f = s->GetMotionFrame(0), end = F(GetParam(), 3);
    // The end is tested before the step, so the last step may go past it: from 0 with a speed of 2
    // and an end of 5 the frames are 2, 4 and 6, and there it stops. An end of -1 lets it run on
    // without limit.
    if (end == -1.0f || f < end) s->SetMotionFrame(f + F(GetParam(), 1) * TimeRate);
}
