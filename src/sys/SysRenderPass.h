// The render passes as the game services see them: the pass manager above
// sys fills these at its start-up and clears them at its exit. Without them
// no pass is enabled and nothing is made current.
#pragma once
#include "PxTypes.h"

class DvEnv;

struct SysRenderPassOps {
    PxBool (*IsEnableRender)(int id);
    DvEnv* (*SetEnv)(int id);   // makes pass id current; its environment
};

void   SysRenderPass_SetOps(const SysRenderPassOps* ops);   // copied; null clears
PxBool SysRenderPass_IsEnableRender(int id);
DvEnv* SysRenderPass_SetEnv(int id);
