// The render passes' operations, as filled by the pass manager.
#include "SysRenderPass.h"

// Forwards the game services' render-pass calls through one stored table of function pointers;
// each entry may be null, and a call through a null entry answers false or null, or does nothing.
static SysRenderPassOps s_ops{};

void SysRenderPass_SetOps(const SysRenderPassOps* ops) { s_ops = ops ? *ops : SysRenderPassOps{}; }

PxBool SysRenderPass_IsEnableRender(int id) { return s_ops.IsEnableRender ? s_ops.IsEnableRender(id) : PX_FALSE; }

DvEnv* SysRenderPass_SetEnv(int id) { return s_ops.SetEnv ? s_ops.SetEnv(id) : nullptr; }

DvEnv* SysRenderPass_GetEnvPtr(int id) { return s_ops.GetEnvPtr ? s_ops.GetEnvPtr(id) : nullptr; }

void SysRenderPass_InitGameScreenMag()
{
    if (s_ops.InitGameScreenMag) s_ops.InitGameScreenMag();
}
