// What the game's own effect modules share: the managers they drive (one
// table of entry points, the real facades unless a test installs its own),
// the refusal of a module whose manager is not running, the extern control
// slots in their two conventions, and the table of the game's module ids.
// Sections: [managers] [extern slots] [module table]
#pragma once
#include "FnmCurve.h"
#include "LightingPeers.h"
#include "PxMathTypes.h"
#include "PxTypes.h"

class FnkMomServer;
struct BlurParam;
struct DoFParam;
struct LightScatteringParam;
struct GlareParam;
struct DynamicEnvmapParam;

// ---- [managers] ----------------------------------------------------------------

enum FnrGameMgrKind : PxSint32 {
    FNR_MGR_PEFFECT = 0,   // the post-effect manager
    FNR_MGR_GLARE,
    FNR_MGR_LIGHT,
    FNR_MGR_FOG,
    FNR_MGR_LS,            // sky light scattering
    FNR_MGR_SHADOW,
    FNR_MGR_ENV,           // the render passes
    FNR_MGR_DENVMAP,       // the dynamic environment map
    FNR_MGR_KIND_NUM,
};

// The managers' facade entry points the game modules call; every entry is set.
struct FnrGameMgrCalls {
    PxBool (*Running)(PxSint32 kind);   // FnrGameMgrKind
    void (*PEffectOn)();
    void (*PEffectOnEach)(PxSint32 type);
    void (*PEffectOffAll)();
    void (*PEffectSetBlurParam)(BlurParam* p);
    void (*PEffectSetMonoParam)(PxFloat32 rate);
    void (*PEffectSetSepiaParam)(PxFloat32 rate);
    void (*PEffectSetSolarizationParam)(PxFloat32 r, PxFloat32 g, PxFloat32 b);
    void (*PEffectSetPostarizationParam)(PxFloat32 divide);
    void (*PEffectSetMosaicParam)(PxFloat32 w, PxFloat32 h);
    void (*PEffectSetLightScatteringParam)(LightScatteringParam* p);
    void (*PEffectSetDoFParam)(const DoFParam* p);
    void (*GlareOn)(GlareParam* p);
    void (*GlareOff)();
    void (*ToneGlareOn)(GlareParam* p);
    void (*ToneGlareOff)();
    void (*GlareSetParam)(GlareParam* p);
    void (*GlareSetToneRate)(PxFloat32 v);
    void (*GlareSetTint)(PxFloat32 v);
    PxBool (*LightSetPointLight)(PxSint32 scene, PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b, const PxVector* pos,
                                 PxFloat32 range, PxFloat32 rangeFar, PxFloat32 interp);
    PxBool (*LightSetGlobalAmbient)(PxSint32 scene, PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 interp);
    PxBool (*FogOff)();
    void (*FogSetEnable)(PxBool on);
    PxBool (*FogSet)(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fogNear, PxFloat32 fogFar, PxBool interp,
                     PxFloat32 interpFrame);
    void (*LSSetSolarIntensity)(float v);
    void (*LSSetRayleighScatteringScale)(float v);
    void (*LSSetMieScatteringScaleAndEccentricity)(float scale, float g);
    void (*LSSetTurbidity)(float v);
    void (*LSSetInScatteringScale)(float v);
    void (*LSSetOutScatteringScale)(float v);
    PxSint32 (*LSSetMonthAndDay)(PxSint32 month, PxSint32 day);
    void (*LSSetHourAndMinute)(PxSint32 hour, PxSint32 minute);
    void (*LSSetLatitudeAndLongitude)(float lat, float lon);
    void (*LSSetStandardLongitude)(float v);
    void (*LSSetWaveLength)(float r, float g, float b);
    void (*LSSetVisualSensitivity)(float r, float g, float b);
    void (*LSSetNorthVecRot)(float v);
    PxBool (*LSGetSkyUserUniform)(ZtVectorQNGL& u);
    PxBool (*LSGetGroundUserUniform)(ZtVectorQNGL& u);
    PxBool (*ShadowEnable)(PxSint32 id);
    PxBool (*ShadowDisable)(PxSint32 id);
    void (*ShadowSetShadowMatrix)(const PxMatrix* mat);
    void (*ShadowInitAABox)(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                            PxFloat32 back);
    PxBool (*ShadowSetParam)(const LightingPeer::ShadowParam* p, PxSint32 id);
    void (*ShadowSetShadowMapKind)(PxSint32 kind);
    // Render pass envId (ENV_ID_*): an immediate user uniform, the scene
    // runtime's texture level-of-detail bias (nothing without one).
    void (*EnvSetUserUniform)(PxSint32 envId, PxSint32 n, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w);
    void (*EnvSetTexLodBias)(PxSint32 envId, PxFloat32 bias);
    void (*DEnvmapSet)(const DynamicEnvmapParam* p);
    PxBool (*DEnvmapGetParam)(DynamicEnvmapParam* p);
    PxBool (*LightSetParallelLight)(PxSint32 scene, PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                    const PxVector* vec, PxFloat32 interp, PxSint32 tgtScene, PxSint32 tgtId);
    PxBool (*LightGetGlobalAmbient)(PxSint32 scene, PxFloat32* r, PxFloat32* g, PxFloat32* b);
    PxBool (*LightGetParallelLight)(PxSint32 scene, PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b, PxVector* vec);
};

// The table in force: the real facades, or the one a test installed (not
// copied; null restores the real facades).
const FnrGameMgrCalls& FnrGameMgr();
void FnrSetGameMgrCalls(const FnrGameMgrCalls* calls);
const FnrGameMgrCalls& FnrRealGameMgrCalls();

// The manager's name as the refusal message gives it.
const char* FnrGameMgrName(PxSint32 kind);

// True when the manager runs. Otherwise the module is refused: it prints
// "FNR: module %u needs the %s manager, which is not running" once, sets its
// error bit and does nothing from then on (the leaf and the other modules go on).
bool FnrNeedMgr(_fnkMomBase* mom, QmUint32 momId, PxSint32 kind);

// ---- [extern slots] --------------------------------------------------------------

// Values sent by the send-parameter modules before the module in its chain;
// they live for one frame. Override slots are cleared to a marker and read
// as "not sent" while they hold it; additive slots sum what is sent.
template <unsigned N>
struct FnrExternSlots {
    float v[N];
    void Clear(float marker)
    {
        for (float& x : v) x = marker;
    }
    void Set(unsigned no, float value)
    {
        if (no < N) v[no] = value;
    }
    void Add(unsigned no, float value)
    {
        if (no < N) v[no] += value;
    }
    // The sent value, or `own` when the slot still holds the marker.
    float Or(unsigned no, float marker, float own) const { return v[no] != marker ? v[no] : own; }
};

// ---- [module table] ----------------------------------------------------------------

struct FnrGameMomRow {
    QmUint32 id;
    char     tag[5];
    const char* name;
    bool     draws;
};

// Every game module id with its tag and class, in id order; ids 10101 and 10156 are unused.
extern const FnrGameMomRow kFnrGameMomTable[27];

// Registers the game's 27 modules with the registry (the effect manager's
// start-up calls it through its hook); false when any was refused.
bool FnrAttachGameMomentums(FnkMomServer* server);

// Makes the effect manager register the game's modules (FnvMgrSetMomentumHook);
// the program's entry calls it before the start-up makes the manager.
void FnrRegisterGameMomentumHook();
