// Parallel light module (371): below 98 a parallel light of the light
// manager's category of other lights from the module matrix; from 98 on a
// force-light element sorted first in its draw class that loads the
// character lights into the graphics library's light state, so the leaf's
// model and what follows it are lit by them.
#pragma once
#include "FnrGameMom.h"
#include "QmkSpangleBase.h"

struct QNS_OBJECT;

class QmkSpangleForceLight : public QmkSpangleBase {
public:
    QmkSpangleForceLight();   // draw type and draw action type 8, no model
    QmUint32  AttachResource(QmkEssenceBase*) override { return 0; }
    QmFloat32 GetDistanceToCamera(QmkCamera* camera) override;
    QmFloat32 GetZDistanceToCamera(QmkCamera* camera) override;   // 100000 for draw type 8, else 0
    void      ServerExec() override {}
    void      ServerDraw(uint8_t TransType) override;
    void      SetModel(QNS_OBJECT* model) { m_pModel = model; }
    void      SetDrawType(int type)
    {
        m_srawtype = type;
        SetDrawActionType(QmkDrawActionType(type));
    }

    QmSint32    m_srawtype;   // 8 translucent class, 4 opaque
    QNS_OBJECT* m_pModel;     // the leaf's model, not owned; nothing depends on it
};

class _app_fnmParallelLightDirect : public _fnkMomBase {
public:
    FNM_MODULE(_app_fnmParallelLightDirect, 371);
    ~_app_fnmParallelLightDirect() override;
    void ExecCalling1st(QmMatrix*, float) override {}
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void DrawCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(-1.0f); }

    static constexpr QmSint32 kForceLight = 98;
    FnrExternSlots<1>     m_pfExtParam;   // intensity: accepted, without effect
    QmkSpangleForceLight* m_spangl;       // owned; made at the first force-light frame
};
