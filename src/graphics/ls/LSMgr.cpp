// The light scattering manager and its facade.
// Sections: [date normalisation] [manager] [widget panel] [uniforms] [facade]
#include "LSMgr.h"

#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "EnvMgr.h"
#include "LightMgr.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "zt_harw/ZtPrint.h"

#include <cmath>

CLSMgr* g_pLSMgr = nullptr;

namespace {

constexpr int kGameCamera = 5;
// February has 28 days in every year, as no year is kept: 29 February rolls over to 1 March.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

#if PX_DEBUG
PxBool st_debug_check = 0;   // adds the debug bit to the shader user profile
PxBool st_debug_draw = 0;    // the date read-out
float  st_frame = 0.0f;      // the last minute of the day written into the panel's time slider
#endif
// Only the pointer is kept, so the table must outlive its use here. It may be null, and its
// entries are tested before they are called.
const LSMgrUiFuncs* s_ui = nullptr;

#if PX_DEBUG
void OpenUiCtrl(void*)
{
    if (s_ui && s_ui->open) s_ui->open(nullptr);
}
void CloseUiCtrl()
{
    if (s_ui && s_ui->close) s_ui->close(nullptr);
}
bool UiPanelOpen() { return s_ui && s_ui->checkEnable && s_ui->checkEnable(LS_UI_MARK); }
#endif

// The values are matched to LS_Param's fields by position, so a field added or moved there needs
// the same change here. Each new manager starts from this set.
const LS_Param kDefaults = {1,     135.0f, 35.66f, 139.74f, 1,    1,     12,   0,    0.0f,
                            {0.65f, 0.57f, 0.475f}, {1.0f, 0.95f, 1.0f}, 0.025f, 0.5f, 0.002f,
                            0.8f,  1.0f,   1.0f,   0.04f};

}  // namespace

// ---- [date normalisation] ---------------------------------------------------------
void LS_SetDebugMonth(void* param)
{
    // A month out of range goes to the opposite end and is not taken modulo 12: both 13 and 15
    // give 1.
    if (!param) return;
    LS_Param& p = *static_cast<LS_Param*>(param);
    if (p.m_month < 1) p.m_month = 12;
    else if (p.m_month > 12) p.m_month = 1;
}
void LS_SetDebugDay(void* param)
{
    if (!param) return;
    LS_Param& p = *static_cast<LS_Param*>(param);
    // The month must be within 1 to 12 before it is used as an index into kMonthDays.
    LS_SetDebugMonth(&p);
    if (p.m_day <= 0) {
        // Day 0 of March becomes 28 February, and day 0 of January becomes 31 December.
        p.m_month = p.m_month - 1 < 1 ? 12 : p.m_month - 1;
        p.m_day = kMonthDays[p.m_month - 1];
    } else if (p.m_day > kMonthDays[p.m_month - 1]) {
        // Any overshoot lands on the first of the next month: 31 April becomes 1 May, and so would
        // 40 April.
        p.m_month = p.m_month + 1 > 12 ? 1 : p.m_month + 1;
        p.m_day = 1;
    }
}
// Carries one day at most: -1 gives 23 on the day before, and 24 gives 0 on the day after. An hour
// of 30 also gives 0, not 6.
void LS_SetDebugHour(void* param)
{
    if (!param) return;
    LS_Param& p = *static_cast<LS_Param*>(param);
    if (p.m_hour < 0) {
        p.m_hour = 23;
        --p.m_day;
        LS_SetDebugDay(&p);
    } else if (p.m_hour >= 24) {
        p.m_hour = 0;
        ++p.m_day;
        LS_SetDebugDay(&p);
    }
}
// The lowest step of the carry chain, from minute to hour to day to month. At 23:60 on 31 December
// it ends at 0:00 on 1 January.
void LS_SetDebugMinute(void* param)
{
    if (!param) return;
    LS_Param& p = *static_cast<LS_Param*>(param);
    if (p.m_minute < 0) {
        p.m_minute = 59;
        --p.m_hour;
        LS_SetDebugHour(&p);
    } else if (p.m_minute >= 60) {
        p.m_minute = 0;
        ++p.m_hour;
        LS_SetDebugHour(&p);
    }
}

