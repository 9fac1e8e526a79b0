// The managers that lighting scenes, interpolated shader parameters and the
// lighting script commands hand their values to, as the lighting code calls
// them: post effects, bloom, motion blur, shadows, fog and sky scattering.
// Each manager registers its table here when it starts (the shadow, fog and
// scattering tables at start-up, GameAtmosphere_Register, their facades
// answering for a missing manager); until then, and for any null entry, a
// call does nothing and a getter answers as the manager's own facade does
// without its manager (zeros, records left unchanged).
// The records are the managers' parameter records as the lighting code fills them.
#pragma once
#include "PxMathTypes.h"

#include <string>
#include <vector>

namespace LightingPeer {

// ---- records ----------------------------------------------------------------------
struct BloomParam {
    // A change of the three bloom values alone still passes the whole record, so the fields of the
    // next line travel with it in BloomMgr_SetParam and BloomMgr_On.
    PxFloat32 BloomLimit, BloomWidth, BloomPower;
    PxFloat32 Bright, Contrast, Saturation, FilterR, FilterG, FilterB;   // filled by the bloom manager
};
struct BBlurParam {
    // The same record serves the setter and the getter, so one value can be changed by reading,
    // editing and writing back. Initialise it first, as the getter may leave it unwritten.
    PxFloat32 Power, Steep, Scale, Bias;
};
struct AddFogParam {
    // LightingParam holds this record by value, so a field added here also changes the size and
    // layout of that struct.
    PxSint32  bYFog;   // 1 height fog, 0 distance fog
    PxFloat32 FogStart, FogChange, FogEnd;
    PxFloat32 StartRate, ChangeRate, EndRate;
    PxFloat32 FogColorR, FogColorG, FogColorB;
};
struct DoFParam {
    // There is a setter but no getter for this record, so the current values cannot be read back
    // through these calls, and each set must supply all five.
    PxFloat32 BlurWidth, FocusNearStart, FocusNearEnd, FocusFarStart, FocusFarEnd;
};
struct LS_Param {
    // Used only for reading: no entry takes this record as input. The three longitude and latitude
    // fields have no setter in the scattering table, so editing them in a copy has no way back to
    // the manager.
    PxBool    m_bSwitch;
    PxFloat32 m_standardLongitude, m_latitude, m_longitude;
    PxSint32  m_month, m_day, m_hour, m_minute;
    PxFloat32 m_north_rot;
    PxFloat32 m_waveLength[3];
    PxFloat32 m_visualSensitivity[3];
    PxFloat32 m_solarIntensity, m_rsScale, m_msScale, m_eccentricity, m_turbidity;
    PxFloat32 m_inScatteringScale, m_outScatteringScale;
};
// An unscoped enum with a fixed underlying type: its name is visible throughout LightingPeer and
// converts to PxSint32 without a cast.
enum : PxSint32 { SHADOWMGR_SHADOW_PARAREL = 0 };
struct ShadowParam {
    PxSint32  Type;
    PxVector  Pos, Dir;
    // A quarter turn is 65536 / 4 = 16384. The getter for the field of view returns a PxFloat32
    // instead, so do not copy one into the other without checking the unit.
    ZtAngle32 FoV;   // 65536 units a turn
    PxFloat32 zNear, zFar;
    PxFloat32 ShadowR, ShadowG, ShadowB;
    PxBool    auto_shadow_clip;
};
// The underlying type is the one onEach, offEach and isOnEach take, so these pass without a cast.
// The wrappers do not check the range of the number they forward.
enum : PxSint32 { PEFFECT_TYPE_FOG = 22, PEFFECT_TYPE_DOF = 24 };

// ---- tables ---------------------------------------------------------------------------
// Each table is one list of its entries (return type, name, parameters),
// expanded into the table's members and into EmptyPeers' check, so that an
// entry added to a table is checked too. A manager fills every entry of its
// table; a test fake may leave some null.
#define LIGHTING_PEER_PEFFECT(X)                                                                     \
    X(void, setBright, (PxFloat32))                                                                  \
    X(void, getBright, (PxFloat32*))                                                                 \
    X(void, setContrast, (PxFloat32))                                                                \
    X(void, getContrast, (PxFloat32*))                                                               \
    X(void, setSaturation, (PxFloat32))                                                              \
    X(void, getSaturation, (PxFloat32*))                                                             \
    X(void, setColorFilter, (PxFloat32, PxFloat32, PxFloat32))                                       \
    X(void, getColorFilter, (PxFloat32*, PxFloat32*, PxFloat32*))                                    \
    X(void, setBackBlur, (const BBlurParam*))                                                        \
    X(void, getBackBlur, (BBlurParam*))                                                              \
    X(void, setAddFog, (AddFogParam*))                                                               \
    X(PxBool, getAddFog, (AddFogParam*)) /* whether the additional fog is on */                      \
    X(void, setDoF, (const DoFParam*))                                                               \
    X(void, onEach, (PxSint32 type))                                                                 \
    X(void, offEach, (PxSint32 type))                                                                \
    X(PxBool, isOnEach, (PxSint32 type))
// Notes inside a list must use the block comment form. Lines are joined before comments are
// removed, so a "//" would swallow the rest of the list.
#define LIGHTING_PEER_BLOOM(X)                                                                       \
    X(void, getParam, (BloomParam*))                                                                 \
    X(void, setParam, (const BloomParam*))                                                           \
    X(void, on, (const BloomParam*)) /* null: keeps its parameters */                                \
    X(void, off, ())                                                                                 \
    X(PxBool, isEnable, ())
// The parameter list sits in its own parentheses, so its comma does not split it into further
// macro arguments. An entry without parameters still needs an empty pair.
#define LIGHTING_PEER_BLUR(X) X(void, reqRate, (PxFloat32 rate, PxSint32 frames))
// Near, far, field of view and position go in together through setParam but come out one value at
// a time. Clip values go in as top, bottom, left, right, front, back and come out with back before
// front: a box read as back 5, front 50 must be passed to setClipParam as 50, 5.
#define LIGHTING_PEER_SHADOW(X)                                                                      \
    X(void, setParam, (const ShadowParam*, PxSint32 id))                                             \
    X(void, setShadowMapKind, (PxSint32))                                                            \
    X(void, setPolygonOffsetFactor, (PxFloat32))                                                     \
    X(void, setPolygonOffsetUnits, (PxFloat32))                                                      \
    X(void, setClipParam,                                                                            \
      (PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front, PxFloat32 back)) \
    X(void, setClipSize, (PxFloat32))                                                                \
    X(void, setClipCamOffset, (PxFloat32))                                                           \
    X(void, setClipMode, (PxSint32))                                                                 \
    X(void, setShadowColor, (PxSint32 id, PxFloat32, PxFloat32, PxFloat32))                          \
    X(void, getShadowColor, (PxSint32 id, PxFloat32*, PxFloat32*, PxFloat32*))                       \
    X(PxFloat32, getPolygonOffsetFactor, ())                                                         \
    X(PxFloat32, getPolygonOffsetUnits, ())                                                          \
    X(void, getBoundingBox,                                                                          \
      (PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right, PxFloat32* back,        \
       PxFloat32* front, PxSint32* debugDisp, PxFloat32* size, PxFloat32* offset))                   \
    X(PxFloat32, getNear, ())                                                                        \
    X(PxFloat32, getFar, ())                                                                         \
    X(PxFloat32, getFov, ())                                                                         \
    X(PxFloat32, getPositionX, ())                                                                   \
    X(PxFloat32, getPositionY, ())                                                                   \
    X(PxFloat32, getPositionZ, ())                                                                   \
    X(PxFloat32, getRotateX, ())                                                                     \
    X(PxFloat32, getRotateY, ())                                                                     \
    X(PxSint32, getShadowKind, ())                                                                   \
    X(PxSint32, getClipMode, ())
// Only the enable state can be read back. The colour and the two distances go in through fogSet
// and have no getter, so a caller that needs them later has to keep its own copy.
#define LIGHTING_PEER_FOG(X)                                                                         \
    X(void, setFogEnable, (PxBool))                                                                  \
    X(void, fogSet,                                                                                  \
      (PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fnear, PxFloat32 ffar, PxBool interpolate,   \
       PxFloat32 frames))                                                                            \
    X(PxBool, getFogEnable, ())
// From setSolarIntensity to setVisualSensitivity the entries take 1 + 1 + 2 + 1 + 1 + 1 + 1 + 3 +
// 3 = 14 floats, which is the length of LightScatteringParam in LightingParam. Keep both in step
// when an entry is added or removed.
#define LIGHTING_PEER_LS(X)                                                                          \
    X(void, getParam, (LS_Param*))                                                                   \
    X(void, setEnable, (PxBool))                                                                     \
    X(void, setMonthAndDay, (PxSint32, PxSint32))                                                    \
    X(void, setHourAndMinute, (PxSint32, PxSint32))                                                  \
    X(void, setSolarIntensity, (PxFloat32))                                                          \
    X(void, setRayleighScale, (PxFloat32))                                                           \
    X(void, setMieScaleAndEccentricity, (PxFloat32, PxFloat32))                                      \
    X(void, setTurbidity, (PxFloat32))                                                               \
    X(void, setInScatteringScale, (PxFloat32))                                                       \
    X(void, setOutScatteringScale, (PxFloat32))                                                      \
    X(void, setNorthVecRot, (PxFloat32))                                                             \
    X(void, setWaveLength, (PxFloat32, PxFloat32, PxFloat32))                                        \
    X(void, setVisualSensitivity, (PxFloat32, PxFloat32, PxFloat32))

// Turns an entry into a function pointer member: X(PxBool, getFogEnable, ()) becomes
// "PxBool(*getFogEnable) ();". The parentheses around *name are needed, since without them the
// line would declare a member function that returns a pointer.
#define LIGHTING_PEER_MEMBER(ret, name, params) ret(*name) params;
// Members stand in list order, so a table initialised by position breaks or shifts when an entry
// is inserted in the middle; add new ones at the end or name the members. Entries left out of a
// braced initialiser become null and count as missing. No entry has a context argument, so a
// manager must reach its own state from inside the function.
struct PEffectMgrFuncs { LIGHTING_PEER_PEFFECT(LIGHTING_PEER_MEMBER) };
struct BloomMgrFuncs { LIGHTING_PEER_BLOOM(LIGHTING_PEER_MEMBER) };
struct BlurMgrFuncs { LIGHTING_PEER_BLUR(LIGHTING_PEER_MEMBER) };
struct ShadowMgrFuncs { LIGHTING_PEER_SHADOW(LIGHTING_PEER_MEMBER) };
struct FogMgrFuncs { LIGHTING_PEER_FOG(LIGHTING_PEER_MEMBER) };
struct LSMgrFuncs { LIGHTING_PEER_LS(LIGHTING_PEER_MEMBER) };
#undef LIGHTING_PEER_MEMBER

// Not copied: keep them alive. Null: no manager.
void SetPEffectMgr(const PEffectMgrFuncs* f);
// A registration replaces the former table as a whole; nothing is merged. A second table with only
// some entries filled therefore hides the entries of the first.
void SetBloomMgr(const BloomMgrFuncs* f);
void SetBlurMgr(const BlurMgrFuncs* f);
void SetShadowMgr(const ShadowMgrFuncs* f);
void SetFogMgr(const FogMgrFuncs* f);
// A table with static storage duration meets the lifetime rule; a local one would leave a dangling
// pointer once its function returns, unless null is registered before that.
void SetLSMgr(const LSMgrFuncs* f);
// What is missing of the six registrations: "FogMgr" for a table not
// registered, "FogMgr.getFogEnable" for an entry of a registered table left
// null. Empty when every manager has registered its whole table.
std::vector<std::string> EmptyPeers();

// ---- the calls --------------------------------------------------------------------------
void   PEffectMgr_SetBrightParam(PxFloat32 v);
void   PEffectMgr_GetBrightParam(PxFloat32* v);   // 0 without
void   PEffectMgr_SetContrastParam(PxFloat32 v);
// Writes 0 when there is no entry, as the brightness getter does, so a captured 0 does not prove
// that a manager set it.
void   PEffectMgr_GetContrastParam(PxFloat32* v);
void   PEffectMgr_SetSaturationParam(PxFloat32 v);
void   PEffectMgr_GetSaturationParam(PxFloat32* v);
void   PEffectMgr_SetColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b);
// All three outputs become 0 without an entry, so none of the pointers may be null.
void   PEffectMgr_GetColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b);
void   PEffectMgr_SetBackBlurParam(const BBlurParam* p);
// Nothing is written without an entry and no result reports it, so a caller can only tell by
// presetting the record or by asking EmptyPeers.
void   PEffectMgr_GetBackBlurParam(BBlurParam* p);
// The pointer is not const, unlike in the other record setters, so pass a copy if the caller's
// values must stay as they are.
void   PEffectMgr_SetAddFogParam(AddFogParam* p);
// The result and the record are separate answers: test the result before relying on the contents
// of p.
PxBool PEffectMgr_GetAddFogParam(AddFogParam* p);
void   PEffectMgr_SetDoFParam(const DoFParam* p);
void   PEffectMgr_OnEach(PxSint32 type);
void   PEffectMgr_OffEach(PxSint32 type);
PxBool PEffectMgr_IsOnEach(PxSint32 type);   // 0 without
// Leaves the record unwritten without an entry, so zero it first if it will be stored or passed
// on.
void   BloomMgr_GetParam(BloomParam* p);
void   BloomMgr_SetParam(const BloomParam* p);
// Null is allowed and asks for bloom with the parameters already in place. BloomMgr_SetParam
// states no such rule, so give that one a real record.
void   BloomMgr_On(const BloomParam* p);
void   BloomMgr_Off();
PxBool BloomMgr_IsEnable();   // 0 without
void   BlurMgr_ReqRate(PxFloat32 rate, PxSint32 frames);
void   ShadowMgr_SetParam(const ShadowParam* p, PxSint32 id);
void   ShadowMgr_SetShadowMapKind(PxSint32 kind);
void   ShadowMgr_SetShadowPolygonOffsetFactor(PxFloat32 v);
void   ShadowMgr_SetShadowPolygonOffsetUnits(PxFloat32 v);
// Differs from ShadowMgr_GetShadowBoundingBox in the order of the last two sides, so match the
// arguments by name, not by position.
void   ShadowMgr_SetClipParam(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                              PxFloat32 back);
// Size and camera offset are separate calls from the six sides, though the bounding box getter
// returns all of them together. Restoring a captured box therefore takes three calls.
void   ShadowMgr_SetClipSize(PxFloat32 v);
void   ShadowMgr_SetClipCamOffset(PxFloat32 v);
void   ShadowMgr_SetClipMode(PxSint32 mode);
void   ShadowMgr_SetShadowColor(PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b);
// Preset r, g and b before the call; the neighbouring numeric shadow getters return 0 instead.
void   ShadowMgr_GetShadowColor(PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b);   // untouched without
PxFloat32 ShadowMgr_GetShadowPolygonOffsetFactor();
PxFloat32 ShadowMgr_GetShadowPolygonOffsetUnits();
// The display flag among the outputs has no setter in the shadow table, so it can be captured but
// not put back through these calls.
void      ShadowMgr_GetShadowBoundingBox(PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right,
                                         PxFloat32* back, PxFloat32* front, PxSint32* debugDisp, PxFloat32* size,
                                         PxFloat32* offset);
