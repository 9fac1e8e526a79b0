// The UI-screen viewer mode (debug configuration only).
#include "ZeloViewer.h"
#if PX_DEBUG

#include "DebugMenuFacade.h"
#include "HudNotice.h"
#include "ModeCtrl.h"
#include "mode/Advertise.h"
#include "mode/playermgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "mode/zelmgr.h"
#include "zelApp.h"

namespace {
constexpr const char* kMenu = "zelo_viewer";
}  // namespace

// The player manager and the heads-up display are set up with this task as their parent before any
// switch can ask for a screen.
ZeloViewer::ZeloViewer(VlTask* parent) : VlTask(parent)
{
    new_PlayerMgr(this);
    uiObjmgr_Setup(this);
    uiObjmgr_UseCaptionText();   // the screens' texts as a play prints them
    SetZelMasterFunctions();
    pZel_ = zelApp_Load("UI_entry_name.zel");
    // The menu receives the addresses of the members, so a toggle changes the very flag that Main
    // reads on its next frame.
    DebugMenuAddToggle(kMenu, "Show StageResult", &ResultMode);
    DebugMenuAddToggle(kMenu, "Show TotalResult", &TotalResultMode);
    DebugMenuAddToggle(kMenu, "Show ItemGet_Player1", &ItemOn_Pid1);
    DebugMenuAddToggle(kMenu, "Show ItemGet_Player2", &ItemOn_Pid2);
    DebugMenuAddToggle(kMenu, "Show NameEntry", &NameEntryMode);
    DebugMenuAddToggle(kMenu, "Show MedalGet_Player1", &MedalOn_Pid1);
    DebugMenuAddToggle(kMenu, "Show MedalGet_Player2", &MedalOn_Pid2);
}

ZeloViewer::~ZeloViewer()
{
    uiObjmgr_Remove();
    zelmgr_Remove();
    // Does nothing when no attract loop exists.
    Advertise_Remove();
    // The toggles hold addresses inside this object, so the whole group has to go before the
    // object does.
    DebugMenuDelete(kMenu, nullptr);
    if (pZel_) zelApp_Destroy(pZel_);
}

void ZeloViewer::Main()
{
    // Name entry shows the total result, as the game does at its end.
    auto once = [](PxBool& on, auto call) {
        // The flag comes in by reference, so clearing it switches the member itself off and the
        // screen is requested once, not every frame. Several switches set in one frame are all
        // served, in the order below.
        if (!on) return;
        call();
        on = 0;
    };
    once(ResultMode, [] { uiObjmgr_Result(2); });
    once(TotalResultMode, [] { uiObjmgr_TotalResult(2); });
    once(ItemOn_Pid1, [] { uiObjmgr_GetItem(0, 0); });
    once(ItemOn_Pid2, [] { uiObjmgr_GetItem(1, 0); });
    once(NameEntryMode, [] { uiObjmgr_TotalResult(2); });
    once(MedalOn_Pid1, [] { uiObjmgr_GetMedal(0, 3); });
    once(MedalOn_Pid2, [] { uiObjmgr_GetMedal(1, 3); });
}

VlTask* NewZELOVIEWER_MODE()
{
    // The mode controller becomes the parent; without one nothing is made and the caller gets
    // null.
    if (!ModeCtrl) return nullptr;
    return new ZeloViewer(static_cast<VlTask*>(ModeCtrl));
}
#endif
