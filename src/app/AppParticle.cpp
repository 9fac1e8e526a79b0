// Start-up and exit of the particle runtime, and the seams it fills.
#include "AppParticle.h"

#include "AppPowerOnInit.h"
#include "KalvretActionMesh.h"
#include "KalvretEffect.h"
#include "PlayerEffect.h"
#include "mode/GameMgr.h"
#include "fnr/npFactory.h"
#include "sound/SoundMgr.h"

namespace {

void CreateHit(const char* name, const ZtVectorQNGL& pos, const ZtVectorQNGL& normal, float scale)
{
    npFactory* f = npFactory::instance();
    if (scale == 1.0f) f->CreateHit(name, normal, pos);
    else f->CreateHit(name, normal, pos, scale);
}

// The callers' matrices may not outlive the effect: it takes a copy.
void Create3D(const char* name, const PxMatrix& base, const PxMatrix& bone)
{
    npFactory::instance()->Create3DAt(name, base, bone);
}

// The factory keeps world's address where the effect tracks it.
KalvretEffectHandle Create3DKept(const char* name, const PxMatrix* world)
{
    return npFactory::instance()->Create3D(name, *world);
}

void CreateActionEffect(const char* name, const PxMatrix* base, const PxMatrix* bone)
{
    if (name && name[0] && base && bone) npFactory::instance()->Create3DAt(name, *base, *bone);
}

void PlayActionSound(PxSint32 no)
{
    if (pSoundMgr) SoundMgr_Play(no);
}

PxSint32 PreloadEffects() { return npFactory::instance()->Preload(); }
PxSint32 WarmUpEffects() { return npFactory::instance()->WarmUp(); }

// The players' shot marks and screen effects.
void PlayerHit(const char* name, const PxVector& direction, const PxVector& position)
{
    npFactory::instance()->CreateHit(name, direction, position);
}
void Player2D(const char* name, PxFloat32 x, PxFloat32 y) { npFactory::instance()->Create2D(name, x, y); }
PlayerEffectHandle Player2DScreenKept(const char* name, PxSint32 pid)
{
    npFactory* f = npFactory::instance();
    return pid == 0 || pid == 1 ? f->Create2D(name, int(pid)) : f->Create2D(name);
}
void Player2DScreen(const char* name, PxSint32 pid) { Player2DScreenKept(name, pid); }
void Player3D(const char* name, const PxMatrix& placement)
{
    npFactory::instance()->Create3DAt(name, placement, PX_UNIT_MATRIX);
}
// The kept effects of the players and the level runtime. An effect that has
// already run out and been deleted is no longer listed: the handle is only
// compared, never followed.
void DestroyEffect(void* effect)
{
    ostrelManager* manager = npFactory::instance()->GetManager();
    auto* particle = static_cast<ostrelParticle*>(effect);
    if (manager && particle && manager->Remove(particle)) delete particle;
}

const KalvretEffectFuncs kEffects = {&CreateHit, &Create3D, &Create3DKept, &DestroyEffect};
const PlayerEffectFuncs kPlayerEffects = {&PlayerHit,  &Player2D,      &Player2DScreen,
                                          &Player3D,   &DestroyEffect, &Player2DScreenKept};
const Kalvret::NativeData::ActionMeshTriggerOut kTriggers = {&CreateActionEffect, &PlayActionSound};

}  // namespace

void AppParticleInit(const char* dataRoot)
{
    npFactory* factory = npFactory::instance();
    if (dataRoot) factory->SetDataRoot(dataRoot);
    auto* manager = new ostrelManager;
    manager->Initialize();
    factory->Build(0);
    factory->SetManager(manager, false);
    KalvretSetEffectFuncs(&kEffects);
    PlayerEffect_SetFuncs(&kPlayerEffects);
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(&kTriggers);
    AppPowerOnInitSetPreloadEffects(&PreloadEffects);
    GameMgr_SetEffectPrefetch(&WarmUpEffects);
}

void AppParticleExit()
{
    AppPowerOnInitSetPreloadEffects(nullptr);
    GameMgr_SetEffectPrefetch(nullptr);
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(nullptr);
    KalvretSetEffectFuncs(nullptr);
    PlayerEffect_SetFuncs(nullptr);
    if (npFactory::exists()) npFactory::instance()->SetManager(nullptr, false);
}
