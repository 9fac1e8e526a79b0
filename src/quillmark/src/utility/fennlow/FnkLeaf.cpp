// The leaf: renderable and resources, the module chain, the frame.
#include "FnkLeaf.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"
#include "QmkServer.h"
#include "QmkSortManager.h"
#include "QmkSpanglePrimitive.h"

namespace {

// Looks up the factory for a renderable kind on the default server. A missing server, an unknown
// id or a failing factory gives null, so _setupResource tests the result before each use.
QmkSpangleBase* NewSpangle(QmUint32 id)
{
    QmkSpangleServer* server = _qmkGetDefaultSpangleServer();
    QmkSpangleSetup setup = server ? server->_GetSpangleSetup(id) : nullptr;
    return setup ? setup() : nullptr;
}

// The heap block is raw memory with no constructor run, so it is set to the unit matrix here. The
// leaf that receives it owns it and releases it with _fnkHeapFree in its destructor.
QmMatrix* NewIdentity()
{
    auto* m = static_cast<QmMatrix*>(QmkHeapAlloc(sizeof(QmMatrix)));
    if (m) QmkMatrixUnit(m);
    return m;
}

void DropRotation(QmMatrix* m) { QmkMatrixUnitRotate(m, nullptr); }

// Squared distance from the environment camera, or -1 without one.
float CameraDistance2(const QmMatrix* m)
{
    // The result stays squared to spare a root. A leaf 3 units away in x and 4 in z gives 25, not
    // 5. No real distance is negative, so -1 cannot be mistaken for one.
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (!cam) return -1.0f;
    const QmVector* p = cam->GetPosition();
    const float dx = m->m[12] - p->x, dy = m->m[13] - p->y, dz = m->m[14] - p->z;
    return dx * dx + dy * dy + dz * dz;
}

bool OffScreen(const QmMatrix* m, float radius)
{
    QmkEnv* env = QmkEnvGet();
    // Without an environment there is no screen to test against, and the leaf counts as visible.
    if (!env) return false;
    QmVector centre(m->m[12], m->m[13], m->m[14]);
    return !env->CheckInnerScreen(&centre, radius, nullptr, nullptr);
}

// Goes from a number in a record's list to the list entry, then by the entry's Index to the loaded
// resource. A number without an entry gives null.
template <class T> QmkEssenceBase* Res(FnkDataInst* data, const _fndResList<T>& list, QmUint32 no)
{
    const T* e = list.Get(no);
    return e ? data->GetResourcePtr(e->Index) : nullptr;
}

}  // namespace

// ---- construction ------------------------------------------------------------------

_fnkLeaf::_fnkLeaf(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafSetup* setup)
    : _pPrev(nullptr), _pNext(nullptr), _pParent(nullptr), _pChild(nullptr), _pAttach(nullptr), _status{},
      _pCtrl(trunk->pDataInst->GetLeafControl()), _myCount(0.0f), _genCount(0.0f), _Depth(setup->Depth),
      _pTrunkStatus(trunk), _pBranchStatus(branch), _pDataInst(trunk->pDataInst), _myLifeTime(-1.0f),
      _pMomInstList(nullptr), _pMlsMatrix(nullptr), _pCoordMatrix(nullptr), _pDetachMatrix(nullptr), _MomListId(-1),
      _Flags(FNK_LEAF_NEW)
{
    // The order matters from here on. The status must be filled and the renderable made before
    // _makeMomentumList, because the module constructors receive a pointer to the status and may
    // use both.
    SetTag(QMK_TAG('F', 'K', 'L', 'F'));
    ClearStatus();
    QmkMatrixUnit(&_LeafMatrix);
    _status.ResType = _pCtrl->ResType;
    _status.pResource = &_pCtrl->Resource;
    _status.LocalTimeRate = 1.0f;
    _status.NumBirth = uint16_t(setup->NumBirth);
    _status.BirthId = uint16_t(setup->BirthId);
    // A negative minimum leaves the life time at -1, unlimited. A negative maximum fixes it at the
    // minimum. Otherwise a random part is added: 30 and 40 ask QmkRandom for a span of 11, the
    // extra 1 widening the range before rounding. A life time of exactly 0 also never expires,
    // since ServerPostExec tests for values above 0.
    if (_pCtrl->LifeTimeMin >= 0.0f) {
        if (_pCtrl->LifeTimeMax < 0.0f)
            _myLifeTime = _pCtrl->LifeTimeMin;
        else
            _myLifeTime = _pCtrl->LifeTimeMin + QmkRoundOff(QmkRandom(_pCtrl->LifeTimeMax - _pCtrl->LifeTimeMin + 1.0f));
    }
    _setupResource(setup->MdlNo, setup->TexNo);
    _makeMomentumList();
}

