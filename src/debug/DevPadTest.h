// The pad test mode of the debug configuration: page 0 shows every digital
// key of the two game pads as ON or OFF and their analog keys as numbers,
// page 1 the raw joystick data the pad server received. A left click turns
// the page; holding START for two seconds (the mode selection's rule) or the
// debug menu's "Return_Menu" leaves the mode.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

class PxPad;

class CDevPadTest : public VlTask {
public:
    explicit CDevPadTest(VlTask* parent);
    ~CDevPadTest() override;
    void Main() override;
    void Draw() override;
    void Init();
    void Exit() {}

    PxUint32 m_Counter = 0;   // Main passes run
    PxSint32 m_Mode = 0;      // 1 from the first Main pass on
    PxSint32 m_SubMode = 0;   // the page shown, 0 or 1
    // The game pads, read again every frame: the pad set-up may make them anew.
    PxPad* pad[2] = {};

private:
    void TakePads();
    void DrawKeys(int port) const;
    void DrawJoystick(int port) const;
};

VlTask* NewDEVPADTEST();   // the mode controller's current mode task
