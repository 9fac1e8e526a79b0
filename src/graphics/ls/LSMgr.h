// The light scattering manager: one sky model fed with the date, time of day,
// place, turbidity and wavelengths, whose results become the game pass's
// scattering uniforms 18-21 every frame, and uniform 22 with the draw shader
// user profile of whatever environment the mesh manager draws a mesh into.
// One instance, g_pLSMgr; the LSMgr_ facade does nothing while there is none.
// Sections: [manager] [widget panel] [facade]
#pragma once
#include "LightScattering.h"
#include "LightingPeers.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"

class DvEnv;

using LS_Param = LightingPeer::LS_Param;

// ---- [manager] ------------------------------------------------------------------
class CLSMgr : public VlTask {
public:
    explicit CLSMgr(VlTask* parent);   // deletes an instance that exists first; becomes g_pLSMgr
    ~CLSMgr() override;

    void Main() override;   // wraps the clock, runs the model, writes uniforms 18-21 from the game camera
    void Draw() override;   // debug: the date and sunrise/sunset read-out

    PxBool    SetLightScattering() const { return m_Current.m_bSwitch ? 1 : 0; }
    LS_Param* GetLightScatteringParam(LS_Param* p);   // null: the manager's own record
    void      SetLightScatteringParam(const LS_Param* p);

    void    SetSolarIntensity(float v) { m_Current.m_solarIntensity = v; }
    void    SetRayleighScatteringScale(float v) { m_Current.m_rsScale = v; }
    void    SetMieScatteringScaleAndEccentricity(float ms, float g) { m_Current.m_msScale = ms, m_Current.m_eccentricity = g; }
    void    SetTurbidity(float v) { m_Current.m_turbidity = v; }
    void    SetInScatteringScale(float v) { m_Current.m_inScatteringScale = v; }
    void    SetOutScatteringScale(float v) { m_Current.m_outScatteringScale = v; }
    void    SetNorthVecRot(float degrees) { m_Current.m_north_rot = degrees; }
    lsError SetMonthAndDay(PxSint32 month, PxSint32 day);   // always 0
    void    SetHourAndMinute(PxSint32 hour, PxSint32 minute) { m_Current.m_hour = hour, m_Current.m_minute = minute; }
    void    SetLatitudeAndLongitude(float lat, float lon) { m_Current.m_latitude = lat, m_Current.m_longitude = lon; }
    void    SetStandardLongitude(float v) { m_Current.m_standardLongitude = v; }
    void    SetWaveLength(float r, float g, float b);
    void    SetVisualSensitivity(float r, float g, float b);
    void    setLightScatteringEnable(PxBool on) { m_Current.m_bSwitch = on; }
    PxBool  getLightScatteringEnable() const { return m_Current.m_bSwitch; }
    float   get2g() const { return m_2g; }
    void    getSolarDir(ZtVectorQNGL& v) const { v = m_solarDir; }
    void    getSolarViewDir(ZtVectorQNGL& v) const { v = m_solarVDir; }

    void lightScatteringExe();   // hands the inputs to the model and runs it
    // Uniforms 18-21 of the game pass and the sun direction; LightSceneId -1:
    // the model's sun, else the first enabled parallel light of that category.
    void calcUserUniform(const ZtMatrixQNGL* viewmtx, int LightSceneId);
    void setUserUniform(int index, float x, float y, float z, float w);

    const CLightScattering& Model() const { return m_lightScattering; }

private:
    void ReadUiPanel();   // the open widget panel's values into the settings
    CLightScattering m_lightScattering;
    ZtVectorQNGL     m_solarDir;
    ZtVectorQNGL     m_solarVDir;
    float            m_1_mg2_4PI = 0.0f, m_1_pg2 = 0.0f, m_2g = 0.0f;
    LS_Param         m_Current;
};

extern CLSMgr* g_pLSMgr;

// Date normalisation of the debug panel's clock (null does nothing).
void LS_SetDebugMonth(void* param);
void LS_SetDebugDay(void* param);
void LS_SetDebugHour(void* param);
void LS_SetDebugMinute(void* param);

// ---- [widget panel] -------------------------------------------------------------
// The debug configuration's widget panel over the settings. The widget toolkit
// lives above this layer: the debug layer registers the panel's opening and
// closing and the toolkit's by-name accessors at start-up
// (AppRegisterDebugMenus, with LSUiCtrl_Funcs). Until then, and in the
// release configuration, "Open UiCtrl" opens nothing and Main reads nothing.
struct LSMgrUiFuncs {
    void (*open)(void*);    // LS_OpenUiCtrl
    void (*close)(void*);   // LS_CloseUiCtrl
    bool (*checkEnable)(const char* name);
    bool (*setTextEditIValue)(const char* name, int value);
    bool (*setTextEditFValue)(const char* name, float value);
    bool (*setSliderEditValue)(const char* name, float value);
    bool (*setCheckButtonValue)(const char* name, bool value);
    int (*getTextEditIValue)(const char* name);
    float (*getTextEditFValue)(const char* name);
    float (*getSliderEditValue)(const char* name);
    bool (*getCheckButtonValue)(const char* name);
    bool (*getColorSliderValue)(const char* name, float rgb[3]);   // false without the slider
};
void LSMgr_SetUiFuncs(const LSMgrUiFuncs* funcs);   // not copied; null: none

