// The branch: placement, clipping, leaf generation and the leaf tree's frame.
// Sections: [construction] [frame] [generation] [leaf tree] [control] [sort]
#include "FnkBranch.h"

#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"

#include <cstring>

namespace {

// Squared distance from the matrix's translation (elements 12 to 14) to the current environment's
// camera. Without an environment or a camera it returns 0 and sets *hasCamera to false, so test
// that flag before using the number. A matrix at (3, 4, 0) with the camera at the origin gives 25,
// not 5.
float CameraDistance2(const QmMatrix* m, bool* hasCamera)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    *hasCamera = cam != nullptr;
    if (!cam) return 0.0f;
    const QmVector* p = cam->GetPosition();
    const float dx = m->m[12] - p->x, dy = m->m[13] - p->y, dz = m->m[14] - p->z;
    return dx * dx + dy * dy + dz * dz;
}

void DropRotation(QmMatrix* m) { QmkMatrixUnitRotate(m, nullptr); }

// Gives n zeroed elements from the runtime heap, or null when n is 0 or the heap is exhausted. No
// constructor runs, so T must be valid as all zero bytes, and the array goes back through
// _fnkHeapFree, not delete.
template <class T> T* HeapArray(QmUint32 n)
{
    if (n == 0) return nullptr;
    auto* p = static_cast<T*>(QmkHeapAlloc(sizeof(T) * n));
    if (p) std::memset(static_cast<void*>(p), 0, sizeof(T) * n);
    return p;
}

}  // namespace

// ---- [construction] --------------------------------------------------------------

_fnkBranch::_fnkBranch(_fnkTrunkStatus* trunk, _fnkBranch** branchArray, const QmMatrix* chainMatrix)
    : _status{}, _pTrunkStatus(trunk), _pDataInst(trunk->pDataInst), _pCtrl(trunk->pDataInst->GetBranchControl()),
      _pRecord(trunk->pDataInst->GetCurrentBranch()), _pBranchArray(branchArray), _ppLeafTree(nullptr),
      _Flags(FNK_BRANCH_CREATION), _myStartCount(0.0f), _pGenCount(nullptr), _pMakedLeaf(nullptr),
      _levelLeaf(_pRecord ? _pRecord->LeafNum : 0), _pLeafIndInfo(nullptr)
{
    SetTag(QMK_TAG('F', 'K', 'B', 'R'));
    ClearStatus();
    // A trunk without a branch control leaves the object in the error state with null arrays.
    // ServerExec, ServerDraw and ServerPostExec all return early on that state.
    if (!_pCtrl) {
        SetError();
        return;
    }
    // A branch without leaves still keeps its clock, its end and its chains.
    const QmUint32 slots = _levelLeaf > 0 ? _levelLeaf : 1;
    // At least one slot is allocated, because the frame code reads _ppLeafTree[0] without asking
    // whether the branch has leaves.
    _ppLeafTree = HeapArray<_fnkLeaf*>(slots);
    _pGenCount = HeapArray<QmFloat32>(slots);
    _pMakedLeaf = HeapArray<bool>(slots);
    _pLeafIndInfo = HeapArray<_fnkLeafIndInfo>(slots);
    // One failed array is enough for the error state; those that did succeed are kept until _end
    // frees them.
    if (!_ppLeafTree || !_pGenCount || !_pMakedLeaf || !_pLeafIndInfo) SetError();
    // The chain matrix is copied, so the caller's need not outlive this call. The flag makes
    // ServerExec place the branch by it instead of by the trunk's master matrix.
    if (chainMatrix) {
        _ChainMatrix = *chainMatrix;
        _Flags |= FNK_BRANCH_FROM_CHAIN;
    } else {
        QmkMatrixUnit(&_ChainMatrix);
    }
    QmkMatrixUnit(&_status.BranchMatrix);
    _status.MyCount = 0.0f;
    _status.LoopNum = _pCtrl->LoopNum;
    _status.DefaultFog = _pCtrl->Flags & FND_BRANCH_DEFAULT_FOG;
    _status.Fog = _pCtrl->Flags & FND_BRANCH_FOG;
    _status.pCoordSpangle = trunk->pCoordSpangle;
    _status.SortGroup = QmUint32(_pCtrl->SortGroup);
}

_fnkBranch::~_fnkBranch() { _end(); }