// ---- [manager] --------------------------------------------------------------------
CLSMgr::CLSMgr(VlTask* parent)
    : VlTask(parent), m_solarDir(0, 0, -1, 1), m_solarVDir(0, 0, -1, 1), m_Current(kDefaults)
{
    // The old manager must go before the new one is entered: its destructor clears g_pLSMgr and
    // removes the "LightScattering" menu, which would otherwise take away the items added below.
    if (g_pLSMgr) delete g_pLSMgr;
    g_pLSMgr = this;
#if PX_DEBUG
    // In the menus' order: the directory's own items, then "Solar Time" (the
    // clock's items go one step past their ranges; Main wraps them), then
    // "Spectrum".
    const char* top = "LightScattering";
    const char* st = "LightScattering|Solar Time";
    const char* sp = "LightScattering|Spectrum";
    const LightMgrDebugMenu* m = LightMgr_GetDebugMenu();
    if (m && m->addToggle) m->addToggle(top, "DebugCheck", &st_debug_check);
    // The menu gets the addresses of m_Current's own fields, so its items may stand only as long
    // as this object does; the destructor removes them.
    if (m && m->addAdjustF) {
        m->addAdjustF(top, "Solar Intensity", &m_Current.m_solarIntensity, 0.001f, 0, 1, "%4.3f");
        m->addAdjustF(top, "Rayleigh Scattering Scale", &m_Current.m_rsScale, 0.001f, 0, 100, "%4.3f");
        m->addAdjustF(top, "Mie Scattering Scale", &m_Current.m_msScale, 0.001f, 0, 1, "%4.3f");
        m->addAdjustF(top, "Eccentricity", &m_Current.m_eccentricity, 0.001f, 0, 1, "%4.3f");
        m->addAdjustF(top, "Turbidity", &m_Current.m_turbidity, 0.001f, 0, 10, "%4.3f");
        m->addAdjustF(top, "In Scattering Scale", &m_Current.m_inScatteringScale, 0.001f, 0, 1, "%4.3f");
        m->addAdjustF(top, "Out Scattering Scale", &m_Current.m_outScatteringScale, 0.001f, 0, 1, "%4.3f");
    }
    if (m && m->addCommand) m->addCommand(top, "Open UiCtrl", OpenUiCtrl, nullptr);
    if (m && m->addToggle) m->addToggle(st, "Draw Time", &st_debug_draw);
    DebugMenuAddAdjust(st, "Month", &m_Current.m_month, 1, 12, "%3d");
    DebugMenuAddAdjust(st, "Day", &m_Current.m_day, 1, 31, "%3d");
    DebugMenuAddAdjust(st, "Hour", &m_Current.m_hour, -1, 24, "%3d");
    DebugMenuAddAdjust(st, "Minute", &m_Current.m_minute, -1, 60, "%3d");
    if (m && m->addAdjustF) {
        m->addAdjustF(st, "Latitude", &m_Current.m_latitude, 0.01f, 0, 180, "%4.3f");
        m->addAdjustF(st, "Longitude", &m_Current.m_longitude, 0.01f, 0, 360, "%4.3f");
        m->addAdjustF(st, "Standard Longitude", &m_Current.m_standardLongitude, 0.01f, 0, 360, "%4.3f");
        m->addAdjustF(st, "North Rotate", &m_Current.m_north_rot, 0.1f, 0, 360, "%4.1f");
        const char* wl[3] = {"Wave Length R", "Wave Length G", "Wave Length B"};
        const char* vs[3] = {"Visual Sensitivity R", "Visual Sensitivity G", "Visual Sensitivity B"};
        for (int i = 0; i < 3; ++i) m->addAdjustF(sp, wl[i], &m_Current.m_waveLength[i], 0.001f, 0, 1, "%4.3f");
        for (int i = 0; i < 3; ++i) m->addAdjustF(sp, vs[i], &m_Current.m_visualSensitivity[i], 0.001f, 0, 1, "%4.3f");
    }
#endif
}

