// The game modules' manager table, their refusal, the module id table and
// their registration.
#include "FnrGameMom.h"

#include "FnkMomServer.h"
#include "fnr/FnvMgr.h"
#include "FnrBlurBelt2Mom.h"
#include "FnrLightMom.h"
#include "FnrLightParticleMom.h"
#include "FnrMotionMom.h"
#include "FnrParallelLightMom.h"
#include "FnrPostEffectMom.h"
#include "FnrRenderParamMom.h"
#include "FnrScratchMom.h"
#include "FnrTexScreenMom.h"
#include "FnrTextureCopyMom.h"
#include "FnrTextureSwapMom.h"
#include "DvEnv.h"
#include "DynamicEnvmapMgr.h"
#include "EnvMgr.h"
#include "QmkEnv.h"
#include "atmos/FogMgr.h"
#include "GlareMgr.h"
#include "ls/LSMgr.h"
#include "shadow/ShadowMgr.h"
#include "LightMgr.h"
#include "PEffectMgr.h"
#include "PxError.h"

#include <iterator>

namespace {

// Looks at the manager pointers on each call and keeps no result, so a manager made or destroyed
// later is noticed. An unknown kind counts as not running, which makes FnrNeedMgr refuse the
// module.
PxBool RealRunning(PxSint32 kind)
{
    switch (kind) {
    case FNR_MGR_PEFFECT: return pEffectMgr != nullptr;
    case FNR_MGR_GLARE: return pGlareMgr != nullptr;
    case FNR_MGR_LIGHT: return pLightMgr != nullptr;
    case FNR_MGR_FOG: return pFogMgr != nullptr;
    case FNR_MGR_LS: return g_pLSMgr != nullptr;
    case FNR_MGR_SHADOW: return pShadowMgr != nullptr;
    case FNR_MGR_ENV: return g_EnvMgr != nullptr;
    case FNR_MGR_DENVMAP: return DynamicEnvmapMgr_Get() != nullptr;
    default: return 0;
    }
}

// A running environment manager does not guarantee that this pass exists, so the pass is looked up
// on each call and a missing one is ignored.
void RealEnvSetUserUniform(PxSint32 envId, PxSint32 n, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w)
{
    if (DvEnv* env = EnvMgr_GetEnvPtr(envId)) env->SetUserUniform(n, x, y, z, w, DV_USERUNIFORMTYPE_IMMEDIATE);
}

// Needs one step more than the user uniform: the pass must exist and must also have a
// scene-runtime environment. If either is absent, the bias is dropped silently.
void RealEnvSetTexLodBias(PxSint32 envId, PxFloat32 bias)
{
    DvEnv* env = EnvMgr_GetEnvPtr(envId);
    if (QmkEnv* q = env ? env->GetQmkEnv() : nullptr) q->SetTexLodBias(bias);
}

// Filled by position, so the order must match the fields of FnrGameMgrCalls exactly. Many
// neighbours share a signature, such as GlareMgr_SetToneRate and GlareMgr_SetTint, and swapping
// them would still compile. A new field needs its function at the same place here; an entry left
// off the end would become a null pointer without a compile error being required.
const FnrGameMgrCalls kReal = {
    RealRunning,
    PEffectMgr_On,
    PEffectMgr_OnEach,
    PEffectMgr_OffAll,
    PEffectMgr_SetBlurParam,
    PEffectMgr_SetMonoParam,
    PEffectMgr_SetSepiaParam,
    PEffectMgr_SetSolarizationParam,
    PEffectMgr_SetPostarizationParam,
    PEffectMgr_SetMosaicParam,
    PEffectMgr_SetLightScatteringParam,
    PEffectMgr_SetDoFParam,
    GlareMgr_On,
    GlareMgr_Off,
    GlareMgr_ToneGlareOn,
    GlareMgr_ToneGlareOff,
    GlareMgr_SetParam,
    GlareMgr_SetToneRate,
    GlareMgr_SetTint,
    LightMgr_SetPointLight,
    LightMgr_SetGlobalAmbient,
    FogMgr_FogOff,
    FogMgr_SetFogEnable,
    FogMgr_FogSet,
    LSMgr_SetSolarIntensity,
    LSMgr_SetRayleighScatteringScale,
    LSMgr_SetMieScatteringScaleAndEccentricity,
    LSMgr_SetTurbidity,
    LSMgr_SetInScatteringScale,
    LSMgr_SetOutScatteringScale,
    LSMgr_SetMonthAndDay,
    LSMgr_SetHourAndMinute,
    LSMgr_SetLatitudeAndLongitude,
    LSMgr_SetStandardLongitude,
    LSMgr_SetWaveLength,
    LSMgr_SetVisualSensitivity,
    LSMgr_SetNorthVecRot,
    LSMgr_GetSkyUserUniform,
    LSMgr_GetGroundUserUniform,
    ShadowMgr_Enable,
    ShadowMgr_Disable,
    ShadowMgr_SetShadowMatrix,
    ShadowMgr_InitAABox,
    ShadowMgr_SetParam,
    ShadowMgr_SetShadowMapKind,
    RealEnvSetUserUniform,
    RealEnvSetTexLodBias,
    DynamicEnvmapMgr_Set,
    DynamicEnvmapMgr_GetParam,
    LightMgr_SetParallelLight,
    LightMgr_GetGlobalAmbient,
    LightMgr_GetParallelLight,
};

// Never null: it starts at kReal and the setter turns null back into kReal, so readers use it
// unchecked. An installed table is only pointed to and must outlive its use.
const FnrGameMgrCalls* s_calls = &kReal;

// Indexed by FnrGameMgrKind, so FNR_MGR_FOG, which is 3, gives "fog". The assertion below checks
// only the number of names, so a kind inserted in the middle needs its name inserted at the same
// position.
constexpr const char* kMgrName[] = {"post effect", "glare", "light", "fog", "light scattering", "shadow", "render pass", "dynamic environment map"};
static_assert(std::size(kMgrName) == FNR_MGR_KIND_NUM);

}  // namespace