// Tears the branch down: last chain matrix, leaves, arrays, finish mark. It runs either from
// ServerPostExec at the end time or from the destructor, whichever comes first.
void _fnkBranch::_end()
{
    // The finish mark makes a second call harmless: the destructor may follow an end already
    // reached in ServerPostExec.
    if (CheckFinish()) return;
    // The first leaf's placement has to be saved before the leaves are destroyed below, since the
    // chain matrix is all that remains of it afterwards.
    if (_pCtrl && _pCtrl->ChainNum > 0 && _ppLeafTree && _ppLeafTree[0])
        _ChainMatrix = *_ppLeafTree[0]->_getLocalMatrixPtr();
    if (_ppLeafTree) {
        for (QmUint32 i = 0; i < _levelLeaf; ++i) {
            _destroyLeafs(_ppLeafTree[i]);
            _ppLeafTree[i] = nullptr;
        }
    }
    _fnkHeapFree(_status.pPrimitive);
    _fnkHeapFree(_pGenCount);
    _fnkHeapFree(_pMakedLeaf);
    _fnkHeapFree(_ppLeafTree);
    _fnkHeapFree(_pLeafIndInfo);
    // The pointers are cleared because other methods use a null array as their sign that there is
    // nothing left to work on.
    _status.pPrimitive = nullptr;
    _pGenCount = nullptr;
    _pMakedLeaf = nullptr;
    _ppLeafTree = nullptr;
    _pLeafIndInfo = nullptr;
    SetFinish();
}

// Children before their parent.
void _fnkBranch::_destroyLeafs(_fnkLeaf* list)
{
    while (list) {
        // The link is read before the delete, as it lives inside the leaf.
        _fnkLeaf* next = list->_pNext;
        _destroyLeafs(list->_pChild);
        delete list;
        list = next;
    }
}

void _fnkBranch::_setLeafCursor(QmUint32 depth) { _pDataInst->SetCurrentLeafData(depth); }

// ---- [frame] ---------------------------------------------------------------------

void _fnkBranch::_coordinate()
{
    // Refines the branch matrix by a coordinate source: target 0 keeps it as it is, target 2
    // follows another branch's first leaf, and any other value uses the trunk's renderable. Where
    // a node is wanted, a name takes precedence over the node number.
    const _fndBranchControl& c = *_pCtrl;
    char* name = c.CoordNodeName.Get();
    QmMatrix node;
    QmkMatrixUnit(&node);   // a node the renderable lacks leaves it
    if (c.CoordTarget == 0) return;
    if (c.CoordTarget == 2) {
        // A branch number out of range, an empty slot or a branch with no leaf at the top level
        // leaves the matrix unchanged.
        _fnkBranch* other = c.CoordBranchNo < _pDataInst->GetBranchNum() ? _pBranchArray[c.CoordBranchNo] : nullptr;
        _fnkLeaf* leaf = other ? other->_getLeafList(0) : nullptr;
        if (!leaf) return;
        QmkSpangleBase* s = leaf->_getSpangle();
        _status.pCoordSpangle = s;
        // With no node asked for, or no renderable to ask, the leaf's own matrix is used directly.
        if ((c.CoordNode == -1 && !name) || !s) {
            _status.BranchMatrix = *leaf->_getLocalMatrixPtr();
            if (c.CoordType == 0) DropRotation(&_status.BranchMatrix);
            return;
        }
        if (name)
            s->GetNodeMatrix(&node, name);
        else
            s->GetNodeMatrix(&node, QmUint32(c.CoordNode));
        if (c.CoordType == 0) DropRotation(&node);
        // The result replaces the branch matrix, so the master or chain placement plays no part
        // here, unlike the trunk case below, which builds on it.
        QmkMatrixMul(&_status.BranchMatrix, leaf->_getLocalMatrixPtr(), &node);
        return;
    }
    QmkSpangleBase* s = _pTrunkStatus->pCoordSpangle;
    _status.pCoordSpangle = s;
    if (!s || (c.CoordNode == -1 && !name)) return;
    if (c.CoordType != 0) {
        // The input is copied first because the output is written to the very matrix it was read
        // from.
        const QmMatrix in = _status.BranchMatrix;
        if (name)
            s->GetNodeConverted(&_status.BranchMatrix, &in, name);
        else
            s->GetNodeConverted(&_status.BranchMatrix, &in, c.CoordNode);
    } else {
        if (name)
            s->GetNodeMatrix(&node, name);
        else
            s->GetNodeMatrix(&node, QmUint32(c.CoordNode));
        DropRotation(&node);
        QmkMatrixMul(&_status.BranchMatrix, &_status.BranchMatrix, &node);
    }
}

// Works out both clip flags afresh from the current branch matrix, so it must follow _coordinate.
// ServerExec and ServerDraw then decide, by their own control bits, whether a set flag stops them.
void _fnkBranch::_clip()
{
    const QmUint32 f = _pCtrl->Flags;
    _Flags &= ~(FNK_BRANCH_XYCLIPPED | FNK_BRANCH_ZCLIPPED);
    const QmMatrix& m = _status.BranchMatrix;
    if (f & (FND_BRANCH_XYCLIP_EXEC | FND_BRANCH_XYCLIP_DRAW)) {
        QmkEnv* env = QmkEnvGet();
        QmVector centre(m.m[12], m.m[13], m.m[14]);
        if (env && !env->CheckInnerScreen(&centre, _pCtrl->ClipRange, nullptr, nullptr)) _Flags |= FNK_BRANCH_XYCLIPPED;
    }
    if (f & (FND_BRANCH_ZCLIP_EXEC | FND_BRANCH_ZCLIP_DRAW)) {
        bool cam = false;
        const float d2 = CameraDistance2(&m, &cam);
        // ClipZRange is compared with a squared distance, so a range of 100 clips beyond 10 units.
        // Zero or a negative range turns the test off, as does a missing camera.
        if (cam && _pCtrl->ClipZRange > 0.0f && _pCtrl->ClipZRange < d2) _Flags |= FNK_BRANCH_ZCLIPPED;
    }
}

