// Mouse server and clients. The frame loop hands every X button, motion and
// crossing event to PxMouseServerUpdate and steps the server once a frame; a
// pointer that has left the window stands where it left. Clients see
// the position at the last step and three buttons with held-frame counts.
// Button events between two steps are latched: each step shows the next
// change, so a click shorter than a frame shows as one down frame, then up.
#pragma once
#include "PxBase.h"
#include "PxMathTypes.h"
#include "PxPressLatch.h"

typedef union _XEvent XEvent;

enum PxMouseButtonNum {
    PX_MOUSE_BUTTON_LEFT = 0,
    PX_MOUSE_BUTTON_RIGHT = 1,
    PX_MOUSE_BUTTON_CENTER = 2,
};

struct DIMOUSESTATE {
    PxSint32 x, y, z;               // position at the last step
    PxSint32 tmp_x, tmp_y, tmp_z;   // latest position from the events
    PxSint32 lX, lY, lZ;            // movement during the last step
    PxUint8  rgbButtons[4];         // left, right, centre, spare; bit 7 while down
};

class PxMouse;

class PxMouseServer : public PxBase {
public:
    explicit PxMouseServer(unsigned long window);
    ~PxMouseServer() override;
    DIMOUSESTATE* GetState() { return &_State; }
    unsigned long GetWindowHandle() const { return _hwnd; }
    // A motion or crossing event has placed the pointer (before one, the
    // position is only the initial 0, 0).
    PxBool PointerKnown() const { return _px_pointer_known; }
    void Execute();
    void Update(const XEvent* event);

private:
    friend class PxMouse;
    PxMouse*      _px_mouse_client;
    PxUint16      _px_mode;
    PxBool        _px_pointer_known = 0;
    DIMOUSESTATE  _State;
    PxPressLatch  _aButtonLatch[3];   // rgbButtons' bit 7 shows these at each step
    unsigned long _hwnd;
};

class PxMouse : public PxBase {
public:
    PxMouse();
    ~PxMouse() override;

    PxBool Process();
    PxBool On(PxSint32 button) const;
    PxBool Press(PxSint32 button) const;
    PxBool Release(PxSint32 button) const;
    PxBool Repeat(PxSint32 button) const;
    void SetRepeat(PxSint32 wait, PxSint32 cycle);
    void GetRepeat(PxSint32* wait, PxSint32* cycle) const;
    void SetPosition(PxSint32 x, PxSint32 y, PxSint32 z);
    void GetPosition(PxVectorXYZ* v) const;
    PxSint32 GetPositionX() const { return pos_x; }
    PxSint32 GetPositionY() const { return pos_y; }
    PxSint32 GetPositionZ() const { return pos_z; }
    PxSint32 GetDifferenceX() const;
    PxSint32 GetDifferenceY() const;
    PxSint32 GetDifferenceZ() const;

private:
    friend class PxMouseServer;
    struct ButtonState {
        PxBool   On[2];   // this frame, previous frame
        PxSint32 nCount;  // frames held
    };
    PxMouse*       _px_next;
    PxMouse*       _px_prev;
    unsigned long  _hwnd;
    DIMOUSESTATE*  pState;
    [[maybe_unused]] PxSint32 nFrameWidth;
    [[maybe_unused]] PxSint32 nFrameHeight;
    PxMouseServer* _px_server;
    ButtonState    Button[3];
    PxSint32       _repeat_wait;
    PxSint32       _cycle_count;
    PxSint32       pos_x, pos_y, pos_z;
};

PxBool PxMouseServerInitLibrary(unsigned long window);
PxBool PxMouseServerFinishLibrary();
PxBool PxMouseServerInit();
PxBool PxMouseServerFinish();
PxMouseServer* PxMouseServerGetCurrent();
PxBool PxMouseServerExecute();
PxBool PxMouseServerUpdate(const XEvent* event);
