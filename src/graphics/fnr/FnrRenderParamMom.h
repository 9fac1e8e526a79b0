// Render-pass and model parameter modules: the leaf's translation pinned to a
// reference (5080), a model's user uniform (10100), shader user profile
// (10102) and user sampler (10151), the dynamic environment map (10152), a
// user uniform (10153) and the texture level-of-detail bias (10154) of the
// render passes, and two inactive modules that stop the program (10150,
// 10157). None draws geometry; none restores what it set.
#pragma once
#include "FnrGameMom.h"

class _fnmTranslateErase : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateErase, 5080);
    void ExecCallingNow(QmMatrix* m, float rate) override;
};

class _fnmUserUniformSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUserUniformSet, 10100);
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(kMarker); }

    static constexpr float kMarker = -9000000.0f;
    FnrExternSlots<4> m_pfExtParam;   // override: x, y, z, w
};

class _fnmUserProfileSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUserProfileSet, 10102);
    void ExecCallingNow(QmMatrix* m, float rate) override;
};

class _fnmWaterCtrl : public _fnkMomBase {
public:
    FNM_MODULE(_fnmWaterCtrl, 10150);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void DrawCallingNow(QmMatrix*, float) override {}

    QmSint32 m_switch, m_postype;
    QmVector m_pos;
    float    m_Depth, m_Area, m_Height, m_Reduce, m_NormalClamp;
};

class _fnmTextureAdd : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureAdd, 10151);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void DrawCallingNow(QmMatrix* m, float rate) override;

    QmSint32 m_dest_index, m_src_index;   // user sampler slot, render-buffer id
};

class _fnmDEnvmapCtrl : public _fnkMomBase {
public:
    FNM_MODULE(_fnmDEnvmapCtrl, 10152);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;

    QmSint32 m_switch, m_postype;   // position type 1: in the module matrix's space
    QmVector m_pos;
};

class _fnmEnvUserUniformSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmEnvUserUniformSet, 10153);
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(kMarker); }

    static constexpr float kMarker = -10000000.0f;
    FnrExternSlots<4> m_pfExtParam;
};

class _fnmEnvLodBiasSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmEnvLodBiasSet, 10154);
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(kMarker); }

    static constexpr float kMarker = -10000000.0f;
    FnrExternSlots<1> m_pfExtParam;
};

class _fnmVelocityMapCtrl : public _fnkMomBase {
public:
    FNM_MODULE(_fnmVelocityMapCtrl, 10157);
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override { m_pfExtParam.Clear(-10000000.0f); }

    QmSint32 m_switch, m_Width;
    FnrExternSlots<1> m_pfExtParam;
};