// The renderable's depth flags follow the control flags 0x80 and 0x800,
// also on the new renderable a model change makes.
void _fnkLeaf::_setDepthFlags()
{
    if (QmkSpangleBase* s = _status.pSpangle) {
        s->SetSpangleBaseFlag(_pCtrl->Flags & FND_LEAF_NO_DEPTH_WRITE, QMK_SPANGLE_FLAG_NO_DEPTH_WRITE);
        s->SetSpangleBaseFlag(_pCtrl->Flags & FND_LEAF_NO_DEPTH_TEST, QMK_SPANGLE_FLAG_NO_DEPTH_TEST);
    }
}

_fnkLeaf::~_fnkLeaf()
{
    // The modules go first because they hold a pointer to _status, which in turn points at the
    // renderable. They must not outlive either of them.
    _destroyMomentumList();
    _fnkHeapFree(_pMlsMatrix);
    _fnkHeapFree(_pCoordMatrix);
    _fnkHeapFree(_pDetachMatrix);
    delete _status.pSpangle;
}

// Runs at construction and can be called again to change the model or texture. A model leaf gets a
// fresh renderable each time, while the other types keep the one they have and attach onto it.
void _fnkLeaf::_setupResource(int8_t MdlNo, int8_t TexNo)
{
    const _fndLeafControl& c = *_pCtrl;
    const _fndResource& r = c.Resource;
    FnkDataInst* d = _pDataInst;
    // The cast through int keeps the sign before widening: -1 becomes 4294967295, which fails the
    // comparison with Num, so nothing is attached for that slot.
    const QmUint32 mdl = QmUint32(int(MdlNo)), tex = QmUint32(int(TexNo));  // negative: out of range
    auto attach = [this](QmkEssenceBase* e) { _status.pSpangle->AttachResource(e); };
    switch (c.ResType) {
    case FND_RES_MODEL: {
        // The old renderable dies here, so a pointer taken from _getSpangle before the call is
        // stale afterwards. If no new one can be made, the status holds null and the leaf goes on
        // without a renderable.
        delete _status.pSpangle;
        _status.pSpangle = NewSpangle(0);
        if (!_status.pSpangle) return;
        _status.pSpangle->SetBlendType(c.BlendMode);
        _status.pSpangle->SetSpangleBaseFlag(c.Flags & FND_LEAF_ALPHA_MASK, QMK_SPANGLE_FLAG_ALPHA_MASK);
        _status.pSpangle->SetSortGroup(_pBranchStatus->SortGroup);
        const auto& m = r.ResArrayModel;
        if (m.DMD.Num > 0 && mdl < m.DMD.Num) attach(Res(d, m.DMD, mdl));
        if (m.DTX.Num > 0 && tex < m.DTX.Num) attach(Res(d, m.DTX, tex));
        if (m.DMT.Num > 0) attach(Res(d, m.DMT, 0));
        if (m.DMO.Num > 0) attach(Res(d, m.DMO, 0));
        // The second entry of the motion list is attached only when its tag shows the expected
        // kind. The first is attached without such a test.
        if (m.DMO.Num >= 2) {
            QmkEssenceBase* e = Res(d, m.DMO, 1);
            if (e && e->GetTag() == QMK_TAG('Q', 'X', 'M', 'T')) attach(e);
        }
        break;
    }
    case FND_RES_PICTREL: {
        if (!_status.pSpangle) _status.pSpangle = NewSpangle(4);
        if (!_status.pSpangle) return;
        const auto& p = r.ResArrayPictrel;
        if (p.DSP.Num > 0) attach(Res(d, p.DSP, 0));
        // The two textures are attached as a pair. A list with a single entry attaches none.
        if (p.DTX.Num >= 2) {
            attach(Res(d, p.DTX, 0));
            attach(Res(d, p.DTX, 1));
        }
        break;
    }
    case FND_RES_CAMERA:
        if (!_status.pSpangle) _status.pSpangle = NewSpangle(5);
        if (!_status.pSpangle) return;
        if (r.ResArrayCamera.DCM.Num > 0) attach(Res(d, r.ResArrayCamera.DCM, 0));
        break;
    case FND_RES_LIGHT:
        if (!_status.pSpangle) _status.pSpangle = NewSpangle(7);
        if (!_status.pSpangle) return;
        if (r.ResArrayLight.DLI.Num > 0) attach(Res(d, r.ResArrayLight.DLI, 0));
        if (r.ResArrayLight.DLM.Num > 0) attach(Res(d, r.ResArrayLight.DLM, 0));
        break;
    case FND_RES_PRIMITIVE: {
        if (!_status.pSpangle) _status.pSpangle = NewSpangle(8);
        if (!_status.pSpangle) return;
        _status.pSpangle->SetBlendType(c.BlendMode);
        _status.pSpangle->SetSpangleBaseFlag(c.Flags & FND_LEAF_ALPHA_MASK, QMK_SPANGLE_FLAG_ALPHA_MASK);
        const auto& p = r.ResArrayPrimitive;
        if (p.DTX.Num > 0 && tex < p.DTX.Num) attach(Res(d, p.DTX, tex));
        _status.pSpangle->SetSortGroup(_pBranchStatus->SortGroup);
        // Only a primitive renderable has a leaf quad.
        if (auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_status.pSpangle)) prim->SetLeafPrimitiveWH(c.PrimX1, c.PrimY1);
        break;
    }
    default: break;
    }
    // Reached by each type whose renderable exists. It has to come after the switch because the
    // flags belong to the renderable, which may just have been replaced.
    _setDepthFlags();
}

