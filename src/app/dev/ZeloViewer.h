// The UI-screen viewer mode ("ZELOVIEWER_MODE", debug configuration): the
// player manager and the heads-up display set up as a game would, and
// "zelo_viewer" debug-menu switches that each show one result, item, medal
// or name-entry screen once.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

namespace zel {
class Decoder;
}

class ZeloViewer : public VlTask {
public:
    explicit ZeloViewer(VlTask* parent);
    ~ZeloViewer() override;
    void Main() override;   // each switch on: its screen once, the switch off

    zel::Decoder* pZel_ = nullptr;   // "UI_entry_name.zel", owned
    PxBool ResultMode = 0;
    PxBool TotalResultMode = 0;
    PxBool ItemOn_Pid1 = 0;
    PxBool ItemOn_Pid2 = 0;
    PxBool NameEntryMode = 0;
    PxBool MedalOn_Pid1 = 0;
    PxBool MedalOn_Pid2 = 0;
};

VlTask* NewZELOVIEWER_MODE();
