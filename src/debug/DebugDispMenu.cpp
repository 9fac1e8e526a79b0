// The "Debug" menu's display switches and commands, and the 3D debug drawing.
#include "DebugDispMenu.h"
#include "DebugMenuFacade.h"

#include "AppServices.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "DvScreen.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "Resolution.h"
#include "ZtPrint.h"

#include <cstdio>

// Fills the "Debug" menu with entries that write straight into DebugInfo, and puts numbers, texts,
// lines and spheres at 3D points. The entries get the addresses of DebugInfo's fields, so a switch
// takes effect wherever the field is read next. Prints first go through Project, which turns the
// point into print-screen coordinates, while lines and spheres are handed to the current
// environment in world coordinates. Both routes save the state they change and put it back
// afterwards.
const char* const g_EnemyColorName[2] = {"RED", "MILD"};

namespace {
constexpr int kPrintCamera = 5, kPrintScreen = 32;
constexpr const char* kDebug = "Debug";
}  // namespace

void debugMenuReturn(void*)
{
    ChangeMainModeSelect();
    ConfigMgr_ClrBookMark();
}

void debugMenuDebugPause(void*) { g_CPauseMgr.PauseRequest(); }

void debugMenuExit(void*) { AppFinishApplication(0); }

void SetDebugDispMenu()
{
    // The sprite switch is read before the reset and put back after it, so a value set earlier
    // survives; the other fields return to their start values.
    const PxBool sprite = DebugInfo.sprNoExec;
    DebugInfo = DEBUGINFO{};
    DebugInfo.sprNoExec = sprite;
    DebugInfo.sysDisp = 1;
    DebugInfo.showVersion = 1;

    DebugMenuAddCommand(kDebug, "Return_Menu", debugMenuReturn, nullptr);
    const struct {
        const char* name;
        PxBool*     flag;
    } toggles[] = {
        {"System Disp", &DebugInfo.sysDisp},        {"Load Info", &DebugInfo.loadInfo},
        {"Cpu Meter ", &DebugInfo.cpuMeter},        {"Version", &DebugInfo.showVersion},
        {"Config Info", &DebugInfo.ConfigInfo},     {"Game Info", &DebugInfo.GameInfo},
        {"Mild Mode", &DebugInfo.mildMode},         {"Fennlow NoDraw", &DebugInfo.fnrNoExec},
        {"Reflect NoDraw", &DebugInfo.refNoExec},   {"Sprite NoDraw", &DebugInfo.sprNoExec},
        {"Object Count Disp", &DebugInfo.objectCount}, {"Bank Info", &DebugInfo.bankInfo},
        {"UICtrl Exec", &DebugInfo.uiCtrlExec},     {"Performance", &DebugInfo.showProfile},
    };
    // The toggle entry works on a PxUint32, so the cast needs PxBool to have that same size.
    for (const auto& t : toggles) DebugMenuAddToggle(kDebug, t.name, reinterpret_cast<PxUint32*>(t.flag));
    // Both entries share one target: choosing RED stores 0 and MILD stores 1, the index into
    // g_EnemyColorName.
    for (int i = 0; i < 2; ++i) DebugMenuAddSet("Debug|EnemyColor", g_EnemyColorName[i], &DebugInfo.enemyColor, i);
    DebugMenuAddCommand("Debug|Pause", "DebugPause", debugMenuDebugPause, nullptr);
    AddSystemScreenDebugMenu();
    DebugMenuAddCommand("Debug|Exit", "Exit", debugMenuExit, nullptr);
}

// ---- [3D drawing] -----------------------------------------------------------------

namespace {
// Where the scene shows the point, on the print's screen; false off the scene.
bool Project(const ZtVectorQNGL* pos, PxVector* screenPos)
{
    if (!pos) return false;
    PxBool inside = PX_FALSE;
    return CamMgr_ProjectOnLayer(CamMgr_GetCameraPtr(kPrintCamera), CamMgr_GetScreenPtr(kPrintCamera),
                                 CamMgr_GetScreenPtr(kPrintScreen), *pos, &screenPos->x, &screenPos->y, &inside) &&
           inside;
}

// The text stands where the point is seen, in the print screen's own space.
int Print3D(const ZtVectorQNGL* pos, unsigned color, int size, const char* text)
{
    PxVector at{};
    // Projecting before the push means that a point off the scene leaves the print state
    // untouched.
    if (!Project(pos, &at)) return 0;
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetColor(color);
    DvDPrintSetSize(size);
    if (const DvScreen* screen = CamMgr_GetScreenPtr(kPrintScreen)) DvDPrintSetSpace(screen->GetWidth(), screen->GetHeight());
    // The text goes in as an argument, so a percent sign in it prints as it is. The casts cut the
    // fraction: 12.9 becomes 12.
    ZtPrint(int(at.x), int(at.y), "%s", text);
    if (pushed) DvDPrintPop();
    return 1;
}
}  // namespace

int DebugPrint3D(const ZtVectorQNGL* pos, int number, unsigned color, int size)
{
    char text[16];
    // The longest 32-bit value, -2147483648, needs 11 characters and the closing zero, so 16 bytes
    // hold it.
    std::snprintf(text, sizeof text, "%d", number);
    return Print3D(pos, color, size, text);
}

int DebugPrint3D(const ZtVectorQNGL* pos, const char* text, unsigned color)
{
    return Print3D(pos, color, 16, text ? text : "");
}

void DebugDrawLine(const ZtVectorQNGL& from, const ZtVectorQNGL& to, unsigned color)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    env->PushMatrix();
    // Under the unit matrix the two ends count as world coordinates; the pop gives the caller's
    // matrix back.
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    env->SetPrimitiveColor(color);
    DvLine3DDraw(&from, &to, true);
    env->PopMatrix();
}

void DebugDrawSphere(const ZtVectorQNGL& centre, unsigned color, float radius)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    env->PushMatrix();
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    const PxVector r = {radius, radius, radius, 0.0f};
    const DvColor c[3] = {color, color, color};   // one per circle
    DvLine3DDrawSphere(&centre, &r, c, true);
    env->PopMatrix();
}
