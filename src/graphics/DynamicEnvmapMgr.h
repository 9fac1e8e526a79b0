// The dynamic environment map: the game scene seen from one point rendered
// every frame into a small texture of two hemispheres (the left half looking
// down -z, the right half down +z), published as the effect engine's render
// buffer 30 for the reflective materials. It renders at the start of pass 5's
// rendering, through pass 5's framebuffer.
#pragma once
#include "PxMathTypes.h"
#include "task/VlTask.h"

class DvCamera;
class DvScreen;
class DvTextureSurface;

struct DynamicEnvmapParam {
    PxBool       m_bSwitch;
    ZtVectorQNGL m_TargetPos;   // the point the scene is seen from
};

extern PxSint32 TEX_ENVMAP_W, TEX_ENVMAP_H;

class CDynamicEnvmapMgr : public VlTask {
public:
    explicit CDynamicEnvmapMgr(VlTask* parentTask);
    ~CDynamicEnvmapMgr() override;

    void Main() override;
    void Draw() override {}

    void   SetParam(const DynamicEnvmapParam* p);
    PxBool GetParam(DynamicEnvmapParam* p) const;
    PxBool RenderDynamicEnvmap();
    DvTextureSurface* GetTexture() const { return m_pTexture[0]; }
    DvCamera*         GetCamera() const { return m_pCamera[0]; }
    const DynamicEnvmapParam& Current() const { return m_Current; }

private:
    DvTextureSurface*  m_pTexture[1];
    DvCamera*          m_pCamera[1];
    DvScreen*          m_pScreen[2];
    DynamicEnvmapParam m_Current;
};

void   new_DynamicEnvmapMgr(VlTask* parentTask, PxSint32 srcTexId);
void   DynamicEnvmapMgr_Set(const DynamicEnvmapParam* p);
PxBool DynamicEnvmapMgr_GetParam(DynamicEnvmapParam* p);
PxBool DynamicEnvmapMgr_RenderDynamicEnvmap();
PxBool DynamicEnvmapMgr_IsEnable();
void   DynamicEnvmapMgr_Clear();
void   DynamicEnvmapMgr_InitEnvMapTexSize(PxUint32 n);   // only while no manager exists
CDynamicEnvmapMgr* DynamicEnvmapMgr_Get();
