// The registered tables of the managers the lighting code hands values to,
// and the calls that forward to them (nothing without a registration).
#include "LightingPeers.h"

namespace LightingPeer {

namespace {
// Forwards each lighting call through one of six function tables that the managers register, so
// the callers need not name a manager's own functions. A Set...Mgr call stores a table's address
// in one of these pointers. A wrapper looks up its entry through PEER on every call, then calls it
// or falls back to zero or to doing nothing. EmptyPeers goes through the same tables to list what
// is still absent. The pointers are plain globals that own nothing, so a registration must not run
// at the same time as a wrapper on another thread.
const PEffectMgrFuncs* s_peffect = nullptr;
const BloomMgrFuncs*   s_bloom = nullptr;
const BlurMgrFuncs*    s_blur = nullptr;
const ShadowMgrFuncs*  s_shadow = nullptr;
const FogMgrFuncs*     s_fog = nullptr;
const LSMgrFuncs*      s_ls = nullptr;

// A registered entry of a table, or null.
#define PEER(table, entry) ((table) && (table)->entry ? (table)->entry : nullptr)
}  // namespace

// Only the address is kept, so the next wrapper call uses the new table, and a later change to an
// entry inside a registered table takes effect too.
void SetPEffectMgr(const PEffectMgrFuncs* f) { s_peffect = f; }
void SetBloomMgr(const BloomMgrFuncs* f) { s_bloom = f; }
void SetBlurMgr(const BlurMgrFuncs* f) { s_blur = f; }
void SetShadowMgr(const ShadowMgrFuncs* f) { s_shadow = f; }
void SetFogMgr(const FogMgrFuncs* f) { s_fog = f; }
void SetLSMgr(const LSMgrFuncs* f) { s_ls = f; }

namespace {
// Relies on the names t, out and manager of the function it is expanded in; ret and params play no
// part in the check. The literal "." and #name join into one string, so a null off entry in the
// bloom table gives "BloomMgr.off".
#define LIGHTING_PEER_EMPTY(ret, name, params) \
    if (!t.name) out.push_back(std::string(manager) + "." #name);
// Builds one AddEmpty overload for a table type; LIST is the name of that table's entry macro. A
// null table adds the bare manager name and returns before t is bound, because binding a reference
// through a null pointer is undefined.
#define LIGHTING_PEER_ENTRIES(Table, LIST)                                            \
    void AddEmpty(const char* manager, const Table* table, std::vector<std::string>& out) \
    {                                                                                  \
        if (!table) {                                                                  \
            out.emplace_back(manager);                                                 \
            return;                                                                    \
        }                                                                              \
        const Table& t = *table;                                                       \
        LIST(LIGHTING_PEER_EMPTY)                                                      \
    }
// The list macros are passed by name without parentheses, so they expand only in the body, where
// LIST is followed by its argument. Both helper macros must still be defined at these lines, so
// the #undef lines have to stay below them. A new manager needs a line here and a call in
// EmptyPeers.
LIGHTING_PEER_ENTRIES(PEffectMgrFuncs, LIGHTING_PEER_PEFFECT)
LIGHTING_PEER_ENTRIES(BloomMgrFuncs, LIGHTING_PEER_BLOOM)
LIGHTING_PEER_ENTRIES(BlurMgrFuncs, LIGHTING_PEER_BLUR)
LIGHTING_PEER_ENTRIES(ShadowMgrFuncs, LIGHTING_PEER_SHADOW)
LIGHTING_PEER_ENTRIES(FogMgrFuncs, LIGHTING_PEER_FOG)
LIGHTING_PEER_ENTRIES(LSMgrFuncs, LIGHTING_PEER_LS)
#undef LIGHTING_PEER_ENTRIES
#undef LIGHTING_PEER_EMPTY
}  // namespace

std::vector<std::string> EmptyPeers()
{
    std::vector<std::string> out;
    // The pointer's static type picks the overload, so even a null pointer reaches the right one.
    // Results follow this order, then the entry order: with only the fog table registered and its
    // fogSet null, the list is PEffectMgr, BloomMgr, BlurMgr, ShadowMgr, FogMgr.fogSet, LSMgr.
    AddEmpty("PEffectMgr", s_peffect, out);
    AddEmpty("BloomMgr", s_bloom, out);
    AddEmpty("BlurMgr", s_blur, out);
    AddEmpty("ShadowMgr", s_shadow, out);
    AddEmpty("FogMgr", s_fog, out);
    AddEmpty("LSMgr", s_ls, out);
    return out;
}

// The value goes through unclamped. Without an entry it is dropped, not kept for a manager that
// registers later, and the same holds for the other setters here.
void PEffectMgr_SetBrightParam(PxFloat32 v) { if (auto f = PEER(s_peffect, setBright)) f(v); }
void PEffectMgr_GetBrightParam(PxFloat32* v)
{
    // The else branch writes the output itself, so a caller may pass an uninitialised variable; v
    // must not be null.
    if (auto f = PEER(s_peffect, getBright)) f(v); else *v = 0.0f;
}
void PEffectMgr_SetContrastParam(PxFloat32 v) { if (auto f = PEER(s_peffect, setContrast)) f(v); }
void PEffectMgr_GetContrastParam(PxFloat32* v)
{
    if (auto f = PEER(s_peffect, getContrast)) f(v); else *v = 0.0f;
}
void PEffectMgr_SetSaturationParam(PxFloat32 v) { if (auto f = PEER(s_peffect, setSaturation)) f(v); }
void PEffectMgr_GetSaturationParam(PxFloat32* v)
{
    if (auto f = PEER(s_peffect, getSaturation)) f(v); else *v = 0.0f;
}
void PEffectMgr_SetColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (auto f = PEER(s_peffect, setColorFilter)) f(r, g, b);
}
void PEffectMgr_GetColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    // The chained assignment clears all three channels, so none keeps a stale value.
    if (auto f = PEER(s_peffect, getColorFilter)) f(r, g, b); else *r = *g = *b = 0.0f;
}
void PEffectMgr_SetBackBlurParam(const BBlurParam* p) { if (auto f = PEER(s_peffect, setBackBlur)) f(p); }
// Has no else branch: without an entry the record keeps what the caller put in it, so fill it
// before the call.
void PEffectMgr_GetBackBlurParam(BBlurParam* p) { if (auto f = PEER(s_peffect, getBackBlur)) f(p); }
void PEffectMgr_SetAddFogParam(AddFogParam* p) { if (auto f = PEER(s_peffect, setAddFog)) f(p); }
PxBool PEffectMgr_GetAddFogParam(AddFogParam* p)
{
    auto f = PEER(s_peffect, getAddFog);
    // A 0 can mean that the fog is off or that there is no entry; in the second case p has not
    // been written.
    return f ? f(p) : 0;
}
void PEffectMgr_SetDoFParam(const DoFParam* p) { if (auto f = PEER(s_peffect, setDoF)) f(p); }
void PEffectMgr_OnEach(PxSint32 type) { if (auto f = PEER(s_peffect, onEach)) f(type); }
PxBool PEffectMgr_IsOnEach(PxSint32 type) { auto f = PEER(s_peffect, isOnEach); return f ? f(type) : PxBool(0); }
void PEffectMgr_OffEach(PxSint32 type) { if (auto f = PEER(s_peffect, offEach)) f(type); }

