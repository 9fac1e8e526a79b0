// What the level runtime asks of the 3-D effect factory: a hit effect at a
// point facing a normal, a named effect placed by a base and a bone matrix,
// and a named effect kept at a matrix until its creator destroys it (a
// rocket's trail). The program's start-up (AppParticleInit) registers the
// particle factory's table; without a table the calls create nothing and
// every handle is null.
#pragma once
#include "PxMathTypes.h"

typedef void* KalvretEffectHandle;   // null: none

struct KalvretEffectFuncs {
    void (*createHit)(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale);
    void (*create3D)(const char* name, const PxMatrix& base, const PxMatrix& bone);
    // Follows *world where the effect's descriptor asks for tracking: world
    // must outlive the effect.
    KalvretEffectHandle (*create3DKept)(const char* name, const PxMatrix* world) = nullptr;
    // An effect that has already run out is left alone.
    void (*destroy)(KalvretEffectHandle effect) = nullptr;
};
// Not copied: keep it alive. Null: effects create nothing.
void KalvretSetEffectFuncs(const KalvretEffectFuncs* funcs);

// Empty or null names create nothing. scale: uniform scale of the effect.
void KalvretEffect_CreateHit(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale = 1.0f);
void KalvretEffect_Create3D(const char* name, const PxMatrix& base, const PxMatrix& bone);
// Kept until KalvretEffect_Destroy; world as for create3DKept. Null: none.
KalvretEffectHandle KalvretEffect_Create3DKept(const char* name, const PxMatrix* world);
void KalvretEffect_Destroy(KalvretEffectHandle effect);   // null: nothing
