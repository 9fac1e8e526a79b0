// A branch places a group of leaves in the world and generates them over
// time: it takes its matrix from the trunk, a chain or a coordinate target,
// clips itself, generates leaves level by level (leaf record i is level i;
// deeper levels per branch, or per parent leaf in hierarchical mode) with
// rates, counts, intervals and level of detail, drives their frame, removes
// finished leaves, keeps its clock and ends at its end time.
#pragma once
#include "FnkLeaf.h"

struct _fnkLeafIndInfo {
    QmUint32 _MlsLeafId;
    QmUint32 _MlsMomListId;
    int8_t   _MdlNo;
    int8_t   _TexNo;
    uint8_t  _Flags;  // 0x01: module-list switch pending; 0x02: the level was ever switched
};

enum : QmUint32 {
    FNK_BRANCH_XYCLIPPED  = 0x01,
    FNK_BRANCH_ZCLIPPED   = 0x02,
    FNK_BRANCH_FROM_CHAIN = 0x04,
    FNK_BRANCH_CREATION   = 0x08,
};

class _fnkBranch : public _fnkBase {
public:
    // The data instance's cursors must be on this branch record.
    _fnkBranch(_fnkTrunkStatus* trunk, _fnkBranch** branchArray, const QmMatrix* chainMatrix);
    ~_fnkBranch() override;  // ends the branch

    void ServerExec();
    void ServerDraw();
    void ServerPostExec();
    void _end();
    void _endForBranchChain() { _end(); }
    bool _isLeafsRunning();
    bool _isLevelDue();  // a level's first generation is still to come
    void _setCreationFlag(bool on);
    void _setMomentumControlId(int Id, int Param0, int Param1);
    void _setCurrentMomlistId(QmUint32 LeafId, QmUint32 MomListId);
    void _rsetCurrentMomlistId(_fnkLeaf* list, QmUint32 LeafId, QmUint32 MomListId, QmUint32 Depth);
    void _changeCurrentModel(int Depth, int8_t MdlNo);
    void _changeCurrentTexture(int Depth, int8_t TexNo);
    QmkSpangleBase* _getTopObjectPtr();
    QmMatrix* _getTopMatrixPtr();
    QmMatrix* _getChainMatrixPtr() { return &_ChainMatrix; }
    void SetAlphaNotUpdateOn();
    void SetAlphaNotUpdateOff();
    void DirectDrawInitial(const QmMatrix*) {}
    _fnkBranchStatus* _getStatus() { return &_status; }
    const _fndBranchControl* _getControl() const { return _pCtrl; }
    _fnkLeaf* _getLeafList(QmUint32 level) { return (_ppLeafTree && level < _levelLeaf) ? _ppLeafTree[level] : nullptr; }
    QmUint32 _getFlags() const { return _Flags; }

    // Depth sort, largest Distance first; equal distances keep their order.
    static void _quickSort(_fnkPrimitiveControl* pData, QmUint32 Num);
    static void _insertSort(_fnkPrimitiveControl* pData, int nLow, int nHigh);

private:
    void _coordinate();
    void _clip();
    void _makeLeaf(_fnkLeaf** ppLeaf, QmUint32 Depth, _fnkLeaf* pParentLeaf);
    bool _isMakeLeaf(_fndLeafControl* ctrl, QmUint32 Depth, _fnkLeaf* pParentLeaf);
    QmUint32 _getLeafMakeNum(_fndLeafControl* ctrl);
    void _execLeafServerExec(_fnkLeaf* list, QmMatrix* pParentMatrix, QmUint32 Depth);
    void _execLeafServerDraw(_fnkLeaf* list, QmUint32 Depth);
    void _execLeafServerPostExec(_fnkLeaf* list, QmUint32 Depth);
    void _unlinkFinishedLeafs(_fnkLeaf** ppLeafTree, _fnkLeaf** ppUnlinked);
    void _deleteUnlinkedLeafs(_fnkLeaf* unlinked);
    void _destroyLeafs(_fnkLeaf* list);
    void _detachLeaf(_fnkLeaf* leaf);
    void _changeCurrentResource(int Depth);
    _fnkLeaf* _ancestorAt(_fnkLeaf* leaf, QmUint32 depth);
    bool _hierarchy() const { return _pCtrl->Flags & FND_BRANCH_HIERARCHY; }
    void _setLeafCursor(QmUint32 depth);

    QmMatrix           _ChainMatrix;
    _fnkBranchStatus   _status;
    _fnkTrunkStatus*   _pTrunkStatus;
    FnkDataInst*       _pDataInst;
    _fndBranchControl* _pCtrl;
    _fndBranch*        _pRecord;
    _fnkBranch**       _pBranchArray;
    _fnkLeaf**         _ppLeafTree;
    QmUint32           _Flags;  // FNK_BRANCH_*
    QmFloat32          _myStartCount;
    QmFloat32*         _pGenCount;
    bool*              _pMakedLeaf;
    QmUint32           _levelLeaf;
    _fnkLeafIndInfo*   _pLeafIndInfo;
};
