// The light scattering widget panel.
#include "LSUiCtrl.h"

#include "DebugInfo.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "UiCtrl.h"

namespace {

// Builds a three-page widget panel from the light scattering settings and hands out the functions
// that read and write its widgets. LS_OpenUiCtrl copies the settings into an LS_Param, sizes the
// toolkit to the GL viewport, and creates labels and controls through the small helpers below,
// which turn row numbers into pixels. Nothing here writes a changed value back to the settings.
// The widget names are the link: a control is found again by the name it was created under,
// through the table from LSUiCtrl_Funcs.
constexpr int kTextWidth = 100, kSliderWidth = 200;

int Y(int row) { return LS_UI_ROW * row; }

void Text(int page, const char* name, const char* label, int row)
{
    g_AppUIManager.createUIText(page, name, label, LS_UI_X, Y(row));
}

void Slider(int page, const char* name, float value, float min, float max, int row)
{
    g_AppUIManager.createUISliderEdit(page, name, value, min, max, LS_UI_X, Y(row), kTextWidth, kSliderWidth);
}

void IntField(int page, const char* name, int value, int min, int max, int row)
{
    // The casts make this an integer field; FloatField makes the same call with uiFloat32
    // arguments.
    g_AppUIManager.createUITextEdit(page, name, uiSint32(value), uiSint32(min), uiSint32(max), LS_UI_X, Y(row));
}

void FloatField(int page, const char* name, float value, float min, float max, int row)
{
    g_AppUIManager.createUITextEdit(page, name, uiFloat32(value), uiFloat32(min), uiFloat32(max), LS_UI_X, Y(row));
}

void Colour(int page, const char* name, const float* rgb, int row)
{
    // The colour is set after creation, with alpha fixed at 1; when no widget comes back there is
    // nothing to set.
    if (uiCColorSlider* c = g_AppUIManager.createUIColorSlider(page, name, 0, 0.0f, 1.0f, LS_UI_X, Y(row)))
        c->setColor(rgb[0], rgb[1], rgb[2], 1.0f);
}

bool ColourValue(const char* name, float rgb[3])
{
    uiCObject* o = g_AppUIManager.FindItem(name);
    // The type is checked before the downcast, so a name that belongs to another kind of widget
    // returns false and leaves rgb untouched.
    if (!o || o->getObjectType() != UI_TYPE_COLORSLIDER) return false;
    uiFloat32 r, g, b, a;
    static_cast<uiCColorSlider*>(o)->getColor(r, g, b, a);
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
    return true;
}

}  // namespace