void _fnkBranch::ServerExec()
{
    if (CheckFinish() || CheckError() || !_ppLeafTree) return;
    // When the trunk is already executing, this pass only places the branch and runs the leaves
    // again: the start delay, leaf generation, the primitive count reset and pending list switches
    // are skipped, so they don't happen twice.
    const bool reentry = _pTrunkStatus->IsExec;
    if (!reentry) {
        // The delay is counted in time rate, not calls. With StartTime 2 and a rate of 1 the count
        // goes 0, 1, 2 and the third call sets the branch running, then carries on into the same
        // frame's work.
        if (!CheckRun()) {
            if (_myStartCount >= _pCtrl->StartTime)
                SetRun();
            else
                _myStartCount += _pTrunkStatus->TimeRate;
        }
        if (!CheckRun() || CheckCancel()) return;
    } else if (!CheckRun() || CheckCancel()) {
        return;
    }
    // Under FND_BRANCH_NO_MASTER the matrix is not reloaded, so _coordinate starts from what the
    // previous pass left.
    if (!(_pCtrl->Flags & FND_BRANCH_NO_MASTER)) {
        _status.BranchMatrix = _pTrunkStatus->MasterMatrix;
        if (_Flags & FNK_BRANCH_FROM_CHAIN) _status.BranchMatrix = _ChainMatrix;
    }
    _coordinate();
    _clip();
    // Leaving here stops both generation and leaf execution, but ServerPostExec does not look at
    // the clip flags, so the branch clock and its end time go on.
    if ((_Flags & FNK_BRANCH_XYCLIPPED) && (_pCtrl->Flags & FND_BRANCH_XYCLIP_EXEC)) return;
    if ((_Flags & FNK_BRANCH_ZCLIPPED) && (_pCtrl->Flags & FND_BRANCH_ZCLIP_EXEC)) return;
    if (!reentry) {
        _makeLeaf(&_ppLeafTree[0], 0, nullptr);
        // Zeroed before the leaves execute, because ServerDraw sizes the primitive array by the
        // count it finds afterwards.
        _status.NumPrimitive = 0;
    }
    for (QmUint32 i = 0; i < _levelLeaf; ++i) {
        _fnkLeafIndInfo& info = _pLeafIndInfo[i];
        // Bit 0x01 asks for one switch of the leaves already alive and is cleared after this pass;
        // bit 0x02 stays set for leaves born later.
        if (!reentry && (info._Flags & 0x01))
            _rsetCurrentMomlistId(_ppLeafTree[i], info._MlsLeafId, info._MlsMomListId, i);
        _execLeafServerExec(_ppLeafTree[i], &_status.BranchMatrix, i);
        if (!reentry) info._Flags &= uint8_t(~0x01);
    }
}

void _fnkBranch::ServerDraw()
{
    if (!CheckRun() || CheckFinish() || CheckError() || CheckCancel() || !_ppLeafTree) return;
    if ((_Flags & FNK_BRANCH_XYCLIPPED) && (_pCtrl->Flags & FND_BRANCH_XYCLIP_DRAW)) return;
    if ((_Flags & FNK_BRANCH_ZCLIPPED) && (_pCtrl->Flags & FND_BRANCH_ZCLIP_DRAW)) return;
    // The array lasts from one draw to the next, so the previous one is released before a new one
    // is sized.
    _fnkHeapFree(_status.pPrimitive);
    _status.pPrimitive = nullptr;
    if (_status.NumPrimitive != 0) {
        _status.pPrimitive = static_cast<_fnkPrimitiveControl*>(QmkHeapAlloc(sizeof(_fnkPrimitiveControl) * _status.NumPrimitive));
        // The count has served as the capacity and starts again from zero for the draw itself.
        _status.NumPrimitive = 0;
    }
    for (QmUint32 i = 0; i < _levelLeaf; ++i) _execLeafServerDraw(_ppLeafTree[i], i);
}

