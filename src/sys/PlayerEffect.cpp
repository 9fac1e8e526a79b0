// The players' effect seam: the registered factory or nothing.
#include "PlayerEffect.h"

namespace {
const PlayerEffectFuncs* s_funcs = nullptr;   // the particle runtime fills it
// The null test must come first, since name[0] reads through the pointer.
bool Named(const char* name) { return name && name[0]; }
}  // namespace

void PlayerEffect_SetFuncs(const PlayerEffectFuncs* funcs) { s_funcs = funcs; }

void PlayerEffect_CreateHit(const char* name, const PxVector& direction, const PxVector& position)
{
    if (Named(name) && s_funcs && s_funcs->createHit) s_funcs->createHit(name, direction, position);
}

void PlayerEffect_Create2D(const char* name, PxFloat32 x, PxFloat32 y)
{
    if (Named(name) && s_funcs && s_funcs->create2D) s_funcs->create2D(name, x, y);
}

void PlayerEffect_Create2DScreen(const char* name, PxSint32 pid)
{
    if (Named(name) && s_funcs && s_funcs->create2DScreen) s_funcs->create2DScreen(name, pid);
}

PlayerEffectHandle PlayerEffect_Create2DScreenKept(const char* name, PxSint32 pid)
{
    // The whole && chain is the condition of the ?:, so a bad name, no table or a null member all
    // give a null handle. The member defaults to null, so a table that omits it is still valid.
    return Named(name) && s_funcs && s_funcs->create2DScreenKept ? s_funcs->create2DScreenKept(name, pid) : nullptr;
}

void PlayerEffect_Create3D(const char* name, const PxMatrix& placement)
{
    if (Named(name) && s_funcs && s_funcs->create3D) s_funcs->create3D(name, placement);
}

void PlayerEffect_Destroy(PlayerEffectHandle effect)
{
    // The handle goes to the table registered now, which need not be the one that created it.
    if (effect && s_funcs && s_funcs->destroy) s_funcs->destroy(effect);
}
