// Keyboard server and clients.
#include "PxKeybd.h"
#include "PxError.h"
#include "harw/PxXInput.h"

#include <X11/Xlib.h>
#include <cstring>

namespace {

// ---- module state: cleared by InitLibrary and Finish ----
PxKeybdServer* s_server;
unsigned long  s_window;
Display*       s_display;
PxUint32       s_taken;   // PX_KEYBD_TAKEN_* of the tool that has the keyboard

}  // namespace

// ---- [server] ---------------------------------------------------------------

PxKeybdServer::PxKeybdServer() : _px_keybd_client(nullptr), _px_mode(0), _nKeyBuf(0), _px_autorepeat_off(0)
{
    // The tag sets the server apart from its clients, which carry the same letters with C in place
    // of the final S.
    SetTag(PX_TAG('K', 'B', 'D', 'S'));
    std::memset(_aKeyState, 0, sizeof _aKeyState);
}

PxKeybdServer::~PxKeybdServer()
{
    // Clients that outlive the server forget it: their destructors then leave
    // the freed server alone.
    for (PxKeybd* c = _px_keybd_client; c;) {
        // The link is read before it is cleared, or the walk would stop at the first client.
        PxKeybd* next = c->_px_next;
        c->_px_server = nullptr;
        c->_px_next = c->_px_prev = nullptr;
        c = next;
    }
    _px_keybd_client = nullptr;
    // s_display is read only now, so it must still name an open display when the server is
    // deleted.
    if (_px_autorepeat_off && s_display) PxXSetAutoRepeat(s_display, PX_TRUE);
}

void PxKeybdServer::GetKeyState(PxUint8* buffer) const { std::memcpy(buffer, _aKeyState, SIZE_KEYBUF); }

PxBool PxKeybdServer::UpdateKeyState(PxUint8 code, PxUint8 setBits, PxUint8 keepMask)
{
    // keepMask is applied last and wins over setBits: 0x80 with 0xFF presses the key, 0 with 0x7F
    // releases it.
    _aKeyState[code] = PxUint8((_aKeyState[code] | setBits) & keepMask);
    _aKeyLatch[code].Show(_aKeyState[code] & 0x80);
    return PX_TRUE;
}

void PxKeybdServer::Execute()
{
    // The first step only starts from a clean state: events latched before it are dropped, and no
    // client is processed until the second step.
    if (_px_mode == 0) {
        std::memset(_aKeyState, 0, sizeof _aKeyState);
        for (PxPressLatch& latch : _aKeyLatch) latch.Show(false);
        if (s_display) {
            // With auto-repeat on, X reports a held key as a stream of further key events, which
            // the latches would take for new taps.
            PxXSetAutoRepeat(s_display, PX_FALSE);
            _px_autorepeat_off = PX_TRUE;
        }
        _px_mode = 1;
        return;
    }
    for (int k = 0; k < SIZE_KEYBUF; ++k) {
        // Only the down bit follows the latch; the low seven bits stay. A key with nothing pending
        // keeps its state, including one set through UpdateKeyState.
        if (_aKeyLatch[k].Pending()) _aKeyState[k] = PxUint8((_aKeyState[k] & 0x7F) | (_aKeyLatch[k].Step() ? 0x80 : 0));
    }
    // Clients run after all 256 keys have stepped, so they all copy the same finished frame.
    for (PxKeybd* c = _px_keybd_client; c; c = c->_px_next) c->Process();
}

PxBool PxKeybdServerInitLibrary(unsigned long window)
{
    s_server = nullptr;
    s_window = window;
    return window != 0;
}

PxBool PxKeybdServerFinishLibrary() { return PX_TRUE; }

PxBool PxKeybdServerInit()
{
    if (s_server) {
        PxErrorPrint("Keybord Server already exist.");
        return PX_FALSE;
    }
    s_server = new PxKeybdServer;
    return PX_TRUE;
}

PxBool PxKeybdServerFinish()
{
    // Deleting the server also detaches its clients, and clearing the pointer lets
    // PxKeybdServerInit make a new one.
    delete s_server;
    s_server = nullptr;
    return PX_TRUE;
}

PxKeybdServer* PxKeybdServerGetCurrent() { return s_server; }