// Builds the chain in list order. Callers must leave _pMomInstList null beforehand, as the
// constructor and _setCurrentMomlistId do, since an empty list does not touch it and gives a valid
// leaf without modules.
void _fnkLeaf::_makeMomentumList()
{
    FnkMomServer* server = _pTrunkStatus->pMomServer;
    const QmUint32 n = _pDataInst->GetMomNum(_MomListId);
    _fnkMomBase* tail = nullptr;
    for (QmUint32 i = 0; i < n; ++i) {
        // The module constructor reads its control record and parameters through the data
        // instance, so the cursor must stand on entry i before setup is called.
        _pDataInst->SetCurrentMomData(_MomListId, i);
        const _fndMomControl* ctrl = _pDataInst->GetMomControl();
        FnkMomentumSetup setup = server ? server->_GetMomentumSetup(QmUint32(ctrl->MomId)) : nullptr;
        if (!setup) QmkLogPrint("ID[%d]", int(ctrl->MomId));
        _fnkMomBase* mom = setup ? setup(_pTrunkStatus, _pBranchStatus, &_status) : nullptr;
        // One module that cannot be made drops the whole chain. The modules built so far are
        // already linked, so _destroyMomentumList reaches them all, and the error state then stops
        // execution, drawing and ageing.
        if (!mom) {
            _destroyMomentumList();
            SetError();
            return;
        }
        if (tail)
            tail->_setNext(mom);
        else
            _pMomInstList = mom;
        tail = mom;
    }
}

void _fnkLeaf::_destroyMomentumList()
{
    for (_fnkMomBase* m = _pMomInstList; m;) {
        // The link is read before the delete, as it lives inside the module being freed.
        _fnkMomBase* next = m->_getNext();
        delete m;
        m = next;
    }
    _pMomInstList = nullptr;
}

QmMatrix* _fnkLeaf::_getMlsMatrixPtr()
{
    if (!_pMlsMatrix) _pMlsMatrix = NewIdentity();
    return _pMlsMatrix;
}

QmMatrix* _fnkLeaf::_getCoordMatrixPtr()
{
    if (!_pCoordMatrix) _pCoordMatrix = NewIdentity();
    return _pCoordMatrix;
}

