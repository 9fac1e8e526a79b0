// The debug menu's registrations with the lower managers.
#include "AppDebugMenu.h"

#if PX_DEBUG
#include "CamCtrlMgr.h"
#include "ConfigMgr.h"
#include "DebugGraph.h"
#include "DebugMenu.h"
#include "DebugMenuFacade.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LSUiCtrl.h"
#include "LightMgr.h"
#include "MeshMgr.h"
#include "ShaderParam.h"
#include "WnZelDevice.h"
#include "ZtPrint.h"
#include "mode/CGunMgr.h"
#include "mode/playermgr.h"

namespace {

// Connects the lower managers to the debug menu through tables of function pointers, so that they
// can add and remove items without calling the menu directly. AppRegisterDebugMenus hands out the
// tables; a manager's call then passes through a table entry to the matching DebugMenu function.
// AppUnregisterDebugMenus sets the same hooks back to null. The frame rate graph and the text
// printing for the configuration manager are supplied the same way. Without PX_DEBUG both
// functions are empty.
void Remove(const char* path, const char* item) { DebugMenuDelete(path, item); }
void AddSet(const char* path, const char* item, PxSint32* target, PxSint32 value) { DebugMenuAddSet(path, item, target, value); }
void AddToggle(const char* path, const char* item, PxBool* flag) { DebugMenuAddToggle(path, item, flag); }

// Entries are matched to the struct's members by position, so their order must follow its
// declaration. A lambda without captures converts to a plain function pointer, which is what such
// a table can hold.
const GunMgrDebugMenu kGunMenu = {
    AddSet,
    [](const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format,
       void (*after)(void*), void* argument) {
        DebugMenuAddAdjust(path, item, value, lower, upper, format, after, argument);
    },
    Remove,
};

// Float values go to DebugMenuAddAdjustB, which takes a step besides the bounds; the integer
// DebugMenuAddAdjust used by the gun table has none.
const MeshMgrDebugMenu kMeshMenu = {
    AddToggle,
    AddSet,
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format, void (*after)(void*), void* argument) {
        DebugMenuAddAdjustB(path, item, value, step, lower, upper, format, after, argument);
    },
    Remove,
};

const WnZelDebugMenu kZelMenu = {AddToggle, Remove};

// The adjust entries here take no after callback, so the menu functions are called without those
// last two arguments.
const LightMgrDebugMenu kLightMenu = {
    AddToggle,
    AddSet,
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format) { DebugMenuAddAdjustB(path, item, value, step, lower, upper, format); },
    // The low half of a 32-bit angle field: a wrapping 16-bit angle.
    [](const char* path, const char* item, void* low16, PxUint32 step, PxUint32 lower, PxUint32 upper,
       const char* format) {
        // Step and bounds are cut to their low 16 bits, so a value of 0x12345 would arrive as
        // 0x2345.
        DebugMenuAddAdjustA(path, item, static_cast<unsigned short*>(low16), static_cast<unsigned short>(step),
                            static_cast<unsigned short>(lower), static_cast<unsigned short>(upper), format);
    },
    [](const char* path, const char* item, void (*command)(void*), void* data) {
        DebugMenuAddCommand(path, item, command, data);
    },
    [](const char* path) { DebugMenuDelete(path, nullptr); },
};

// Has its own toggle entry instead of the shared AddToggle, because the flag is declared as
// PxUint32* here.
const PlayerMgrDebugMenu kPlayerMenu = {
    [](const char* path, const char* item, PxUint32* flag) { DebugMenuAddToggle(path, item, flag); },
    [](const char* path, const char* item, void (*func)(void*), void* data) {
        DebugMenuAddCommand(path, item, func, data);
    },
    [](const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format,
       void (*after)(void*), void* data) { DebugMenuAddAdjust(path, item, value, lower, upper, format, after, data); },
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format, void (*after)(void*), void* data) {
        DebugMenuAddAdjustB(path, item, value, step, lower, upper, format, after, data);
    },
    Remove,
};