void _fnkBranch::ServerPostExec()
{
    if (!CheckRun() || CheckFinish() || CheckError() || CheckCancel() || !_ppLeafTree) return;
    for (QmUint32 i = 0; i < _levelLeaf; ++i) _execLeafServerPostExec(_ppLeafTree[i], i);
    // A finished first leaf may be deleted a few lines below, so its matrix is kept now for
    // chains.
    if (_ppLeafTree[0] && _ppLeafTree[0]->CheckFinish()) _ChainMatrix = *_ppLeafTree[0]->_getLocalMatrixPtr();
    _fnkLeaf* unlinked = nullptr;
    // Unlinking and deleting are separate steps: other leaves may still point at a finished one
    // through _pAttach, and those pointers must be cleared while it still exists.
    for (QmUint32 i = 0; i < _levelLeaf; ++i) _unlinkFinishedLeafs(&_ppLeafTree[i], &unlinked);
    if (unlinked) _deleteUnlinkedLeafs(unlinked);
    const float rate = _pTrunkStatus->TimeRate;
    // A rate below 0.01 counts as standing still: generation timers, clock and end test are all
    // passed over, though finished leaves have already been removed.
    if (rate < 0.01f) return;
    for (QmUint32 i = 0; i < _levelLeaf; ++i) {
        _setLeafCursor(i);
        const _fndLeafControl* ctrl = _pDataInst->GetLeafControl();
        if (!ctrl || ctrl->SleepTime > _status.MyCount) continue;
        // A level's timer starts moving once its SleepTime is reached, and follows the first
        // leaf's own rate where there is one.
        _pGenCount[i] += _ppLeafTree[i] ? _ppLeafTree[i]->_getTimeRate() : rate;
    }
    _status.MyCount += rate;
    // A negative EndTime means no end. This stays the last step, because _end frees the arrays
    // used above.
    if (_pCtrl->EndTime >= 0.0f && _pCtrl->EndTime <= _status.MyCount) _end();
}

// ---- [generation] -------------------------------------------------------------------

bool _fnkBranch::_isMakeLeaf(_fndLeafControl* ctrl, QmUint32 Depth, _fnkLeaf* pParentLeaf)
{
    // Decides whether a batch is due and updates the timer. In a hierarchy, levels below the first
    // take age and timer from the parent leaf; otherwise they come from the branch clock and the
    // level's slot.
    if (Depth >= _levelLeaf) return false;
    float age, *timer;
    if (_hierarchy() && Depth > 0) {
        if (!pParentLeaf) return false;
        age = pParentLeaf->_getCounter();
        timer = &pParentLeaf->_genCounter();
        if (ctrl->SleepTime > age) return false;
        // The first batch after SleepTime comes without regard to the interval, creation flag,
        // lifetime or rate, which apply from the second batch on.
        if (!pParentLeaf->_checkMakedChild()) {
            pParentLeaf->_setMakedChild();
            return true;
        }
        if (ctrl->GenInterval <= 0.0f || ctrl->GenInterval > *timer) return false;
    } else {
        age = _status.MyCount;
        timer = &_pGenCount[Depth];
        if (ctrl->SleepTime > age) return false;
        if (!_pMakedLeaf[Depth]) {
            _pMakedLeaf[Depth] = true;
            return true;
        }
        if (ctrl->GenInterval == 0.0f || ctrl->GenInterval > *timer) return false;
    }
    *timer = QmkMod(*timer, ctrl->GenInterval);
    // The timer has already been reduced modulo the interval, so a stretch with creation switched
    // off leaves no backlog. An interval of 10 with the timer at 32 yields one batch and leaves 2.
    if (!(_Flags & FNK_BRANCH_CREATION)) return false;
    return (ctrl->GenLifeTime < 0.0f || ctrl->GenLifeTime > age - ctrl->SleepTime) && ctrl->GenRate > QmkRandom(1.0f);
}

QmUint32 _fnkBranch::_getLeafMakeNum(_fndLeafControl* ctrl)
{
    // A negative max means a fixed number taken from min; otherwise a random part is added to min.
    // Negative results become 0, since converting them to unsigned would ask for a huge batch.
    auto count = [](float min, float max) -> QmUint32 {
        float n = max < 0.0f ? QmkRoundOff(min) : min + QmkRoundOff(QmkRandom(max - min + 1.0f));
        return n < 0.0f ? 0 : QmUint32(QmkF32S32(n));
    };
    bool cam = false;
    // Level of detail needs both distances to be non-negative. They are compared with a squared
    // distance, so 400 stands for 20 units.
    const bool lod = ctrl->LODDistStart >= 0.0f && ctrl->LODDistEnd >= 0.0f;
    const float d2 = lod ? CameraDistance2(&_status.BranchMatrix, &cam) : 0.0f;
    if (lod && cam && d2 > ctrl->LODDistEnd) {
        if (QmkRandom(100.0f) > ctrl->LODRate) return 0;
        return count(ctrl->LODNumMin, ctrl->LODNumMax);
    }
    if (lod && cam && d2 >= ctrl->LODDistStart) {
        // A start equal to the end would divide by zero: the far values then.
        const float span = ctrl->LODDistEnd - ctrl->LODDistStart;
        // Between start and end, chance and counts are interpolated. With start 100, end 400 and a
        // squared distance of 250, f is 0.5; a GenRate of 80 and an LODRate of 40 then give a
        // limit of 60.
        const float f = span > 0.0f ? (d2 - ctrl->LODDistStart) / span : 1.0f;
        if (QmkRandom(100.0f) > ctrl->GenRate - (ctrl->GenRate - ctrl->LODRate) * f) return 0;
        const float min = ctrl->GenNumMin - (ctrl->GenNumMin - ctrl->LODNumMin) * f;
        // A negative LODNumMax keeps its meaning of a fixed number here, so the interpolated
        // minimum is used alone.
        if (ctrl->LODNumMax < 0.0f) return count(min, -1.0f);
        const float max = ctrl->GenNumMax - (ctrl->GenNumMax - ctrl->LODNumMax) * f;
        return count(min, max);
    }
    if (QmkRandom(100.0f) > ctrl->GenRate) return 0;
    return count(ctrl->GenNumMin, ctrl->GenNumMax);
}

