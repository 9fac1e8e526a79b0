// The module base: call protocol and shared services.
#include "FnkMomBase.h"

#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkMath.h"

#include <cmath>

// Picks up its records from wherever the data instance's cursors stand, so the caller must select
// the module's entry before constructing it. Without a trunk the data pointers stay null, and the
// methods below fall back to defaults or do nothing.
_fnkMomBase::_fnkMomBase(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _pDataInst(trunk ? trunk->pDataInst : nullptr), _pCtrl(nullptr), _pLeafCtrl(nullptr), _flags(0),
      _myCount(0.0f), _pNext(nullptr), _pTrunkStatus(trunk), _pBranchStatus(branch), _pLeafStatus(leaf),
      _User_Status(0), _pParam(nullptr), _ParamNum(0)
{
    SetTag(QMK_TAG('F', 'K', 'M', 'B'));
    ResetError();
    ResetBusy();
    if (_pDataInst) {
        _pCtrl = _pDataInst->GetMomControl();
        _pLeafCtrl = _pDataInst->GetLeafControl();
        _pParam = _pDataInst->GetMomParamPtr();
        _ParamNum = _pDataInst->GetMomParamNum();
    }
}

_fnkMomBase::~_fnkMomBase() { SetFinish(); }

// ---- protocol ---------------------------------------------------------------------

void _fnkMomBase::_serverExec(QmMatrix* pMomMatrix, float TimeRate)
{
    // Without a control record the window opens at 0 and never closes.
    const QmUint32 ctrlFlags = _pCtrl ? _pCtrl->Flags : 0;
    const float start = _pCtrl ? _pCtrl->StartTime : 0.0f;
    const float end = _pCtrl ? _pCtrl->EndTime : -1.0f;
    // Both ends are inclusive: 10 to 20 at rate 1 is open for 11 executions. A negative end means
    // no end. A window narrower than one step can be missed: going from 4 to 6 never opens one
    // from 5 to 5, and then neither the first nor the finishing call is made.
    const bool open = _myCount >= start && (end < 0.0f || _myCount <= end);
    if (open) {
        // The first call runs once, directly before the regular call of the same frame.
        if (!(_flags & FNK_MOM_FLAG_1ST_EXEC)) {
            ExecCalling1st(pMomMatrix, TimeRate);
            _flags |= FNK_MOM_FLAG_1ST_EXEC | FNK_MOM_FLAG_IN_WINDOW;
        }
        ExecCallingNow(pMomMatrix, TimeRate);
    } else if (_flags & FNK_MOM_FLAG_1ST_EXEC) {
        if (!(_flags & FNK_MOM_FLAG_FIN_EXEC)) {
            // Runs once, in the first execution past the end, and only for a window that had
            // opened. The in-window flag is dropped after it returns.
            ExecCallingFinished(pMomMatrix, TimeRate);
            _flags = (_flags & ~FNK_MOM_FLAG_IN_WINDOW) | FNK_MOM_FLAG_FIN_EXEC;
        }
        if (ctrlFlags & FND_MOM_OUTSIDE_WINDOW) ExecCallingAfter(pMomMatrix, TimeRate);
    }
    // Uses the flag as just updated, so Exec no longer runs in the closing frame. The
    // outside-window flag makes it run in every frame, even before the window opens and ahead of
    // the first call.
    if ((_flags & FNK_MOM_FLAG_IN_WINDOW) || (ctrlFlags & FND_MOM_OUTSIDE_WINDOW)) Exec(pMomMatrix, TimeRate);
}

// Follows the in-window flag left by _serverExec and not the counter, so execution must come
// before drawing. A module whose window closes without ever being drawn gets no finishing draw
// call.
void _fnkMomBase::_serverDraw(QmMatrix* pMomMatrix, float TimeRate)
{
    const QmUint32 ctrlFlags = _pCtrl ? _pCtrl->Flags : 0;
    if (_flags & FNK_MOM_FLAG_IN_WINDOW) {
        if (!(_flags & FNK_MOM_FLAG_1ST_DRAW)) {
            DrawCalling1st(pMomMatrix, TimeRate);
            _flags |= FNK_MOM_FLAG_1ST_DRAW;
        }
        DrawCallingNow(pMomMatrix, TimeRate);
    } else if (_flags & FNK_MOM_FLAG_1ST_DRAW) {
        if (!(_flags & FNK_MOM_FLAG_FIN_DRAW)) {
            DrawCallingFinished(pMomMatrix, TimeRate);
            _flags |= FNK_MOM_FLAG_FIN_DRAW;
        }
        if (ctrlFlags & FND_MOM_OUTSIDE_WINDOW) DrawCallingAfter(pMomMatrix, TimeRate);
    }
    if ((_flags & FNK_MOM_FLAG_IN_WINDOW) || (ctrlFlags & FND_MOM_OUTSIDE_WINDOW)) Draw(pMomMatrix, TimeRate);
}

void _fnkMomBase::_setMomentumControlId(int Id, int Param0, int Param1)
{
    if (_pCtrl && Id == _pCtrl->SwitchId) ControlCallback(Param0, Param1);
}

// ---- counters ---------------------------------------------------------------------

float _fnkMomBase::GetMyCounter()
{
    // Time since the module's start: a count of 25 with a start of 10 gives 15. A negative start
    // counts as 0, so the result never exceeds the raw count.
    const float start = _pCtrl ? _pCtrl->StartTime : 0.0f;
    return _myCount - (start < 0.0f ? 0.0f : start);
}

float _fnkMomBase::GetBranchCounter() { return _pBranchStatus ? _pBranchStatus->MyCount : 0.0f; }

// These counters derive from the branch's clock and not from the module's own count, so local time
// rates do not enter. A branch at 100 with a sleep time of 30 gives 70, and a module start of 20
// makes GetMomGTCounter 50. Both are negative before their moment has come.
float _fnkMomBase::GetLeafGTCounter() { return GetBranchCounter() - (_pLeafCtrl ? _pLeafCtrl->SleepTime : 0.0f); }

float _fnkMomBase::GetMomGTCounter() { return GetLeafGTCounter() - (_pCtrl ? _pCtrl->StartTime : 0.0f); }

float _fnkMomBase::GetGTCounter(_GT_COUNTER kind)
{
    switch (kind) {
    case _GT_COUNTER_NONE: return GetMyCounter();
    case _GT_COUNTER_BRANCH: return GetBranchCounter();
    case _GT_COUNTER_LEAF: return GetLeafGTCounter();
    default: return GetMomGTCounter();
    }
}

// ---- colour, translation, rates -------------------------------------------------------

void _fnkMomBase::SetColor(QmColorReal* dst, _COLOR_BLEND_MODE mode, const QmColorReal* src, const QmColorReal* org)
{
    // The base colour is copied first, so org may be the same object as dst. Without org, dst is
    // blended onto itself.
    const QmColorReal o = org ? *org : *dst;
    switch (mode) {
    case _COLOR_BLEND_MODULATION:
        dst->SetRGBA(o._r * src->_r, o._g * src->_g, o._b * src->_b, o._a * src->_a);
        break;
    case _COLOR_BLEND_ADDITION:
        // Sums are passed on unclamped: 0.75 plus 0.5 gives 1.25. Subtraction can likewise go
        // below 0.
        dst->SetRGBA(o._r + src->_r, o._g + src->_g, o._b + src->_b, o._a + src->_a);
        break;
    case _COLOR_BLEND_SUBTRACTION:
        dst->SetRGBA(o._r - src->_r, o._g - src->_g, o._b - src->_b, o._a - src->_a);
        break;
    default: break;
    }
}

void _fnkMomBase::CalcTranslateVectorMain(QmMatrix* m, _TRANS_VEC_TYPE kind, const QmVector* v, int)
{
    QmVector t;
    switch (kind) {
    // Local moves along the matrix's own axes, world replaces the position, and the world vector
    // kind adds to the position without regard to rotation.
    case _TRANS_VEC_TYPE_LOCAL: QmkMatrixTranslate(m, v, m); break;
    case _TRANS_VEC_TYPE_WORLD: QmkMatrixSetTranslate(m, v); break;
    case _TRANS_VEC_TYPE_WORLD_VEC:
        QmkMatrixGetTranslate(&t, m);
        t.x += v->x;
        t.y += v->y;
        t.z += v->z;
        QmkMatrixSetTranslate(m, &t);
        break;
    case _TRANS_VEC_TYPE_CAMERA:
    case _TRANS_VEC_TYPE_CAMERA_VEC: {
        QmkEnv* env = QmkEnvGet();
        QmkCamera* cam = env ? env->GetCamera() : nullptr;
        // Without a camera the matrix stays as it was.
        if (!cam) break;
        QmMatrix inv;
        // The transpose stands in for the inverse, which holds for the rotation part as long as
        // the camera matrix has no scale.
        QmkMatrixTranspose(&inv, cam->GetMatrix());
        QmVector turned;
        QmkMatrixCalcVector(&turned, &inv, v);
        // The plain camera kind makes the turned vector the new position. The vector kind adds it
        // to the present one.
        if (kind == _TRANS_VEC_TYPE_CAMERA_VEC) {
            QmkMatrixGetTranslate(&t, m);
            turned.x += t.x;
            turned.y += t.y;
            turned.z += t.z;
        }
        QmkMatrixSetTranslate(m, &turned);
        break;
    }
    default: break;  // light frames: unchanged
    }
}

// Maps elapsed time t of a total T to a progress from 0 to 1. T must not be 0, and t is not
// clamped. At 15 of 60 the linear kind gives 0.25, and the power kind with a coefficient of 2
// gives 0.0625 accelerating or 0.4375 decelerating.
float _fnkMomBase::CalcGoalInterpolationRate(_GOAL_INTERPOLATION kind, float t, float T, bool accel, float coef)
{
    const float r = t / T;
    switch (kind) {
    case _GOAL_INTERPOLATION_LINEAR: return r;
    case _GOAL_INTERPOLATION_SIN: {
        // Spreads the ratio over a quarter turn. A ratio of 0.25 is 22.5 degrees, giving about
        // 0.08 accelerating and 0.38 decelerating.
        const QmAngle a = QmkF32S32(r * 90.0f * 182.04445f);
        return accel ? 1.0f - QmkCos(a) : QmkSin(a);
    }
    default: return accel ? std::pow(r, coef) : 1.0f - std::pow((T - t) / T, coef);
    }
}

// The leaf works out the rate anew for each module, so a change made during the chain already
// applies to the modules after this one.
void _fnkMomBase::SetLocalTimeRate(float rate)
{
    if (!_pLeafStatus) return;
    _pLeafStatus->LocalTimeRate = rate;
    _pLeafStatus->SetUseLocalTimeRate(true);
}

void _fnkMomBase::ResetLocalTimeRate()
{
    // Only the use of the local rate ends; the stored value remains.
    if (_pLeafStatus) _pLeafStatus->SetUseLocalTimeRate(false);
}

void _fnkMomBase::DetachCoordinate()
{
    // Merely a request: the leaf stores the parent's matrix once its chain has run.
    if (_pLeafStatus) _pLeafStatus->SetDetachCoordinate();
}

bool _fnkMomBase::IsDebug() { return _pTrunkStatus && _pTrunkStatus->IsMomDebugFlag && _pCtrl && (_pCtrl->Flags & FND_MOM_DEBUG); }

// ---- leaf resources -----------------------------------------------------------------

namespace {

const _fndResList<_fndDTXArray>* LeafTextures(const _fnkLeafStatus* s)
{
    if (!s || !s->pResource) return nullptr;
    // Only the lists of the leaf's own type were checked with the image.
    if (s->ResType == FND_RES_PRIMITIVE) return s->pSpangle ? &s->pResource->ResArrayPrimitive.DTX : nullptr;
    // A model leaf offers its textures even without a renderable, unlike a primitive one.
    if (s->ResType == FND_RES_MODEL) return &s->pResource->ResArrayModel.DTX;
    return nullptr;  // the union holds other lists for sprites, cameras and lights
}

const _fndResList<_fndDMDArray>* LeafModels(const _fnkLeafStatus* s)
{
    // Models are offered only while the leaf is of the model type and has a renderable.
    if (!s || !s->pResource || !s->pSpangle || s->ResType != FND_RES_MODEL) return nullptr;
    return &s->pResource->ResArrayModel.DMD;
}

}  // namespace

QmkEssenceBase* _fnkMomBase::GetLeafTexture(QmUint32 No)
{
    // A wrong leaf type, a number outside the list and an absent data instance all end in null, so
    // callers need a single test.
    const auto* list = LeafTextures(_pLeafStatus);
    const _fndDTXArray* e = list ? list->Get(No) : nullptr;
    return e && _pDataInst ? _pDataInst->GetResourcePtr(e->Index) : nullptr;
}

int _fnkMomBase::GetLeafTextureCount()
{
    const auto* list = LeafTextures(_pLeafStatus);
    // Gives 0 where GetLeafTexture would find no list, so a loop up to this count is skipped.
    return list ? int(list->Num) : 0;
}

QmkEssenceBase* _fnkMomBase::GetLeafModel(QmUint32 No)
{
    const auto* list = LeafModels(_pLeafStatus);
    const _fndDMDArray* e = list ? list->Get(No) : nullptr;
    return e && _pDataInst ? _pDataInst->GetResourcePtr(e->Index) : nullptr;
}

int _fnkMomBase::GetLeafModelCount()
{
    const auto* list = LeafModels(_pLeafStatus);
    return list ? int(list->Num) : 0;
}
