// The trunk runs one trunk of an effect data instance: it waits out the start
// time, keeps the effect clock, creates and deletes its branches, chains and
// loops them when they finish, fires timed notices and messages through a
// callback, and offers control calls by branch id. A player makes one trunk
// per trunk record and calls ServerExec, ServerDraw and ServerPostExec once a
// frame, in that order (drawing may go through the render system's sorted
// drawing instead).
#pragma once
#include "FnkBranch.h"

struct _t_fnkChainInfo {
    bool     IsReboot;  // restart the branch slot
    bool     IsChain;   // start it at Matrix
    QmMatrix Matrix;
};
typedef _t_fnkChainInfo _fnkChainInfo;

class FnkTrunk : public _fnkBase {
public:
    explicit FnkTrunk(float DefaultTimeRate);
    ~FnkTrunk() override;  // ends the trunk

    // False while running, busy or finished, or without data; the light
    // server is accepted and not kept. A null registry means the default one.
    bool Start(FnkDataInst* data, QmUint32 TrunkNo, QmkSpangleBase* coord, FnkMomServer* registry,
               FnkLightServer* light);
    bool Restart();

    void ServerExec(float TimeRate);
    void ServerDraw();
    void ServerPostExec();

    void SetCoordinateObject(QmkSpangleBase* coord) { _status.pCoordSpangle = coord; }
    void SetMessageCallBack(FnkMessageCallback cb) { _status.Callback = cb; }
    void SetMasterMatrix(const QmMatrix* m) { _status.MasterMatrix = *m; }
    void SetSortManagement(QmUint32 on) { _status.IsSortManage = on != 0; }
    void SetTimeRate(float rate) { _status.TimeRate = rate; }

    // Branch control by branch id; -1 names every branch record.
    virtual bool StopCreation(int BranchId);
    virtual bool ResumeCreation(int BranchId);
    virtual bool StartBranch(int BranchId, bool Absolute);
    virtual bool SleepBranch(int BranchId);
    virtual bool ResumeBranch(int BranchId);
    virtual bool FinishBranch(int BranchId, bool StopCreation);
    bool IsBranchRunning(int BranchId);
    void SetCurrentMomlistId(int BranchId, QmUint32 LeafId, QmUint32 MomListId);
    void SetMomentumControlId(int BranchId, int Id, int Param0, int Param1);
    bool ChangeCurrentModel(int BranchId, int LeafId, int8_t MdlNo);
    bool ChangeCurrentTexture(int BranchId, int LeafId, int8_t TexNo);
    void SetAlphaNotUpdateOn();
    void SetAlphaNotUpdateOff();
    // The end is reported only once IsEnd itself has seen running leaves: poll it every frame.
    bool IsEnd();
    bool IsEnableRunCounter();

    QmkSpangleBase* _getTopObjectPtr();
    QmMatrix*       _getTopMatrixPtr();
    QmkSpangleBase* _getObjectPtr(int BranchId);
    QmMatrix*       _getMatrixPtr(int BranchId);
    void DirectDrawInitial(const QmMatrix*) {}

    _fnkTrunkStatus* _getStatus() { return &_status; }
    _fnkBranch*      _getBranch(QmUint32 i) { return (_pBranchArray && i < _NumBranch) ? _pBranchArray[i] : nullptr; }
    QmUint32         _getBranchNum() const { return _NumBranch; }
    float            _getCounter() const { return _myCount; }

private:
    void _newBranch(QmUint32 i, const QmMatrix* chainMatrix);
    void _deleteBranch(QmUint32 i);
    void _allBranchChain(bool UserControl);
    void _end();
    bool _setTrunkCursor();
    // Visits the branch records whose id matches (-1: every one, unless literal).
    template <class F> bool _forBranches(int BranchId, F f, bool literal = false);
    template <class F> void _forLeafLevels(int BranchId, int LeafId, F f);

    QmUint32          _TrunkNo;
    _fndTrunkControl* _pCtrl;
    _fnkTrunkStatus   _status;
    _fnkBranch**      _pBranchArray;
    QmUint32          _NumBranch;
    _fnkChainInfo*    _pChainInfo;
    bool              _isXYClip;
    bool              _isZClip;
    QmFloat32         _myStartCount;
    QmFloat32         _myCount;
    QmUint32          _callNo;
    bool              _isLeafExecuted;
    bool              _isReEntryExec;
    QmkSpangleBase*   _pStartCoord;
    FnkMomServer*     _pStartRegistry;
    FnkLightServer*   _pStartLight;
};