_fnkLeaf* _fnkBranch::_ancestorAt(_fnkLeaf* leaf, QmUint32 depth)
{
    // The search begins at the parent, so the leaf itself is not a candidate. Null means no
    // ancestor has that depth.
    for (_fnkLeaf* a = leaf ? leaf->_pParent : nullptr; a; a = a->_pParent)
        if (a->_getDepth() == depth) return a;
    return nullptr;
}

void _fnkBranch::_makeLeaf(_fnkLeaf** ppLeaf, QmUint32 Depth, _fnkLeaf* pParentLeaf)
{
    if (Depth >= _levelLeaf) return;
    // GetLeafControl answers for the cursor's level, so the cursor has to be set first.
    _setLeafCursor(Depth);
    _fndLeafControl* ctrl = _pDataInst->GetLeafControl();
    if (!ctrl) return;
    if (_isMakeLeaf(ctrl, Depth, pParentLeaf)) {
        // New leaves go to the end of the list, which keeps the oldest at the head, where the
        // attach code and the chain matrix look for it.
        _fnkLeaf* tail = *ppLeaf;
        while (tail && tail->_pNext) tail = tail->_pNext;
        // The callback comes once per batch, ahead of the count, so it is sent even if the count
        // turns out to be 0.
        if ((ctrl->Flags & FND_LEAF_MESSAGE) && _pTrunkStatus->Callback)
            _pTrunkStatus->Callback(2, _status.MyCount, ctrl->MessageParam0, ctrl->MessageParam1);
        const QmUint32 n = _getLeafMakeNum(ctrl);
        const _fnkLeafIndInfo& info = _pLeafIndInfo[Depth];
        for (QmUint32 i = 0; i < n; ++i) {
            _setLeafCursor(Depth);  // a callback or a leaf's modules may have moved it
            _fnkLeafSetup setup{n, i, Depth, info._MdlNo, info._TexNo};
            _fnkLeaf* leaf = new _fnkLeaf(_pTrunkStatus, &_status, &setup);
            // The runtime heap is exhausted: the rest of a huge count would only fail again.
            if (!leaf) break;
            // Every leaf born after a switch starts on the switched list.
            if ((info._Flags & 0x02) && leaf->_getLeafId() == QmSint32(info._MlsLeafId))
                leaf->_setCurrentMomlistId(info._MlsMomListId);
            leaf->_pParent = pParentLeaf;
            leaf->_pPrev = tail;
            if (tail)
                tail->_pNext = leaf;
            else
                *ppLeaf = leaf;
            tail = leaf;
            // In a hierarchy the attach target is one of the leaf's own ancestors; otherwise it is
            // the first leaf of the level that ModelAttachIndex names.
            if (ctrl->Flags & FND_LEAF_MODEL_ATTACH) {
                _fnkLeaf* anc = nullptr;
                if (_hierarchy()) {
                    if (ctrl->ModelAttachIndex < Depth) anc = _ancestorAt(leaf, ctrl->ModelAttachIndex);
                } else if (ctrl->ModelAttachIndex < _levelLeaf) {
                    anc = _ppLeafTree[ctrl->ModelAttachIndex];
                }
                if (anc) {
                    // Two models are joined through their renderables; any other pairing is
                    // recorded in _pAttach, whose matrix then serves as parent in
                    // _execLeafServerExec.
                    if (leaf->_getStatus()->ResType != FND_RES_MODEL || anc->_getStatus()->ResType != FND_RES_MODEL)
                        leaf->_pAttach = anc;
                    else if (anc->_getSpangle() && leaf->_getSpangle())
                        anc->_getSpangle()->Attach(leaf->_getSpangle());
                }
            }
        }
    }
    if (_hierarchy()) {
        // This visits older leaves as well as the new batch, and even when no batch was due,
        // because each parent has its own generation timer.
        for (_fnkLeaf* l = *ppLeaf; l; l = l->_pNext) _makeLeaf(&l->_pChild, Depth + 1, l);
    } else if (Depth + 1 < _levelLeaf) {
        _makeLeaf(&_ppLeafTree[Depth + 1], Depth + 1, nullptr);
    }
}

