// Start-up and exit of the particle runtime, and the seams it fills.
#include "AppParticle.h"

#include "AppPowerOnInit.h"
#include "KalvretActionMesh.h"
#include "KalvretEffect.h"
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

void CreateActionEffect(const char* name, const PxMatrix* base, const PxMatrix* bone)
{
    if (name && name[0] && base && bone) npFactory::instance()->Create3DAt(name, *base, *bone);
}

void PlayActionSound(PxSint32 no)
{
    if (pSoundMgr) SoundMgr_Play(no);
}

PxSint32 PreloadEffects() { return npFactory::instance()->Preload(); }

const KalvretEffectFuncs kEffects = {&CreateHit, &Create3D};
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
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(&kTriggers);
    AppPowerOnInitSetPreloadEffects(&PreloadEffects);
}

void AppParticleExit()
{
    AppPowerOnInitSetPreloadEffects(nullptr);
    Kalvret::NativeData::KalvretActionMeshSetTriggerOut(nullptr);
    KalvretSetEffectFuncs(nullptr);
    if (npFactory::exists()) npFactory::instance()->SetManager(nullptr, false);
}