// Covers three kinds of number: PxSint32 without a step, PxUint16 through DebugMenuAddAdjustA and
// PxFloat32 through DebugMenuAddAdjustB. The last entry takes no arguments and reports whether the
// menu is active.
const CamCtrlMgrDebugMenu kCameraMenu = {
    [](const char* path, const char* item, PxSint32* flag) { DebugMenuAddToggle(path, item, flag); },
    AddSet,
    [](const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format,
       void (*after)(void*), void* argument) {
        DebugMenuAddAdjust(path, item, value, lower, upper, format, after, argument);
    },
    [](const char* path, const char* item, PxUint16* value, PxUint16 step, PxUint16 lower, PxUint16 upper,
       const char* format, void (*after)(void*), void* argument) {
        DebugMenuAddAdjustA(path, item, value, step, lower, upper, format, after, argument);
    },
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format, void (*after)(void*), void* argument) {
        DebugMenuAddAdjustB(path, item, value, step, lower, upper, format, after, argument);
    },
    [](const char* path, const char* item, void (*function)(void*), void* argument) {
        DebugMenuAddCommand(path, item, function, argument);
    },
    Remove,
    [] { return IsDebugMenuActive(); },
};

const ShaderParamDebugMenu kShaderParamMenu = {
    [](const char* path, const char* item, float* value, float step, float lower, float upper, const char* format) {
        DebugMenuAddAdjustB(path, item, value, step, lower, upper, format);
    },
    [](const char* path, const char* item, int* flag) { DebugMenuAddToggle(path, item, flag); },
    Remove,
};

// The measured rate in the sprite pass (32).
const FrameRateMgrGraphFuncs kRateGraph = {
    []() -> void* {
        // The graph travels as void*, so the frame rate manager needs no knowledge of its class.
        // Whoever calls this entry holds the graph and has to give it to the last entry, which
        // deletes it.
        auto* graph = new CDebugGraph;
        graph->Initialize(400);
        graph->SetPosition(20, 20);
        graph->SetSize(400, 64);
        // The range from -2 to 62 spans 64, the same as the height passed to SetSize.
        graph->SetMinMaxValue(-2, 62);
        return graph;
    },
    [](void* graph, PxFloat32 fps) { static_cast<CDebugGraph*>(graph)->PushValue(fps); },
    [](void* graph) {
        // Has to come before Draw, so that the graph is drawn with the sprite environment set.
        EnvMgr_SetEnv(ENV_ID_SPRITE);
        static_cast<CDebugGraph*>(graph)->Draw();
    },
    [](void* graph) { delete static_cast<CDebugGraph*>(graph); },
};

}  // namespace

// The menu and graph tables have static storage, so the pointers handed out here stay valid after
// the call. A hook added here needs its null counterpart in AppUnregisterDebugMenus.
void AppRegisterDebugMenus()
{
    GunMgr_SetDebugMenu(&kGunMenu);
    MeshMan_SetDebugMenu(&kMeshMenu);
    WnZel_SetDebugMenu(&kZelMenu);
    LightMgr_SetDebugMenu(&kLightMenu);
    LSMgr_SetUiFuncs(LSUiCtrl_Funcs());
    PlayerMgr_SetDebugMenu(&kPlayerMenu);
    CamCtrlMgr_SetDebugMenu(&kCameraMenu);
    // This hook runs the other way: the menu receives a function of the camera manager.
    DebugMenu_SetManualCtrlSuspend(CamCtrlMgr_ManualCtrlSuspend);
    ShaderParam_SetDebugMenu(&kShaderParamMenu);
    FrameRateMgr_SetGraphFuncs(&kRateGraph);
    // The text goes through "%s", so a percent sign in it is printed and not read as a format.
    ConfigMgr_SetDebugPrint([](PxSint32 x, PxSint32 y, const char* text) { ZtPrint(x, y, "%s", text); });
}

void AppUnregisterDebugMenus()
{
    GunMgr_SetDebugMenu(nullptr);
    MeshMan_SetDebugMenu(nullptr);
    WnZel_SetDebugMenu(nullptr);
    LightMgr_SetDebugMenu(nullptr);
    LSMgr_SetUiFuncs(nullptr);
    PlayerMgr_SetDebugMenu(nullptr);
    CamCtrlMgr_SetDebugMenu(nullptr);
    DebugMenu_SetManualCtrlSuspend(nullptr);
    ShaderParam_SetDebugMenu(nullptr);
    FrameRateMgr_SetGraphFuncs(nullptr);
    ConfigMgr_SetDebugPrint(nullptr);
    // Has no counterpart in the registration; it sets the display value to 0 once the print
    // function is gone.
    ConfigMgr_SetDebugDisplay(0);
}
#else
// Empty versions let callers use both functions in every build without a PX_DEBUG test of their
// own.
void AppRegisterDebugMenus() {}
void AppUnregisterDebugMenus() {}
#endif