// The panel's widgets read back every frame. The two colour sliders and
// their captions have names of our own; the others are the panel's.
inline constexpr const char* LS_UI_MARK = "UI_CB_LS_LS_Name0";   // exists while the panel is open
inline constexpr const char* LS_UI_SOLAR_INTENSITY = "UI_SE_LS_SolarIntensity";
inline constexpr const char* LS_UI_RS_SCALE = "UI_SE_LS_RS_Scale";
inline constexpr const char* LS_UI_MS_SCALE = "UI_SE_LS_MS_Scale";
inline constexpr const char* LS_UI_ECCENTRICITY = "UI_SE_LS_Eccentricity";
inline constexpr const char* LS_UI_TURBIDITY = "UI_SE_LS_Turbidity";
inline constexpr const char* LS_UI_IS_SCALE = "UI_SE_LS_IS_Scale";
inline constexpr const char* LS_UI_OS_SCALE = "UI_SE_LS_OS_Scale";
inline constexpr const char* LS_UI_TIMER = "UI_CB_LS_Timer";
inline constexpr const char* LS_UI_TIME_A_DAY = "UI_CB_LS_Time_a_Day";
inline constexpr const char* LS_UI_MONTH = "UI_TE_LS_TimerMonth";
inline constexpr const char* LS_UI_DAY = "UI_TE_LS_TimerDay";
inline constexpr const char* LS_UI_HOUR = "UI_TE_LS_TimerHour";
inline constexpr const char* LS_UI_MINUTE = "UI_TE_LS_TimerMin";
inline constexpr const char* LS_UI_LATITUDE = "UI_TE_LS_Latitude";
inline constexpr const char* LS_UI_LONGITUDE = "UI_TE_LS_Longitude";
inline constexpr const char* LS_UI_STD_LONGITUDE = "UI_TE_LS_StdLongitude";
inline constexpr const char* LS_UI_NORTH_ROTATE = "UI_SE_LS_North_Rotate";
inline constexpr const char* LS_UI_WAVELENGTH = "UI_CS_LS_WaveLength";
inline constexpr const char* LS_UI_SENSITIVITY = "UI_CS_LS_VisualSensitivity";

// ---- [facade] -------------------------------------------------------------------
void      new_LSMgr(VlTask* parent);   // nothing when one exists
PxBool    LSMgr_SetLightScattering();
LS_Param* LSMgr_GetLightScatteringParam(LS_Param* p);
void      LSMgr_SetLightScatteringParam(const LS_Param* p);
void      LSMgr_SetSolarIntensity(float v);
void      LSMgr_SetRayleighScatteringScale(float v);
void      LSMgr_SetMieScatteringScaleAndEccentricity(float ms, float g);
void      LSMgr_SetTurbidity(float v);
void      LSMgr_SetInScatteringScale(float v);
void      LSMgr_SetOutScatteringScale(float v);
void      LSMgr_SetNorthVecRot(float v);
PxSint32  LSMgr_SetMonthAndDay(PxSint32 month, PxSint32 day);   // 1 without a manager
void      LSMgr_SetHourAndMinute(PxSint32 hour, PxSint32 minute);
void      LSMgr_SetLatitudeAndLongitude(float lat, float lon);
void      LSMgr_SetStandardLongitude(float v);
void      LSMgr_SetWaveLength(float r, float g, float b);
void      LSMgr_SetVisualSensitivity(float r, float g, float b);
PxBool    LSMgr_GetSkyUserUniform(ZtVectorQNGL& u);      // (sun dir, 2g); 0 and u untouched without
PxBool    LSMgr_GetGroundUserUniform(ZtVectorQNGL& u);   // (view-space sun dir, 2g)
void      LSMgr_SetLightScatteringEnable(PxUint32 on);
PxBool    LSMgr_GetLightScatteringEnable();
void      LSMgr_GetSolarDir(ZtVectorQNGL& v);
// Uniform 22 and the draw shader user profile of env (profile 0 when off or without a manager).
void      LSMgr_SetLightScatteringEnv(DvEnv* env, PxUint32 obj, PxUint32 vert, PxUint32 frag);
void      LSMgr_ResetLightScatteringEnv(DvEnv* env);
void      LSMgr_calcUserUniform(int LightSceneId);   // from the game camera's view matrix

// Registers the manager's functions with the lighting code's peer table.
void LSMgr_RegisterPeers();