// This getter and those down to ShadowMgr_GetShadowClipMode return 0 without an entry, so a group
// of zeros can simply mean that the shadow table is not registered.
PxFloat32 ShadowMgr_GetShadowNear();
PxFloat32 ShadowMgr_GetShadowFar();
PxFloat32 ShadowMgr_GetShadowFov();
PxFloat32 ShadowMgr_GetShadowPositionX();
PxFloat32 ShadowMgr_GetShadowPositionY();
PxFloat32 ShadowMgr_GetShadowPositionZ();
// The two rotations are floats here but integers in LightingParam, so storing them there drops any
// fraction: 12.75 becomes 12. No setter takes them as angles; ShadowParam carries a Dir vector
// instead.
PxFloat32 ShadowMgr_GetShadowRotateX();
PxFloat32 ShadowMgr_GetShadowRotateY();
// Reads through getShadowKind, while the matching setter is ShadowMgr_SetShadowMapKind; the two
// names differ in both the table and the wrappers.
PxSint32  ShadowMgr_GetShadowKind();
PxSint32  ShadowMgr_GetShadowClipMode();
void   FogMgr_SetFogEnable(PxBool on);
PxBool FogMgr_GetFogEnable();   // 0 without
// Has no on or off argument, as the enable state has its own call, FogMgr_SetFogEnable.
void   FogMgr_FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fnear, PxFloat32 ffar, PxBool interpolate,
                     PxFloat32 frames);
