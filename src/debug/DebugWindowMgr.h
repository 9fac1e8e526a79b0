// The debug window manager: a task of the game mode (the last of its
// managers) that hosts the developer windows: it owns a window manager,
// runs its input step in Main and its drawing step in Draw, and puts the
// commands that open the windows into the debug menu's "Window".
#pragma once
#include "VCustomWindow.h"
#include "task/VlTask.h"

class CDebugWindowMgr : public VlTask {
public:
    explicit CDebugWindowMgr(VlTask* parent);
    ~CDebugWindowMgr() override;   // every window goes, and the "Window" menu
    void Main() override;
    void Draw() override;
    int AddWindow(VWindow* w);   // 0 without a manager or with a full list

    static void _RootWindowClickFunc(void* data, int x, int y);
    static void _RootWindowDragFunc(void* data, int x, int y, int startX, int startY);
    void RootWindowClick(int, int) {}
    void RootWindowDrag(int, int, int, int) {}

    VWindowMain* m_pWinMain = nullptr;
};

extern CDebugWindowMgr* pDebugWindowMgr;

void new_DebugWindowMgr(VlTask* parent);
int DebugWindowMgr_AddWindow(VWindow* w);   // stops the program without a manager

// The debug-menu commands of "Window"; data is the manager. Each opens one
// more window; one the full list does not take is deleted again.
void DebugMenu_NewLightEditorWindow(void* data);
void DebugMenu_NewLightFileWindow(void* data);
void DebugMenu_NewEnemyEditorWindow(void* data);

// The light editor and the lighting-file window belong to the light tools,
// which register their makers here (DebugLightTools_Register, from the
// program's mode registration); until they do, "Light Editor" and "Light
// File" open nothing.
typedef VWindow* (*DebugWindowMaker)(const WINDOWDEF& def);
void DebugWindowMgr_SetLightEditorMaker(DebugWindowMaker make);
void DebugWindowMgr_SetLightFileMaker(DebugWindowMaker make);

// The enemy editor: a close button and a spinner for g_fRosesHokan.
class VDebugWindowEnemy : public VCustomWindow {
public:
    explicit VDebugWindowEnemy(const WINDOWDEF& def);
    void OnEvent(VWindowComponent* c, int param1, int param2, int) override;   // param1 0 closes
};

extern PxFloat32 g_fRosesHokan;   // a tuning value; initially 1.0
