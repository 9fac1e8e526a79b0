// Power-on initialisation: the work too slow or too late for AppInit, done
// one call a frame while the start-up text shows a spinner, the phase and a
// progress figure. Phases that do not wait fall through into the next in the
// same call. The debug configuration has phases 0 to 9 and queues the first
// banks; the release one has 0 to 11 and preloads instead: every compiled
// stage script of "../fs/kalvret/jp/" and its "stage1/" to "stage5/" into the
// script loader's pool (10 a frame, phases 3 and 4), every precompiled
// standard shader of "../fs/compiled" (one a frame, phases 5 and 6) and every
// particle effect (one a frame, phases 10 and 11); it draws no text in a
// frame being caught up.
#pragma once
#include "PxTypes.h"

#include <list>
#include <string>

// Performs the given phase (and those that follow at once); returns the phase
// to call next frame, or -1 when the start-up is complete (in a test-mode run,
// once the configuration device has started).
PxSint32 AppPowerOnInitExec(PxSint32 phase);

struct AppPowerOnInitExecParam {
    PxSint32 m_Delay;          // frames still to wait in phase 1
    PxSint32 m_CharaScreenX;   // text columns (80)
    PxSint32 m_CharaScreenY;   // text rows: 30 at 4:3, else 24
    PxSint32 m_CharaSizeX;     // cell width in pixels
    PxSint32 m_CharaSizeY;     // cell height in pixels
    PxSint32 m_briCount;       // release: compiled scripts preloaded so far
    PxSint32 m_briTotalCount;  // release: compiled scripts found
    std::list<std::string> m_briFileList;   // release: loader names still to load, in the order found
    PxSint32 m_Counter;        // spinner index 0..3
};

// The layout and the last text the start-up drew, for tests.
const AppPowerOnInitExecParam& AppPowerOnInitGetParam();
struct AppPowerOnInitText {
    PxSint32 x, y;        // pixel position of the first line; lines are 2 cells apart
    char line[3][48];     // "SYSTEM INITIALIZING... %c", "PHASE:%d/%d", "PROGRESS...%3d/100"
};
const AppPowerOnInitText& AppPowerOnInitGetText();

// Work of subsystems that are built later registers here (each may be null:
// the phase then completes at once; a null shader step is the shader
// manager's own initial build, a null lighting step the lighting scene
// task's own incremental load, one file a frame).
struct AppPowerOnInitHooks {
    PxSint32 (*shaderBuildStep)();       // initial shader build: progress 0..1 scaled to 0..100; 100 = ready
    void (*createRenderManagers)();      // bloom, glare and post-effect managers (the lighting scene task follows)
    PxSint32 (*loadNextLightingFile)();  // percentage loaded
    void (*createUiTextures)(PxBool trilinear);
    PxSint32 (*preloadEffects)();        // release: one more effect, the percentage (null: the particle factory's)
};
void AppPowerOnInitSetHooks(const AppPowerOnInitHooks* hooks);
// Sets only the particle preload, keeping the other hooks (null clears it).
void AppPowerOnInitSetPreloadEffects(PxSint32 (*preload)());
