// Keyboard server and clients. The frame loop hands every X key event to
// PxKeybdServerUpdate and steps the server once a frame; each client keeps the
// current and previous frame's 256 key states and a held-frame count per key.
// The events between two steps are latched per key: each step shows the next
// change, so a tap shorter than a frame shows as one down frame, then up.
// Key codes are the cabinet's X key codes (9 Escape, 36 Return, 98 Up, ...).
#pragma once
#include "PxBase.h"
#include "PxPressLatch.h"

typedef union _XEvent XEvent;
typedef struct _XDisplay Display;

constexpr int SIZE_KEYBUF = 256;

class PxKeybd;

class PxKeybdServer : public PxBase {
public:
    PxKeybdServer();
    ~PxKeybdServer() override;

    const PxUint8* GetKeyState() const { return _aKeyState; }
    void GetKeyState(PxUint8* buffer) const;
    // Sets the key's state at once (pending events of the key are dropped).
    PxBool UpdateKeyState(PxUint8 code, PxUint8 setBits, PxUint8 keepMask);
    // A key event: the change shows at the next step after those pending.
    void LatchKey(PxUint8 code, bool down) { _aKeyLatch[code].Latch(down); }
    void Execute();

private:
    friend class PxKeybd;
    PxKeybd* _px_keybd_client;
    PxUint8  _aKeyState[SIZE_KEYBUF];
    PxPressLatch _aKeyLatch[SIZE_KEYBUF];
    PxUint32 _px_mode;   // 0 before the first step
    [[maybe_unused]] PxUint8 _nKeyBuf;
    PxBool   _px_autorepeat_off;  // we turned X auto-repeat off and restore it at finish
};

class PxKeybd : public PxBase {
public:
    PxKeybd();
    ~PxKeybd() override;

    void Process();
    PxBool On(PxUint32 code) const;
    PxBool Press(PxUint32 code) const;
    PxBool Release(PxUint32 code) const;
    PxBool Repeat(PxUint32 code) const;
    void SetRepeat(PxSint32 wait, PxSint32 cycle);
    void GetRepeat(PxSint32* wait, PxSint32* cycle) const;
    PxSint32 GetPressCount(PxUint32 code) const { return _press_count[code & 0xFF]; }

private:
    friend class PxKeybdServer;
    PxKeybd*       _px_next;
    PxKeybd*       _px_prev;
    PxSint32       _press_count[SIZE_KEYBUF];
    PxSint32       _cycle_count;
    PxSint32       _repeat_wait;
    PxKeybdServer* _px_server;
    PxUint8        _px_buf;   // which half of _aKeyState is current
    PxUint8        _aKeyState[2][SIZE_KEYBUF];
};

PxBool PxKeybdServerInitLibrary(unsigned long window);
PxBool PxKeybdServerFinishLibrary();
PxBool PxKeybdServerInit();
PxBool PxKeybdServerFinish();   // also turns X key auto-repeat back on
PxKeybdServer* PxKeybdServerGetCurrent();
PxBool PxKeybdServerExecute();
void PxKeybdServerUpdate(const XEvent* event);
const PxUint8* PxKeybdServerGetData();

// A debug tool that has the keyboard (the widget panel, the debug menu) takes
// its keys from the other readers: with PX_KEYBD_TAKEN_CABINET the simulated
// cabinet's panel sees no key, with PX_KEYBD_TAKEN_PADS the pads' keyboard
// maps see none. The program sets it once a frame; 0 gives the keys back.
constexpr PxUint32 PX_KEYBD_TAKEN_CABINET = 0x1, PX_KEYBD_TAKEN_PADS = 0x2;
void PxKeybdSetTaken(PxUint32 flags);
PxUint32 PxKeybdGetTaken();

// The display whose auto-repeat the server switches off on its first step.
void PxKeybdServerSetDisplay(Display* display);
// A key event's cabinet key code: the key's base symbol mapped through the
// cabinet's keymap, else the display's own code for the symbol.
PxUint8 PxKeybdEventToCode(const XEvent* event);