// ---- [leaf tree] ------------------------------------------------------------------------

void _fnkBranch::_execLeafServerExec(_fnkLeaf* list, QmMatrix* pParentMatrix, QmUint32 Depth)
{
    for (_fnkLeaf* leaf = list; leaf; leaf = leaf->_pNext) {
        // Set again for each leaf, since the previous round may have moved the cursor to deeper
        // levels.
        _setLeafCursor(Depth);
        leaf->ServerExec(pParentMatrix);
        _fnkLeaf* child = leaf->_pChild;
        if (!child) continue;
        // The refresh request reaches the first child, not its siblings.
        if (leaf->_getStatus()->GetNeedsExecRefresh()) child->_getStatus()->SetNeedsExecRefresh(true);
        _setLeafCursor(Depth + 1);
        const _fndLeafControl* cc = _pDataInst->GetLeafControl();
        QmMatrix* parent = leaf->_getLocalMatrixPtr();
        // The child level's control chooses the parent matrix, and the whole child list shares
        // that choice. Without a control, the leaf's local matrix is used.
        if (cc && cc->ToLeafCoordTarget != 1) {
            if ((cc->Flags & FND_LEAF_MODEL_ATTACH) && child->_pAttach) parent = child->_pAttach->_getLocalMatrixPtr();
        } else if (cc) {
            if (QmMatrix* coord = leaf->_getCoordMatrixPtr()) {
                QmkSpangleBase* s = leaf->_getSpangle();
                if (leaf->_getStatus()->ResType == FND_RES_MODEL && s) {
                    if (cc->ToLeafCoordType != 0) {
                        s->GetNodeConverted(coord, leaf->_getLocalMatrixPtr(), QmSint32(cc->ToLeafCoordNode));
                    } else {
                        QmMatrix node;
                        QmkMatrixUnit(&node);
                        s->GetNodeMatrix(&node, cc->ToLeafCoordNode);
                        DropRotation(&node);
                        QmkMatrixMul(coord, leaf->_getLocalMatrixPtr(), &node);
                    }
                }
                // For a leaf that is no model, the coordinate matrix is handed on as the leaf
                // holds it.
                parent = coord;
            }
        }
        _execLeafServerExec(child, parent, Depth + 1);
    }
}

void _fnkBranch::_execLeafServerDraw(_fnkLeaf* list, QmUint32 Depth)
{
    for (_fnkLeaf* leaf = list; leaf; leaf = leaf->_pNext) {
        _setLeafCursor(Depth);
        leaf->ServerDraw(nullptr);
        if (leaf->_pChild) _execLeafServerDraw(leaf->_pChild, Depth + 1);
    }
}

void _fnkBranch::_execLeafServerPostExec(_fnkLeaf* list, QmUint32 Depth)
{
    for (_fnkLeaf* leaf = list; leaf; leaf = leaf->_pNext) {
        _setLeafCursor(Depth);
        leaf->ServerPostExec();
        if (leaf->_pChild) _execLeafServerPostExec(leaf->_pChild, Depth + 1);
    }
}

void _fnkBranch::_detachLeaf(_fnkLeaf* leaf)
{
    // Finds the attach target by the same rule as _makeLeaf. The leaf is already off its list, but
    // its parent pointer still stands, so the ancestor search works.
    const _fndLeafControl* c = leaf->_getControl();
    _fnkLeaf* anc = nullptr;
    if (_hierarchy()) {
        if (c->ModelAttachIndex < leaf->_getDepth()) anc = _ancestorAt(leaf, c->ModelAttachIndex);
    } else if (c->ModelAttachIndex < _levelLeaf) {
        anc = _ppLeafTree[c->ModelAttachIndex];
    }
    if (anc && anc != leaf && leaf->_getStatus()->ResType == FND_RES_MODEL &&
        anc->_getStatus()->ResType == FND_RES_MODEL && anc->_getSpangle())
        anc->_getSpangle()->Detach(leaf->_getSpangle());
    leaf->_pAttach = nullptr;
}

// Takes every finished leaf without children off its list (children first)
// and chains it on *ppUnlinked through its next pointer.
void _fnkBranch::_unlinkFinishedLeafs(_fnkLeaf** ppLeafTree, _fnkLeaf** ppUnlinked)
{
    for (_fnkLeaf* leaf = *ppLeafTree; leaf;) {
        // Saved first, because an unlinked leaf's next pointer is reused for the chain of leaves
        // to delete.
        _fnkLeaf* next = leaf->_pNext;
        if (leaf->_pChild) _unlinkFinishedLeafs(&leaf->_pChild, ppUnlinked);
        // A finished leaf waits for its children, which point back to it as parent. As they were
        // handled just before, losing the last child lets it go in the same pass.
        if (!leaf->_pChild && leaf->CheckFinish()) {
            if (leaf->_pPrev)
                leaf->_pPrev->_pNext = leaf->_pNext;
            else
                *ppLeafTree = leaf->_pNext;
            if (leaf->_pNext) leaf->_pNext->_pPrev = leaf->_pPrev;
            if (leaf->_getControl()->Flags & FND_LEAF_MODEL_ATTACH) _detachLeaf(leaf);
            leaf->_setUnlinked();
            leaf->_pPrev = nullptr;
            leaf->_pNext = *ppUnlinked;
            *ppUnlinked = leaf;
        }
        leaf = next;
    }
}