CLSMgr::~CLSMgr()
{
#if PX_DEBUG
    // Removing the top directory by name has to cover the "Solar Time" and "Spectrum" paths too,
    // since their items also point into m_Current.
    if (const LightMgrDebugMenu* m = LightMgr_GetDebugMenu(); m && m->remove) m->remove("LightScattering");
    // The panel is ours only while its widgets stand: another tool's panel stays.
    if (UiPanelOpen()) CloseUiCtrl();
#endif
    // Cleared only while it still points here, so that deleting one manager can't unhook another.
    if (g_pLSMgr == this) g_pLSMgr = nullptr;
}

LS_Param* CLSMgr::GetLightScatteringParam(LS_Param* p)
{
    // With null the caller gets the live parameters, and writes through that pointer take effect
    // at the next Main. With a buffer it gets a copy and its own pointer back.
    if (!p) return &m_Current;
    *p = m_Current;
    return p;
}
void CLSMgr::SetLightScatteringParam(const LS_Param* p)
{
    if (p) m_Current = *p;
}
lsError CLSMgr::SetMonthAndDay(PxSint32 month, PxSint32 day)
{
    // The date is stored as given, with no range check, and Main wraps only the clock. The result
    // is always 0; the facade's 1 stands for having no manager.
    m_Current.m_month = month;
    m_Current.m_day = day;
    return 0;
}
void CLSMgr::SetWaveLength(float r, float g, float b)
{
    // A wavelength that is not a finite number keeps the one before.
    const float wl[3] = {r, g, b};
    // Each component is judged by itself: a NaN for red keeps the old red while green and blue
    // still change.
    for (int i = 0; i < 3; ++i)
        if (std::isfinite(wl[i])) m_Current.m_waveLength[i] = wl[i];
}
void CLSMgr::SetVisualSensitivity(float r, float g, float b)
{
    m_Current.m_visualSensitivity[0] = r, m_Current.m_visualSensitivity[1] = g, m_Current.m_visualSensitivity[2] = b;
}

void CLSMgr::Main()
{
    // The clock wraps without touching the date.
    LS_Param& c = m_Current;
    // Hours from a script or an effect's words may stand at the ends of the int range.
    if (c.m_minute < 0) c.m_minute = 59, c.m_hour = PxSubSat(c.m_hour, 1);
    else if (c.m_minute > 59) c.m_minute = 0, c.m_hour = PxAddSat(c.m_hour, 1);
    // Tested after the minutes, because their carry can push the hour out of range: 23:60 becomes
    // 24:00 here and then 0:00, on the same date.
    if (c.m_hour < 0) c.m_hour = 23;
    else if (c.m_hour > 23) c.m_hour = 0;
#if PX_DEBUG
    // Read before the simulation runs, so that an edit in the panel shows in this frame's
    // uniforms.
    if (UiPanelOpen()) ReadUiPanel();
#endif
    // Must come before calcUserUniform, which reads the energy, the coefficients and the sun's
    // angles that this run produces.
    lightScatteringExe();
    DvCamera* cam = CamMgr_GetCameraPtr(kGameCamera);
    const PxMatrix* view = cam ? cam->GetMatrix() : nullptr;
    // Scene -1 stands for the computed sun instead of a light from a scene. Without a camera
    // matrix the unit matrix is used, and the view direction equals the world one.
    calcUserUniform(view ? view : &PX_UNIT_MATRIX, -1);
}

void CLSMgr::Draw()
{
#if PX_DEBUG
    if (!st_debug_draw) return;
    // The print size is taken first and put back at the end, so the read-out leaves it as it was
    // for other users.
    const ZtSint32 w = ZtGetPrintWidth(), h = ZtGetPrintHeight();
    lsSint32 rh, rm, sh, sm;
    m_lightScattering.getSunrise(rh, rm);
    m_lightScattering.getSunset(sh, sm);
    ZtPrint(360, 32, "<Date> %2d.%2d   <Time> %2d:%02d", int(m_Current.m_month), int(m_Current.m_day),
            int(m_Current.m_hour), int(m_Current.m_minute));
    ZtPrint(360, 40, "<SunRise Time> %2d:%02d", int(rh), int(rm));
    ZtPrint(360, 48, "<SunSet  Time> %2d:%02d", int(sh), int(sm));
    ZtSetPrintWidth(w);
    ZtSetPrintHeight(h);
#endif
}

