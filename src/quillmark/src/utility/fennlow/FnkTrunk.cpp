// The trunk: start delay, effect clock, clipping, notices, branch control,
// chaining and loops.
// Sections: [life] [frame] [chaining] [branch control] [queries]
#include "FnkTrunk.h"

#include "FnkMomServer.h"
#include "FnkPreBranch.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"

// ---- [life] ---------------------------------------------------------------------------

FnkTrunk::FnkTrunk(float DefaultTimeRate)
    : _TrunkNo(0), _pCtrl(nullptr), _status{}, _pBranchArray(nullptr), _NumBranch(0), _pChainInfo(nullptr),
      _isXYClip(false), _isZClip(false), _myStartCount(0.0f), _myCount(0.0f), _callNo(0), _isLeafExecuted(false),
      _isReEntryExec(false), _pStartCoord(nullptr), _pStartRegistry(nullptr), _pStartLight(nullptr)
{
    SetTag(QMK_TAG('F', 'K', 'T', 'R'));
    ClearStatus();
    // Unit matrices and a white offset colour are the neutral start values.
    QmkMatrixUnit(&_status.MasterMatrix);
    QmkMatrixUnit(&_status.CurrentMatrix);
    _status.DefaultTimeRate = DefaultTimeRate;
    _status.TimeRate = DefaultTimeRate;
    _status.TimeRateBak = 0.0f;
    _status.OffsetColor.SetRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

// Does nothing more if the effect has already ended, since _end tests the finish bit.
FnkTrunk::~FnkTrunk() { _end(); }

// The data instance holds one set of cursors that branch, leaf and callback code may move, so
// entry points put it back on this trunk before reading records. False without data or for a trunk
// number the data lacks.
bool FnkTrunk::_setTrunkCursor() { return _status.pDataInst && _status.pDataInst->SetCurrentTrunkData(_TrunkNo); }

bool FnkTrunk::Start(FnkDataInst* data, QmUint32 TrunkNo, QmkSpangleBase* coord, FnkMomServer* registry,
                     FnkLightServer* light)
{
    // A trunk starts once; starting it again goes through Restart, which clears these bits.
    if (CheckRun() || CheckBusy() || CheckFinish() || !data) return false;
    SetRun();
    _status.pDataInst = data;
    _TrunkNo = TrunkNo;
    // The arguments are kept as given for Restart. A null registry stays null here, so a restart
    // asks for the default server that is set at that time.
    _pStartCoord = coord;
    _pStartRegistry = registry;
    _pStartLight = light;
    _status.pCoordSpangle = coord;
    _status.pMomServer = registry ? registry : _fnkGetDefaultMomentumServer();
    if (!_setTrunkCursor()) {
        // No such trunk in the data: it runs nothing.
        SetError();
        return false;
    }
    _NumBranch = data->GetBranchNum();
    _pCtrl = data->GetTrunkControl();
    _status.IsMomDebugFlag = _pCtrl->Flags & FND_TRUNK_MOM_DEBUG;
    if (_NumBranch > 0) {
        _pBranchArray = static_cast<_fnkBranch**>(QmkHeapAlloc(sizeof(_fnkBranch*) * _NumBranch));
        _pChainInfo = static_cast<_fnkChainInfo*>(QmkHeapAlloc(sizeof(_fnkChainInfo) * _NumBranch));
        if (!_pBranchArray || !_pChainInfo) {
            // Either allocation may have succeeded, so both are given back. _NumBranch keeps its
            // value, which is why loops over the branches must also test the array or the error
            // bit.
            _fnkHeapFree(_pBranchArray);
            _fnkHeapFree(_pChainInfo);
            _pBranchArray = nullptr;
            _pChainInfo = nullptr;
            SetError();
            return false;
        }
    }
    // The heap memory is raw, and each new branch receives the whole array. So every slot is
    // cleared in a pass of its own before the first branch is built.
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        _pBranchArray[i] = nullptr;
        _pChainInfo[i].IsReboot = false;
        _pChainInfo[i].IsChain = false;
        QmkMatrixUnit(&_pChainInfo[i].Matrix);
    }
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        // GetBranchControl reads the record under the cursor, so the cursor moves first.
        data->SetCurrentBranchData(i);
        if (data->GetBranchControl()->Flags & FND_BRANCH_CREATE_AT_START) _newBranch(i, nullptr);
    }
    return true;
}