float _fnkLeaf::_getTimeRate()
{
    // The local rate scales the trunk's rate rather than replacing it: a trunk rate of 2 with a
    // local rate of 0.5 gives 1.
    float rate = _pTrunkStatus->TimeRate;
    if (_status.GetUseLocalTimeRate()) rate *= _status.LocalTimeRate;
    return rate;
}

float _fnkLeaf::_getTimeRateForMomCall(const _fnkMomBase* mom)
{
    const _fndMomControl* c = mom ? mom->_getControl() : nullptr;
    // A module with this flag runs at the trunk's default rate and ignores both the current trunk
    // rate and the leaf's local rate.
    return (c && (c->Flags & FND_MOM_DEFAULT_RATE)) ? _pTrunkStatus->DefaultTimeRate : _getTimeRate();
}

// Changes the control record, not the renderable. The flag reaches the renderable when
// _setupResource next runs for a model or primitive leaf.
void _fnkLeaf::SetAlphaNotUpdateOn() { _pCtrl->Flags |= FND_LEAF_ALPHA_MASK; }
void _fnkLeaf::SetAlphaNotUpdateOff() { _pCtrl->Flags &= ~FND_LEAF_ALPHA_MASK; }

// ---- the frame ---------------------------------------------------------------------

void _fnkLeaf::_clip()
{
    // Both clip results are worked out afresh on each execution and kept for ServerDraw, which
    // reads them without testing again.
    _Flags &= uint16_t(~(FNK_LEAF_XYCLIPPED | FNK_LEAF_ZCLIPPED));
    // ServerExec clips before it rebuilds _LeafMatrix, so the test uses the position of the last
    // execution. A new leaf has no such position yet, only the unit matrix.
    if (_Flags & FNK_LEAF_NEW) return;
    const QmUint32 f = _pCtrl->Flags;
    if ((f & (FND_LEAF_XYCLIP_EXEC | FND_LEAF_XYCLIP_DRAW)) && OffScreen(&_LeafMatrix, _pCtrl->ClipRange))
        _Flags |= FNK_LEAF_XYCLIPPED;
    if (f & (FND_LEAF_ZCLIP_EXEC | FND_LEAF_ZCLIP_DRAW)) {
        // Without a camera nothing is Z-clipped.
        const float d2 = CameraDistance2(&_LeafMatrix);
        // Both limits are compared with the squared distance as they stand, so a far limit of 100
        // cuts beyond 10 units. A limit of 0 or less switches that side off.
        if (d2 >= 0.0f && ((_pCtrl->ClipZFarRange > 0.0f && _pCtrl->ClipZFarRange < d2) ||
                           (_pCtrl->ClipZNearRange > 0.0f && d2 < _pCtrl->ClipZNearRange)))
            _Flags |= FNK_LEAF_ZCLIPPED;
    }
}

