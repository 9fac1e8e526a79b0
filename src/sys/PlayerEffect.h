// The effects a player shows itself: hit effects at a point, 2-D effects at
// the aim point or over the player's part of the screen, 3-D effects placed
// by a matrix (the firing line), and the rage screen effect that it keeps and
// destroys. The particle runtime registers its factory at start-up; until
// then nothing is created and every handle is null.
#pragma once
#include "PxMathTypes.h"

typedef void* PlayerEffectHandle;   // null: none

struct PlayerEffectFuncs {
    void (*createHit)(const char* name, const PxVector& direction, const PxVector& position);
    void (*create2D)(const char* name, PxFloat32 x, PxFloat32 y);   // screen centre 0, y upwards, pixels
    // pid 0 or 1: that player's half; -1: the whole screen. The effect runs
    // out by itself.
    void (*create2DScreen)(const char* name, PxSint32 pid);
    void (*create3D)(const char* name, const PxMatrix& placement);
    void (*destroy)(PlayerEffectHandle effect);
    // The same as create2DScreen, kept until the caller destroys it.
    PlayerEffectHandle (*create2DScreenKept)(const char* name, PxSint32 pid) = nullptr;
};
// Not copied: keep it alive. Null: create nothing.
void PlayerEffect_SetFuncs(const PlayerEffectFuncs* funcs);

// Empty or null names create nothing.
void PlayerEffect_CreateHit(const char* name, const PxVector& direction, const PxVector& position);
void PlayerEffect_Create2D(const char* name, PxFloat32 x, PxFloat32 y);
void PlayerEffect_Create2DScreen(const char* name, PxSint32 pid);
void PlayerEffect_Create3D(const char* name, const PxMatrix& placement);
PlayerEffectHandle PlayerEffect_Create2DScreenKept(const char* name, PxSint32 pid);   // null: none
void PlayerEffect_Destroy(PlayerEffectHandle effect);   // null: nothing