bool FnkTrunk::Restart()
{
    if (!CheckRun() && !CheckBusy()) return false;
    // Must run before the resets below: it needs the old _NumBranch to delete the branches. The
    // data pointer survives it and is passed to Start again; ClearStatus then drops the finish bit
    // that would make Start refuse.
    _end();
    ClearStatus();
    _myStartCount = 0.0f;
    _myCount = 0.0f;
    _callNo = 0;
    _isLeafExecuted = false;
    _NumBranch = 0;
    return Start(_status.pDataInst, _TrunkNo, _pStartCoord, _pStartRegistry, _pStartLight);
}

void FnkTrunk::_newBranch(QmUint32 i, const QmMatrix* chainMatrix)
{
    FnkDataInst* d = _status.pDataInst;
    d->SetCurrentBranchData(i);
    _pBranchArray[i] = new _fnkBranch(&_status, _pBranchArray, chainMatrix);
    // Set again so that the control record read next is that of branch i, wherever the constructor
    // left the cursors.
    d->SetCurrentBranchData(i);
    const _fndBranchControl* c = d->GetBranchControl();
    // Sent for every creation, loops and chained starts included, with the effect clock rather
    // than the branch's own.
    if (_pBranchArray[i] && (c->Flags & FND_BRANCH_MESSAGE) && _status.Callback)
        _status.Callback(1, _myCount, c->MessageParam0, c->MessageParam1);
}

void FnkTrunk::_deleteBranch(QmUint32 i)
{
    if (!_pBranchArray[i]) return;
    // The destructor runs with the cursors on the branch's own record. The slot is nulled
    // afterwards because an empty slot is how the other methods recognise a branch that is not
    // there.
    _status.pDataInst->SetCurrentBranchData(i);
    delete _pBranchArray[i];
    _pBranchArray[i] = nullptr;
}

void FnkTrunk::_end()
{
    if (CheckFinish()) return;
    // Set before the teardown, so that a second call, from the destructor for example, returns at
    // once.
    SetFinish();
    if (!_status.pDataInst) return;
    _setTrunkCursor();
    _status.IsExec = false;
    _isReEntryExec = false;
    // Branches go before the arrays, since each was given a pointer to the branch array.
    if (_pBranchArray)
        for (QmUint32 i = 0; i < _NumBranch; ++i) _deleteBranch(i);
    _fnkHeapFree(_pBranchArray);
    _fnkHeapFree(_pChainInfo);
    _pBranchArray = nullptr;
    _pChainInfo = nullptr;
}

// ---- [frame] -------------------------------------------------------------------------------

namespace {

bool OffScreen(const QmMatrix& m, float radius)
{
    QmkEnv* env = QmkEnvGet();
    // Elements 12 to 14 are the translation. Without an environment nothing counts as off screen.
    QmVector centre(m.m[12], m.m[13], m.m[14]);
    return env && !env->CheckInnerScreen(&centre, radius, nullptr, nullptr);
}

// Without a camera nothing is Z-clipped.
bool BeyondZ(const QmMatrix& m, float range)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (!cam || range <= 0.0f) return false;
    const QmVector* p = cam->GetPosition();
    const float dx = m.m[12] - p->x, dy = m.m[13] - p->y, dz = m.m[14] - p->z;
    // The range is compared with the squared distance in all three axes, not with depth: a value
    // of 100 cuts beyond 10 units. Zero or less turns the test off.
    return range < dx * dx + dy * dy + dz * dz;
}

}  // namespace