// Rebuilds the leaf matrix from its base, lets each module in the chain change it, then hands the
// result to the renderable. Nothing of last frame's matrix is carried over, so modules must apply
// their full movement every frame.
void _fnkLeaf::ServerExec(QmMatrix* pParentMatrix)
{
    if (CheckFinish() || CheckError()) return;
    _clip();
    // Leaving here skips the modules and the matrix update, but ServerPostExec does not look at
    // the clip flags, so a clipped leaf still ages and can reach the end of its life.
    if ((_Flags & FNK_LEAF_XYCLIPPED) && (_pCtrl->Flags & FND_LEAF_XYCLIP_EXEC)) return;
    if ((_Flags & FNK_LEAF_ZCLIPPED) && (_pCtrl->Flags & FND_LEAF_ZCLIP_EXEC)) return;
    if (_pTrunkStatus->IsExec && !_status.GetNeedsExecRefresh()) return;

    // An attached leaf starts from its parent's current matrix. A detached one starts from the
    // matrix stored when it detached, or from the unit matrix when none is stored.
    if (!_status.GetDetachCoordinate())
        _LeafMatrix = *pParentMatrix;
    else if (_pDetachMatrix)
        _LeafMatrix = *_pDetachMatrix;
    else
        QmkMatrixUnit(&_LeafMatrix);
    if (_pCtrl->CoordType == 0) DropRotation(&_LeafMatrix);

    const _fndMomList* list = _pDataInst->GetMomlist(_MomListId);
    // The list was started with its own base, captured by _setCurrentMomlistId. This frame's
    // position is read out first, because the next call overwrites _LeafMatrix with that base
    // moved by it.
    if (list && list->MomListCtrl.CoordTarget != 0) {
        if (QmMatrix* base = _getMlsMatrixPtr()) {
            QmVector v;
            QmkMatrixGetTranslate(&v, &_LeafMatrix);
            QmkMatrixTranslate(&_LeafMatrix, &v, base);
        }
    }

    // Colours and texture coordinates return to their starting values before the modules run.
    // Otherwise a module that multiplies a colour would compound its effect from frame to frame.
    if (QmkSpangleBase* s = _status.pSpangle) {
        s->SetMaterialColor(_pTrunkStatus->OffsetColor);
        s->SetGeneralColor(_pTrunkStatus->OffsetColor);
        if (_status.ResType == FND_RES_PRIMITIVE)
            s->SetUV(0, 0.0f, 0.0f, 1.0f, 1.0f);
        else
            s->ClearUV();
    }
    // Cleared ahead of the chain, so these marks hold for one frame unless a module sets them
    // again.
    _status.Flags &= uint16_t(~(FNK_LEAF_STATUS_MATERIAL_COLOR | FNK_LEAF_STATUS_FORCE_DRAW));

    QmUint32 i = 0;
    for (_fnkMomBase* m = _pMomInstList; m; m = m->_getNext(), ++i) {
        // The cursor is shared by everything that uses the data instance, so it is set again
        // before every call. Counting i along the chain works because the chain was built in list
        // order.
        _pDataInst->SetCurrentMomData(_MomListId, i);
        m->_serverExec(&_LeafMatrix, _getTimeRateForMomCall(m));
    }

    // Tested after the chain, so a detach requested by a module in this frame is caught at once.
    // The parent's matrix is stored, not the leaf's, because the modules add their own movement on
    // top again next frame.
    if (_status.GetDetachCoordinate() && !_pDetachMatrix) {
        _pDetachMatrix = static_cast<QmMatrix*>(QmkHeapAlloc(sizeof(QmMatrix)));
        if (_pDetachMatrix) *_pDetachMatrix = *pParentMatrix;
    }
    if (QmkSpangleBase* s = _status.pSpangle) {
        s->SetMatrix(&_LeafMatrix);
        s->ServerExec();
    }
}

void _fnkLeaf::ServerDraw(QmMatrix*)
{
    if (CheckFinish() || CheckError()) return;
    if ((_pCtrl->Flags & FND_LEAF_MODEL_ATTACH) && !_pAttach) return;
    if ((_Flags & FNK_LEAF_XYCLIPPED) && (_pCtrl->Flags & FND_LEAF_XYCLIP_DRAW)) return;
    if ((_Flags & FNK_LEAF_ZCLIPPED) && (_pCtrl->Flags & FND_LEAF_ZCLIP_DRAW)) return;
    QmUint32 i = 0;
    for (_fnkMomBase* m = _pMomInstList; m; m = m->_getNext(), ++i) {
        // The loop header still steps i for a skipped module, which keeps the cursor in line with
        // the chain.
        if (!m->CheckIsDraw()) continue;
        _pDataInst->SetCurrentMomData(_MomListId, i);
        m->_serverDraw(&_LeafMatrix, _getTimeRateForMomCall(m));
    }
    QmkSpangleBase* s = _status.pSpangle;
    if (!s) return;
    // The modules have had their draw calls by now. Other types stop here, while a primitive goes
    // on to be drawn with its leaf quad turned off.
    if (_pCtrl->Flags & FND_LEAF_DRAW_BY_FLAG) {
        s->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_NO_LEAF_QUAD);
        if (_status.ResType != FND_RES_PRIMITIVE) return;
    }
    const bool blend = _pCtrl->Flags & FND_LEAF_BLEND_OVERRIDE;
    s->SetSpangleBaseFlag(blend, QMK_SPANGLE_FLAG_BLEND_OVERRIDE);
    // Translucent when the material alpha is below 1, or when blending is overridden and the
    // control flag is 0 or has bit 0x08. With the override on, 0x08 gives true, and 0x02 leaves
    // the choice to alpha.
    s->SetTranslucentFlag(s->GetMaterialColorA() < 1.0f ||
                          (blend && ((_pCtrl->TrOpCtrlFlag & 0x08) || _pCtrl->TrOpCtrlFlag == 0)));
    const QmSint32 t = _status.ResType;
    // Cameras and lights have nothing to draw, so they end here.
    if (t != FND_RES_MODEL && t != FND_RES_PRIMITIVE && t != FND_RES_PICTREL) return;
    // Set again because the draw calls above received a pointer to _LeafMatrix and may have
    // changed it since ServerExec.
    s->SetMatrix(&_LeafMatrix);
    QmkSpangleServer* server = _qmkGetDefaultSpangleServer();
    QmkSpangleSortManager* sort = server ? server->GetSortManager() : nullptr;
    if (_pTrunkStatus->IsSortManage && sort)
        sort->AttachSpangle(s);
    else
        s->ServerDraw(0);
}