void LS_OpenUiCtrl(void*)
{
    LS_Param p;
    // The settings are fetched before the toolkit is initialised, so a failure here leaves no
    // half-built panel.
    if (!::LSMgr_GetLightScatteringParam(&p)) {
        PxErrorPrint("LS_OpenUiCtrl: no light scattering manager");
        return;
    }
    // Zeroed first, so a glGetIntegerv call that fails gives a size of 0 rather than stack
    // garbage. Elements 2 and 3 are the width and height.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    static const char* popup[] = {"Test1", "Test2"};
    static const char* pages[] = {"LightScattering", "Time", "Spectrum"};
    // The page numbers passed to the helpers below index this array: 0 scattering, 1 time, 2
    // spectrum. Init has to come before any widget is created.
    g_AppUIManager.Init(uiFloat32(viewport[2]), uiFloat32(viewport[3]), popup, 2, pages, 3);

    Text(0, "UI_CB_LS_LS_Name0", "Solar Intensity", 7);
    Slider(0, LS_UI_SOLAR_INTENSITY, p.m_solarIntensity, 0.0f, 1.0f, 8);
    Text(0, "UI_CB_LS_LS_Name1", "Rayleigh Scattaring Scale", 9);
    // From 0, as the menu's item: a floor of 1 would raise the default
    // scale (0.5) as soon as the panel opens.
    Slider(0, LS_UI_RS_SCALE, p.m_rsScale, 0.0f, 100.0f, 10);
    Text(0, "UI_CB_LS_LS_Name2", "Mie Scattaring Scale", 11);
    Slider(0, LS_UI_MS_SCALE, p.m_msScale, 0.0f, 0.5f, 12);
    Text(0, "UI_CB_LS_LS_Name3", "Eccentricity", 13);
    Slider(0, LS_UI_ECCENTRICITY, p.m_eccentricity, 0.0f, 1.0f, 14);
    Text(0, "UI_CB_LS_LS_Name4", "Turbidity", 15);
    Slider(0, LS_UI_TURBIDITY, p.m_turbidity, 1.0f, 10.0f, 16);
    Text(0, "UI_CB_LS_LS_Name5", "In Scattering Scale", 17);
    Slider(0, LS_UI_IS_SCALE, p.m_inScatteringScale, 0.0f, 1.0f, 18);
    Text(0, "UI_CB_LS_LS_Name6", "Out Scattering Scale", 19);
    Slider(0, LS_UI_OS_SCALE, p.m_outScatteringScale, 0.0f, 1.0f, 20);
    g_AppUIManager.createUIButton(0, "UI_CB_LS_Finish", "Finish", LS_CloseUiCtrl, nullptr, LS_UI_X, Y(22), 100);

    g_AppUIManager.createUICheckButton(1, LS_UI_TIMER, "Time Count Enable", 0, LS_UI_X, Y(7));
    Text(1, "UI_CB_LS_Time_Name", "Time", 8);
    // Minutes since midnight: 14:30 gives 14 * 60 + 30 = 870. The same time also fills the hour
    // and minute fields below, so this page shows it twice.
    Slider(1, LS_UI_TIME_A_DAY, float(p.m_hour * 60 + p.m_minute), 0.0f, 1440.0f, 9);
    Text(1, "UI_CB_LS_Month_Name", "Month", 10);
    IntField(1, LS_UI_MONTH, p.m_month, 1, 12, 11);
    Text(1, "UI_CB_LS_Day_Name", "Day", 12);
    IntField(1, LS_UI_DAY, p.m_day, 1, 31, 13);
    Text(1, "UI_CB_LS_Hour_Name", "Hour", 14);
    IntField(1, LS_UI_HOUR, p.m_hour, 0, 24, 15);
    Text(1, "UI_CB_LS_Minute_Name", "Minute", 16);
    IntField(1, LS_UI_MINUTE, p.m_minute, 0, 59, 17);
    Text(1, "UI_CB_LS_Lat_Name", "Latitude", 18);
    FloatField(1, LS_UI_LATITUDE, p.m_latitude, 0.0f, 180.0f, 19);
    Text(1, "UI_CB_LS_Lon_Name", "Longitude", 20);
    FloatField(1, LS_UI_LONGITUDE, p.m_longitude, 0.0f, 360.0f, 21);
    Text(1, "UI_CB_LS_StdLon_Name", "Standard Longitude", 22);
    FloatField(1, LS_UI_STD_LONGITUDE, p.m_standardLongitude, 0.0f, 360.0f, 23);
    Text(1, "UI_CB_LS_North_Rotate", "North Rotate", 24);
    Slider(1, LS_UI_NORTH_ROTATE, p.m_north_rot, 0.0f, 360.0f, 25);

    Text(2, "UI_CB_LS_WaveLength_Name", "Wave Length", 7);
    // The slider stands four rows, 108 pixels, below its label, where the other controls follow
    // theirs by one row.
    Colour(2, LS_UI_WAVELENGTH, p.m_waveLength, 11);
    Text(2, "UI_CB_LS_Sensitivity_Name", "Visual Sensitivityh", 12);
    Colour(2, LS_UI_SENSITIVITY, p.m_visualSensitivity, 16);
    // Set only once the whole panel stands; the early return above leaves the flag as it was.
    DebugInfo.uiCtrlExec = 1;
}

void LS_CloseUiCtrl(void*) { g_AppUIManager.Exit(); }

const LSMgrUiFuncs* LSUiCtrl_Funcs()
{
    // Positional initialisation: the entries must keep the member order of LSMgrUiFuncs. The table
    // is static, so the returned pointer stays valid for the rest of the run.
    static const LSMgrUiFuncs funcs = {
        LS_OpenUiCtrl,          LS_CloseUiCtrl,         UI_CheckEnable,        UI_SetTextEditIValue,
        UI_SetTextEditFValue,   UI_SetSliderEditValue,  UI_SetCheckButtonValue, UI_GetTextEditIValue,
        UI_GetTextEditFValue,   UI_GetSliderEditValue,  UI_GetCheckButtonValue, ColourValue,
    };
    return &funcs;
}
