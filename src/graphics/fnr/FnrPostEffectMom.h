// The post effect module (5001): switches one post effect or the glare on and
// feeds its settings from twelve additive extern slots, every frame.
#pragma once
#include "FnrGameMom.h"

class _app_fnmPostEffect2 : public _fnkMomBase {
public:
    FNM_MODULE(_app_fnmPostEffect2, 5001);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void ExecCallingAfter(QmMatrix*, float) override {}
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Add(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(0.0f); }

    FnrExternSlots<12> m_pfExtParam;   // sums sent this frame; 0.0 after every frame
};
