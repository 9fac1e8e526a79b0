// Effect modules: the base every module derives from, the per-frame call
// protocol through which a leaf drives its chain of modules, and the services
// modules share (counters, colour, translation frames, goal rates, time rate,
// leaf textures and models).
//
// A module registers a static SetUp (an FnkMomentumSetup) and a static GetId
// with FnkMomServer::AttachMomentum; a leaf makes one instance per module
// record of its running list, with the data instance's cursors on that record.
#pragma once
#include "FnkData.h"
#include "FnkStatus.h"

class _fnkMomBase;
typedef _fnkMomBase* (*FnkMomentumSetup)(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*);
typedef FnkMomentumSetup _fnkMomentumSetup;

enum : QmUint32 {
    FNK_MOM_FLAG_1ST_EXEC    = 0x01,
    FNK_MOM_FLAG_1ST_DRAW    = 0x02,
    FNK_MOM_FLAG_FIN_EXEC    = 0x04,
    FNK_MOM_FLAG_FIN_DRAW    = 0x08,
    FNK_MOM_FLAG_IN_WINDOW   = 0x10,
    FNK_MOM_FLAG_SEND_PARAM  = 0x20,
    FNK_MOM_FLAG_DRAW        = 0x40,
};

class _fnkMomBase : public _fnkBase {
public:
    // Words from data: every int is a value of these (the unknown ones take the default branches).
    enum _COLOR_BLEND_MODE : int { _COLOR_BLEND_MODULATION = 0, _COLOR_BLEND_ADDITION = 1, _COLOR_BLEND_SUBTRACTION = 2 };
    enum _TRANS_VEC_TYPE : int {
        _TRANS_VEC_TYPE_LOCAL = 0,
        _TRANS_VEC_TYPE_WORLD_VEC = 1,
        _TRANS_VEC_TYPE_WORLD = 2,
        _TRANS_VEC_TYPE_CAMERA_VEC = 3,
        _TRANS_VEC_TYPE_CAMERA = 4,
        _TRANS_VEC_TYPE_LIGHT_VEC = 5,
        _TRANS_VEC_TYPE_LIGHT = 6,
    };
    enum _GT_COUNTER : int { _GT_COUNTER_NONE = 0, _GT_COUNTER_BRANCH = 1, _GT_COUNTER_LEAF = 2, _GT_COUNTER_MOM = 3 };
    enum _GOAL_INTERPOLATION : int { _GOAL_INTERPOLATION_LINEAR = 0, _GOAL_INTERPOLATION_SIN = 1, _GOAL_INTERPOLATION_MULTI = 2 };

    // Reads its records from the data instance's current cursors (tag "FKMB").
    _fnkMomBase(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnkMomBase() override;  // sets the finished bit

    // ---- what a module overrides; the base does nothing -------------------------
    virtual void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void ExecCallingAfter(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void Exec(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void DrawCalling1st(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void DrawCallingFinished(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void DrawCallingAfter(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void Draw(QmMatrix* pMomMatrix, float TimeRate) { (void)pMomMatrix, (void)TimeRate; }
    virtual void ControlCallback(int Param0, int Param1) { (void)Param0, (void)Param1; }
    virtual void SetExternControlParam(unsigned ParamNo, float Value) { (void)ParamNo, (void)Value; }
    virtual void ClearExternControlParam() {}

    // ---- driven by the leaf ---------------------------------------------------------
    void _serverExec(QmMatrix* pMomMatrix, float TimeRate);
    void _serverDraw(QmMatrix* pMomMatrix, float TimeRate);
    void _setMomentumControlId(int Id, int Param0, int Param1);
    void _addCounter(float rate) { _myCount += rate; }
    _fnkMomBase* _getNext() const { return _pNext; }
    void _setNext(_fnkMomBase* next) { _pNext = next; }
    const _fndMomControl* _getControl() const { return _pCtrl; }

    // ---- services ---------------------------------------------------------------------
    float GetMyCounter();        // counter less StartTime (a negative one counts as 0)
    float GetBranchCounter();
    float GetLeafGTCounter();    // branch counter less the leaf's SleepTime
    float GetMomGTCounter();     // and less the module's StartTime
    float GetGTCounter(_GT_COUNTER kind);
    FnkDataInst* GetDataInstance() { return _pDataInst; }
    QmUint32 GetBirthId() const { return _pLeafStatus ? _pLeafStatus->BirthId : 0; }
    QmUint32 GetNumBirth() const { return _pLeafStatus ? _pLeafStatus->NumBirth : 0; }
    // dst = org op src per channel (org null: dst); other modes leave dst. No clamping.
    void SetColor(QmColorReal* dst, _COLOR_BLEND_MODE mode, const QmColorReal* src, const QmColorReal* org);
    void CalcTranslateVectorMain(QmMatrix* m, _TRANS_VEC_TYPE kind, const QmVector* v, int param);
    void CalcTranslateVectorDraw(QmMatrix*, _TRANS_VEC_TYPE, const QmVector*, int) {}
    // T must not be 0.
    float CalcGoalInterpolationRate(_GOAL_INTERPOLATION kind, float t, float T, bool accel, float coef);
    void SetLocalTimeRate(float rate);
    void ResetLocalTimeRate();
    void DetachCoordinate();
    bool IsDebug();
    void SetSendParam() { _flags |= FNK_MOM_FLAG_SEND_PARAM; }
    bool IsSendParam() const { return _flags & FNK_MOM_FLAG_SEND_PARAM; }
    void SetIsDraw() { _flags |= FNK_MOM_FLAG_DRAW; }
    bool CheckIsDraw() const { return _flags & FNK_MOM_FLAG_DRAW; }
    void SetUserStatus(uint16_t bits) { _User_Status |= bits; }
    void ResetUserStatus(uint16_t bits) { _User_Status &= uint16_t(~bits); }
    uint16_t CheckUserStatus(uint16_t bits) const { return _User_Status & bits; }
    bool _isKeepAffection() const { return _pCtrl && (_pCtrl->Flags & FND_MOM_KEEP_AFFECTION); }
    QmkEssenceBase* GetLeafTexture(QmUint32 No);
    int GetLeafTextureCount();
    QmkEssenceBase* GetLeafModel(QmUint32 No);
    int GetLeafModelCount();
    // Parameter words of the record: ParamNum words at GetParam(); a module
    // reading more than GetParamNum() words must refuse itself (SetError).
    _fndMomParam* GetParam() { return _pParam; }
    QmUint32 GetParamNum() const { return _ParamNum; }
    QmUint32 GetPhaseFlags() const { return _flags; }

protected:
    FnkDataInst*      _pDataInst;
    _fndMomControl*   _pCtrl;
    _fndLeafControl*  _pLeafCtrl;
    QmUint32          _flags;  // FNK_MOM_FLAG_*
    QmFloat32         _myCount;
    _fnkMomBase*      _pNext;
    _fnkTrunkStatus*  _pTrunkStatus;
    _fnkBranchStatus* _pBranchStatus;
    _fnkLeafStatus*   _pLeafStatus;
    uint16_t          _User_Status;
    _fndMomParam*     _pParam;
    QmUint32          _ParamNum;
};
