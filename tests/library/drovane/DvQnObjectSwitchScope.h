// Test helper: the process-wide object draw switches (draw flags, draw type,
// circumsphere, per-fragment lights, matrix calculation, duplicate and view
// clipping) kept on construction, set to their program-start values, and
// given back on destruction. A render leaves the draw type and the matrix
// calculation changed, and model draws read them all, so a fixture that
// draws or renders holds one of these.
#pragma once
#include "DvQnObjectSwitch.h"

class DvQnObjectSwitchScope {
public:
    DvQnObjectSwitchScope()
        : drawFlag_(DvQnObjectGetDrawFlag()), drawType_(DvQnObjectGetDrawType()), cs_(DvQnObjectGetCsFlag()),
          calcMtx_(DvQnObjectGetCalcMtxFlag()), duplicate_(DvQnObjectGetDuplicateFlag()),
          viewClipping_(DvQnGetViewClipping())
    {
        DvQnGetShaderFragmentLightNum(&parallel_, &point_);
        SetInitial();
    }
    ~DvQnObjectSwitchScope()
    {
        DvQnObjectSetDrawFlag(0, drawFlag_);
        DvQnObjectSetDrawType(0, drawType_);
        DvQnObjectSetCsFlag(0, cs_);
        DvQnSetShaderFragmentLightNum(parallel_, point_);
        DvQnObjectSetCalcMtxFlag(calcMtx_);
        DvQnObjectSetDuplicateFlag(duplicate_);
        DvQnSetViewClipping(viewClipping_);
    }
    DvQnObjectSwitchScope(const DvQnObjectSwitchScope&) = delete;
    DvQnObjectSwitchScope& operator=(const DvQnObjectSwitchScope&) = delete;

    static void SetInitial()
    {
        DvQnObjectSetDrawFlag(0, 0xF0000);
        DvQnObjectSetDrawType(0, 0x307);
        DvQnObjectSetCsFlag(0, 0);
        DvQnSetShaderFragmentLightNum(3, 3);
        DvQnObjectSetCalcMtxFlag(1);
        DvQnObjectSetDuplicateFlag(0);
        DvQnSetViewClipping(1);
    }

private:
    QNF_DRAWOBJ drawFlag_;
    PxUint32    drawType_, cs_, calcMtx_, duplicate_, viewClipping_;
    PxSint32    parallel_ = 0, point_ = 0;
};
