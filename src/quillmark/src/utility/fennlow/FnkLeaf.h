// A leaf: one generated instance of a leaf record. It owns a renderable chosen
// by the record's resource type, attaches the listed resources to it, and runs
// one module list of the record as a chain of modules every frame. It ages,
// may end by its life time, clips itself, has its own time rate, can switch
// module lists, detach from its parent's movement and carry child leaves.
#pragma once
#include "FnkMomBase.h"

struct _fnkLeafSetup {
    QmUint32 NumBirth;  // size of the generation
    QmUint32 BirthId;   // index within it
    QmUint32 Depth;     // level
    int8_t   MdlNo;
    int8_t   TexNo;
};

enum : uint16_t {
    FNK_LEAF_XYCLIPPED   = 0x01,
    FNK_LEAF_ZCLIPPED    = 0x02,
    FNK_LEAF_NEW         = 0x04,  // until the first post-execution: no clipping
    FNK_LEAF_MADE_CHILD  = 0x08,
    FNK_LEAF_UNLINKED    = 0x10,  // finished and off its list, deleted at the end of the post-execution
};

class _fnkLeaf : public _fnkBase {
public:
    // The data instance's cursors must be on the leaf's branch and level.
    _fnkLeaf(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafSetup* setup);
    ~_fnkLeaf() override;  // modules, optional matrices, then the renderable

    void ServerExec(QmMatrix* pParentMatrix);
    void ServerDraw(QmMatrix* unused);
    void ServerPostExec();

    bool _setCurrentMomlistId(QmUint32 Id);  // false in error or for an unknown list
    void _setMomentumControlId(int Id, int Param0, int Param1);
    void _setupResource(int8_t MdlNo, int8_t TexNo);
    void _setDepthFlags();

    QmMatrix* _getLocalMatrixPtr() { return &_LeafMatrix; }
    QmMatrix* _getMlsMatrixPtr();    // identity on first use; null without heap
    QmMatrix* _getCoordMatrixPtr();
    QmSint32  _getLeafId() const { return _pCtrl ? _pCtrl->Id : -1; }
    void      _setMakedChild() { _Flags |= FNK_LEAF_MADE_CHILD; }
    bool      _checkMakedChild() const { return _Flags & FNK_LEAF_MADE_CHILD; }
    void      _setUnlinked() { _Flags |= FNK_LEAF_UNLINKED; }
    bool      _checkUnlinked() const { return _Flags & FNK_LEAF_UNLINKED; }
    float     _getTimeRate();
    float     _getTimeRateForMomCall(const _fnkMomBase* mom);
    void SetAlphaNotUpdateOn();
    void SetAlphaNotUpdateOff();
    void DirectDrawInitial(const QmMatrix*) {}

    _fndLeafControl* _getControl() { return _pCtrl; }
    _fnkLeafStatus*  _getStatus() { return &_status; }
    QmkSpangleBase*  _getSpangle() { return _status.pSpangle; }
    _fnkMomBase*     _getMomList() { return _pMomInstList; }
    float            _getCounter() const { return _myCount; }
    float&           _genCounter() { return _genCount; }
    QmUint32         _getDepth() const { return _Depth; }

    // Links owned by the branch's lists.
    _fnkLeaf* _pPrev;
    _fnkLeaf* _pNext;
    _fnkLeaf* _pParent;
    _fnkLeaf* _pChild;
    _fnkLeaf* _pAttach;

private:
    void _makeMomentumList();
    void _destroyMomentumList();
    void _clip();

    QmMatrix          _LeafMatrix;
    _fnkLeafStatus    _status;
    _fndLeafControl*  _pCtrl;
    QmFloat32         _myCount;
    QmFloat32         _genCount;
    QmUint32          _Depth;
    _fnkTrunkStatus*  _pTrunkStatus;
    _fnkBranchStatus* _pBranchStatus;
    FnkDataInst*      _pDataInst;
    QmFloat32         _myLifeTime;  // -1: unlimited
    _fnkMomBase*      _pMomInstList;
    QmMatrix*         _pMlsMatrix;
    QmMatrix*         _pCoordMatrix;
    QmMatrix*         _pDetachMatrix;
    QmSint32          _MomListId;   // -1: the record's first list; list ids are 32-bit words
    uint16_t          _Flags;       // FNK_LEAF_*
};
