// Display resolutions: the 26 types, the current choice, and the width at
// which the 3D scene is rendered. Chosen once, before the window exists.
#pragma once
#include "PxTypes.h"

constexpr PxUint32 RESOLUTION_TYPE_NUM = 26;

struct ScreenSize {
    PxUint32 dispW, dispH;   // display (logical) size
    PxUint32 winW, winH;     // whole window
    PxUint32 crtW, crtH;     // monitor video mode
};

const ScreenSize& GetScreenSizeRow(PxUint32 type);  // type 0..25
const char* GetResolutionName(PxUint32 type);        // "qvga" ... "u4xga"; null out of range

void GetResolution(PxUint32* w, PxUint32* h);
void GetClientSize(PxUint32* w, PxUint32* h);
void GetResolution(PxUint32* w, PxUint32* h, PxUint32 type);
void GetAllWinResolution(PxUint32* w, PxUint32* h);
void GetCrtResolution(PxUint32* w, PxUint32* h);
void GetRenderResolution(PxUint32* w, PxUint32* h);
// The 2-D layouts are made for two sprite spaces, 640 x 480 (the 4:3 class)
// and 1360 x 768 (the wide one); every screen takes the one nearer its own
// aspect, mapped onto the whole window: 1 for 640 x 480, 2 for 1360 x 768,
// -1 without the configuration manager (then the display size is taken).
PxSint32 GetSpriteRatio();
PxSint32 GetSpriteResolution(PxUint32* w, PxUint32* h);  // returns GetSpriteRatio()
PxUint32 GetResolutionType();
void SetResolutionType(PxUint32 type);
PxBool CheckScreenMode();
// Debug configuration: a dash and a type name, or a dash, "rsw" and a render
// width; later arguments override earlier ones. Release: always false.
PxBool SetInitialResolution(int argc, char** argv);
// The resolution type from the switch-bank byte's top three bits.
PxUint32 ResolutionTypeFromSwitchBank(PxUint8 dipsw);
void AddSystemScreenDebugMenu();

// Back to the start state (type 20, width 800); for tests.
void ResolutionReset();

// The render widths "-rsw" accepts. Below the smallest, the widest display
// (2048 x 768) would be rendered zero rows high.
constexpr PxUint32 RESOLUTION_RENDER_WIDTH_MIN = 3;
constexpr PxUint32 RESOLUTION_RENDER_WIDTH_MAX = 8192;
