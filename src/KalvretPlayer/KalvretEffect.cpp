// The effect seam: the registered table, or nothing created.
#include "KalvretEffect.h"

namespace {
// Forwards effect requests to a registered table of functions, held by address. Each call tests
// the table, then the entry, then its own arguments, so a table may leave entries null and those
// requests do nothing.
const KalvretEffectFuncs* s_funcs = nullptr;   // AppParticleInit registers the factory's
bool Named(const char* name) { return name && name[0]; }
}  // namespace

void KalvretSetEffectFuncs(const KalvretEffectFuncs* funcs) { s_funcs = funcs; }

void KalvretEffect_CreateHit(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale)
{
    if (s_funcs && s_funcs->createHit && Named(name)) s_funcs->createHit(name, pos, normal, scale);
}

void KalvretEffect_Create3D(const char* name, const PxMatrix& base, const PxMatrix& bone)
{
    if (s_funcs && s_funcs->create3D && Named(name)) s_funcs->create3D(name, base, bone);
}

KalvretEffectHandle KalvretEffect_Create3DKept(const char* name, const PxMatrix* world)
{
    // A null world stops here because the effect may go on reading the matrix through this
    // pointer.
    if (s_funcs && s_funcs->create3DKept && Named(name) && world) return s_funcs->create3DKept(name, world);
    return nullptr;
}

void KalvretEffect_Destroy(KalvretEffectHandle effect)
{
    if (s_funcs && s_funcs->destroy && effect) s_funcs->destroy(effect);
}
