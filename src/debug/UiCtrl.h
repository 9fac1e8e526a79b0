// The widget panel's glue: the program's one AppUIManager run inside the
// frame. ExecUiCtrl turns the mouse and the keyboard into the toolkit's
// events (F1 the options pop-up, F2 hide/show, F3/F4 next/previous page)
// and draws the panel over the finished picture with its own projection,
// while the "UICtrl Exec" switch is on. The UI_* accessors read and write
// widgets by name for the tools that built the panel. Debug configuration only.
#pragma once
#include "AppUIManager.h"
#include "PxKeybd.h"

struct SMouseState {
    int      left, middle, right;   // non-zero while held
    uiSint32 mx, my;                // pointer, screen pixels, y down
};
extern SMouseState g_SMouseState;   // the previous frame's

struct UIKeyPair {
    int key;    // keyboard key number (the cabinet's X key code)
    int code;   // toolkit key code
};
extern const UIKeyPair g_UIKeyMap[];   // ends with (-1, -1)

constexpr int UI_FKEY_POPUP = 67, UI_FKEY_HIDE = 68, UI_FKEY_NEXT_PAGE = 69, UI_FKEY_PREV_PAGE = 70;   // F1..F4

// Who has the keyboard (PX_KEYBD_TAKEN_* flags): the panel while it is built
// and the "UICtrl Exec" switch is on, hidden or not (F2 shows it again), takes
// the keys from the cabinet and the pads; the open debug menu takes them from
// the cabinet (it reads pad 1 itself). The program hands it to
// PxKeybdSetTaken once a frame.
PxUint32 UiCtrlKeyboardTaken();

void InitUiCtrl();   // nothing: the tool that needs a panel builds it
void ExitUiCtrl();   // the panel goes
void ExecUiCtrl();   // Exec_Input, then Exec_Draw
void Exec_Input();
void Exec_Draw();

// A missing name, or a widget of another kind, gives the default and changes nothing.
bool  UI_CheckEnable(const char* name);
bool  UI_SetTextEditIValue(const char* name, int value);
bool  UI_SetTextEditFValue(const char* name, float value);
bool  UI_SetSliderEditValue(const char* name, float value);
bool  UI_SetCheckButtonValue(const char* name, bool value);
int   UI_GetTextEditIValue(const char* name);
float UI_GetTextEditFValue(const char* name);
float UI_GetSliderEditValue(const char* name);
bool  UI_GetCheckButtonValue(const char* name);

// The sample panel, one widget of each kind on its first page, opened from
// the debug menu's "Widget|Sample Panel" (it also switches the panel on).
constexpr const char* UICTRL_SAMPLE_MENU = "Widget";
constexpr const char* UICTRL_SAMPLE_ITEM = "Sample Panel";
void UiCtrlSample_Open(void* unused = nullptr);
void UiCtrlSample_AddDebugMenu();
void UiCtrlSample_DeleteDebugMenu();