void CLSMgr::lightScatteringExe()
{
    // Only what the simulation itself needs is handed over. Solar intensity, the scattering
    // scales, eccentricity and visual sensitivity are applied afterwards, in calcUserUniform.
    const LS_Param& c = m_Current;
    m_lightScattering.setWaveLenght(c.m_waveLength[0], c.m_waveLength[1], c.m_waveLength[2]);
    m_lightScattering.setStandardLongitude(c.m_standardLongitude);
    m_lightScattering.setLatitudeAndLongitude(c.m_latitude, c.m_longitude);
    m_lightScattering.setMonthAndDay(c.m_month, c.m_day);
    m_lightScattering.setHourAndMinute(c.m_hour, c.m_minute);
    m_lightScattering.setTurbidity(c.m_turbidity);
    m_lightScattering.execute();
}

// ---- [widget panel] ---------------------------------------------------------------
void LSMgr_SetUiFuncs(const LSMgrUiFuncs* funcs) { s_ui = funcs; }

void CLSMgr::ReadUiPanel()
{
#if PX_DEBUG
    // Main calls this only when UiPanelOpen() holds, which already shows that s_ui is set.
    const LSMgrUiFuncs& ui = *s_ui;
    // These entries are needed together, so a partly filled table changes nothing. The colour
    // slider's entry is optional and tested where it is used.
    if (!ui.getSliderEditValue || !ui.getTextEditIValue || !ui.getTextEditFValue || !ui.getCheckButtonValue ||
        !ui.setSliderEditValue || !ui.setTextEditIValue)
        return;
    LS_Param& c = m_Current;
    bool changed = false;
    // The time slider first: a move of it wins over the fields this frame.
    const float time = ui.getSliderEditValue(LS_UI_TIME_A_DAY);
    // st_frame holds the value last written to the slider, so a difference means that the slider
    // was moved. A position of 754 gives 754 / 60 = 12 hours and 754 % 60 = 34 minutes.
    if (!(time == st_frame)) {
        const PxSint32 m = PxSint32(time);
        c.m_minute = m % 60;
        c.m_hour = m / 60;
        changed = true;
    } else {
        // A field counts as edited only when it differs from the current value; otherwise changed
        // would be set in every frame and the widgets rewritten each time.
        auto field = [&](PxSint32& value, PxSint32 read) {
            if (read != value) value = read, changed = true;
        };
        auto fieldF = [&](float& value, float read) {
            if (read != value) value = read, changed = true;
        };
        field(c.m_hour, ui.getTextEditIValue(LS_UI_HOUR));
        field(c.m_minute, ui.getTextEditIValue(LS_UI_MINUTE));
        field(c.m_month, ui.getTextEditIValue(LS_UI_MONTH));
        field(c.m_day, ui.getTextEditIValue(LS_UI_DAY));
        fieldF(c.m_latitude, ui.getTextEditFValue(LS_UI_LATITUDE));
        fieldF(c.m_longitude, ui.getTextEditFValue(LS_UI_LONGITUDE));
        fieldF(c.m_standardLongitude, ui.getTextEditFValue(LS_UI_STD_LONGITUDE));
        fieldF(c.m_north_rot, ui.getSliderEditValue(LS_UI_NORTH_ROTATE));
    }
    // The running clock: one game minute a frame.
    if (ui.getCheckButtonValue(LS_UI_TIMER)) {
        // May reach 60 for a moment; the normalising below carries it into the hour, and into the
        // date after 23:59.
        ++c.m_minute;
        changed = true;
    }
    if (changed) {
        // Month and day are put in range first, so the carry from hour and minute starts from a
        // valid date: 31 January 23:60 ends as 1 February 0:00.
        LS_SetDebugMonth(&c);
        LS_SetDebugDay(&c);
        LS_SetDebugHour(&c);
        LS_SetDebugMinute(&c);
        // Kept as the very float given to the slider, so that reading it back next frame is not
        // taken for a move: 23:59 is 1439. Hour, minute, day and month are written back as well,
        // or their old text would pass for an edit next frame.
        st_frame = float(c.m_hour * 60 + c.m_minute);
        ui.setSliderEditValue(LS_UI_TIME_A_DAY, st_frame);
        ui.setTextEditIValue(LS_UI_HOUR, c.m_hour);
        ui.setTextEditIValue(LS_UI_MINUTE, c.m_minute);
        ui.setTextEditIValue(LS_UI_DAY, c.m_day);
        ui.setTextEditIValue(LS_UI_MONTH, c.m_month);
    }
    // These are copied every frame without comparison, so while the panel is open its sliders
    // override whatever the setters stored.
    c.m_solarIntensity = ui.getSliderEditValue(LS_UI_SOLAR_INTENSITY);
    c.m_rsScale = ui.getSliderEditValue(LS_UI_RS_SCALE);
    c.m_msScale = ui.getSliderEditValue(LS_UI_MS_SCALE);
    c.m_eccentricity = ui.getSliderEditValue(LS_UI_ECCENTRICITY);
    c.m_turbidity = ui.getSliderEditValue(LS_UI_TURBIDITY);
    c.m_inScatteringScale = ui.getSliderEditValue(LS_UI_IS_SCALE);
    c.m_outScatteringScale = ui.getSliderEditValue(LS_UI_OS_SCALE);
    float rgb[3];
    // rgb is used only when the call reports success, and otherwise the old wavelengths stay.
    if (ui.getColorSliderValue && ui.getColorSliderValue(LS_UI_WAVELENGTH, rgb))
        for (int i = 0; i < 3; ++i) c.m_waveLength[i] = rgb[i];
    if (ui.getColorSliderValue && ui.getColorSliderValue(LS_UI_SENSITIVITY, rgb))
        for (int i = 0; i < 3; ++i) c.m_visualSensitivity[i] = rgb[i];
#endif
}

