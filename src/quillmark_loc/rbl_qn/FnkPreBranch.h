// The effect engine's pre-branch callback chain: functions run with the
// branch index before each effect branch executes or draws. It lives under the
// graphics binding, which hooks its primitive clean-up into it at set-up,
// so neither includes the engine; the engine's trunk runs it each branch
// (FnkCallPreBranchCallbacks). One chain serves execution and drawing; nodes
// come from the runtime heap.
#pragma once
#include "QmTypes.h"

typedef void (*FnkPreBranchCallback)(QmUint32 branch);

struct _t_fnkPreBranchChainInfo {
    FnkPreBranchCallback      fn;
    _t_fnkPreBranchChainInfo* _pPrev;
    _t_fnkPreBranchChainInfo* _pNext;
};

// Appends fn at the tail (a null function or no heap: nothing).
void FnkSetPreBranchExecCallback(FnkPreBranchCallback fn);
void FnkSetPreBranchDrawCallback(FnkPreBranchCallback fn);
// Removes the first node holding fn; null empties the chain.
void FnkReleasePreBranchExecCallback(FnkPreBranchCallback fn);
void FnkReleasePreBranchDrawCallback(FnkPreBranchCallback fn);
// Calls every function of the chain, head first.
void FnkCallPreBranchCallbacks(QmUint32 branch);
QmSint32 FnkGetPreBranchCallbackCount();