void BloomMgr_GetParam(BloomParam* p) { if (auto f = PEER(s_bloom, getParam)) f(p); }
void BloomMgr_SetParam(const BloomParam* p) { if (auto f = PEER(s_bloom, setParam)) f(p); }
// p is forwarded untested, because null is a valid argument for this entry.
void BloomMgr_On(const BloomParam* p) { if (auto f = PEER(s_bloom, on)) f(p); }
void BloomMgr_Off() { if (auto f = PEER(s_bloom, off)) f(); }
PxBool BloomMgr_IsEnable() { auto f = PEER(s_bloom, isEnable); return f ? f() : PxBool(0); }
void BlurMgr_ReqRate(PxFloat32 rate, PxSint32 frames) { if (auto f = PEER(s_blur, reqRate)) f(rate, frames); }

void ShadowMgr_SetParam(const ShadowParam* p, PxSint32 id) { if (auto f = PEER(s_shadow, setParam)) f(p, id); }
void ShadowMgr_SetShadowMapKind(PxSint32 kind) { if (auto f = PEER(s_shadow, setShadowMapKind)) f(kind); }
void ShadowMgr_SetShadowPolygonOffsetFactor(PxFloat32 v) { if (auto f = PEER(s_shadow, setPolygonOffsetFactor)) f(v); }
void ShadowMgr_SetShadowPolygonOffsetUnits(PxFloat32 v) { if (auto f = PEER(s_shadow, setPolygonOffsetUnits)) f(v); }
void ShadowMgr_SetClipParam(PxFloat32 t, PxFloat32 bo, PxFloat32 l, PxFloat32 r, PxFloat32 fr, PxFloat32 ba)
{
    // Front comes before back here, whereas the bounding box getter below returns back before
    // front. All six are the same type, so the compiler cannot catch a swap.
    if (auto f = PEER(s_shadow, setClipParam)) f(t, bo, l, r, fr, ba);
}
void ShadowMgr_SetClipSize(PxFloat32 v) { if (auto f = PEER(s_shadow, setClipSize)) f(v); }
void ShadowMgr_SetClipCamOffset(PxFloat32 v) { if (auto f = PEER(s_shadow, setClipCamOffset)) f(v); }
void ShadowMgr_SetClipMode(PxSint32 mode) { if (auto f = PEER(s_shadow, setClipMode)) f(mode); }
void ShadowMgr_SetShadowColor(PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (auto f = PEER(s_shadow, setShadowColor)) f(id, r, g, b);
}
void ShadowMgr_GetShadowColor(PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    // Unlike the colour filter getter, this leaves r, g and b as they were when there is no entry.
    if (auto f = PEER(s_shadow, getShadowColor)) f(id, r, g, b);
}
PxFloat32 ShadowMgr_GetShadowPolygonOffsetFactor()
{
    auto f = PEER(s_shadow, getPolygonOffsetFactor);
    return f ? f() : 0.0f;
}
PxFloat32 ShadowMgr_GetShadowPolygonOffsetUnits()
{
    auto f = PEER(s_shadow, getPolygonOffsetUnits);
    return f ? f() : 0.0f;
}
void ShadowMgr_GetShadowBoundingBox(PxFloat32* t, PxFloat32* bo, PxFloat32* l, PxFloat32* r, PxFloat32* ba,
                                    PxFloat32* fr, PxSint32* dd, PxFloat32* sz, PxFloat32* of)
{
    // All nine outputs stay unwritten without an entry, so a caller that reads them afterwards
    // must set them first.
    if (auto f = PEER(s_shadow, getBoundingBox)) f(t, bo, l, r, ba, fr, dd, sz, of);
}
// Defines a whole getter, with type(0) as the answer when the entry is missing. The type is used
// as a functional cast, so it has to be a single name such as PxFloat32, not a pointer type or
// several words.
#define SHADOW_GETTER(name, entry, type)               \
    type name()                                        \
    {                                                  \
        auto f = PEER(s_shadow, entry);                \
        return f ? f() : type(0);                      \
    }