const FnrGameMgrCalls& FnrGameMgr() { return *s_calls; }
void FnrSetGameMgrCalls(const FnrGameMgrCalls* calls) { s_calls = calls ? calls : &kReal; }
// Gives the real table even while another is installed, so a replacement can begin as a copy of it
// and change single entries.
const FnrGameMgrCalls& FnrRealGameMgrCalls() { return kReal; }

const char* FnrGameMgrName(PxSint32 kind)
{
    // The kind is signed, so both ends are checked. FNR_MGR_KIND_NUM itself, 8, already gives
    // "unknown".
    return kind >= 0 && kind < FNR_MGR_KIND_NUM ? kMgrName[kind] : "unknown";
}

// Called by a module before it uses a manager. If module 400 asks for the fog manager while there
// is none, the first call prints the message and sets the error bit; the next call stops at
// CheckError and prints nothing. The refusal therefore lasts even if the manager starts later. A
// module that already had an error for another reason is turned away without a message.
bool FnrNeedMgr(_fnkMomBase* mom, QmUint32 momId, PxSint32 kind)
{
    if (mom->CheckError()) return false;
    // Asks the table in force, so an installed table also decides which managers count as running.
    if (s_calls->Running(kind)) return true;
    PxErrorPrint("FNR: module %u needs the %s manager, which is not running", unsigned(momId), FnrGameMgrName(kind));
    mom->SetError();
    return false;
}

// ---- module table ----------------------------------------------------------------

const FnrGameMomRow kFnrGameMomTable[27] = {
    {370, "MPLD", "_app_fnmPointLightDirect", true},
    {371, "MPRD", "_app_fnmParallelLightDirect", true},
    {372, "MALD", "_app_fnmAmbientLightDirect", true},
    {400, "MFGS", "_app_fnmFogSetR", true},
    {5000, "MMTS", "_fnmCameraNoAspectMotionSet", false},
    {5001, "MALD", "_app_fnmPostEffect2", false},
    {5003, "MPRD", "_fnmShadowSet", true},
    {5004, "MPRD", "_fnmShadowCtrl", true},
    {5021, "MPBE", "_fnmTexScreen_2", true},
    {5022, "MPBE", "_fnmTexScreenP", true},
    {5031, "MBBT", "_fnmBlurBelt2", true},
    {5032, "SCRT", "_fnmScratch", true},
    {5080, "MRER", "_fnmTranslateErase", false},
    {10100, "MPRD", "_fnmUserUniformSet", false},
    {10102, "MPRD", "_fnmUserProfileSet", false},
    {10103, "MMTT", "_fnmModelMotionTypeSet", false},
    {10150, "TRSR", "_fnmWaterCtrl", true},
    {10151, "TRSR", "_fnmTextureAdd", true},
    {10152, "DEMC", "_fnmDEnvmapCtrl", false},
    {10153, "EUUS", "_fnmEnvUserUniformSet", false},
    {10154, "ELBS", "_fnmEnvLodBiasSet", false},
    {10155, "MPBN", "_fnmParticleBillboardPVN_TG", true},
    {10157, "VMCT", "_fnmVelocityMapCtrl", false},
    {10310, "MLSC", "_fnmLightScattering", false},
    {10311, "MLSA", "_fnmLightScatteringAssist", false},
    {810003, "TRSR", "_fnmTextureSwap", true},
    {810004, "TRSR", "_fnmTextureCopy", true},
};