PxBool PxKeybdServerExecute()
{
    if (!s_server) {
        PxErrorPrint("keyboard server does not exist.");
        return PX_FALSE;
    }
    s_server->Execute();
    return PX_TRUE;
}

void PxKeybdServerUpdate(const XEvent* event)
{
    if (!s_server || !event) return;
    if (event->type != KeyPress && event->type != KeyRelease) return;
    s_server->LatchKey(PxKeybdEventToCode(event), event->type == KeyPress);
}

// The pointer leads to the server's live array: its contents change with later steps, and it
// dangles after PxKeybdServerFinish.
const PxUint8* PxKeybdServerGetData() { return s_server ? s_server->GetKeyState() : nullptr; }

void PxKeybdSetTaken(PxUint32 flags) { s_taken = flags; }
PxUint32 PxKeybdGetTaken() { return s_taken; }

void PxKeybdServerSetDisplay(Display* display) { s_display = display; }

PxUint8 PxKeybdEventToCode(const XEvent* event) { return PxXKeyEventToCabinetCode(event); }

// ---- [client] ---------------------------------------------------------------

PxKeybd::PxKeybd()
    : _px_next(nullptr), _px_prev(nullptr), _cycle_count(1), _repeat_wait(0), _px_server(s_server), _px_buf(1)
{
    SetTag(PX_TAG('K', 'B', 'D', 'C'));
    std::memset(_press_count, 0, sizeof _press_count);
    // Both halves start up, so a key already held when the client is made reads as Press after its
    // first Process.
    std::memset(_aKeyState, 0, sizeof _aKeyState);
    if (!_px_server) {
        PxErrorPrint("Keyboard server does not exist.");
        SetError();
        return;
    }
    _px_next = _px_server->_px_keybd_client;
    if (_px_next) _px_next->_px_prev = this;
    _px_server->_px_keybd_client = this;
}

PxKeybd::~PxKeybd()
{
    if (!_px_server) return;
    if (_px_prev) _px_prev->_px_next = _px_next;
    else if (_px_server->_px_keybd_client == this) _px_server->_px_keybd_client = _px_next;
    if (_px_next) _px_next->_px_prev = _px_prev;
}

void PxKeybd::Process()
{
    if (!_px_server) return;
    // Flipping the index turns the last current half into the previous one. A second call in the
    // same frame would make both halves equal and lose the Press and Release edges.
    _px_buf ^= 1;
    PxUint8* cur = _aKeyState[_px_buf];
    std::memcpy(cur, _px_server->_aKeyState, SIZE_KEYBUF);
    for (int k = 0; k < SIZE_KEYBUF; ++k) _press_count[k] = (cur[k] & 0x80) ? _press_count[k] + 1 : 0;
}

PxBool PxKeybd::On(PxUint32 code) const { return (_aKeyState[_px_buf][code & 0xFF] & 0x80) ? 1 : 0; }

PxBool PxKeybd::Press(PxUint32 code) const
{
    const PxUint8 k = PxUint8(code);
    return ((_aKeyState[_px_buf][k] & 0x80) && !(_aKeyState[_px_buf ^ 1][k] & 0x80)) ? 1 : 0;
}

PxBool PxKeybd::Release(PxUint32 code) const
{
    const PxUint8 k = PxUint8(code);
    return (!(_aKeyState[_px_buf][k] & 0x80) && (_aKeyState[_px_buf ^ 1][k] & 0x80)) ? 1 : 0;
}

PxBool PxKeybd::Repeat(PxUint32 code) const
{
    if (Press(code)) return 1;
    const PxSint32 n = _press_count[code & 0xFF];
    // Multiples count from the press, not from the end of the wait: wait 18 and cycle 5 fire at
    // counts 1, 20, 25, 30.
    return (n > _repeat_wait && n % _cycle_count == 0) ? 1 : 0;
}

void PxKeybd::SetRepeat(PxSint32 wait, PxSint32 cycle)
{
    _repeat_wait = wait;
    // Repeat takes a remainder by this value, so it must never be 0.
    _cycle_count = cycle <= 0 ? 1 : cycle;
}

void PxKeybd::GetRepeat(PxSint32* wait, PxSint32* cycle) const
{
    if (wait) *wait = _repeat_wait;
    if (cycle) *cycle = _cycle_count;
}
