// What the level runtime asks of the 3-D effect factory: a hit effect at a
// point facing a normal, and a named effect placed by a base and a bone
// matrix. The program's start-up (AppParticleInit) registers the particle
// factory's table; without a table the calls create nothing.
#pragma once
#include "PxMathTypes.h"

struct KalvretEffectFuncs {
    void (*createHit)(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale);
    void (*create3D)(const char* name, const PxMatrix& base, const PxMatrix& bone);
};
// Not copied: keep it alive. Null: effects create nothing.
void KalvretSetEffectFuncs(const KalvretEffectFuncs* funcs);

// Empty or null names create nothing. scale: uniform scale of the effect.
void KalvretEffect_CreateHit(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale = 1.0f);
void KalvretEffect_Create3D(const char* name, const PxMatrix& base, const PxMatrix& bone);