// Preset m_bSwitch before the call, since an unwritten record would otherwise hand on an undefined
// enable state.
void   LSMgr_GetLightScatteringParam(LS_Param* p);   // untouched without
void   LSMgr_SetLightScatteringEnable(PxBool on);
// Both pairs of integers run from the larger unit to the smaller: month then day, hour then
// minute. Swapped arguments compile without a warning, and the wrappers do not check ranges.
void   LSMgr_SetMonthAndDay(PxSint32 month, PxSint32 day);
void   LSMgr_SetHourAndMinute(PxSint32 hour, PxSint32 minute);
void   LSMgr_SetSolarIntensity(PxFloat32 v);
void   LSMgr_SetRayleighScatteringScale(PxFloat32 v);
// To change only the scale, first read m_eccentricity with LSMgr_GetLightScatteringParam and pass
// it along.
void   LSMgr_SetMieScatteringScaleAndEccentricity(PxFloat32 scale, PxFloat32 eccentricity);
void   LSMgr_SetTurbidity(PxFloat32 v);
void   LSMgr_SetInScatteringScale(PxFloat32 v);
void   LSMgr_SetOutScatteringScale(PxFloat32 v);
void   LSMgr_SetNorthVecRot(PxFloat32 v);
// Sets all three channels at once; there is no call for a single one.
void   LSMgr_SetWaveLength(PxFloat32 r, PxFloat32 g, PxFloat32 b);
void   LSMgr_SetVisualSensitivity(PxFloat32 r, PxFloat32 g, PxFloat32 b);

}  // namespace LightingPeer