// ---- [uniforms] -------------------------------------------------------------------
void CLSMgr::setUserUniform(int index, float x, float y, float z, float w)
{
    // Goes to the game environment alone; without one the value is dropped.
    if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME)) env->SetUserUniform(index, x, y, z, w, DV_USERUNIFORMTYPE_IMMEDIATE);
}

void CLSMgr::calcUserUniform(const ZtMatrixQNGL* viewmtx, int LightSceneId)
{
    float E[3], R[3], M[3], T[3];
    m_lightScattering.getSolarEnergy(E[0], E[1], E[2]);
    m_lightScattering.getRayleighScatteringCoefficient(R[0], R[1], R[2]);
    m_lightScattering.getMieScatteringCoefficient(M[0], M[1], M[2]);
    const float g = m_Current.m_eccentricity;
    // 12.566371 is 4 pi. These are the constant parts of the Henyey-Greenstein phase function,
    // worked out once here and not per vertex or pixel. For g = 0.8 they are 0.36 / 12.566371 =
    // 0.0286, 1.64 and 1.6.
    m_1_mg2_4PI = (1.0f - g * g) / 12.566371f;
    m_1_pg2 = 1.0f + g * g;
    m_2g = 2.0f * g;
    const float s = m_Current.m_solarIntensity;
    const float* v = m_Current.m_visualSensitivity;
    for (int i = 0; i < 3; ++i) {
        R[i] *= m_Current.m_rsScale;
        M[i] *= m_Current.m_msScale;
        // Summed after both scales are applied, so that the total sent inverted in uniform 20
        // agrees with the coefficients in 18 and 19.
        T[i] = R[i] + M[i];
        E[i] *= s * v[i];
    }
    // The first enabled parallel light of the category, when one is asked for.
    PxBool found = 0;
    PxVector lightVec;
    if (LightSceneId != -1) {
        // The search ends at the first light the manager answers for, and later ones don't add to
        // it. If there is none, E keeps the computed sun's energy and m_solarDir its former value.
        for (PxSint32 id = 0; id < SCENE_LIGHT_MAX && !found; ++id) {
            float r, gg, b;
            if (LightMgr_GetParallelLight(LightSceneId, id, &r, &gg, &b, &lightVec)) {
                found = 1;
                // Replaces the computed energy, so intensity and sensitivity are applied anew
                // here. For r = 0.5 and s = 0.021 the result is 25 * v[0]. Green has an extra
                // divisor of its own.
                E[0] = r / 0.02f * s / 0.021f * v[0];
                E[1] = gg / 0.02f * s / 0.021f * v[1] / 0.95f;
                E[2] = b / 0.02f * s / 0.021f * v[2];
            }
        }
    }
    // The spare w of each vector carries a scalar. m_2g is not among these four: it travels with
    // the sun's direction in uniform 22.
    setUserUniform(18, R[0], R[1], R[2], m_1_mg2_4PI);
    setUserUniform(19, M[0], M[1], M[2], m_1_pg2);
    setUserUniform(20, 1.0f / T[0], 1.0f / T[1], 1.0f / T[2], m_Current.m_outScatteringScale);
    setUserUniform(21, E[0], E[1], E[2], m_Current.m_inScatteringScale);

    if (LightSceneId == -1) {
        const float e = m_lightScattering.getSolarElevation();
        // The north rotation is in degrees and is turned into radians to match the azimuth: 90
        // becomes 1.5708.
        const float a = m_lightScattering.getSolarAzimuth() + m_Current.m_north_rot * 0.017453292f;
        PxMatrix m = PX_UNIT_MATRIX;
        PxMatrixRotateYRadian(m, -a);
        PxMatrixRotateXRadian(m, -e);
        const PxVector forward(0, 0, -1, 1);
        PxMatrixCalcVector(m_solarDir, m, forward);
    } else if (found) {
        // The light's vector is negated to match the sense of m_solarDir, which the same uniforms
        // use for the computed sun.
        m_solarDir = PxVector(-lightVec.x, -lightVec.y, -lightVec.z, 1);
    }
    // Recomputed even when m_solarDir did not change, since the camera may have moved.
    if (viewmtx) PxMatrixCalcVector(m_solarVDir, *viewmtx, m_solarDir);
}

