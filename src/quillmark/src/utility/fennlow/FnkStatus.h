// State shared down the effect tree: the trunk's, a branch's and a leaf's,
// read by everything below them through pointers (never owned there).
#pragma once
#include "QmValueTypes.h"

class FnkDataInst;
class FnkMomServer;
class QmkSpangleBase;
class _fnkLeaf;
union _fndResource;

// No operation of a light server exists in this system; trunks accept one and keep none.
class FnkLightServer;

// From: 0 timed notice (Counter = effect clock), 1 branch created (effect
// clock), 2 leaves generated (branch clock).
typedef void (*FnkMessageCallback)(QmUint32 From, QmFloat32 Counter, int Param0, int Param1);

struct _fnkTrunkStatus {
    QmMatrix           MasterMatrix;  // the effect's placement in the world
    QmMatrix           CurrentMatrix;
    FnkDataInst*       pDataInst;
    FnkLightServer*    pLightServer;
    FnkMomServer*      pMomServer;
    QmkSpangleBase*    pCoordSpangle;  // the renderable whose nodes branches may follow
    FnkMessageCallback Callback;
    QmFloat32          DefaultTimeRate;
    QmFloat32          TimeRate;
    QmFloat32          TimeRateBak;
    bool               IsOffsetColor;
    QmColorReal        OffsetColor;
    bool               IsCurrentMatrix;
    bool               IsMomDebugFlag;
    bool               IsSortManage;
    bool               IsExec;  // executed this frame, post-execution still due
};

struct _fnkPrimitiveControl {
    _fnkLeaf* pLeaf;
    QmFloat32 Distance;
};

struct _fnkBranchStatus {
    QmMatrix              BranchMatrix;
    QmFloat32             MyCount;  // the branch clock
    QmSint32              LoopNum;  // runs left
    bool                  DefaultFog;
    bool                  Fog;
    QmUint32              SortGroup;
    QmkSpangleBase*       pCoordSpangle;
    QmUint32              NumPrimitive;
    _fnkPrimitiveControl* pPrimitive;
};

enum : uint16_t {
    FNK_LEAF_STATUS_FORCE_DRAW     = 0x01,
    FNK_LEAF_STATUS_MATERIAL_COLOR = 0x02,
    FNK_LEAF_STATUS_DETACH_COORD   = 0x04,
    FNK_LEAF_STATUS_LOCAL_RATE     = 0x10,
    FNK_LEAF_STATUS_EXEC_REFRESH   = 0x20,
};

struct _fnkLeafStatus {
    QmkSpangleBase* pSpangle;  // owned by the leaf
    QmSint32        ResType;
    _fndResource*   pResource;
    QmFloat32       LocalTimeRate;
    uint16_t        NumBirth;
    uint16_t        BirthId;
    uint16_t        Flags;  // FNK_LEAF_STATUS_*

    void SetForceDrawControl() { Flags |= FNK_LEAF_STATUS_FORCE_DRAW; }
    void SetUseMaterialColor() { Flags |= FNK_LEAF_STATUS_MATERIAL_COLOR; }
    bool GetUseMaterialColor() const { return Flags & FNK_LEAF_STATUS_MATERIAL_COLOR; }
    void SetDetachCoordinate() { Flags |= FNK_LEAF_STATUS_DETACH_COORD; }
    bool GetDetachCoordinate() const { return Flags & FNK_LEAF_STATUS_DETACH_COORD; }
    void SetUseLocalTimeRate(bool on) { Flags = on ? (Flags | FNK_LEAF_STATUS_LOCAL_RATE) : (Flags & ~FNK_LEAF_STATUS_LOCAL_RATE); }
    bool GetUseLocalTimeRate() const { return Flags & FNK_LEAF_STATUS_LOCAL_RATE; }
    void SetNeedsExecRefresh(bool on) { Flags = on ? (Flags | FNK_LEAF_STATUS_EXEC_REFRESH) : (Flags & ~FNK_LEAF_STATUS_EXEC_REFRESH); }
    bool GetNeedsExecRefresh() const { return Flags & FNK_LEAF_STATUS_EXEC_REFRESH; }
    void ClearAllFlags() { Flags = 0; }
};
