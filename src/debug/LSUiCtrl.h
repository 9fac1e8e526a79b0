// The light scattering manager's widget panel: three pages ("LightScattering",
// "Time", "Spectrum") of sliders, fields, a clock switch and two colour
// sliders over the manager's settings, opened from the debug menu's
// "LightScattering|Open UiCtrl" and read back by the manager every frame
// through the functions LSUiCtrl_Funcs gives it. Debug configuration only.
#pragma once
#include "ls/LSMgr.h"

constexpr int LS_UI_X = 50;       // every widget's left edge
constexpr int LS_UI_ROW = 27;     // a row's height: row r stands at y = 27 r
void LS_OpenUiCtrl(void*);        // the panel for the GL viewport, from the manager's settings
void LS_CloseUiCtrl(void*);       // every widget goes

// The panel's functions and the toolkit's accessors, for LSMgr_SetUiFuncs.
const LSMgrUiFuncs* LSUiCtrl_Funcs();