void FnkTrunk::ServerExec(float TimeRate)
{
    if (!CheckRun() || CheckFinish() || CheckError()) return;
    if (TimeRate < 0.0f) TimeRate = 0.0f;
    // A second call before ServerPostExec runs the branches at rate 0, so that they do not advance
    // twice in one frame. Its own rate is parked in TimeRateBak for ServerPostExec; with several
    // such calls the last rate wins.
    if (_status.IsExec) {
        _isReEntryExec = true;
        _status.TimeRateBak = TimeRate;
        TimeRate = 0.0f;
    }
    if (!CheckBusy()) {
        // The delay is tested before it is advanced. With StartTime 2 and rate 1, two calls count
        // up to 2 and the third starts the effect and runs it in that same call; a StartTime of 0
        // runs on the first call.
        if (_myStartCount >= _pCtrl->StartTime)
            SetBusy();
        else
            _myStartCount += TimeRate;
    }
    if (!CheckBusy()) return;
    _setTrunkCursor();
    // Stored ahead of the clip returns, because ServerPostExec still runs for a stopped trunk and
    // advances the effect clock by this rate.
    _status.TimeRate = TimeRate;

    // Either flag makes the test run and records its result; only the STOP flag also skips the
    // branches.
    _isXYClip = (_pCtrl->Flags & (FND_TRUNK_XYCLIP_STOP | FND_TRUNK_XYCLIP_TEST)) &&
                OffScreen(_status.MasterMatrix, _pCtrl->ClipRange);
    if (_isXYClip && (_pCtrl->Flags & FND_TRUNK_XYCLIP_STOP)) return;
    _isZClip = (_pCtrl->Flags & (FND_TRUNK_ZCLIP_STOP | FND_TRUNK_ZCLIP_TEST)) &&
               BeyondZ(_status.MasterMatrix, _pCtrl->ClipZRange);
    if (_isZClip && (_pCtrl->Flags & FND_TRUNK_ZCLIP_STOP)) return;

    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        if (!_pBranchArray[i]) continue;
        // The callbacks come before the cursor is set, so the branch finds its own record even if
        // one of them moved it.
        FnkCallPreBranchCallbacks(i);
        _status.pDataInst->SetCurrentBranchData(i);
        _pBranchArray[i]->ServerExec();
    }
    // Marks post-execution as due; until it is cleared, another ServerExec counts as a re-entry.
    // The clip returns above do not reach it.
    _status.IsExec = true;
}

void FnkTrunk::ServerDraw()
{
    // Nothing is drawn during the start delay, when the busy bit is still clear. Drawing advances
    // no clock here, so it may be repeated within a frame as far as the trunk's own state goes.
    if (!CheckRun() || !CheckBusy() || CheckFinish() || CheckError()) return;
    _setTrunkCursor();
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        if (!_pBranchArray[i]) continue;
        FnkCallPreBranchCallbacks(i);
        _status.pDataInst->SetCurrentBranchData(i);
        _pBranchArray[i]->ServerDraw();
    }
}

void FnkTrunk::ServerPostExec()
{
    if (!CheckRun() || !CheckBusy() || CheckFinish() || CheckError()) return;
    _setTrunkCursor();
    // Brings back the rate parked by the re-entered ServerExec before the branches and the effect
    // clock use it. After calls with rates 1 and 0.5, both see 0.5 here.
    if (_status.IsExec && _isReEntryExec) {
        _status.TimeRate = _status.TimeRateBak;
        _status.TimeRateBak = 0.0f;
        _isReEntryExec = false;
    }
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        if (!_pBranchArray[i]) continue;
        _status.pDataInst->SetCurrentBranchData(i);
        _pBranchArray[i]->ServerPostExec();
    }
    // A paused effect (rate 0) neither ages nor reaches its end. A negative EndTime means no end,
    // while 0 ends the effect on the first frame that has a rate.
    if (_status.TimeRate != 0.0f) {
        _myCount += _status.TimeRate;
        if (_pCtrl->EndTime >= 0.0f && _pCtrl->EndTime <= _myCount) {
            // Ending frees the branch arrays, so the notices and chains of this frame are skipped.
            _end();
            return;
        }
    }
    if (_status.Callback) {
        const QmChunkPtr<_fndSimpleNotice>* notices = _pCtrl->ppSimpleNotice.Get();
        // Notices are taken strictly in list order, each once, so the list should be sorted by
        // time: with times 10 and 5 the second also waits until 10. Without a callback _callNo
        // stands still, and one installed later gets the backlog in a single frame.
        while (_callNo < _pCtrl->SimpleNoticeNum && _myCount >= notices[_callNo].Get()->Time) {
            const _fndSimpleNotice* n = notices[_callNo].Get();
            _status.Callback(0, _myCount, n->Param0, n->Param1);
            ++_callNo;
        }
    }
    // The callback may have moved the cursors.
    _setTrunkCursor();
    _allBranchChain(false);
    _status.IsExec = false;
}