// ---- registration ----------------------------------------------------------------

namespace {

// Pairs a module's factory with the function that returns its id, the two things AttachMomentum
// takes. The id comes from the class here but is a literal in kFnrGameMomTable, and nothing
// compares the two lists, so adding a module or changing an id means editing both.
struct GameMomEntry {
    FnkMomentumSetup setUp;
    QmUint32 (*getId)();
};

// The game's modules, in the registration order of the start-up.
const GameMomEntry kGameMoms[] = {
    {_fnmTranslateErase::SetUp, _fnmTranslateErase::GetId},
    {_app_fnmPointLightDirect::SetUp, _app_fnmPointLightDirect::GetId},
    {_app_fnmParallelLightDirect::SetUp, _app_fnmParallelLightDirect::GetId},
    {_app_fnmAmbientLightDirect::SetUp, _app_fnmAmbientLightDirect::GetId},
    {_app_fnmFogSetR::SetUp, _app_fnmFogSetR::GetId},
    {_fnmCameraNoAspectMotionSet::SetUp, _fnmCameraNoAspectMotionSet::GetId},
    {_fnmTexScreen_2::SetUp, _fnmTexScreen_2::GetId},
    {_fnmTexScreenP::SetUp, _fnmTexScreenP::GetId},
    {_fnmTextureSwap::SetUp, _fnmTextureSwap::GetId},
    {_fnmTextureCopy::SetUp, _fnmTextureCopy::GetId},
    {_app_fnmPostEffect2::SetUp, _app_fnmPostEffect2::GetId},
    {_fnmBlurBelt2::SetUp, _fnmBlurBelt2::GetId},
    {_fnmShadowSet::SetUp, _fnmShadowSet::GetId},
    {_fnmShadowCtrl::SetUp, _fnmShadowCtrl::GetId},
    {_fnmScratch::SetUp, _fnmScratch::GetId},
    {_fnmUserUniformSet::SetUp, _fnmUserUniformSet::GetId},
    {_fnmUserProfileSet::SetUp, _fnmUserProfileSet::GetId},
    {_fnmModelMotionTypeSet::SetUp, _fnmModelMotionTypeSet::GetId},
    {_fnmWaterCtrl::SetUp, _fnmWaterCtrl::GetId},
    {_fnmTextureAdd::SetUp, _fnmTextureAdd::GetId},
    {_fnmDEnvmapCtrl::SetUp, _fnmDEnvmapCtrl::GetId},
    {_fnmEnvUserUniformSet::SetUp, _fnmEnvUserUniformSet::GetId},
    {_fnmEnvLodBiasSet::SetUp, _fnmEnvLodBiasSet::GetId},
    {_fnmParticleBillboardPVN_TG::SetUp, _fnmParticleBillboardPVN_TG::GetId},
    {_fnmVelocityMapCtrl::SetUp, _fnmVelocityMapCtrl::GetId},
    {_fnmLightScattering::SetUp, _fnmLightScattering::GetId},
    {_fnmLightScatteringAssist::SetUp, _fnmLightScatteringAssist::GetId},
};

}  // namespace

bool FnrAttachGameMomentums(FnkMomServer* server)
{
    if (!server) return false;
    bool ok = true;
    // The call stands left of the &&, so one refused module does not keep the later ones from
    // being registered. With the tenth of 27 refused, the other 17 are still attempted and the
    // result is false; those already attached are not removed.
    for (const GameMomEntry& e : kGameMoms) ok = server->AttachMomentum(e.setUp, e.getId) && ok;
    return ok;
}

// Only hands over the function; nothing is registered until the effect manager calls it with its
// server.
void FnrRegisterGameMomentumHook() { FnvMgrSetMomentumHook(FnrAttachGameMomentums); }
