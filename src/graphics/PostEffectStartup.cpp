// The post-effect managers' start-up and game calls.
#include "PostEffectStartup.h"

#include "BloomMgr.h"
#include "BlurMgr.h"
#include "DynamicEnvmapMgr.h"
#include "GlareMgr.h"
#include "PEffectMgr.h"
#include "ReflectMgr.h"

// Brings up the bloom, glare and post-effect managers at power-on, resets them when a game is
// initialised and adds the managers that live under the game's task.
void PostEffect_CreateRenderManagers(VlTask* parent)
{
    if (!parent) return;
    new_BloomMgr(parent);
    new_GlareMgr(parent);
    new_PEffectMgr(parent);
    BloomMgr_CalcCommonParam();
    GlareMgr_CalcCommonParam();
    PEffectMgr_CalcCommonParam();
}

void PostEffect_GameInit(VlTask* gameTask)
{
    PEffectMgr_CalcCommonParam();
    PEffectMgr_Off();
    BloomMgr_CalcCommonParam();
    BloomMgr_Off();
    GlareMgr_CalcCommonParam();
    if (!gameTask) return;
    new_BlurMgr(gameTask);
    new_DynamicEnvmapMgr(gameTask, 0);
    // The constructor overwrites pReflectMgr, so a second manager would cut the first off from the
    // ReflectMgr_ calls.
    if (!pReflectMgr) new_ReflectMgr(gameTask);
}

void PostEffect_GameStart() { PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION); }