// ---- [chaining] -------------------------------------------------------------------------------

void FnkTrunk::_allBranchChain(bool UserControl)
{
    // Works in two passes. The first retires finished branches, marks the targets they chain to
    // and starts their next loop; the second starts the marked targets, so a branch born from a
    // chain is not examined in the same call.
    if (!_pBranchArray) return;
    FnkDataInst* d = _status.pDataInst;
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        _fnkBranch* b = _pBranchArray[i];
        if (!b || !b->CheckFinish()) continue;
        d->SetCurrentBranchData(i);
        const _fndBranchControl* c = d->GetBranchControl();
        for (QmUint32 k = 0; k < c->ChainNum; ++k) {
            const _fndBranchChain* chain = c->ppChain.Get()[k].Get();
            _fnkChainInfo& t = _pChainInfo[chain->Index];
            // A target that still occupies its slot is left alone unless flag 0x01 forces it to
            // start over.
            if (!_pBranchArray[chain->Index] || (chain->Flags & 0x01)) t.IsReboot = true;
            // When several finished branches chain to one target, the last one processed decides
            // whether a matrix is handed on.
            t.IsChain = false;
            if (t.IsReboot && (chain->Flags & 0x02)) {
                // Copied by value, because the finished branch that owns the matrix is deleted
                // before the second pass uses it.
                t.Matrix = *b->_getChainMatrixPtr();
                t.IsChain = true;
                if (chain->CoordType == 0) QmkMatrixUnitRotate(&t.Matrix, nullptr);
            }
        }
        // Read before the branch is deleted. A LoopNum of 3 gives three runs in all: the
        // successors get 2 and then 1, and after that none is made.
        QmSint32 n = b->_getStatus()->LoopNum;
        _deleteBranch(i);
        if (n < 0) {
            // A negative count loops for ever. It is not renewed when the user finished the
            // branch, as otherwise FinishBranch could never stop it; counted loops still go on to
            // their next run.
            if (!UserControl) _newBranch(i, nullptr);
        } else if (--n > 0) {
            _newBranch(i, nullptr);
            // Overwrites the count the new branch was built with, which would otherwise begin the
            // loops afresh.
            if (_pBranchArray[i]) _pBranchArray[i]->_getStatus()->LoopNum = n;
        }
    }
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        _fnkChainInfo& t = _pChainInfo[i];
        if (!t.IsReboot) continue;
        // Removes a target that was forced to restart, or one that the first pass has just looped,
        // before its slot is reused.
        _deleteBranch(i);
        _newBranch(i, t.IsChain ? &t.Matrix : nullptr);
        t.IsReboot = false;
    }
}

// ---- [branch control] ---------------------------------------------------------------------------

template <class F> bool FnkTrunk::_forBranches(int BranchId, F f, bool literal)
{
    // Shared walk of the calls that take a branch id. -1 matches every branch unless literal is
    // set, and several branches may share an id. f runs with the cursor on the branch and also
    // sees empty slots; the result is true if f returned true at least once.
    if (!_pBranchArray || !_setTrunkCursor()) return false;
    bool any = false;
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        _status.pDataInst->SetCurrentBranchData(i);
        const _fndBranchControl* c = _status.pDataInst->GetBranchControl();
        if ((literal || BranchId != -1) && c->Id != BranchId) continue;
        if (f(i)) any = true;
    }
    return any;
}

bool FnkTrunk::StopCreation(int BranchId)
{
    return _forBranches(BranchId, [&](QmUint32 i) {
        // An empty slot is passed over but still counts as a match, so true means that the id
        // exists in the data, not that a branch is alive.
        if (_pBranchArray[i]) _pBranchArray[i]->_setCreationFlag(false);
        return true;
    });
}