void _fnkLeaf::ServerPostExec()
{
    if (CheckFinish() || CheckError()) return;
    QmUint32 i = 0;
    for (_fnkMomBase* m = _pMomInstList; m; m = m->_getNext(), ++i) {
        _pDataInst->SetCurrentMomData(_MomListId, i);
        m->ClearExternControlParam();
        // Counters move only after the frame's calls, so a module sees 0 in its first execution.
        m->_addCounter(_getTimeRateForMomCall(m));
    }
    const float rate = _getTimeRate();
    // Tests the age before this frame's step. With a sleep time of 2 and a rate of 1, the passes
    // at ages 0 and 1 add nothing and the one at age 2 is the first to count.
    if (_myCount >= _pCtrl->SleepTime) _genCount += rate;
    _myCount += rate;
    _Flags &= uint16_t(~FNK_LEAF_NEW);
    // Uses the age after the step, so a life time of 3 at rate 1 ends in the third pass.
    if (_myLifeTime > 0.0f && _myLifeTime <= _myCount) SetFinish();
    if (QmkSpangleBase* s = _status.pSpangle) s->ServerPostExec();
}

// ---- control ---------------------------------------------------------------------------

bool _fnkLeaf::_setCurrentMomlistId(QmUint32 Id)
{
    // Switches the leaf to another module list. It deletes the running chain, so it must not be
    // called from inside a module call while one of the loops here is walking that chain. An
    // unknown id returns before anything changes, and the old list keeps running.
    if (CheckError()) return false;
    const _fndMomList* list = _pDataInst->GetMomlist(int(Id));
    if (!list) return false;
    _MomListId = QmSint32(Id);
    _destroyMomentumList();
    // Freezes the leaf's present matrix as the base that ServerExec will use for this list. Target
    // 2 also multiplies in a node of the renderable, and if that node cannot be had, the leaf's
    // matrix alone serves.
    if (list->MomListCtrl.CoordTarget != 0) {
        QmMatrix* base = _getMlsMatrixPtr();
        if (!base) return false;
        *base = _LeafMatrix;
        QmMatrix node;
        if (list->MomListCtrl.CoordTarget == 2 && _status.pSpangle &&
            _status.pSpangle->GetNodeMatrix(&node, list->MomListCtrl.CoordNode))
            QmkMatrixMul(base, base, &node);
        if (list->MomListCtrl.CoordType == 0) DropRotation(base);
    }
    // Cleared before the new modules are constructed, so a request made by one of their
    // constructors is kept.
    _status.SetNeedsExecRefresh(false);
    _makeMomentumList();
    // True means the list was found. Whether its modules could all be made shows in CheckError.
    return true;
}

void _fnkLeaf::_setMomentumControlId(int Id, int Param0, int Param1)
{
    QmUint32 i = 0;
    // Offers the id to every module; each compares it with its own SwitchId, so several may
    // respond to one call.
    for (_fnkMomBase* m = _pMomInstList; m; m = m->_getNext(), ++i) {
        _pDataInst->SetCurrentMomData(_MomListId, i);
        m->_setMomentumControlId(Id, Param0, Param1);
    }
}