// ---- [facade] -----------------------------------------------------------------------
void new_LSMgr(VlTask* parent)
{
    // The constructor enters itself in g_pLSMgr, so the result of new is not needed here. A second
    // call keeps the manager there is, with its parameters.
    if (!g_pLSMgr) new CLSMgr(parent);
}
PxBool LSMgr_SetLightScattering() { return g_pLSMgr ? g_pLSMgr->SetLightScattering() : 0; }
LS_Param* LSMgr_GetLightScatteringParam(LS_Param* p) { return g_pLSMgr ? g_pLSMgr->GetLightScatteringParam(p) : nullptr; }
void LSMgr_SetLightScatteringParam(const LS_Param* p)
{
    if (g_pLSMgr) g_pLSMgr->SetLightScatteringParam(p);
}
// Each generated function drops the call when there is no manager, so a value set before new_LSMgr
// is lost and not stored for later.
#define LS_FORWARD(name, params, args) \
    void LSMgr_##name params           \
    {                                  \
        if (g_pLSMgr) g_pLSMgr->name args; \
    }
LS_FORWARD(SetSolarIntensity, (float v), (v))
LS_FORWARD(SetRayleighScatteringScale, (float v), (v))
LS_FORWARD(SetMieScatteringScaleAndEccentricity, (float ms, float g), (ms, g))
LS_FORWARD(SetTurbidity, (float v), (v))
LS_FORWARD(SetInScatteringScale, (float v), (v))
LS_FORWARD(SetOutScatteringScale, (float v), (v))
LS_FORWARD(SetNorthVecRot, (float v), (v))
LS_FORWARD(SetHourAndMinute, (PxSint32 h, PxSint32 m), (h, m))
LS_FORWARD(SetLatitudeAndLongitude, (float lat, float lon), (lat, lon))
LS_FORWARD(SetStandardLongitude, (float v), (v))
LS_FORWARD(SetWaveLength, (float r, float g, float b), (r, g, b))
LS_FORWARD(SetVisualSensitivity, (float r, float g, float b), (r, g, b))
#undef LS_FORWARD
PxSint32 LSMgr_SetMonthAndDay(PxSint32 month, PxSint32 day)
{
    // Without a manager the result is 1, the one way to tell a dropped date from a stored one.
    return g_pLSMgr ? PxSint32(g_pLSMgr->SetMonthAndDay(month, day)) : 1;
}
PxBool LSMgr_GetSkyUserUniform(ZtVectorQNGL& u)
{
    // The sky takes the sun's direction in world space, the ground function below takes it in view
    // space; both put 2g in w. When the result is 0, u is not written.
    if (!g_pLSMgr) return 0;
    g_pLSMgr->getSolarDir(u);
    u.w = g_pLSMgr->get2g();
    return 1;
}
PxBool LSMgr_GetGroundUserUniform(ZtVectorQNGL& u)
{
    if (!g_pLSMgr) return 0;
    g_pLSMgr->getSolarViewDir(u);
    u.w = g_pLSMgr->get2g();
    return 1;
}
void LSMgr_SetLightScatteringEnable(PxUint32 on)
{
    if (g_pLSMgr) g_pLSMgr->setLightScatteringEnable(on);
}
PxBool LSMgr_GetLightScatteringEnable() { return g_pLSMgr ? g_pLSMgr->getLightScatteringEnable() : 0; }
void LSMgr_GetSolarDir(ZtVectorQNGL& v)
{
    if (g_pLSMgr) g_pLSMgr->getSolarDir(v);
}
void LSMgr_SetLightScatteringEnv(DvEnv* env, PxUint32 obj, PxUint32 vert, PxUint32 frag)
{
    if (!env) return;
    // Profile 0 is set explicitly, so that a profile left from an earlier draw doesn't stay in
    // force.
    if (!g_pLSMgr || !g_pLSMgr->getLightScatteringEnable()) {
        env->SetDrawShaderUserProfile(0);
        return;
    }
    ZtVectorQNGL u;
    PxUint32 profile;
    if (obj) {
        // The result needs no test: the manager was found above, so u is filled on both branches.
        LSMgr_GetGroundUserUniform(u);
        profile = 0x20;
    } else {
        LSMgr_GetSkyUserUniform(u);
        profile = 0;
    }
    // The parts are added, not ORed, and 0x03 and 0x41 share bit 0: together they make 0x44, not
    // 0x43. An object with both flags gets 0x20 + 0x03 + 0x41 = 0x64. Changing + to | would select
    // another profile.
    if (vert) profile += 0x03;
    if (frag) profile += 0x41;
#if PX_DEBUG
    if (st_debug_check) profile += 0x80;
#endif
    // Sent to the environment passed in, whereas 18 to 21 were sent to the game environment by
    // calcUserUniform.
    env->SetUserUniform(22, u.x, u.y, u.z, u.w, DV_USERUNIFORMTYPE_IMMEDIATE);
    env->SetDrawShaderUserProfile(profile);
}
void LSMgr_ResetLightScatteringEnv(DvEnv* env)
{
    if (env) env->SetDrawShaderUserProfile(0);
}
void LSMgr_calcUserUniform(int LightSceneId)
{
    // Lets a caller take the light of another scene between two runs of Main. The simulation is
    // not run again, so the scattering coefficients are those of the last Main, and the next Main
    // returns to the computed sun.
    if (!g_pLSMgr) return;
    DvCamera* cam = CamMgr_GetCameraPtr(kGameCamera);
    const PxMatrix* view = cam ? cam->GetMatrix() : nullptr;
    g_pLSMgr->calcUserUniform(view ? view : &PX_UNIT_MATRIX, LightSceneId);
}

void LSMgr_RegisterPeers()
{
    // Static, because its address is handed on and must stay valid after the return. The entries
    // are matched by position, so their order has to follow LSMgrFuncs; the lambdas adapt
    // functions whose result or parameter type differs from the table's.
    static const LightingPeer::LSMgrFuncs funcs = {
        [](LS_Param* p) { ::LSMgr_GetLightScatteringParam(p); },
        [](PxBool on) { LSMgr_SetLightScatteringEnable(on); },
        [](PxSint32 m, PxSint32 d) { LSMgr_SetMonthAndDay(m, d); },
        LSMgr_SetHourAndMinute,
        LSMgr_SetSolarIntensity,
        LSMgr_SetRayleighScatteringScale,
        LSMgr_SetMieScatteringScaleAndEccentricity,
        LSMgr_SetTurbidity,
        LSMgr_SetInScatteringScale,
        LSMgr_SetOutScatteringScale,
        LSMgr_SetNorthVecRot,
        LSMgr_SetWaveLength,
        LSMgr_SetVisualSensitivity,
    };
    LightingPeer::SetLSMgr(&funcs);
}
