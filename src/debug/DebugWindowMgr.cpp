// The debug window manager task, its window commands and the enemy editor.
#include "DebugWindowMgr.h"

#include "DebugMenuFacade.h"
#include "PxError.h"
#include "Resolution.h"

#include <algorithm>
#include <cstdio>

// Runs the task that owns the root of the debug windows, and opens tool windows from menu
// commands. A command gets a place from Def, has the window built and passes it to Open, which
// adds it to the manager or deletes it. The light tools must have set their makers first,
// otherwise their commands do nothing; the enemy editor is built here directly. The task's Main
// and Draw drive all added windows through the root.
CDebugWindowMgr* pDebugWindowMgr = nullptr;
// Edited live by the spin of the enemy editor, within 0.01 to 5.0.
PxFloat32 g_fRosesHokan = 1.0f;

namespace {
constexpr const char* kMenu = "Window";
DebugWindowMaker s_lightEditor = nullptr;
DebugWindowMaker s_lightFile = nullptr;

// Screens smaller than the window give negative positions, as the low bits are cleared.
WINDOWDEF Def(const char* caption, int w, int h, int top)
{
    PxUint32 sw = 0, sh = 0;
    GetResolution(&sw, &sh);
    WINDOWDEF def{};
    // Never above or left of the screen: the top row drags the window (the
    // light editor's 484 rows do not fit 480, the place would be -24).
    def.x = std::max((int(sw) - w - 16) & ~7, 0);
    // top is an offset from the bottom edge, and the result is rounded down to a multiple of 8:
    // 480 rows with -220 give 260, then 256.
    def.y = std::max((int(sh) + top) & ~7, 0);
    def.wx = w;
    def.hy = h;
    std::snprintf(def.caption, sizeof def.caption, "%s", caption);
    return def;
}

void Open(void* data, VWindow* w)
{
    auto* mgr = static_cast<CDebugWindowMgr*>(data);
    // Without a manager, or when it refuses the window, nobody else holds the pointer, so it is
    // deleted here.
    if (w && !(mgr && mgr->AddWindow(w))) delete w;
}
}  // namespace

CDebugWindowMgr::CDebugWindowMgr(VlTask* parent) : VlTask(parent)
{
    pDebugWindowMgr = this;
    m_pWinMain = new VWindowMain;
    m_pWinMain->InitWindow();
    // The task itself is the callback data; the static functions cast it back to reach the
    // instance.
    m_pWinMain->SetRootFunc(_RootWindowClickFunc, _RootWindowDragFunc, this);
    gWindowMain = m_pWinMain;
    DebugMenuAddCommand(kMenu, "Light Editor", DebugMenu_NewLightEditorWindow, this);
    DebugMenuAddCommand(kMenu, "Light File", DebugMenu_NewLightFileWindow, this);
    DebugMenuAddCommand(kMenu, "Enemy Editor", DebugMenu_NewEnemyEditorWindow, this);
}

CDebugWindowMgr::~CDebugWindowMgr()
{
    VWindowMain* main = m_pWinMain;
    // Cleared before the deletion, so Main, Draw or AddWindow called while the windows are going
    // find null and do nothing.
    m_pWinMain = nullptr;
    delete main;
    // Only ours: another tool's manager may have become current since.
    if (gWindowMain == main) gWindowMain = nullptr;
    DebugMenuDelete(kMenu, nullptr);
    if (pDebugWindowMgr == this) pDebugWindowMgr = nullptr;
}

void CDebugWindowMgr::Main()
{
    if (m_pWinMain) m_pWinMain->CtrlWindows();
}

void CDebugWindowMgr::Draw()
{
    if (m_pWinMain) m_pWinMain->DrawWindows();
}

int CDebugWindowMgr::AddWindow(VWindow* w) { return m_pWinMain ? m_pWinMain->AddWindow(w) : 0; }

void CDebugWindowMgr::_RootWindowClickFunc(void* data, int x, int y)
{
    static_cast<CDebugWindowMgr*>(data)->RootWindowClick(x, y);
}

void CDebugWindowMgr::_RootWindowDragFunc(void* data, int x, int y, int sx, int sy)
{
    static_cast<CDebugWindowMgr*>(data)->RootWindowDrag(x, y, sx, sy);
}

void new_DebugWindowMgr(VlTask* parent) { pDebugWindowMgr = new CDebugWindowMgr(parent); }

int DebugWindowMgr_AddWindow(VWindow* w)
{
    PX_ASSERT(pDebugWindowMgr != NULL);
    // The test is repeated after the assertion; a result of 0 means the window was not added and
    // still belongs to the caller.
    return pDebugWindowMgr ? pDebugWindowMgr->AddWindow(w) : 0;
}

void DebugWindowMgr_SetLightEditorMaker(DebugWindowMaker make) { s_lightEditor = make; }
void DebugWindowMgr_SetLightFileMaker(DebugWindowMaker make) { s_lightFile = make; }

void DebugMenu_NewLightEditorWindow(void* data)
{
    if (s_lightEditor) Open(data, s_lightEditor(Def("Light Editor", 248, 484, -484 - 16)));
}

void DebugMenu_NewLightFileWindow(void* data)
{
    if (s_lightFile) Open(data, s_lightFile(Def("Lighting File", 248, 576, -576 + 92)));
}

void DebugMenu_NewEnemyEditorWindow(void* data) { Open(data, new VDebugWindowEnemy(Def("Enemy Editor", 248, 204, -204 - 16))); }

VDebugWindowEnemy::VDebugWindowEnemy(const WINDOWDEF& def) : VCustomWindow(def)
{
    AddEventButton(29, 2, "X", 0, 0);
    // The spin writes straight to the global, so a change takes effect without a confirming event.
    AddSpinButton(2, 2, "%5.3f", &g_fRosesHokan, 0.01f, 0.01f, 5.0f, -1, 0);
}

void VDebugWindowEnemy::OnEvent(VWindowComponent*, int param1, int, int)
{
    if (param1 == 0) Close();
}