bool FnkTrunk::ResumeCreation(int BranchId)
{
    return _forBranches(BranchId, [&](QmUint32 i) {
        if (_pBranchArray[i]) _pBranchArray[i]->_setCreationFlag(true);
        return true;
    });
}

bool FnkTrunk::StartBranch(int BranchId, bool Absolute)
{
    if (CheckError()) return false;
    return _forBranches(BranchId, [&](QmUint32 i) {
        // Without Absolute an occupied slot is refused, even if its branch has finished and merely
        // awaits the chain pass. With it the branch is replaced.
        if (_pBranchArray[i] && !Absolute) return false;
        _deleteBranch(i);
        _newBranch(i, nullptr);
        return _pBranchArray[i] != nullptr;
    });
}

bool FnkTrunk::SleepBranch(int BranchId)
{
    if (CheckError()) return false;
    return _forBranches(BranchId, [&](QmUint32 i) {
        if (!_pBranchArray[i]) return false;
        // Only the cancel bit changes: the branch keeps its slot and state, and ResumeBranch
        // clears the bit again.
        _pBranchArray[i]->SetCancel();
        return true;
    });
}

bool FnkTrunk::ResumeBranch(int BranchId)
{
    if (CheckError()) return false;
    return _forBranches(BranchId, [&](QmUint32 i) {
        if (!_pBranchArray[i]) return false;
        _pBranchArray[i]->ResetCancel();
        return true;
    });
}

bool FnkTrunk::FinishBranch(int BranchId, bool StopCreation)
{
    if (CheckError()) return false;
    const bool any = _forBranches(BranchId, [&](QmUint32 i) {
        if (!_pBranchArray[i]) return false;
        // Stopping creation leaves the branch alive, so it can still end by itself; the other path
        // ends it now.
        if (StopCreation)
            _pBranchArray[i]->_setCreationFlag(false);
        else
            _pBranchArray[i]->_end();
        return true;
    });
    // Chains and loops are handled at once instead of in the next ServerPostExec. The pass covers
    // every finished branch of the trunk, not just those with this id.
    if (_pBranchArray && _setTrunkCursor()) _allBranchChain(true);
    return any;
}

bool FnkTrunk::IsBranchRunning(int BranchId)
{
    if (CheckError()) return false;
    return _forBranches(BranchId, [&](QmUint32 i) {
        _fnkBranch* b = _pBranchArray[i];
        if (!b || b->CheckFinish()) return false;
        // Even without a live leaf, a branch counts as running while it has a positive EndTime or
        // a level still due.
        return b->_isLeafsRunning() || b->_getControl()->EndTime > 0.0f || b->_isLevelDue();
    });
}

void FnkTrunk::SetCurrentMomlistId(int BranchId, QmUint32 LeafId, QmUint32 MomListId)
{
    if (CheckError()) return;
    // The id -1 reaches all branches here, and empty slots are skipped.
    _forBranches(BranchId, [&](QmUint32 i) {
        if (_pBranchArray[i]) _pBranchArray[i]->_setCurrentMomlistId(LeafId, MomListId);
        return true;
    });
}

void FnkTrunk::SetMomentumControlId(int BranchId, int Id, int Param0, int Param1)
{
    if (CheckError()) return;
    _forBranches(BranchId, [&](QmUint32 i) {
        if (_pBranchArray[i]) _pBranchArray[i]->_setMomentumControlId(Id, Param0, Param1);
        return true;
    });
}

// The levels with leaf id LeafId of the live branches whose id is BranchId,
// -1 included: these calls know no wildcard.
template <class F> void FnkTrunk::_forLeafLevels(int BranchId, int LeafId, F f)
{
    // The literal walk makes -1 an ordinary id. f gets the level index, and one leaf id may match
    // several levels.
    _forBranches(
        BranchId,
        [&](QmUint32 i) {
            _fnkBranch* b = _pBranchArray[i];
            if (!b) return false;
            FnkDataInst* d = _status.pDataInst;
            for (QmUint32 l = 0; l < d->GetLeafNum(); ++l) {
                d->SetCurrentLeafData(l);
                if (d->GetLeafControl()->Id == LeafId) f(b, int(l));
                // f may have moved the cursors, and both GetLeafNum and the next
                // SetCurrentLeafData depend on the branch cursor.
                d->SetCurrentBranchData(i);
            }
            return true;
        },
        true);
}

