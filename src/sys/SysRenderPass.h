// The render passes as the game services see them: the pass manager above
// sys fills these at its start-up and clears them at its exit. Without them
// no pass is enabled and nothing is made current.
#pragma once
#include "PxTypes.h"

class DvEnv;

struct SysRenderPassOps {
    PxBool (*IsEnableRender)(int id);
    DvEnv* (*SetEnv)(int id);   // makes pass id current; its environment
    DvEnv* (*GetEnvPtr)(int id);   // pass id's environment; null above the last pass
    void (*InitGameScreenMag)();   // the magnification of the game screen over the display
};

void   SysRenderPass_SetOps(const SysRenderPassOps* ops);   // copied; null clears
PxBool SysRenderPass_IsEnableRender(int id);
DvEnv* SysRenderPass_SetEnv(int id);
DvEnv* SysRenderPass_GetEnvPtr(int id);
void   SysRenderPass_InitGameScreenMag();