// Leaves still listed lose an attach leaf that was unlinked, then the
// unlinked leaves are deleted: one pass over the lists however many finished.
void _fnkBranch::_deleteUnlinkedLeafs(_fnkLeaf* unlinked)
{
    // Must precede the deletes, because the test reads the attached leaf. Looking at the top lists
    // is enough for the links _makeLeaf sets: nested leaves attach to ancestors, and a leaf with
    // children is not unlinked.
    for (QmUint32 i = 0; i < _levelLeaf; ++i)
        for (_fnkLeaf* l = _ppLeafTree[i]; l; l = l->_pNext)
            if (l->_pAttach && l->_pAttach->_checkUnlinked()) l->_pAttach = nullptr;
    while (unlinked) {
        _fnkLeaf* next = unlinked->_pNext;
        delete unlinked;
        unlinked = next;
    }
}

// ---- [control] -------------------------------------------------------------------------------

bool _fnkBranch::_isLeafsRunning()
{
    if (!_ppLeafTree) return false;
    for (QmUint32 i = 0; i < _levelLeaf; ++i)
        if (_ppLeafTree[i]) return true;
    return false;
}

bool _fnkBranch::_isLevelDue()
{
    if (!_pMakedLeaf) return false;
    // In a hierarchy the deeper levels record their first batch in the parent leaf, not in
    // _pMakedLeaf, so their flags would look due for ever and are left out.
    for (QmUint32 i = 0; i < _levelLeaf; ++i)
        if (!_pMakedLeaf[i] && !(_hierarchy() && i > 0)) return true;
    return false;
}

void _fnkBranch::_setCreationFlag(bool on) { _Flags = on ? (_Flags | FNK_BRANCH_CREATION) : (_Flags & ~FNK_BRANCH_CREATION); }

void _fnkBranch::_setMomentumControlId(int Id, int Param0, int Param1)
{
    if (!_ppLeafTree) return;
    struct Walk {
        static void Run(_fnkBranch* b, _fnkLeaf* list, QmUint32 depth, int id, int p0, int p1)
        {
            for (_fnkLeaf* l = list; l; l = l->_pNext) {
                if (l->_pChild) Run(b, l->_pChild, depth + 1, id, p0, p1);
                // The cursor is set after the recursion, which would otherwise leave it on a
                // child's level.
                b->_setLeafCursor(depth);
                l->_setMomentumControlId(id, p0, p1);
            }
        }
    };
    for (QmUint32 i = 0; i < _levelLeaf; ++i) Walk::Run(this, _ppLeafTree[i], i, Id, Param0, Param1);
}

void _fnkBranch::_setCurrentMomlistId(QmUint32 LeafId, QmUint32 MomListId)
{
    if (CheckError() || !_pLeafIndInfo) return;
    for (QmUint32 i = 0; i < _levelLeaf; ++i) {
        _setLeafCursor(i);
        const _fndLeafControl* c = _pDataInst->GetLeafControl();
        if (!c || c->Id != QmSint32(LeafId)) continue;
        _pLeafIndInfo[i]._MlsLeafId = LeafId;
        _pLeafIndInfo[i]._MlsMomListId = MomListId;
        // Sets both bits: 0x01 for the leaves now alive and 0x02 for those to come. Nothing
        // changes until a ServerExec gets past its clip tests outside a reentry.
        _pLeafIndInfo[i]._Flags |= 0x03;
    }
}

void _fnkBranch::_rsetCurrentMomlistId(_fnkLeaf* list, QmUint32 LeafId, QmUint32 MomListId, QmUint32 Depth)
{
    for (_fnkLeaf* l = list; l; l = l->_pNext) {
        if (l->_pChild) _rsetCurrentMomlistId(l->_pChild, LeafId, MomListId, Depth + 1);
        _setLeafCursor(Depth);
        if (l->_getLeafId() == QmSint32(LeafId)) l->_setCurrentMomlistId(MomListId);
    }
}