bool FnkTrunk::ChangeCurrentModel(int BranchId, int LeafId, int8_t MdlNo)
{
    if (!_status.pDataInst) return false;
    _forLeafLevels(BranchId, LeafId, [&](_fnkBranch* b, int level) { b->_changeCurrentModel(level, MdlNo); });
    // True says only that the trunk has data; it does not tell whether a leaf matched.
    return true;
}

bool FnkTrunk::ChangeCurrentTexture(int BranchId, int LeafId, int8_t TexNo)
{
    if (!_status.pDataInst) return false;
    _forLeafLevels(BranchId, LeafId, [&](_fnkBranch* b, int level) { b->_changeCurrentTexture(level, TexNo); });
    return true;
}

void FnkTrunk::SetAlphaNotUpdateOn()
{
    // Reaches only the branches alive now; one created later does not get the setting from here.
    _forBranches(-1, [&](QmUint32 i) {
        if (_pBranchArray[i]) _pBranchArray[i]->SetAlphaNotUpdateOn();
        return true;
    });
}

void FnkTrunk::SetAlphaNotUpdateOff()
{
    _forBranches(-1, [&](QmUint32 i) {
        if (_pBranchArray[i]) _pBranchArray[i]->SetAlphaNotUpdateOff();
        return true;
    });
}

// ---- [queries] ------------------------------------------------------------------------------------

bool FnkTrunk::IsEnd()
{
    _setTrunkCursor();
    if (CheckError() || !_pBranchArray) return _isLeafExecuted;
    bool end = true;
    for (QmUint32 i = 0; i < _NumBranch; ++i) {
        _fnkBranch* b = _pBranchArray[i];
        if (!b) continue;
        const _fndBranchControl* c = b->_getControl();
        if (b->CheckFinish()) {
            // A finished branch with chains keeps the effect going, as the chain pass has yet to
            // start its targets.
            if (c->ChainNum > 0) end = false;
            continue;
        }
        if (b->_isLeafsRunning()) {
            // The query records that a leaf has been seen running. Without this condition, an
            // effect whose branches have not produced a leaf yet could report its end straight
            // away.
            _isLeafExecuted = true;
            end = false;
        }
        if (c->EndTime > 0.0f || b->_isLevelDue()) end = false;
    }
    return end && _isLeafExecuted;
}

// Before Start there is no control record, and the answer is true.
bool FnkTrunk::IsEnableRunCounter() { return !_pCtrl || !(_pCtrl->Flags & FND_TRUNK_NO_RUN_COUNTER); }

QmkSpangleBase* FnkTrunk::_getTopObjectPtr()
{
    // Takes slot 0 of the data's branch order, whatever its id; null when the trunk is in error or
    // that branch is not there.
    _fnkBranch* b = CheckError() ? nullptr : _getBranch(0);
    return b ? b->_getTopObjectPtr() : nullptr;
}

QmMatrix* FnkTrunk::_getTopMatrixPtr()
{
    _fnkBranch* b = CheckError() ? nullptr : _getBranch(0);
    return b ? b->_getTopMatrixPtr() : nullptr;
}

QmkSpangleBase* FnkTrunk::_getObjectPtr(int BranchId)
{
    // The first live branch with the id decides, even if it returns null. The id is read from the
    // branch itself, so the data cursors stay where they are; -1 is no wildcard.
    for (QmUint32 i = 0; !CheckError() && i < _NumBranch && _pBranchArray; ++i)
        if (_pBranchArray[i] && _pBranchArray[i]->_getControl()->Id == BranchId) return _pBranchArray[i]->_getTopObjectPtr();
    return nullptr;
}

QmMatrix* FnkTrunk::_getMatrixPtr(int BranchId)
{
    for (QmUint32 i = 0; !CheckError() && i < _NumBranch && _pBranchArray; ++i)
        if (_pBranchArray[i] && _pBranchArray[i]->_getControl()->Id == BranchId) return _pBranchArray[i]->_getTopMatrixPtr();
    return nullptr;
}