// Each line must agree with its declaration in the header, and its type with the return type of
// the table entry. A getter with parameters does not fit this macro.
SHADOW_GETTER(ShadowMgr_GetShadowNear, getNear, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowFar, getFar, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowFov, getFov, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowPositionX, getPositionX, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowPositionY, getPositionY, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowPositionZ, getPositionZ, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowRotateX, getRotateX, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowRotateY, getRotateY, PxFloat32)
SHADOW_GETTER(ShadowMgr_GetShadowKind, getShadowKind, PxSint32)
SHADOW_GETTER(ShadowMgr_GetShadowClipMode, getClipMode, PxSint32)
#undef SHADOW_GETTER

void FogMgr_SetFogEnable(PxBool on) { if (auto f = PEER(s_fog, setFogEnable)) f(on); }
PxBool FogMgr_GetFogEnable() { auto f = PEER(s_fog, getFogEnable); return f ? f() : PxBool(0); }
void FogMgr_FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fnear, PxFloat32 ffar, PxBool interpolate,
                   PxFloat32 frames)
{
    // The blend length is passed as a float here, while BlurMgr_ReqRate takes its frame count as
    // an integer.
    if (auto f = PEER(s_fog, fogSet)) f(r, g, b, fnear, ffar, interpolate, frames);
}

// The whole scattering state is read in one record but written back through the separate setters
// below.
void LSMgr_GetLightScatteringParam(LS_Param* p) { if (auto f = PEER(s_ls, getParam)) f(p); }
void LSMgr_SetLightScatteringEnable(PxBool on) { if (auto f = PEER(s_ls, setEnable)) f(on); }
void LSMgr_SetMonthAndDay(PxSint32 m, PxSint32 d) { if (auto f = PEER(s_ls, setMonthAndDay)) f(m, d); }
void LSMgr_SetHourAndMinute(PxSint32 h, PxSint32 m) { if (auto f = PEER(s_ls, setHourAndMinute)) f(h, m); }
void LSMgr_SetSolarIntensity(PxFloat32 v) { if (auto f = PEER(s_ls, setSolarIntensity)) f(v); }
void LSMgr_SetRayleighScatteringScale(PxFloat32 v) { if (auto f = PEER(s_ls, setRayleighScale)) f(v); }
void LSMgr_SetMieScatteringScaleAndEccentricity(PxFloat32 s, PxFloat32 e)
{
    // One entry takes both values, so changing one of them means passing the current value of the
    // other as well.
    if (auto f = PEER(s_ls, setMieScaleAndEccentricity)) f(s, e);
}
void LSMgr_SetTurbidity(PxFloat32 v) { if (auto f = PEER(s_ls, setTurbidity)) f(v); }
void LSMgr_SetInScatteringScale(PxFloat32 v) { if (auto f = PEER(s_ls, setInScatteringScale)) f(v); }
void LSMgr_SetOutScatteringScale(PxFloat32 v) { if (auto f = PEER(s_ls, setOutScatteringScale)) f(v); }
void LSMgr_SetNorthVecRot(PxFloat32 v) { if (auto f = PEER(s_ls, setNorthVecRot)) f(v); }
// The three channels travel as separate arguments, while LS_Param holds them as an array: index 0
// is r, 1 is g and 2 is b.
void LSMgr_SetWaveLength(PxFloat32 r, PxFloat32 g, PxFloat32 b) { if (auto f = PEER(s_ls, setWaveLength)) f(r, g, b); }
void LSMgr_SetVisualSensitivity(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (auto f = PEER(s_ls, setVisualSensitivity)) f(r, g, b);
}

}  // namespace LightingPeer