// Hands the stored model and texture numbers to the leaves of one list. Depth is not checked here,
// so callers must have done it.
void _fnkBranch::_changeCurrentResource(int Depth)
{
    _fnkLeaf* first = nullptr;
    if (_hierarchy()) {
        first = _ppLeafTree[0];
        for (int d = 0; d < Depth && first; ++d) first = first->_pChild;
    } else {
        first = _ppLeafTree[Depth];
    }
    const _fnkLeafIndInfo& info = _pLeafIndInfo[Depth];
    _setLeafCursor(QmUint32(Depth));
    // Both numbers are passed together, so changing the model applies the stored texture number
    // again, and the other way round.
    for (_fnkLeaf* l = first; l; l = l->_pNext) l->_setupResource(info._MdlNo, info._TexNo);
}

void _fnkBranch::_changeCurrentModel(int Depth, int8_t MdlNo)
{
    // _pLeafIndInfo also stands for _ppLeafTree here, since _end frees and clears the two
    // together.
    if (CheckError() || !_pLeafIndInfo || Depth < 0 || QmUint32(Depth) >= _levelLeaf) return;
    // Storing the number also reaches later leaves, as _makeLeaf passes it on in their setup.
    _pLeafIndInfo[Depth]._MdlNo = MdlNo;
    _changeCurrentResource(Depth);
}

void _fnkBranch::_changeCurrentTexture(int Depth, int8_t TexNo)
{
    if (CheckError() || !_pLeafIndInfo || Depth < 0 || QmUint32(Depth) >= _levelLeaf) return;
    _pLeafIndInfo[Depth]._TexNo = TexNo;
    _changeCurrentResource(Depth);
}

QmkSpangleBase* _fnkBranch::_getTopObjectPtr()
{
    _fnkLeaf* l = _getLeafList(0);
    return l ? l->_getSpangle() : nullptr;
}

QmMatrix* _fnkBranch::_getTopMatrixPtr()
{
    _fnkLeaf* l = _getLeafList(0);
    return l ? l->_getLocalMatrixPtr() : nullptr;
}

void _fnkBranch::SetAlphaNotUpdateOn()
{
    for (QmUint32 i = 0; i < _levelLeaf && _ppLeafTree; ++i)
        if (_ppLeafTree[i]) _ppLeafTree[i]->SetAlphaNotUpdateOn();
}

void _fnkBranch::SetAlphaNotUpdateOff()
{
    for (QmUint32 i = 0; i < _levelLeaf && _ppLeafTree; ++i)
        if (_ppLeafTree[i]) _ppLeafTree[i]->SetAlphaNotUpdateOff();
}

// ---- [sort] ------------------------------------------------------------------------------------

void _fnkBranch::_insertSort(_fnkPrimitiveControl* pData, int nLow, int nHigh)
{
    // Sorts the inclusive range by falling distance, farthest first: 5, 9, 7 becomes 9, 7, 5. The
    // strict comparison leaves equal distances in their order.
    for (int i = nLow + 1; i <= nHigh; ++i) {
        const _fnkPrimitiveControl v = pData[i];
        int j = i - 1;
        while (j >= nLow && pData[j].Distance < v.Distance) {
            pData[j + 1] = pData[j];
            --j;
        }
        pData[j + 1] = v;
    }
}

void _fnkBranch::_quickSort(_fnkPrimitiveControl* pData, QmUint32 Num)
{
    // Also keeps a count of 0 from giving a high index of -1.
    if (Num < 2) return;
    constexpr int kStack = 32;
    // Pending ranges are held in a fixed array instead of recursing, so stack use doesn't grow
    // with the number of primitives.
    int stackLow[kStack], stackHigh[kStack];
    int sp = 0;
    int low = 0, high = int(Num) - 1;
    for (;;) {
        // Ranges of up to 11 elements go to the insertion sort.
        if (high - low > 10) {
            // Halves first: the sum of two large distances would overflow to infinity.
            const float pivot = pData[low].Distance * 0.5f + pData[high].Distance * 0.5f;
            int i = low, j = high;
            for (;;) {
                while (i < high && pData[i].Distance > pivot) ++i;
                while (j > low && pivot > pData[j].Distance) --j;
                if (i >= j) break;
                const _fnkPrimitiveControl t = pData[i];
                pData[i] = pData[j];
                pData[j] = t;
                // Both indices step past the swapped pair; elements equal to the pivot stop both
                // scans and would otherwise be swapped without end.
                ++i;
                --j;
            }
            // A pivot rounded onto the first end splits nothing off: sort the
            // range in place rather than take it up again for ever.
            if (i <= low || i > high) {
                _insertSort(pData, low, high);
            } else if (j >= low) {
                if (sp < kStack) {
                    // The upper part waits on the stack while the loop goes on with the lower
                    // part, low to i - 1.
                    stackLow[sp] = i;
                    stackHigh[sp] = high;
                    ++sp;
                } else {
                    // Out of pending slots: finish the upper range at once.
                    _insertSort(pData, i, high);
                }
                high = i - 1;
                continue;
            }
        } else {
            _insertSort(pData, low, high);
        }
        // With no range pending, the whole array is in order.
        if (sp == 0) return;
        --sp;
        low = stackLow[sp];
        high = stackHigh[sp];
    }
}
